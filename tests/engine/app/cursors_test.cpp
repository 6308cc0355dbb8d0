// Cursors, the cursor thread and the screen-saver filter of the application
// base: the platform cursor of every kind, the built-in cursors, the thread's
// life beside the loop, and what ends a screen saver.
#include "engine/display/DDInterface.h"
#include "platform/ddraw_control.h"
#include "platform/time.h"
#include "platform/window.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace cursors_test {

using namespace platform;
using testing_support::TestApp;
using testing_support::Trace;

namespace {

// What the window shows: "arrow", "hand", "drag", "none" or "system <id>".
std::string ShownCursor(const TestApp& app)
{
    // Null is tested first, so an application whose hand or drag handle is null can't be reported
    // as showing that cursor.
    HCURSOR cursor = GetCursor();
    if (!cursor)
        return "none";
    if (cursor == app.handCursor)
        return "hand";
    if (cursor == app.dragCursor)
        return "drag";
    // The built-in cursors were matched by handle above; what is left is told apart by its system
    // id, and the arrow gets its own word because most tests ask for it.
    if (CursorId(cursor) == IDC_ARROW)
        return "arrow";
    return "system " + std::to_string(CursorId(cursor));
}

// GetCursor takes no application, so the shown cursor is state that all tests share; resetting on
// both sides keeps one test's cursor out of the next.
class CursorTest : public ::testing::Test {
protected:
    CursorTest() { ResetWindowsForTesting(); }
    ~CursorTest() override { ResetWindowsForTesting(); }
    Trace m_trace;
};

TEST_F(CursorTest, KindsGiveTheirPlatformCursorsInsideTheWindowOnly)
{
    TestApp app(m_trace);
    app.Initialize();
    ASSERT_NE(app.handCursor, nullptr);
    ASSERT_NE(app.dragCursor, nullptr);
    struct Case {
        int32_t kind;
        std::string inside;
    };
    // Kinds 11 and 12 both hide the cursor. 13 and -1 lie just outside the known range and fall
    // back to the arrow.
    const Case cases[] = {
        {0, "arrow"},
        {1, "hand"},
        {2, "drag"},
        {3, "system " + std::to_string(IDC_IBEAM)},
        {4, "system 32648"},
        {5, "system " + std::to_string(IDC_SIZEALL)},
        {6, "system " + std::to_string(IDC_SIZENESW)},
        {7, "system " + std::to_string(IDC_SIZENS)},
        {8, "system " + std::to_string(IDC_SIZENWSE)},
        {9, "system " + std::to_string(IDC_SIZEWE)},
        {10, "system " + std::to_string(IDC_WAIT)},
        {11, "none"},
        {12, "none"},
        {13, "arrow"},
        {-1, "arrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Both flags are set again each round, because the round before ended with crashing on,
        // which would turn every later kind into the arrow.
        app.pointerInside = true;
        app.crashing = false;
        app.SetCursorKind(c.kind);
        // The kind is kept as given, even 13 or -1; the fallback affects only what is shown.
        EXPECT_EQ(app.GetCursorKind(), c.kind);
        EXPECT_EQ(ShownCursor(app), c.inside);
        // Outside the window, and while crashing, the arrow.
        app.pointerInside = false;
        app.RefreshCursor();
        EXPECT_EQ(ShownCursor(app), "arrow");
        // The pointer goes back inside so that only the crash can explain the arrow that follows.
        app.pointerInside = true;
        app.crashing = true;
        app.RefreshCursor();
        EXPECT_EQ(ShownCursor(app), "arrow");
    }
    app.crashing = false;
}

TEST_F(CursorTest, BuiltInCursorsHaveTheirHotSpots)
{
    // Held by pointer so that the test can destroy the application and then look at the platform's
    // cursor.
    auto app = std::make_unique<TestApp>(m_trace);
    app->Initialize();
    int x = -1;
    int y = -1;
    ASSERT_TRUE(CursorHotSpot(app->handCursor, &x, &y));
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 4);
    ASSERT_TRUE(CursorHotSpot(app->dragCursor, &x, &y));
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 10);
    // Destroyed with the application: a shown one does not outlive it.
    app->pointerInside = true;
    app->SetCursorKind(1);
    app.reset();
    EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(CursorTest, RefreshingRemovesTheSoftwareCursorAndCustomCursorsRefreshAtOnce)
{
    TestApp app(m_trace);
    app.Initialize();
    Vivra::MemoryImage image(app);
    // Dropping the software cursor changes the picture, so the first refresh also asks for a
    // present. The second finds no image and must leave forcePresent alone.
    app.display->cursorImage = &image;
    app.forcePresent = false;
    app.pointerInside = true;
    app.RefreshCursor();
    EXPECT_EQ(app.display->cursorImage, nullptr);
    EXPECT_TRUE(app.forcePresent);
    app.forcePresent = false;
    app.RefreshCursor();
    EXPECT_FALSE(app.forcePresent);  // nothing changed on the display

    app.cursorKind = 3;  // set without a refresh
    // The arrow is put up by hand, so the I-beam can only come from the refresh that
    // SetCustomCursorsEnabled makes.
    SetCursor(LoadCursorW(IDC_ARROW));
    app.SetCustomCursorsEnabled(true);
    EXPECT_TRUE(app.customCursors);
    EXPECT_EQ(CursorId(GetCursor()), IDC_IBEAM);
}

TEST_F(CursorTest, RefreshWithoutADisplayDoesNothing)
{
    TestApp app(m_trace);
    // Initialize is not called, so there is no display. Kind 11 would normally hide the cursor;
    // the wait cursor staying up shows that the refresh did nothing.
    SetCursor(LoadCursorW(IDC_WAIT));
    app.pointerInside = true;
    app.SetCursorKind(11);
    EXPECT_EQ(CursorId(GetCursor()), IDC_WAIT);
}

// The cursor thread -----------------------------------------------------------------------------

// Waits until done answers true, in real time; the bound of a minute only
// guards against a hang, since a busy two-core machine under the sanitizers
// can keep the cursor thread waiting for a core for seconds.
template <class Done>
bool WaitFor(Done done)
{
    // 12000 rounds of at least 5 ms each make the minute.
    for (int i = 0; i < 12000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, for a condition that came true during the final sleep.
    return done();
}

TEST(AppThreadsCursor, RunsBesideTheLoopAndTerminateJoinsIt)
{
    Trace trace;
    TestApp app(trace);
    app.Initialize();
    app.display->cursorX = -7;
    // Not where the display last drew it, so the position is news.
    app.display->drawnCursorX = -7;
    // The three flags start at the values that fail, so a tick that never runs can't pass the
    // test.
    bool aliveInLoop = false;
    bool fed = false;
    bool aliveAfterTerminate = true;
    app.manager->onTick = [&] {
        // A tick after Terminate must not overwrite what the first one recorded.
        if (app.shutDown.load())
            return;
        aliveInLoop = app.cursorThreadAlive.load();
        // The thread hands the published position (none yet: 0, 0) to the
        // display.
        fed = WaitFor([&] {
            // The lock is taken anew for each look and released before WaitFor sleeps, which
            // leaves the cursor thread room to write the position.
            std::lock_guard<Vivra::CriticalLock> guard(app.display->lock);
            return app.display->cursorX == 0;
        });
        app.Terminate();
        // Read inside the tick, before Run returns, to show that Terminate itself ends the thread
        // and not the end of the loop.
        aliveAfterTerminate = app.cursorThreadAlive.load();
    };
    app.Run();
    EXPECT_TRUE(aliveInLoop);
    EXPECT_TRUE(fed);
    EXPECT_FALSE(aliveAfterTerminate);
    EXPECT_FALSE(app.cursorThreadAlive.load());
}

TEST(AppThreadsCursor, TerminateFromAWorkerStopsTheLoopAndTheThread)
{
    Trace trace;
    TestApp app(trace);
    app.Initialize();
    std::atomic<bool> looping{false};
    app.manager->onTick = [&] { looping = true; };
    std::thread worker([&] {
        // Waits for a first tick, so that Terminate meets a running loop. The result is ignored:
        // even after a timeout Terminate must be called, or Run would not return.
        WaitFor([&] { return looping.load(); });
        app.Terminate();
    });
    app.Run();
    worker.join();
    EXPECT_TRUE(app.shutDown.load());
    EXPECT_FALSE(app.cursorThreadAlive.load());
}

// Screen-saver mode ----------------------------------------------------------------------------

// The test application with a real main window (over the base's display).
class SaverApp : public TestApp {
public:
    explicit SaverApp(Trace& trace) : TestApp(trace) { screenSaverMode = true; }
    // Goes past TestApp to the base's version, since the tests look for WM_CLOSE on a real window.
    void CreateMainWindow() override { VivraAppBase::CreateMainWindow(); }
};

class ScreenSaverTest : public ::testing::Test {
protected:
    ScreenSaverTest()
    {
        ResetWindowsForTesting();
        ResetDDrawForTesting();
        SetDesktopForTesting(RECT{0, 0, 1280, 800}, 1280, 800);
    }
    ~ScreenSaverTest() override
    {
        ResetWindowsForTesting();
        ClearDesktopForTesting();
        ResetDDrawForTesting();
    }

    std::unique_ptr<SaverApp> MakeApp()
    {
        auto app = std::make_unique<SaverApp>(m_trace);
        app->Initialize();
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        EXPECT_NE(app->mainWindow, nullptr);
        EXPECT_EQ(app->cursorKind, 11);
        EXPECT_FALSE(app->singleInstance);
        return app;
    }
    static bool ClosePosted(const SaverApp& app)
    {
        MSG message{};
        // PM_NOREMOVE leaves the close in the queue, so a test can look and still pump it
        // afterwards.
        return PeekMessageW(&message, app.mainWindow, WM_CLOSE, WM_CLOSE, PM_NOREMOVE);
    }
    static LRESULT Send(SaverApp& app, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Calls the handler directly, without the queue, so its effect can be checked as soon as
        // it returns.
        return app.HandleWindowMessage(app.mainWindow, message, wParam, lParam);
    }

    Trace m_trace;
};

TEST_F(ScreenSaverTest, ThreeSmallMovesAreForgivenTheFourthCloses)
{
    auto app = MakeApp();
    // Drops whatever start-up queued, so the emptiness check below speaks of the moves alone.
    app->inputQueue.clear();
    // x runs through 101, 102 and 103. The repeated 103 is not counted, which makes 104 the fourth
    // move.
    for (int i = 1; i <= 3; ++i) {
        Send(*app, WM_MOUSEMOVE, 0, MakeLParam(100 + i, 100));
        EXPECT_FALSE(ClosePosted(*app)) << i;
    }
    EXPECT_TRUE(app->inputQueue.empty());  // swallowed
    // A "move" to where the pointer already is does not count.
    Send(*app, WM_MOUSEMOVE, 0, MakeLParam(103, 100));
    EXPECT_FALSE(ClosePosted(*app));
    Send(*app, WM_MOUSEMOVE, 0, MakeLParam(104, 100));
    EXPECT_TRUE(ClosePosted(*app));

    // The posted close ends the program through the loop.
    app->PumpWindowMessages();
    app->ProcessQueuedMessages(false);
    EXPECT_TRUE(app->shutDown.load());
}

TEST_F(ScreenSaverTest, KeysButtonsAndDeactivationCloseAtOnce)
{
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        bool closes;
    };
    // For WM_ACTIVATEAPP, wParam 0 means the application loses activation and 1 that it gains it;
    // only the loss closes.
    const Case cases[] = {
        {"key", WM_KEYDOWN, 'A', true},
        {"system key", WM_SYSKEYDOWN, VK_MENU, true},
        {"left button", WM_LBUTTONDOWN, 0, true},
        {"right button", WM_RBUTTONDOWN, 0, true},
        {"middle button", WM_MBUTTONDOWN, 0, true},
        {"deactivation", WM_ACTIVATEAPP, 0, true},
        {"activation", WM_ACTIVATEAPP, 1, false},
        {"key up", WM_KEYUP, 'A', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the window state of the round before, so a close posted there can't be taken for
        // this one's.
        ResetWindowsForTesting();
        auto app = MakeApp();
        Send(*app, c.message, c.wParam, 0);
        EXPECT_EQ(ClosePosted(*app), c.closes);
    }
}

TEST_F(ScreenSaverTest, SystemCommandsThatWouldLeaveAreSwallowed)
{
    auto app = MakeApp();
    for (WPARAM command : {SC_CLOSE, SC_NEXTWINDOW, SC_PREVWINDOW, SC_SCREENSAVE}) {
        EXPECT_EQ(Send(*app, WM_SYSCOMMAND, command, 0), 0);
        EXPECT_FALSE(ClosePosted(*app)) << command;
        // Pumping and processing as the loop would also catches a shutdown that came without a
        // posted WM_CLOSE.
        app->PumpWindowMessages();
        app->ProcessQueuedMessages(false);
        EXPECT_FALSE(app->shutDown.load()) << command;
    }
}

TEST_F(ScreenSaverTest, AMonitorPowerCommandGivesASecondOfGrace)
{
    // The fake clock is in place before the application is made, so the grace is measured in its
    // time and needs no real waiting.
    FakeClock clock(100000);
    ScopedClock scoped(clock);
    auto app = MakeApp();
    Send(*app, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    // Four moves, and then the deactivation, would each be enough to close without the grace.
    for (int i = 1; i <= 4; ++i)
        Send(*app, WM_MOUSEMOVE, 0, MakeLParam(10 * i, 10));
    Send(*app, WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(ClosePosted(*app));
    // Exactly 1000 ms later the grace is already over. One move now closes, though a fresh
    // application forgives three.
    clock.Advance(1000);
    Send(*app, WM_MOUSEMOVE, 0, MakeLParam(77, 10));
    EXPECT_TRUE(ClosePosted(*app));
}

} // namespace

} // namespace cursors_test
