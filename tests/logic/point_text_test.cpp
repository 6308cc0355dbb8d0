/*
 * Checks the parsing of semicolon-separated integers from text, as points of two and as triples.
 * The parsers report no errors: text that spells no number gives 0, and surplus parts are ignored.
 */
#include "logic/point_text.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

namespace point_text_test {

using nelvo::brannoc::logic::leading_int;
using nelvo::brannoc::logic::parse_int_point;
using nelvo::brannoc::logic::parse_point;

TEST(PointText, EachPartIsTheIntegerItsLeadingCharactersSpell)
{
    struct Case {
        std::string text;
        int x, y;
    };
    // Reading skips leading blanks, takes an optional sign and digits, and stops at the first
    // other character, so "4.9" gives 4. A sign must touch its digits: "- 4" gives 0. Values out
    // of range are clamped to the int limits.
    const Case cases[] = {
        {"10;20", 10, 20},
        {"10", 10, 0},
        {"", 0, 0},
        {";", 0, 0},
        {" -7; +3", -7, 3},
        {"\t12px;4.9", 12, 4},
        {"abc;5", 0, 5},
        {"5;abc", 5, 0},
        {"- 4;--2", 0, 0},
        {"1;2;3", 1, 2},
        {"99999999999;-99999999999", INT_MAX, INT_MIN},
        {"-2147483648;2147483647", INT_MIN, INT_MAX},
    };
    for (const Case& c : cases) {
        const auto point = parse_int_point(c.text);
        EXPECT_EQ(point.x, c.x) << c.text;
        EXPECT_EQ(point.y, c.y) << c.text;
    }
}

TEST(PointText, FloatPointsHoldTheIntegers)
{
    EXPECT_EQ(parse_point("10;20"), nelvo::math::Vector2f(10, 20));
    // The fraction is cut off and not rounded, so -2.5 becomes -2.
    EXPECT_EQ(parse_point("1.5;-2.5"), nelvo::math::Vector2f(1, -2));
    EXPECT_EQ(leading_int("  42 and more"), 42);
}

// Missing or empty parts are 0, so ";;5" fills the third value alone, and a fourth part is
// dropped.
TEST(PointText, ThreeIntegersSplitAtTheFirstTwoSemicolons)
{
    struct Case {
        std::string text;
        std::array<int, 3> values;
    };
    const Case cases[] = {
        {"0; 0; 0", {0, 0, 0}},
        {"255; 0;x", {255, 0, 0}},
        {"1;2;3;4", {1, 2, 3}},
        {"12", {12, 0, 0}},
        {"7;-8", {7, -8, 0}},
        {"", {0, 0, 0}},
        {";;5", {0, 0, 5}},
        {" +9 ;\t10px; 300", {9, 10, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nelvo::brannoc::parse_ints(c.text), c.values) << c.text;
}

} // namespace point_text_test
