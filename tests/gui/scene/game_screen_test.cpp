// A demo level played on the game screen of the running application (dummy
// drivers, fake clock): preparing the level, the frame's play time, the end
// of the mission, the screens around a level and the desktop's handlers.
// A step here is one calculate of the screen system: one update of 33 ms.
#include "gui/scene/game_screen.h"

#include "Core/campaign_player.h"
#include "Core/profiles.h"
#include "Core/session.h"
#include "gui/common/cursor_manager.h"
#include "gui/scene/game_screen_impl.h"
#include "gui/common/modal_screen_with_text.h"
#include "gui/common/node_names.h"
#include "gui/scene/obj_renderer.h"
#include "gui/scene/scene_view_helpers.h"
#include "gui/screen_system.h"
#include "logic/Game.h"
#include "logic/material_obj.h"
#include "logic/mission.h"
#include "logic/static_obj.h"
#include "nelvo/crt_random.h"
#include "nelvo/exception.h"
#include "gui/game_screen_fixture.h"
#include "support/demo_support.h"
#include "support/log_capture.h"
#include "support/recording_image.h"
#include "support/recording_sound_manager.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace game_screen_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;
using testing_support::level_file;
using testing_support::played;
using testing_support::screen_name;

class GameScreenThreads : public testing_support::GameScreenFixture {};
// Sound variants are drawn without a level: no thread starts.
class GameScreenSounds : public testing_support::GameScreenFixture {};

TEST_F(GameScreenThreads, TheFirstStepPreparesTheLevelAndTheLoadingScreenStartsIt)
{
    // The screen is created and pushed by hand, so that the state between the first step and the
    // end of the loading can be looked at: the level is prepared but not enabled, and no sound has
    // played.
    game = controller().create_game_screen(gui::LevelRef(core::LevelID(0, 0, 0), level_file));
    system()->push_screen(game.get());
    step();
    EXPECT_TRUE(desktop()->is_prepared());
    EXPECT_FALSE(desktop()->is_enabled());
    EXPECT_EQ(kept(gui::node_level_loading), 1);
    EXPECT_EQ(sounds->take_played(), std::vector<std::string>{});

    until_loaded();
    // The start sound, and the level's ambient loop.
    EXPECT_EQ(sounds->take_played(), (std::vector<std::string>{played("data//sound//game//start_level"),
                                                               played("data//sound//game//amb//wind")}));
    step();  // its pop is applied
    EXPECT_EQ(kept(gui::node_level_loading), 0);
    EXPECT_EQ(system()->top_screen(), game.get());
}

TEST_F(GameScreenThreads, EachStepAddsTheUpdateStepToTheGameClockAndThePlayTimes)
{
    const core::LevelID id(0, 0, 1);
    play(id);
    step();  // the playlist is chosen once the level plays
    EXPECT_EQ(game->level_playlist(), "data/music/by_title_1.txt");
    EXPECT_EQ(app->menu_playlist().list_file(), "data/music/by_title_1.txt");

    // The clocks are read after the level has started, so only the hundred steps below count: 100
    // times 33 ms is 3.3 s. The tolerance is for the rounding of a hundred float additions.
    const float game_start = desktop()->game_time();
    const float group_start = player->group_state.time;
    const float level_start = player->level_state_value(id);
    for (int i = 0; i < 100; ++i)
        step();
    // A mission that ended on the way would make the times below say nothing about play, so the
    // test stops here in that case.
    ASSERT_EQ(mission().state(), logic::Mission::state_playing);
    EXPECT_NEAR(desktop()->game_time() - game_start, 3.3f, 1e-3f);
    EXPECT_NEAR(player->group_state.time - group_start, 3.3f, 1e-3f);
    EXPECT_NEAR(player->level_state_value(id) - level_start, 3.3f, 1e-3f);

    // Paused, nothing runs on.
    desktop()->pause_game();
    // The game's, the level's and the group's time are compared exactly after the pause, since a
    // paused step must add nothing at all to them.
    const float paused_at = desktop()->game_time();
    const float level_paused_at = player->level_state_value(id);
    const float group_paused_at = player->group_state.time;
    step();
    EXPECT_EQ(desktop()->game_time(), paused_at);
    EXPECT_EQ(player->level_state_value(id), level_paused_at);
    EXPECT_EQ(player->group_state.time, group_paused_at);
}

// Both modes show the same completion screen, sound and saved profiles; they differ in the carried
// values. The campaign stores the lives and points for the next level, in that order, while a
// single game leaves the flag off.
TEST_F(GameScreenThreads, ACompleteMissionPushesOneCompletionScreenAndStoresTheCarriedValues)
{
    struct Case {
        std::uint32_t mode;
        bool carried;
    };
    for (const Case& c : {Case{core::CampaignPlayer::campaign_mode, true}, Case{core::CampaignPlayer::single_mode, false}}) {
        SCOPED_TRACE(c.mode);
        player->game_mode = c.mode;
        // The flag is cleared in each round, so that a flag found set afterwards was set by this
        // completion.
        player->set_carry_over(false);
        app->set_menu_playlist("data/music/playlist.txt", false);  // the menu's music, as between levels
        play(core::LevelID(0, 0, 2));
        frame();  // the level's music starts
        // With the file gone, its existence after the completion proves that the completion wrote
        // it.
        std::filesystem::remove(profiles_file());
        app->music.clear();

        mission().complete();
        // More steps than the completion needs: one handled again in a later step would show as a
        // second screen or a second sound.
        for (int i = 0; i < 5; ++i)
            step();
        EXPECT_EQ(kept(gui::node_level_complete), 1);
        EXPECT_EQ(player->has_carry_over(), c.carried);
        if (c.carried) {
            EXPECT_EQ(player->carried_values(), std::make_pair(std::uint32_t(desktop()->game().lifes()),
                                                               std::uint32_t(desktop()->game().points())));
        }
        const std::vector<std::string> sound = sounds->take_played();
        ASSERT_EQ(sound.size(), 1u);
        // The sound ends in the digit of a variant drawn at random, so the last character is cut
        // off before the comparison.
        EXPECT_EQ(sound[0].substr(0, sound[0].size() - 1), played("data//sound//game//game_level_complete_"));
        EXPECT_TRUE(std::filesystem::exists(profiles_file()));
        EXPECT_EQ(app->music, std::vector<std::string>{"fade out"});

        // Handled once: nothing is written or pushed again.
        std::filesystem::remove(profiles_file());
        step();
        EXPECT_FALSE(std::filesystem::exists(profiles_file()));
        EXPECT_EQ(kept(gui::node_level_complete), 1);
        // The completion screen and the game screen are popped, the step applies both, and only
        // then is the screen let go, which leaves the next round a clean start.
        system()->pop_screen();
        system()->pop_screen();
        step();
        game.reset();
    }
}

TEST_F(GameScreenThreads, ALevelsEndOnADiskThatRefusesTheProfilesFileIsToldOnceAndPlaysOn)
{
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    // The log is off for players: the first failure is shown, and the
    // failures after it, with no save that worked between, are not again.
    testing_support::BoxRecorder boxes;
    // The order matters. The log is shared by both rounds and counts each failed save, one and
    // then two, while the message box belongs to the first failure and its count stays at one.
    for (const bool completed : {true, false}) {
        SCOPED_TRACE(completed ? "completed" : "failed");
        play(core::LevelID(0, 0, 0));
        // A folder in the file's place: the new file cannot take it, as on a
        // full or read-only disk.
        std::filesystem::remove(profiles_file());
        std::filesystem::create_directories(profiles_file());
        // A failed mission is not handled until the game cursor is on, so without this the second
        // round could wait for ever.
        desktop()->set_game_cursor_mode(true);
        if (completed)
            mission().complete();
        else
            mission().fail();
        for (int i = 0; i < 4; ++i)
            ASSERT_NO_THROW(step());
        EXPECT_EQ(screen_name(system()->top_screen()),
                  completed ? std::string(gui::node_level_complete) : std::string(gui::node_mission_failed));
        EXPECT_EQ(log.count("The players' progress was not saved: "), completed ? 1u : 2u) << log.text();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text.rfind("Your progress could not be saved: ", 0), 0u) << boxes.boxes[0].text;
        // The failed save left nothing inside the folder that stands in the file's place. The
        // plain remove below relies on this too, since it takes only an empty folder.
        EXPECT_TRUE(std::filesystem::is_empty(profiles_file()));
        std::filesystem::remove(profiles_file());
        system()->pop_screen();
        system()->pop_screen();
        step();
        game.reset();
    }
}

TEST_F(GameScreenSounds, ASoundVariantIsDrawnAmongTheFilesOnDiskOrTheFirstAndThePlainSoundPlay)
{
    // The demo content has the variants 0 to 2: the first draw after the seed
    // 1 is 41, and 41 mod 3 is 2.
    nelvo::srand(1);
    gui::play_sound_variant("data//sound//game//game_level_complete");
    EXPECT_EQ(sounds->take_played(), std::vector<std::string>{played("data//sound//game//game_level_complete_2")});

    // With no numbered file left, variant 0 is asked for all the same, and the plain sound is not,
    // as it has no file either.
    const std::filesystem::path folder = "data/sound/game";
    for (int k = 0; k < 3; ++k)
        std::filesystem::remove(folder / ("game_level_complete_" + std::to_string(k) + ".wav"));
    gui::play_sound_variant("data//sound//game//game_level_complete");
    EXPECT_EQ(sounds->take_played(), std::vector<std::string>{played("data//sound//game//game_level_complete_0")});

    // The plain sound's file is found although its name is in another case. It plays in addition
    // to the numbered variant, not in place of it.
    std::ofstream(folder / "GAME_LEVEL_COMPLETE.Wav") << "RIFF";
    gui::play_sound_variant("data//sound//game//game_level_complete");
    EXPECT_EQ(sounds->take_played(), (std::vector<std::string>{played("data//sound//game//game_level_complete_0"),
                                                               played("data//sound//game//game_level_complete")}));
}

// A completion that is not allowed yet is put off and not lost. Once it is allowed, one step
// handles it and the next makes sure that the pushed screen is in place.
TEST_F(GameScreenThreads, ACompletionWaitsWhileItIsNotAllowed)
{
    play(core::LevelID(0, 0, 0));
    desktop()->set_complete_allowed(false);
    mission().complete();
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_EQ(kept(gui::node_level_complete), 0);
    desktop()->set_complete_allowed(true);
    step();
    step();
    EXPECT_EQ(kept(gui::node_level_complete), 1);
}

TEST_F(GameScreenThreads, AFailureWaitsForTheGameCursorAndIsHandledOnce)
{
    play(core::LevelID(0, 0, 0));
    player->set_carry_over(true);
    // Values other than zero, so that the reset made by the failure can be seen.
    player->mode_records[player->game_mode].counters = {1, 2, 3};
    int failed = 0;
    game->set_finish_callback([&failed] { ++failed; });

    // While the game cursor is off, the failure changes nothing: the callback is not called and
    // the carried values stay. The first step after it is on again does all of it at once:
    // callback, cleared flag, counters and sound.
    desktop()->set_game_cursor_mode(false);
    mission().fail();
    step();
    step();
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(player->has_carry_over());

    desktop()->set_game_cursor_mode(true);
    step();
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(player->has_carry_over());
    EXPECT_EQ(player->mode_records[player->game_mode].counters, (std::array<std::uint32_t, 3>{0, 0, 0}));
    EXPECT_EQ(sounds->take_played(), std::vector<std::string>{played("data//sound//game//game_level_failed")});
    step();
    EXPECT_EQ(screen_name(system()->top_screen()), gui::node_mission_failed);
    EXPECT_TRUE(desktop()->is_game_paused());
    // The mission stays failed during these steps, so the count shows that its end is not handled
    // afresh in each one.
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_EQ(failed, 1);

    // Restart leaves the level: the failed screen and the game screen go.
    game->on_mission_failed_button(0);
    step();
    EXPECT_EQ(system()->top_screen(), controller().main_menu_slot());
    EXPECT_FALSE(desktop()->game().started());
}

TEST_F(GameScreenThreads, LosingTheFocusOnTopOpensOnePauseScreen)
{
    play(core::LevelID(0, 0, 0));
    system()->set_app_inactive();
    step();
    step();
    EXPECT_EQ(screen_name(system()->top_screen()), gui::node_game_pause);
    // The screen itself is kept and compared at the end, because a second pause screen would have
    // the same name.
    nelvo::screens::Screen* pause = system()->top_screen();
    // Lost again without regaining it, and then under the pause screen.
    system()->set_app_inactive();
    step();
    system()->set_app_active();
    step();
    system()->set_app_inactive();
    step();
    step();
    EXPECT_EQ(system()->top_screen(), pause);
    desktop()->resume_game();
    EXPECT_FALSE(desktop()->is_game_paused());
}

// Button 2 of the break menu opens the options and button 1 goes back to play. The game stays
// paused while the options are open, and both ways back must resume it as well as take the screens
// away.
TEST_F(GameScreenThreads, TheOptionsOfTheBreakMenuCloseBackToThePlayingLevel)
{
    play(core::LevelID(0, 0, 0));
    game->on_break();
    step();
    EXPECT_EQ(screen_name(system()->top_screen()), gui::node_game_break);
    game->on_break();  // ignored while the break menu is on top
    step();
    game->on_break_button(2);
    step();
    EXPECT_EQ(screen_name(system()->top_screen()), gui::node_options);
    EXPECT_TRUE(desktop()->is_game_paused());
    // The closing is reported to the screen directly, as the options screen's own controls are not
    // part of this test.
    game->impl().on_options_closed(1);
    step();
    EXPECT_EQ(system()->top_screen(), game.get());
    EXPECT_FALSE(desktop()->is_game_paused());

    game->on_break();
    step();
    game->on_break_button(1);
    step();
    EXPECT_EQ(system()->top_screen(), game.get());
    EXPECT_FALSE(desktop()->is_game_paused());
}

TEST_F(GameScreenThreads, LeavingThroughTheBreakMenuSavesBeforeTheGameIsClearedAndPopsThreeScreens)
{
    play(core::LevelID(0, 0, 0));
    std::vector<bool> started_at_save;
    gui::GameDesktop* level = desktop();
    // The observer notes whether the game was still running at the moment of the save. A save made
    // after the clearing would record false, and a second save would add another entry.
    level->set_autosave_observer_for_testing(
        [level, &started_at_save] { started_at_save.push_back(level->game().started()); });
    game->on_break();
    step();
    game->on_break_button(0);
    EXPECT_EQ(started_at_save, std::vector<bool>{true});
    // The observer writes to a list local to this test, and the desktop saves again when it is
    // destroyed, which may be after the list has gone. It is taken off for that reason.
    level->set_autosave_observer_for_testing(nullptr);
    EXPECT_FALSE(desktop()->game().started());
    step();
    EXPECT_EQ(system()->top_screen(), nullptr);
}

// A loading screen whose worker is stopped while the desktop still stands.
class RecordingLoadingScreen : public gui::LevelLoadingScreen {
public:
    RecordingLoadingScreen(gui::ScreenSystem* system, std::vector<std::string>& record, gui::GameScreen*& game)
        : LevelLoadingScreen(system, nullptr), m_record(record), m_game(game)
    {
    }
    // Only records the call, together with the number of renderers read from the desktop, and
    // stops no thread. A full count shows that the desktop had not begun to let go of its level.
    void terminate_loading_thread() override
    {
        m_record.push_back("terminate, " + std::to_string(m_game->desktop()->renderers().size()) + " renderers");
    }

private:
    std::vector<std::string>& m_record;
    gui::GameScreen*& m_game;
};

TEST_F(GameScreenThreads, TheLoadingThreadStopsBeforeTheDesktopGoes)
{
    play(core::LevelID(0, 0, 0));
    const std::size_t renderers = desktop()->renderers().size();
    std::vector<std::string> record;
    gui::GameScreen* raw = game.get();
    controller().push_modal_screen(std::make_shared<RecordingLoadingScreen>(system(), record, raw));
    desktop()->set_autosave_observer_for_testing([&record] { record.push_back("autosave"); });
    // The fixture's pointer is moved out and the controller's share removed, so the reset below
    // destroys the screen at a known point. The raw pointer remains for the loading screen, which
    // reads the desktop during that destruction.
    std::shared_ptr<gui::GameScreen> last = std::move(game);
    controller().kept_screens().remove(last);
    last.reset();
    // The loading stops first, with all renderers present. Then come two autosaves, one from the
    // screen and one from the desktop as each goes.
    EXPECT_EQ(record, (std::vector<std::string>{"terminate, " + std::to_string(renderers) + " renderers", "autosave",
                                                "autosave"}));
}

TEST_F(GameScreenThreads, ChangingAnObjectReplacesOnlyItsRenderer)
{
    play(core::LevelID(0, 0, 0));
    // A copy, not a reference: the list is compared with its own state after the change.
    const gui::GameDesktop::Renderers before = desktop()->renderers();
    ASSERT_GE(before.size(), 2u);
    std::shared_ptr<logic::Obj> changed = before.front()->obj().lock();
    ASSERT_NE(changed, nullptr);

    desktop()->on_obj_changed(changed.get());
    const gui::GameDesktop::Renderers& after = desktop()->renderers();
    ASSERT_EQ(after.size(), before.size());
    // The old renderer leaves the front, the others move down one place as the same objects, and
    // the new one joins at the back: a, b, c becomes b, c and a new a.
    EXPECT_TRUE(std::equal(std::next(before.begin()), before.end(), after.begin()));
    EXPECT_EQ(after.back()->obj().lock(), changed);
    EXPECT_NE(after.back(), before.front());
    EXPECT_EQ(desktop()->renderer_of(changed.get()), after.back());

    // An object without renderer: nothing changes, and it has no shape.
    logic::StaticObj stranger;
    desktop()->on_obj_changed(&stranger);
    EXPECT_EQ(desktop()->renderers().size(), before.size());
    // Caught by hand and not with a throw macro, because the text of the exception is checked too.
    try {
        desktop()->obj_shape_function(&stranger);
        ADD_FAILURE() << "a shape for an object without renderer";
    } catch (const nelvo::Exception& error) {
        EXPECT_STREQ(error.what(), "Can not find Renderer for MaterialObj");
    }
    auto* material = dynamic_cast<logic::MaterialObj*>(changed.get());
    ASSERT_NE(material, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<gui::ObjShape>(desktop()->obj_shape_function(material)), nullptr);
}

TEST_F(GameScreenThreads, TheDifferencesCursorMirrorsThePointerIntoTheOtherWindow)
{
    // Two windows side by side, 400 pixels wide.
    play(core::LevelID(0, 0, 0), "data/logic/levels/search_differences_1");
    struct Case {
        int x, y;
        bool active;
        logic::Point mirror;
    };
    const Case cases[] = {
        {100, 50, true, {500, 50}},
        {650, 300, true, {250, 300}},
        {100, 650, false, {0, 0}},
    };
    // One cursor serves all the rows. It is made before the pointer moves, so it must look up the
    // position when asked and not when created.
    gui::DifferencesCursor cursor(desktop());
    // The mirror point moves by one window's width and keeps its height: x 100 becomes 500 in the
    // right window, and x 650 becomes 250 in the left. At y 650 the pointer is below both windows,
    // so the cursor is inactive and its point is zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        system()->dispatch_input(0x200, 0, c.x | (c.y << 16));
        EXPECT_EQ(cursor.active(), c.active);
        EXPECT_EQ(cursor.mirror_point(), c.mirror);
    }
}

TEST_F(GameScreenThreads, TheDifferencesCursorDrawsTheCurrentPictureAtTheMirrorPoint)
{
    play(core::LevelID(0, 0, 0), "data/logic/levels/search_differences_1");
    nelvo::brannoc::CursorManager& cursors = system()->cursor_manager();
    cursors.load_all();
    const std::shared_ptr<Vivra::Image> picture = cursors.current_image();
    ASSERT_NE(picture, nullptr);
    const nelvo::math::Point2<int> hot = cursors.current_hot_spot();
    // Every call draws with a new cursor onto a new recording picture, so the number of draw calls
    // and the place returned belong to that one pointer position.
    const auto drawn = [&](int x, int y) {
        system()->dispatch_input(0x200, 0, x | (y << 16));
        testing_support::RecordingImage target(800, 600, "screen");
        Vivra::Graphics g(&target);
        gui::DifferencesCursor cursor(desktop());
        cursor.draw(&g);
        return std::make_pair(target.calls.size(), cursor.drawn_at());
    };
    // The pointer at (100, 50) of the left window: its picture at (500, 50)
    // less the hot spot; outside both windows, none.
    const auto inside = drawn(100, 50);
    EXPECT_EQ(inside.first, 1u);
    ASSERT_TRUE(inside.second.has_value());
    EXPECT_EQ(inside.second->x, 500 - hot.x);
    EXPECT_EQ(inside.second->y, 50 - hot.y);
    const auto outside = drawn(100, 650);
    EXPECT_EQ(outside.first, 0u);
    EXPECT_FALSE(outside.second.has_value());
    // Nor while a ghost is chased.
    desktop()->set_game_cursor_mode(false);
    EXPECT_EQ(drawn(100, 50).first, 0u);
    desktop()->set_game_cursor_mode(true);
}

TEST_F(GameScreenThreads, NoLessonShowsWhileTheLevelIsEdited)
{
    // A player taught everything but the tip, whose lesson comes 10 s of
    // play after the level's objects are ready: while the level is edited
    // it does not come, however long the editing lasts.
    auto bea = std::make_shared<core::Profile>("Bea");
    session().profiles().add_profile(bea);
    session().set_current_profile(bea);
    core::CampaignPlayer& learner = *bea->campaign_player();
    learner.group_state.num_fouls = 5;
    // Lesson 11 is the only one left untaught, so an empty screen that appears can come from no
    // other lesson.
    for (std::uint32_t id = 0; id <= testing_support::last_lesson_id; ++id)
        if (id != 11)
            learner.set_lesson_taught(id);
    play(core::LevelID(0, 0, 0));
    logic::Game& level = desktop()->game();
    level.set_editing(1);
    for (int i = 0; i < 20 * 30; ++i)
        step();
    // 600 steps are 19.8 s. The clock is checked because a game that stood still while edited
    // would show no lesson either, and the count below would then prove nothing.
    EXPECT_GT(level.time(), 15.0f);
    EXPECT_EQ(kept("menu/empty_screen"), 0);

    // Back to play, the tip lesson comes once 10 s have passed.
    level.set_editing(0);
    // Stops as soon as the lesson is there. The limit of 341 steps is about 11.2 s, a little more
    // than the 10 s the lesson waits.
    for (int i = 0; i < 11 * 31 && kept("menu/empty_screen") == 0; ++i)
        step();
    EXPECT_EQ(kept("menu/empty_screen"), 1);
}

TEST(DarkeningFile, FromTheLevelDescriptionInsideTheImagesFolder)
{
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir.path() + "/log.txt");
    struct Case {
        const char* element;
        const char* expected;
        bool warns;
    };
    const Case cases[] = {
        {"<darkening file_name=\"dark1\"/>", "data/gui/images/dark1", false},
        {"", "", false},
        {"<darkening file_name=\"../x\"/>", "", true},
        {"<darkening file_name=\"/etc/x\"/>", "", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const std::string level = dir.path() + "/level" + std::to_string(n++);
        std::ofstream(level + ".xml") << "<root><level>" << c.element << "</level></root>";
        // The log is shared by all rows, so its length is noted first and only the text added by
        // this row is looked at.
        const std::size_t logged = log.text().size();
        // A plain name is put behind the images folder. A name that climbs out of the folder or
        // starts at the root gives an empty result and a warning naming the description, while a
        // level without the element gives the empty result silently.
        EXPECT_EQ(gui::darkening_file_of(level), c.expected);
        const std::string warning = log.text().substr(logged);
        EXPECT_EQ(warning.find(level + ".xml") != std::string::npos, c.warns) << warning;
    }
    // A level with no description at all gives an empty name too, and does not throw.
    EXPECT_EQ(gui::darkening_file_of(dir.path() + "/missing"), "");
}

} // namespace

} // namespace game_screen_test
