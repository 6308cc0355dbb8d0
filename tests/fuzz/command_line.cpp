// The command line on arbitrary bytes: the input is the whole line the
// program was started with, read by ReadCommandLine (program name, quotes,
// options and their values) and applied option by option. An unknown option
// shows its message and ends through the exit hook. Numbered demos are looked
// for, and the oldest removed, only in a private folder; no demo is written.
// No crash, no out-of-bounds access.
#include "engine/app/VivraAppBase.h"
#include "engine/util/Folders.h"
#include "fuzz_files.h"
#include "platform/command_line.h"
#include "platform/message_box.h"
#include "support/test_app.h"

#include <stdlib.h>

#include <cstdint>
#include <string>

namespace {

class FuzzApp : public testing_support::TestApp {
public:
    explicit FuzzApp(testing_support::Trace& trace) : TestApp(trace) {}
    // The test application skips reading the command line; this one reads it.
    void ReadCommandLine() override { VivraAppBase::ReadCommandLine(); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string& folder = fuzz_files::private_folder("command-line-fuzz");
    Vivra::SetWritableFolder(folder);
    Vivra::SetExitHookForTesting([](int code) { throw testing_support::ExitCalled(code); });
    platform::SetMessageBoxSink([](const platform::MessageBoxRequest&) { return platform::IDOK; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    platform::SetCommandLineForTesting(&line);
    testing_support::Trace trace;
    FuzzApp app(trace);
    try {
        app.ReadCommandLine();
    } catch (const testing_support::ExitCalled&) {
        // An unknown option ends the program, as it should.
    }
    platform::SetCommandLineForTesting(nullptr);
    // Only the reading is under test: an application asked to record would
    // write its demo file (anywhere "-demofile=" names) as it goes.
    app.recordingDemo = false;
    app.playingDemo = false;
    return 0;
}
