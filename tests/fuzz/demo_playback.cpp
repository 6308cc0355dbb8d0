// Demo playback on arbitrary bytes: the input is written as a demo file in a
// private folder and checked by OpenDemoFile; a file that passes is played
// against the test application with its fakes and the fake clock, every
// update asking the registry, file, data and transfer primitives in a fixed
// pattern, until the body is used up or playback ends. An invalid demo ends
// through the exit hook. No crash, no out-of-bounds access, no overflow.
#include "engine/app/VivraAppBase.h"
#include "nelvo/folders.h"
#include "nelvo/path.h"
#include "platform/message_box.h"
#include "platform/time.h"
#include "support/test_app.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string g_folder;
std::string g_demo;
platform::FakeClock* g_clock = nullptr;

class FuzzApp : public testing_support::TestApp {
public:
    explicit FuzzApp(testing_support::Trace& trace) : TestApp(trace)
    {
        registryKey = companyName + "\\" + productName;
    }
    using VivraAppBase::ReadFirstDemoRecord;
};

void Exercise(FuzzApp& app)
{
    platform::DWORD type = 0;
    uint8_t small[4] = {};
    platform::DWORD length = sizeof small;
    app.RegistryRead("Value", &type, small, &length);
    app.RegistryWriteString("Flag", "1");
    Vivra::Buffer data;
    data.WriteLong(0x12345678);
    app.SyncDemoData(data);
    bool flag = false;
    app.SyncDemoBool(flag);
    Vivra::Buffer file;
    app.ReadFileThroughDemo("level.xml", file, false);
    uint8_t status = 0;
    std::string text;
    app.ReadHttpResult(1, &status, &text);
    app.GetClipboardText();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    nelvo::PathBuf temp;
    nelvo::temp_dir(temp);
    std::string pattern = std::string(temp.c_str()) + "brannoc-fuzz-demo-XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (!made)
        std::abort();
    g_folder = made;
    g_demo = g_folder + "/fuzz.dmo";
    setenv("XDG_CONFIG_HOME", made, 1);
    setenv("XDG_DATA_HOME", made, 1);
    setenv("XDG_RUNTIME_DIR", made, 1);
    std::atexit([] { nelvo::remove_folder_tree(g_folder); });
    Vivra::SetExitHookForTesting([](int code) { throw testing_support::ExitCalled(code); });
    platform::SetMessageBoxSink([](const platform::MessageBoxRequest&) { return platform::IDOK; });
    g_clock = new platform::FakeClock(1000000);
    platform::SetCurrentClock(g_clock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FILE* out = std::fopen(g_demo.c_str(), "wb");
    if (!out)
        std::abort();
    std::fwrite(bytes, 1, size, out);
    std::fclose(out);

    testing_support::Trace trace;
    FuzzApp app(trace);
    app.demoFileName = g_demo;
    std::string error;
    if (!app.OpenDemoFile(error))
        return 0;
    app.playingDemo = true;
    app.manager->onTick = [&app] { Exercise(app); };
    // Updates back to back, as fast-forward runs them, a bounded number.
    app.fastForwardTarget = 3000;
    try {
        app.ReadFirstDemoRecord();
        Exercise(app);
        for (int step = 0; step < 200 && !app.shutDown.load() && app.updateCount < app.fastForwardTarget; ++step) {
            bool updated = false;
            app.LoopStep(&updated);
            g_clock->Advance(1500);
        }
    } catch (const testing_support::ExitCalled&) {
        // An invalid demo: playback ended as it should.
    }
    return 0;
}
