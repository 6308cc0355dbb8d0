// A scripted run is recorded through the command line and the main loop,
// then played back: the widget manager sees the same calls and every outside
// source (registry, file, data, clipboard) gives the same answers, although
// the live sources changed in between. Playback leaves the registry file as
// it was.
#include "engine/pak/pak_base.h"
#include "platform/command_line.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/time.h"
#include "support/demo_support.h"
#include "support/env_guard.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace demo_replay_test {

using testing_support::EnvGuard;
using testing_support::SettingsApp;
using testing_support::TempDir;
using testing_support::Trace;

namespace {

class ReplayApp : public SettingsApp {
public:
    ReplayApp(Trace& trace, const std::string& product) : SettingsApp(trace)
    {
        productName = product;
        registryKey = companyName + "\\" + productName;
    }
    // As the base's display part does after a display initialisation.
    void CreateMainWindow() override
    {
        SettingsApp::CreateMainWindow();
        RecordDisplayMode();
    }
};

using testing_support::message;
using testing_support::pointer;

constexpr int kEnd = 70;

// The input the player gives, by the update count at which it arrives.
std::map<int, std::vector<platform::MSG>> input_script()
{
    using namespace platform;
    return {
        {2, {pointer(WM_MOUSEMOVE, 10, 10), pointer(WM_MOUSEMOVE, 50, 12), pointer(WM_LBUTTONDOWN, 50, 12),
             pointer(WM_LBUTTONUP, 50, 12)}},
        {4, {message(WM_KEYDOWN, 0x41), message(WM_CHAR, 'a'), message(WM_KEYUP, 0x41)}},
        {7, {message(WM_MOUSEWHEEL, WPARAM(240) << 16), pointer(WM_RBUTTONDOWN, 60, 20), pointer(WM_RBUTTONUP, 60, 20)}},
        {15, {message(WM_ACTIVATEAPP, 0)}},
        {17, {message(WM_ACTIVATEAPP, 1)}},
        {20, {message(WM_SIZE, SIZE_MINIMIZED)}},
        // 22 updates later: fillers in the stream.
        {42, {message(WM_SIZE, SIZE_RESTORED), pointer(WM_MOUSEMOVE, 3000, 400)}},
        {50, {message(WM_KEYDOWN, 0x42), message(WM_KEYUP, 0x42)}},
    };
}

struct RunResult {
    std::vector<std::string> calls;
    std::vector<std::string> primitives;
    int32_t updates = 0;
};

// What the widgets saw. A pointer message is a move to where it happened
// even when the pointer did not move; the demo has no record for that, so a
// move to where the pointer already was is left out.
std::vector<std::string> without_repeated_moves(const std::vector<std::string>& calls)
{
    std::vector<std::string> kept;
    std::string at;
    for (const std::string& call : calls) {
        if (call.rfind("HandlePointerMove ", 0) == 0) {
            if (call == at)
                continue;
            at = call;
        }
        kept.push_back(call);
    }
    return kept;
}

RunResult run(bool recording, const std::string& demo, const std::string& product, const std::string& dataFile)
{
    RunResult result;
    platform::FakeClock clock(5000000);
    platform::ScopedClock scopedClock(clock);
    const std::string commandLine =
        platform::BuildCommandLine({"/bin/game", recording ? "-record" : "-play", "-demofile=" + demo});
    platform::SetCommandLineForTesting(&commandLine);

    Trace trace;
    {
        ReplayApp app(trace, product);
        app.AddSoundManager();
        app.Initialize();
        platform::SetCommandLineForTesting(nullptr);
        EXPECT_EQ(app.playingDemo, !recording);
        EXPECT_EQ(app.recordingDemo, recording);

        // Every outside source the game could ask, at fixed updates.
        std::vector<std::string>& out = result.primitives;
        app.manager->onTick = [&] {
            const int32_t update = app.updateCount;
            if (update == 5 || update == 45) {
                platform::DWORD type = 0;
                uint8_t data[8] = {};
                platform::DWORD length = sizeof data;
                const bool ok = app.RegistryRead("Level", &type, data, &length);
                out.push_back("read " + std::to_string(ok) + " " + std::to_string(type) + " " +
                              std::to_string(length) + " " + std::to_string(data[0]));
            } else if (update == 6) {
                out.push_back("write " + std::to_string(app.RegistryWriteBoolean("Visited", true)));
            } else if (update == 8) {
                Vivra::Buffer buffer;
                for (char c : std::string(recording ? "alpha" : "omega"))
                    buffer.WriteByte(uint8_t(c));
                app.SyncDemoData(buffer);
                out.push_back("data " + testing_support::buffer_bytes(buffer));
                bool flag = recording;
                app.SyncDemoBool(flag);
                out.push_back("bool " + std::to_string(flag));
            } else if (update == 9) {
                Vivra::Buffer buffer;
                const bool ok = app.ReadFileThroughDemo(dataFile, buffer, false);
                out.push_back("file " + std::to_string(ok) + " " + testing_support::buffer_bytes(buffer));
            } else if (update == 10) {
                out.push_back("clipboard " + app.GetClipboardText());
            }
        };

        const auto script = input_script();
        std::map<int, bool> given;
        for (int step = 0; step < 20000 && app.updateCount < kEnd; ++step) {
            auto due = script.find(app.updateCount);
            if (recording && due != script.end() && !given[due->first]) {
                given[due->first] = true;
                for (const platform::MSG& msg : due->second) {
                    if (msg.message == platform::WM_ACTIVATEAPP)
                        app.active = msg.wParam != 0;   // as the window procedure does
                    app.inputQueue.push_back(msg);
                }
            }
            bool updated = false;
            EXPECT_TRUE(app.LoopStep(&updated));
        }
        result.calls = without_repeated_moves(app.manager->calls);
        result.updates = app.updateCount;
        app.Terminate();
    }
    return result;
}

} // namespace

TEST(AppDemoReplay, RecordedRunReplaysUpdateForUpdate)
{
    testing_support::ScopedExitHook exitHook;
    testing_support::BoxRecorder boxes;
    TempDir config;
    TempDir files;
    EnvGuard env;
    env.set("XDG_CONFIG_HOME", config.path());
    const std::string product = testing_support::unique_product_name();
    const std::string demo = files / "run.dmo";
    const std::string dataFile = files / "level.txt";
    const std::string registryFile = config.path() + "/VivraTests/" + product + "/registry.txt";

    // The recorded run meets these values.
    {
        Trace trace;
        ReplayApp app(trace, product);
        app.RegistryWriteBoolean("Level", true);
    }
    testing_support::write_bytes(dataFile, "first contents");
    platform::SetClipboardText("copied text");
    const RunResult recorded = run(true, demo, product, dataFile);
    ASSERT_TRUE(testing_support::path_exists(demo));
    // The fuzz target's seed corpus holds this recording.
    if (const char* keep = std::getenv("BRANNOC_KEEP_DEMO"))
        testing_support::write_bytes(keep, testing_support::read_bytes(demo));

    // Everything outside changes before the playback.
    {
        Trace trace;
        ReplayApp app(trace, product);
        const uint8_t seven[4] = {7, 0, 0, 0};
        app.RegistryWrite("Level", platform::REG_DWORD, seven, 4);
    }
    testing_support::write_bytes(dataFile, "other contents");
    platform::SetClipboardText("something else");
    const std::string registryBefore = testing_support::read_bytes(registryFile);
    ASSERT_FALSE(registryBefore.empty());

    const RunResult played = run(false, demo, product, dataFile);

    EXPECT_EQ(recorded.updates, kEnd);
    EXPECT_EQ(played.updates, kEnd);
    const std::vector<std::string> primitives = {
        "read 1 4 4 1", "write 1", "data alpha", "bool 1", "file 1 first contents", "clipboard copied text",
        "read 1 4 4 1"};
    EXPECT_EQ(recorded.primitives, primitives);
    EXPECT_EQ(played.primitives, primitives);
    EXPECT_EQ(played.calls, recorded.calls);
    // The script's input all reached the widgets.
    for (const char* call : {"HandlePointerDown 50,12,1", "HandleKeyDown 0x41", "HandleChar 0x61", "HandleWheel 2",
                             "HandlePointerUp 60,20,-1", "OnAppFocusLost", "OnAppFocusGained",
                             "HandlePointerMove 3000,400", "HandleKeyUp 0x42"})
        EXPECT_NE(std::find(recorded.calls.begin(), recorded.calls.end(), call), recorded.calls.end()) << call;
    EXPECT_EQ(testing_support::read_bytes(registryFile), registryBefore);
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace demo_replay_test
