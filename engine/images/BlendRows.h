#pragma once
// The row loops of the memory image's blits and fills, in two forms that
// give the same bytes: a scalar one (the reference, and the form on
// machines without SSE2) and an SSE2 one that handles four pixels a step
// and replaces the divisions by exact division-free steps. Active names the
// SSE2 form where it is built (x86-64, unless the build sets
// BRANNOC_SCALAR_DRAWING) and the scalar one elsewhere. Internal to
// engine/images.
//
// Every row function takes the destination row d and the source row s
// (not overlapping) of n pixels 0xAARRGGBB.
#include "engine/images/Compose.h"
#include "engine/images/DrawingForm.h"

#include <cstddef>
#include <cstdint>

namespace Vivra {
namespace blend {

// The tinted blits' colour: a grey tint uses r as k, the coloured one all
// three; a is the colour's alpha.
struct Tint {
    uint32_t r, g, b, a;
};

// The additive blits' four forms (white or tinted, source with or without
// translucent pixels) and the per-channel amounts the tinted ones add:
// channel × alpha / 255 of the colour.
enum class Add { White, WhiteTranslucent, Tinted, TintedTranslucent };
struct AddTint {
    uint32_t r, g, b;
};

// The per-pixel rules, shared by the scalar rows and the palette sources.
inline void FastPixel(uint32_t& d, uint32_t s)
{
    const uint32_t sa = s >> 24;
    if (sa == 255)
        d = s;
    else if (sa != 0)
        d = compose::BlendWhite(d, s, sa, 255u);
}

inline uint32_t AddPixel(uint32_t p, uint32_t s, Add form, const AddTint& k)
{
    const uint32_t sa = s >> 24;
    const uint32_t sr = (s >> 16) & 0xFFu, sg = (s >> 8) & 0xFFu, sb = s & 0xFFu;
    uint32_t ar, ag, ab;  // what each channel adds
    switch (form) {
    case Add::White:
        ar = sr, ag = sg, ab = sb;
        break;
    case Add::WhiteTranslucent:
        ar = (sr * sa) >> 8, ag = (sg * sa) >> 8, ab = (sb * sa) >> 8;
        break;
    case Add::Tinted:
        ar = (sr * k.r) >> 8, ag = (sg * k.g) >> 8, ab = (sb * k.b) >> 8;
        break;
    default:
        ar = (sr * k.r * sa) >> 16, ag = (sg * k.g * sa) >> 16, ab = (((sb * k.b) >> 8) * sa) >> 8;
        break;
    }
    const auto sat = [](uint32_t v) { return v > 255u ? 255u : v; };
    return (p & 0xFF000000u) | (sat(((p >> 16) & 0xFFu) + ar) << 16) | (sat(((p >> 8) & 0xFFu) + ag) << 8) |
           sat((p & 0xFFu) + ab);
}

enum class TintForm { White, Grey, Coloured };

// The normal blit onto a destination with its own alpha: each source pixel
// laid over with effective alpha sa (white) or sa × a / 255 (tinted).
template <TintForm form>
inline void BlendPixel(uint32_t& d, uint32_t s, const Tint& c)
{
    const uint32_t sa = s >> 24;
    const uint32_t e = form == TintForm::White ? sa : sa * c.a / 255u;
    if (e == 0)
        return;
    const compose::Weight k = compose::WeightOver(d >> 24, e);
    if constexpr (form == TintForm::White)
        d = compose::BlendWhite(d, s, k.weight, k.alpha);
    else if constexpr (form == TintForm::Grey)
        d = compose::BlendGrey(d, s, k.weight, c.r, k.alpha);
    else
        d = compose::BlendColoured(d, s, k.weight, c.r, c.g, c.b, k.alpha);
}

// The two forms, named as the template argument of each row function.
struct Scalar {};
struct Sse2 {};
#if BRANNOC_SSE2_DRAWING
using Active = Sse2;
#else
using Active = Scalar;
#endif
// Eight (Avx2) and sixteen (Avx512) pixels a step, for the blits onto a
// destination with its own alpha only; Fastest is the widest form the
// processor runs, Active where it runs neither.
struct Avx2 {};
struct Avx512 {};
struct Fastest {};
#if BRANNOC_AVX2_DRAWING
bool Avx2Runs();
bool Avx512Runs();
#else
inline bool Avx2Runs()
{
    return false;
}
inline bool Avx512Runs()
{
    return false;
}
#endif

// The widest form the Fastest rows may take (Sse2 stands for Active). It is
// the widest there is unless a benchmark or a test narrows it, to measure
// or check a narrower form on a processor that runs a wider one; the game
// never narrows it. Process-wide.
enum class Width { Sse2, Avx2, Avx512 };
Width WidthLimit();
void LimitWidth(Width widest);
// The form the Fastest rows take now: the widest the processor runs, within
// the limit.
Width FastestWidth();

// Narrows the Fastest rows for its lifetime and gives the limit it found
// back when it ends.
class ScopedWidthLimit {
public:
    explicit ScopedWidthLimit(Width widest) : m_previous(WidthLimit()) { LimitWidth(widest); }
    ~ScopedWidthLimit() { LimitWidth(m_previous); }
    ScopedWidthLimit(const ScopedWidthLimit&) = delete;
    ScopedWidthLimit& operator=(const ScopedWidthLimit&) = delete;

private:
    Width m_previous;
};

// Opaque destination, white colour: source alpha 255 copies, 0 skips, any
// other blends with the source alpha as weight and leaves alpha 255.
template <class Form>
void FastRow(uint32_t* d, const uint32_t* s, size_t n);
template <class Form>
void WhiteRow(uint32_t* d, const uint32_t* s, size_t n);
template <class Form>
void GreyRow(uint32_t* d, const uint32_t* s, size_t n, const Tint& c);
template <class Form>
void ColouredRow(uint32_t* d, const uint32_t* s, size_t n, const Tint& c);
// The additive blit: the destination keeps its alpha.
template <class Form>
void AddRow(uint32_t* d, const uint32_t* s, size_t n, Add form, const AddTint& k);
// The translucent fill: compose::Over with colour (r, g, b) and alpha e
// (1..254) on every pixel.
template <class Form>
void OverRow(uint32_t* d, size_t n, uint32_t r, uint32_t g, uint32_t b, uint32_t e);
// The opaque fill: every pixel value.
template <class Form>
void FillRow(uint32_t* d, size_t n, uint32_t value);

// The rows of each form are explicit specialisations: the scalar ones in
// BlendRows.cpp, the SSE2 ones in BlendRowsSse2.cpp. The drawing calls the
// active form's, declared here so that they come before every use, also
// where several files are compiled as one unit.
template <> void FastRow<Active>(uint32_t* d, const uint32_t* s, size_t n);
template <> void WhiteRow<Active>(uint32_t* d, const uint32_t* s, size_t n);
template <> void GreyRow<Active>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c);
template <> void ColouredRow<Active>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c);
template <> void AddRow<Active>(uint32_t* d, const uint32_t* s, size_t n, Add form, const AddTint& k);
template <> void OverRow<Active>(uint32_t* d, size_t n, uint32_t r, uint32_t g, uint32_t b, uint32_t e);
template <> void FillRow<Active>(uint32_t* d, size_t n, uint32_t value);
#if BRANNOC_AVX2_DRAWING
template <> void WhiteRow<Avx2>(uint32_t* d, const uint32_t* s, size_t n);
template <> void GreyRow<Avx2>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c);
template <> void ColouredRow<Avx2>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c);
template <> void WhiteRow<Avx512>(uint32_t* d, const uint32_t* s, size_t n);
template <> void GreyRow<Avx512>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c);
template <> void ColouredRow<Avx512>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c);
#endif

template <>
inline void WhiteRow<Fastest>(uint32_t* d, const uint32_t* s, size_t n)
{
#if BRANNOC_AVX2_DRAWING
    switch (FastestWidth()) {
    case Width::Avx512:
        return WhiteRow<Avx512>(d, s, n);
    case Width::Avx2:
        return WhiteRow<Avx2>(d, s, n);
    case Width::Sse2:
        break;
    }
#endif
    WhiteRow<Active>(d, s, n);
}

template <>
inline void GreyRow<Fastest>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c)
{
#if BRANNOC_AVX2_DRAWING
    switch (FastestWidth()) {
    case Width::Avx512:
        return GreyRow<Avx512>(d, s, n, c);
    case Width::Avx2:
        return GreyRow<Avx2>(d, s, n, c);
    case Width::Sse2:
        break;
    }
#endif
    GreyRow<Active>(d, s, n, c);
}

template <>
inline void ColouredRow<Fastest>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c)
{
#if BRANNOC_AVX2_DRAWING
    switch (FastestWidth()) {
    case Width::Avx512:
        return ColouredRow<Avx512>(d, s, n, c);
    case Width::Avx2:
        return ColouredRow<Avx2>(d, s, n, c);
    case Width::Sse2:
        break;
    }
#endif
    ColouredRow<Active>(d, s, n, c);
}

} // namespace blend
} // namespace Vivra
