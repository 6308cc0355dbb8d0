// The AVX2 forms of the normal blit's rows onto a destination with its own
// alpha: eight pixels a step, the same bytes as the scalar rules. Built for
// the baseline x86-64 with each function marked for AVX2, so nothing here
// runs unless the processor has it (blend::Avx2Runs); no flag of the whole
// file, which would let inline functions of shared headers compiled here
// with AVX2 instructions stand in for their plain copies.
//
// Every lane goes through one branch-free formula. Over an opaque pixel it
// gives alpha 255 and weight e, an opaque e gives alpha and weight 255, and
// e = 0 gives weight 0, which leaves the pixel's channels and alpha as they
// were: so no lane needs picking out, only whole steps whose source is all
// transparent (skipped) or, in the white blit, all opaque (laid byte by
// byte) take a shortcut.
//
// The channels are not widened into 16-bit lanes by unpacking: each pixel's
// red and blue stay where they are (0x00RR00BB), its green and alpha move
// down a byte (0x00AA00GG), and one 16-bit multiply serves two channels of
// every pixel. The weight is the same in both halves of a pixel's lane.
#include "engine/images/BlendRows.h"

#if BRANNOC_AVX2_DRAWING
#include <immintrin.h>

#define BRANNOC_AVX2 __attribute__((target("avx2")))
#define BRANNOC_AVX2_STEP inline __attribute__((always_inline, target("avx2")))

namespace Vivra {
namespace blend {

bool Avx2Runs()
{
    static const bool runs = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return runs;
}

namespace avx2 {
namespace {

BRANNOC_AVX2_STEP __m256i Load(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

BRANNOC_AVX2_STEP void Store(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

BRANNOC_AVX2_STEP __m256i Set32(uint32_t v)
{
    return _mm256_set1_epi32(int(v));
}

// x / 255 for x in 0..65535 in each 32-bit lane: (x × 0x8081) >> 23, whose
// error x × (0x8081 − 2^23 / 255) / 2^23 stays below 1/255 for every such x
// and so never reaches the next whole number.
BRANNOC_AVX2_STEP __m256i Div255(__m256i x)
{
    return _mm256_srli_epi32(_mm256_mulhi_epu16(x, Set32(0x8081)), 7);
}

// Whether every pixel's alpha byte is 0, or 255.
BRANNOC_AVX2_STEP bool AllTransparent(__m256i p)
{
    return _mm256_testz_si256(p, Set32(0xFF000000u)) != 0;
}
BRANNOC_AVX2_STEP bool AllOpaque(__m256i p)
{
    return _mm256_testc_si256(p, Set32(0xFF000000u)) != 0;
}

// compose::WeightOver on eight lanes, da and e each 0..255: alpha =
// da + (255 − da) × e / 255 and weight = 255 × e / alpha, the quotient
// taken in single precision. 255 × e and alpha are exact; the correctly
// rounded quotient of numbers below 2^16 lies within 2^−16 of the true
// one, and a true quotient that is not whole is at least 1/255 from the
// next whole number, so truncation gives the integer quotient. Where
// alpha is 0 (da = 0, e = 0) the divisor is 1 and the weight 0. The
// products fit the low 16 bits of each lane, whose high halves are zero.
struct Weights {
    __m256i alpha;
    __m256i weight;
};
BRANNOC_AVX2_STEP Weights WeightOver(__m256i da, __m256i e)
{
    const __m256i alpha = _mm256_add_epi32(da, Div255(_mm256_mullo_epi16(_mm256_xor_si256(da, Set32(255)), e)));
    const __m256i divisor = _mm256_max_epi16(alpha, Set32(1));
    const __m256i scaled = _mm256_sub_epi32(_mm256_slli_epi32(e, 8), e);
    const __m256 q = _mm256_div_ps(_mm256_cvtepi32_ps(scaled), _mm256_cvtepi32_ps(divisor));
    return Weights{alpha, _mm256_cvttps_epi32(q)};
}

// A pixel's channels in two words of 16-bit lanes: rb holds red and blue,
// ga green and alpha, each in the low byte of its lane.
struct Split {
    __m256i rb;
    __m256i ga;
};
BRANNOC_AVX2_STEP Split SplitOf(__m256i p)
{
    return Split{_mm256_and_si256(p, Set32(0x00FF00FF)), _mm256_srli_epi16(p, 8)};
}

// The weight (0..255 in each 32-bit lane) in both 16-bit halves: its low
// byte moved to bytes 0 and 2, zeros in 1 and 3.
BRANNOC_AVX2_STEP __m256i BothHalves(__m256i w)
{
    const __m256i spread = _mm256_setr_epi8(0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1, 0, -1, 0, -1, 4,
                                            -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1);
    return _mm256_shuffle_epi8(w, spread);
}

// The pixels from sums of 16-bit lanes: rb's red lane holds red × 256 (its
// high byte is red) and its blue lane blue × 256; ga's green lane holds
// green × 256 (its alpha lane is not used). Every sum below stays under
// 2^16: its terms are at most d × (256 − w) and s × w, so 255 × 256.
BRANNOC_AVX2_STEP __m256i Pack(__m256i rbSum, __m256i gaSum, __m256i alpha)
{
    const __m256i rb = _mm256_srli_epi16(rbSum, 8);
    const __m256i g = _mm256_and_si256(gaSum, Set32(0x0000FF00));
    return _mm256_or_si256(_mm256_or_si256(rb, g), _mm256_slli_epi32(alpha, 24));
}

// Clears each blue term's low byte: blue's two terms are floored apart,
// red's and green's summed before the shift.
BRANNOC_AVX2_STEP __m256i FloorBlue(__m256i x)
{
    return _mm256_and_si256(x, Set32(0xFFFFFF00));
}

// compose::BlendWhite: red and green (d × (256 − w) + s × w) >> 8, blue
// (d × (256 − w)) >> 8 + (s × w) >> 8.
BRANNOC_AVX2_STEP __m256i MixWhite(const Split& d, const Split& s, __m256i ww, __m256i inv, __m256i alpha)
{
    const __m256i rb = _mm256_add_epi16(FloorBlue(_mm256_mullo_epi16(d.rb, inv)), FloorBlue(_mm256_mullo_epi16(s.rb, ww)));
    const __m256i ga = _mm256_add_epi16(_mm256_mullo_epi16(d.ga, inv), _mm256_mullo_epi16(s.ga, ww));
    return Pack(rb, ga, alpha);
}

// compose::BlendGrey: red ((s × k) >> 8) × w + d × (256 − w), then >> 8;
// green ((s × w × k) >> 8 + d × (256 − w)) >> 8; blue
// (((s × k) >> 8) × w) >> 8 + (d × (256 − w)) >> 8. (s × K) >> 8 is the
// high half of (s << 8) × K; w × k fits 16 bits.
BRANNOC_AVX2_STEP __m256i MixGrey(const Split& d, const Split& s, __m256i ww, __m256i inv, __m256i alpha, __m256i k)
{
    const __m256i scaled = _mm256_mulhi_epu16(_mm256_slli_epi16(s.rb, 8), k);
    const __m256i rb =
        _mm256_add_epi16(FloorBlue(_mm256_mullo_epi16(d.rb, inv)), FloorBlue(_mm256_mullo_epi16(scaled, ww)));
    const __m256i green = _mm256_mulhi_epu16(_mm256_slli_epi16(s.ga, 8), _mm256_mullo_epi16(ww, k));
    const __m256i ga = _mm256_add_epi16(_mm256_mullo_epi16(d.ga, inv), green);
    return Pack(rb, ga, alpha);
}

// compose::BlendColoured with c the colour's red and blue (crb) and green
// (cg) in their lanes: red and green ((s × w × c) >> 8 + d × (256 − w))
// >> 8 (the same as the reference's (s × w × c + 256 × d × (256 − w))
// >> 16), blue (s × w × c) >> 16 + (d × (256 − w)) >> 8. With
// P = s × w × c = high × 2^16 + low, (P >> 8) is high × 256 + low >> 8
// and (P >> 16) × 256 is high × 256.
BRANNOC_AVX2_STEP __m256i MixColoured(const Split& d, const Split& s, __m256i ww, __m256i inv, __m256i alpha,
                                      __m256i crb, __m256i cg)
{
    const __m256i redLane = Set32(0xFFFF0000);
    const __m256i prb = _mm256_mullo_epi16(s.rb, ww);
    const __m256i rbShifted = _mm256_add_epi16(_mm256_slli_epi16(_mm256_mulhi_epu16(prb, crb), 8),
                                               _mm256_and_si256(_mm256_srli_epi16(_mm256_mullo_epi16(prb, crb), 8), redLane));
    const __m256i rb = _mm256_add_epi16(rbShifted, FloorBlue(_mm256_mullo_epi16(d.rb, inv)));
    const __m256i pg = _mm256_mullo_epi16(s.ga, ww);
    const __m256i gShifted = _mm256_add_epi16(_mm256_slli_epi16(_mm256_mulhi_epu16(pg, cg), 8),
                                              _mm256_srli_epi16(_mm256_mullo_epi16(pg, cg), 8));
    const __m256i ga = _mm256_add_epi16(gShifted, _mm256_mullo_epi16(d.ga, inv));
    return Pack(rb, ga, alpha);
}

// compose::BlendWhite of an opaque source pixel s over any pixel d, byte by
// byte: red and green s − (s > d), blue s − (s > 0) (see the SSE2 form).
BRANNOC_AVX2_STEP __m256i OverOpaque(__m256i d, __m256i s)
{
    const __m256i t = _mm256_and_si256(d, Set32(0x00FFFF00));
    const __m256i lower = _mm256_min_epu8(_mm256_subs_epu8(s, t), _mm256_set1_epi8(1));
    return _mm256_or_si256(_mm256_sub_epi8(s, lower), Set32(0xFF000000u));
}

enum class Form { White, Grey, Coloured };

struct Colour {
    __m256i a;    // the tint's alpha in each 32-bit lane
    __m256i k;    // grey: k in every 16-bit lane
    __m256i crb;  // coloured: red and blue in their lanes
    __m256i cg;   // coloured: green in its lane
};

template <Form form>
BRANNOC_AVX2_STEP void Group(uint32_t* d, __m256i sv, const Colour& c)
{
    const __m256i sa = _mm256_srli_epi32(sv, 24);
    __m256i e;
    if (AllTransparent(sv))
        return;
    if constexpr (form == Form::White) {
        e = sa;
    } else {
        // A faint tint can make every lane's effective alpha 0.
        e = Div255(_mm256_mullo_epi16(sa, c.a));
        if (_mm256_testz_si256(e, e))
            return;
    }
    const __m256i dv = Load(d);
    const Weights k = WeightOver(_mm256_srli_epi32(dv, 24), e);
    const __m256i ww = BothHalves(k.weight);
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(256), ww);
    const Split ds = SplitOf(dv), ss = SplitOf(sv);
    if constexpr (form == Form::White)
        Store(d, MixWhite(ds, ss, ww, inv, k.alpha));
    else if constexpr (form == Form::Grey)
        Store(d, MixGrey(ds, ss, ww, inv, k.alpha, c.k));
    else
        Store(d, MixColoured(ds, ss, ww, inv, k.alpha, c.crb, c.cg));
}

template <Form form>
BRANNOC_AVX2 void Row(uint32_t* d, const uint32_t* s, size_t n, const Colour& c, const Tint& tint)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = Load(s + i);
        if constexpr (form == Form::White) {
            // A sprite's opaque inside is laid byte by byte.
            if (AllOpaque(sv)) {
                Store(d + i, OverOpaque(Load(d + i), sv));
                continue;
            }
        }
        Group<form>(d + i, sv, c);
    }
    for (; i < n; ++i) {
        if constexpr (form == Form::White)
            BlendPixel<TintForm::White>(d[i], s[i], tint);
        else if constexpr (form == Form::Grey)
            BlendPixel<TintForm::Grey>(d[i], s[i], tint);
        else
            BlendPixel<TintForm::Coloured>(d[i], s[i], tint);
    }
}

BRANNOC_AVX2 Colour ColourOf(const Tint& t)
{
    Colour c;
    c.a = Set32(t.a);
    c.k = _mm256_set1_epi16(int16_t(t.r));
    c.crb = Set32(t.r << 16 | t.b);
    c.cg = Set32(t.g);
    return c;
}

} // namespace
} // namespace avx2

template <>
BRANNOC_AVX2 void WhiteRow<Avx2>(uint32_t* d, const uint32_t* s, size_t n)
{
    avx2::Row<avx2::Form::White>(d, s, n, avx2::ColourOf(Tint{255, 255, 255, 255}), Tint{});
}

template <>
BRANNOC_AVX2 void GreyRow<Avx2>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c)
{
    avx2::Row<avx2::Form::Grey>(d, s, n, avx2::ColourOf(c), c);
}

template <>
BRANNOC_AVX2 void ColouredRow<Avx2>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c)
{
    avx2::Row<avx2::Form::Coloured>(d, s, n, avx2::ColourOf(c), c);
}

} // namespace blend
} // namespace Vivra

#undef BRANNOC_AVX2
#undef BRANNOC_AVX2_STEP
#endif
