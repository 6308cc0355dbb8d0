#pragma once
// The toolkit's application for tests: a real main window over the dummy
// video driver, a fake display and music, no registry and no command line.
// Its loop step only pumps the window messages and hands the engine's queue
// on, so LoopIteration is one pump, one tick and the background throttle.
// The screen system it makes logs every calculate.
#include "nelvo/brisko/app.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/screen_system.h"
#include "nelvo/brisko/path_manager.h"
#include "support/env_guard.h"
#include "support/fake_engine_services.h"
#include "support/temp_dir.h"
#include "support/trace.h"

#include "engine/sound/DSoundManager.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/window.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class RecordingScreenSystem : public nelvo::brisko::ScreenSystem {
public:
    RecordingScreenSystem(Vivra::WidgetManager* root, nelvo::brisko::ResourceManager* resources,
                          std::vector<std::string>& log)
        : ScreenSystem(root, resources), m_log(log)
    {
    }

protected:
    void on_calculating() override { m_log.push_back("calculate"); }

private:
    std::vector<std::string>& m_log;
};

// A program folder and a per-user folder of the test's own (the product
// folder is <home>/p/) and both configuration trees as they were.
class WrapperAppState {
public:
    WrapperAppState()
    {
        nelvo::brisko::app_config().save(m_saved.path() + "/app.xml");
        nelvo::brisko::user_config().save(m_saved.path() + "/user.xml");
        m_env.set("XDG_DATA_HOME", home.path());
        nelvo::brisko::PathManager::reset_for_testing(program.path() + "/game");
        nelvo::brisko::PathManager::set_postfix("p");
    }
    ~WrapperAppState()
    {
        nelvo::brisko::PathManager::reset_for_testing("");
        restore(nelvo::brisko::app_config(), m_saved.path() + "/app.xml");
        restore(nelvo::brisko::user_config(), m_saved.path() + "/user.xml");
    }
    WrapperAppState(const WrapperAppState&) = delete;
    WrapperAppState& operator=(const WrapperAppState&) = delete;

    TempDir program;
    TempDir home;

private:
    static void restore(nelvo::brisko::Config& tree, const std::string& file)
    {
        tree.load(file);
        tree.load_values();
    }

    TempDir m_saved;
    EnvGuard m_env;
};

class WrapperTestApp : public nelvo::brisko::App {
public:
        explicit WrapperTestApp(Trace& trace) : m_trace(trace)
    {
        companyName = "VivraTests";
        productName = unique_name();
        width = 800;
        height = 600;
        // A manager without device: no sound thread.
        soundManager = new Vivra::DSoundManager(nullptr, false);
    }
    // Tests that run side by side never meet in the single-instance lock.
    static std::string unique_name()
    {
        static int counter = 0;
        return "WrapperTest-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    }

    bool need_exit() override { return exit_now; }
    nelvo::brisko::ScreenSystem* create_screen_system() override
    {
        if (!with_screen_system)
            return nullptr;
        system = std::make_unique<RecordingScreenSystem>(widgetManager, resource_manager(), log);
        return system.get();
    }
    bool on_close_request() override
    {
        log.push_back("on_close_request");
        return allow_close;
    }
    void Terminate() override
    {
        log.push_back("Terminate");
        App::Terminate();
    }

    void CreateMainWindow() override
    {
        if (!display)
            display = new FakeDisplay(this, m_trace);
        App::CreateMainWindow();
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
    Vivra::MusicInterface* CreateMusicBackend(platform::HWND) override { return new FakeMusic(m_trace); }
    std::vector<std::string> own_save_folders() const override { return save_folders; }

    std::vector<std::string> log;
    std::vector<std::string> save_folders;
    std::unique_ptr<nelvo::brisko::ScreenSystem> system;
    bool with_screen_system = true;
    bool exit_now = false;
    bool allow_close = true;

private:
    Trace& m_trace;
};

} // namespace testing_support
