#pragma once
// Hand-built bytes of the placement records many of the game model's
// records hold, on the stream byte builder of the test support.
#include "nelvo/math/vector2.h"
#include "support/stream_bytes.h"

#include <cstdint>

namespace logic_tests {

using Bytes = testing_support::StreamBytes;

// The record of default drawing parameters (version 5): no colour change,
// angle 0, scale 1, the 128 × 128 square around the anchor (0.5, 0.5), no
// mirroring.
inline Bytes default_drawing_params()
{
    Bytes bytes;
    bytes.u8(5);
    for (float value : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})  // colours, angle, scale
        bytes.f32(value);
    bytes.u8(0).i32(0).i32(0).i32(0);  // no tint
    for (float value : {-64.0f, -64.0f, 64.0f, -64.0f, 64.0f, 64.0f, -64.0f, 64.0f})
        bytes.f32(value);
    return bytes.f32(128).f32(128).f32(0.5f).f32(0.5f).u8(0).u8(0);
}

// The record of a placement with default drawing parameters and no
// lighting image.
inline Bytes key_record(std::uint32_t window, std::int32_t plane, nelvo::math::Vector2f position,
                        std::int32_t level, bool visible)
{
    return Bytes()
        .u8(1)
        .u32(window).i32(plane).f32(position.x).f32(position.y).i32(level).u8(visible ? 1 : 0)
        .append(default_drawing_params())
        .append(default_drawing_params())
        .text("");
}

} // namespace logic_tests
