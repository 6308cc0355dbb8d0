// The window layer: SDL events become the Windows messages the engine
// speaks, posted messages and timers join them, and windows keep their data.
#include "platform/platform_log.h"
#include "platform/sdl_video.h"
#include "platform/time.h"
#include "platform/window.h"
#include "platform/window_hooks.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

namespace window_test {

using namespace platform;

namespace {

std::vector<MSG> g_seen;

LRESULT Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    g_seen.push_back(m);
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowLayerTest : public testing::Test {
protected:
    WindowLayerTest()
    {
        ResetWindowsForTesting();
        g_seen.clear();
        WNDCLASSW c;
        c.lpfnWndProc = &Recorder;
        c.lpszClassName = u"Test";
        EXPECT_TRUE(RegisterClassW(c));
        m_window = CreateWindowExW(0, u"Test", u"Title", WS_POPUP | WS_CAPTION, 10, 20, 200, 100, nullptr);
        EXPECT_NE(m_window, nullptr);
        m_id = SdlWindowId(m_window);
    }
    ~WindowLayerTest() override { ResetWindowsForTesting(); }

    // Every waiting message, without dispatching.
    std::vector<MSG> Drain()
    {
        std::vector<MSG> out;
        MSG m{};
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            out.push_back(m);
        return out;
    }
    // The messages of one kind family only (keys and characters).
    std::vector<MSG> Keys()
    {
        std::vector<MSG> out;
        for (const MSG& m : Drain())
            if (m.message >= WM_KEYDOWN && m.message <= WM_SYSCHAR)
                out.push_back(m);
        return out;
    }
    void Key(Uint32 type, SDL_Scancode code, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = m_id;
        e.key.repeat = repeat;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    void Window(Uint8 which)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = m_id;
        e.window.event = which;
        SDL_PushEvent(&e);
    }

    HWND m_window = nullptr;
    Uint32 m_id = 0;
};

} // namespace

TEST_F(WindowLayerTest, KeyTable)
{
    struct Case {
        SDL_Scancode code;
        SDL_Keycode sym;
        Uint16 mod;
        UINT vk;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, SDLK_a, 0, 0x41},
        {SDL_SCANCODE_Q, 'a', 0, 0x41},            // an AZERTY layout's A key
        {SDL_SCANCODE_A, 0x444, 0, 0x41},          // Cyrillic: by position
        {SDL_SCANCODE_1, SDLK_1, 0, 0x31},
        {SDL_SCANCODE_0, SDLK_0, 0, 0x30},
        {SDL_SCANCODE_F1, SDLK_F1, 0, VK_F1},
        {SDL_SCANCODE_F12, SDLK_F12, 0, VK_F12},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, VK_LEFT},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, VK_NEXT},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, VK_DELETE},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, VK_NUMPAD7},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, 0, VK_HOME},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0, VK_ADD},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, VK_SHIFT},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, VK_CONTROL},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, VK_OEM_1},
        {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0, VK_OEM_3},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, 0, VK_OEM_2},
        {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0, VK_OEM_7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        Key(SDL_KEYDOWN, c.code, c.sym, c.mod);
        Key(SDL_KEYUP, c.code, c.sym, c.mod);
        const std::vector<MSG> keys = Keys();
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].message, WM_KEYDOWN);
        EXPECT_EQ(keys[0].wParam, c.vk);
        EXPECT_EQ(keys[1].message, WM_KEYUP);
        EXPECT_EQ(keys[1].wParam, c.vk);
        EXPECT_EQ(keys[0].hwnd, m_window);
    }
}

TEST_F(WindowLayerTest, TransitionBitsRepeatsAndCharacters)
{
    Key(SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b);
    Key(SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b, 0, 1);
    Key(SDL_KEYUP, SDL_SCANCODE_B, SDLK_b);
    Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    Key(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB);
    Key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    Key(SDL_KEYDOWN, SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL);
    Key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = m_id;
    std::snprintf(text.text.text, sizeof text.text.text, "a\xF0\x9F\x98\x80");
    SDL_PushEvent(&text);

    struct Expect {
        UINT message;
        WPARAM wParam;
        std::uint32_t lParam;
    };
    const Expect expected[] = {
        {WM_KEYDOWN, 0x42, 0x00000001},  {WM_KEYDOWN, 0x42, 0x40000001}, {WM_KEYUP, 0x42, 0xC0000001},
        {WM_KEYDOWN, VK_RETURN, 1},      {WM_CHAR, 13, 1},               {WM_KEYDOWN, VK_ESCAPE, 1},
        {WM_CHAR, 27, 1},                {WM_KEYDOWN, VK_TAB, 1},        {WM_CHAR, 9, 1},
        {WM_KEYDOWN, VK_CONTROL, 1},     {WM_KEYDOWN, 0x5A, 1},          {WM_CHAR, 26, 1},
        {WM_KEYUP, VK_CONTROL, 0xC0000001}, {WM_CHAR, 'a', 1},          {WM_CHAR, 0xD83D, 1},
        {WM_CHAR, 0xDE00, 1},
    };
    const std::vector<MSG> keys = Keys();
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].message, expected[i].message);
        EXPECT_EQ(keys[i].wParam, expected[i].wParam);
        EXPECT_EQ(std::uint32_t(keys[i].lParam), expected[i].lParam);
    }
}

TEST_F(WindowLayerTest, AltMakesSystemKeysAndCharacters)
{
    Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    Key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = m_id;
    std::snprintf(text.text.text, sizeof text.text.text, "x");
    SDL_PushEvent(&text);
    Key(SDL_KEYUP, SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    Key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT);
    Key(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10);
    const std::vector<MSG> keys = Keys();
    const UINT messages[] = {WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_SYSKEYUP, WM_SYSKEYDOWN};
    const WPARAM params[] = {VK_MENU, 0x58, 'x', 0x58, VK_MENU, VK_F10};
    ASSERT_EQ(keys.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(keys[i].message, messages[i]) << i;
        EXPECT_EQ(keys[i].wParam, params[i]) << i;
    }
    EXPECT_TRUE(keys[1].lParam & (1 << 29));   // the context bit while Alt is held
}

TEST_F(WindowLayerTest, PointerWheelAndWindowEvents)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = m_id;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.clicks = 1;
    e.button.x = -5;
    e.button.y = 7;
    SDL_PushEvent(&e);
    e.button.clicks = 3;   // a third click is a plain press again
    e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
    e.button.clicks = 4;
    SDL_PushEvent(&e);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = m_id;
    move.motion.x = 30;
    move.motion.y = 40;
    SDL_PushEvent(&move);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = m_id;
    wheel.wheel.y = -2;
    SDL_PushEvent(&wheel);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_MINIMIZED);
    Window(SDL_WINDOWEVENT_RESTORED);
    Window(SDL_WINDOWEVENT_MAXIMIZED);
    Window(SDL_WINDOWEVENT_CLOSE);
    Window(SDL_WINDOWEVENT_EXPOSED);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    SDL_Event display{};
    display.type = SDL_DISPLAYEVENT;
    SDL_PushEvent(&display);

    std::vector<MSG> all;
    for (const MSG& m : Drain())
        if (m.message != WM_MOVE)   // the dummy driver's own placement news
            all.push_back(m);
    struct Expect {
        UINT message;
        WPARAM wParam;
    };
    const Expect expected[] = {
        {WM_RBUTTONDOWN, MK_RBUTTON},
        {WM_LBUTTONDOWN, MK_RBUTTON | MK_LBUTTON},
        {WM_LBUTTONDBLCLK, MK_RBUTTON | MK_LBUTTON},
        {WM_SETCURSOR, WPARAM(reinterpret_cast<std::uintptr_t>(m_window))},
        {WM_MOUSEMOVE, MK_RBUTTON | MK_LBUTTON},
        {WM_MOUSEWHEEL, (WPARAM(std::uint16_t(-240)) << 16) | MK_RBUTTON | MK_LBUTTON},
        {WM_ACTIVATEAPP, 1},
        {WM_ACTIVATEAPP, 0},
        {WM_SIZE, SIZE_MINIMIZED},
        {WM_SIZE, SIZE_RESTORED},
        {WM_SIZE, SIZE_MAXIMIZED},
        {WM_CLOSE, 0},
        {WM_PAINT, 0},
        {WM_CLOSE, 0},
        {WM_DISPLAYCHANGE, 0},
    };
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].message, expected[i].message);
        EXPECT_EQ(all[i].wParam, expected[i].wParam);
    }
    EXPECT_EQ(GetXLParam(all[0].lParam), -5);
    EXPECT_EQ(GetYLParam(all[0].lParam), 7);
    EXPECT_EQ(GetWheelDeltaWParam(all[5].wParam), -240);
    EXPECT_EQ(GetXLParam(all[4].lParam), 30);
}

// A press that activates the window reaches the game: SDL's X11 driver drops
// a press that arrives with the focus unless told otherwise, so a level
// paused by the focus loss took two clicks to go on.
TEST_F(WindowLayerTest, AClickThatBringsTheFocusIsKept)
{
    ASSERT_TRUE(EventsStarted());
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, SDL_FALSE));
}

// A logout, `kill` or Ctrl+C ends the session: each signal reaches the main
// window once as the end of the session, never as a close it could refuse,
// and the process lives on to save.
// A sound device that goes away mid-game leaves the game silent: the log says
// so once, however often SDL reports it; a recording device is not ours.
TEST_F(WindowLayerTest, ALostSoundDeviceIsLoggedOnce)
{
    testing_support::TempDir dir;
    ResetWarnOnceForTesting();
    {
        testing_support::LogCapture log(dir.path() + "/log.txt");
        for (Uint8 capture : {Uint8(0), Uint8(1), Uint8(0)}) {
            SDL_Event e{};
            e.type = SDL_AUDIODEVICEREMOVED;
            e.adevice.which = 2;
            e.adevice.iscapture = capture;
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        }
        Drain();
        const std::string text = log.text();
        const std::string line = "no sound: the sound device went away";
        ASSERT_NE(text.find(line), std::string::npos) << text;
        EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << text;
    }
    ResetWarnOnceForTesting();
}

TEST_F(WindowLayerTest, SessionSignalsEndTheSessionOnce)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ASSERT_EQ(std::raise(signal), 0);
        std::raise(signal);   // twice before the pump: still one message
        std::vector<MSG> ends;
        for (const MSG& m : Drain())
            if (m.message == WM_ENDSESSION || m.message == WM_CLOSE)
                ends.push_back(m);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].message, WM_ENDSESSION);
        EXPECT_EQ(ends[0].hwnd, m_window);
        EXPECT_EQ(ends[0].wParam, 1u);
    }
    for (const MSG& m : Drain())
        EXPECT_NE(m.message, WM_ENDSESSION);
}

// No window manager hands out the focus on the headless driver the tests
// run on: a shown or raised window takes it, with the activation messages a
// desktop would send, and one shown without activation leaves it where it is.
TEST_F(WindowLayerTest, HeadlessDriverGivesAShownWindowTheFocus)
{
    auto activations = [this] {
        std::vector<std::pair<HWND, WPARAM>> out;
        for (const MSG& m : Drain())
            if (m.message == WM_ACTIVATEAPP)
                out.emplace_back(m.hwnd, m.wParam);
        return out;
    };
    using Seen = std::vector<std::pair<HWND, WPARAM>>;
    EXPECT_EQ(GetActiveWindow(), nullptr);   // made hidden
    ShowWindow(m_window, SW_SHOWNORMAL);
    EXPECT_EQ(GetActiveWindow(), m_window);
    EXPECT_EQ(activations(), (Seen{{m_window, 1}}));
    ShowWindow(m_window, SW_SHOW);   // has it already: no news
    EXPECT_EQ(activations(), Seen{});

    const HWND other = CreateWindowExW(0, u"Test", u"Other", WS_POPUP | WS_CAPTION, 0, 0, 50, 50, nullptr);
    ASSERT_NE(other, nullptr);
    ShowWindow(other, SW_SHOWNOACTIVATE);
    EXPECT_EQ(GetActiveWindow(), m_window);
    EXPECT_EQ(activations(), Seen{});
    SetForegroundWindow(other);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(activations(), (Seen{{m_window, 0}, {other, 1}}));

    ShowWindow(other, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // A window made visible takes it at once.
    const HWND shown =
        CreateWindowExW(0, u"Test", u"Shown", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 50, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(GetActiveWindow(), shown);
    EXPECT_EQ(activations(), (Seen{{shown, 1}}));
}

// A box over a window manager stays above the window it is given; the
// callers mostly name no owner, so the game's window must be found for them.
TEST_F(WindowLayerTest, MessageBoxesAreShownOverAWindowOnScreen)
{
    EXPECT_EQ(MessageBoxParent(nullptr), nullptr);    // made hidden: nothing on screen
    EXPECT_EQ(MessageBoxParent(m_window), nullptr);   // not even as the owner

    ShowWindow(m_window, SW_SHOWNORMAL);   // takes the focus
    SDL_Window* const game = SdlWindowOf(m_window);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(MessageBoxParent(nullptr), game);

    const HWND other = CreateWindowExW(0, u"Test", u"Other", WS_POPUP | WS_CAPTION, 0, 0, 50, 50, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(MessageBoxParent(other), game);   // a hidden owner gives way to the focused window
    ShowWindow(other, SW_SHOWNOACTIVATE);
    EXPECT_EQ(MessageBoxParent(other), SdlWindowOf(other));   // an owner on screen is kept
    EXPECT_EQ(MessageBoxParent(nullptr), game);               // else the focused one

    // Without a focused window on screen, the newest window on screen.
    ShowWindow(m_window, SW_HIDE);
    EXPECT_EQ(MessageBoxParent(nullptr), SdlWindowOf(other));
    ShowWindow(other, SW_MINIMIZE);
    EXPECT_EQ(MessageBoxParent(nullptr), nullptr);
    EXPECT_EQ(MessageBoxParent(other), nullptr);
    DestroyWindow(other);
    EXPECT_EQ(MessageBoxParent(other), nullptr);   // a handle that is gone
}

// Clicks made beside a box while it was up must not reach the game once it is
// answered; a release of a button held since before the box still does, or
// the window would think the button held for ever.
TEST_F(WindowLayerTest, PressesMadeWhileABoxWasUpAreDropped)
{
    ShowWindow(m_window, SW_SHOWNORMAL);
    Drain();
    auto button = [this](Uint32 type, Uint8 which) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = m_id;
        e.button.button = which;
        e.button.clicks = 1;
        e.button.x = 15;
        e.button.y = 25;
        SDL_PushEvent(&e);
    };
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);   // held before the box
    EXPECT_EQ(Drain().back().message, UINT(WM_RBUTTONDOWN));

    // While the box was up: a click, a wheel turn, the release of the held button.
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = m_id;
    wheel.wheel.y = 1;
    SDL_PushEvent(&wheel);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    DropPressesMadeDuringBox();
    std::vector<UINT> seen;
    for (const MSG& m : Drain())
        if (m.message > WM_MOUSEMOVE && m.message <= WM_MOUSEWHEEL)
            seen.push_back(m.message);
    EXPECT_EQ(seen, std::vector<UINT>{WM_RBUTTONUP});

    // Only what waited then: the next click is the player's.
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    EXPECT_EQ(Drain().back().message, UINT(WM_LBUTTONDOWN));
}

TEST_F(WindowLayerTest, TimersPostOneMessageOnceThePeriodHasPassed)
{
    FakeClock clock(1000);
    ScopedClock scoped(clock);
    ASSERT_TRUE(SetTimer(m_window, 7, 10));
    EXPECT_FALSE(PeekMessageW(nullptr, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    clock.Advance(9);
    EXPECT_FALSE(PeekMessageW(nullptr, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    clock.Advance(491);
    MSG m{};
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 7u);
    clock.Advance(500);
    size_t timers = 0;
    for (const MSG& waiting : Drain())
        timers += waiting.message == WM_TIMER;
    EXPECT_EQ(timers, 1u);
    EXPECT_TRUE(KillTimer(m_window, 7));
    clock.Advance(500);
    EXPECT_FALSE(PeekMessageW(nullptr, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

TEST_F(WindowLayerTest, WindowsMessagesAndNames)
{
    const UINT notify = RegisterWindowMessageW(u"ProductNotify");
    EXPECT_GE(notify, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(u"ProductNotify"), notify);
    EXPECT_NE(RegisterWindowMessageW(u"OtherNotify"), notify);

    // The size-0 window is a plain owner: no SDL window, but it has data and
    // gets what is posted to it.
    HWND owner = CreateWindowExW(0, u"Test", u"", 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(SdlWindowId(owner), 0u);
    EXPECT_EQ(SetWindowLongPtrW(owner, GWL_USERDATA, 42), 0);
    EXPECT_EQ(GetWindowLongPtrW(owner, GWL_USERDATA), 42);
    ASSERT_TRUE(PostMessageW(owner, notify, 0, 5));
    MSG m{};
    ASSERT_TRUE(PeekMessageW(&m, owner, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, notify);
    DispatchMessageW(&m);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.back().lParam, 5);

    // Destroying sends WM_DESTROY; the handle is then refused for good.
    PostMessageW(owner, WM_USER, 0, 0);
    ASSERT_TRUE(DestroyWindow(owner));
    EXPECT_EQ(g_seen.back().message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(PostMessageW(owner, WM_USER, 0, 0));
    EXPECT_FALSE(PeekMessageW(nullptr, owner, 0, 0, PM_NOREMOVE));

    // Alt+F4 through the default processing asks the window to close.
    g_seen.clear();
    SendMessageW(m_window, WM_SYSKEYDOWN, VK_F4, 0);
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[1].message, WM_SYSCOMMAND);
    EXPECT_EQ(g_seen[2].message, WM_CLOSE);
}

TEST_F(WindowLayerTest, DesktopPlacementCaptureAndCursors)
{
    SetDesktopForTesting({0, 0, 1280, 1000}, 1280, 1024);
    RECT work{};
    ASSERT_TRUE(GetWorkArea(&work));
    EXPECT_EQ(work.bottom, 1000);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);

    RECT r{0, 0, 800, 600};
    ASSERT_TRUE(AdjustWindowRect(&r, WS_POPUP, false));
    EXPECT_EQ(r.right, 800);   // no caption, no borders

    ASSERT_TRUE(MoveWindow(m_window, 30, 40, 320, 240, false));
    RECT outer{};
    ASSERT_TRUE(GetWindowRect(m_window, &outer));
    EXPECT_EQ(outer.left, 30);
    EXPECT_EQ(outer.top, 40);
    RECT client{};
    ASSERT_TRUE(GetClientRect(m_window, &client));
    EXPECT_EQ(client.right, 320);
    WINDOWPLACEMENT placement;
    ShowWindow(m_window, SW_SHOWNORMAL);
    ASSERT_TRUE(GetWindowPlacement(m_window, &placement));
    EXPECT_EQ(placement.showCmd, UINT(SW_SHOWNORMAL));
    ShowWindow(m_window, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(m_window));
    ShowWindow(m_window, SW_RESTORE);
    EXPECT_FALSE(IsIconic(m_window));

    EXPECT_EQ(SetCapture(m_window), nullptr);
    EXPECT_EQ(GetCapture(), m_window);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);

    HCURSOR beam = LoadCursorW(IDC_IBEAM);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(LoadCursorW(IDC_IBEAM), beam);
    EXPECT_EQ(CursorId(beam), IDC_IBEAM);
    EXPECT_EQ(CursorId(LoadCursorW(12345)), IDC_ARROW);
    std::uint8_t andMask[128];
    std::uint8_t xorMask[128] = {};
    std::fill(std::begin(andMask), std::end(andMask), 0xFF);
    HCURSOR made = CreateCursor(11, 4, 32, 32, andMask, xorMask);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CreateCursor(0, 0, 16, 16, andMask, xorMask), nullptr);
    SetCursor(made);
    EXPECT_EQ(SetCursor(nullptr), made);
    EXPECT_FALSE(DestroyCursor(beam));   // shared: stays
    EXPECT_TRUE(DestroyCursor(made));
}

} // namespace window_test
