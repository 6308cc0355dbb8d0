// The running game's level start, tips, editing and clearing.
#include "logic/Game.h"
#include "logic/mission.h"
#include "logic/placed_obj.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"

#include "level_files.h"
#include "scene.h"
#include "stub_chooser.h"
#include "support/long_play_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace game_level_test {

using logic_tests::LevelFiles;
using logic_tests::LevelGame;
using logic_tests::Scene;
using logic_tests::StubChooserKind;
using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::create_obj;
using nelvo::brannoc::logic::GameActionType;
using nelvo::brannoc::logic::MaterialObj;
using nelvo::brannoc::logic::Mission;
using nelvo::brannoc::logic::Obj;
using nelvo::brannoc::logic::PlacedObj;
using nelvo::brannoc::logic::PlayMode;
using nelvo::brannoc::logic::Point;
using nelvo::brannoc::logic::TasksListGroups;

namespace {

using Codes = std::vector<std::int32_t>;

// Everything but name, position and level is fixed, so two results with the same position and
// level have equal placements whatever their names.
PlacedObj placed(const std::string& name, Point position, std::int32_t level = 0)
{
    return PlacedObj(name, "", {0, 0}, AnimationKey(0, 0, position, level, true), "", {}, false);
}

// A game list that points at every object named "cup_a".
std::shared_ptr<TasksListGroups> cups_wanted()
{
    auto list = std::make_shared<TasksListGroups>();
    TasksListGroups::Group group;
    group.title = "titles/cup";
    group.keys.add("kitchen");
    group.remaining = 1;
    list->add_group("cups", group);
    list->set_output_group(1);
    return list;
}

// Each plane differs from the 800 by 600 window on one axis: the first is wider and gets a
// negative offset when centred, the second is lower and gets a positive one.
const char keys_level[] = R"(<play_params play_mode="by_keys"/>
    <window0 position="0;0" dimensions="800;600"/>
    <plane0 dimensions="1000;600"/><plane1 dimensions="800;400"/>)";

} // namespace

// The blocks build on each other through the meter: it stays at 1 while there is no target, drops
// to 0 with the first tip, rises to 0.9999, which is refused, and is then filled, spent and filled
// again.
TEST(GameTips, AFullMeterPointsAtAWantedObjectOnce)
{
    Scene scene;
    scene.game.set_tasks_list(cups_wanted());
    {
        SCOPED_TRACE("nothing to point at: the meter stays full");
        EXPECT_TRUE(scene.game.give_tip().empty());
        EXPECT_EQ(scene.game.tip(), 1.0f);
        EXPECT_TRUE(scene.creator.actions.empty());
    }
    auto cup = create_obj(scene.game, placed("cup_a", Point(100, 100)));
    // Drops whatever was recorded while the cup was created, so that the codes below come from the
    // tip alone.
    scene.creator.actions.clear();
    {
        SCOPED_TRACE("full: action 14 and the meter empties");
        const auto objects = scene.game.give_tip();
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0], cup);
        EXPECT_EQ(scene.game.tip(), 0.0f);
        EXPECT_EQ(scene.creator.action_codes(), (Codes{14}));
    }
    {
        SCOPED_TRACE("0.9999 is not full");
        scene.game.add_tip(0.9999f);
        EXPECT_TRUE(scene.game.give_tip().empty());
        EXPECT_EQ(scene.game.tip(), 0.9999f);
        EXPECT_EQ(scene.creator.action_codes(), (Codes{14}));
    }
    {
        SCOPED_TRACE("the meter never goes beyond 1");
        scene.game.give_tip();  // nothing: still 0.9999
        // Without the cap this would give 1.9999. The tip that follows empties the meter, and then
        // 0.5 and three times 0.3 add up to 1.4, which must read as 1.
        scene.game.add_tip(1.0f);
        ASSERT_EQ(scene.game.give_tip().size(), 1u);
        scene.game.add_tip(0.5f);
        for (int i = 0; i < 3; ++i)
            scene.game.add_tip(0.3f);
        EXPECT_EQ(scene.game.tip(), 1.0f);
    }
}

TEST(GameLevelStart, AnEmptyLevelCompletesOnItsFirstFrame)
{
    nelvo::brannoc::logic::auto_mission_complete.load();
    LevelFiles files;
    LevelGame level(files.write("glade", R"(<play_params play_mode="none"/>
        <window0 position="0;0" dimensions="800;600"/><plane0 dimensions="800;600"/>)"));
    level.creator.start_state.fouls = 2;
    // The LevelGame constructor has already started the level, so init runs again to start it with
    // the changed start state. Starting alone leaves the mission playing; it is the update below
    // that completes it.
    level.game.init(level.creator, nullptr);
    EXPECT_EQ(level.game.mission()->state(), Mission::state_playing);
    level.game.update(0.02f);
    EXPECT_EQ(level.game.mission()->state(), Mission::state_complete);
}

TEST(GameLevelStart, BuildsWindowsCentredPlanesAndTheChosenObjects)
{
    nelvo::brannoc::logic::screen_lx.load();
    nelvo::brannoc::logic::screen_ly.load();
    // Must exist, with its objects set, before the LevelGame is constructed, because that
    // constructor starts the level and asks the chooser for them.
    StubChooserKind kind(PlayMode::by_keys);
    kind.settings->objs = {placed("cup_a", Point(10, 20)), placed("rose", Point(30, 40))};
    LevelFiles files;
    LevelGame level(files.write("kitchen", keys_level));

    ASSERT_EQ(level.game.windows().size(), 1u);
    EXPECT_EQ(level.game.windows().window(0), nelvo::brannoc::logic::LevelWindow(0, 0, 800, 600));
    ASSERT_EQ(level.game.planes().size(), 2u);
    // ((800 − 1000) / 2, 0) and (0, (600 − 400) / 2).
    EXPECT_EQ(level.game.planes().plane(0)->position(), Point(-100, 0));
    EXPECT_EQ(level.game.planes().plane(1)->position(), Point(0, 100));

    ASSERT_EQ(level.game.objects().size(), 2u);
    auto first = std::dynamic_pointer_cast<MaterialObj>(level.game.objects().front());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "cup_a");
    EXPECT_EQ(level.creator.added.size(), 2u);
    // The chooser's list, and action 5 once the objects exist.
    ASSERT_NE(level.game.tasks_list(), nullptr);
    EXPECT_EQ(level.game.tasks_list()->output_group(), 2u);
    // One code only: making the two objects at level start sends no actions of its own.
    EXPECT_EQ(level.creator.action_codes(), (Codes{5}));
}

TEST(GameLevelStart, EqualPlacementsFailBeforeAnyObjectIsMade)
{
    StubChooserKind kind(PlayMode::by_keys);
    // The book repeats the cup's placement under another name and with the rose between them, so
    // the check has to compare placements, not names, and look beyond neighbours.
    kind.settings->objs = {placed("cup_a", Point(10, 20)), placed("rose", Point(30, 40)),
                           placed("book", Point(10, 20))};
    LevelFiles files;
    testing_support::TestGameCreator creator;
    creator.use_fixture_descriptions();
    creator.level = files.write("kitchen", keys_level);
    // Started by hand instead of through LevelGame, so that the exception can be caught and the
    // game still inspected afterwards.
    nelvo::brannoc::logic::Game game;
    try {
        game.init(creator, nullptr);
        FAIL() << "equal placements were accepted";
    } catch (const std::runtime_error& e) {
        // "В одной позиции несколько объектов" in windows-1251.
        EXPECT_STREQ(e.what(), "\xC2 \xEE\xE4\xED\xEE\xE9 \xEF\xEE\xE7\xE8\xF6\xE8\xE8 "
                               "\xED\xE5\xF1\xEA\xEE\xEB\xFC\xEA\xEE \xEE\xE1\xFA\xE5\xEA\xF2\xEE\xE2");
    }
    // The check comes before creation: even the cup and the rose, which come first in the list,
    // were neither added to the game nor reported to the creator.
    EXPECT_TRUE(game.objects().empty());
    EXPECT_TRUE(creator.added.empty());
    EXPECT_FALSE(game.started());

    // A placement that differs in one field only is another placement.
    kind.settings->objs[2].placement.level = 1;
    nelvo::brannoc::logic::Game second;
    second.init(creator, nullptr);
    EXPECT_EQ(second.objects().size(), 3u);
}

// Fills the level with state that refers to its objects (a removal, a selection, an open
// cupboard), then checks that switching editing on drops all of it, and that switching it off runs
// the chooser again.
TEST(GameLevelStart, EditingRebuildsWithoutAChoiceAndForgetsTheOldLevel)
{
    StubChooserKind kind(PlayMode::by_keys);
    kind.settings->objs = {placed("cup_a", Point(100, 100)), placed("rose", Point(300, 100))};
    LevelFiles files;
    LevelGame level(files.write("kitchen", keys_level));
    auto& game = level.game;
    // The stub records one entry for each fill, so the size of this list counts how often objects
    // were chosen.
    ASSERT_EQ(kind.settings->places_seen.size(), 1u);  // one fill

    auto cup = std::dynamic_pointer_cast<MaterialObj>(game.objects().front());
    game.take(cup.get());
    auto rose = std::dynamic_pointer_cast<MaterialObj>(game.objects().back());
    game.pairs_procedure().set_selected(rose);
    auto cupboard = std::make_shared<nelvo::brannoc::logic::DynamicObj>();
    cupboard->set_name("cupboard");
    cupboard->set_id("cupboard");
    cupboard->add_state({"cupboard_closed.png", AnimationKey(0, 0, Point(500, 300), 0, true), false});
    cupboard->add_state({"cupboard_open.png", AnimationKey(0, 0, Point(500, 300), 0, true), true});
    game.add_object(cupboard);
    // Moves from the closed state to the open one, whose flag is set; this is what makes the
    // cupboard the object in the separate window.
    cupboard->next_state();
    // Without this check the expiry test after the switch could pass simply because the cupboard
    // had never been opened.
    ASSERT_FALSE(game.dyn_obj_in_separate_window().expired());
    level.creator.actions.clear();

    game.set_editing(false);  // the value it has: nothing
    // The cup, the rose and the cupboard. A rebuild would have lost the cupboard, which was added
    // by hand.
    EXPECT_EQ(game.objects().size(), 3u);
    EXPECT_TRUE(level.creator.actions.empty());

    game.set_editing(true);
    EXPECT_TRUE(game.editing());
    EXPECT_EQ(kind.settings->places_seen.size(), 1u);  // no second choice
    EXPECT_TRUE(game.objects().empty());
    // The test still owns the cup, so its address cannot be reused by another object and the
    // lookup is meaningful.
    EXPECT_FALSE(game.pending_removal(cup.get()));
    // The rose and the cupboard are also still owned by the test, so their weak pointers expire
    // only if the game resets them; dropping its object list would not be enough.
    EXPECT_TRUE(game.pairs_procedure().selected().expired());
    EXPECT_TRUE(game.dyn_obj_in_separate_window().expired());
    EXPECT_EQ(level.creator.action_codes(), (Codes{5}));

    // Back to playing: chosen again.
    game.set_editing(false);
    EXPECT_EQ(kind.settings->places_seen.size(), 2u);
    // The chooser's two objects only; the cupboard does not come back, because it was never part
    // of the choice.
    EXPECT_EQ(game.objects().size(), 2u);
}

TEST(GameLevelStart, ANewLevelStartsWithEditingOffAndChoosesItsObjects)
{
    StubChooserKind kind(PlayMode::by_keys);
    kind.settings->objs = {placed("cup_a", Point(100, 100)), placed("rose", Point(300, 100))};
    LevelFiles files;
    LevelGame level(files.write("kitchen", keys_level));
    auto& game = level.game;
    game.set_editing(true);
    ASSERT_TRUE(game.objects().empty());

    // The same game object takes the next level, as the editor's level list
    // makes it do.
    game.clear();
    // If editing stayed on through this start, the level would be built without a choice and the
    // object list would be empty again.
    game.init(level.creator, nullptr);
    EXPECT_FALSE(game.editing());
    EXPECT_EQ(game.objects().size(), 2u);
}

// Moves the clock, the error meter, the pending removal and the selection away from their initial
// values first, so that the checks after clear show a real reset.
TEST(GameLevelStart, ClearForgetsTheLevelsCountersAndFunctions)
{
    nelvo::brannoc::logic::num_lifes.load();
    nelvo::brannoc::logic::click_error.load();
    Scene scene;
    auto cup = create_obj(scene.game, placed("cup_a", Point(100, 100)));
    scene.game.update(1.5f);
    // Well away from the cup at (100, 100), so that the click hits nothing.
    scene.creator.cursor = Point(700, 500);
    scene.game.on_click();  // a miss: the meter rises
    scene.game.take(cup.get());
    scene.game.pairs_procedure().set_selected(cup);
    scene.game.set_tasks_list(cups_wanted());

    scene.game.clear();
    EXPECT_FALSE(scene.game.started());
    EXPECT_EQ(scene.game.time(), 0.0f);
    EXPECT_TRUE(std::isinf(scene.game.limit()));
    EXPECT_EQ(scene.game.lifes(), 3);
    EXPECT_EQ(scene.game.points(), 0);
    EXPECT_EQ(scene.game.mission(), nullptr);
    EXPECT_EQ(scene.game.error(), 0.0f);
    EXPECT_EQ(scene.game.tip(), 1.0f);
    EXPECT_EQ(scene.game.cursor_kind(), 0);
    EXPECT_FALSE(scene.game.pending_removal(cup.get()));
    // The cup is alive, held both here and by the game's object list, so an expired pointer means
    // that clear reset the selection itself.
    EXPECT_TRUE(scene.game.pairs_procedure().selected().expired());
    // Clear also empties the function that actions are sent through, so nothing may send an action
    // between clear and the next init.
    EXPECT_THROW(scene.game.send_action(GameActionType::tip_used), std::bad_function_call);
    // The rest waits for the next init.
    EXPECT_EQ(scene.game.objects().size(), 1u);
    EXPECT_NE(scene.game.tasks_list(), nullptr);
}

// The level's clock is a sum of frame steps. A player may leave a level
// running for hours or days: the sum must keep the real time, and never
// stop growing (animations, tooltips and fairies wait for it).
TEST(GameClock, KeepsRealTimeOverHoursAndDaysOfPlay)
{
    for (const testing_support::LongPlayClockCase& c : testing_support::long_play_clock_cases) {
        // A new scene for each case, since the clock only adds up and would carry the previous
        // case's time along.
        Scene scene;
        // One large step brings the clock to the case's starting time, so that only the frames
        // after it have to be run one by one.
        scene.game.update(c.start);
        for (int i = 0; i < c.frames; ++i)
            scene.game.update(testing_support::long_play_frame_step);
        // A plain float sum would fail here: from 524288 seconds, about six days, neighbouring
        // floats are 0.0625 apart, so adding a step of 0.02 rounds back to the same value and the
        // clock stands still.
        EXPECT_NEAR(scene.game.time(), c.expected, c.tolerance) << "from " << c.start;
    }
}

} // namespace game_level_test
