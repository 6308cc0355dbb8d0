/*
 * Checks how a Game comes to life and how the test creator that feeds it behaves. The constructor
 * seeds the random generator; init then pulls the level, descriptions, start state and callbacks
 * out of the creator and ends by sending the first action. The creator records the actions it
 * receives and holds their completion callbacks until a test fires them. It also caches parsed
 * level files until its level name is asked for again, which marks the start of a new load.
 */
#include "logic/Game.h"

#include "logic/mission.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"
#include "nelvo/crt_random.h"
#include "platform/time.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_game_creator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace game_test {

using nelvo::brannoc::logic::DynamicObjData;
using nelvo::brannoc::logic::Game;
using nelvo::brannoc::logic::GameActionDynObjUnlock;
using nelvo::brannoc::logic::GameActionRunMiniGame;
using nelvo::brannoc::logic::GameActionType;
using nelvo::brannoc::logic::KeyCounter;
using nelvo::brannoc::logic::Mission;
using nelvo::brannoc::logic::ObjsDataManager;
using testing_support::TempDir;
using testing_support::TestGameCreator;

TEST(Game, InitAsksTheCreatorInItsOrder)
{
    nelvo::brannoc::logic::num_lifes.load();
    TestGameCreator creator;
    
    // The fouls and keys set here must turn up in the game after init, which shows that the start
    // state is applied and not just requested.
    creator.start_state.fouls = 4;
    creator.start_state.keys = {{"candle", 2}, {"match", 1}};
    Game game;
    EXPECT_FALSE(game.started());
    // The number of lives and the infinite limit are in place from construction, before any
    // creator has been seen.
    EXPECT_EQ(game.lifes(), 3);
    EXPECT_TRUE(std::isinf(game.limit()));

    game.init(creator, nullptr);
    // The whole sequence is compared, so a call that is moved, dropped or repeated fails the test.
    // The numbers are not in rising order: 9 comes before 8, and 1 comes next to last.
    EXPECT_EQ(creator.calls, (std::vector<int>{2, 3, 4, 5, 6, 7, 9, 8, 10, 11, 13, 1, 12}));
    EXPECT_TRUE(game.started());
    EXPECT_EQ(game.level_name(), creator.level);
    EXPECT_EQ(game.objs_data(), creator.reader().data());
    ASSERT_NE(game.mission(), nullptr);
    EXPECT_EQ(game.mission()->game(), &game);
    EXPECT_EQ(game.mission()->state(), Mission::state_playing);
    EXPECT_EQ(game.fouls(), 4);
    EXPECT_EQ(game.keys_holder().keys(), (std::vector<KeyCounter>{{"candle", 2}, {"match", 1}}));
    EXPECT_EQ(game.tip(), 1.0f);
    // The empty level: nothing to find, and the view hears that the level's
    // objects exist.
    ASSERT_NE(game.tasks_list(), nullptr);
    EXPECT_EQ(game.tasks_list()->count(), 0u);
    EXPECT_EQ(creator.action_codes(), (std::vector<std::int32_t>{5}));
}

TEST(Game, AnEmptyActionFunctionFailsTheFirstAction)
{
    TestGameCreator creator;
    // Must be set before init, because init is where the game takes the function from the creator.
    creator.empty_action_function = true;
    Game game;
    // The level start's action 5 is the first.
    EXPECT_THROW(game.init(creator, nullptr), std::bad_function_call);
    // The exception leaves init before the game is marked as started.
    EXPECT_FALSE(game.started());
    // The game keeps the empty function after the failed init, so a later send throws in the same
    // way.
    EXPECT_THROW(game.send_action(GameActionType::tip_used), std::bad_function_call);
}

TEST(Game, SeedsTheGeneratorFromThePerformanceCounter)
{
    // 1 ms on the counter is 1,000,000 ns: x = 1000000 × 214013 + 2531011
    // = 3562133507 (mod 2^32), and (x >> 16) & 0x7FFF = 21585.
    platform::FakeClock clock(1);
    // The clock has to be installed before the game is built, because the constructor reads the
    // counter. No init is needed for the seed.
    platform::ScopedClock installed(clock);
    Game game;
    EXPECT_EQ(nelvo::rand(), 21585);

    // Seeded after the constructor, the game draws the known sequence.
    nelvo::srand(1);
    // For seed 1 the first state is 1 × 214013 + 2531011 = 2745024, and 2745024 >> 16 = 41.
    const int expected[] = {41, 18467, 6334, 26500};
    for (int value : expected)
        EXPECT_EQ(nelvo::rand(), value);
}

TEST(TestGameCreator, CompletesActionsAfterTheSendReturned)
{
    TestGameCreator creator;
    Game game;
    game.init(creator, nullptr);

    // Each callback pushes its own number, so the vector shows which ones ran and in what order: 9
    // for the unlock, 71 or 70 for a mini game won or lost.
    std::vector<int> done;
    game.send_action(GameActionType::dyn_obj_unlock,
                     std::make_shared<GameActionDynObjUnlock>(nullptr, [&] {
                         done.push_back(9);
                         return true;
                     }));
    game.send_action(GameActionType::run_mini_game,
                     std::make_shared<GameActionRunMiniGame>("pipe", "p1", [&](bool won) {
                         done.push_back(won ? 71 : 70);
                     }));
    EXPECT_TRUE(done.empty());

    // Completed in the reverse of the sending order, since the two kinds wait independently. false
    // means lost, so 70 is pushed first and 9 after it.
    creator.complete_mini_game(false);
    EXPECT_TRUE(creator.complete_unlock());
    EXPECT_EQ(done, (std::vector<int>{70, 9}));
    // One unlock was sent and it is already completed, so there is nothing left to complete.
    EXPECT_THROW(creator.complete_unlock(), std::logic_error);
    // The recorded payload can still be read after its callback has run.
    EXPECT_EQ(creator.payload<GameActionRunMiniGame>(GameActionType::run_mini_game)->mini_game_id, "p1");
}

TEST(TestGameCreator, ReadsEachLevelFileOncePerLoad)
{
    TempDir dir;
    const std::string file = dir / "level.xml";
    testing_support::write_bytes(file,
                                 "<root><level><dyn_obj0 id=\"box1\"><name value=\"box\"/>"
                                 "<state0><presentation file_name=\"box_closed.png\"/></state0>"
                                 "<state1><presentation file_name=\"box_open.png\"/></state1>"
                                 "</dyn_obj0><obj0><name value=\"rug\"/>"
                                 "<presentation file_name=\"rug.png\"/></obj0></level></root>");
    TestGameCreator creator;
    // Asking for the level name begins a load. The readers taken below share one parsed copy of
    // the file until the name is asked for again.
    creator.level_name();
    auto dyn_reader = creator.dyn_obj_data_reader_function();
    auto presentation_reader = creator.presentation_reader_function();
    auto static_reader = creator.static_obj_data_reader_function();

    EXPECT_EQ(dyn_reader(file, "level/dyn_obj0"), "box");
    EXPECT_EQ(presentation_reader("box", file, "level/dyn_obj0/state0/presentation"), "box_closed.png");
    EXPECT_EQ(presentation_reader("box", file, "level/dyn_obj0/state1/presentation"), "box_open.png");
    EXPECT_EQ(static_reader(file, "level/obj0"), "rug");
    // A missing element gives an empty name, not an exception, which lets a caller count dyn_obj0,
    // dyn_obj1 and so on until the name is empty.
    EXPECT_EQ(dyn_reader(file, "level/dyn_obj1"), "");
    // Five reads through three different functions have parsed the file once.
    EXPECT_EQ(creator.level_file_loads(), 1);

    // The readers also store what they read, so descriptions can be built from the creator's data
    // afterwards.
    ObjsDataManager descriptions(creator.reader().data());
    // The cast succeeds only if the box was stored as a dynamic object. Its pictures then stand in
    // the order of the states read.
    auto box = std::dynamic_pointer_cast<DynamicObjData>(descriptions.obj_data("box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->presentations(), (std::vector<std::string>{"box_closed.png", "box_open.png"}));
    EXPECT_NE(descriptions.obj_data("rug"), nullptr);

    // The next load reads the file again; a missing one fails as the view's does.
    creator.level_name();
    EXPECT_EQ(dyn_reader(file, "level/dyn_obj0"), "box");
    EXPECT_EQ(creator.level_file_loads(), 2);
    EXPECT_THROW(dyn_reader(dir / "missing.xml", "level/dyn_obj0"), std::runtime_error);
}

} // namespace game_test
