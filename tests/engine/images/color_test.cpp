/*
 * Checks the integer and float colours and the rectangle intersection against values worked out by
 * hand. Colours are built from channels or from a packed 32-bit number, then compared channel by
 * channel or packed back. The tests share no state, so they can run in any order. Table-driven
 * cases add a trace, so that a failure names its row.
 */
#include "engine/images/Color.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace color_test {

namespace {

using Vivra::Color;
using Vivra::DoubleRect;
using Vivra::FColor;
using Vivra::IntRect;

// Each channel has its own EXPECT, so one wrong channel does not hide the others. Failures point
// into this helper, so callers that loop need a SCOPED_TRACE.
void ExpectColor(const Color& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}

TEST(Color, Constructors)
{
    struct Case {
        const char* what;
        Color color;
        int r, g, b, a;
    };
    // Packed numbers hold alpha, red, green, blue from the top byte down: 0x80FF0000 is alpha 128,
    // red 255. The one-argument form reads a top byte of 0 as opaque; only the exact or
    // two-argument forms give alpha 0.
    const Case cases[] = {
        {"default", Color(), 0, 0, 0, 255},
        {"rgb", Color(1, 2, 3), 1, 2, 3, 255},
        {"rgba", Color(1, 2, 3, 4), 1, 2, 3, 4},
        {"rgba kept out of range", Color(-5, 300, 7, 1000), -5, 300, 7, 1000},
        {"packed without alpha is opaque", Color(0x123456u), 0x12, 0x34, 0x56, 255},
        {"packed zero is opaque black", Color(0x00000000u), 0, 0, 0, 255},
        {"packed with alpha", Color(0x80FF0000u), 255, 0, 0, 128},
        {"packed plus alpha 0", Color(0xFFFFFFu, 0), 255, 255, 255, 0},
        {"packed plus alpha ignores the top byte", Color(0x7F010203u, 9), 1, 2, 3, 9},
        {"exact keeps alpha 0", Color::FromPackedExact(0x00FF0000u), 255, 0, 0, 0},
        {"black", Color::Black, 0, 0, 0, 255},
        {"white", Color::White, 255, 255, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectColor(c.color, c.r, c.g, c.b, c.a);
    }
}

TEST(Color, PackedExactAndToIntRoundTrip)
{
    for (uint32_t packed : {0x00FF0000u, 0x80FF0000u, 0xFF000000u, 0xFFFFFFFFu, 0x00000000u, 0x12345678u}) {
        SCOPED_TRACE(packed);
        EXPECT_EQ(Color::FromPackedExact(packed).ToInt(), packed);
    }
    EXPECT_EQ(Color(1, 2, 3, 4).ToInt(), 0x04010203u);
}

TEST(Color, ByValueCopyKeepsAlphaAndOpaqueIsNamed)
{
    const Color original(10, 20, 30, 40);
    // Taking and returning by value sends the colour through construction from another Color,
    // which must keep alpha 40 and not reset it to 255.
    auto passThrough = [](Color c) { return c; };
    ExpectColor(passThrough(original), 10, 20, 30, 40);
    Color assigned;
    assigned = original;
    ExpectColor(assigned, 10, 20, 30, 40);
    ExpectColor(Color::Opaque(original), 10, 20, 30, 255);
}

TEST(Color, ClampedLimitsEveryChannel)
{
    ExpectColor(Color(-1, 256, 128, 1000).Clamped(), 0, 255, 128, 255);
    ExpectColor(Color(0, 255, 7, -300).Clamped(), 0, 255, 7, 0);
}

TEST(Color, Comparison)
{
    EXPECT_TRUE(Color(1, 2, 3, 4) == Color(1, 2, 3, 4));
    EXPECT_TRUE(Color(1, 2, 3, 4) != Color(1, 2, 3, 5));
    EXPECT_TRUE(Color(1, 2, 3) != Color(0, 2, 3));
    EXPECT_FALSE(Color::White != Color(255, 255, 255));
}

TEST(FColor, FromPackedIsUnscaled)
{
    // Channels stay on the 0 to 255 scale, so 0x80 becomes 128.0f, which a float holds exactly.
    const FColor c(0x80FF1002u);
    EXPECT_EQ(c.a, 128.0f);
    EXPECT_EQ(c.r, 255.0f);
    EXPECT_EQ(c.g, 16.0f);
    EXPECT_EQ(c.b, 2.0f);
}

TEST(Rect, Intersections)
{
    struct Case {
        const char* what;
        IntRect a, b, expected;
    };
    // Overlap runs from the larger start to the smaller end: x from 5 to min(10, 15) = 10 gives
    // width 5. An end equal to the start keeps its position; an end before it gives all zeros. In
    // the last case INT32_MAX - 1 + 10 does not fit in 32 bits.
    const Case cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 3, 10, 10}, {5, 3, 5, 7}},
        {"contained", {0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}},
        {"touching gives zero width", {0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
        {"disjoint gives all zeros", {0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},
        {"negative width", {5, 5, -3, 4}, {0, 0, 20, 20}, {0, 0, 0, 0}},
        {"negative width, other starting at 5", {5, 5, -3, 4}, {5, 5, 1, 1}, {0, 0, 0, 0}},
        {"edges past the 32-bit range", {INT32_MAX - 1, 0, 10, 10}, {0, 0, INT32_MAX, 5}, {INT32_MAX - 1, 0, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
        EXPECT_EQ(c.b.Intersection(c.a), c.expected);
        const DoubleRect da(c.a.x, c.a.y, c.a.width, c.a.height);
        const DoubleRect db(c.b.x, c.b.y, c.b.width, c.b.height);
        const DoubleRect dexp(c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        EXPECT_EQ(da.Intersection(db), dexp);
    }
    // Quarters and halves are exact in binary, so equality holds: x runs from 1.25 to 1.5.
    EXPECT_EQ(DoubleRect(0.5, 0, 1, 1).Intersection(DoubleRect(1.25, 0.5, 1, 1)), DoubleRect(1.25, 0.5, 0.25, 0.5));
    EXPECT_EQ(DoubleRect(), DoubleRect(0, 0, 0, 0));
}

} // namespace

} // namespace color_test
