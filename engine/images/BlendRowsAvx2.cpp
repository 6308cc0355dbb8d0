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
// every pixel. The alphas are worked in the high halves of the green-alpha
// words, whose low halves are kept at zero where a product would spill.
//
// A step's weight is a long chain (the new alpha, a conversion, a division,
// a conversion back) and its mixing waits for all of it. Mixed step by
// step, the processor holds only a few such chains at once and the row is
// bound by their latency; so a row goes in two passes over pieces of it:
// the first sorts the steps and finds the weights of those to blend, whose
// chains then overlap one another and the sorting, and the second mixes
// them with weights already found.
#include "engine/images/BlendRows.h"

#if BRANNOC_AVX2_DRAWING
#include <immintrin.h>

#include <algorithm>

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

// x / 255 for x in 0..65535 in each 16-bit lane: (x × 0x8081) >> 23, whose
// error x × (0x8081 − 2^23 / 255) / 2^23 stays below 1/255 for every such x
// and so never reaches the next whole number.
BRANNOC_AVX2_STEP __m256i Div255(__m256i x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(int16_t(0x8081))), 7);
}

// Whether every pixel's alpha byte is 255; whether the alpha bytes are
// neither all 0 nor all 255 (one test answers both shortcuts).
BRANNOC_AVX2_STEP bool AllOpaque(__m256i p)
{
    return _mm256_testc_si256(p, Set32(0xFF000000u)) != 0;
}
BRANNOC_AVX2_STEP bool NeitherClearNorOpaque(__m256i p)
{
    return _mm256_testnzc_si256(p, Set32(0xFF000000u)) != 0;
}

// compose::BlendWhite of an opaque source pixel s over any pixel d, byte by
// byte: red and green s − (s > d), blue s − (s > 0) (see the SSE2 form),
// alpha 255 as the source's; ones holds 1 in each pixel's colour bytes and
// 0 in its alpha byte, which so stays as it is.
BRANNOC_AVX2_STEP __m256i OverOpaque(__m256i d, __m256i s, __m256i ones)
{
    const __m256i t = _mm256_and_si256(d, Set32(0x00FFFF00));
    return _mm256_sub_epi8(s, _mm256_min_epu8(_mm256_subs_epu8(s, t), ones));
}

enum class Form { White, Grey, Coloured };

struct Colour {
    __m256i a;    // the tint's alpha in the high half of each 32-bit lane
    __m256i k;    // grey: k in every 16-bit lane
    __m256i crb;  // coloured: red and blue in their lanes
    __m256i cg;   // coloured: green in its lane
};

// The effective alpha of eight source pixels: in each lane's high half,
// zero in its low half. The white blit's is the alpha byte itself, moved
// there by one shuffle.
template <Form form>
BRANNOC_AVX2_STEP __m256i EffectiveAlpha(__m256i sv, const Colour& c)
{
    if constexpr (form == Form::White) {
        const __m256i alphaAt2 = _mm256_setr_epi8(-1, -1, 3, -1, -1, -1, 7, -1, -1, -1, 11, -1, -1, -1, 15, -1, -1, -1, 3,
                                                  -1, -1, -1, 7, -1, -1, -1, 11, -1, -1, -1, 15, -1);
        return _mm256_shuffle_epi8(sv, alphaAt2);
    } else {
        return Div255(_mm256_mullo_epi16(_mm256_srli_epi16(sv, 8), c.a));
    }
}

// compose::WeightOver on eight lanes. g holds the new alpha
// A = da + (255 − da) × e / 255 in each lane's high half and the
// destination's green in its low half, as the green-alpha word the mixing
// multiplies; w holds the weight 255 × e / A (0..255) in each 32-bit lane.
//
// The quotient is taken in single precision on e and A scaled by 2^16, both
// exact, and the scale cancels: the correctly rounded quotient of numbers
// below 2^24 lies within 2^−16 of the true one, and a true quotient that is
// not whole is at least 1/255 from the next whole number, so truncation
// gives the integer quotient. Where A is 0 (da = 0, e = 0) the tinted
// blits hold the divisor at 1 and the weight is 0. The white blit lets 0 / 0
// give the conversion's out-of-range value 0x80000000 there, and saves the
// clamp on every step: its low byte, the weight the colours take, is 0,
// and its high half meets only zeros in the mixing (that lane's A and
// source alpha are 0), so the pixel stays as it was, as with weight 0.
struct Weighed {
    __m256i g;
    __m256i w;
};
template <Form form>
BRANNOC_AVX2_STEP Weighed Weigh(__m256i dv, __m256i e, __m256 factor)
{
    const __m256i dga = _mm256_srli_epi16(dv, 8);
    // (255 − da) × e: e's low halves are zero, so the products' are too.
    const __m256i gain = Div255(_mm256_mullo_epi16(_mm256_xor_si256(dga, Set32(0x00FF0000u)), e));
    const __m256i g = _mm256_add_epi16(dga, gain);
    const __m256 alpha = _mm256_cvtepi32_ps(_mm256_and_si256(g, Set32(0xFFFF0000u)));
    const __m256 divisor = form == Form::White ? alpha : _mm256_max_ps(alpha, _mm256_set1_ps(65536.0f));
    const __m256 scaled = _mm256_mul_ps(_mm256_cvtepi32_ps(e), factor);
    return Weighed{g, _mm256_cvttps_epi32(_mm256_div_ps(scaled, divisor))};
}

// The weight (0..255 in each 32-bit lane) in both 16-bit halves: its low
// byte moved to bytes 0 and 2, zeros in 1 and 3.
BRANNOC_AVX2_STEP __m256i BothHalves(__m256i w)
{
    const __m256i spread = _mm256_setr_epi8(0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1, 0, -1, 0, -1, 4,
                                            -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1);
    return _mm256_shuffle_epi8(w, spread);
}

// Clears each blue term's low byte: blue's two terms are floored apart,
// red's and green's summed before the shift.
BRANNOC_AVX2_STEP __m256i FloorBlue(__m256i x)
{
    return _mm256_and_si256(x, Set32(0xFFFFFF00));
}

// Mixes eight pixels with their weights and writes them. Sums of 16-bit
// lanes: rb's red lane holds red × 256 (its high byte is red) and its blue
// lane blue × 256; ga's green lane green × 256 and its alpha lane A × 256,
// the new alpha times 256 − 0, since the source side's weight is zero in
// the alpha lane. Every sum stays under 2^16: its terms are at most
// d × (256 − w) and s × w, so 255 × 256.
//
// White (compose::BlendWhite): red and green (d × (256 − w) + s × w) >> 8,
// blue (d × (256 − w)) >> 8 + (s × w) >> 8.
//
// Grey (compose::BlendGrey): red ((s × k) >> 8) × w + d × (256 − w), then
// >> 8; green ((s × w × k) >> 8 + d × (256 − w)) >> 8; blue
// (((s × k) >> 8) × w) >> 8 + (d × (256 − w)) >> 8. (s × K) >> 8 is the
// high half of (s << 8) × K; w × k fits 16 bits.
//
// Coloured (compose::BlendColoured) with c the colour's red and blue (crb)
// and green (cg) in their lanes: red and green ((s × w × c) >> 8 +
// d × (256 − w)) >> 8 (the same as the reference's (s × w × c + 256 × d ×
// (256 − w)) >> 16), blue (s × w × c) >> 16 + (d × (256 − w)) >> 8. With
// P = s × w × c = high × 2^16 + low, (P >> 8) is high × 256 + low >> 8 and
// (P >> 16) × 256 is high × 256.
template <Form form>
BRANNOC_AVX2_STEP void Mix(uint32_t* d, const uint32_t* s, const Weighed& k, const Colour& c)
{
    const __m256i dv = Load(d), sv = Load(s);
    const __m256i sga = _mm256_srli_epi16(sv, 8);
    const __m256i drb = _mm256_and_si256(dv, Set32(0x00FF00FF));
    const __m256i srb = _mm256_and_si256(sv, Set32(0x00FF00FF));
    const __m256i ww = BothHalves(k.w);
    const __m256i invRb = _mm256_sub_epi16(_mm256_set1_epi16(256), ww);
    const __m256i invGa = _mm256_sub_epi16(_mm256_set1_epi16(256), k.w);
    const __m256i dTerm = FloorBlue(_mm256_mullo_epi16(drb, invRb));
    const __m256i gaD = _mm256_mullo_epi16(k.g, invGa);
    __m256i rb, ga;
    if constexpr (form == Form::White) {
        rb = _mm256_add_epi16(dTerm, FloorBlue(_mm256_mullo_epi16(srb, ww)));
        ga = _mm256_add_epi16(gaD, _mm256_mullo_epi16(sga, k.w));
    } else if constexpr (form == Form::Grey) {
        const __m256i scaled = _mm256_mulhi_epu16(_mm256_slli_epi16(srb, 8), c.k);
        rb = _mm256_add_epi16(dTerm, FloorBlue(_mm256_mullo_epi16(scaled, ww)));
        ga = _mm256_add_epi16(gaD, _mm256_mulhi_epu16(_mm256_slli_epi16(sga, 8), _mm256_mullo_epi16(k.w, c.k)));
    } else {
        const __m256i prb = _mm256_mullo_epi16(srb, ww);
        const __m256i rbShifted =
            _mm256_add_epi16(_mm256_slli_epi16(_mm256_mulhi_epu16(prb, c.crb), 8),
                             _mm256_and_si256(_mm256_srli_epi16(_mm256_mullo_epi16(prb, c.crb), 8), Set32(0xFFFF0000u)));
        rb = _mm256_add_epi16(rbShifted, dTerm);
        const __m256i pg = _mm256_mullo_epi16(sga, k.w);
        const __m256i gShifted = _mm256_add_epi16(_mm256_slli_epi16(_mm256_mulhi_epu16(pg, c.cg), 8),
                                                  _mm256_srli_epi16(_mm256_mullo_epi16(pg, c.cg), 8));
        ga = _mm256_add_epi16(gShifted, gaD);
    }
    Store(d, _mm256_or_si256(_mm256_srli_epi16(rb, 8), _mm256_and_si256(ga, Set32(0xFF00FF00u))));
}

// A row in pieces of kPiece pixels: the first pass lays opaque steps (white),
// skips those with nothing to lay and weighs the others, the second mixes
// them; the pixels past the last whole step take the scalar rules.
constexpr size_t kPiece = 1024;

template <Form form>
BRANNOC_AVX2 void Row(uint32_t* d, const uint32_t* s, size_t n, const Colour& c, const Tint& tint)
{
    uint32_t at[kPiece / 8];
    Weighed weights[kPiece / 8];
    // Held in a register: g++ would otherwise build it again from a general
    // register in every opaque step.
    __m256i ones = Set32(0x00010101);
    __asm__("" : "+x"(ones));
    // So is the weights' factor 255, which g++ would otherwise load again in
    // every weighed step.
    __m256 factor = _mm256_set1_ps(255.0f);
    __asm__("" : "+x"(factor));
    const size_t steps = n & ~size_t(7);
    for (size_t i = 0; i < steps;) {
        const size_t end = i + std::min(kPiece, steps - i);
        // Walked by pointer: the loops' own counting and addressing are a
        // fair share of a step's instructions.
        Weighed* weighed = weights;
        uint32_t* where = at;
        for (; i < end; i += 8) {
            const __m256i sv = Load(s + i);
            __m256i e;
            if constexpr (form == Form::White) {
                // Every alpha byte 0 (skipped) or every one 255 (a sprite's
                // opaque inside, laid byte by byte).
                if (!NeitherClearNorOpaque(sv)) {
                    if (AllOpaque(sv))
                        Store(d + i, OverOpaque(Load(d + i), sv, ones));
                    continue;
                }
                e = EffectiveAlpha<form>(sv, c);
            } else {
                // A faint tint can make every lane's effective alpha 0.
                e = EffectiveAlpha<form>(sv, c);
                if (_mm256_testz_si256(e, e))
                    continue;
            }
            *weighed++ = Weigh<form>(Load(d + i), e, factor);
            *where++ = uint32_t(i);
        }
        const uint32_t* next = at;
        const uint32_t* pairsEnd = at + (size_t(where - at) & ~size_t(1));
        const Weighed* k = weights;
        for (; next != pairsEnd; next += 2, k += 2) {
            Mix<form>(d + next[0], s + next[0], k[0], c);
            Mix<form>(d + next[1], s + next[1], k[1], c);
        }
        if (next != where)
            Mix<form>(d + *next, s + *next, *k, c);
    }
    for (size_t i = steps; i < n; ++i) {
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
    c.a = Set32(t.a << 16);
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
