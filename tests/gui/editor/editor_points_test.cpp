// Window 0 stands at (100, 50) and plane 1 at (-20, 10), so a state at
// (x, y) on plane 1 lies at the level point (x + 80, y + 60). Default drawing
// parameters make the quad the square of corners (±64, ±64).
#include "gui/editor/editor_points.h"

#include "gui/editor/editor_parts_fixture.h"
#include "gui/scene/scene_view_helpers.h"
#include "logic/dynamic_obj.h"
#include "support/config_guard.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace nelvo::brannoc::gui {
namespace editor_points_test {
namespace {

using logic::AnimationKey;
using logic::Point;

class EditorPoints : public testing_support::EditorPartsFixture {
protected:
    void SetUp() override
    {
        EditorPartsFixture::SetUp();
        config.set("editor/@place_radius", 3.0f, g_place_radius);
        set_layout(logic::LevelWindow(100, 50, 400, 300), {Point(0, 0), Point(-20, 10)});
    }
    PlaceList::iterator add(float x, float y, std::int32_t level = 0, std::int32_t plane = 1)
    {
        places.emplace_back(AnimationKey(0, plane, Point(x, y), level, true));
        return std::prev(places.end());
    }
    // The place's index in the list, -1 for the end.
    int index(PlaceList::iterator it)
    {
        return it == places.end() ? -1 : int(std::distance(places.begin(), it));
    }

    testing_support::ConfigGuard config;
    PlaceList places;
};

TEST_F(EditorPoints, ToStatePointUndoesScenePoint)
{
    const AnimationKey states[] = {AnimationKey(0, 1, Point(30, 40), 0, true),
                                   AnimationKey(0, 0, Point(-5.5f, 7.25f), 0, true)};
    for (const AnimationKey& state : states)
        EXPECT_EQ(to_state_point(game, state, scene_point(game, state)), state.position);
    EXPECT_EQ(to_state_point(game, states[0], Point(110, 100)), Point(30, 40));
    // A plane that does not exist takes nothing away; a window throws.
    EXPECT_EQ(to_state_point(game, AnimationKey(0, 7, Point(), 0, true), Point(110, 100)), Point(10, 50));
    EXPECT_THROW(to_state_point(game, AnimationKey(3, 1, Point(), 0, true), Point()), std::out_of_range);
}

TEST_F(EditorPoints, TheNearestMarkerWithinTheHitRadiusIsSelected)
{
    // The cursor at (130, 110) is the point (50, 50) of plane 1.
    const Point cursor(130, 110);
    add(50, 55);  // 5 away
    add(53, 50);  // 3 away
    add(50, 51, 0, 0);  // nearer, but on plane 0
    EXPECT_EQ(index(selected_place_by_marker(game, cursor, places, 1)), 1);

    const struct {
        Point marker;
        float radius;
        bool hit;
    } cases[] = {
        {{56, 50}, 3.0f, true},     // the hit radius is at least 6
        {{56.01f, 50}, 3.0f, false},
        {{50, 44}, 3.0f, true},
        {{59.5f, 50}, 10.0f, true},  // a larger marker radius counts whole
        {{60.5f, 50}, 10.0f, false},
    };
    for (const auto& c : cases) {
        config.set("editor/@place_radius", c.radius, g_place_radius);
        places.clear();
        add(c.marker.x, c.marker.y);
        EXPECT_EQ(selected_place_by_marker(game, cursor, places, 1) != places.end(), c.hit)
            << c.marker.x << "," << c.marker.y << " r " << c.radius;
    }
}

TEST_F(EditorPoints, EquallyNearMarkersGiveTheFirstAndAPressOutsideWindowZeroNothing)
{
    add(52, 50);
    add(48, 50);
    EXPECT_EQ(index(selected_place_by_marker(game, Point(130, 110), places, 1)), 0);
    // (99, 110) lies left of window 0, with a marker right under it.
    add(19, 50);
    EXPECT_EQ(index(selected_place_by_marker(game, Point(99, 110), places, 1)), -1);
    EXPECT_EQ(index(selected_place_by_image(game, Point(99, 110), places, 1, [](const logic::Place&) {
                  return true;
              })),
              -1);
}

TEST_F(EditorPoints, ByImageTheHighestLevelHitWinsAndTheFirstOfEqualOnes)
{
    const Point cursor(130, 110);
    add(0, 0, 2);
    add(0, 0, 5);
    add(0, 0, 7);       // its picture is not opaque there
    add(0, 0, 9, 0);    // another plane
    add(0, 0, 5);       // equal to the one at 5, later
    std::set<int> opaque{0, 1, 3, 4};
    std::vector<int> asked;
    const auto hit = [&](const logic::Place& place) {
        int i = 0;
        for (auto it = places.begin(); &*it != &place; ++it)
            ++i;
        asked.push_back(i);
        return opaque.count(i) > 0;
    };
    EXPECT_EQ(index(selected_place_by_image(game, cursor, places, 1, hit)), 1);
    // Places that could no longer win are not asked.
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));

    opaque = {0};
    EXPECT_EQ(index(selected_place_by_image(game, cursor, places, 1, hit)), 0);
    opaque = {};
    EXPECT_EQ(index(selected_place_by_image(game, cursor, places, 1, hit)), -1);
}

TEST_F(EditorPoints, ByImageAPlaceWithoutALiveRendererIsAnError)
{
    add(0, 0, 2);
    const auto message = [&](const PlaceRenderers& renderers) -> std::string {
        try {
            selected_place_by_image(game, Point(130, 110), places, 1, renderers);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no error";
    };
    EXPECT_EQ(message({}), "Could not find renderer for place");
    EXPECT_EQ(message({{&places.front(), std::weak_ptr<PlaceRenderer>()}}), "PlaceRenderer expired");
    // A place of another plane is never asked.
    places.front().placements.front().plane_index = 0;
    EXPECT_EQ(message({}), "no error");
}

TEST_F(EditorPoints, ATexturePointIsGrabbedWithinFiveUnits)
{
    const AnimationKey state(0, 1, Point(30, 40), 0, true);
    const Point at = scene_point(game, state);  // (110, 100)
    const Point offset(10, 5);
    const Point corner2 = at - offset + Point(64, 64);
    const struct {
        Point cursor;
        int grabbed;
    } cases[] = {
        {corner2 + Point(4.9f, 0), 2},
        {corner2 + Point(5.0f, 0), -1},
        {corner2 + Point(0, -4.9f), 2},
        {at - offset + Point(-64, -64), 0},
        {at - offset + Point(0, -64) + Point(1, 1), 4},  // the midpoint of side 0
        {at - offset + Point(-64, 0), 7},                // of side 3
        {at + Point(-64, -64), -1},                      // the anchor offset counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(texture_point_at(state, at, offset, c.cursor), c.grabbed) << c.cursor.x << "," << c.cursor.y;
}

TEST_F(EditorPoints, ThePlaceFollowsTheCursorAtItsGrabDistance)
{
    const auto place = add(30, 40);
    MoveablePoint_Place point(&game, &*place, Point(113, 98));
    point.drag_to(Point(123, 93));
    EXPECT_EQ(place->placements.front().position, Point(40, 35));
    point.drag_to(Point(113, 98));
    EXPECT_EQ(place->placements.front().position, Point(30, 40));
}

TEST_F(EditorPoints, ADraggedPlaceStopsAtItsWindowsEdge)
{
    // Window 0 covers the level points 100..499 × 50..349; the place's
    // marker is held there, so it can always be clicked again. Grabbed at
    // (113, 98), the marker lies 3 left and 2 below the cursor.
    struct Case {
        Point cursor;
        Point state;
    };
    const Case cases[] = {
        {Point(900, 98), Point(419, 40)},     // past the right edge
        {Point(-50, -50), Point(20, -10)},    // past the top left corner
        {Point(600, 500), Point(419, 289)},   // past the bottom right corner
        {Point(300, 1e9f), Point(217, 289)},  // far below
        {Point(502, 351), Point(419, 289)},   // the marker just on the last pixel
        {Point(200, 200), Point(117, 142)},   // inside: followed as before
    };
    for (const Case& c : cases) {
        const auto place = add(30, 40);
        MoveablePoint_Place point(&game, &*place, Point(113, 98));
        point.drag_to(c.cursor);
        EXPECT_EQ(place->placements.front().position, c.state) << c.cursor.x << "," << c.cursor.y;
        // Back inside, the place follows the cursor again at its grab distance.
        point.drag_to(Point(113, 98));
        EXPECT_EQ(place->placements.front().position, Point(30, 40));
    }
}

TEST_F(EditorPoints, ACornerDraggedAlongASideStaysOnThatSide)
{
    const auto place = add(30, 40);
    const logic::ObjDrawingParams& quad = place->placements.front().object_quad;
    const Point grab = scene_point(game, place->placements.front()) + Point(-64, -64);
    MoveablePoint_TextureCorner point(&game, &*place, 0, grab);

    // Half a unit along the top side: no side chosen yet, nothing moves.
    point.drag_to(grab + Point(0.5f, 0));
    EXPECT_EQ(point.partner(), -1);
    EXPECT_EQ(quad.corner(0), Point(-64, -64));
    // A whole unit toward corner 1 picks side 0: both ends draw together.
    point.drag_to(grab + Point(1.5f, 0));
    EXPECT_EQ(point.partner(), 1);
    EXPECT_EQ(quad.corner(0), Point(-63, -64));
    EXPECT_EQ(quad.corner(1), Point(63, -64));
    // Straight down now moves nothing; down and right slides only along it.
    point.drag_to(grab + Point(1.5f, 10));
    EXPECT_EQ(quad.corner(0), Point(-63, -64));
    point.drag_to(grab + Point(3.5f, 15));
    EXPECT_EQ(quad.corner(0), Point(-61, -64));
    EXPECT_EQ(quad.corner(1), Point(61, -64));
    EXPECT_EQ(quad.corner(2), Point(64, 64));
    EXPECT_EQ(quad.corner(3), Point(-64, 64));
}

TEST_F(EditorPoints, ASideMidpointSlidesItsSideAlongItself)
{
    const auto place = add(30, 40);
    const logic::ObjDrawingParams& quad = place->placements.front().object_quad;
    const Point grab = scene_point(game, place->placements.front()) + Point(64, 0);
    MoveablePoint_TextureCorner point(&game, &*place, 5, grab);  // side 1, corners 1 and 2
    point.drag_to(grab + Point(3, 4));
    EXPECT_EQ(quad.corner(1), Point(64, -60));
    EXPECT_EQ(quad.corner(2), Point(64, 68));
    EXPECT_EQ(quad.corner(0), Point(-64, -64));
    EXPECT_EQ(quad.corner(3), Point(-64, 64));
}

TEST_F(EditorPoints, TheShadowRectangleStartsAtTheShadowPoint)
{
    // (110, 100) less the anchor (12, 8) plus the offset (3, -2).
    auto shadow = std::make_shared<logic::ShadowData>();
    shadow->file_name = "cup_shadow.png";
    shadow->junction_point = Point(12, 8);
    data().shadows["cup_shadow.png"] = shadow;
    pictures["cup_shadow.png"] = testing_support::make_image(30, 20, [](int, int) { return 0x80000000u; });
    const AnimationKey state(0, 1, Point(30, 40), 0, true);

    const auto rect = shadow_rect(game, images, state, "cup_shadow.png", Point(3, -2));
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->left, 101);
    EXPECT_EQ(rect->top, 90);
    EXPECT_EQ(rect->right, 131);
    EXPECT_EQ(rect->bottom, 110);
    const struct {
        Point cursor;
        bool inside;
    } cases[] = {{{101, 90}, true}, {{130.9f, 109.9f}, true}, {{131, 95}, false}, {{110, 110}, false},
                 {{100.9f, 95}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(rect_contains(*rect, c.cursor), c.inside) << c.cursor.x << "," << c.cursor.y;

    EXPECT_FALSE(shadow_rect(game, images, state, "none.png", Point()));
    data().shadows["lost.png"] = std::make_shared<logic::ShadowData>();
    EXPECT_FALSE(shadow_rect(game, images, state, "lost.png", Point()));
}

TEST_F(EditorPoints, ANewPlaceStandsAboveEverythingOnItsPlane)
{
    set_layout(logic::LevelWindow(0, 0, 800, 600), {Point(0, 0), Point(0, 0), Point(0, 0)});
    logic::DynObjMarking record;
    for (const auto& [plane, level] : {std::pair{0, 3}, {0, 5}, {1, 9}})
        record.states.push_back({"box.png", AnimationKey(0, plane, Point(), level, true), false});
    game.level_marking().markings().push_back(record);
    add(0, 0, 6, 0);
    places.front().placements.push_back(AnimationKey(0, 1, Point(), 12, true));

    const struct {
        unsigned plane;
        std::int32_t level;
    } cases[] = {{0, 7}, {1, 13}, {2, 0}};
    for (const auto& c : cases) {
        const logic::Place place = new_place_at(game, places, c.plane, Point(40, 30), Point(500, 500));
        ASSERT_EQ(place.placements.size(), 1u);
        const AnimationKey& state = place.placements.front();
        EXPECT_EQ(state, AnimationKey(0, std::int32_t(c.plane), Point(40, 30), c.level, true)) << c.plane;
        EXPECT_TRUE(place.parent_id.empty());
        EXPECT_TRUE(place.obj_name.empty());
        EXPECT_TRUE(place.shadow.empty());
        EXPECT_FALSE(place.light_on);
    }
}

TEST_F(EditorPoints, ANewPlaceOverADynamicObjectFollowsIt)
{
    set_layout(logic::LevelWindow(0, 0, 800, 600), {Point(0, 0)});
    add_picture("door.png", 40, 40, Point(0, 0));
    auto door = std::make_shared<logic::DynamicObj>();
    door->set_id("door1");
    for (int i = 0; i < 2; ++i)
        door->add_state({"door.png", AnimationKey(0, 0, Point(100, 100), 1, true), false});
    game.add_object(door);
    game.update(0.01f);
    ASSERT_FALSE(game.objects_at(Point(110, 110)).empty());

    const logic::Place place = new_place_at(game, places, 0, Point(10, 10), Point(110, 110));
    EXPECT_EQ(place.parent_id, "door1");
    EXPECT_EQ(place.placements,
              std::vector<AnimationKey>(2, AnimationKey(0, 0, Point(10, 10), 0, true)));
}

} // namespace
} // namespace editor_points_test
} // namespace nelvo::brannoc::gui
