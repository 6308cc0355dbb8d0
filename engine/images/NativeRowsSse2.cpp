// The SSE2 row loops of the surface image's 32-bit drawing: four pixels a
// step, with shortcuts for steps whose entries are all transparent or all
// opaque; the last pixels of a row go through the scalar rules.
#include "engine/images/BlendSse2.h"
#include "engine/images/NativeRows.h"

#if BRANNOC_SSE2_DRAWING

#include <cstring>

namespace Vivra {
namespace blend {

using namespace sse2;

namespace {

BRANNOC_STEP __m128i LoadFour(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

BRANNOC_STEP void StoreFour(uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// A four-bit mask of the lanes whose top byte is 0 and one of those whose
// top byte is 255.
BRANNOC_STEP int TopZero(__m128i p)
{
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(p, 24), _mm_setzero_si128())));
}
BRANNOC_STEP int TopFull(__m128i p)
{
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(p, 24), _mm_set1_epi32(255))));
}

} // namespace

template <>
void NativeEntryRow<Sse2>(uint32_t* out, const uint32_t* p, size_t count)
{
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i a = LoadFour(p + i);
        // Opaque pixels are their own entries, transparent ones 0.
        if (TopFull(a) == 0xF)
            StoreFour(out + i, a);
        else if (TopZero(a) == 0xF)
            StoreFour(out + i, _mm_setzero_si128());
        else
            StoreFour(out + i, NativeEntries4(a));
    }
    for (; i < count; ++i)
        out[i] = NativeEntry32(p[i]);
}

namespace {

// The unturned row with the taps whose share is not 0: right and below say
// whether the right-hand and the lower taps count (a picture at a whole
// column or row has shares of 0 there, and its taps there weigh nothing).
template <bool right, bool below>
void UnturnedTaps(uint32_t* d, const uint32_t* above, const uint32_t* under, size_t count, const uint32_t share[4])
{
    // Every product and sum fits 16 bits: a channel times a weight is at
    // most 255 × 255, and the weights with the destination's 256 −
    // coverage add up to 256.
    constexpr int taps = 1 + int(right) + int(below) + int(right && below);
    // The shares of the taps kept: left, then right, then the lower ones.
    const uint32_t kept[4] = {share[0], right ? share[1] : share[2], share[2], share[3]};
    const __m128i zero = _mm_setzero_si128();
    const __m128i whole = _mm_set1_epi16(256);
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    __m128i shares[taps];
    __m128i opaque[taps];  // the weights of opaque taps, the same all along the row
    uint32_t opaqueCoverage = 0;
    for (int k = 0; k < taps; ++k) {
        shares[k] = _mm_set1_epi16(int16_t(kept[k]));
        opaque[k] = _mm_set1_epi16(int16_t((kept[k] * 255u) >> 16));
        opaqueCoverage += (kept[k] * 255u) >> 16;
    }
    const __m128i opaqueKeep = _mm_set1_epi16(int16_t(256u - opaqueCoverage));
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i p[taps];
        p[0] = LoadFour(above + i);
        if constexpr (right)
            p[1] = LoadFour(above + i + 1);
        if constexpr (below)
            p[right ? 2 : 1] = LoadFour(under + i);
        if constexpr (right && below)
            p[3] = LoadFour(under + i + 1);
        __m128i all = p[0], any = p[0];
        for (int k = 1; k < taps; ++k) {
            all = _mm_and_si128(all, p[k]);
            any = _mm_or_si128(any, p[k]);
        }
        const __m128i dv = LoadFour(d + i);
        if (TopZero(any) == 0xF) {  // nothing drawn: the destination, its top byte cleared
            StoreFour(d + i, _mm_and_si128(dv, rgb));
            continue;
        }
        const bool solid = TopFull(all) == 0xF;
        __m128i halves[2];
        for (int h = 0; h < 2; ++h) {
            __m128i sum = _mm_setzero_si128();
            __m128i keep = opaqueKeep;
            if (solid) {
                for (int k = 0; k < taps; ++k) {
                    const __m128i tap = h == 0 ? _mm_unpacklo_epi8(p[k], zero) : _mm_unpackhi_epi8(p[k], zero);
                    sum = _mm_add_epi16(sum, _mm_mullo_epi16(tap, opaque[k]));
                }
            } else {
                __m128i coverage = _mm_setzero_si128();
                for (int k = 0; k < taps; ++k) {
                    const __m128i tap = h == 0 ? _mm_unpacklo_epi8(p[k], zero) : _mm_unpackhi_epi8(p[k], zero);
                    // The tap's alpha over its pixel's four lanes, times its share.
                    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(tap, 0xFF), 0xFF);
                    const __m128i w = _mm_mulhi_epu16(alpha, shares[k]);
                    sum = _mm_add_epi16(sum, _mm_mullo_epi16(tap, w));
                    coverage = _mm_add_epi16(coverage, w);
                }
                keep = _mm_sub_epi16(whole, coverage);
            }
            const __m128i dest = h == 0 ? _mm_unpacklo_epi8(dv, zero) : _mm_unpackhi_epi8(dv, zero);
            halves[h] = _mm_srli_epi16(_mm_add_epi16(sum, _mm_mullo_epi16(dest, keep)), 8);
        }
        StoreFour(d + i, _mm_and_si128(_mm_packus_epi16(halves[0], halves[1]), rgb));
    }
    for (; i < count; ++i) {
        const uint32_t t[4] = {above[i], above[i + 1], under[i], under[i + 1]};
        d[i] = Unturned32(d[i], t, share);
    }
}

} // namespace

template <>
void UnturnedRow32<Sse2>(uint32_t* d, const uint32_t* above, const uint32_t* below, size_t count,
                         const uint32_t share[4])
{
    const bool right = share[1] != 0 || share[3] != 0;
    const bool lower = share[2] != 0 || share[3] != 0;
    if (right && lower)
        UnturnedTaps<true, true>(d, above, below, count, share);
    else if (right)
        UnturnedTaps<true, false>(d, above, below, count, share);
    else if (lower)
        UnturnedTaps<false, true>(d, above, below, count, share);
    else
        UnturnedTaps<false, false>(d, above, below, count, share);
}

template <>
void NativeOverRow<Sse2>(uint32_t* d, const uint32_t* n, size_t count)
{
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i nv = LoadFour(n + i);
        if (TopZero(nv) == 0xF)
            continue;
        if (TopFull(nv) == 0xF) {
            StoreFour(d + i, nv);
            continue;
        }
        StoreFour(d + i, NativeOver4(LoadFour(d + i), nv));
    }
    for (; i < count; ++i)
        d[i] = NativeOver32(d[i], n[i]);
}

template <>
void NativeEntryOverRow<Sse2>(uint32_t* out, const uint32_t* p, uint32_t* d, size_t count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i a = LoadFour(p + i);
        const __m128i alpha = _mm_srli_epi32(a, 24);
        // Opaque pixels are their own entries and replace d; transparent
        // ones are 0 and leave d unread.
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(alpha, full))) == 0xF) {
            StoreFour(out + i, a);
            StoreFour(d + i, a);
            continue;
        }
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(alpha, zero))) == 0xF) {
            StoreFour(out + i, zero);
            continue;
        }
        const __m128i e = NativeEntries4(a);
        StoreFour(out + i, e);
        StoreFour(d + i, NativeOver4(LoadFour(d + i), e));
    }
    for (; i < count; ++i) {
        out[i] = NativeEntry32(p[i]);
        d[i] = NativeOver32(d[i], out[i]);
    }
}

template <>
void NativeTintRow<Sse2>(uint32_t* d, const uint32_t* n, size_t count, const uint32_t* tint, uint32_t ca)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_setr_epi16(int16_t(tint[2]), int16_t(tint[1]), int16_t(tint[0]), 0, int16_t(tint[2]),
                                     int16_t(tint[1]), int16_t(tint[0]), 0);
    const __m128i caLanes = _mm_set1_epi32(int(ca));
    const bool opaqueColour = ca == 255;
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i nv = LoadFour(n + i);
        const __m128i alpha = _mm_srli_epi32(nv, 24);
        const __m128i transparent = _mm_cmpeq_epi32(alpha, zero);
        const int transparentLanes = _mm_movemask_ps(_mm_castsi128_ps(transparent));
        if (transparentLanes == 0xF)
            continue;
        const __m128i dv = LoadFour(d + i);
        __m128i invLo, invHi;
        Spread(_mm_sub_epi32(_mm_set1_epi32(256), Div255(MulSmall(alpha, caLanes))), invLo, invHi);
        __m128i out = TintOverBytes(dv, nv, invLo, invHi, k);
        if (opaqueColour) {
            const __m128i full = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
            if (_mm_movemask_ps(_mm_castsi128_ps(full)) != 0)
                out = Select(full, TintedBytes(nv, k), out);
        }
        StoreFour(d + i, transparentLanes == 0 ? out : Select(transparent, dv, out));
    }
    for (; i < count; ++i)
        d[i] = NativeTint32(d[i], n[i], tint, ca);
}

template <>
void NativeCopyRow<Sse2>(uint32_t* d, const uint32_t* n, size_t count, bool keyed)
{
    if (!keyed) {
        // An empty row may come with null pointers, which memcpy must not get.
        if (count != 0)
            std::memcpy(d, n, count * sizeof(uint32_t));
        return;
    }
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i nv = LoadFour(n + i);
        const int zero = TopZero(nv);
        if (zero == 0xF)
            continue;
        if (zero == 0)
            StoreFour(d + i, nv);
        else
            StoreFour(d + i, Select(_mm_cmpeq_epi32(_mm_srli_epi32(nv, 24), _mm_setzero_si128()), LoadFour(d + i), nv));
    }
    for (; i < count; ++i)
        if (n[i] >> 24 != 0)
            d[i] = n[i];
}

template <>
void NativeAddRow<Sse2>(uint32_t* d, const uint32_t* n, size_t count, const uint32_t* tint)
{
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = tint ? _mm_setr_epi16(int16_t(tint[2]), int16_t(tint[1]), int16_t(tint[0]), 0,
                                            int16_t(tint[2]), int16_t(tint[1]), int16_t(tint[0]), 0)
                           : zero;
    size_t i = 0;
    if (!tint) {
        // Without a branch: sprites' edges alternate black and coloured
        // groups, where a skip test costs more than the adds it saves. A
        // black entry adds nothing, so the sum keeps d's colour; the mask
        // keeps its top byte too, which every other entry clears.
        for (; i + 4 <= count; i += 4) {
            const __m128i nv = _mm_and_si128(LoadFour(n + i), colour);
            const __m128i keep = _mm_or_si128(_mm_cmpeq_epi32(nv, zero), colour);
            StoreFour(d + i, _mm_and_si128(_mm_adds_epu8(LoadFour(d + i), nv), keep));
        }
    }
    for (; i + 4 <= count; i += 4) {
        const __m128i nv = LoadFour(n + i);
        const __m128i black = _mm_cmpeq_epi32(_mm_and_si128(nv, colour), zero);
        const int blackLanes = _mm_movemask_ps(_mm_castsi128_ps(black));
        if (blackLanes == 0xF)
            continue;
        const __m128i dv = LoadFour(d + i);
        const __m128i out = SaturateBytes(dv, tint ? TintedBytes(nv, k) : nv);
        StoreFour(d + i, blackLanes == 0 ? out : Select(black, dv, out));
    }
    for (; i < count; ++i)
        if ((n[i] & 0xFFFFFFu) != 0)
            d[i] = Saturate32(d[i], tint ? Tinted32(n[i], tint) : n[i]);
}

template <>
void KeepAddRow<Sse2>(uint32_t* d, size_t count, uint32_t inv, uint32_t source)
{
    const __m128i invLanes = _mm_set1_epi16(int16_t(inv));
    const __m128i s = _mm_set1_epi32(int(source));
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
        StoreFour(d + i, _mm_add_epi32(KeepBytes(LoadFour(d + i), invLanes, invLanes), s));
    for (; i < count; ++i)
        d[i] = Keep32(d[i], inv) + source;
}

template <>
void SaturateRow<Sse2>(uint32_t* d, size_t count, uint32_t add)
{
    const __m128i a = _mm_set1_epi32(int(add));
    size_t i = 0;
    // Up to a 16-byte boundary, then aligned, sixteen pixels a step.
    for (; i < count && (reinterpret_cast<uintptr_t>(d + i) & 15u) != 0; ++i)
        d[i] = Saturate32(d[i], add);
    for (; i + 16 <= count; i += 16) {
        auto* p = reinterpret_cast<__m128i*>(d + i);
        const __m128i v0 = _mm_load_si128(p), v1 = _mm_load_si128(p + 1), v2 = _mm_load_si128(p + 2),
                      v3 = _mm_load_si128(p + 3);
        _mm_store_si128(p, SaturateBytes(v0, a));
        _mm_store_si128(p + 1, SaturateBytes(v1, a));
        _mm_store_si128(p + 2, SaturateBytes(v2, a));
        _mm_store_si128(p + 3, SaturateBytes(v3, a));
    }
    for (; i + 4 <= count; i += 4)
        StoreFour(d + i, SaturateBytes(LoadFour(d + i), a));
    for (; i < count; ++i)
        d[i] = Saturate32(d[i], add);
}

} // namespace blend
} // namespace Vivra

#endif
