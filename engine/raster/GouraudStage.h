#pragma once
// The untextured Gouraud fill: a, r, g, b interpolated in 8.16 across the
// triangle, the alpha deciding pixel by pixel between an opaque write, a
// blend and no write at all. One Op per format group and per use of the
// draw colour (which, like kinds 6 and 15, scales the routine's own copies
// of the vertex colours once, before the set-up).
//
// The accumulators are read as they stand, never clamped: an alpha that has
// stepped just below 0 is a large unsigned value and counts as opaque, and a
// colour channel is read through its byte or its whole upper half as each
// source term below says.
#include "engine/raster/FillSkeleton.h"
#include "engine/raster/WriteStage.h"

#include <cstdint>

namespace Vivra {
namespace Raster {

// Above 240.0 the colour is written opaque; 8.0 or less leaves the pixel.
constexpr uint32_t kGouraudOpaqueAbove = 0xF00000u;
constexpr uint32_t kGouraudSkipUpTo = 0x80000u;

// byte(c): the channel's integer part cut to 8 bits.
inline uint32_t ChannelByte(int32_t c) { return (uint32_t(c) >> 16) & 0xFFu; }
// whole(c): all 16 upper bits.
inline uint32_t ChannelWhole(int32_t c) { return uint32_t(c) >> 16; }

// The source terms of a blend with alpha sa, one policy per group. A term
// is kept to its 8-bit lane of the 0x00RRGGBB word; only accumulators that
// have left 0..255 produce more than 8 bits, and then the lane takes its
// low byte.
//
// Group 0 keeps fraction bits of red and green in the products.
struct GouraudTermsWithFraction {
    static uint32_t Of(const int32_t* q, uint32_t sa)
    {
        const uint32_t red = (uint32_t(q[1]) * sa) >> 24;
        const uint32_t green = (((uint32_t(q[2]) >> 8) * sa) >> 16) & 0xFFu;
        const uint32_t blue = ((ChannelWhole(q[3]) * sa) >> 8) & 0xFFu;
        return red << 16 | green << 8 | blue;
    }
};
// Groups 1 to 3 scale the integer parts.
struct GouraudTermsWhole {
    static uint32_t Of(const int32_t* q, uint32_t sa)
    {
        const uint32_t red = (ChannelByte(q[1]) * sa) >> 8;
        const uint32_t green = (ChannelByte(q[2]) * sa) >> 8;
        const uint32_t blue = ((ChannelWhole(q[3]) * sa) >> 8) & 0xFFu;
        return red << 16 | green << 8 | blue;
    }
};

template <class Group, class Terms, bool kScaled>
class GouraudColor {
public:
    static constexpr int kFirstAttribute = ATTR_A;
    static constexpr int kAttributeCount = 4;
    static constexpr uint32_t kPixelBytes = Group::kPixelBytes;
    static constexpr bool kScalesVertexColors = kScaled;

    GouraudColor(const FillTexture*, const FillColor*) {}

    // q: a, r, g, b.
    void operator()(unsigned char* at, const int32_t* q) const
    {
        const uint32_t a = uint32_t(q[0]);
        if (a > kGouraudOpaqueAbove) {
            Group::Opaque(at, ChannelByte(q[1]) << 16 | ChannelByte(q[2]) << 8 | ChannelByte(q[3]));
            return;
        }
        if (a <= kGouraudSkipUpTo)
            return;
        const uint32_t sa = a >> 16;  // 8 to 240
        Group::Blend(at, Terms::Of(q, sa), sa);
    }
};

} // namespace Raster
} // namespace Vivra
