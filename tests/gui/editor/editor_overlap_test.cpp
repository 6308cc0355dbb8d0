// The rectangles here are worked by hand: a picture drawn with default
// parameters puts its anchor on the state's point (to within the quad
// mapping's 0.1), so a 20 × 10 picture with
// the anchor (5, 2) at (100, 50) covers x 95 to 115 and y 48 to 58.
#include "gui/editor/editor_overlap.h"

#include "gui/editor/editor_parts_fixture.h"
#include "logic/dynamic_obj.h"

#include <gtest/gtest.h>

namespace nelvo::brannoc::gui {
namespace editor_overlap_test {
namespace {

using logic::AnimationKey;
using logic::Point;

class EditorOverlap : public testing_support::EditorPartsFixture {
protected:
    void SetUp() override
    {
        EditorPartsFixture::SetUp();
        add_picture("box.png", 20, 10, Point(5, 2));
        add_static("box", "box.png");
    }

    static AnimationKey at(float x, float y, std::int32_t level, std::int32_t plane = 0)
    {
        return AnimationKey(0, plane, Point(x, y), level, true);
    }
    static logic::Place place(const std::string& obj, const AnimationKey& key)
    {
        logic::Place p(key);
        p.obj_name = obj;
        return p;
    }
    // An object record whose placements all show the box.
    void add_record(const std::vector<AnimationKey>& keys)
    {
        logic::DynObjMarking record;
        record.name = "record";
        for (const AnimationKey& key : keys)
            record.states.push_back({"box.png", key, false});
        game.level_marking().markings().push_back(record);
    }
    std::vector<std::int32_t> record_levels(std::size_t r)
    {
        std::vector<std::int32_t> levels;
        for (const auto& state : game.level_marking().markings().at(r).states)
            levels.push_back(state.placement.level);
        return levels;
    }
    static std::vector<std::int32_t> place_levels(const PlaceList& places)
    {
        std::vector<std::int32_t> levels;
        for (const logic::Place& p : places)
            levels.push_back(p.placements.front().level);
        return levels;
    }
};

TEST_F(EditorOverlap, ThePresentationsRectangleHasItsAnchorOnTheStatesPoint)
{
    AnimationKey key = at(100, 50, 0);
    const auto rect = presentation_rect(images, logic::ObjsDataManager(game.objs_data()), "box.png", key);
    ASSERT_TRUE(rect);
    // The quad maps the anchor to within the mapping's precision, 0.1.
    EXPECT_NEAR(rect->left, 95, 0.1);
    EXPECT_NEAR(rect->top, 48, 0.1);
    EXPECT_NEAR(rect->right, 115, 0.1);
    EXPECT_NEAR(rect->bottom, 58, 0.1);
    // Measuring refits the key's quad to the picture.
    EXPECT_EQ(key.object_quad.size(), Point(20, 10));
    EXPECT_EQ(key.object_quad.anchor(), Point(0.25f, 0.2f));

    AnimationKey other = at(0, 0, 0);
    EXPECT_FALSE(presentation_rect(images, logic::ObjsDataManager(game.objs_data()), "ghost.png", other));
    EXPECT_EQ(other.object_quad, logic::ObjDrawingParams());
}

TEST_F(EditorOverlap, RectanglesThatOnlyTouchDoNotOverlap)
{
    const logic::ObjsDataManager objects(game.objs_data());
    const struct {
        Point b;
        bool overlap;
    } cases[] = {
        {{120, 50}, false},    // b's left edge on a's right edge
        {{119.5f, 50}, true},  // half a unit over it
        {{100, 60}, false},    // b's top on a's bottom
        {{100, 59.9f}, true},
        {{80, 50}, false},     // b's right edge on a's left edge
        {{100, 50}, true},
    };
    for (const auto& c : cases) {
        AnimationKey a = at(100, 50, 0);
        AnimationKey b = at(c.b.x, c.b.y, 0);
        EXPECT_EQ(rects_overlap(images, objects, "box.png", "box.png", a, b), c.overlap) << c.b.x << "," << c.b.y;
    }
    AnimationKey a = at(100, 50, 0);
    AnimationKey b = at(100, 50, 0);
    EXPECT_FALSE(rects_overlap(images, objects, "box.png", "ghost.png", a, b));
    EXPECT_TRUE(overlaps_any(images, objects, {"ghost.png", "box.png"}, "box.png", a, b));
    EXPECT_FALSE(overlaps_any(images, objects, {"ghost.png"}, "box.png", a, b));
    EXPECT_TRUE(lists_overlap(images, objects, {"box.png"}, {"ghost.png", "box.png"}, a, b));
    EXPECT_FALSE(lists_overlap(images, objects, {"box.png"}, {}, a, b));
}

TEST_F(EditorOverlap, FindObjImageGivesThePictureAndTheAnchorOverACel)
{
    const logic::ObjsDataManager objects(game.objs_data());
    const ObjImageInfo box = find_obj_image(objects, images, "box");
    ASSERT_TRUE(box.found);
    EXPECT_EQ(box.image, pictures["box.png"]);
    EXPECT_FLOAT_EQ(box.anchor_x, 0.25f);
    EXPECT_FLOAT_EQ(box.anchor_y, 0.2f);

    add_static("no_picture", "lost.png");
    auto lost = std::make_shared<logic::PresentationData>();
    data().presentations["lost.png"] = lost;
    add_static("no_presentation", "nowhere.png");
    auto door = std::make_shared<logic::DynamicObjData>();
    door->name = "door";
    door->add_presentation("box.png");
    data().objects["door"] = door;
    for (const char* name : {"missing", "no_picture", "no_presentation", "door"})
        EXPECT_FALSE(find_obj_image(objects, images, name).found) << name;
}

TEST_F(EditorOverlap, UpPutsTheStateJustInFrontOfTheNearestOverlapAndMakesRoom)
{
    set_layout(logic::LevelWindow(0, 0, 800, 600), {Point(0, 0), Point(0, 0)});
    // Record 0: overlapping placements at 3, 5 and 7, one far off at 9, one
    // on the other plane at 4. Record 1 has no object in the game.
    add_record({at(105, 50, 3), at(110, 52, 5), at(95, 49, 7), at(500, 400, 9), at(100, 50, 4, 1)});
    add_record({at(600, 50, 6)});
    auto door = std::make_shared<logic::DynamicObj>();
    for (std::int32_t level : {3, 5})
        door->add_state({"box.png", at(0, 0, level), false});
    game.add_object(door);

    PlaceList places;
    places.push_back(place("box", at(100, 50, 3)));
    places.push_back(place("box", at(300, 300, 4)));  // far off, moves up to make room
    places.push_back(place("", at(100, 50, 6)));      // no object: left alone
    places.push_back(place("lost", at(100, 50, 5)));  // names nothing: never measured
    ASSERT_TRUE(move_in_drawing_order(game, images, places, places.begin(), 0, +1));

    EXPECT_EQ(place_levels(places), (std::vector<std::int32_t>{4, 5, 6, 6}));
    EXPECT_EQ(record_levels(0), (std::vector<std::int32_t>{3, 6, 8, 10, 4}));
    EXPECT_EQ(record_levels(1), (std::vector<std::int32_t>{7}));
    // The game's object follows its record for the states it has.
    EXPECT_EQ(door->states()[0].placement.level, 3);
    EXPECT_EQ(door->states()[1].placement.level, 6);
}

TEST_F(EditorOverlap, DownMirrorsUp)
{
    add_record({at(105, 50, 5), at(110, 52, 3), at(95, 49, 1), at(500, 400, 0)});
    PlaceList places;
    places.push_back(place("box", at(100, 50, 5)));
    places.push_back(place("box", at(300, 300, 4)));
    ASSERT_TRUE(move_in_drawing_order(game, images, places, places.begin(), 0, -1));
    EXPECT_EQ(place_levels(places), (std::vector<std::int32_t>{4, 3}));
    EXPECT_EQ(record_levels(0), (std::vector<std::int32_t>{5, 2, 0, -1}));
}

TEST_F(EditorOverlap, NothingOverlappingOrNoDescriptionChangesNothing)
{
    add_record({at(120, 50, 5), at(100, 50, 2)});  // one only touches, one lies behind
    PlaceList places;
    places.push_back(place("box", at(100, 50, 3)));
    places.push_back(place("box", at(100, 50, 2)));
    EXPECT_FALSE(move_in_drawing_order(game, images, places, places.begin(), 0, +1));
    EXPECT_EQ(place_levels(places), (std::vector<std::int32_t>{3, 2}));
    EXPECT_EQ(record_levels(0), (std::vector<std::int32_t>{5, 2}));

    places.front().obj_name = "lost";
    EXPECT_FALSE(move_in_drawing_order(game, images, places, places.begin(), 0, -1));
    EXPECT_FALSE(move_in_drawing_order(game, images, places, places.end(), 0, +1));
    EXPECT_EQ(place_levels(places), (std::vector<std::int32_t>{3, 2}));
}

} // namespace
} // namespace editor_overlap_test
} // namespace nelvo::brannoc::gui
