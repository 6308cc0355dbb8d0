// The application base's life: construction, Initialize, Run, Terminate and
// destruction, the loading thread, the string table, the exit-time
// acceleration question and the single-instance check.
#include "engine/display/D3DTester.h"
#include "engine/images/ImageServices.h"
#include "platform/debug.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "platform/time.h"
#include "tests/platform/process.h"
#include "support/demo_support.h"
#include "support/memory_pak_layer.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace lifecycle_test {

using testing_support::ExitCalled;
using testing_support::ScopedExitHook;
using testing_support::TestApp;
using testing_support::Trace;

namespace {

// Collects the debug output for one test.
class DebugOutputCapture {
public:
    // Installing the sink hands back the one before it. The lambda may run on the loading thread
    // as well as the main thread, hence the lock.
    DebugOutputCapture()
        : m_previous(platform::SetDebugOutputSink([this](const char* text) {
              std::lock_guard<std::mutex> guard(m_mutex);
              m_text += text;
          }))
    {
    }
    // Restores the earlier sink before the members are destroyed, since the installed one writes
    // into them.
    ~DebugOutputCapture() { platform::SetDebugOutputSink(m_previous); }
    std::string text()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    std::string m_text;
    // Must stay the last member: its initialiser installs the sink, which uses the mutex and the
    // text, and members are built in order of declaration.
    platform::DebugOutputSink m_previous;
};

using testing_support::BoxRecorder;

class RecordingPak : public testing_support::MemoryPakLayer {
public:
    explicit RecordingPak(Trace& trace) : m_trace(trace) {}
    // Reports success without opening anything, so main.pak need not exist for Initialize to go
    // on.
    bool AddArchive(const char* name) override
    {
        m_trace.add(std::string("AddArchive ") + name);
        return true;
    }

private:
    Trace& m_trace;
};

} // namespace

// Runs a whole life with real threads and compares the recorded events with one fixed order. The
// application lives in an inner block so that its destruction is part of the record.
TEST(AppThreadsLifecycle, RunsHooksAndNeighboursInOrder)
{
    Trace trace;
    RecordingPak pak(trace);
    testing_support::ScopedPakLayer pakScope(pak);
    DebugOutputCapture output;
    bool loadingDoneAtManagerDeletion = false;
    {
        TestApp app(trace);
        EXPECT_EQ(Vivra::gVivraApp, &app);
        EXPECT_EQ(&Vivra::ImageServices::Current(), &app);
        app.AddSoundManager();
        // Samples the flag at the moment the manager is destroyed, to show that the loading thread
        // had finished before the widgets went.
        app.manager->onDestroy = [&] { loadingDoneAtManagerDeletion = app.loadingFinished.load(); };
        // Loading takes a while; the loop ends once its completion is handled.
        app.loadingBody = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
        // Ends the loop from the completion handler, so Run returns without any input.
        app.onLoadingCompleted = [&] { app.Terminate(); };

        app.Initialize();
        EXPECT_TRUE(app.initialized);
        app.Run();
        EXPECT_GT(app.updateCount, 0);
        // A second call after Run has shut down: the expected list holds a single "ShutdownHook".
        app.Terminate();
    }
    EXPECT_EQ(Vivra::gVivraApp, nullptr);
    // The reference must still lead to an instance once the application is gone, even though the
    // global pointer is null by then.
    EXPECT_NE(&Vivra::ImageServices::Current(), nullptr);
    EXPECT_TRUE(loadingDoneAtManagerDeletion);

    const std::vector<std::string> expected = {
        "PreInitHook", "LoadSettings", "ReadCommandLine", "ChangeDirectoryHook", "AddArchive main.pak",
        "BeforeDisplayHook", "SetPointerMapping 0,0,640,480", "CreateMainWindow", "SetEffectsVolume 0.85",
        "CreateMusicBackend", "SetMusicVolume 0.85", "LifecycleHook",
        // Run: the loading thread, then the loop until the completion is handled.
        "LoadingThreadBody", "OnLoadingCompleted", "ShutdownHook", "StopAllTracks", "AfterLoopHook", "SaveSettings",
        // Destruction.
        "~WidgetManager", "~ResourceManager", "~Display", "~MusicInterface", "~SoundManager"};
    EXPECT_EQ(trace.events(), expected);

    const std::string text = output.text();
    // Just the beginnings of the lines are looked for, because the numbers after them depend on
    // real time and vary from run to run.
    for (const char* line : {"Resource Loading Time: ", "Seconds       = ", "Sleep Count   = ", "Update Count  = ",
                             "Draw Count    = ", "Draw Time     = ", "Screen Blt    = "})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The loading time must be written before the statistics of the frame loop.
    EXPECT_LT(text.find("Resource Loading Time: "), text.find("Seconds       = "));
}

TEST(AppLifecycle, FrameStatisticsLines)
{
    struct Case {
        uint32_t elapsed;
        int32_t sleeps, updates, draws, drawTime, blt;
        std::string expected;
    };
    // The average is draws * 1000 / (draw time + blt time). In the first row that is 30 * 1000 /
    // (400 + 100) = 60, and the elapsed 2500 ms are shown as 2.5 seconds.
    const Case cases[] = {
        {2500, 7, 250, 30, 400, 100,
         "Seconds       = 2.5\r\nSleep Count   = 7\r\nUpdate Count  = 250\r\nDraw Count    = 30\r\n"
         "Draw Time     = 400\r\nScreen Blt    = 100\r\nAvg FPS       = 60\r\n"},
        // Integer division: 7 × 1000 / 3 = 2333.
        {1000, 0, 100, 7, 2, 1,
         "Seconds       = 1\r\nSleep Count   = 0\r\nUpdate Count  = 100\r\nDraw Count    = 7\r\n"
         "Draw Time     = 2\r\nScreen Blt    = 1\r\nAvg FPS       = 2333\r\n"},
        // Nothing drawn: no average.
        {0, 0, 0, 0, 0, 0,
         "Seconds       = 0\r\nSleep Count   = 0\r\nUpdate Count  = 0\r\nDraw Count    = 0\r\n"
         "Draw Time     = 0\r\nScreen Blt    = 0\r\n"},
    };
    for (const Case& c : cases) {
        Trace trace;
        TestApp app(trace);
        app.sleepCount = c.sleeps;
        app.updateCount = c.updates;
        app.drawCount = c.draws;
        app.drawTime = c.drawTime;
        app.screenBltTime = c.blt;
        // Starts capturing after the application is built, so the text compared is that of
        // WriteFrameStatistics alone.
        DebugOutputCapture output;
        app.WriteFrameStatistics(c.elapsed);
        EXPECT_EQ(output.text(), c.expected);
    }
}

TEST(AppThreadsLifecycle, LoadingTimeCountsFromConstruction)
{
    // Installed before the application is built, because its constructor takes the starting time:
    // 5000 there and 6234 at loading give the 1234 reported.
    platform::FakeClock clock(5000);
    platform::ScopedClock scoped(clock);
    Trace trace;
    TestApp app(trace);
    clock.Advance(1234);
    DebugOutputCapture output;
    app.StartLoadingThread();
    app.StartLoadingThread();  // once only
    // Waiting for the thread makes the output and the flags final before they are checked.
    app.JoinLoadingThread();
    EXPECT_EQ(output.text(), "Resource Loading Time: 1234\r\n");
    EXPECT_TRUE(app.loadingFinished.load());
    EXPECT_TRUE(app.lowCpuWhileLoading);
}

TEST(AppLifecycle, LoadingProgress)
{
    Trace trace;
    TestApp app(trace);
    app.loadingTotal = 4;
    app.loadingDone = 2;
    EXPECT_EQ(app.LoadingProgress(), 0.0);  // no loading thread
    // Set by hand with no thread behind it, to reach the calculation; it is put back at the end,
    // before the application is destroyed. Here 2 of 4 gives 0.5, and 6 of 4 is cut from 1.5 to 1.
    app.loadingThreadRunning = true;
    EXPECT_EQ(app.LoadingProgress(), 0.5);
    app.loadingDone = 6;
    EXPECT_EQ(app.LoadingProgress(), 1.0);  // capped
    // A total of zero gives 0 and is not divided by.
    app.loadingTotal = 0;
    EXPECT_EQ(app.LoadingProgress(), 0.0);
    // Handled completion outweighs the counts: the result is 1 although the total is still zero.
    app.loadingCompletionHandled = true;
    EXPECT_EQ(app.LoadingProgress(), 1.0);
    app.loadingThreadRunning = false;
}

TEST(AppThreadsLifecycle, TerminateTwiceOrFromAWorkerOnlySetsFlags)
{
    platform::FakeClock clock(1000);
    platform::ScopedClock scoped(clock);
    Trace trace;
    TestApp app(trace);
    app.AddSoundManager();
    app.Initialize();
    const platform::DWORD mainThread = platform::CurrentThreadId();

    // Off the main thread, Terminate leaves a request and does no shutting down itself, so
    // shutDown stays false and no shutdown thread is recorded.
    std::thread worker([&] { app.Terminate(); });
    worker.join();
    EXPECT_TRUE(app.terminateRequested.load());
    EXPECT_FALSE(app.shutDown.load());
    EXPECT_EQ(app.shutdownThread.load(), 0u);

    // The loop acts on the request on the main thread.
    app.Run();
    EXPECT_TRUE(app.shutDown.load());
    EXPECT_EQ(app.shutdownThread.load(), mainThread);

    app.Terminate();
    int shutdowns = 0;
    // Covers the worker's call, the loop and the late call on the main thread: together they may
    // shut down once.
    for (const std::string& event : trace.events())
        shutdowns += event == "ShutdownHook";
    EXPECT_EQ(shutdowns, 1);
}

TEST(AppLifecycle, StringTable)
{
    Trace trace;
    TestApp app(trace);
    // The default "x" matches no built-in text, so it would show at once if an entry were absent.
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK", u"x"), u"OK");
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_CANCEL", u"x"), u"CANCEL");
    EXPECT_EQ(app.GetString("UP_TO_DATE_TITLE", u"x"), u"Up to Date");
    EXPECT_EQ(app.GetString("NEW_VERSION_BODY", u"x"),
              u"There is an update available for this product.  Would you like to visit the web site to "
              u"download it?");
    // This name has no built-in entry, so the caller's default comes back until SetString supplies
    // a text.
    EXPECT_EQ(app.GetString("FATAL_ERROR", u"FATAL ERROR"), u"FATAL ERROR");
    app.SetString("FATAL_ERROR", u"Fehler");
    // Replaces a built-in entry, where the line before added a new one.
    app.SetString("DIALOG_BUTTON_OK", u"Ja");
    EXPECT_EQ(app.GetString("FATAL_ERROR", u"FATAL ERROR"), u"Fehler");
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK", u"x"), u"Ja");
}

TEST(AppLifecycle, DefaultsOfConstruction)
{
    Trace trace;
    TestApp app(trace);
    EXPECT_EQ(app.width, 640);
    EXPECT_EQ(app.height, 480);
    EXPECT_EQ(app.frameTime, 10);
    EXPECT_EQ(app.updateMultiplier, 1.0);
    EXPECT_EQ(app.refreshRate, 100);
    EXPECT_EQ(app.windowTitle, u"VivraApp");
    EXPECT_EQ(app.demoFileName, "vivraapp.dmo");
    EXPECT_EQ(app.musicVolume, 0.85);
    EXPECT_EQ(app.soundVolume, 0.85);
    EXPECT_FALSE(app.programFolder.empty());
    // Indexed with a sum that may exceed a byte: values up to 255 map to themselves, and larger
    // ones such as 300 are held at 255.
    const uint8_t* saturation = Vivra::ImageServices::SaturationTable();
    EXPECT_EQ(saturation[200], 200);
    EXPECT_EQ(saturation[300], 255);
}

namespace {

const char kAccelTitle[] = "Brannoc Hardware Acceleration Confirmation";
const char kSwitchedOn[] =
    "Hardware Acceleration was switched on during this session.\r\nIf this resulted in slower performance, it "
    "should be switched off.\r\nWould you like to keep Hardware Acceleration switched on?";
const char kNotWorking[] =
    "Hardware Acceleration may not have been working correctly during this session.\r\nIf you noticed graphics "
    "problems, you may want to turn off Hardware Acceleration.\r\nWould you like to keep Hardware Acceleration "
    "switched on?";

// One session as it stands at exit: the state of the display and the flags, the user's answer, and
// then the question expected and the acceleration setting that should remain.
struct AccelCase {
    const char* name;
    bool accelerated;
    bool switched;
    bool trouble;
    bool screenSaver;
    bool testerPassed;
    int answer;
    std::vector<std::string> expectedTexts;
    bool expectedFinal3D;
};

} // namespace

TEST(AppLifecycle, HardwareAccelerationConfirmation)
{
    // A switch during the session brings the "switched on" question if acceleration is still on
    // and there is no tester. The other rows with trouble get the "not working" question, except
    // under the screen saver, where nothing is asked.
    const AccelCase cases[] = {
        {"switched on, answered No", true, true, true, false, false, platform::IDNO, {kSwitchedOn}, false},
        {"switched on, answered Yes", true, true, true, false, false, platform::IDYES, {kSwitchedOn}, true},
        {"switched on, the 3D test passed", true, true, true, false, true, platform::IDNO, {kNotWorking}, true},
        {"switched off, trouble", false, true, true, false, false, platform::IDNO, {kNotWorking}, false},
        {"not switched, trouble", true, false, true, false, false, platform::IDYES, {kNotWorking}, true},
        {"not switched, trouble, screen saver", true, false, true, true, false, platform::IDYES, {}, true},
        {"not switched, no trouble", true, false, false, false, false, platform::IDYES, {}, true},
    };
    for (const AccelCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRecorder boxes(c.answer);
        // Starts as the opposite of the expected result, so the check passes only if the display
        // really writes its final state.
        bool final3D = !c.expectedFinal3D;
        {
            Trace trace;
            TestApp app(trace);
            // Becomes the first word of the expected box caption.
            app.brandPrefix = "Brannoc";
            app.CreateMainWindow();
            app.fakeDisplay->is3D = c.accelerated;
            // Points outside the block because the display is gone by the time the result is read.
            // The question itself is asked while the application is being destroyed at the end of
            // the block.
            app.fakeDisplay->finalIs3D = &final3D;
            if (c.testerPassed)
                app.fakeDisplay->d3dTester = new Vivra::D3DTester(&app);
            app.accelerationSwitched = c.switched;
            app.screenSaverMode = c.screenSaver;
            Vivra::DDInterface::threeDTrouble = c.trouble;
        }
        // The flag is static and would otherwise carry over into later rows and tests.
        Vivra::DDInterface::threeDTrouble = false;
        std::vector<std::string> texts;
        for (const platform::MessageBoxRequest& box : boxes.boxes) {
            texts.push_back(box.text);
            EXPECT_EQ(box.caption, kAccelTitle);
            EXPECT_EQ(box.type, platform::MB_YESNO | platform::MB_ICONQUESTION);
            EXPECT_EQ(box.owner, nullptr);
        }
        EXPECT_EQ(texts, c.expectedTexts);
        EXPECT_EQ(final3D, c.expectedFinal3D);
    }
}

TEST(AppLifecycle, ExitWithCodeGoesThroughTheHook)
{
    ScopedExitHook hook;
    try {
        Vivra::ExitWithCode(3);
        // Reached only if ExitWithCode returns, which it must not do.
        FAIL() << "returned";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 3);
    }
}

// Uses a real second process, since the single-instance check is meant to work between processes.
TEST(AppLifecycle, SecondInstanceEndsBeforeItsLoop)
{
    Trace trace;
    TestApp first(trace);
    first.AddSoundManager();
    first.Initialize();
    ASSERT_NE(first.InstanceLock(), nullptr);

    // The same product in another process: it gives way with code 0.
    platform_testing::ProcessResult second = platform_testing::run_process({BRANNOC_APP_PROBE, first.productName});
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_EQ(second.output.find("loop"), std::string::npos);

    int activations = 0;
    // The activation may arrive late, so it is polled for up to 500 times 10 ms, about 5 seconds,
    // stopping at the first sign of it.
    for (int i = 0; i < 500 && activations == 0; ++i) {
        activations = first.InstanceLock()->PollActivation();
        if (activations == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(activations, 1);
}

TEST(AppLifecycle, SecondInstanceInProcessCallsTheExitHook)
{
    ScopedExitHook hook;
    Trace trace;
    TestApp first(trace);
    first.Initialize();
    // Sharing the product name is what makes this one count as a second copy of the first.
    TestApp second(trace, first.productName);
    try {
        second.Initialize();
        FAIL() << "the second copy went on";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    // The exit comes from within Initialize, so the second copy must not be marked as initialised.
    EXPECT_FALSE(second.initialized);
}

} // namespace lifecycle_test
