// The AVX-512 forms of the normal blit's rows onto a destination with its
// own alpha: sixteen pixels a step, step for step the AVX2 forms
// (BlendRowsAvx2.cpp, which says why each step gives the scalar rules'
// bytes) on registers twice as wide. Each function is marked for AVX-512F
// and BW and runs only where the processor has both (blend::Avx512Runs).
// On a processor that splits a 512-bit operation in two, the steps cost
// half the instructions a pixel all the same, which is what these rows
// are short of.
#include "engine/images/BlendRows.h"

#if BRANNOC_AVX2_DRAWING
#include <immintrin.h>

#define BRANNOC_AVX512 __attribute__((target("avx512f,avx512bw")))
#define BRANNOC_AVX512_STEP inline __attribute__((always_inline, target("avx512f,avx512bw")))

namespace Vivra {
namespace blend {

bool Avx512Runs()
{
    static const bool runs = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    }();
    return runs;
}

namespace avx512 {
namespace {

BRANNOC_AVX512_STEP __m512i Load(const uint32_t* p)
{
    return _mm512_loadu_si512(reinterpret_cast<const void*>(p));
}

BRANNOC_AVX512_STEP void Store(uint32_t* p, __m512i v)
{
    _mm512_storeu_si512(reinterpret_cast<void*>(p), v);
}

BRANNOC_AVX512_STEP __m512i Set32(uint32_t v)
{
    return _mm512_set1_epi32(int(v));
}

// The shifts of 32-bit lanes and the conversions, in their zero-masked
// forms with every lane kept: the plain forms of g++ 12 start from an
// undefined register, which its uninitialised-use warning reports in every
// caller.
constexpr __mmask16 kEvery = 0xFFFF;
template <unsigned n>
BRANNOC_AVX512_STEP __m512i Srl32(__m512i a)
{
    return _mm512_maskz_srli_epi32(kEvery, a, n);
}
template <unsigned n>
BRANNOC_AVX512_STEP __m512i Sll32(__m512i a)
{
    return _mm512_maskz_slli_epi32(kEvery, a, n);
}
BRANNOC_AVX512_STEP __m512 ToFloat(__m512i a)
{
    return _mm512_maskz_cvtepi32_ps(kEvery, a);
}
BRANNOC_AVX512_STEP __m512i Truncate(__m512 a)
{
    return _mm512_maskz_cvttps_epi32(kEvery, a);
}

// x / 255 for x in 0..65535 in each 32-bit lane: (x × 0x8081) >> 23, whose
// error x × (0x8081 − 2^23 / 255) / 2^23 stays below 1/255 for every such x
// and so never reaches the next whole number.
BRANNOC_AVX512_STEP __m512i Div255(__m512i x)
{
    return Srl32<7>(_mm512_mulhi_epu16(x, Set32(0x8081)));
}

// Whether every pixel's alpha byte is 0, or 255.
BRANNOC_AVX512_STEP bool AllTransparent(__m512i p)
{
    return _mm512_test_epi32_mask(p, Set32(0xFF000000u)) == 0;
}
BRANNOC_AVX512_STEP bool AllOpaque(__m512i p)
{
    return _mm512_cmpeq_epi32_mask(_mm512_and_si512(p, Set32(0xFF000000u)), Set32(0xFF000000u)) == 0xFFFF;
}

// compose::WeightOver on sixteen lanes, da and e each 0..255: alpha =
// da + (255 − da) × e / 255 and weight = 255 × e / alpha, the quotient
// taken in single precision. 255 × e and alpha are exact; the correctly
// rounded quotient of numbers below 2^16 lies within 2^−16 of the true
// one, and a true quotient that is not whole is at least 1/255 from the
// next whole number, so truncation gives the integer quotient. Where
// alpha is 0 (da = 0, e = 0) the divisor is 1 and the weight 0. The
// products fit the low 16 bits of each lane, whose high halves are zero.
struct Weights {
    __m512i alpha;
    __m512i weight;
};
BRANNOC_AVX512_STEP Weights WeightOver(__m512i da, __m512i e)
{
    const __m512i alpha = _mm512_add_epi32(da, Div255(_mm512_mullo_epi16(_mm512_xor_si512(da, Set32(255)), e)));
    const __m512i divisor = _mm512_max_epi16(alpha, Set32(1));
    const __m512i scaled = _mm512_sub_epi32(Sll32<8>(e), e);
    const __m512 q = _mm512_div_ps(ToFloat(scaled), ToFloat(divisor));
    return Weights{alpha, Truncate(q)};
}

// A pixel's channels in two words of 16-bit lanes: rb holds red and blue,
// ga green and alpha, each in the low byte of its lane.
struct Split {
    __m512i rb;
    __m512i ga;
};
BRANNOC_AVX512_STEP Split SplitOf(__m512i p)
{
    return Split{_mm512_and_si512(p, Set32(0x00FF00FF)), _mm512_srli_epi16(p, 8)};
}

// The weight (0..255 in each 32-bit lane) in both 16-bit halves: its low
// byte moved to bytes 0 and 2, zeros in 1 and 3.
BRANNOC_AVX512_STEP __m512i BothHalves(__m512i w)
{
    const __m128i lanes = _mm_setr_epi8(0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1);
    const __m512i spread = _mm512_maskz_broadcast_i32x4(kEvery, lanes);
    return _mm512_shuffle_epi8(w, spread);
}

// The pixels from sums of 16-bit lanes: rb's red lane holds red × 256 (its
// high byte is red) and its blue lane blue × 256; ga's green lane holds
// green × 256 (its alpha lane is not used). Every sum below stays under
// 2^16: its terms are at most d × (256 − w) and s × w, so 255 × 256.
BRANNOC_AVX512_STEP __m512i Pack(__m512i rbSum, __m512i gaSum, __m512i alpha)
{
    const __m512i rb = _mm512_srli_epi16(rbSum, 8);
    const __m512i g = _mm512_and_si512(gaSum, Set32(0x0000FF00));
    return _mm512_or_si512(_mm512_or_si512(rb, g), Sll32<24>(alpha));
}

// Clears each blue term's low byte: blue's two terms are floored apart,
// red's and green's summed before the shift.
BRANNOC_AVX512_STEP __m512i FloorBlue(__m512i x)
{
    return _mm512_and_si512(x, Set32(0xFFFFFF00));
}

// compose::BlendWhite: red and green (d × (256 − w) + s × w) >> 8, blue
// (d × (256 − w)) >> 8 + (s × w) >> 8.
BRANNOC_AVX512_STEP __m512i MixWhite(const Split& d, const Split& s, __m512i ww, __m512i inv, __m512i alpha)
{
    const __m512i rb = _mm512_add_epi16(FloorBlue(_mm512_mullo_epi16(d.rb, inv)), FloorBlue(_mm512_mullo_epi16(s.rb, ww)));
    const __m512i ga = _mm512_add_epi16(_mm512_mullo_epi16(d.ga, inv), _mm512_mullo_epi16(s.ga, ww));
    return Pack(rb, ga, alpha);
}

// compose::BlendGrey: red ((s × k) >> 8) × w + d × (256 − w), then >> 8;
// green ((s × w × k) >> 8 + d × (256 − w)) >> 8; blue
// (((s × k) >> 8) × w) >> 8 + (d × (256 − w)) >> 8. (s × K) >> 8 is the
// high half of (s << 8) × K; w × k fits 16 bits.
BRANNOC_AVX512_STEP __m512i MixGrey(const Split& d, const Split& s, __m512i ww, __m512i inv, __m512i alpha, __m512i k)
{
    const __m512i scaled = _mm512_mulhi_epu16(_mm512_slli_epi16(s.rb, 8), k);
    const __m512i rb =
        _mm512_add_epi16(FloorBlue(_mm512_mullo_epi16(d.rb, inv)), FloorBlue(_mm512_mullo_epi16(scaled, ww)));
    const __m512i green = _mm512_mulhi_epu16(_mm512_slli_epi16(s.ga, 8), _mm512_mullo_epi16(ww, k));
    const __m512i ga = _mm512_add_epi16(_mm512_mullo_epi16(d.ga, inv), green);
    return Pack(rb, ga, alpha);
}

// compose::BlendColoured with c the colour's red and blue (crb) and green
// (cg) in their lanes: red and green ((s × w × c) >> 8 + d × (256 − w))
// >> 8 (the same as the reference's (s × w × c + 256 × d × (256 − w))
// >> 16), blue (s × w × c) >> 16 + (d × (256 − w)) >> 8. With
// P = s × w × c = high × 2^16 + low, (P >> 8) is high × 256 + low >> 8
// and (P >> 16) × 256 is high × 256.
BRANNOC_AVX512_STEP __m512i MixColoured(const Split& d, const Split& s, __m512i ww, __m512i inv, __m512i alpha,
                                      __m512i crb, __m512i cg)
{
    const __m512i redLane = Set32(0xFFFF0000);
    const __m512i prb = _mm512_mullo_epi16(s.rb, ww);
    const __m512i rbShifted = _mm512_add_epi16(_mm512_slli_epi16(_mm512_mulhi_epu16(prb, crb), 8),
                                               _mm512_and_si512(_mm512_srli_epi16(_mm512_mullo_epi16(prb, crb), 8), redLane));
    const __m512i rb = _mm512_add_epi16(rbShifted, FloorBlue(_mm512_mullo_epi16(d.rb, inv)));
    const __m512i pg = _mm512_mullo_epi16(s.ga, ww);
    const __m512i gShifted = _mm512_add_epi16(_mm512_slli_epi16(_mm512_mulhi_epu16(pg, cg), 8),
                                              _mm512_srli_epi16(_mm512_mullo_epi16(pg, cg), 8));
    const __m512i ga = _mm512_add_epi16(gShifted, _mm512_mullo_epi16(d.ga, inv));
    return Pack(rb, ga, alpha);
}

// compose::BlendWhite of an opaque source pixel s over any pixel d, byte by
// byte: red and green s − (s > d), blue s − (s > 0) (see the SSE2 form).
BRANNOC_AVX512_STEP __m512i OverOpaque(__m512i d, __m512i s)
{
    const __m512i t = _mm512_and_si512(d, Set32(0x00FFFF00));
    const __m512i lower = _mm512_min_epu8(_mm512_subs_epu8(s, t), _mm512_set1_epi8(1));
    return _mm512_or_si512(_mm512_sub_epi8(s, lower), Set32(0xFF000000u));
}

enum class Form { White, Grey, Coloured };

struct Colour {
    __m512i a;    // the tint's alpha in each 32-bit lane
    __m512i k;    // grey: k in every 16-bit lane
    __m512i crb;  // coloured: red and blue in their lanes
    __m512i cg;   // coloured: green in its lane
};

template <Form form>
BRANNOC_AVX512_STEP void Group(uint32_t* d, __m512i sv, const Colour& c)
{
    const __m512i sa = Srl32<24>(sv);
    __m512i e;
    if (AllTransparent(sv))
        return;
    if constexpr (form == Form::White) {
        e = sa;
    } else {
        // A faint tint can make every lane's effective alpha 0.
        e = Div255(_mm512_mullo_epi16(sa, c.a));
        if (_mm512_test_epi32_mask(e, e) == 0)
            return;
    }
    const __m512i dv = Load(d);
    const Weights k = WeightOver(Srl32<24>(dv), e);
    const __m512i ww = BothHalves(k.weight);
    const __m512i inv = _mm512_sub_epi16(_mm512_set1_epi16(256), ww);
    const Split ds = SplitOf(dv), ss = SplitOf(sv);
    if constexpr (form == Form::White)
        Store(d, MixWhite(ds, ss, ww, inv, k.alpha));
    else if constexpr (form == Form::Grey)
        Store(d, MixGrey(ds, ss, ww, inv, k.alpha, c.k));
    else
        Store(d, MixColoured(ds, ss, ww, inv, k.alpha, c.crb, c.cg));
}

template <Form form>
BRANNOC_AVX512 void Row(uint32_t* d, const uint32_t* s, size_t n, const Colour& c, const Tint& tint)
{
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i sv = Load(s + i);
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

BRANNOC_AVX512 Colour ColourOf(const Tint& t)
{
    Colour c;
    c.a = Set32(t.a);
    c.k = _mm512_set1_epi16(int16_t(t.r));
    c.crb = Set32(t.r << 16 | t.b);
    c.cg = Set32(t.g);
    return c;
}

} // namespace
} // namespace avx512

template <>
BRANNOC_AVX512 void WhiteRow<Avx512>(uint32_t* d, const uint32_t* s, size_t n)
{
    avx512::Row<avx512::Form::White>(d, s, n, avx512::ColourOf(Tint{255, 255, 255, 255}), Tint{});
}

template <>
BRANNOC_AVX512 void GreyRow<Avx512>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c)
{
    avx512::Row<avx512::Form::Grey>(d, s, n, avx512::ColourOf(c), c);
}

template <>
BRANNOC_AVX512 void ColouredRow<Avx512>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c)
{
    avx512::Row<avx512::Form::Coloured>(d, s, n, avx512::ColourOf(c), c);
}

} // namespace blend
} // namespace Vivra

#undef BRANNOC_AVX512
#undef BRANNOC_AVX512_STEP
#endif
