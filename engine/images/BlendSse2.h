#pragma once
// The SSE2 arithmetic steps of the blend rows, each the exact, division-free
// equal of a scalar step (the tests run every input of each against it).
// Lanes: "32" holds one value a pixel in four 32-bit lanes; "16" holds two
// pixels' channels, blue, green, red, alpha, in eight 16-bit lanes. Internal
// to engine/images.
#include "engine/images/BlendRows.h"

#if BRANNOC_SSE2_DRAWING
#include <emmintrin.h>

// The steps are small and sit in the innermost loops: always inlined.
#define BRANNOC_STEP inline __attribute__((always_inline))

namespace Vivra {
namespace blend {
namespace sse2 {

// x / 255 for x in 0..65534 in each 32-bit lane.
BRANNOC_STEP __m128i Div255(__m128i x)
{
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
}

// The product of two 32-bit lanes below 256 each (16-bit multiply: the
// high halves are zero, the product fits the low one).
BRANNOC_STEP __m128i MulSmall(__m128i a, __m128i b)
{
    return _mm_mullo_epi16(a, b);
}

// compose::WeightOver on four lanes: da in 0..255 and e in 0..255 give
// alpha = da + (255 − da) × e / 255 and weight = 255 × e / alpha. The
// quotient is taken in single precision: 255 × e and alpha are exact, the
// correctly rounded quotient of numbers below 2^16 lies within 2^−16 of the
// true one, and a true quotient that is not whole is at least 1/255 from the
// next whole number, so truncation gives the integer quotient. Lanes with
// e = 0 and da = 0 divide by 1 (their weight is not used).
struct Weights {
    __m128i alpha;
    __m128i weight;
};
BRANNOC_STEP Weights WeightOver(__m128i da, __m128i e)
{
    const __m128i alpha = _mm_add_epi32(da, Div255(MulSmall(_mm_sub_epi32(_mm_set1_epi32(255), da), e)));
    // At least 1: a signed 16-bit maximum leaves the lanes' zero high halves.
    const __m128i divisor = _mm_max_epi16(alpha, _mm_set1_epi32(1));
    const __m128 q = _mm_div_ps(_mm_cvtepi32_ps(MulSmall(e, _mm_set1_epi32(255))), _mm_cvtepi32_ps(divisor));
    return Weights{alpha, _mm_cvttps_epi32(q)};
}

// Four 32-bit lanes v (each below 2^15) as per-pixel 16-bit lanes: lo holds
// v0 four times then v1, hi v2 then v3.
BRANNOC_STEP void Spread(__m128i v, __m128i& lo, __m128i& hi)
{
    const __m128i v16 = _mm_packs_epi32(v, v);
    const __m128i pairs = _mm_unpacklo_epi16(v16, v16);
    lo = _mm_unpacklo_epi32(pairs, pairs);
    hi = _mm_unpackhi_epi32(pairs, pairs);
}

// Lanes of mask (all ones or zeros, of any width) from a, the others from b.
BRANNOC_STEP __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// (x + y) >> 8 of 16-bit lanes whose sum stays below 2^16.
BRANNOC_STEP __m128i ShiftSum(__m128i x, __m128i y)
{
    return _mm_srli_epi16(_mm_add_epi16(x, y), 8);
}

// (x + y) >> 8 of 16-bit lanes whose sum stays below 2^16, with blue's two
// terms floored apart: (x >> 8) + (y >> 8) is the sum of the two with
// their low bytes cleared. Every blend below keeps the sum in range: its
// terms are d × (256 − w) and at most s × w, so at most 255 × 256.
BRANNOC_STEP __m128i ShiftSumBlueApart(__m128i x, __m128i y)
{
    const __m128i keep = _mm_setr_epi16(int16_t(0xFF00), -1, -1, -1, int16_t(0xFF00), -1, -1, -1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(x, keep), _mm_and_si128(y, keep)), 8);
}

// compose::BlendWhite's channels: (d × (256 − w) + s × w) >> 8 for red and
// green, blue's two terms floored apart.
BRANNOC_STEP __m128i MixWhite(__m128i d, __m128i s, __m128i w)
{
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), w);
    return ShiftSumBlueApart(_mm_mullo_epi16(d, inv), _mm_mullo_epi16(s, w));
}

// compose::BlendWhite of an opaque source pixel s over any pixel d (weight
// and alpha 255), byte by byte without widening: red and green are
// (d + 255 × s) >> 8 = s − (s > d), blue (255 × s) >> 8 = s − (s > 0). Both
// are s − min(s ⊖ t, 1) with t = d for red and green and 0 for blue (⊖ the
// saturating subtract), which is 1 exactly where s > t. The minimum's
// alpha byte is 0, so the source's alpha 255 stays as it is.
BRANNOC_STEP __m128i OverOpaque(__m128i d, __m128i s)
{
    const __m128i t = _mm_and_si128(d, _mm_set1_epi32(0x00FFFF00));
    return _mm_sub_epi8(s, _mm_min_epu8(_mm_subs_epu8(s, t), _mm_set1_epi32(0x00010101)));
}

// The amounts the additive blit adds. The white translucent form, on four
// packed pixels: c × sa >> 8 for each channel c, 0 for the alpha byte; with
// each pixel's alpha in both of its 16-bit lanes, the high half of
// (c << 8) × sa is that amount for the low byte of each lane (blue, red),
// and green, the one high byte that adds, is moved down to take its turn.
BRANNOC_STEP __m128i AddTranslucentBytes(__m128i s)
{
    const __m128i a = _mm_srli_epi32(s, 24);
    const __m128i sa = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i low = _mm_mulhi_epu16(_mm_slli_epi16(s, 8), sa);
    const __m128i high = _mm_mulhi_epu16(_mm_and_si128(s, _mm_set1_epi32(0xFF00)), sa);
    return _mm_or_si128(low, _mm_slli_epi16(high, 8));
}

// The same amounts of four opaque pixels: c × 255 >> 8 is c − 1 for c ≥ 1
// and 0 for 0, a saturating subtract; the alpha byte cleared.
BRANNOC_STEP __m128i AddOpaqueBytes(__m128i s)
{
    return _mm_and_si128(_mm_subs_epu8(s, _mm_set1_epi8(1)), _mm_set1_epi32(0x00FFFFFF));
}

// The tinted forms on widened channels s with k in each pixel's lanes (0 in
// the alpha lanes) and the alpha sa in every lane: s × k >> 8 (tinted); red
// and green (s × k × sa) >> 16, blue ((s × k) >> 8 × sa) >> 8 (tinted
// translucent).
BRANNOC_STEP __m128i AddTinted(__m128i s, __m128i k)
{
    return _mm_srli_epi16(_mm_mullo_epi16(s, k), 8);
}
// Blue's ((p >> 8) × sa) >> 8 is the high half of (p with its low byte
// cleared) × sa, as red's and green's (p × sa) >> 16 is of p × sa.
BRANNOC_STEP __m128i AddTintedTranslucent(__m128i s, __m128i k, __m128i sa)
{
    const __m128i keep = _mm_setr_epi16(int16_t(0xFF00), -1, -1, -1, int16_t(0xFF00), -1, -1, -1);
    return _mm_mulhi_epu16(_mm_and_si128(_mm_mullo_epi16(s, k), keep), sa);
}

// Each pixel's alpha in all four of its 16-bit lanes.
BRANNOC_STEP __m128i AlphaLanes(__m128i p16)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// The surface rows' steps, on four 32-bit native pixels.

// blend::Keep32 of four pixels, each pixel's inv (1..256) in its four 16-bit
// lanes of invLo (pixels 0, 1) and invHi (pixels 2, 3): d × 256 stays
// below 2^16, so each product and its high byte fit a lane.
BRANNOC_STEP __m128i KeepBytes(__m128i d, __m128i invLo, __m128i invHi)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), invLo), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), invHi), 8);
    return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
}

// blend::NativeOver32 of four pixels: the kept part plus the entry, added
// as 32-bit numbers as the scalar form adds them; transparent entries
// leave d.
BRANNOC_STEP __m128i NativeOver4(__m128i d, __m128i n)
{
    const __m128i alpha = _mm_srli_epi32(n, 24);
    __m128i invLo, invHi;
    Spread(_mm_sub_epi32(_mm_set1_epi32(256), alpha), invLo, invHi);
    const __m128i out = _mm_add_epi32(KeepBytes(d, invLo, invHi), n);
    return Select(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()), d, out);
}

// blend::NativeEntry32 of four pixels: c × (alpha + 1) stays below 2^16.
BRANNOC_STEP __m128i NativeEntries4(__m128i p)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i lo = _mm_unpacklo_epi8(p, zero);
    const __m128i hi = _mm_unpackhi_epi8(p, zero);
    const __m128i scaledLo = _mm_srli_epi16(_mm_mullo_epi16(lo, _mm_add_epi16(AlphaLanes(lo), one)), 8);
    const __m128i scaledHi = _mm_srli_epi16(_mm_mullo_epi16(hi, _mm_add_epi16(AlphaLanes(hi), one)), 8);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    return Select(alpha, p, _mm_packus_epi16(scaledLo, scaledHi));
}

// blend::TintOver32 of four pixels whose entries' channels are at most
// their alpha, each pixel's inv in its lanes of invLo and invHi, tint
// holding blue, green, red, 0 in each pixel's lanes: d × inv + n × tint
// then stays below 2^16 (inv = 256 − e with e = a × ca / 255, so the sum
// is at most 255 × (256 − e) + a × ca ≤ 65280 + 254), and no channel
// carries into the next as the scalar word sums would let it.
BRANNOC_STEP __m128i TintOverBytes(__m128i d, __m128i n, __m128i invLo, __m128i invHi, __m128i tint)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), invLo),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(n, zero), tint)),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), invHi),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(n, zero), tint)),
                                      8);
    return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
}

// blend::Tinted32 of four entries, tint holding blue, green, red, 0 in
// each pixel's lanes: n × tint stays below 2^16.
BRANNOC_STEP __m128i TintedBytes(__m128i n, __m128i tint)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(n, zero), tint), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(n, zero), tint), 8);
    return _mm_packus_epi16(lo, hi);
}

// blend::Saturate32 of four pixels: a saturating byte add, the top byte
// cleared.
BRANNOC_STEP __m128i SaturateBytes(__m128i d, __m128i add)
{
    return _mm_and_si128(_mm_adds_epu8(d, add), _mm_set1_epi32(0x00FFFFFF));
}

} // namespace sse2
} // namespace blend
} // namespace Vivra
#endif
