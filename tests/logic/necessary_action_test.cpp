// The level's last task and the mission rules that need a tasks list.
#include "logic/Game.h"

#include "logic/dynamic_obj.h"
#include "logic/level_files.h"
#include "logic/mission.h"
#include "logic/scene.h"
#include "logic/settings.h"
#include "logic/stub_chooser.h"
#include "logic/tasks_list.h"
#include "support/config_guard.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace necessary_action_test {

using nelvo::brannoc::logic::GameActionType;
using nelvo::brannoc::logic::Mission;
using nelvo::brannoc::logic::NecessaryAction;
using nelvo::brannoc::logic::TasksListGroups;
using logic_tests::Scene;
using Codes = std::vector<std::int32_t>;

namespace {

// The mission tests depend on this setting, so each sets it itself and does not rely on a default.
void set_auto_complete(testing_support::ConfigGuard& config, bool value)
{
    config.set("game/@auto_mission_complete", value ? "true" : "false", nelvo::brannoc::logic::auto_mission_complete);
}

// A scene whose tasks list has one group of one kitchen object, shown, and
// a box that waits for the tasks: the necessary action names it.
struct TaskScene : Scene {
    // Kept as a member so that the guard lives as long as the scene that needs the setting.
    testing_support::ConfigGuard config;
    std::shared_ptr<TasksListGroups> list = std::make_shared<TasksListGroups>();
    std::shared_ptr<nelvo::brannoc::logic::DynamicObj> box;

    // The Scene base is built first, before the number of fouls is known. The fouls must therefore
    // be set before the second init, and the tasks list is handed over after it. The box starts
    // inactive so that a test can see it wake.
    explicit TaskScene(int fouls = 3)
    {
        set_auto_complete(config, true);
        creator.start_state.fouls = fouls;
        game.init(creator, nullptr);  // again, with the fouls
        list->add_group("kitchen", {"titles/kitchen", {}, 1});
        list->set_output_group(1);
        list->set_necessary_action({"tasks/open_box", "box1"});
        game.set_tasks_list(list);
        box = add_dyn("box1", {{"closed.png", {100, 100}}, {"open.png", {100, 100}}});
        box->set_active(false);
    }

    // Finds the one kitchen object the list asks for, which leaves nothing to find. The cup is
    // offered to the list directly, without a click.
    void find_the_task()
    {
        auto cup = add("cup_a", "cup_a.png", {300, 300});
        ASSERT_EQ(list->accept(*cup), 1);
    }

    // Counts over all actions since the scene was made, so a repeated action shows as 2 or more.
    std::size_t count(GameActionType type) const
    {
        std::size_t n = 0;
        for (const auto& action : creator.actions)
            n += action->is(type) ? 1 : 0;
        return n;
    }
};

} // namespace

// Goes through the order of events: a task is open, the task is found, the box wakes, the box is
// used, the mission is complete. Each step is checked before the next one is taken.
TEST(NecessaryAction, TheMissionWaitsForTheActionsObject)
{
    TaskScene scene;
    // One task is still open, so a frame neither wakes the box nor ends the mission.
    scene.game.update(0.1f);
    EXPECT_EQ(scene.game.mission()->state(), Mission::state_playing);
    EXPECT_FALSE(scene.box->active());

    scene.find_the_task();
    EXPECT_EQ(scene.list->remaining_count(), 0u);
    // Two frames, so that a box woken again in each frame would be counted twice below.
    scene.game.update(0.1f);
    scene.game.update(0.1f);
    EXPECT_TRUE(scene.box->active());
    EXPECT_EQ(scene.count(GameActionType::dyn_obj_activated), 1u);  // once, not every frame
    EXPECT_EQ(scene.game.mission()->state(), Mission::state_playing);

    // Another object changing state is not the action.
    auto chest = scene.add_dyn("chest", {{"c0.png", {500, 100}}, {"c1.png", {500, 100}}});
    // The necessary action names box1, so the chest's change leaves it waiting.
    chest->next_state();
    scene.game.update(0.1f);
    EXPECT_EQ(scene.game.mission()->state(), Mission::state_playing);

    scene.box->next_state();
    // The change of state clears the action at once, without a frame. The mission notices in the
    // next update, where no task and no action are left.
    EXPECT_EQ(scene.list->necessary_action(), (NecessaryAction{"", ""}));
    scene.game.update(0.1f);
    EXPECT_EQ(scene.game.mission()->state(), Mission::state_complete);
}

TEST(NecessaryAction, EveryTaskDoneAndNoFoulLeftFails)
{
    testing_support::ConfigGuard config;
    TaskScene scene(0);
    // An empty action means there is nothing to wait for after the last task, so the level counts
    // as done. With 0 fouls the failing rule applies too, and it wins.
    scene.list->set_necessary_action({});
    scene.find_the_task();
    scene.game.update(0.1f);
    EXPECT_EQ(scene.game.mission()->state(), Mission::state_failed);

    // Without auto completion nothing happens by itself.
    set_auto_complete(config, false);
    TaskScene manual;
    manual.list->set_necessary_action({});
    manual.find_the_task();
    // The constructor of TaskScene switched auto completion on again, so it has to be switched off
    // here, after the scene is built and before the frame.
    set_auto_complete(manual.config, false);
    manual.game.update(0.1f);
    EXPECT_EQ(manual.game.mission()->state(), Mission::state_playing);
}

TEST(NecessaryAction, AGameWithoutATasksListNeitherWakesNorCompletes)
{
    TaskScene scene;
    // Without a list there is nothing that could be finished: the box stays asleep, and changing
    // its state does not complete the mission.
    scene.game.set_tasks_list(nullptr);
    scene.game.update(0.1f);
    scene.box->next_state();
    scene.game.update(0.1f);
    EXPECT_FALSE(scene.box->active());
    EXPECT_EQ(scene.game.mission()->state(), Mission::state_playing);
}

namespace {

// Starts a level of these play parameters (attributes, then the elements
// inside) whose necessary action names box1, with one foul left and box1
// waiting in it: nothing is left to find, box1 wakes at the first frame and
// the level ends once it is used.
void expect_the_level_ends_once_the_action_is_done(const std::string& attributes, const std::string& inside)
{
    logic_tests::LevelFiles files;
    testing_support::TestGameCreator creator;
    creator.use_fixture_descriptions();
    // The attributes go into the opening tag and the inner elements before the necessary action,
    // so each caller varies only what the level asks for.
    creator.level = files.write("quiet", "<play_params " + attributes + ">" + inside +
                                             R"(<necessary_action title_key="tasks/open" dyn_obj_id="box1"/>)"
                                             "</play_params>");
    // One foul must be left, or the mission would fail instead of completing.
    creator.start_state.fouls = 1;
    nelvo::brannoc::logic::Game game;
    game.init(creator, nullptr);
    // The list is made from the level's own parameters and handed to the game here, before the
    // first frame.
    game.set_tasks_list(game.level_marking().choose_objects(game).tasks_list);
    ASSERT_NE(game.tasks_list(), nullptr);
    EXPECT_EQ(game.tasks_list()->remaining_count(), 0u);
    EXPECT_TRUE(game.tasks_list()->shown_tasks().empty());
    auto box = std::make_shared<nelvo::brannoc::logic::DynamicObj>();
    // Must equal the dyn_obj_id in the level text, as the action finds its object by this id.
    box->set_id("box1");
    box->add_state({});
    box->set_active(false);
    game.add_object(box);

    // This frame wakes the box but must not end the level: nothing is left to find, yet the action
    // is still open.
    game.update(0.1f);
    EXPECT_TRUE(box->active());
    EXPECT_EQ(game.mission()->state(), Mission::state_playing);
    box->next_state();
    game.update(0.1f);
    EXPECT_EQ(game.mission()->state(), Mission::state_complete);
}

} // namespace

TEST(NecessaryAction, ALevelWithNothingToFindCompletesOnceTheActionIsDone)
{
    testing_support::ConfigGuard config;
    set_auto_complete(config, true);
    // No list of objects is given at all, which is the plain case that the next test compares
    // with.
    expect_the_level_ends_once_the_action_is_done(R"(play_mode="none")", "");
}

TEST(NecessaryAction, AListAskingForNothingEndsTheLevelAsAnEmptyOneDoes)
{
    testing_support::ConfigGuard config;
    set_auto_complete(config, true);
    // Three modes and task modes that each get a list asking for 0 objects. The outcome has to be
    // the same as with no list.
    const char* const play_params[] = {
        R"(play_mode="search_differences")",
        R"(play_mode="search_pairs" task_mode="titles")",
        R"(play_mode="search_pairs" task_mode="num")",
    };
    for (const char* params : play_params) {
        SCOPED_TRACE(params);
        // Every call writes a new level and starts a new game, so no mode sees what the one before
        // it left.
        expect_the_level_ends_once_the_action_is_done(params, R"(<necessary_objects num="0" output_group="1"/>)");
    }
}

TEST(NecessaryAction, TheSearchForDifferencesNeverOpensASeparateWindow)
{
    // Stands in for the chooser of this play mode and has to exist before the level is loaded
    // below.
    logic_tests::StubChooserKind differences(nelvo::brannoc::logic::PlayMode::search_differences);
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "differences.log");
    logic_tests::LevelFiles files;
    logic_tests::LevelGame level(files.write("twins", R"(<play_params play_mode="search_differences"/>)"));
    auto box = std::make_shared<nelvo::brannoc::logic::DynamicObj>();
    box->set_id("box1");
    box->add_state({});
    level.game.add_object(box);
    // The broken condition is written to the log with its full text and is not thrown, so the call
    // returns and the box is still recorded as the object in the separate window.
    level.game.open_separate_window(box);
    EXPECT_NE(log.text().find("EXPECT: level_marking().play_params().play_mode() != search_differences"),
              std::string::npos);
    EXPECT_EQ(level.game.dyn_obj_in_separate_window().lock(), box);  // and carries on
}

} // namespace necessary_action_test
