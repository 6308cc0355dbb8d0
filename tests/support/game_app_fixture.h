#pragma once
// The game's application started under the dummy video driver over a copy of
// the demo content, in a program folder of the test's own. The display and
// the music are the tests' fakes; the loop steps without drawing (draw()
// draws the widget tree), and the clock is the fake one, 40 ms a frame.
#include "gui/game_app.h"
#include "Core/profiles.h"
#include "Core/session.h"

#include "gui/config_keys.h"
#include "gui/data_folder.h"
#include "gui/scene/level_loading_screen.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "nelvo/brisko/basic_screen.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/sounds.h"
#include "support/config_guard.h"
#include "support/decoded_picture_memo.h"
#include "support/test_paths.h"
#include "support/wrapper_test_app.h"
#include "support/working_folder.h"

#include "engine/util/Folders.h"
#include "platform/time.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

using nelvo::brannoc::GameApp;

// The music backend as the playlist drives it: loads, fades and stops go to
// the record; a loaded track plays until it is faded out or stopped.
class RecordingMusic : public testing_support::FakeMusic {
public:
    RecordingMusic(testing_support::Trace& trace, std::vector<std::string>& record)
        : FakeMusic(trace), m_record(record)
    {
    }
    bool LoadTrack(int32_t id, const std::string& fileName) override
    {
        m_record.push_back("load " + fileName);
        m_playing.insert(id);
        return true;
    }
    void FadeTrackIn(int32_t, int32_t, double, bool) override { m_record.push_back("fade in"); }
    void FadeTrackOut(int32_t id, bool, double) override
    {
        m_record.push_back("fade out");
        m_playing.erase(id);
    }
    void StopTrack(int32_t id) override
    {
        m_record.push_back("stop");
        m_playing.erase(id);
    }
    bool IsTrackPlaying(int32_t id) override { return m_playing.count(id) != 0; }

private:
    std::vector<std::string>& m_record;
    std::set<int32_t> m_playing;
};

class TestGameApp : public GameApp {
public:
    explicit TestGameApp(testing_support::Trace& trace) : m_trace(trace)
    {
        productName = testing_support::WrapperTestApp::unique_name();
        soundManager = new Vivra::DSoundManager(nullptr, false);
    }
    void CreateMainWindow() override
    {
        if (!display) {
            auto* fake = new testing_support::FakeDisplay(this, m_trace);
            if (acceleration_verdict)
                fake->SetAccelerationVerdict(*acceleration_verdict);
            display = fake;
        }
        GameApp::CreateMainWindow();
    }
    void Run() override
    {
        if (on_run)
            on_run();
        else
            GameApp::Run();
    }
    bool LoopStep(bool* updated) override
    {
        PumpWindowMessages();
        ProcessQueuedMessages(false);
        *updated = true;
        return !closing.load();
    }
    void LoadSettings() override {}
    void SaveSettings() override {}
    void ReadCommandLine() override {}
    bool ChangeDirectoryHook(const std::string&) override { return true; }
    Vivra::MusicInterface* CreateMusicBackend(platform::HWND) override
    {
        return new RecordingMusic(m_trace, music);
    }

    // The 3D test's failure, settled before the display starts; unset, the
    // test runs as usual.
    std::optional<std::string> acceleration_verdict;
    std::vector<std::string> music;
    std::vector<std::uint32_t> sleeps;
    // Replaces the loop when set.
    std::function<void()> on_run;
    int fill_table_calls = 0;

protected:
    void sleep(std::uint32_t milliseconds) override { sleeps.push_back(milliseconds); }
    void init_triangle_fill_table() override { ++fill_table_calls; }

public:
    void ChangeDisplayMode(bool windowed, bool accelerated, bool force) override
    {
        ++display_mode_changes;
        GameApp::ChangeDisplayMode(windowed, accelerated, force);
    }
    int display_mode_changes = 0;

private:
    testing_support::Trace& m_trace;
};

using InFolder = testing_support::ScopedWorkingFolder;

class GameAppStart : public testing::Test {
protected:
    GameAppStart()
    {
        platform::ResetWindowsForTesting();
        Vivra::ResetAppDataFolderForTesting();
        nelvo::brannoc::reset_name_files_for_testing();
        for (const char* part : {"data", "config", "gui"})
            std::filesystem::copy(std::string(BRANNOC_DEMO_CONTENT) + "/" + part, state.program / part,
                                  std::filesystem::copy_options::recursive);
        in_program = std::make_unique<InFolder>(state.program.path());
        app = std::make_unique<TestGameApp>(trace);
    }
    ~GameAppStart() override
    {
        // The sounds by name are registered process-wide: released while the
        // application's sound manager still exists, so that no later test
        // finds instances of a manager that is gone.
        nelvo::brisko::stop_all_sounds();
        stop_loading_workers();
        app.reset();
        in_program.reset();
        nelvo::brisko::destroy_common_skin();
        nelvo::brannoc::reset_name_files_for_testing();
        Vivra::ResetAppDataFolderForTesting();
        platform::ResetWindowsForTesting();
    }
    // A level-loading worker still at work (a test that ended before the
    // level loaded) stops before the application it uses goes.
    void stop_loading_workers()
    {
        if (!app || !system() || !system()->session_controller())
            return;
        for (const auto& screen : controller().kept_screens())
            if (auto* loading = dynamic_cast<nelvo::brannoc::gui::LevelLoadingScreen*>(screen.get()))
                loading->LevelLoadingScreen::terminate_loading_thread();  // not a test's own override
    }
    void frame()
    {
        clock.Set(clock.Milliseconds() + 40);
        app->LoopIteration();
    }
    nelvo::brannoc::gui::ScreenSystem* system() const { return app->game_screen_system(); }
    nelvo::brannoc::gui::SessionControllerBase& controller() const { return *system()->session_controller(); }
    void key(std::uint32_t code) { system()->dispatch_input(0x100, code, 0); }
    // A current player, as after the first start: the main menu then pushes
    // no player screen over itself. After Initialize.
    void add_player(const std::string& name = "Ann")
    {
        auto& session = dynamic_cast<nelvo::brannoc::core::SingleSession&>(*controller().session());
        session.profiles().add_profile(std::make_shared<nelvo::brannoc::core::Profile>(name));
        session.set_current_profile(session.profiles().profile_by_name(name));
    }
    void draw() { app->widgetManager->DrawScreen(); }
    // Initialises the application and runs frames, the logos skipped, until
    // the main menu is the top screen (with "Ann" made the current player
    // when none is).
    void start_to_main_menu()
    {
        app->Initialize();
        run_to_main_menu();
    }
    void run_to_main_menu()
    {
        app_config.set("debug/@skip_logo", true, nelvo::brannoc::gui::g_skip_logo);
        // On a first start the menu asks for a player over itself.
        if (!dynamic_cast<nelvo::brannoc::core::SingleSession&>(*controller().session()).has_current_profile())
            add_player();
        for (int i = 0; i < 50; ++i) {
            frame();
            const auto& controller = system()->session_controller();
            if (controller && controller->main_menu_slot() &&
                system()->top_screen() == controller->main_menu_slot())
                return;
        }
        FAIL() << "the main menu never came";
    }
    // Frames until the top screen's transition is over (it takes every
    // event while it runs).
    void until_shown()
    {
        for (int i = 0; i < 200; ++i) {
            frame();
            // The test loop steps without drawing; a transition moves on
            // only once drawn.
            draw();
            auto* top = dynamic_cast<nelvo::brisko::BasicScreen*>(system()->top_screen());
            if (top && !top->push_effect())
                return;
        }
        FAIL() << "the top screen's transition never ended";
    }

    // First, so that it outlives the application and its loading workers.
    testing_support::ScopedDecodeMemo decode_memo;
    platform::FakeClock clock{0};
    platform::ScopedClock use_clock{clock};
    testing_support::WrapperAppState state;
    testing_support::ConfigGuard app_config;
    testing_support::Trace trace;
    std::unique_ptr<InFolder> in_program;
    std::unique_ptr<TestGameApp> app;
};

} // namespace testing_support
