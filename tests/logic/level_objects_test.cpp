// Static, animated and compound objects, and building them from a placed
// object record.
#include "logic/animated_obj.h"
#include "logic/compound_obj.h"
#include "logic/placed_obj.h"
#include "logic/static_obj.h"

#include "logic/game_action.h"
#include "scene.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace level_objects_test {

using logic_tests::Scene;
using nelvo::brannoc::logic::AnimatedObj;
using nelvo::brannoc::logic::AnimatedObjData;
using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::AnimationState;
using nelvo::brannoc::logic::CompoundObj;
using nelvo::brannoc::logic::CompoundObjData;
using nelvo::brannoc::logic::create_obj;
using nelvo::brannoc::logic::cursor_code;
using nelvo::brannoc::logic::CursorKind;
using nelvo::brannoc::logic::DynamicObjData;
using nelvo::brannoc::logic::GameActionAnimation;
using nelvo::brannoc::logic::GameActionCompoundObjChanged;
using nelvo::brannoc::logic::GameActionType;
using nelvo::brannoc::logic::KeyCounter;
using nelvo::brannoc::logic::MaterialObj;
using nelvo::brannoc::logic::PlacedObj;
using nelvo::brannoc::logic::Point;
using nelvo::brannoc::logic::StaticObj;

namespace {

using Codes = std::vector<std::int32_t>;

// The key lies in window 0, plane 0 and is visible, so tests built on it differ only in position
// and level.
AnimationKey at(Point position, std::int32_t level = 0)
{
    return AnimationKey(0, 0, position, level, true);
}

// A record with as little as possible in it: no shadow, zero place words, no parent id, no list of
// placements, not lit. Tests that check one of those fields spell out the whole PlacedObj instead.
PlacedObj placed(const std::string& name, Point position, std::int32_t level = 0)
{
    return PlacedObj(name, "", {0, 0}, at(position, level), "", {}, false);
}

// The last three arguments describe the object that the animation leaves behind when it ends. With
// the default empty name a state leaves nothing, as the second state of the mantel clock shows.
AnimationState state(const std::string& presentation, const std::string& animation, float time,
                     const std::string& new_name = "", Point delta = Point(),
                     std::uint32_t limitation = nelvo::brannoc::logic::limitation_none)
{
    AnimationState s;
    s.presentation = presentation;
    s.animation = animation;
    s.animation_time = time;
    s.obj_new_name = new_name;
    s.obj_new_position_delta = delta;
    s.obj_new_limitation = limitation;
    return s;
}

// Adds an animated description to the scene's descriptions.
void describe_animated(Scene& scene, const std::string& name, std::vector<AnimationState> states)
{
    // Objects are built by looking up their name here, so this has to run before the object is
    // created. A description already stored under the same name is replaced. Current state 0 makes
    // the object start with the first entry of the list.
    auto data = std::make_shared<AnimatedObjData>();
    data->name = name;
    data->animation_states.states = std::move(states);
    data->animation_states.current = 0;
    scene.game.objs_data()->objects[name] = data;
}

// A mantel clock whose first animation drops a feather that keeps it from
// playing, and whose second one only chimes.
void describe_mantel_clock(Scene& scene)
{
    // State 0 plays for 2 seconds and leaves the feather 10 right of and 5 below the clock's own
    // position; its limitation keeps the clock disabled while the feather is there. State 1 plays
    // for 1 second and leaves nothing.
    describe_animated(scene, "mantel_clock",
                      {state("clock_a.png", "clock_drop.png", 2, "feather", Point(10, 5),
                             nelvo::brannoc::logic::limitation_disable_parent),
                       state("clock_b.png", "clock_chime.png", 1)});
}

// Goes through create_obj, which also puts the new object into the game, so the game's object
// count grows with each call. The result shares ownership with the game. An object of another kind
// is recorded as a test failure and null is returned, without stopping the test.
template <class Kind>
std::shared_ptr<Kind> make(Scene& scene, const PlacedObj& p)
{
    auto obj = std::dynamic_pointer_cast<Kind>(create_obj(scene.game, p));
    if (!obj)
        ADD_FAILURE() << "not of the expected kind: " << p.name;
    return obj;
}

} // namespace

// One record of each kind is built, and what the object reports is compared with both the record
// and the description found by name.
TEST(PlacedObj, BuildsEachKindFromItsDescription)
{
    Scene scene;
    auto box = scene.add_dyn("box1", {{"closed.png", Point(100, 100)}, {"open.png", Point(100, 90)}});
    // Both places match the positions of the two box states, at level 1, so the cup has one
    // placement for the closed box and one for the open box.
    const std::vector<AnimationKey> places = {at(Point(100, 100), 1), at(Point(100, 90), 1)};

    // The parent is given by id, so box1 has to be in the scene before the cup is built. The
    // record's own placement is the first entry of the list.
    auto cup = make<StaticObj>(scene, PlacedObj("cup_a", "cup_shadow.png", {3, 4}, places[0], "box1", places, true));
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->name(), "cup_a");
    EXPECT_EQ(cup->shadow(), "cup_shadow.png");
    EXPECT_EQ(cup->place_words(), (MaterialObj::PlaceWords{3, 4}));
    EXPECT_TRUE(cup->lit());
    EXPECT_EQ(cup->parent().lock(), box);
    EXPECT_EQ(cup->current_presentation(), "cup_a.png");
    // Two and not three: the record's own placement is already in the list and is not counted
    // again.
    EXPECT_EQ(cup->all_placements().size(), 2u);
    EXPECT_EQ(cup->game(), &scene.game);
    EXPECT_NE(cup->shape(), nullptr);

    // An id that names no dynamic object leaves the object free.
    auto free = make<StaticObj>(scene, PlacedObj("rose", "", {0, 0}, at(Point(50, 50)), "nobody", places, false));
    EXPECT_TRUE(free->parent().expired());
    // The placements are kept even though no parent was found for them.
    EXPECT_EQ(free->placements().size(), 2u);
    auto plain = make<StaticObj>(scene, placed("plate", Point(60, 60)));
    // With an empty list the object's own placement stands in, so there is one entry, at (60, 60).
    ASSERT_EQ(plain->all_placements().size(), 1u);
    EXPECT_EQ(plain->all_placements()[0].position, Point(60, 60));

    auto clock = make<AnimatedObj>(scene, placed("clock", Point(200, 200)));
    EXPECT_EQ(clock->current_presentation(), "clock_0.png");
    EXPECT_EQ(clock->animation_states().current, 0);
    // The entries for objects left by animations exist from the start, before any animation has
    // played.
    EXPECT_EQ(clock->spawned().size(), 2u);

    auto stick = make<CompoundObj>(scene, placed("candlestick", Point(300, 200)));
    EXPECT_EQ(stick->current_presentation(), "candlestick.png");
    ASSERT_EQ(stick->parts().size(), 1u);
    EXPECT_EQ(stick->parts().front().item_obj_name, "candle");
    // Box, cup, rose, plate, clock and candlestick: create_obj added the last five itself, as the
    // test never calls add_object.
    EXPECT_EQ(scene.game.objects().size(), 6u);
}

// Three ways to fail: a name with no description, a description of a kind that create_obj does not
// build, and an animated description without a single state. All end in the same error, which
// carries the name.
TEST(PlacedObj, RefusesNamesItCannotBuild)
{
    Scene scene;
    auto door = std::make_shared<DynamicObjData>();
    door->name = "door";
    scene.game.objs_data()->objects["door"] = door;
    describe_animated(scene, "still_clock", {});

    for (const char* name : {"no_such_object", "door", "still_clock"}) {
        SCOPED_TRACE(name);
        try {
            // Returning at all is the failure here. ADD_FAILURE on the next line only records it,
            // so the remaining names are still tried.
            create_obj(scene.game, placed(name, Point(10, 10)));
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Cannot create level object: ") + name);
        }
    }
    // A refused record leaves nothing half built in the game.
    EXPECT_TRUE(scene.game.objects().empty());
}

// Follows one clock through a whole round of its two states: the first animation drops the
// feather, the feather blocks the clock, taking it frees the clock, and the second animation leads
// back to the start.
TEST(AnimatedObj, FeatherScenario)
{
    Scene scene;
    describe_mantel_clock(scene);
    auto clock = make<AnimatedObj>(scene, PlacedObj("mantel_clock", "clock_shadow.png", {1, 2},
                                                    at(Point(100, 100), 3), "", {}, false));
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->current_presentation(), "clock_a.png");
    // Moves the game time to 10 first, so that the end time below shows it is counted in game
    // time: 10 + 2 = 12, not 2.
    scene.game.update(10);
    // (82, 82) hits the clock and never the feather it leaves.
    EXPECT_EQ(scene.hover(Point(82, 82)), cursor_code(CursorKind::lock_open));

    EXPECT_TRUE(clock->on_click());
    // While the animation plays the clock shows no picture of its own; the animation action sent
    // at the click carries the file, placement and length instead.
    EXPECT_EQ(clock->current_presentation(), "");
    EXPECT_TRUE(clock->playing());
    EXPECT_FLOAT_EQ(clock->end_time(), 12);
    EXPECT_EQ(scene.creator.action_codes(), (Codes{3}));
    auto animation = scene.creator.payload<GameActionAnimation>(GameActionType::animation);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->animation, "clock_drop.png");
    EXPECT_EQ(animation->placement.position, Point(100, 100));
    EXPECT_EQ(animation->placement.level, 3);
    EXPECT_FLOAT_EQ(animation->time, 2);

    // Time 11.5 is still before the end at 12. The feather appears when the animation ends, not
    // when it starts, so the clock is the only object.
    scene.game.update(1.5f);
    EXPECT_TRUE(clock->playing());
    EXPECT_EQ(scene.game.objects().size(), 1u);

    scene.game.update(0.5f);  // time 12
    EXPECT_FALSE(clock->playing());
    EXPECT_EQ(clock->current_presentation(), "clock_b.png");
    ASSERT_EQ(scene.game.objects().size(), 2u);
    auto feather = std::dynamic_pointer_cast<StaticObj>(scene.game.objects().back());
    ASSERT_NE(feather, nullptr);
    EXPECT_EQ(feather->name(), "feather");
    EXPECT_EQ(feather->current_presentation(), "feather.png");
    // The delta is added to the clock's position: (100 + 10, 100 + 5) = (110, 105). The level goes
    // from 3 to 4, which puts the feather one above the clock.
    EXPECT_EQ(feather->placement().position, Point(110, 105));
    EXPECT_EQ(feather->placement().level, 4);
    // Shadow, place words and the unlit flag equal those of the clock's record.
    EXPECT_EQ(feather->shadow(), "clock_shadow.png");
    EXPECT_EQ(feather->place_words(), (MaterialObj::PlaceWords{1, 2}));
    EXPECT_FALSE(feather->lit());
    // The entry has the index of the state that left the object, and its count says how many that
    // state has left so far.
    EXPECT_EQ(clock->spawned()[0].obj.lock(), feather);
    EXPECT_EQ(clock->spawned()[0].count, 1u);
    EXPECT_EQ(clock->limitation(), nelvo::brannoc::logic::limitation_disable_parent);

    // Disabled while the feather is there.
    EXPECT_FALSE(clock->can_play());
    EXPECT_EQ(scene.hover(Point(82, 82)), cursor_code(CursorKind::pointer));
    EXPECT_FALSE(clock->on_click());

    // Update(0) runs a frame without moving the time on from 12. The local pointer is then
    // dropped, so that this test no longer keeps the feather alive when the clock is asked whether
    // it can play.
    scene.game.take(feather.get());
    scene.game.update(0);
    feather.reset();
    EXPECT_TRUE(clock->can_play());
    EXPECT_EQ(scene.hover(Point(82, 82)), cursor_code(CursorKind::lock_open));
    EXPECT_TRUE(clock->on_click());
    // Index 1 asks for the second animation action, as the first one from the drop is still
    // recorded.
    EXPECT_EQ(scene.creator.payload<GameActionAnimation>(GameActionType::animation, 1)->animation,
              "clock_chime.png");
    // The chime lasts 1 second and the list then wraps round, so state 0 is shown again.
    scene.game.update(1);
    EXPECT_EQ(clock->current_presentation(), "clock_a.png");

    // Back in the first state: the animation plays, no second feather.
    EXPECT_TRUE(clock->on_click());
    scene.game.update(2);
    // The clock alone is left: the count of 1 from the first round keeps state 0 from leaving
    // another feather, though its animation plays in full.
    EXPECT_EQ(scene.game.objects().size(), 1u);
    EXPECT_EQ(clock->spawned()[0].count, 1u);
    EXPECT_EQ(clock->current_presentation(), "clock_b.png");
    // The three 3s are the animations. The 8 falls between the first and the second, the stretch
    // in which the feather is taken.
    EXPECT_EQ(scene.creator.action_codes(), (Codes{3, 8, 3, 3}));
}

// Two states and a time are not enough: the animation file name is empty in both, so a click is
// refused, nothing is sent and time passing does not change the picture.
TEST(AnimatedObj, WithoutAnimationFilesItNeverPlays)
{
    Scene scene;
    describe_animated(scene, "painting", {state("painting_a.png", "", 1), state("painting_b.png", "", 1)});
    auto painting = make<AnimatedObj>(scene, placed("painting", Point(100, 100)));
    EXPECT_FALSE(painting->can_play());
    EXPECT_EQ(scene.hover(Point(100, 100)), cursor_code(CursorKind::pointer));
    EXPECT_FALSE(painting->on_click());
    scene.game.update(5);
    EXPECT_EQ(painting->current_presentation(), "painting_a.png");
    EXPECT_TRUE(scene.creator.actions.empty());
}

TEST(AnimatedObj, ANewObjectWithoutAUsableDescriptionIsLeftOutWithAWarning)
{
    // The directory is declared before the log capture that writes into it, so it is destroyed
    // after it.
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "spawn.log");
    Scene scene;
    // A door has a description, but a plain dynamic one, which create_obj refuses. This gives a
    // second reason for a failed spawn beside the unknown bird.
    auto door = std::make_shared<DynamicObjData>();
    door->name = "door";
    scene.game.objs_data()->objects["door"] = door;
    describe_animated(scene, "cuckoo",
                      {state("cuckoo_a.png", "cuckoo_anim.png", 1, "no_such_bird"),
                       state("cuckoo_b.png", "cuckoo_anim.png", 1, "door")});
    auto cuckoo = make<AnimatedObj>(scene, placed("cuckoo", Point(100, 100)));

    // Each pass plays one state, so the first tries the bird and the second the door. The frame of
    // 1 second ends the animation exactly.
    for (const char* name : {"no_such_bird", "door"}) {
        ASSERT_TRUE(cuckoo->on_click());
        scene.game.update(1);
        EXPECT_NE(log.text().find(name), std::string::npos) << name;
    }
    EXPECT_EQ(scene.game.objects().size(), 1u);
    // Two passes over two states lead back to the first picture, so a failed spawn does not hold
    // up the change of state.
    EXPECT_EQ(cuckoo->current_presentation(), "cuckoo_a.png");
    // The count goes up only for an object that was really made.
    EXPECT_EQ(cuckoo->spawned()[0].count, 0u);
}

TEST(CompoundObj, CandlestickTakesTheCandleAndThenLightsWithAMatch)
{
    Scene scene;
    auto stick = make<CompoundObj>(scene, placed("candlestick", Point(100, 100)));
    // The candlestick waits for a candle and none is held, so it offers no cursor of its own and
    // refuses the click.
    EXPECT_EQ(scene.hover(Point(100, 100)), cursor_code(CursorKind::pointer));
    EXPECT_FALSE(stick->on_click());

    scene.game.keys_holder().set_keys({{"candle", 1}, {"key_small", 1}});
    EXPECT_EQ(scene.hover(Point(100, 100)), cursor_code(CursorKind::candle));
    EXPECT_TRUE(stick->on_click());
    EXPECT_EQ(stick->current_presentation(), "candlestick_lit.png");
    EXPECT_TRUE(stick->parts().empty());
    // The candle was used up and its entry is gone; the small key, which the candlestick did not
    // ask for, is untouched.
    EXPECT_EQ(scene.game.keys_holder().keys(), (std::vector<KeyCounter>{{"key_small", 1}}));
    auto changed = scene.creator.payload<GameActionCompoundObjChanged>(GameActionType::compound_obj_changed);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->obj, stick.get());

    // Now a light source that needs fire.
    EXPECT_EQ(scene.hover(Point(100, 100)), cursor_code(CursorKind::pointer));
    EXPECT_FALSE(stick->on_click());
    // Replaces everything held, so the small key is gone too and the list can be empty once the
    // match is used.
    scene.game.keys_holder().set_keys({{"match", 1}});
    EXPECT_EQ(scene.hover(Point(100, 100)), cursor_code(CursorKind::match));
    EXPECT_TRUE(stick->on_click());
    EXPECT_TRUE(stick->lit());
    EXPECT_TRUE(scene.game.keys_holder().keys().empty());
    // 13 is the attached candle and 4 the light being switched. The two refused clicks sent
    // nothing.
    EXPECT_EQ(scene.creator.action_codes(), (Codes{13, 4}));
}

TEST(CompoundObj, AnyOtherHeldPartShowsTheAttachCursor)
{
    Scene scene;
    auto data = std::make_shared<CompoundObjData>();
    data->name = "lock_plate";
    data->presentation = "plate.png";
    // Parts are taken in this order, and the second name is the picture shown once that part is
    // attached.
    data->states = {{"key_small", "cup_a.png"}, {"candle", "cup_b.png"}};
    scene.game.objs_data()->objects["lock_plate"] = data;
    auto plate = make<CompoundObj>(scene, placed("lock_plate", Point(100, 100)));

    scene.game.keys_holder().set_keys({{"candle", 1}});
    EXPECT_EQ(scene.hover(Point(100, 100)), cursor_code(CursorKind::pointer));  // not the next part
    EXPECT_FALSE(plate->on_click());
    EXPECT_EQ(scene.game.keys_holder().keys().size(), 1u);

    // With both parts held, the next one in the list decides the cursor: first the key with the
    // general attach cursor, then the candle with its own.
    scene.game.keys_holder().set_keys({{"key_small", 1}, {"candle", 1}});
    EXPECT_EQ(scene.hover(Point(100, 100)), cursor_code(CursorKind::attach));
    EXPECT_TRUE(plate->on_click());
    EXPECT_EQ(plate->current_presentation(), "cup_a.png");
    EXPECT_EQ(scene.hover(Point(100, 100)), cursor_code(CursorKind::candle));
    EXPECT_TRUE(plate->on_click());
    EXPECT_EQ(plate->current_presentation(), "cup_b.png");
    // No part is left, so the click is refused and adds no third action.
    EXPECT_FALSE(plate->on_click());
    EXPECT_EQ(scene.creator.action_codes(), (Codes{13, 13}));
}

} // namespace level_objects_test
