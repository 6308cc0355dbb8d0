// The SSE2 row loops of the memory image's blits and fills: four pixels a
// step, with shortcuts for steps whose source is all transparent, all
// opaque, or whose destination is all opaque; the last pixels of a row go
// through the scalar rules.
#include "engine/images/BlendSse2.h"

#if BRANNOC_SSE2_DRAWING

namespace Vivra {
namespace blend {
namespace sse2 {

namespace {

BRANNOC_STEP __m128i Load(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

BRANNOC_STEP void Store(uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

BRANNOC_STEP __m128i Alpha(__m128i p)
{
    return _mm_srli_epi32(p, 24);
}

// A four-bit mask of the lanes equal to v.
BRANNOC_STEP int LanesEqual(__m128i a, uint32_t v)
{
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, _mm_set1_epi32(int(v)))));
}

// Four pixels' bytes from mix(d16, s16, w16) of each half; their alpha
// bytes are not meaningful.
template <class Mix>
BRANNOC_STEP __m128i Mix4(__m128i d, __m128i s, __m128i weight, Mix mix)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i wLo, wHi;
    Spread(weight, wLo, wHi);
    const __m128i lo = mix(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), wLo);
    const __m128i hi = mix(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), wHi);
    return _mm_packus_epi16(lo, hi);
}

// Mix4 with the alpha bytes set.
template <class Mix>
BRANNOC_STEP __m128i Compose4(__m128i d, __m128i s, __m128i weight, __m128i alpha, Mix mix)
{
    const __m128i colour = _mm_and_si128(Mix4(d, s, weight, mix), _mm_set1_epi32(0x00FFFFFF));
    return _mm_or_si128(colour, _mm_slli_epi32(alpha, 24));
}

// Onto an opaque destination: alpha stays 255.
template <class Mix>
BRANNOC_STEP __m128i ComposeOpaque4(__m128i d, __m128i s, __m128i weight, Mix mix)
{
    return _mm_or_si128(Mix4(d, s, weight, mix), _mm_set1_epi32(int(0xFF000000u)));
}

// Four opaque pixels from fixed(d16, s16), a mix whose weight is set.
template <class Fixed>
BRANNOC_STEP __m128i ComposeFixed4(__m128i d, __m128i s, Fixed fixed)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = fixed(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
    const __m128i hi = fixed(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(0xFF000000u)));
}

// The normal blit onto a destination with its own alpha, effective alpha
// e = effective(sa) per pixel. The white blit (e = sa) lays four opaque
// source pixels byte by byte; the tinted ones lay four opaque source pixels
// over four opaque ones with opaqueMix, whose weight is the tint's alpha.
template <bool white, class Effective, class Mix, class Pixel, class OpaqueMix>
BRANNOC_STEP void BlendRow(uint32_t* d, const uint32_t* s, size_t n, Effective effective, Mix mix, Pixel pixel,
                           OpaqueMix opaqueMix)
{
    const bool opaqueShows = LanesEqual(effective(_mm_set1_epi32(255)), 0) == 0;
    // The four pixels from i.
    const auto group = [&](size_t i) BRANNOC_STEP_LAMBDA {
        const __m128i sv = Load(s + i);
        const __m128i sa = Alpha(sv);
        if (LanesEqual(sa, 255) == 0xF) {
            if constexpr (white) {
                Store(d + i, OverOpaque(Load(d + i), sv));
                return;
            } else if (opaqueShows) {
                const __m128i dv = Load(d + i);
                if (LanesEqual(Alpha(dv), 255) == 0xF) {
                    Store(d + i, ComposeFixed4(dv, sv, opaqueMix));
                    return;
                }
            }
        }
        const __m128i e = effective(sa);
        const int skip = LanesEqual(e, 0);
        if (skip == 0xF)
            return;
        const __m128i dv = Load(d + i);
        const __m128i da = Alpha(dv);
        __m128i out;
        if (LanesEqual(da, 255) == 0xF || LanesEqual(e, 255) == 0xF) {
            // Over an opaque pixel the alpha stays 255 and the weight is e;
            // an opaque e gives alpha 255 and weight 255 over any pixel.
            out = ComposeOpaque4(dv, sv, e, mix);
        } else {
            const Weights k = WeightOver(da, e);
            out = Compose4(dv, sv, k.weight, k.alpha, mix);
        }
        if (skip != 0)
            out = Select(_mm_cmpeq_epi32(e, _mm_setzero_si128()), dv, out);
        Store(d + i, out);
    };
    size_t i = 0;
    if constexpr (white) {
        // Sixteen pixels a step: an opaque block is laid byte by byte, a
        // transparent one is neither read nor written, any other goes group
        // by group.
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i a = Load(s + i), b = Load(s + i + 4), c = Load(s + i + 8), e = Load(s + i + 12);
            if (LanesEqual(Alpha(_mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, e))), 255) == 0xF) {
                Store(d + i, OverOpaque(Load(d + i), a));
                Store(d + i + 4, OverOpaque(Load(d + i + 4), b));
                Store(d + i + 8, OverOpaque(Load(d + i + 8), c));
                Store(d + i + 12, OverOpaque(Load(d + i + 12), e));
                continue;
            }
            const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, e));
            if ((_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) & 0x8888) == 0x8888)
                continue;
            group(i);
            group(i + 4);
            group(i + 8);
            group(i + 12);
        }
    }
    for (; i + 4 <= n; i += 4)
        group(i);
    for (; i < n; ++i)
        pixel(d[i], s[i]);
}

// e = sa × a / 255.
struct TintedAlpha {
    __m128i a;
    __m128i operator()(__m128i sa) const { return Div255(MulSmall(sa, a)); }
};

struct WhiteMix {
    BRANNOC_STEP __m128i operator()(__m128i d, __m128i s, __m128i w) const { return MixWhite(d, s, w); }
};

} // namespace
} // namespace sse2

using namespace sse2;

namespace {

// Four source pixels sv onto d over an opaque destination.
BRANNOC_STEP void FastGroup(uint32_t* d, __m128i sv)
{
    const __m128i sa = Alpha(sv);
    const int opaque = LanesEqual(sa, 255);
    if (opaque == 0xF) {
        Store(d, sv);
        return;
    }
    const int clear = LanesEqual(sa, 0);
    if (clear == 0xF)
        return;
    const __m128i dv = Load(d);
    __m128i out = ComposeOpaque4(dv, sv, sa, WhiteMix{});
    if (opaque != 0)
        out = Select(_mm_cmpeq_epi32(sa, _mm_set1_epi32(255)), sv, out);
    if (clear != 0)
        out = Select(_mm_cmpeq_epi32(sa, _mm_setzero_si128()), dv, out);
    Store(d, out);
}

} // namespace

template <>
void FastRow<Sse2>(uint32_t* d, const uint32_t* s, size_t n)
{
    // Sixteen pixels a step: an opaque block is four stores, any other goes
    // group by group. A block test that fails costs no exit from an inner
    // loop, so a sprite's short opaque runs cost no more than a long one.
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i a = Load(s + i), b = Load(s + i + 4), c = Load(s + i + 8), e = Load(s + i + 12);
        if (LanesEqual(Alpha(_mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, e))), 255) == 0xF) {
            Store(d + i, a);
            Store(d + i + 4, b);
            Store(d + i + 8, c);
            Store(d + i + 12, e);
            continue;
        }
        FastGroup(d + i, a);
        FastGroup(d + i + 4, b);
        FastGroup(d + i + 8, c);
        FastGroup(d + i + 12, e);
    }
    for (; i + 4 <= n; i += 4)
        FastGroup(d + i, Load(s + i));
    for (; i < n; ++i)
        FastPixel(d[i], s[i]);
}

template <>
void WhiteRow<Sse2>(uint32_t* d, const uint32_t* s, size_t n)
{
    BlendRow<true>(
        d, s, n, [](__m128i sa) { return sa; }, WhiteMix{},
        [](uint32_t& dp, uint32_t sp) { BlendPixel<TintForm::White>(dp, sp, Tint{}); },
        [](__m128i dp, __m128i) { return dp; });
}

template <>
void GreyRow<Sse2>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c)
{
    const __m128i k = _mm_set1_epi16(int16_t(c.r));
    // Over an opaque pixel an opaque source pixel's weight is the tint's alpha.
    const __m128i w = _mm_set1_epi16(int16_t(c.a));
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), w);
    const GreyFactors f = GreyFactorsOf(w, k);
    BlendRow<false>(
        d, s, n, TintedAlpha{_mm_set1_epi32(int(c.a))},
        [k](__m128i dp, __m128i sp, __m128i wp) { return MixGrey(dp, sp, wp, k); },
        [&c](uint32_t& dp, uint32_t sp) { BlendPixel<TintForm::Grey>(dp, sp, c); },
        [f, inv](__m128i dp, __m128i sp) { return MixGreyWith(dp, sp, inv, f); });
}

template <>
void ColouredRow<Sse2>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c)
{
    const __m128i k = _mm_setr_epi16(int16_t(c.b), int16_t(c.g), int16_t(c.r), 0, int16_t(c.b), int16_t(c.g),
                                     int16_t(c.r), 0);
    BlendRow<false>(
        d, s, n, TintedAlpha{_mm_set1_epi32(int(c.a))},
        [k](__m128i dp, __m128i sp, __m128i w) { return MixColoured(dp, sp, w, k); },
        [&c](uint32_t& dp, uint32_t sp) { BlendPixel<TintForm::Coloured>(dp, sp, c); },
        [k, w = _mm_set1_epi16(int16_t(c.a))](__m128i dp, __m128i sp) { return MixColoured(dp, sp, w, k); });
}

namespace {

// The white translucent additive blit of four source pixels sv onto d.
BRANNOC_STEP void AddGroup(uint32_t* d, __m128i sv)
{
    const __m128i alpha = Alpha(sv);
    if (LanesEqual(alpha, 255) == 0xF)
        Store(d, _mm_adds_epu8(Load(d), AddOpaqueBytes(sv)));
    else if (LanesEqual(alpha, 0) != 0xF)
        Store(d, _mm_adds_epu8(Load(d), AddTranslucentBytes(sv)));
}

template <Add form>
void AddRowOf(uint32_t* d, const uint32_t* s, size_t n, const AddTint& tint)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i k = _mm_setr_epi16(int16_t(tint.b), int16_t(tint.g), int16_t(tint.r), 0, int16_t(tint.b),
                                     int16_t(tint.g), int16_t(tint.r), 0);
    // What one half (two pixels) of the source adds.
    const auto amounts = [&](__m128i s16) {
        if constexpr (form == Add::Tinted)
            return AddTinted(s16, k);
        else
            return AddTintedTranslucent(s16, k, AlphaLanes(s16));
    };
    constexpr bool byAlpha = form == Add::WhiteTranslucent || form == Add::TintedTranslucent;
    size_t i = 0;
    if constexpr (form == Add::WhiteTranslucent) {
        // Sixteen pixels a step: an opaque block takes the cheap amounts, a
        // transparent one adds nothing and is neither read nor written, any
        // other goes group by group the same way (measured on sprites: the
        // blocks and groups of one class outweigh the failed tests where
        // classes alternate, which a branch-free form of every group paid).
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i a = Load(s + i), b = Load(s + i + 4), c = Load(s + i + 8), e = Load(s + i + 12);
            if (LanesEqual(Alpha(_mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, e))), 255) == 0xF) {
                Store(d + i, _mm_adds_epu8(Load(d + i), AddOpaqueBytes(a)));
                Store(d + i + 4, _mm_adds_epu8(Load(d + i + 4), AddOpaqueBytes(b)));
                Store(d + i + 8, _mm_adds_epu8(Load(d + i + 8), AddOpaqueBytes(c)));
                Store(d + i + 12, _mm_adds_epu8(Load(d + i + 12), AddOpaqueBytes(e)));
                continue;
            }
            const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, e));
            if ((_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) & 0x8888) == 0x8888)
                continue;
            AddGroup(d + i, a);
            AddGroup(d + i + 4, b);
            AddGroup(d + i + 8, c);
            AddGroup(d + i + 12, e);
        }
        for (; i + 4 <= n; i += 4)
            AddGroup(d + i, Load(s + i));
    }
    while (i + 4 <= n) {
        const __m128i sv = Load(s + i);
        // Transparent pixels add nothing in the forms that scale by alpha.
        if (byAlpha && LanesEqual(Alpha(sv), 0) == 0xF) {
            i += 4;
            continue;
        }
        __m128i add;
        if constexpr (form == Add::White)
            add = sv;
        else
            add = _mm_packus_epi16(amounts(_mm_unpacklo_epi8(sv, zero)), amounts(_mm_unpackhi_epi8(sv, zero)));
        // The destination's alpha byte gets nothing added.
        Store(d + i, _mm_adds_epu8(Load(d + i), _mm_and_si128(add, colour)));
        i += 4;
    }
    for (; i < n; ++i)
        d[i] = AddPixel(d[i], s[i], form, tint);
}

} // namespace

template <>
void AddRow<Sse2>(uint32_t* d, const uint32_t* s, size_t n, Add form, const AddTint& tint)
{
    switch (form) {
    case Add::White:
        AddRowOf<Add::White>(d, s, n, tint);
        break;
    case Add::WhiteTranslucent:
        AddRowOf<Add::WhiteTranslucent>(d, s, n, tint);
        break;
    case Add::Tinted:
        AddRowOf<Add::Tinted>(d, s, n, tint);
        break;
    default:
        AddRowOf<Add::TintedTranslucent>(d, s, n, tint);
        break;
    }
}

template <>
void OverRow<Sse2>(uint32_t* d, size_t n, uint32_t r, uint32_t g, uint32_t b, uint32_t e)
{
    const uint32_t rgb = r << 16 | g << 8 | b;
    const __m128i c = _mm_set1_epi32(int(rgb));
    const __m128i ev = _mm_set1_epi32(int(e));
    const auto mix = [](__m128i dp, __m128i cp, __m128i w) {
        const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), w);
        return ShiftSum(_mm_mullo_epi16(dp, inv), _mm_mullo_epi16(cp, w));
    };
    // Over opaque pixels the weight is e everywhere: the colour's terms and
    // the destination's factor are the same for every pixel.
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourTerms = _mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), _mm_set1_epi16(int16_t(e)));
    const __m128i keep = _mm_set1_epi16(int16_t(256u - e));
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = Load(d + i);
        const __m128i da = Alpha(dv);
        if (LanesEqual(da, 255) == 0xF) {
            const __m128i lo = ShiftSum(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), keep), colourTerms);
            const __m128i hi = ShiftSum(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), keep), colourTerms);
            Store(d + i, _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(0xFF000000u))));
        } else {
            const Weights k = WeightOver(da, ev);
            Store(d + i, Compose4(dv, c, k.weight, k.alpha, mix));
        }
    }
    for (; i < n; ++i)
        d[i] = compose::Over(d[i], r, g, b, e);
}

template <>
void FillRow<Sse2>(uint32_t* d, size_t n, uint32_t value)
{
    size_t i = 0;
    // Up to a 16-byte boundary, then aligned stores four at a time.
    for (; i < n && (reinterpret_cast<uintptr_t>(d + i) & 15u) != 0; ++i)
        d[i] = value;
    const __m128i v = _mm_set1_epi32(int(value));
    for (; i + 16 <= n; i += 16) {
        auto* p = reinterpret_cast<__m128i*>(d + i);
        _mm_store_si128(p, v);
        _mm_store_si128(p + 1, v);
        _mm_store_si128(p + 2, v);
        _mm_store_si128(p + 3, v);
    }
    for (; i + 4 <= n; i += 4)
        _mm_store_si128(reinterpret_cast<__m128i*>(d + i), v);
    for (; i < n; ++i)
        d[i] = value;
}

} // namespace blend
} // namespace Vivra

#endif
