// The one reader of point texts: the numbers of a table of texts, good and
// bad, worked out by hand from the rule (x from the start, y after the first
// ";", each as strtod reads it), and their truncation to integers.
#include "nelvo/math/point_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace math_point_text_test {

namespace {

using nelvo::math::parse_point_text;
using nelvo::math::Point2;
using nelvo::math::truncated;

TEST(PointText, ReadsANumberFromTheStartAndOneAfterTheFirstSemicolon)
{
    struct Case {
        std::string text;
        double x, y;
    };
    const Case cases[] = {
        {"10;20", 10, 20},
        {"120; 45", 120, 45},
        {"2.5;6", 2.5, 6},
        {" -7;\t+3", -7, 3},
        {"12px;4.9 and more", 12, 4.9},
        {"10", 10, 0},           // no ";": no second number
        {"", 0, 0},              // an absent key's empty text
        {";", 0, 0},
        {"abc;5", 0, 5},
        {"5;abc", 5, 0},
        {"- 4;--2", 0, 0},       // a sign must touch its digits
        {"1;2;3", 1, 2},         // y stops at the second ";"
        {"1e2;-0.25e1", 100, -2.5},
        {"16777217;-16777217", 16777217, -16777217},  // beyond a float's 24 bits
    };
    for (const Case& c : cases) {
        const Point2<double> p = parse_point_text(c.text);
        EXPECT_EQ(p.x, c.x) << c.text;
        EXPECT_EQ(p.y, c.y) << c.text;
    }
}

TEST(PointText, TruncatesTowardZeroWithinTheIntRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Point2<double> point;
        Point2<int> expected;
    };
    const Case cases[] = {
        {{1.5, -2.5}, {1, -2}},
        {{-0.5, 0.99}, {0, 0}},
        {{2147483647.0, -2147483648.0}, {INT_MAX, INT_MIN}},
        {{2147483648.0, -2147483649.0}, {INT_MAX, INT_MIN}},
        {{1e300, -inf}, {INT_MAX, INT_MIN}},
        {{nan, inf}, {0, INT_MAX}},
    };
    for (const Case& c : cases) {
        const Point2<int> p = truncated(c.point);
        EXPECT_EQ(p.x, c.expected.x) << c.point.x;
        EXPECT_EQ(p.y, c.expected.y) << c.point.y;
    }
    // Integers of a level file keep every digit through the double.
    EXPECT_EQ(truncated(parse_point_text("16777217;-2147483648")), Point2<int>(16777217, INT_MIN));
    EXPECT_EQ(truncated(parse_point_text("99999999999;-99999999999")), Point2<int>(INT_MAX, INT_MIN));
}

} // namespace

} // namespace math_point_text_test
