/*
 * Drives dynamic objects through clicks, locks, windows and frames, and checks their state
 * together with the action codes the scene's creator records. A click either moves an object to
 * its next state, announced by 10, or starts an unlock: 9 for a key, 7 for a mini-game that leads
 * to 9 once won. The tests stand in for the view by completing those actions themselves, and the
 * opening then waits for the next game update. Contained objects also follow their parent on an
 * update, so the order of click, completion and update matters throughout.
 */
#include "logic/dynamic_obj.h"

#include "logic/game_action.h"
#include "scene.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace dynamic_obj_test {

using logic_tests::Scene;
using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::cursor_code;
using nelvo::brannoc::logic::CursorKind;
using nelvo::brannoc::logic::DynamicObj;
using nelvo::brannoc::logic::GameActionData_DynObj;
using nelvo::brannoc::logic::GameActionDynObjUnlock;
using nelvo::brannoc::logic::GameActionRunMiniGame;
using nelvo::brannoc::logic::GameActionType;
using nelvo::brannoc::logic::KeyCounter;
using nelvo::brannoc::logic::Point;

namespace {

using Codes = std::vector<std::int32_t>;

// A box that opens in place: closed at (100, 100), open at (100, 90).
const std::vector<Scene::DynState> box_states = {{"box_closed.png", Point(100, 100)},
                                                 {"box_open.png", Point(100, 90)}};

// The object the n-th action 10 names.
std::shared_ptr<DynamicObj> changed(const Scene& scene, std::size_t n)
{
    // Counts n from 0 among the state changes alone, so other actions in between do not shift it:
    // after codes 9, 10 the box is number 0. Gives null when there is no such action or its object
    // is gone.
    auto data = scene.creator.payload<GameActionData_DynObj>(GameActionType::dyn_obj_state_changed, n);
    return data ? data->obj.lock() : nullptr;
}

} // namespace

// With a single state the cycle leads back to state 0, yet the click still counts and is
// announced. The second picture is clicked first, so naming objects by their shared id would give
// the wrong one at once.
TEST(DynamicObj, FixedPicturesWithOneStateNameThemselvesWhenClicked)
{
    // Fixed pictures share the empty id: a lookup by id would name the first.
    Scene scene;
    auto first = scene.add_dyn("", {{"wall.png", Point(100, 100)}});
    auto second = scene.add_dyn("", {{"wall.png", Point(300, 100)}});
    EXPECT_EQ(scene.game.find_dyn_obj("").lock(), first);

    EXPECT_TRUE(second->on_click());
    EXPECT_EQ(second->current_state(), 0u);
    EXPECT_EQ(second->placement().position, Point(300, 100));
    EXPECT_TRUE(first->on_click());
    EXPECT_EQ(scene.creator.action_codes(), (Codes{10, 10}));
    EXPECT_EQ(changed(scene, 0), second);
    EXPECT_EQ(changed(scene, 1), first);
}

// An unlocked object opens within the click itself: no unlock action and no update are needed
// before its state and placement change.
TEST(DynamicObj, ReadyBoxShowsLockOpenAndOpensWithAction10)
{
    Scene scene;
    auto box = scene.add_dyn("box", box_states);
    EXPECT_EQ(box->placement().position, Point(100, 100));  // state 0's, from attaching
    EXPECT_EQ(scene.hover(Point(100, 100)), cursor_code(CursorKind::lock_open));

    EXPECT_TRUE(box->on_click());
    EXPECT_EQ(box->current_state(), 1u);
    EXPECT_EQ(box->current_presentation(), "box_open.png");
    EXPECT_EQ(box->placement().position, Point(100, 90));
    EXPECT_EQ(scene.creator.action_codes(), (Codes{10}));
    EXPECT_EQ(changed(scene, 0), box);
    // The cycle wraps.
    EXPECT_TRUE(box->on_click());
    // With two states, the step after state 1 leads back to state 0.
    EXPECT_EQ(box->current_state(), 0u);
    ASSERT_EQ(box->all_placements().size(), 2u);
    EXPECT_EQ(box->all_placements()[1].position, Point(100, 90));
}

// Splits a key unlock into its three moments: the click, the wait for the view, and the frame
// after completion.
TEST(DynamicObj, KeyBoxTakesOneKeyAndOpensAfterTheUnlockCompletes)
{
    Scene scene;
    scene.game.keys_holder().set_keys({{"key_small", 2}});
    auto box = scene.add_dyn("box", box_states, [](DynamicObj& obj) { obj.lock_with_key("key_small"); });
    auto other = scene.add_dyn("other", {{"box_closed.png", Point(300, 100)}},
                               [](DynamicObj& obj) { obj.lock_with_key("key_big"); });
    EXPECT_EQ(scene.hover(Point(100, 100)), cursor_code(CursorKind::lock));

    // Without its key an object stays locked.
    EXPECT_FALSE(other->on_click());
    EXPECT_TRUE(other->locked());

    EXPECT_TRUE(box->on_click());
    EXPECT_EQ(scene.creator.action_codes(), (Codes{9}));
    auto unlock = scene.creator.payload<GameActionDynObjUnlock>(GameActionType::dyn_obj_unlock);
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(unlock->obj, box.get());
    // The key is paid at the click, 2 down to 1, not when the unlock completes.
    EXPECT_EQ(scene.game.keys_holder().keys(), (std::vector<KeyCounter>{{"key_small", 1}}));
    // Between click and completion the box is already unlocked but inactive, and the pending flag
    // tells this wait from an ordinary deactivation.
    EXPECT_FALSE(box->locked());
    EXPECT_FALSE(box->active());
    EXPECT_TRUE(box->unlock_pending());

    // While the view animates, the box neither opens nor takes clicks.
    scene.game.update(0.5f);
    EXPECT_FALSE(box->on_click());
    EXPECT_EQ(box->current_state(), 0u);

    // Completing makes the box active again but does not open it; state 1 and its action 10 come
    // with the next update. The final codes 9, 10 also show that the click refused during the wait
    // sent nothing.
    EXPECT_TRUE(scene.creator.complete_unlock());
    EXPECT_TRUE(box->active());
    EXPECT_FALSE(box->unlock_pending());
    EXPECT_EQ(box->current_state(), 0u);
    scene.game.update(0.1f);
    EXPECT_EQ(box->current_state(), 1u);
    EXPECT_EQ(scene.creator.action_codes(), (Codes{9, 10}));
    EXPECT_EQ(changed(scene, 0), box);
}

// Losing must leave the chest both locked and active, or it could not be tried again. The codes
// grow from 7, 7 to 7, 7, 9 on the win and gain 10 only after the unlock completes and a frame
// passes.
TEST(DynamicObj, MiniGameBoxStaysLockedUntilTheGameIsWon)
{
    Scene scene;
    auto chest = scene.add_dyn("chest", box_states,
                               [](DynamicObj& obj) { obj.lock_with_mini_game("pipe", "pipe_3"); });
    EXPECT_TRUE(chest->on_click());
    auto run = scene.creator.payload<GameActionRunMiniGame>(GameActionType::run_mini_game);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->mini_game_type, "pipe");
    EXPECT_EQ(run->mini_game_id, "pipe_3");

    scene.creator.complete_mini_game(false);
    EXPECT_TRUE(chest->locked());
    EXPECT_TRUE(chest->active());
    EXPECT_TRUE(chest->on_click());
    EXPECT_EQ(scene.creator.action_codes(), (Codes{7, 7}));

    scene.creator.complete_mini_game(true);
    EXPECT_FALSE(chest->locked());
    EXPECT_EQ(scene.creator.action_codes(), (Codes{7, 7, 9}));
    scene.creator.complete_unlock();
    scene.game.update(0.1f);
    EXPECT_EQ(chest->current_state(), 1u);
    EXPECT_EQ(scene.creator.action_codes(), (Codes{7, 7, 9, 10}));
}

// Opens a state flagged as a separate window, which limits what the player can reach, then leaves
// it and checks that the rest of the scene is reachable again.
TEST(DynamicObj, CupboardOpensItsSeparateWindowAndOnlyItsInsideIsAccessible)
{
    Scene scene;
    auto cupboard = scene.add_dyn("cupboard", {{"cupboard_closed.png", Point(100, 100)},
                                               {"cupboard_open.png", Point(400, 300), true}});
    auto cup = scene.add("cup_a", "cup_a.png", Point(100, 100), 1, 0, false);
    // Placements run parallel to the parent's states: entry 0 hides the cup while the cupboard is
    // closed, entry 1 shows it at (420, 300) in the window.
    cup->set_parent(cupboard, {AnimationKey(0, 0, Point(100, 100), 1, false),
                               AnimationKey(0, 0, Point(420, 300), 1, true)});
    auto torch = scene.add("torch", "torch.png", Point(700, 500));
    EXPECT_EQ(scene.hover(Point(700, 500)), cursor_code(CursorKind::turn_on));
    // A closed object whose next state is a separate window shows the magnifier, where a box that
    // opens in place shows the open lock.
    EXPECT_EQ(scene.hover(Point(90, 90)), cursor_code(CursorKind::magnify));

    EXPECT_TRUE(cupboard->on_click());
    EXPECT_EQ(cupboard->current_state(), 1u);
    EXPECT_EQ(scene.game.dyn_obj_in_separate_window().lock(), cupboard);
    EXPECT_EQ(scene.creator.action_codes(), (Codes{10}));
    EXPECT_EQ(changed(scene, 0), cupboard);

    EXPECT_TRUE(scene.game.accessible(cupboard.get()));
    EXPECT_TRUE(scene.game.accessible(cup.get()));
    EXPECT_FALSE(scene.game.accessible(torch.get()));
    // Clicks on the open cupboard are for the objects inside; the light
    // outside ignores hovering.
    EXPECT_FALSE(cupboard->on_click());
    EXPECT_EQ(scene.hover(Point(700, 500)), cursor_code(CursorKind::pointer));
    EXPECT_EQ(scene.hover(Point(385, 285)), cursor_code(CursorKind::pointer));
    EXPECT_EQ(cup->placement().position, Point(420, 300));
    EXPECT_EQ(scene.creator.action_codes(), (Codes{10}));

    // Moving on (a click outside the window) closes it.
    cupboard->next_state();
    EXPECT_TRUE(scene.game.dyn_obj_in_separate_window().expired());
    EXPECT_TRUE(scene.game.accessible(torch.get()));
    EXPECT_EQ(scene.hover(Point(700, 500)), cursor_code(CursorKind::turn_on));
    EXPECT_EQ(cup->placement().position, Point(100, 100));
    EXPECT_EQ(scene.creator.action_codes(), (Codes{10, 10}));
}

// Only one separate window can be open, so opening the second moves the first back to state 0. A
// close request from an object that does not own the window must leave the current one alone.
TEST(DynamicObj, OpeningASecondWindowClosesTheFirstAndStrayClosesAreLogged)
{
    testing_support::TempDir dir;
    // Starts before the scene exists, so everything the scene logs is captured.
    testing_support::LogCapture log(dir / "window.log");
    Scene scene;
    const std::vector<Scene::DynState> states = {{"closed.png", Point(100, 100)},
                                                 {"open.png", Point(400, 300), true}};
    auto first = scene.add_dyn("first", states);
    auto second = scene.add_dyn("second", states);

    EXPECT_TRUE(first->on_click());
    second->next_state();  // as the view may
    EXPECT_EQ(first->current_state(), 0u);
    EXPECT_EQ(scene.game.dyn_obj_in_separate_window().lock(), second);
    EXPECT_EQ(scene.creator.action_codes(), (Codes{10, 10, 10}));
    // The three codes are first opening, first closing, second opening: the old window is closed
    // before the new one is announced.
    EXPECT_EQ(changed(scene, 1), first);
    // Confirms that the switch itself logs no failed expectation, so the one found below comes
    // from the stray close.
    EXPECT_EQ(log.text().find("EXPECT"), std::string::npos);

    scene.game.close_separate_window(first.get());
    EXPECT_EQ(scene.game.dyn_obj_in_separate_window().lock(), second);
    EXPECT_NE(log.text().find("EXPECT: m_dyn_obj_in_separate_window.lock().get() == obj"), std::string::npos);
}

// Covers a place with a placement for both parent states and one with a placement for the closed
// state alone.
TEST(DynamicObj, ContainedObjectTakesItsParentsPlacementOnTheNextFrame)
{
    Scene scene;
    auto box = scene.add_dyn("box", box_states);
    auto inside = scene.add("cup_a", "cup_a.png", Point(0, 0), 1);
    inside->set_parent(box, {AnimationKey(0, 0, Point(100, 100), 1, false),
                             AnimationKey(0, 0, Point(105, 95), 1, true)});
    // A place that has no placement for the open state.
    auto short_of_one = scene.add("cup_b", "cup_b.png", Point(7, 7), 1);
    short_of_one->set_parent(box, {AnimationKey(0, 0, Point(100, 110), 1, false)});

    // The objects start at (0, 0) and (7, 7); having a parent moves them on this frame.
    scene.game.update(0.1f);
    EXPECT_EQ(inside->placement().position, Point(100, 100));
    EXPECT_FALSE(inside->placement().visible);
    EXPECT_EQ(short_of_one->placement().position, Point(100, 110));

    box->on_click();
    EXPECT_EQ(inside->placement().position, Point(100, 100));  // not before the frame
    scene.game.update(0.1f);
    EXPECT_EQ(inside->placement().position, Point(105, 95));
    EXPECT_TRUE(inside->placement().visible);
    // The parent is in state 1 but this list ends at entry 0, so the object keeps its last
    // placement instead of reading past the end.
    EXPECT_EQ(short_of_one->placement().position, Point(100, 110));
}

// Switching an object off is silent, while switching it on sends 12.
TEST(DynamicObj, ActivationIsAnnouncedOnceAndInactiveObjectsIgnoreTheMouse)
{
    Scene scene;
    auto door = scene.add_dyn("door", box_states);
    EXPECT_EQ(scene.game.find_dyn_obj("door").lock(), door);
    EXPECT_EQ(scene.game.dyn_obj(0).lock(), door);
    // An index past the last dynamic object gives an empty pointer, not an error.
    EXPECT_TRUE(scene.game.dyn_obj(1).expired());

    door->set_active(false);
    EXPECT_EQ(scene.hover(Point(100, 100)), cursor_code(CursorKind::pointer));
    EXPECT_FALSE(door->on_click());
    EXPECT_TRUE(scene.creator.actions.empty());

    door->set_active(true);
    // The object is already active here, so the repeat adds no second 12.
    door->set_active(true);
    EXPECT_EQ(scene.creator.action_codes(), (Codes{12}));
    auto data = scene.creator.payload<GameActionData_DynObj>(GameActionType::dyn_obj_activated);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->obj.lock(), door);
}

// The view may finish an animation or mini-game after its object has left the game, so both
// completions must cope with an object that no longer exists.
TEST(DynamicObj, CompletionsAfterTheObjectIsGoneDoNothing)
{
    Scene scene;
    scene.game.keys_holder().set_keys({{"key_small", 1}});
    auto box = scene.add_dyn("box", box_states, [](DynamicObj& obj) { obj.lock_with_key("key_small"); });
    auto chest = scene.add_dyn("chest", box_states,
                               [](DynamicObj& obj) { obj.lock_with_mini_game("pipe", "pipe_3"); });
    ASSERT_TRUE(box->on_click());
    ASSERT_TRUE(chest->on_click());
    // Fetched while the objects are alive; the expiry checks below show that holding these
    // payloads does not keep the objects alive.
    auto unlock = scene.creator.payload<GameActionDynObjUnlock>(GameActionType::dyn_obj_unlock);
    auto run = scene.creator.payload<GameActionRunMiniGame>(GameActionType::run_mini_game);
    ASSERT_NE(unlock, nullptr);
    ASSERT_NE(run, nullptr);

    scene.game.take(box.get());
    scene.game.take(chest.get());
    scene.game.update(0.1f);
    std::weak_ptr<DynamicObj> box_ref = box, chest_ref = chest;
    // The test's own pointers must go too, or they would keep both objects alive and the
    // completions would run on live ones.
    box.reset();
    chest.reset();
    ASSERT_TRUE(box_ref.expired());
    ASSERT_TRUE(chest_ref.expired());

    // False reports that there was nothing left to complete. The late win likewise adds no 9: the
    // list ends with the two 8s that followed the clicks' 9 and 7.
    EXPECT_FALSE(unlock->on_done());
    run->on_done(true);
    EXPECT_EQ(scene.creator.action_codes(), (Codes{9, 7, 8, 8}));
}

// A level belongs to a state, and the current placement takes it over only when that state is the
// current one.
TEST(DynamicObj, StateLevelChangesTheStateAndTheCurrentPlacement)
{
    Scene scene;
    auto box = scene.add_dyn("box", box_states);
    box->set_state_level(1, 7);
    EXPECT_EQ(box->states()[1].placement.level, 7);
    // State 1 was changed while the box is in state 0, so the placement keeps level 0; the change
    // to state 0 below shows at once as 4.
    EXPECT_EQ(box->placement().level, 0);
    box->set_state_level(0, 4);
    EXPECT_EQ(box->placement().level, 4);
    // Valid indexes are 0 and 1; index 2 is ignored and does not add a state.
    box->set_state_level(2, 9);  // no such state
    EXPECT_EQ(box->all_placements().size(), 2u);
}

} // namespace dynamic_obj_test
