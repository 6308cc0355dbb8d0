#pragma once
// The game's application under the dummy video driver over a copy of the
// demo content, with the fake clock: a frame is 40 ms of it. The display and
// the music are fakes; the music records what it was asked to do.
#include "gui/game_app.h"

#include "gui/data_folder.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "nelvo/brisko/skin.h"
#include "support/wrapper_test_app.h"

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

// The music backend as the playlist drives it: loads, fades and stops go to
// the record; a loaded track plays until it is faded out or stopped.
class RecordingMusic : public FakeMusic {
public:
    RecordingMusic(Trace& trace, std::vector<std::string>& record)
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

class TestGameApp : public nelvo::brannoc::GameApp {
public:
    explicit TestGameApp(Trace& trace) : m_trace(trace)
    {
        productName = WrapperTestApp::unique_name();
        soundManager = new Vivra::DSoundManager(nullptr, false);
    }
    void CreateMainWindow() override
    {
        if (!display) {
            auto* fake = new FakeDisplay(this, m_trace);
            if (acceleration_verdict)
                fake->SetAccelerationVerdict(*acceleration_verdict);
            display = fake;
        }
        nelvo::brannoc::GameApp::CreateMainWindow();
    }
    void Run() override
    {
        if (on_run)
            on_run();
        else
            nelvo::brannoc::GameApp::Run();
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

private:
    Trace& m_trace;
};

class InFolder {
public:
    explicit InFolder(const std::string& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

class GameAppFixture : public testing::Test {
protected:
    GameAppFixture()
    {
        platform::ResetWindowsForTesting();
        Vivra::ResetAppDataFolderForTesting();
        nelvo::brannoc::reset_name_files_for_testing();
        for (const char* part : {"data", "config"})
            std::filesystem::copy(std::string(BRANNOC_DEMO_CONTENT) + "/" + part, state.program / part,
                                  std::filesystem::copy_options::recursive);
        in_program = std::make_unique<InFolder>(state.program.path());
        app = std::make_unique<TestGameApp>(trace);
    }
    ~GameAppFixture() override
    {
        app.reset();
        in_program.reset();
        nelvo::brisko::destroy_common_skin();
        nelvo::brannoc::reset_name_files_for_testing();
        Vivra::ResetAppDataFolderForTesting();
        platform::ResetWindowsForTesting();
    }
    void frame()
    {
        clock.Set(clock.Milliseconds() + 40);
        app->LoopIteration();
    }
    nelvo::brannoc::gui::ScreenSystem* system() const { return app->game_screen_system(); }
    nelvo::brannoc::gui::SessionControllerBase& controller() const { return *system()->session_controller(); }
    void key(std::uint32_t code) { system()->dispatch_input(0x100, code, 0); }

    platform::FakeClock clock{0};
    platform::ScopedClock use_clock{clock};
    WrapperAppState state;
    Trace trace;
    std::unique_ptr<InFolder> in_program;
    std::unique_ptr<TestGameApp> app;
};

} // namespace testing_support
