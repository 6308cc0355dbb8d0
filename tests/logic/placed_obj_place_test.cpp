/*
 * Builds a PlacedObj from a hand-filled Place, a name and a window number, then compares the two.
 * It shows which values carry over unchanged, which are overridden, and that the source place is
 * left as it was.
 */
#include "logic/place.h"
#include "logic/placed_obj.h"

#include <gtest/gtest.h>

namespace placed_obj_place_test {

using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::Place;
using nelvo::brannoc::logic::PlacedObj;
using nelvo::brannoc::logic::Point;

TEST(PlacedObj, TakesThePlaceAndForcesTheWindowIntoEveryPlacement)
{
    Place place;
    place.parent_id = "cupboard";
    place.obj_name = "ignored";
    place.shadow = "round";
    place.place_words = {7, 9};
    place.light_on = true;
    place.placements = {AnimationKey(0, 0, Point(10, 20), 3, false), AnimationKey(0, 1, Point(30, 40), 4, true),
                        AnimationKey(2, 0, Point(50, 60), 5, true)};

    // The name comes from the first argument, so the place's own obj_name is dropped. The last
    // argument replaces the window index in the copied placements: 0, 0 and 2 become 1, 1 and 1.
    const PlacedObj placed("rose", place, 1);
    EXPECT_EQ(placed.name, "rose");
    EXPECT_EQ(placed.shadow, "round");
    EXPECT_EQ(placed.place_words[0], 7u);
    EXPECT_EQ(placed.place_words[1], 9u);
    EXPECT_EQ(placed.parent_id, "cupboard");
    EXPECT_TRUE(placed.lit);
    ASSERT_EQ(placed.placements.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(placed.placements[i].window_index, 1u) << i;
        EXPECT_EQ(placed.placements[i].position, place.placements[i].position) << i;
        EXPECT_EQ(placed.placements[i].level, place.placements[i].level) << i;
        EXPECT_EQ(placed.placements[i].visible, place.placements[i].visible) << i;
    }
    // The current placement starts as the first entry, here the invisible one at (10, 20), with
    // the forced window.
    EXPECT_EQ(placed.placement.window_index, 1u);
    EXPECT_EQ(placed.placement.position, Point(10, 20));
    EXPECT_FALSE(placed.placement.visible);
    // The place itself keeps its windows.
    EXPECT_EQ(place.placements[2].window_index, 2u);
}

} // namespace placed_obj_place_test
