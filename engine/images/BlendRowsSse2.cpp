// The SSE2 row loops of the memory image's blits and fills: four pixels a
// step, with shortcuts for steps whose source is all transparent or all
// opaque (and, in the translucent fill, whose destination is all opaque);
// the last pixels of a row go through the scalar rules.
#include "engine/images/BlendSse2.h"

#if BRANNOC_SSE2_DRAWING
#include <algorithm>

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

// The normal blit onto a destination with its own alpha, four pixels a
// step: step for step the AVX2 rows (BlendRowsAvx2.cpp, which says why each
// step gives the scalar rules' bytes) on 128-bit registers, in the same two
// passes over pieces of a row. Every lane goes through one branch-free
// formula; only steps whose source is all transparent (skipped) or, in the
// white blit, all opaque (laid byte by byte) take a shortcut.
namespace over {

BRANNOC_STEP __m128i Set32(uint32_t v)
{
    return _mm_set1_epi32(int(v));
}

// x / 255 for x in 0..65535 in each 16-bit lane: (x × 0x8081) >> 23, exact
// over that range as the AVX2 rows' Div255 says.
BRANNOC_STEP __m128i Div255Of16(__m128i x)
{
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(int16_t(0x8081))), 7);
}

// Whether the alpha bytes of four pixels are all 0, all 255 or neither.
// One mask answers both tests: the pack keeps the sign of each pixel's
// high 16-bit half, whose high byte is the alpha's comparison.
enum class Alphas { Clear, Opaque, Mixed };
BRANNOC_STEP Alphas AlphasOf(__m128i p)
{
    const __m128i opaque = _mm_cmpeq_epi8(p, _mm_set1_epi32(-1));
    const __m128i clear = _mm_cmpeq_epi8(p, _mm_setzero_si128());
    const int mask = _mm_movemask_epi8(_mm_packs_epi16(opaque, clear)) & 0xAAAA;
    return mask == 0xAA00 ? Alphas::Clear : mask == 0x00AA ? Alphas::Opaque : Alphas::Mixed;
}

enum class Form { White, Grey, Coloured };

struct Colour {
    __m128i a;    // the tint's alpha in the high half of each 32-bit lane
    __m128i k;    // grey: k in every 16-bit lane
    __m128i crb;  // coloured: red and blue in their lanes
    __m128i cg;   // coloured: green in its lane
};

// The effective alpha of four source pixels in each lane's high half,
// zero in its low half.
template <Form form>
BRANNOC_STEP __m128i EffectiveAlpha(__m128i sv, const Colour& c)
{
    if constexpr (form == Form::White)
        return _mm_slli_epi32(_mm_srli_epi32(sv, 24), 16);
    else
        return Div255Of16(_mm_mullo_epi16(_mm_srli_epi16(sv, 8), c.a));
}

// compose::WeightOver on four lanes: g holds the new alpha in each lane's
// high half and the destination's green in its low half, w the weight
// (0..255) in each 32-bit lane; the same quotient as the AVX2 rows', and
// the same 0 / 0 in the white blit where the new alpha is 0.
struct Weighed {
    __m128i g;
    __m128i w;
};
template <Form form>
BRANNOC_STEP Weighed Weigh(__m128i dv, __m128i e, __m128 factor)
{
    const __m128i dga = _mm_srli_epi16(dv, 8);
    const __m128i gain = Div255Of16(_mm_mullo_epi16(_mm_xor_si128(dga, Set32(0x00FF0000u)), e));
    const __m128i g = _mm_add_epi16(dga, gain);
    const __m128 alpha = _mm_cvtepi32_ps(_mm_and_si128(g, Set32(0xFFFF0000u)));
    const __m128 divisor = form == Form::White ? alpha : _mm_max_ps(alpha, _mm_set1_ps(65536.0f));
    const __m128 scaled = _mm_mul_ps(_mm_cvtepi32_ps(e), factor);
    return Weighed{g, _mm_cvttps_epi32(_mm_div_ps(scaled, divisor))};
}

// The weight in both 16-bit halves of each lane: its low half copied to
// the high one (the 0 / 0 lanes' low half is 0, so they take 0 in both).
BRANNOC_STEP __m128i BothHalves(__m128i w)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 2, 0, 0));
}

// Clears each blue term's low byte: blue's two terms are floored apart.
BRANNOC_STEP __m128i FloorBlue(__m128i x)
{
    return _mm_and_si128(x, Set32(0xFFFFFF00));
}

// Mixes four pixels with their weights and writes them: the AVX2 rows' Mix.
template <Form form>
BRANNOC_STEP void Mix(uint32_t* d, const uint32_t* s, const Weighed& k, const Colour& c)
{
    const __m128i dv = Load(d), sv = Load(s);
    const __m128i sga = _mm_srli_epi16(sv, 8);
    const __m128i drb = _mm_and_si128(dv, Set32(0x00FF00FF));
    const __m128i srb = _mm_and_si128(sv, Set32(0x00FF00FF));
    const __m128i ww = BothHalves(k.w);
    const __m128i invRb = _mm_sub_epi16(_mm_set1_epi16(256), ww);
    const __m128i invGa = _mm_sub_epi16(_mm_set1_epi16(256), k.w);
    const __m128i dTerm = FloorBlue(_mm_mullo_epi16(drb, invRb));
    const __m128i gaD = _mm_mullo_epi16(k.g, invGa);
    __m128i rb, ga;
    if constexpr (form == Form::White) {
        rb = _mm_add_epi16(dTerm, FloorBlue(_mm_mullo_epi16(srb, ww)));
        ga = _mm_add_epi16(gaD, _mm_mullo_epi16(sga, k.w));
    } else if constexpr (form == Form::Grey) {
        const __m128i scaled = _mm_mulhi_epu16(_mm_slli_epi16(srb, 8), c.k);
        rb = _mm_add_epi16(dTerm, FloorBlue(_mm_mullo_epi16(scaled, ww)));
        ga = _mm_add_epi16(gaD, _mm_mulhi_epu16(_mm_slli_epi16(sga, 8), _mm_mullo_epi16(k.w, c.k)));
    } else {
        const __m128i prb = _mm_mullo_epi16(srb, ww);
        const __m128i rbShifted =
            _mm_add_epi16(_mm_slli_epi16(_mm_mulhi_epu16(prb, c.crb), 8),
                          _mm_and_si128(_mm_srli_epi16(_mm_mullo_epi16(prb, c.crb), 8), Set32(0xFFFF0000u)));
        rb = _mm_add_epi16(rbShifted, dTerm);
        const __m128i pg = _mm_mullo_epi16(sga, k.w);
        const __m128i gShifted = _mm_add_epi16(_mm_slli_epi16(_mm_mulhi_epu16(pg, c.cg), 8),
                                               _mm_srli_epi16(_mm_mullo_epi16(pg, c.cg), 8));
        ga = _mm_add_epi16(gShifted, gaD);
    }
    Store(d, _mm_or_si128(_mm_srli_epi16(rb, 8), _mm_and_si128(ga, Set32(0xFF00FF00u))));
}

// A row in pieces of kPiece pixels: the first pass lays opaque steps
// (white), skips those with nothing to lay and weighs the others, the
// second mixes them; the pixels past the last whole step take the scalar
// rules.
constexpr size_t kPiece = 1024;

template <Form form>
void Row(uint32_t* d, const uint32_t* s, size_t n, const Colour& c, const Tint& tint)
{
    uint32_t at[kPiece / 4];
    Weighed weights[kPiece / 4];
    const __m128 factor = _mm_set1_ps(255.0f);
    const size_t steps = n & ~size_t(3);
    for (size_t i = 0; i < steps;) {
        const size_t end = i + std::min(kPiece, steps - i);
        Weighed* weighed = weights;
        uint32_t* where = at;
        for (; i < end; i += 4) {
            const __m128i sv = Load(s + i);
            __m128i e;
            if constexpr (form == Form::White) {
                const Alphas alphas = AlphasOf(sv);
                if (alphas != Alphas::Mixed) {
                    if (alphas == Alphas::Opaque)
                        Store(d + i, OverOpaque(Load(d + i), sv));
                    continue;
                }
                e = EffectiveAlpha<form>(sv, c);
            } else {
                // A faint tint can make every lane's effective alpha 0.
                e = EffectiveAlpha<form>(sv, c);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(e, _mm_setzero_si128())) == 0xFFFF)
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

Colour ColourOf(const Tint& t)
{
    Colour c;
    c.a = Set32(t.a << 16);
    c.k = _mm_set1_epi16(int16_t(t.r));
    c.crb = Set32(t.r << 16 | t.b);
    c.cg = Set32(t.g);
    return c;
}

} // namespace over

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
    over::Row<over::Form::White>(d, s, n, over::ColourOf(Tint{255, 255, 255, 255}), Tint{});
}

template <>
void GreyRow<Sse2>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c)
{
    over::Row<over::Form::Grey>(d, s, n, over::ColourOf(c), c);
}

template <>
void ColouredRow<Sse2>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c)
{
    over::Row<over::Form::Coloured>(d, s, n, over::ColourOf(c), c);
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
