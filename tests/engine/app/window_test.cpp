// The application's window, procedure and input queue: SDL events pushed
// into the dummy video driver's queue go through the pump, the procedure, the
// queue and the dispatch, and reach the recording widget manager.
#include "engine/display/DDInterface.h"
#include "engine/util/TextUtil.h"
#include "platform/single_instance.h"
#include "platform/time.h"
#include "platform/window.h"
#include "support/test_app.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace window_test {

using testing_support::TestApp;
using testing_support::Trace;
using Strings = std::vector<std::string>;

namespace {

// The test application with a real main window (over a fake display), and
// the operations the window layer calls recorded in events.
class WindowApp : public TestApp {
public:
    // The trace is kept by reference for the fake display made later, so it must outlive the
    // application. In the fixture it is a member, while the applications are locals of the test
    // body.
    explicit WindowApp(Trace& trace) : TestApp(trace), m_trace(trace) {}

    void CreateMainWindow() override
    {
        // The fake goes in before the base class runs, so the base finds a display already set. A
        // repeated call keeps the existing one, and fakeDisplay goes on pointing to it.
        if (!display)
            display = fakeDisplay = new testing_support::FakeDisplay(this, m_trace);
        VivraAppBase::CreateMainWindow();
    }
    void ChangeDisplayModeWindowed(bool w) override
    {
        // Records the request without calling the base, so no mode really changes. A test that
        // asks for full screen still has its windowed application afterwards.
        events.push_back(std::string("ChangeDisplayModeWindowed ") + (w ? "true" : "false"));
    }
    bool OnDebugKey(int key) override
    {
        events.push_back("OnDebugKey " + testing_support::FakeWidgetManager::hex(key));
        // True reports the key as handled. The F11 row below relies on this: it expects the debug
        // event and no HandleKeyDown.
        return true;
    }
    void OnButtonPressed(int32_t id) override { events.push_back("OnButtonPressed " + std::to_string(id)); }
    void OnButtonReleased(int32_t id) override { events.push_back("OnButtonReleased " + std::to_string(id)); }
    void OnBrowserLaunched(const std::string& url) override
    {
        events.push_back("OnBrowserLaunched " + url + " at " + std::to_string(platform::GetTickCount()));
        VivraAppBase::OnBrowserLaunched(url);
    }
    void OnBrowserLaunchFailed(const std::string& url) override
    {
        events.push_back("OnBrowserLaunchFailed " + url + " at " + std::to_string(platform::GetTickCount()));
        VivraAppBase::OnBrowserLaunchFailed(url);
    }
    void OnFocusGained() override { events.push_back("OnFocusGained"); }
    void OnFocusLost() override { events.push_back("OnFocusLost"); }
    void OnActivateRequest(platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        events.push_back("OnActivateRequest " + std::to_string(wParam));
        // Unlike the focus overrides, this one goes on to the base after recording, because the
        // second-copy test also checks that the window is really restored.
        VivraAppBase::OnActivateRequest(wParam, lParam);
    }

    using VivraAppBase::CreateMainWindowFrame;

    // Pumps, then dispatches everything queued.
    void Drain()
    {
        // The order matters: pumping moves SDL events into inputQueue, and processing then
        // dispatches them. Tests that look at the queue itself call only the first step.
        PumpWindowMessages();
        ProcessQueuedMessages(false);
    }
    Strings TakeCalls()
    {
        Strings calls;
        // The swap hands over the recorded calls and leaves the manager's list empty, so the next
        // check sees only what came after this one.
        calls.swap(manager->calls);
        return calls;
    }
    Strings TakeEvents()
    {
        Strings taken;
        taken.swap(events);
        return taken;
    }

    Strings events;

private:
    Trace& m_trace;
};

class AppWindowTest : public testing::Test {
protected:
    // Window state is shared by the whole process, so it is cleared both before and after each
    // test. Neither a leftover from elsewhere nor one from here can reach the next test.
    AppWindowTest() { platform::ResetWindowsForTesting(); }
    ~AppWindowTest() override { platform::ResetWindowsForTesting(); }

    std::unique_ptr<WindowApp> MakeApp()
    {
        auto app = std::make_unique<WindowApp>(m_trace);
        app->Initialize();
        // A desktop gives the new window the focus; the dummy driver does
        // not, so the application starts inactive until told.
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.windowID = platform::SdlWindowId(app->mainWindow);
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&focus);
        // The focus event has to be dispatched before the two lists are emptied. Otherwise its
        // OnFocusGained and OnAppFocusGained would turn up in the first exact comparison of a
        // test.
        app->Drain();
        app->TakeCalls();
        app->TakeEvents();
        return app;
    }

    Trace m_trace;
};

// SDL events name their window by SDL's numeric id and not by the platform handle. SDL uses 0 for
// no window, which is why the first test checks that the id is not zero.
Uint32 Sdl(const WindowApp& app) { return platform::SdlWindowId(app.mainWindow); }

// The pressed state follows from the type, so the two cannot disagree. The modifiers do not follow
// from earlier keys: a test that holds Alt or Ctrl must pass it with each event that should see it
// held.
void PushKey(const WindowApp& app, Uint32 type, SDL_Scancode code, SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
    SDL_Event e{};
    e.type = type;
    e.key.windowID = Sdl(app);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error, so only 1 will do.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// The click count is passed straight to SDL's event. A value of 2 on a press is what makes it a
// double-click; no second press or timing is involved.
void PushButton(const WindowApp& app, Uint32 type, Uint8 button, Uint8 clicks, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.windowID = Sdl(app);
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void PushWindowEvent(const WindowApp& app, Uint8 which)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = Sdl(app);
    e.window.event = which;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void PushText(const WindowApp& app, const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = Sdl(app);
    // SDL's text field is a fixed array. snprintf always ends it with a null and cuts longer text,
    // possibly in the middle of a UTF-8 sequence, so keep test strings short.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void PushMotion(const WindowApp& app, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = Sdl(app);
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Counts without removing anything, so it is useful only between pumping and the dispatch or clear
// that empties the queue. Each comparison adds 1 when true and 0 when false.
size_t CountQueued(const WindowApp& app, platform::UINT message)
{
    size_t count = 0;
    for (const platform::MSG& m : app.inputQueue)
        count += m.message == message;
    return count;
}

} // namespace

TEST_F(AppWindowTest, PushedEventsReachTheWidgetManagerAsExactCalls)
{
    auto app = MakeApp();
    ASSERT_NE(app->mainWindow, nullptr);
    ASSERT_NE(Sdl(*app), 0u);
    app->TakeCalls();

    // One row: the events to push, then the exact widget manager calls and application events
    // expected from them. An empty list means that nothing at all may be recorded, so unexpected
    // extra calls fail the row too.
    struct Case {
        const char* name;
        std::function<void()> push;
        Strings calls;
        Strings events;
    };
    WindowApp& a = *app;
    const Case cases[] = {
        {"left click",
         [&] {
             // Each button event gives two calls, a move to its position and then the press or
             // release. A click at 10,20 with no motion event therefore gives four calls, the
             // moves included.
             PushButton(a, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 10, 20);
             PushButton(a, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 10, 20);
         },
         {"HandlePointerMove 10,20", "HandlePointerDown 10,20,1", "HandlePointerMove 10,20",
          "HandlePointerUp 10,20,1"},
         {}},
        {"right click",
         [&] {
             // The last number of a pointer call tells the button: 1 for left, -1 for right and 3
             // for middle.
             PushButton(a, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 3, 4);
             PushButton(a, SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 3, 4);
         },
         {"HandlePointerMove 3,4", "HandlePointerDown 3,4,-1", "HandlePointerMove 3,4", "HandlePointerUp 3,4,-1"},
         {}},
        {"middle click",
         [&] {
             PushButton(a, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 5, 6);
             PushButton(a, SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 5, 6);
         },
         {"HandlePointerMove 5,6", "HandlePointerDown 5,6,3", "HandlePointerMove 5,6", "HandlePointerUp 5,6,3"},
         {}},
        {"left and right double-clicks",
         [&] {
             // Only the press carries the double-click, as 2 for left and -2 for right. The
             // release reports 1 or -1 again, although its event also has a click count of 2.
             PushButton(a, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 7, 8);
             PushButton(a, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 7, 8);
             PushButton(a, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, 7, 8);
             PushButton(a, SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2, 7, 8);
         },
         {"HandlePointerMove 7,8", "HandlePointerDown 7,8,2", "HandlePointerMove 7,8", "HandlePointerUp 7,8,1",
          "HandlePointerMove 7,8", "HandlePointerDown 7,8,-2", "HandlePointerMove 7,8", "HandlePointerUp 7,8,-1"},
         {}},
        {"one wheel notch up",
         [&] {
             SDL_Event e{};
             e.type = SDL_MOUSEWHEEL;
             e.wheel.windowID = Sdl(a);
             e.wheel.y = 1;
             SDL_PushEvent(&e);
         },
         {"HandleWheel 1"},
         {}},
        {"key A",
         [&] {
             // The letter gives no HandleChar because no text event is pushed with it. Ordinary
             // characters come from SDL_TEXTINPUT, as in the next row, where the bytes D0 B6
             // decode to the single character 0x436.
             PushKey(a, SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
             PushKey(a, SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
         },
         {"HandleKeyDown 0x41", "HandleKeyUp 0x41"},
         {}},
        {"text zhe", [&] { PushText(a, "\xD0\xB6"); }, {"HandleChar 0x436"}, {}},
        {"Ctrl+C",
         [&] {
             // With Ctrl held, the C key makes its own control character without a text event: the
             // code 0x43 keeps its low five bits and becomes 0x03. The last release passes no
             // modifier, since Ctrl is up by then.
             PushKey(a, SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
             PushKey(a, SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
             PushKey(a, SDL_KEYUP, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
             PushKey(a, SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
         },
         {"HandleKeyDown 0x11", "HandleKeyDown 0x43", "HandleChar 0x03", "HandleKeyUp 0x43", "HandleKeyUp 0x11"},
         {}},
        {"Backspace",
         [&] { PushKey(a, SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE); },
         {"HandleKeyDown 0x08", "HandleChar 0x08"},
         {}},
        {"F11 with developer keys on",
         [&] {
             // The rows share one application and run in order, so this setting would stay on for
             // any row added after this one.
             a.developerKeysOn = true;
             PushKey(a, SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11);
         },
         {},
         {"OnDebugKey 0x7A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.push();
        app->Drain();
        EXPECT_EQ(app->TakeCalls(), c.calls);
        EXPECT_EQ(app->TakeEvents(), c.events);
        EXPECT_TRUE(app->inputQueue.empty());
    }
}

TEST_F(AppWindowTest, QueueCoalescesTimersAndDisplayChangesAndIsSealedByClose)
{
    // Installed before the application is made, so that its timers start from the fake time. Being
    // declared first, the clock also outlives the application.
    platform::FakeClock clock(1000000);
    platform::ScopedClock scoped(clock);
    auto app = MakeApp();
    ASSERT_NE(app->mainWindow, nullptr);
    app->PumpWindowMessages();
    app->inputQueue.clear();

    // Fifty periods of the frame timer between two loop steps.
    clock.Advance(50 * app->frameTime);
    // Fifty periods pass in one step. The queue is deliberately not cleared between this pump and
    // the next, so the count of one shows that timer messages merge across pumps as well as within
    // one.
    app->PumpWindowMessages();
    clock.Advance(50 * app->frameTime);
    platform::PostMessageW(app->mainWindow, platform::WM_TIMER, 100, 0);
    app->PumpWindowMessages();
    EXPECT_EQ(CountQueued(*app, platform::WM_TIMER), 1u);
    app->inputQueue.clear();

    SDL_Event display{};
    display.type = SDL_DISPLAYEVENT;
    // The two display events stand on either side of a key press. One display message and one key
    // message must remain, so merging is not limited to neighbours and does not drop what lies
    // between.
    SDL_PushEvent(&display);
    PushKey(*app, SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b);
    SDL_PushEvent(&display);
    app->PumpWindowMessages();
    EXPECT_EQ(CountQueued(*app, platform::WM_DISPLAYCHANGE), 1u);
    EXPECT_EQ(CountQueued(*app, platform::WM_KEYDOWN), 1u);
    app->inputQueue.clear();

    // The close request comes first, and the key, button and motion events after it must not enter
    // the queue. Its size of 1 proves that they were turned away.
    PushWindowEvent(*app, SDL_WINDOWEVENT_CLOSE);
    PushKey(*app, SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b);
    PushButton(*app, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, 1);
    PushMotion(*app, 2, 2);
    app->PumpWindowMessages();
    ASSERT_EQ(app->inputQueue.size(), 1u);
    EXPECT_EQ(app->inputQueue.back().message, platform::WM_CLOSE);

    // Pumping only queues the close. The shutdown flag changes when the message is dispatched, so
    // the check before that line and the one after it belong together.
    EXPECT_FALSE(app->shutDown.load());
    app->ProcessQueuedMessages(false);
    EXPECT_TRUE(app->shutDown.load());
    EXPECT_TRUE(app->demoClosedByUser);
}

TEST_F(AppWindowTest, AltEnterSwitchesModesUnlessFullScreenIsForcedOrFailed)
{
    struct Case {
        bool force;
        bool failed;
        Strings events;
        bool enterReachesWidgets;
    };
    // Alt+Enter switches the mode only when neither flag is set. In the other two rows Enter goes
    // on to the widgets as an ordinary key press.
    const Case cases[] = {
        {false, false, {"ChangeDisplayModeWindowed false"}, false},
        {true, false, {}, true},
        {false, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.force) + std::to_string(c.failed));
        platform::ResetWindowsForTesting();
        auto app = MakeApp();
        app->forceFullScreen = c.force;
        app->fullScreenFailed = c.failed;
        app->Drain();
        app->TakeCalls();
        // Neither key is released, so the checks at the end can tell whether Alt is still counted
        // as held.
        PushKey(*app, SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
        PushKey(*app, SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
        app->Drain();
        EXPECT_EQ(app->TakeEvents(), c.events);
        const Strings calls = app->TakeCalls();
        // Guards the access to calls[0] below; an EXPECT would carry on and read from an empty
        // vector.
        ASSERT_GE(calls.size(), 1u);
        EXPECT_EQ(calls[0], "HandleKeyDown 0x12");
        // The size is tested first, so calls[1] is read only when it exists. The comparison with
        // the flag covers both outcomes: Enter arrived as a second call, or it did not.
        EXPECT_EQ(calls.size() == 2 && calls[1] == "HandleKeyDown 0x0D", c.enterReachesWidgets);
        // The switch forgets the held keys: Alt is not stuck afterwards.
        EXPECT_EQ(app->manager->keyStates[platform::VK_MENU] == 0, !c.enterReachesWidgets);
        EXPECT_EQ(app->altDown, c.enterReachesWidgets);
    }
}

TEST_F(AppWindowTest, AltF4ClosesAndOtherAltKeysAreSwallowed)
{
    auto app = MakeApp();
    // A system key other than F4 never reaches the default processing.
    EXPECT_EQ(platform::SendMessageW(app->mainWindow, platform::WM_SYSKEYDOWN, platform::VK_X, 0), 0);
    EXPECT_EQ(CountQueued(*app, platform::WM_CLOSE), 0u);
    app->inputQueue.clear();

    PushKey(*app, SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    PushKey(*app, SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
    app->PumpWindowMessages();
    ASSERT_FALSE(app->inputQueue.empty());
    // Looks at the last message and not at the queue's size, because the Alt press may be waiting
    // ahead of the close.
    EXPECT_EQ(app->inputQueue.back().message, platform::WM_CLOSE);
    app->ProcessQueuedMessages(false);
    EXPECT_TRUE(app->shutDown.load());
}

TEST_F(AppWindowTest, CaptureStaysWhileAnotherButtonIsHeld)
{
    auto app = MakeApp();
    // Both buttons go down and the left one comes up first. Capture must last until the right one
    // is released too, so a drag with one button is not cut off by letting go of the other.
    PushButton(*app, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 10, 10);
    PushButton(*app, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 10, 10);
    PushButton(*app, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 10, 10);
    app->Drain();
    EXPECT_EQ(platform::GetCapture(), app->mainWindow);
    PushButton(*app, SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 10, 10);
    app->Drain();
    EXPECT_EQ(platform::GetCapture(), nullptr);
}

TEST_F(AppWindowTest, MaximiseSwitchesToFullScreenAndMinimiseMutes)
{
    auto app = MakeApp();
    ASSERT_NE(app->music, nullptr);
    app->Drain();
    PushWindowEvent(*app, SDL_WINDOWEVENT_MAXIMIZED);
    app->Drain();
    EXPECT_EQ(app->TakeEvents(), Strings{"ChangeDisplayModeWindowed false"});

    // Minimising mutes once for the size and once for the focus; restoring
    // takes both back.
    PushWindowEvent(*app, SDL_WINDOWEVENT_MINIMIZED);
    app->Drain();
    EXPECT_TRUE(app->minimized);
    EXPECT_TRUE(app->minimizeSeen);
    // One minimise event brings both mutes, since no focus event is pushed here. OnFocusLost is
    // still reported only once, and the restore must bring the count from 2 back to 0.
    EXPECT_EQ(app->muteCount, 2);
    EXPECT_EQ(app->TakeEvents(), Strings{"OnFocusLost"});
    PushWindowEvent(*app, SDL_WINDOWEVENT_RESTORED);
    app->Drain();
    EXPECT_FALSE(app->minimized);
    EXPECT_EQ(app->muteCount, 0);
    EXPECT_EQ(app->TakeEvents(), Strings{"OnFocusGained"});
}

TEST_F(AppWindowTest, WindowedFrameIsPlacedInTheWorkArea)
{
    platform::SetDesktopForTesting({0, 0, 1024, 768}, 1024, 768);
    struct Case {
        int32_t preferredX;
        int32_t preferredY;
        platform::LONG x;
        platform::LONG y;
    };
    // The first row centres across: (1024 - 800) / 2 = 112. Down, 768 - 600 leaves 168, and 0.382
    // of that is 64.176, cut to 64. In the second row, 1000 is pulled back to 1024 - 800 - 4 = 220
    // and -50 is raised to 4. So -1 for both means no preference, while -50 is a position to be
    // corrected.
    const Case cases[] = {
        {-1, -1, 112, 64},     // centred; y = int(0.382 * 168)
        {1000, -50, 220, 4},   // kept 4 pixels inside
        {100, 50, 100, 50},    // fits as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.preferredX));
        // Made on the stack without Initialize, so the size has to be set by hand before the frame
        // is created.
        WindowApp app(m_trace);
        app.width = 800;
        app.height = 600;
        app.preferredX = c.preferredX;
        app.preferredY = c.preferredY;
        app.CreateMainWindowFrame();
        ASSERT_NE(app.mainWindow, nullptr);
        EXPECT_TRUE(app.displayWindowed);
        platform::RECT r{};
        ASSERT_TRUE(platform::GetWindowRect(app.mainWindow, &r));
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
        EXPECT_EQ(r.right - r.left, 800);
        // WS_CAPTION consists of more than one bit, so the masked value is compared with the whole
        // constant. A plain test for non-zero would pass with only a border.
        EXPECT_EQ(platform::GetWindowStyle(app.mainWindow) & platform::WS_CAPTION, platform::WS_CAPTION);
        // The window carries the address of its application, so the application must stay where it
        // is for as long as the window is used.
        EXPECT_EQ(platform::GetWindowLongPtrW(app.mainWindow, platform::GWL_USERDATA),
                  reinterpret_cast<std::intptr_t>(&app));
    }

    WindowApp full(m_trace);
    full.windowed = false;
    full.CreateMainWindowFrame();
    EXPECT_FALSE(full.displayWindowed);
    // Compared whole and not through a mask, so any caption or border bit left on a full-screen
    // window fails here.
    EXPECT_EQ(platform::GetWindowStyle(full.mainWindow), platform::WS_POPUP | platform::WS_VISIBLE);
}

TEST_F(AppWindowTest, FocusLossMutesAndTellsTheWidgetManager)
{
    auto app = MakeApp();
    ASSERT_NE(app->music, nullptr);
    app->Drain();
    app->TakeCalls();
    PushWindowEvent(*app, SDL_WINDOWEVENT_FOCUS_LOST);
    app->Drain();
    EXPECT_FALSE(app->active);
    EXPECT_TRUE(app->IsMuted());
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces. Lists with a single entry do without them.
    EXPECT_EQ(app->TakeCalls(), (Strings{"OnAppFocusLost", "ReleaseHeldButtons"}));
    EXPECT_EQ(app->TakeEvents(), Strings{"OnFocusLost"});

    PushWindowEvent(*app, SDL_WINDOWEVENT_FOCUS_GAINED);
    app->Drain();
    EXPECT_TRUE(app->active);
    EXPECT_FALSE(app->IsMuted());
    EXPECT_EQ(app->TakeCalls(), Strings{"OnAppFocusGained"});
    EXPECT_EQ(app->TakeEvents(), Strings{"OnFocusGained"});
}

TEST_F(AppWindowTest, PointerPresenceFollowsTheTimerTicks)
{
    platform::FakeClock clock(500000);
    platform::ScopedClock scoped(clock);
    auto app = MakeApp();
    platform::ShowWindow(app->mainWindow, platform::SW_SHOW);
    app->running = true;
    app->Drain();
    app->TakeCalls();

    // Moves the fake clock by 100 milliseconds and then drains, so that a timer falling due in
    // that time is delivered. Without the step no time passes, however long the test really takes.
    const auto tick = [&] {
        clock.Advance(100);
        app->Drain();
    };
    PushWindowEvent(*app, SDL_WINDOWEVENT_ENTER);
    PushMotion(*app, 5, 5);
    app->Drain();
    // Already true before any tick. The tick after it must change nothing, and the single
    // HandlePointerMove shows that the timer does not repeat the move.
    EXPECT_TRUE(app->pointerInside);
    tick();
    EXPECT_TRUE(app->pointerInside);
    EXPECT_EQ(app->TakeCalls(), Strings{"HandlePointerMove 5,5"});

    PushWindowEvent(*app, SDL_WINDOWEVENT_LEAVE);
    // The leave is checked after a tick, by which time the widget manager must have had exactly
    // one HandlePointerExit.
    tick();
    EXPECT_FALSE(app->pointerInside);
    EXPECT_EQ(app->TakeCalls(), Strings{"HandlePointerExit"});

    // Coming back without a motion event sets pointerInside again but calls nothing, as there is
    // no new position to report.
    PushWindowEvent(*app, SDL_WINDOWEVENT_ENTER);
    tick();
    EXPECT_TRUE(app->pointerInside);
    EXPECT_TRUE(app->TakeCalls().empty());
}

TEST_F(AppWindowTest, SecondCopyActivationRestoresTheWindow)
{
    auto app = MakeApp();
    ASSERT_NE(app->notifyMessage, 0u);
    // Registering the same text gives the same message number, so two copies agree on it through
    // the product name alone. A different suffix on either side would make them miss each other.
    EXPECT_EQ(app->notifyMessage, platform::RegisterWindowMessageW(Vivra::ToWide(app->productName) + u"Notify"));
    platform::ShowWindow(app->mainWindow, platform::SW_MINIMIZE);
    ASSERT_TRUE(platform::IsIconic(app->mainWindow));

    // Uses the application's own product name, so it stands for a second copy within this process.
    // Acquire has to fail, because the first copy already holds the name.
    platform::SingleInstance second(app->productName);
    ASSERT_FALSE(second.Acquire());
    ASSERT_TRUE(second.NotifyFirst());
    // The notification may arrive a little later, so the loop drains and sleeps up to 200 times
    // for 5 milliseconds, about one second in all. It stops at the first event, and if none comes
    // the comparison below fails.
    for (int i = 0; i < 200 && app->events.empty(); ++i) {
        app->Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(app->TakeEvents(), Strings{"OnActivateRequest 0"});
    EXPECT_FALSE(platform::IsIconic(app->mainWindow));
}

} // namespace window_test
