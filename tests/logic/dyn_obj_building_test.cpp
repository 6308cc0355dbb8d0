// Building the level's dynamic objects from their level records.
#include "logic/dyn_obj_marking.h"
#include "logic/dynamic_obj.h"
#include "logic/placed_obj.h"

#include "logic/game_action.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace dyn_obj_building_test {

using logic_tests::Scene;
using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::create_dyn_obj;
using nelvo::brannoc::logic::create_obj;
using nelvo::brannoc::logic::DynamicObj;
using nelvo::brannoc::logic::DynObjMarking;
using nelvo::brannoc::logic::GameActionRunMiniGame;
using nelvo::brannoc::logic::GameActionType;
using nelvo::brannoc::logic::KeyCounter;
using nelvo::brannoc::logic::PlacedObj;
using nelvo::brannoc::logic::Point;

namespace {

using Codes = std::vector<std::int32_t>;
using Keys = std::vector<KeyCounter>;

// Fixes the leading numbers at zero and visibility at true, so records built with it differ only
// in position and level.
AnimationKey at(Point position, std::int32_t level = 0)
{
    return AnimationKey(0, 0, position, level, true);
}

// A box closed at (100, 100) and open at (100, 90).
DynObjMarking box_record()
{
    // Gives the two states different levels, 2 and 3, so a test can tell from the level alone
    // which state a placement came from.
    DynObjMarking record;
    record.name = "box";
    record.id = "box1";
    record.states = {{"box_closed.png", at(Point(100, 100), 2), false},
                     {"box_open.png", at(Point(100, 90), 3), false}};
    return record;
}

} // namespace

// Checks the built object against its record, then its place in the game. The caller adds nothing
// itself: create_dyn_obj has already registered the box when it returns.
TEST(CreateDynObj, TakesTheRecordsNameIdAndStatesInOrder)
{
    Scene scene;
    auto box = create_dyn_obj(scene.game, box_record());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->name(), "box");
    EXPECT_EQ(box->id(), "box1");
    ASSERT_EQ(box->states().size(), 2u);
    EXPECT_EQ(box->states()[0].presentation, "box_closed.png");
    EXPECT_EQ(box->states()[1].presentation, "box_open.png");
    EXPECT_EQ(box->states()[1].placement.level, 3);
    EXPECT_FALSE(box->locked());
    EXPECT_TRUE(box->active());
    EXPECT_EQ(box->current_state(), 0u);

    // Added and attached: in the game, on state 0's placement.
    EXPECT_EQ(box->game(), &scene.game);
    // Position (100, 100) with level 2 is state 0's pair; level 3 here would mean the open state
    // had been applied.
    EXPECT_EQ(box->placement().position, Point(100, 100));
    EXPECT_EQ(box->placement().level, 2);
    ASSERT_EQ(scene.game.objects().size(), 1u);
    EXPECT_EQ(scene.game.objects().front(), box);
    EXPECT_EQ(scene.game.find_dyn_obj("box1").lock(), box);
}

// Runs each row in its own Scene, so keys and recorded actions from one row cannot leak into the
// next.
TEST(CreateDynObj, LocksFollowTheRecord)
{
    struct Row {
        const char* what;
        bool locked_flag;
        const char* key_name;
        const char* mini_game_type;
        const char* mini_game_id;
        Keys held;
        bool locked;        // after building
        bool click_used;    // the first click
        Codes codes;        // after that click
        Keys held_after;
    };
    // Read a row as record, keys held, then results. With one "key_small" held, the key lock sends
    // 9 and the inventory ends as {}: a key used up loses its entry instead of staying with count
    // 0. A complete mini-game locks the box even when the locked flag is false.
    const Row rows[] = {
        {"no lock", false, "", "", "", {}, false, true, {10}, {}},
        {"key lock without the key", true, "key_small", "", "", {}, true, false, {}, {}},
        {"key lock with the key", true, "key_small", "", "", {{"key_small", 1}}, true, true, {9}, {}},
        {"mini-game without the locked flag", false, "", "pipe", "pipe_3", {}, true, true, {7}, {}},
        // Only the mini-game opens it: the key held stays in the inventory.
        {"key and mini-game", true, "key_small", "pipe", "pipe_3", {{"key_small", 1}}, true, true, {7},
         {{"key_small", 1}}},
        // A mini-game needs both its type and its id.
        {"mini-game type without id", false, "", "pipe", "", {}, false, true, {10}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scene scene;
        scene.game.keys_holder().set_keys(row.held);
        DynObjMarking record = box_record();
        record.locked = row.locked_flag;
        record.key_name = row.key_name;
        record.mini_game_type = row.mini_game_type;
        record.mini_game_id = row.mini_game_id;
        auto box = create_dyn_obj(scene.game, record);

        // The lock has to be read before the click, because a click with the right key clears it.
        EXPECT_EQ(box->locked(), row.locked);
        EXPECT_EQ(box->key_name(), row.key_name);
        EXPECT_EQ(box->on_click(), row.click_used);
        EXPECT_EQ(scene.creator.action_codes(), row.codes);
        EXPECT_EQ(scene.game.keys_holder().keys(), row.held_after);
        // Only rows whose click starts the mini-game have this payload to look at.
        if (row.codes == Codes{7}) {
            auto run = scene.creator.payload<GameActionRunMiniGame>(GameActionType::run_mini_game);
            ASSERT_NE(run, nullptr);
            EXPECT_EQ(run->mini_game_type, "pipe");
            EXPECT_EQ(run->mini_game_id, "pipe_3");
        }
    }
}

// Follows one box through a lost and a won mini-game. The lost one leaves the lock, so the second
// click sends another 7; the win sends 9, and the 10 comes with the update after the unlock
// completes. Both keys are still held at the end.
TEST(CreateDynObj, WithAKeyAndAMiniGameOnlyWinningUnlocks)
{
    Scene scene;
    scene.game.keys_holder().set_keys({{"key_small", 2}});
    DynObjMarking record = box_record();
    record.locked = true;
    record.key_name = "key_small";
    record.mini_game_type = "pipe";
    record.mini_game_id = "pipe_3";
    auto box = create_dyn_obj(scene.game, record);

    EXPECT_TRUE(box->on_click());
    scene.creator.complete_mini_game(false);
    EXPECT_TRUE(box->locked());
    EXPECT_TRUE(box->on_click());
    scene.creator.complete_mini_game(true);
    EXPECT_FALSE(box->locked());
    scene.creator.complete_unlock();
    scene.game.update(0.1f);
    EXPECT_EQ(box->current_state(), 1u);
    EXPECT_EQ(scene.creator.action_codes(), (Codes{7, 7, 9, 10}));
    EXPECT_EQ(scene.game.keys_holder().keys(), (Keys{{"key_small", 2}}));
}

// The cup names its parent by the id "box1", so the box is built first.
TEST(CreateDynObj, ObjectsPlacedInsideFollowTheBuiltBox)
{
    Scene scene;
    auto box = create_dyn_obj(scene.game, box_record());
    const std::vector<AnimationKey> inside = {at(Point(100, 100), 4), at(Point(100, 80), 4)};
    auto cup = create_obj(scene.game, PlacedObj("cup_a", "", {0, 0}, inside[0], "box1", inside, false));
    EXPECT_EQ(cup->parent().lock(), box);

    box->next_state();
    // A frame of zero length is enough for the cup to follow: the parent is now in state 1, so
    // inside[1] at (100, 80) applies.
    scene.game.update(0);
    EXPECT_EQ(cup->placement().position, Point(100, 80));
}

// The error text ends with the record's name, "box", and the game must stay empty, so a refused
// record leaves no half-built object behind.
TEST(CreateDynObj, ARecordWithoutStatesIsRefusedBeforeAnythingIsAdded)
{
    Scene scene;
    DynObjMarking record = box_record();
    record.states.clear();
    try {
        create_dyn_obj(scene.game, record);
        // Reached only when nothing was thrown; without it a record accepted by mistake would get
        // past the message check.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Dynamic object without states: box");
    }
    EXPECT_TRUE(scene.game.objects().empty());
}

} // namespace dyn_obj_building_test
