#pragma once
// Channels of a 0xAARRGGBB pixel as floats 0 to 255, and back.
#include <cstdint>

namespace nelvo::brannoc::gui {

// The byte at shift (24 alpha, 16 red, 8 green, 0 blue).
inline float channel(std::uint32_t pixel, unsigned shift)
{
    return static_cast<float>((pixel >> shift) & 0xFFu);
}

// Clamped to 0..255; not a number gives 0.
inline float clamp_channel(float value)
{
    if (!(value > 0))
        return 0;
    return value < 255 ? value : 255;
}

// Each channel clamped and truncated toward zero.
inline std::uint32_t pack_channels(float a, float r, float g, float b)
{
    auto byte = [](float v) { return static_cast<std::uint32_t>(clamp_channel(v)); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

} // namespace nelvo::brannoc::gui
