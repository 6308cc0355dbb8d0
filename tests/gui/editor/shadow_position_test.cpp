// The shadow's place worked by hand: window (100, 50), plane (-20, 10),
// place point (30, 40) on that plane, anchor (12, 8), offset (3, -2):
// (30 − 20 + 100 − 12 + 3, 40 + 10 + 50 − 8 − 2) = (101, 90).
#include "gui/editor/shadow_position.h"

#include "logic/presentation_data.h"

#include <gtest/gtest.h>

#include <memory>

namespace nelvo::brannoc::gui {
namespace shadow_position_test {
namespace {

using logic::Point;

TEST(ShadowPositionTest, ThePlacePointThroughPlaneAndWindowLessTheAnchorPlusTheOffset)
{
    auto data = std::make_shared<logic::ObjsDataManager::Data>();
    auto shadow = std::make_shared<logic::ShadowData>();
    shadow->junction_point = Point(12, 8);
    data->shadows["cup_shadow"] = shadow;
    const logic::ObjsDataManager objs(data);
    logic::WindowList windows;
    // Window 0 lies at the origin and window 1 at (100, 50), so a result without that shift would
    // show that the wrong window was used.
    windows.add(logic::LevelWindow(0, 0, 800, 600));
    windows.add(logic::LevelWindow(100, 50, 400, 300));
    logic::PlaneList planes;
    planes.add(std::make_shared<logic::Plane>(Point(-20, 10), Point(900, 600)));

    // Without the plane the sum is (30 + 100 - 12 + 3, 40 + 50 - 8 - 2) = (121, 80). Without the
    // shadow it is (30 - 20 + 100 + 3, 40 + 10 + 50 - 2) = (113, 98).
    const struct {
        std::int32_t plane;
        const char* shadow;
        Point expected;
    } cases[] = {
        {0, "cup_shadow", {101, 90}},
        // No such plane: the point is the window's alone.
        {5, "cup_shadow", {121, 80}},
        {-1, "cup_shadow", {121, 80}},
        // No such shadow: no anchor.
        {0, "none", {113, 98}},
    };
    for (const auto& c : cases) {
        // The key's first number picks the window and its second the plane, both counted from
        // zero.
        const logic::AnimationKey place(1, c.plane, Point(30, 40), 0, true);
        EXPECT_EQ(place_shadow_position(objs, windows, planes, place, c.shadow, Point(3, -2)), c.expected)
            << c.plane << " " << c.shadow;
    }
    // Just two windows exist, so index 7 throws. A missing plane or shadow merely drops out of the
    // sum, but a missing window is an error.
    const logic::AnimationKey outside(7, 0, Point(30, 40), 0, true);
    EXPECT_THROW(place_shadow_position(objs, windows, planes, outside, "cup_shadow", Point()), std::out_of_range);
}

TEST(ShadowPositionTest, TheDrawersSetterFillsTheLastThreeWords)
{
    // The first word must keep its 9, and a word with all bits set must pass through unchanged.
    std::array<std::uint32_t, 4> record{{9, 9, 9, 9}};
    set_three_words(record, 1, 2, 0xFFFFFFFFu);
    EXPECT_EQ(record, (std::array<std::uint32_t, 4>{{9, 1, 2, 0xFFFFFFFFu}}));
}

} // namespace
} // namespace shadow_position_test
} // namespace nelvo::brannoc::gui
