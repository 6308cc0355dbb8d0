#pragma once
// The row loops of the surface image's drawing on 32-bit surfaces in
// red-green-blue order (0x00RRGGBB, the software display's layout), in the
// two forms of the memory image's rows (BlendRows.h): the scalar one, the
// reference, and an SSE2 one four pixels a step that gives the same bytes.
// Sources are native entries: the colour premultiplied in the surface's
// layout, the picture's alpha in the top byte. Internal to engine/images.
#include "engine/images/BlendRows.h"
#include "engine/images/ImageServices.h"

#include <cstddef>
#include <cstdint>

namespace Vivra {
namespace blend {

// Each channel of d scaled by inv / 256 (inv 1..256) and floored; the top
// byte cleared.
inline uint32_t Keep32(uint32_t d, uint32_t inv)
{
    return ((((d & 0xFF00FFu) * inv) >> 8) & 0xFF00FFu) + ((((d & 0xFF00u) * inv) >> 8) & 0xFF00u);
}

// A native entry n laid over d: a transparent entry leaves d; any other
// keeps (256 − alpha) / 256 of d and adds the entry, top byte included (an
// opaque entry so replaces d).
inline uint32_t NativeOver32(uint32_t d, uint32_t n)
{
    const uint32_t alpha = n >> 24;
    return alpha == 0 ? d : Keep32(d, 256u - alpha) + n;
}

// Per channel min(d + add, 255), the top byte cleared.
inline uint32_t Saturate32(uint32_t d, uint32_t add)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t v = ((d >> shift) & 0xFFu) + ((add >> shift) & 0xFFu);
        out |= (v > 255u ? 255u : v) << shift;
    }
    return out;
}

// The additive amounts of a native entry under a tint: per channel
// (n × tint) >> 8, tint red, green, blue in 0..255.
inline uint32_t Tinted32(uint32_t n, const uint32_t tint[3])
{
    return ((((n >> 16) & 0xFFu) * tint[0]) >> 8) << 16 | ((((n >> 8) & 0xFFu) * tint[1]) >> 8) << 8 |
           (((n & 0xFFu) * tint[2]) >> 8);
}

// Whether format is this layout: 8-bit red, green and blue at 16, 8 and 0.
inline bool IsNative32(const PixelFormat& f)
{
    return f.redMask == 0xFF0000u && f.greenMask == 0xFF00u && f.blueMask == 0xFFu && f.redBits == 8 &&
           f.greenBits == 8 && f.blueBits == 8 && f.redShift == 16 && f.greenShift == 8 && f.blueShift == 0;
}

// A picture pixel 0xAARRGGBB as its native entry in this layout: each
// channel c × (alpha + 1) >> 8, the alpha kept.
inline uint32_t NativeEntry32(uint32_t p)
{
    const uint32_t m = (p >> 24) + 1u;
    return (p & 0xFF000000u) | ((((p >> 16) & 0xFFu) * m) >> 8) << 16 | ((((p >> 8) & 0xFFu) * m) >> 8) << 8 |
           (((p & 0xFFu) * m) >> 8);
}

// The pixel of an unturned rotated draw (a picture at a fractional place,
// neither turned nor scaled) under a white colour in normal mode: the four
// taps p (left, right, left below, right below) each weigh (its bilinear
// share × its alpha) >> 16; their sum is the coverage, and each channel is
// (Σ tap × weight + d × (256 − coverage)) >> 8, the top byte cleared.
inline uint32_t Unturned32(uint32_t d, const uint32_t p[4], const uint32_t share[4])
{
    uint32_t sumRB = 0, sumG = 0, coverage = 0;
    for (int k = 0; k < 4; ++k) {
        const uint32_t w = (share[k] * (p[k] >> 24)) >> 16;
        sumRB += (p[k] & 0x00FF00FFu) * w;
        sumG += (p[k] & 0x0000FF00u) * w;
        coverage += w;
    }
    const uint32_t keep = 256u - coverage;
    return (((sumRB + (d & 0xFF00FFu) * keep) >> 8) & 0xFF00FFu) | (((sumG + (d & 0xFF00u) * keep) >> 8) & 0xFF00u);
}

// The native entries of count picture pixels.
template <class Form>
void NativeEntryRow(uint32_t* out, const uint32_t* p, size_t count);

// A tinted native entry n laid over d with weight inv (256 − the entry's
// alpha × the colour's alpha / 255): per channel (d × inv + n × tint) >> 8,
// red and blue summed in one word as the surface's other layouts are, the
// top byte cleared.
inline uint32_t TintOver32(uint32_t d, uint32_t n, uint32_t inv, const uint32_t tint[3])
{
    const uint32_t rb = (((d & 0xFF00FFu) * inv + (n & 0xFF0000u) * tint[0] + (n & 0xFFu) * tint[2]) >> 8) & 0xFF00FFu;
    const uint32_t g = (((d & 0xFF00u) * inv + (n & 0xFF00u) * tint[1]) >> 8) & 0xFF00u;
    return rb | g;
}

// The normal blit's pixel under a colour: tint the colour's channels ×
// its alpha / 255, ca its alpha. Transparent entries leave d; opaque ones
// under an opaque colour replace it with the tinted entry.
inline uint32_t NativeTint32(uint32_t d, uint32_t n, const uint32_t tint[3], uint32_t ca)
{
    const uint32_t alpha = n >> 24;
    if (alpha == 0)
        return d;
    if (alpha == 255 && ca == 255)
        return Tinted32(n, tint);
    return TintOver32(d, n, 256u - alpha * ca / 255u, tint);
}

// The normal blit of native entries n onto d (NativeOver32 each pixel).
template <class Form>
void NativeOverRow(uint32_t* d, const uint32_t* n, size_t count);
// The first normal blit of a picture's row: its native entries written to
// out as NativeEntryRow writes them and laid over d as NativeOverRow lays
// them, in one pass.
template <class Form>
void NativeEntryOverRow(uint32_t* out, const uint32_t* p, uint32_t* d, size_t count);
// The normal blit under a colour (NativeTint32 each pixel). The entries
// must be native ones, each channel at most the alpha, as NativeEntry32
// makes them: each channel's sum then stays below 2^16.
template <class Form>
void NativeTintRow(uint32_t* d, const uint32_t* n, size_t count, const uint32_t* tint, uint32_t ca);
// The copy of an opaque picture's entries; keyed: entries whose top byte is
// 0 leave d.
template <class Form>
void NativeCopyRow(uint32_t* d, const uint32_t* n, size_t count, bool keyed);
// The additive blit: entries whose colour is black leave d, any other adds
// per channel, saturated (Saturate32), its amounts the entry's colour or,
// with a tint, Tinted32 of it.
template <class Form>
void NativeAddRow(uint32_t* d, const uint32_t* n, size_t count, const uint32_t* tint);
// An unturned rotated draw's row (Unturned32 each pixel): destination pixel
// i takes the taps above[i], above[i + 1], below[i] and below[i + 1], so
// above and below hold count + 1 pixels; share holds the row's bilinear
// shares, each below 2^16.
template <class Form>
void UnturnedRow32(uint32_t* d, const uint32_t* above, const uint32_t* below, size_t count, const uint32_t share[4]);
// The translucent fill: Keep32(d, inv) + source on every pixel (inv 2..255).
template <class Form>
void KeepAddRow(uint32_t* d, size_t count, uint32_t inv, uint32_t source);
// The additive fill: Saturate32(d, add) on every pixel.
template <class Form>
void SaturateRow(uint32_t* d, size_t count, uint32_t add);

// The rows of each form are explicit specialisations: the scalar ones in
// NativeRows.cpp, the SSE2 ones in NativeRowsSse2.cpp. The drawing calls the
// active form's, declared here so that they come before every use, also
// where several files are compiled as one unit.
template <> void NativeEntryRow<Active>(uint32_t* out, const uint32_t* p, size_t count);
template <> void NativeOverRow<Active>(uint32_t* d, const uint32_t* n, size_t count);
template <> void NativeEntryOverRow<Active>(uint32_t* out, const uint32_t* p, uint32_t* d, size_t count);
template <> void NativeTintRow<Active>(uint32_t* d, const uint32_t* n, size_t count, const uint32_t* tint,
                                       uint32_t ca);
template <> void NativeCopyRow<Active>(uint32_t* d, const uint32_t* n, size_t count, bool keyed);
template <> void NativeAddRow<Active>(uint32_t* d, const uint32_t* n, size_t count, const uint32_t* tint);
template <> void UnturnedRow32<Active>(uint32_t* d, const uint32_t* above, const uint32_t* below,
                                       size_t count, const uint32_t share[4]);
template <> void KeepAddRow<Active>(uint32_t* d, size_t count, uint32_t inv, uint32_t source);
template <> void SaturateRow<Active>(uint32_t* d, size_t count, uint32_t add);

} // namespace blend
} // namespace Vivra
