#pragma once
// Drawing an opaque image onto a transparent memory image may round each
// channel down by one: a drawn pixel matches its image's colour within 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace testing_support {

inline ::testing::AssertionResult drawn_as(std::uint32_t drawn, std::uint32_t expected)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((drawn >> shift) & 0xFF);
        const int b = int((expected >> shift) & 0xFF);
        if (std::abs(a - b) > 1) {
            char text[64];
            std::snprintf(text, sizeof text, "drawn %08X, expected %08X", unsigned(drawn), unsigned(expected));
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace testing_support
