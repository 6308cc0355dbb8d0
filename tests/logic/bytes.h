#pragma once
// Builds the expected bytes of a record by hand, field by field.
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

} // namespace logic_tests
