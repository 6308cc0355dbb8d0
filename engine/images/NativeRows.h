#pragma once
// The row loops of the surface image's drawing on 32-bit surfaces in
// red-green-blue order (0x00RRGGBB, the software display's layout), in the
// two forms of the memory image's rows (BlendRows.h): the scalar one, the
// reference, and an SSE2 one four pixels a step that gives the same bytes.
// Sources are native entries: the colour premultiplied in the surface's
// layout, the picture's alpha in the top byte. Internal to engine/images.
#include "engine/images/BlendRows.h"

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

// The normal blit of native entries n onto d (NativeOver32 each pixel).
template <class Form>
void NativeOverRow(uint32_t* d, const uint32_t* n, size_t count);
// The copy of an opaque picture's entries; keyed: entries whose top byte is
// 0 leave d.
template <class Form>
void NativeCopyRow(uint32_t* d, const uint32_t* n, size_t count, bool keyed);
// The additive blit: entries whose colour is black leave d, any other adds
// per channel, saturated (Saturate32), its amounts the entry's colour or,
// with a tint, Tinted32 of it.
template <class Form>
void NativeAddRow(uint32_t* d, const uint32_t* n, size_t count, const uint32_t* tint);
// The translucent fill: Keep32(d, inv) + source on every pixel (inv 2..255).
template <class Form>
void KeepAddRow(uint32_t* d, size_t count, uint32_t inv, uint32_t source);
// The additive fill: Saturate32(d, add) on every pixel.
template <class Form>
void SaturateRow(uint32_t* d, size_t count, uint32_t add);

} // namespace blend
} // namespace Vivra
