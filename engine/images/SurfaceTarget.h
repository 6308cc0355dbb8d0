#pragma once
// What the surface routines of DDImage draw into: the locked surface's first
// pixel, pitch and layout, with the display's per-channel widths, positions
// and saturation tables, and the format policy the layout selects. Internal
// to engine/images.
//
// The routines draw 16- and 32-bit surfaces whose masks are the display's
// (the tables and the sources' native tables are built for those); any
// other surface is left as it was.
#include "engine/images/Color.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Vivra {

class DDImage;
class DDInterface;
class SurfaceLock;

namespace surface {

// The layouts with forms of their own. Rgb565 and Rgb555 are the 16-bit
// layouts whose green is 0x07E0 or 0x03E0 with red and blue in the other
// two 5-bit fields, in either order; Rgb32 is the 32-bit layout in
// red-green-blue order.
enum class Policy { Rgb565, Rgb555, Other16, Rgb32, Other32 };

struct Channel {
    uint32_t mask = 0;
    int32_t bits = 0;
    int32_t shift = 0;
    const int32_t* table = nullptr;  // saturating sums: entry i = min(i, 2^bits − 1)
    uint32_t last = 0;               // the table's last index

    // The table's 32-bit entry, held to the table's end.
    uint32_t Saturate(uint32_t index) const { return uint32_t(table[std::min(index, last)]); }
    uint32_t Value(uint32_t pixel) const { return (pixel & mask) >> shift; }
};

struct Target {
    uint8_t* first = nullptr;
    size_t pitch = 0;
    int32_t bitCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    Channel ch[3];  // red, green, blue
    bool rgbOrder = false;  // blue below green below red
    Policy policy = Policy::Other32;

    template <class P>
    P* Row(int32_t y) const
    {
        return reinterpret_cast<P*>(first + size_t(y) * pitch);
    }
    uint32_t Masks() const { return ch[0].mask | ch[1].mask | ch[2].mask; }
};

// Describes the locked surface of a width × height picture on display.
// False when it cannot be drawn: not locked over the whole picture, a bit
// count other than 16 or 32, masks other than the display's, a pitch or
// pointer not aligned to the pixel size, or missing tables.
bool Describe(const SurfaceLock& lock, const DDInterface& display, int32_t width, int32_t height, Target& target);

// The lock of a software-drawn image, described; false when nothing may be
// drawn.
bool Begin(DDImage& image, const SurfaceLock& lock, Target& target);

// Runs body with a null pointer of the surface's pixel type (uint16_t or
// uint32_t), so that one generic lambda serves both widths.
template <class Body>
void WithPixelType(const Target& t, Body body)
{
    if (t.bitCount == 16)
        body(static_cast<uint16_t*>(nullptr));
    else
        body(static_cast<uint32_t*>(nullptr));
}

// The 16-bit spread forms: a pixel's three fields pulled apart so that one
// multiply scales them all.
constexpr uint32_t kSpread565 = 0x07E0F81Fu;
constexpr uint32_t kSpread555 = 0x03E07C1Fu;
inline uint32_t Spread(uint32_t v, uint32_t k) { return ((v << 16) | v) & k; }
inline uint32_t Fold(uint32_t t) { return ((t >> 16) | t) & 0xFFFFu; }
// A native entry's low 16 bits spread: the green field from the high half,
// red and blue from the low.
inline uint32_t SpreadNative(uint32_t n, uint32_t k)
{
    const uint32_t low = n & 0xFFFFu;
    return ((low << 16) | (low & (k & 0xFFFFu))) & k;
}

// c'_M = c × ca / 255 per channel (signed, truncated), red, green, blue.
struct Tint {
    uint32_t c[3];
};
inline Tint TintOf(const Color& color)
{
    return Tint{{uint32_t(color.r * color.a / 255), uint32_t(color.g * color.a / 255),
                 uint32_t(color.b * color.a / 255)}};
}

// The additive pixel of a native entry n over d: per channel table[d + n]
// (white colour), or table[(n × c') >> 8 + d] (any other colour).
template <bool white>
inline uint32_t AddNative(const Target& t, uint32_t d, uint32_t n, const Tint& tint)
{
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const Channel& c = t.ch[k];
        uint32_t index;
        if constexpr (white)
            index = ((d & c.mask) + (n & c.mask)) >> c.shift;
        else
            index = ((c.Value(n) * tint.c[k]) >> 8) + c.Value(d);
        out |= c.Saturate(index) << c.shift;
    }
    return out;
}

} // namespace surface
} // namespace Vivra
