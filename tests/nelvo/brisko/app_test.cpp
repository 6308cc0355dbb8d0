// The toolkit's application: the fixed-step tick on the fake clock, window
// input through the engine's pump and the wrapper's procedure, hover
// tracking, closing, and the developer keys. Events are pushed into SDL's
// queue (dummy video driver) as a player's would arrive.
#include "nelvo/brisko/app.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/path_manager.h"
#include "nelvo/brisko/property_managers.h"
#include "nelvo/brisko/property_window.h"
#include "nelvo/brisko/registered/registered_values.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/brisko/visual_holders.h"
#include "support/files.h"
#include "support/font_folder.h"
#include "support/log_capture.h"
#include "support/recording_controls.h"
#include "support/test_app.h"
#include "support/wrapper_test_app.h"

#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget.h"
#include "platform/single_instance.h"
#include "platform/time.h"
#include "platform/window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace app_test {

using testing_support::ControlLog;
using testing_support::RecordingControl;
using testing_support::RecordingScreen;
using testing_support::WrapperTestApp;

namespace {

class WrapperApp : public testing::Test {
protected:
    WrapperApp() { platform::ResetWindowsForTesting(); }
    ~WrapperApp() override
    {
        controls_gone();
        app.reset();
        platform::ResetWindowsForTesting();
    }

    // Writes the application configuration file with value at key, as a
    // player's hand-edited file would hold it.
    template <class T>
    void configure(const std::string& key, const T& value)
    {
        nelvo::brisko::Config& tree = nelvo::brisko::app_config();
        tree.set(key, value);
        ASSERT_TRUE(std::filesystem::create_directories(state.program.path() + "/config") ||
                    std::filesystem::is_directory(state.program.path() + "/config"));
        ASSERT_TRUE(tree.save(app->application_config_path()));
    }
    void start()
    {
        app->Initialize();
        ASSERT_NE(app->mainWindow, nullptr);
        m_window = platform::SdlWindowId(app->mainWindow);
    }
    // One screen covering the window, with a recording control over its
    // left half, pushed and applied by the first step.
    void push_screen()
    {
        screen = std::make_unique<RecordingScreen>("S", events, app->system.get());
        screen->control()->set_dimensions({800, 600});
        control = std::make_unique<RecordingControl>("c", events, screen->control());
        control->set_dimensions({400, 600});
        app->system->push_screen(screen.get());
        iterate_at(clock.Milliseconds() + 33);
        events.clear();
    }
    void controls_gone()
    {
        control.reset();
        screen.reset();
    }
    void iterate_at(std::uint64_t milliseconds)
    {
        clock.Set(milliseconds);
        app->LoopIteration();
    }
    int steps() const { return int(std::count(app->log.begin(), app->log.end(), "calculate")); }

    void key(Uint32 type, SDL_Scancode code, SDL_Keycode sym)
    {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = m_window;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
    void move(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = m_window;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    void window_event(Uint8 which)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = m_window;
        e.window.event = which;
        SDL_PushEvent(&e);
    }

    platform::FakeClock clock{0};
    platform::ScopedClock use_clock{clock};
    testing_support::WrapperAppState state;
    testing_support::Trace trace;
    std::unique_ptr<WrapperTestApp> app = std::make_unique<WrapperTestApp>(trace);
    ControlLog events;
    std::unique_ptr<RecordingScreen> screen;
    std::unique_ptr<RecordingControl> control;

private:
    Uint32 m_window = 0;
};

} // namespace

TEST_F(WrapperApp, StepsOfWholeMillisecondsAtMostFivePerTick)
{
    EXPECT_EQ(app->step_time(), 10u);
    start();
    EXPECT_EQ(app->step_time(), 33u);

    iterate_at(10);   // 10 ms after the last accepted tick: nothing
    EXPECT_EQ(steps(), 0);
    iterate_at(35);   // one step, 2 ms kept
    EXPECT_EQ(steps(), 1);
    iterate_at(65);   // 2 + 30 < 33
    EXPECT_EQ(steps(), 1);
    iterate_at(66);   // 2 + 31 = 33
    EXPECT_EQ(steps(), 2);

    iterate_at(66 + 1000);   // a stall of a second: five steps, the rest dropped
    EXPECT_EQ(steps(), 7);
    iterate_at(66 + 1000 + 32);
    EXPECT_EQ(steps(), 7);
    iterate_at(66 + 1000 + 33);
    EXPECT_EQ(steps(), 8);
    EXPECT_EQ(std::count(app->log.begin(), app->log.end(), "Terminate"), 0);
}

TEST_F(WrapperApp, InTheBackgroundForMoreThanFiveSecondsEachIterationSleeps)
{
    start();
    app->active = true;
    iterate_at(10);   // active: the background clock stands
    app->active = false;
    iterate_at(20);   // it starts from 0 here
    iterate_at(5020);
    EXPECT_EQ(clock.Milliseconds(), 5020u);
    iterate_at(5021);
    EXPECT_EQ(clock.Milliseconds(), 5031u);   // slept 10 ms
    app->active = true;
    iterate_at(6000);
    EXPECT_EQ(clock.Milliseconds(), 6000u);
    app->active = false;   // a new spell in the background starts from 0
    iterate_at(6100);
    iterate_at(7000);
    EXPECT_EQ(clock.Milliseconds(), 7000u);
}

TEST_F(WrapperApp, StepLengthFromTheConfigurationAndABadOneReplaced)
{
    struct Case {
        float dt;
        std::uint64_t step;
        bool warned;
    };
    const Case cases[] = {
        {0.05f, 51u, false},
        {0.0f, 1u, false},
        {-1.0f, 33u, true},
        {1e30f, 33u, true},   // beyond counting in milliseconds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        testing_support::TempDir logs;
        testing_support::LogCapture log(logs.path() + "/log.txt");
        app.reset();
        platform::ResetWindowsForTesting();
        app = std::make_unique<WrapperTestApp>(trace);
        configure("app/@dt", c.dt);
        start();
        EXPECT_EQ(app->step_time(), c.step);
        EXPECT_EQ(log.text().find("app/@dt") != std::string::npos, c.warned) << log.text();
    }
}

TEST_F(WrapperApp, NeedExitEndsTheApplication)
{
    start();
    iterate_at(40);
    EXPECT_EQ(std::count(app->log.begin(), app->log.end(), "Terminate"), 0);
    app->exit_now = true;
    iterate_at(50);   // asked after every tick, step or not
    EXPECT_EQ(std::count(app->log.begin(), app->log.end(), "Terminate"), 1);
    EXPECT_TRUE(app->shutDown.load());
}

TEST_F(WrapperApp, KeysWithinOneStepArriveInOrderAtTheNextStep)
{
    start();
    push_screen();
    const std::uint64_t boundary = clock.Milliseconds();
    key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
    iterate_at(boundary + 10);   // queued, no step yet
    EXPECT_TRUE(events.empty());
    iterate_at(boundary + 33);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].rfind("c key 65", 0), 0u) << events[0];
    EXPECT_EQ(events[1].rfind("c key-up 65", 0), 0u) << events[1];
}

TEST_F(WrapperApp, InputWhileTheOverlayShowsIsLostNotDelayed)
{
    configure("app/@use_visual_property_holders", true);
    start();
    push_screen();
    ASSERT_NE(nelvo::brisko::visual_holders_manager(), nullptr);
    nelvo::brisko::visual_holders_manager()->show();
    key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    move(10, 10);
    iterate_at(clock.Milliseconds() + 33);
    nelvo::brisko::visual_holders_manager()->hide();
    iterate_at(clock.Milliseconds() + 33);
    EXPECT_TRUE(events.empty());
    // Once it is hidden, input flows again.
    key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
    iterate_at(clock.Milliseconds() + 33);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rfind("c key-up 65", 0), 0u) << events[0];
}

TEST_F(WrapperApp, WithoutAScreenSystemNothingIsQueuedAndStepsRun)
{
    app->with_screen_system = false;
    start();
    key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    iterate_at(100);
    iterate_at(200);
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(app->shutDown.load());
}

TEST_F(WrapperApp, ARefusedCloseKeepsTheWindow)
{
    start();
    app->allow_close = false;
    window_event(SDL_WINDOWEVENT_CLOSE);
    iterate_at(40);
    EXPECT_EQ(std::count(app->log.begin(), app->log.end(), "on_close_request"), 1);
    EXPECT_EQ(std::count(app->log.begin(), app->log.end(), "Terminate"), 0);
    EXPECT_FALSE(app->shutDown.load());
    EXPECT_TRUE(platform::IsWindow(app->mainWindow));

    app->allow_close = true;
    window_event(SDL_WINDOWEVENT_CLOSE);
    iterate_at(80);
    EXPECT_EQ(std::count(app->log.begin(), app->log.end(), "on_close_request"), 2);
    EXPECT_EQ(std::count(app->log.begin(), app->log.end(), "Terminate"), 1);
    EXPECT_TRUE(app->shutDown.load());
}

TEST_F(WrapperApp, HoverShowsTheTooltipAfterTheHoverTimeAndLeaveRearms)
{
    start();
    push_screen();
    auto tip = std::make_shared<RecordingControl>("tip", events);
    tip->set_dimensions({50, 20});
    control->set_tooltip(tip);

    const std::uint64_t moved = clock.Milliseconds();
    move(100, 100);
    iterate_at(moved);
    iterate_at(moved + 399);
    EXPECT_EQ(app->widgetManager->popup, nullptr);
    iterate_at(moved + 400);   // dispatched at once, not at a step
    EXPECT_EQ(app->widgetManager->popup, tip->widget());
    app->widgetManager->DismissPopup();

    // Leaving and coming back arms the hover again.
    window_event(SDL_WINDOWEVENT_LEAVE);
    iterate_at(moved + 500);
    move(120, 120);
    iterate_at(moved + 600);
    iterate_at(moved + 1000);
    EXPECT_EQ(app->widgetManager->popup, tip->widget());
    app->widgetManager->DismissPopup();
}

TEST_F(WrapperApp, CtrlHTogglesTheOverlayOnlyWhenItIsEnabled)
{
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        controls_gone();
        app.reset();
        platform::ResetWindowsForTesting();
        app = std::make_unique<WrapperTestApp>(trace);
        configure("app/@use_visual_property_holders", enabled);
        start();
        key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
        key(SDL_KEYDOWN, SDL_SCANCODE_H, SDLK_h);
        iterate_at(clock.Milliseconds() + 1);
        EXPECT_EQ(nelvo::brisko::visual_holders_shown(), enabled);
        // H without Ctrl does nothing.
        key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
        key(SDL_KEYUP, SDL_SCANCODE_H, SDLK_h);
        key(SDL_KEYDOWN, SDL_SCANCODE_H, SDLK_h);
        iterate_at(clock.Milliseconds() + 1);
        EXPECT_EQ(nelvo::brisko::visual_holders_shown(), enabled);
    }
    // Shown at exit: the overlay leaves the tree before the widgets are swept.
    ASSERT_TRUE(nelvo::brisko::visual_holders_shown());
    app.reset();
    EXPECT_EQ(nelvo::brisko::visual_holders_manager(), nullptr);
}

TEST_F(WrapperApp, WidgetsLeftAtExitAreFreedOnceAndOpenDialogsByTheEngine)
{
    // The dialog's fallback font comes from the test's fonts: the machine's
    // fontconfig set-up, once loaded, stays for the life of the process and
    // the leak check of the whole program would name it.
    testing_support::ScopedDejaVuFonts fonts;
    start();
    // A widget nobody owns any more, with a child: the sweep frees both (the
    // leak check would name them otherwise).
    auto* orphan = new Vivra::Widget();
    orphan->AttachChild(new Vivra::Widget());
    app->widgetManager->AttachChild(orphan);
    // An open engine dialog is the engine's to free (a second delete would
    // fail under the address sanitizer).
    ASSERT_NE(app->OpenDialog(7, false, u"header", u"body", u"footer", 0), nullptr);
    app.reset();
}

TEST_F(WrapperApp, ItsEndStopsThePlayingSoundsBeforeItsSoundManagerGoes)
{
    // A sound that keeps sounding stays in the list of playing sounds; left
    // there, the next application's first sound would visit an instance of a
    // deleted manager.
    struct Manager : Vivra::SoundManager {
        struct Instance : Vivra::SoundInstance {
            bool Start(bool, bool) override { return true; }
            bool IsSounding() override { return true; }
        };
        int32_t FindSoundBySource(const std::string&) override { return 0; }
        Vivra::SoundInstance* SpawnInstance(int32_t) override { return &instance; }
        Instance instance;
    };
    delete app->soundManager;
    app->soundManager = new Manager;
    ASSERT_NE(nelvo::brisko::play_sound("data/sound/menu/click", false), 0u);
    ASSERT_EQ(nelvo::brisko::registered_sound_count(), 1u);
    app.reset();
    EXPECT_EQ(nelvo::brisko::registered_sound_count(), 0u);
}

TEST_F(WrapperApp, ConfigurationFilesAtStartAndExit)
{
    testing_support::TempDir logs;
    testing_support::LogCapture log(logs.path() + "/log.txt");
    app->set_config_name("demo");
    EXPECT_EQ(app->application_config_path(), state.program.path() + "/config/demo.cfg.xml");
    EXPECT_EQ(app->local_user_config_path(), state.program.path() + "/config/demo_user.cfg.xml");
    EXPECT_EQ(app->user_config_path(), state.home.path() + "/p/config/demo_user.cfg.xml");
    start();
    EXPECT_NE(log.text().find("Cannot load application configuration file"), std::string::npos);
    EXPECT_NE(log.text().find("Cannot load user configuration file"), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(app->user_config_path()));
    nelvo::brisko::Config written;
    ASSERT_TRUE(written.load(app->application_config_path()));
    EXPECT_FLOAT_EQ(written.get("app/@dt", 0.0f), 0.032f);
    EXPECT_FALSE(written.get("app/@use_visual_property_holders", true));
    EXPECT_FALSE(written.get("debug/@debug_keys", true));

    // At exit the user file is saved again.
    const std::string user = app->user_config_path();
    const std::string application = app->application_config_path();
    std::filesystem::remove(user);
    app.reset();
    EXPECT_TRUE(std::filesystem::exists(user));

    // A second start finds every key: the application file is not written.
    const std::string before = testing_support::read_bytes(application);
    std::filesystem::last_write_time(application, std::filesystem::file_time_type{});
    platform::ResetWindowsForTesting();
    app = std::make_unique<WrapperTestApp>(trace);
    app->set_config_name("demo");
    start();
    EXPECT_EQ(testing_support::read_bytes(application), before);
    EXPECT_EQ(std::filesystem::last_write_time(application), std::filesystem::file_time_type{});
}

// A value that does not convert, in the program's file or in the player's,
// costs that value and nothing else: the start goes on with its default,
// the log names the file and the key, and the player's other settings stay.
TEST_F(WrapperApp, ABadConfigurationValueTakesItsDefaultAndThePlayersFileStays)
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n";
    struct Case {
        const char* what;
        std::string application;   // the program's file
        std::string user;          // the player's file
        std::string key;
        bool in_user_file;
        std::uint64_t step;
        int volume;
    };
    const Case cases[] = {
        {"the program's file", "  <app dt=\"0.05s\"/>\n", "  <test_sound volume=\"30\" muted=\"1\"/>\n",
         "app/@dt = \"0.05s\" does not convert to float", false, 33u, 30},
        {"the player's file", "  <app dt=\"0.05\"/>\n", "  <test_sound volume=\"30%\" muted=\"1\"/>\n",
         "test_sound/@volume = \"30%\" does not convert to int", true, 51u, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir logs;
        testing_support::LogCapture log(logs.path() + "/log.txt");
        app.reset();
        platform::ResetWindowsForTesting();
        app = std::make_unique<WrapperTestApp>(trace);
        const std::string application = app->application_config_path();
        const std::string user = app->user_config_path();
        std::filesystem::create_directories(std::filesystem::path(application).parent_path());
        std::filesystem::create_directories(std::filesystem::path(user).parent_path());
        testing_support::write_bytes(application, header + c.application + "</root>\n");
        testing_support::write_bytes(user, header + c.user + "</root>\n");
        start();
        EXPECT_EQ(app->step_time(), c.step);
        EXPECT_EQ(registered::volume.value(), c.volume);
        EXPECT_TRUE(registered::muted.value());
        const std::string named = "Configuration file '" + (c.in_user_file ? user : application) + "': " + c.key;
        EXPECT_EQ(log.count(named), 1u) << log.text();
        app.reset();
        nelvo::brisko::Config saved;
        ASSERT_TRUE(saved.load(user));
        EXPECT_EQ(saved.get("test_sound/@volume", 0), c.volume);
        EXPECT_TRUE(saved.get("test_sound/@muted", false));
    }
}

// An application that ends before it read the player's file has nothing of
// the player's to save: the file stays as it was.
TEST_F(WrapperApp, AnEndBeforeTheStartLeavesThePlayersFileAlone)
{
    const std::string user = app->user_config_path();
    std::filesystem::create_directories(std::filesystem::path(user).parent_path());
    const std::string mine = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n"
                             "  <test_sound volume=\"30\"/>\n</root>\n";
    testing_support::write_bytes(user, mine);
    app.reset();
    EXPECT_EQ(testing_support::read_bytes(user), mine);
}

// A save killed halfway leaves its temporary file beside its target; the
// next start removes those older than itself, and nothing else.
TEST_F(WrapperApp, TheStartRemovesTemporaryFilesOfUnfinishedSaves)
{
    const std::string user_folder = std::string(std::filesystem::path(app->user_config_path()).parent_path());
    const std::string program_folder =
        std::string(std::filesystem::path(app->application_config_path()).parent_path());
    std::filesystem::create_directories(user_folder);
    std::filesystem::create_directories(state.home.path() + "/p/saves");
    std::filesystem::create_directories(program_folder);
    // A folder of the application's own, where its level editor saves.
    testing_support::TempDir levels;
    app->save_folders = {levels.path()};
    const std::vector<std::string> stale = {user_folder + "/config_user.cfg.xml.tmp-k3j9x0",
                                            state.home.path() + "/p/saves/profiles.dat.tmp-0a1b2c",
                                            program_folder + "/config.cfg.xml.tmp-zzzzzz",
                                            levels.path() + "/level.dat.tmp-4d5e6f"};
    const std::vector<std::string> kept = {state.home.path() + "/p/saves/profiles.dat",
                                           state.home.path() + "/p/saves/stats.dat.tmp-fresh1"};
    for (const std::string& file : stale) {
        testing_support::write_bytes(file, "half");
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
    testing_support::write_bytes(kept[0], "whole");
    std::filesystem::last_write_time(kept[0], std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // Made after this process started: another writer's, still at work.
    testing_support::write_bytes(kept[1], "being written");
    start();
    for (const std::string& file : stale)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    for (const std::string& file : kept)
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

// A second start gives way to the copy already running: the temporary files
// it finds may be that copy's saves in progress, and stay.
TEST_F(WrapperApp, ASecondCopyLeavesTheTemporaryFilesOfTheRunningOne)
{
    testing_support::ScopedExitHook exit_hook;
    platform::SingleInstance running(app->productName);
    ASSERT_TRUE(running.Acquire());
    std::filesystem::create_directories(state.home.path() + "/p/saves");
    const std::string in_progress = state.home.path() + "/p/saves/profiles.dat.tmp-0a1b2c";
    testing_support::write_bytes(in_progress, "half");
    std::filesystem::last_write_time(in_progress,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_THROW(app->Initialize(), testing_support::ExitCalled);
    EXPECT_EQ(testing_support::read_bytes(in_progress), "half");
}

// The log of the running copy, and the one before it kept aside, as a
// second start finds them.
struct LogsOnDisk {
    testing_support::TempDir folder;
    std::string current = folder.path() + "/game.log";
    std::string previous = folder.path() + "/game.prev.log";
    LogsOnDisk()
    {
        testing_support::write_bytes(current, "running copy\n");
        testing_support::write_bytes(previous, "copy before\n");
    }
};

// A second start's records (the step length's warning comes before the lock
// is tried) neither replace the running copy's log nor move it aside.
TEST_F(WrapperApp, ASecondCopyLeavesTheLogsOfTheRunningOne)
{
    LogsOnDisk logs;
    testing_support::LogCapture log(logs.current);
    testing_support::ScopedExitHook exit_hook;
    platform::SingleInstance running(app->productName);
    ASSERT_TRUE(running.Acquire());
    configure("app/@dt", -1.0f);
    EXPECT_THROW(app->Initialize(), testing_support::ExitCalled);
    EXPECT_EQ(testing_support::read_bytes(logs.current), "running copy\n");
    EXPECT_EQ(testing_support::read_bytes(logs.previous), "copy before\n");
}

// The copy that runs starts a new log, the last one kept aside, and its
// records from before the lock was taken are in it.
TEST_F(WrapperApp, TheCopyThatRunsStartsANewLogWithItsWholeStart)
{
    LogsOnDisk logs;
    testing_support::LogCapture log(logs.current);
    configure("app/@dt", -1.0f);
    start();
    EXPECT_EQ(testing_support::read_bytes(logs.previous), "running copy\n");
    const std::string text = log.text();
    EXPECT_NE(text.find("app/@dt: -1 is not a step length"), std::string::npos) << text;
    EXPECT_EQ(text.find("running copy"), std::string::npos) << text;
}

TEST_F(WrapperApp, AnUnwritableProgramFolderOnlyWarns)
{
    testing_support::TempDir logs;
    testing_support::LogCapture log(logs.path() + "/log.txt");
    // A file where the folder would be: nothing can be written there, not
    // even by the superuser.
    testing_support::write_bytes(state.program.path() + "/config", "");
    start();
    EXPECT_NE(log.text().find("Cannot save configuration file '" + app->application_config_path()),
              std::string::npos)
        << log.text();
    EXPECT_TRUE(std::filesystem::exists(app->user_config_path()));
    iterate_at(40);
    EXPECT_EQ(steps(), 1);
}

namespace {

// What the test property window library beside the program recorded, or
// "not loaded" while it is not in the process.
std::string property_window_calls()
{
    void* library = dlopen(nelvo::brisko::property_window_library_path().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return "not loaded";
    auto calls = reinterpret_cast<const char* (*)()>(dlsym(library, "property_wnd_test_calls"));
    auto reset = reinterpret_cast<void (*)()>(dlsym(library, "property_wnd_test_reset"));
    std::string text = calls ? calls() : "";
    if (reset)
        reset();
    dlclose(library);
    return text;
}

std::string pointer_text(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

} // namespace

TEST_F(WrapperApp, F9LoadsNothingWithoutTheDebugKeys)
{
    start();
    EXPECT_FALSE(app->developerKeysOn);
    EXPECT_FALSE(app->DeveloperToolsAllowed());
    key(SDL_KEYDOWN, SDL_SCANCODE_F9, SDLK_F9);
    key(SDL_KEYUP, SDL_SCANCODE_F9, SDLK_F9);
    iterate_at(40);
    EXPECT_EQ(property_window_calls(), "not loaded");
}

TEST_F(WrapperApp, F9ShowsThePropertyWindowThenHidesItAndSavesBothFiles)
{
    const std::string folder = nelvo::brisko::skin_folder();
    nelvo::brisko::set_skin_folder("en");
    configure("debug/@debug_keys", true);
    app->set_language_properties_file("lang.xml");
    start();
    EXPECT_TRUE(app->developerKeysOn);
    EXPECT_TRUE(app->DeveloperToolsAllowed());
    key(SDL_KEYDOWN, SDL_SCANCODE_F9, SDLK_F9);
    key(SDL_KEYUP, SDL_SCANCODE_F9, SDLK_F9);
    iterate_at(40);
    EXPECT_EQ(property_window_calls(),
              "set_common_property_manager " + pointer_text(nelvo::brisko::common_property_manager()) + "\n" +
                  "set_language_property_manager " + pointer_text(nelvo::brisko::language_property_manager()) +
                  " 'en'\n" + "inited_property_wnd\nshow_property_wnd\n");

    key(SDL_KEYDOWN, SDL_SCANCODE_F9, SDLK_F9);
    iterate_at(80);
    EXPECT_EQ(property_window_calls(), "inited_property_wnd\nhide_property_wnd\n");
    EXPECT_TRUE(std::filesystem::exists(state.home.path() + "/p/xml/properties.xml"));
    EXPECT_TRUE(std::filesystem::exists(state.home.path() + "/p/lang.xml"));
    app.reset();
    nelvo::brisko::set_skin_folder(folder.c_str());
}

TEST(WrapperAppForwarders, AnswerFalseWithoutAnApplication)
{
    ASSERT_EQ(Vivra::gVivraApp, nullptr);
    EXPECT_FALSE(nelvo::brisko::is_3d_supported());
    EXPECT_FALSE(nelvo::brisko::is_3d_active());
    EXPECT_FALSE(nelvo::brisko::is_full_screen_forced());
    nelvo::brisko::switch_screen_mode(true, false);
    nelvo::brisko::set_custom_cursors(true);
}

} // namespace app_test
