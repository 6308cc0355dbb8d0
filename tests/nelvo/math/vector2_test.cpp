/*
 * Checks division, length, normalising and conversion of float vectors to integer points, then
 * equality over a table where == and != must give opposite answers.
 */
#include "nelvo/math/vector2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vector2_test {

using nelvo::math::Point2;
using nelvo::math::Vector2f;

TEST(Vector2, QuotientNormalisationAndTruncation)
{
    EXPECT_EQ(Vector2f(3, -6) / 3.0f, Vector2f(1, -2));
    EXPECT_FLOAT_EQ(length(Vector2f(3, 4)), 5.0f);
    // The length is 5, so the unit vector is 3/5 and 4/5. Neither is exact in binary, hence the
    // comparison with a tolerance.
    const Vector2f unit = normalized(Vector2f(3, 4));
    EXPECT_FLOAT_EQ(unit.x, 0.6f);
    EXPECT_FLOAT_EQ(unit.y, 0.8f);
    // Truncated toward zero, not rounded or floored.
    EXPECT_EQ(to_int_point(Vector2f(2.9f, -2.9f)), (Point2<int>(2, -2)));
}

TEST(Vector2, InequalityHoldsWhenEitherCoordinateDiffersOrIsNotANumber)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector2f a, b;
        bool differ;
    };
    // NaN differs even from itself, so equal-looking vectors holding one differ, while 0 and -0
    // are equal.
    const Case cases[] = {
        {{1, 2}, {1, 2}, false},
        {{1, 2}, {1.5f, 2}, true},
        {{1, 2}, {1, 2.5f}, true},
        {{nan, 2}, {nan, 2}, true},
        {{1, nan}, {1, nan}, true},
        {{0.0f, 0}, {-0.0f, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a != c.b, c.differ) << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y;
        EXPECT_EQ(c.a == c.b, !c.differ);
    }
}

} // namespace vector2_test
