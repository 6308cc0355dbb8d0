#pragma once
// Builds the expected bytes of a record by hand, field by field.
#include "nelvo/math/vector2.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace logic_tests {

struct Bytes {
    std::string data;

    template <class T>
    Bytes& raw(T value)
    {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        data.append(bytes, sizeof value);
        return *this;
    }
    Bytes& u8(std::uint8_t value) { return raw(value); }
    Bytes& u32(std::uint32_t value) { return raw(value); }
    Bytes& i32(std::int32_t value) { return raw(value); }
    Bytes& f32(float value) { return raw(value); }
    Bytes& text(const std::string& value)
    {
        u32(static_cast<std::uint32_t>(value.size()));
        data += value;
        return *this;
    }
    Bytes& append(const Bytes& other)
    {
        data += other.data;
        return *this;
    }
};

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
