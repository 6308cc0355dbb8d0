// The game's application started under the dummy video driver over a copy of
// the demo content: the start sequence to the main menu, and the
// close requests. The display and the music are the tests' fakes.
#include "gui/game_app.h"

#include "gui/shell/best_results_screen.h"
#include "gui/shell/main_menu_screen.h"
#include "gui/config_keys.h"
#include "gui/data_folder.h"
#include "gui/common/cursor_manager.h"
#include "gui/scene/game_screen.h"
#include "gui/shell/logo_screen.h"
#include "gui/shell/loading_screen.h"
#include "gui/common/modal_screens.h"
#include "gui/shell/options_screen.h"
#include "gui/shell/player_screens.h"
#include "gui/shell/select_game_mode_screen.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/skin.h"
#include "support/config_guard.h"
#include "support/game_app_fixture.h"
#include "support/env_guard.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/wrapper_test_app.h"

#include "engine/util/Folders.h"
#include "engine/display/D3DTester.h"
#include "engine/display/DDInterface.h"
#include "platform/message_box.h"
#include "platform/time.h"
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace game_app_test {

namespace {

using nelvo::brannoc::GameApp;
namespace gui = nelvo::brannoc::gui;

using testing_support::GameAppStart;
using testing_support::TestGameApp;

TEST_F(GameAppStart, LogoThenLoadingThenMainMenu)
{
    app->Initialize();
    add_player();
    EXPECT_EQ(app->fill_table_calls, 1);
    EXPECT_EQ(nelvo::brannoc::data_folder(), "data/");
    EXPECT_EQ(app->menu_playlist().list_file(), "data/music/playlist.txt");
    EXPECT_FALSE(system()->controller_started());

    app_config.set("debug/@skip_logo", true, nelvo::brannoc::gui::g_skip_logo);
    frame();   // the controller starts and queues the logo
    ASSERT_NE(gui::logo_screen(), nullptr);
    frame();   // the skipped logo pops itself, the loading screen is queued
    frame();   // the loading screen loads and completes
    frame();   // it pops itself, the main menu is queued
    frame();
    EXPECT_EQ(gui::logo_screen(), nullptr);
    ASSERT_NE(controller().main_menu_slot(), nullptr);
    EXPECT_EQ(system()->top_screen(), controller().main_menu_slot());
    EXPECT_FALSE(app->need_exit());

    EXPECT_EQ(app->sleeps.back(), 0u);
    app->set_low_cpu(1);
    frame();
    EXPECT_EQ(app->sleeps.back(), 10u);
}

// A value that does not convert, in the program's configuration or in the
// player's, costs only that value: the game starts to its main menu, the log
// names the file and the key, and the player's other settings stay.
TEST_F(GameAppStart, ABadConfigurationValueNamesItsKeyAndTheGameStarts)
{
    testing_support::TempDir logs;
    testing_support::LogCapture log(logs / "log.txt");
    const std::string header = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n";
    const std::string program_file = app->application_config_path();
    const std::string user_file = app->user_config_path();
    std::ofstream(program_file) << header
                                << "  <data path=\"Data/\" music_playlist=\"Data/Music/playlist.txt\"/>\n"
                                   "  <loading_screen close_auto=\"true\" loading_tick=\"10\"/>\n"
                                   "  <game camera_speed=\"100px\"/>\n</root>\n";
    std::filesystem::create_directories(std::filesystem::path(user_file).parent_path());
    std::ofstream(user_file) << header << "  <screen full_screen=\"false\"/>\n  <sound volume=\"30%\"/>\n</root>\n";

    start_to_main_menu();
    EXPECT_EQ(log.count("Configuration file '" + program_file +
                        "': game/@camera_speed = \"100px\" does not convert to float; the default \"100\" is used\n"),
              1u)
        << log.text();
    EXPECT_EQ(log.count("Configuration file '" + user_file +
                        "': sound/@volume = \"30%\" does not convert to int; the default \"50\" is used\n"),
              1u)
        << log.text();
    EXPECT_FALSE(nelvo::brannoc::g_full_screen.value());
    EXPECT_EQ(nelvo::brannoc::g_sound_volume.value(), 50);

    app.reset();
    nelvo::brisko::Config saved;
    ASSERT_TRUE(saved.load(user_file));
    EXPECT_FALSE(saved.get("screen/@full_screen", true));
    EXPECT_EQ(saved.get("sound/@volume", 0), 50);
}

TEST_F(GameAppStart, TheUserConfigurationKeepsAccelerationOnlyWhereTheDisplayCanAccelerate)
{
    struct Case {
        const char* failure;
        bool accelerated;
    };
    const std::vector<Case> cases = {
        {"", true},
        {"No 3D device.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        testing_support::ConfigGuard user(nelvo::brisko::user_config());
        user.set("screen/@acceleration_3d", true, nelvo::brannoc::g_acceleration_3d);
        platform::ResetWindowsForTesting();
        app = std::make_unique<TestGameApp>(trace);
        app->acceleration_verdict = c.failure;
        app->Initialize();
        EXPECT_EQ(nelvo::brisko::user_config().get("screen/@acceleration_3d", !c.accelerated), c.accelerated);
        app.reset();
        nelvo::brisko::destroy_common_skin();
    }
}

TEST_F(GameAppStart, TheStartUpModeIsNoSwitchTheExitAsksAbout)
{
    // The options ask for acceleration and the display starts without it:
    // taking that mode at start is no switch made during the session, so the
    // exit does not ask whether to keep it, even when the 3D test left a
    // warning (a switch during the session still asks; the engine's settings
    // tests cover that).
    std::vector<std::string> asked;
    const platform::MessageBoxSink previous = platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& r) {
        asked.push_back(r.text);
        return platform::IDYES;
    });
    testing_support::ConfigGuard user(nelvo::brisko::user_config());
    user.set("screen/@acceleration_3d", true, nelvo::brannoc::g_acceleration_3d);
    platform::ResetWindowsForTesting();
    app = std::make_unique<TestGameApp>(trace);
    app->acceleration_verdict = "";
    app->Initialize();
    ASSERT_NE(app->display, nullptr);
    ASSERT_NE(app->display->d3dTester, nullptr);
    app->display->d3dTester->warning = "Unsupported video card: test";
    EXPECT_TRUE(app->display->is3D);
    EXPECT_FALSE(app->accelerationSwitched);
    app.reset();
    nelvo::brisko::destroy_common_skin();
    EXPECT_EQ(asked, std::vector<std::string>{});
    platform::SetMessageBoxSink(previous);
}

// XDG_DATA_HOME naming a file leaves no per-user folder: the game still
// starts, tells the player once that nothing will be kept, and writes no
// player's record anywhere, least of all in the program folder it runs in.
TEST_F(GameAppStart, WithoutAPerUserFolderThePlayerIsToldAndNothingLandsInTheProgramFolder)
{
    std::vector<platform::MessageBoxRequest> shown;
    const platform::MessageBoxSink previous = platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& r) {
        shown.push_back(r);
        return platform::IDOK;
    });
    struct SinkBack {
        const platform::MessageBoxSink& sink;
        ~SinkBack() { platform::SetMessageBoxSink(sink); }
    } sink_back{previous};
    app.reset();
    nelvo::brisko::destroy_common_skin();
    testing_support::TempDir place;
    const std::string file = place / "data home";
    std::ofstream(file) << "not a folder";
    testing_support::EnvGuard env;
    env.set("XDG_DATA_HOME", file);
    Vivra::ResetAppDataFolderForTesting();
    platform::ResetWindowsForTesting();
    app = std::make_unique<TestGameApp>(trace);
    EXPECT_EQ(app->stats_file_path(), "");

    start_to_main_menu();   // makes the player "Ann", which saves the list
    app.reset();
    nelvo::brisko::destroy_common_skin();
    Vivra::ResetAppDataFolderForTesting();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Brannoc");
    EXPECT_EQ(shown[0].text, "The per-user data folder '" + file + "/Varnholt/Brannoc/demo' cannot be made ('" +
                                 file + "' is not a folder): the players' records are not saved.");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(state.program.path()))
        EXPECT_NE(entry.path().filename(), "saves") << entry.path();
    EXPECT_EQ(std::filesystem::file_size(file), 12u);
}

TEST_F(GameAppStart, TheMenuPlaylistPlaysInOrderAndTheSameListAgainKeepsItPlaying)
{
    app->Initialize();
    std::ifstream list(app->menu_playlist().list_file());
    std::string first;
    std::getline(list, first);
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(app->music, (std::vector<std::string>{"load " + first, "fade in"}));

    app->music.clear();
    app->set_menu_playlist(nelvo::brannoc::g_music_playlist.value(), false);
    frame();
    frame();
    EXPECT_EQ(app->music, std::vector<std::string>{});
}

// Rewrites the line of file that holds from into to ("" drops the line).
void replace_line(const std::filesystem::path& file, const std::string& from, const std::string& to)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file;
    const std::size_t begin = text.rfind('\n', at) + 1;
    const std::size_t end = text.find('\n', at) + 1;
    text.replace(begin, end - begin, to.empty() ? "" : to + "\n");
    std::ofstream(file, std::ios::binary) << text;
}

TEST_F(GameAppStart, TheWindowTitleIsTheTextsWindowNameOrItsKey)
{
    struct Case {
        const char* line;
        std::u16string title;
    };
    const std::vector<Case> cases = {
        {"  <window_name>V\xc3\xa4rnholt Manor</window_name>", u"V\u00e4rnholt Manor"},
        {"", u"menu/window_name"},
    };
    app.reset();
    const std::string program = state.program.path();
    const std::filesystem::path texts = std::filesystem::path(program) / "data" / "en.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        replace_line(texts, "<window_name>", c.line);
        platform::ResetWindowsForTesting();
        std::u16string title;
        const int status = nelvo::brannoc::run_game([&]() -> std::unique_ptr<GameApp> {
            std::filesystem::current_path(program);
            auto made = std::make_unique<TestGameApp>(trace);
            TestGameApp* raw = made.get();
            made->on_run = [raw, &title] { title = platform::GetWindowTextW(raw->mainWindow); };
            return made;
        });
        std::filesystem::current_path(program);
        nelvo::brisko::destroy_common_skin();
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(title == c.title) << std::string(title.begin(), title.end());
    }
}

TEST_F(GameAppStart, CloseRequests)
{
    start_to_main_menu();
    ASSERT_EQ(system()->top_screen(), controller().main_menu_slot());

    // Two requests before one step: one question.
    EXPECT_FALSE(app->on_close_request());
    gui::BasicScreen* question = controller().confirm_close_slot();
    ASSERT_NE(question, nullptr);
    EXPECT_FALSE(app->on_close_request());
    EXPECT_EQ(controller().confirm_close_slot(), question);
    frame();
    EXPECT_EQ(system()->top_screen(), question);
    EXPECT_FALSE(app->on_close_request());
    EXPECT_EQ(controller().confirm_close_slot(), question);

    // Escape keeps the game; Enter ends it.
    until_shown();
    key(0x1B);
    frame();
    EXPECT_EQ(system()->top_screen(), controller().main_menu_slot());
    EXPECT_FALSE(app->exit_confirmed());
    EXPECT_FALSE(app->on_close_request());
    until_shown();
    key(0x0D);
    EXPECT_TRUE(app->exit_confirmed());
    EXPECT_TRUE(app->need_exit());
}

TEST_F(GameAppStart, ACloseRequestOverALevelPausesItAndARefusalResumesIt)
{
    start_to_main_menu();
    std::shared_ptr<gui::GameScreen> game = controller().create_game_screen(gui::LevelRef("data/logic/levels/by_title_1"));
    system()->push_screen(game.get());
    frame();
    ASSERT_EQ(system()->top_screen(), game.get());

    EXPECT_FALSE(app->on_close_request());
    EXPECT_FALSE(app->on_close_request());
    EXPECT_TRUE(game->desktop()->is_game_paused());
    until_shown();
    key(0x1B);
    EXPECT_FALSE(game->desktop()->is_game_paused());
}

// The completion box of a level or of a lock's mini-game: a player who ends
// the program there keeps what they won. Enter on the question runs the box's
// Continue once before the end; Escape leaves the box waiting.
TEST_F(GameAppStart, EndingOverACompletionBoxRunsItsContinueOnce)
{
    start_to_main_menu();
    int continued = 0;
    std::shared_ptr<gui::LevelCompleteScreen> done = gui::LevelCompleteScreen::create(system(), [&] {
        ++continued;
        system()->pop_screen();
    });
    controller().push_modal_screen(done);
    frame();
    ASSERT_EQ(system()->top_screen(), done.get());

    EXPECT_FALSE(app->on_close_request());
    until_shown();
    key(0x1B);
    frame();
    EXPECT_EQ(continued, 0);
    EXPECT_EQ(system()->top_screen(), done.get());
    EXPECT_FALSE(app->exit_confirmed());

    EXPECT_FALSE(app->on_close_request());
    until_shown();
    key(0x0D);
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(app->exit_confirmed());
    done->finish();
    EXPECT_EQ(continued, 1);
}

TEST_F(GameAppStart, WithoutAScreenSystemOrOverTheLoadingScreenTheWindowClosesAtOnce)
{
    EXPECT_TRUE(app->on_close_request());
    app->Initialize();
    app_config.set("debug/@skip_logo", true, nelvo::brannoc::gui::g_skip_logo);
    frame();
    frame();   // the boot loading screen is queued
    frame();   // and on top, its pop queued
    EXPECT_EQ(system()->top_screen(), controller().loading_slot());
    EXPECT_TRUE(app->on_close_request());
}

TEST_F(GameAppStart, OverTheLogoTheWindowClosesAtOnceWithoutAQuestion)
{
    app->Initialize();
    frame();
    frame();
    ASSERT_NE(gui::logo_screen(), nullptr);
    ASSERT_EQ(system()->top_screen(), gui::logo_screen());
    EXPECT_TRUE(app->on_close_request());
    EXPECT_EQ(controller().confirm_close_slot(), nullptr);
}

// Before the first step nothing is on top, and the question's fonts are not
// loaded: asking it threw and ended the program. Until the boot loading has
// made the main menu, every request closes the window at once.
TEST_F(GameAppStart, BeforeTheMainMenuIsMadeTheWindowClosesAtOnceEvenOverAnEmptyStack)
{
    app->Initialize();
    app_config.set("debug/@skip_logo", true, nelvo::brannoc::gui::g_skip_logo);
    ASSERT_EQ(system()->top_screen(), nullptr);
    EXPECT_TRUE(app->on_close_request());
    for (int step = 0; step < 10 && !controller().main_menu_slot(); ++step) {
        frame();
        if (!controller().main_menu_slot()) {
            EXPECT_TRUE(app->on_close_request()) << "step " << step;
        }
    }
    EXPECT_EQ(controller().confirm_close_slot(), nullptr);
    ASSERT_NE(controller().main_menu_slot(), nullptr);
}

TEST_F(GameAppStart, AnAccessorReplacesItsScreenAlsoWhileQueuedOrStacked)
{
    start_to_main_menu();
    gui::BasicScreen* menu = controller().main_menu_slot();
    // Queued, then replaced before the step: the stack drops the push.
    system()->push_modal_screen(controller().options_screen());
    gui::OptionsScreen* options = controller().options_screen();
    frame();
    EXPECT_EQ(system()->top_screen(), menu);
    // Stacked, then replaced: the destroyed screen leaves the stack.
    system()->push_modal_screen(options);
    frame();
    EXPECT_EQ(system()->top_screen(), options);
    controller().options_screen();
    frame();
    EXPECT_FALSE(system()->has_screen(options));
    EXPECT_TRUE(system()->has_screen(menu));
}

TEST_F(GameAppStart, AKeptScreenIsReleasedInTheFrameOfItsPop)
{
    start_to_main_menu();
    auto kept = std::make_shared<gui::BasicScreen>(system(), "menu/credits");
    std::weak_ptr<gui::BasicScreen> watch = kept;
    controller().push_screen(std::move(kept));
    frame();
    EXPECT_FALSE(watch.expired());
    system()->pop_screen();
    frame();
    EXPECT_TRUE(watch.expired());
}

// Writes its name when the last callback holding it goes, which is when the
// screen that keeps the callback is destroyed.
class DeathNote {
public:
    DeathNote(std::string name, std::vector<std::string>& deaths) : m_name(std::move(name)), m_deaths(deaths) {}
    ~DeathNote() { m_deaths.push_back(m_name); }

private:
    std::string m_name;
    std::vector<std::string>& m_deaths;
};

// A screen pushed through the controller that keeps a callback, as the
// screens it pushes do.
class KeptScreen : public gui::BasicScreen {
public:
    using gui::BasicScreen::BasicScreen;
    std::function<void()> callback;
};

// Hangs note on a callback the screen keeps.
void hold_note(KeptScreen* screen, std::shared_ptr<DeathNote> note)
{
    screen->callback = [note] {};
}
void hold_note(gui::LoadingScreen* screen, std::shared_ptr<DeathNote> note)
{
    screen->set_on_complete([note] {});
}
void hold_note(gui::NewPlayerScreen* screen, std::shared_ptr<DeathNote> note)
{
    screen->set_on_result([note](const std::string&) {});
}
// The list's callback: the screen has none of its own.
void hold_note(gui::SelectPlayerScreen* screen, std::shared_ptr<DeathNote> note)
{
    screen->list().set_on_select([note](int) {});
}
void hold_note(gui::GamePauseScreen* screen, std::shared_ptr<DeathNote> note)
{
    screen->set_on_close([note] {});
}
void hold_note(gui::BestResultsScreen* screen, std::shared_ptr<DeathNote> note)
{
    screen->clear_button().set_action([note] {});
}
void hold_note(gui::MainMenuScreen* screen, std::shared_ptr<DeathNote> note)
{
    screen->logoff_button().set_action([note] {});
}
void hold_note(gui::CampaignScreen* screen, std::shared_ptr<DeathNote> note)
{
    screen->back_button().set_action([note] {});
}
template <class Screen>
void hold_note(Screen* screen, std::shared_ptr<DeathNote> note)
{
    screen->set_on_button([note](auto...) {});
}

TEST_F(GameAppStart, TheControllersScreensGoKeptFirstThenSelectGameModeThenTheSlotsFromLastToFirst)
{
    start_to_main_menu();
    std::vector<std::string> deaths;
    const auto note = [&deaths](auto* screen, const char* name) {
        hold_note(screen, std::make_shared<DeathNote>(name, deaths));
    };
    gui::SessionControllerBase& c = controller();
    auto kept = std::make_shared<KeptScreen>(system(), "menu/credits");
    note(kept.get(), "kept");
    c.push_screen(std::move(kept));
    note(c.loading_screen("menu/loading", true), "loading");
    note(c.main_menu_screen(), "main menu");
    note(c.new_player_screen(true), "new player");
    note(c.select_player_screen(), "select player");
    note(c.options_screen(), "options");
    note(c.confirm_remove_player_screen("Ann"), "confirm remove player");
    note(c.game_break_screen(), "game break");
    note(c.game_pause_screen(), "game pause");
    note(c.select_game_mode_screen(), "select game mode");
    note(c.mission_failed_screen(), "mission failed");
    note(c.lose_life_screen(), "lose life");
    note(c.best_results_screen(), "best results");
    note(c.campaign_screen(false, false), "campaign");
    note(c.continue_saved_game_screen(), "continue saved game");
    note(c.confirm_remove_results_screen(), "confirm remove results");
    note(c.confirm_close_game_screen(), "confirm close game");
    ASSERT_TRUE(deaths.empty());

    app.reset();
    EXPECT_EQ(deaths, (std::vector<std::string>{
                          "kept", "select game mode", "confirm close game", "confirm remove results",
                          "continue saved game", "campaign", "best results", "lose life", "mission failed",
                          "game pause", "game break", "confirm remove player", "options", "select player",
                          "new player", "main menu", "loading"}));
}

// A cursor manager switched on and off by the test.
class SwitchedCursors : public nelvo::brannoc::CursorManager {
public:
    explicit SwitchedCursors(bool& on) : m_on(on) {}
    bool enabled() const override { return m_on; }

private:
    bool& m_on;
};

// The display counter without changing it.
int show_count()
{
    const int count = platform::ShowCursor(true) - 1;
    platform::ShowCursor(false);
    return count;
}

// The pointer moves to (x, y) of the window at the next frame.
void pointer_into_window(const Vivra::VivraAppBase& app, int x = 10, int y = 10)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = platform::SdlWindowId(app.mainWindow);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

TEST_F(GameAppStart, TheSystemPointerIsHiddenOverTheWindowOnlyWhileCustomCursorsDraw)
{
    app->Initialize();
    bool on = false;
    system()->set_cursor_manager_for_testing(std::make_unique<SwitchedCursors>(on));
    run_to_main_menu();
    const int start = show_count();
    pointer_into_window(*app);
    frame();
    EXPECT_EQ(show_count(), start);
    on = true;
    frame();
    frame();
    EXPECT_EQ(show_count(), start - 1);   // hidden once, not once a frame
    on = false;
    frame();
    frame();
    EXPECT_EQ(show_count(), start);
}

// Full screen on a desktop wider than the game, the picture stands between
// black bars inside the window and the game draws its pointer only on the
// picture: over a bar the system pointer shows, or the player would see none.
TEST_F(GameAppStart, OverTheBarsBesideTheFullScreenPictureTheSystemPointerShows)
{
    app->Initialize();
    bool on = true;
    system()->set_cursor_manager_for_testing(std::make_unique<SwitchedCursors>(on));
    run_to_main_menu();
    // The picture 240 pixels in from the left, as on a 1280 x 600 desktop
    // (the test's client area is the game's 800 x 600, cut at its right).
    ASSERT_NE(app->display, nullptr);
    const Vivra::IntRect picture = app->display->presentationRect;
    app->display->presentationRect = Vivra::IntRect(240, 0, 800, 600);
    pointer_into_window(*app, 500, 300);
    frame();
    const int hidden = show_count();
    struct Case {
        int x, y;
        bool shown;
    };
    const Case cases[] = {{239, 300, true}, {240, 300, false}, {500, 0, false}, {10, 10, true}, {600, 599, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        pointer_into_window(*app, c.x, c.y);
        frame();
        EXPECT_EQ(show_count(), c.shown ? hidden + 1 : hidden);
    }
    app->display->presentationRect = picture;
}

// From an empty per-user folder the custom cursors are on: the registered
// setting puts its default into the user tree, and the first frame after the
// loading screen draws the game's pointer with the system one hidden.
TEST_F(GameAppStart, AFreshStartShowsTheGamesCursorsFromTheFirstFrameAfterLoading)
{
    app->Initialize();
    const int start = show_count();
    pointer_into_window(*app);
    EXPECT_FALSE(system()->cursor_manager().enabled());
    run_to_main_menu();
    EXPECT_TRUE(nelvo::brisko::user_config().get("screen/@custom_cursors", false));
    EXPECT_TRUE(system()->cursor_manager().enabled());
    EXPECT_NE(system()->cursor_manager().current_image(), nullptr);
    EXPECT_EQ(show_count(), start - 1);
}

} // namespace

} // namespace game_app_test
