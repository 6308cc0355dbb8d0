/*
 * Checks how a box grows to cover another, given as four edges or as a box, and when it is empty.
 * Growing takes the smaller left and top and the larger right and bottom.
 */
#include "nelvo/math/box.h"

#include <gtest/gtest.h>

namespace box_test {

using nelvo::math::Box;

TEST(Box, IncludeTakesTheOuterEdgesOfBoth)
{
    struct Case {
        Box box;
        Box other;
        Box expected;
    };
    const Case cases[] = {
        {{2, 3, 5, 7}, {4, 4, 5, 5}, {2, 3, 5, 7}},      // inside: unchanged
        {{2, 3, 5, 7}, {0, 5, 1, 6}, {0, 3, 5, 7}},      // to the left
        {{2, 3, 5, 7}, {9, -4, 10, -3}, {2, -4, 10, 7}},  // right and above
        {{0, 0, 0, 0}, {4, 4, 5, 5}, {0, 0, 5, 5}},      // an empty box's edges still count
    };
    for (const Case& c : cases) {
        Box box = c.box;
        box.include(c.other.left, c.other.top, c.other.right, c.other.bottom);
        EXPECT_EQ(box, c.expected);
    }
    EXPECT_TRUE(Box().empty());
    // Zero width alone makes a box empty, even with a height of 6.
    EXPECT_TRUE(Box(3, 3, 3, 9).empty());
    EXPECT_FALSE(Box(3, 3, 4, 4).empty());
}

TEST(Box, UniteWidensInPlaceAndAnswersTheBox)
{
    Box box(2, 3, 5, 7);
    Box& result = box.unite(Box(-1, 4, 9, 6));
    // Comparing addresses shows that the answer refers to the widened box itself.
    EXPECT_EQ(&result, &box);
    EXPECT_EQ(box, Box(-1, 3, 9, 7));
}

} // namespace box_test
