// Replacing a window's procedure, hover and leave tracking, the key state
// the pump keeps, and pinning a thread.
#include "platform/thread_affinity.h"
#include "platform/time.h"
#include "platform/window.h"
#include "platform/window_tracking.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <string>
#include <vector>

namespace window_tracking_test {

using namespace platform;

namespace {

// Tests window messages without real input: the fixture makes one window, queues SDL events
// carrying its id, and reads the outcome through the message pump. Queued events do nothing until
// a test calls Tracked(), which drains the pump and keeps just the hover and leave messages. Time
// comes from a fake clock, so hover delays are stepped to the millisecond. The procedure test
// instead sends messages directly and compares the order recorded in g_calls. The thread test
// stands apart and uses no window.
std::vector<std::string> g_calls;
WNDPROC g_previous = nullptr;

LRESULT ClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_calls.push_back("class " + std::to_string(message));
    return message == WM_USER ? 7 : DefWindowProcW(window, message, wParam, lParam);
}

// Adds 1 to whatever the earlier procedure returns, so the result shows that both ran: 7 from
// ClassProc becomes 8. g_previous must be set before a message is sent through here.
LRESULT FrontProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_calls.push_back("front " + std::to_string(message));
    return CallWindowProcW(g_previous, window, message, wParam, lParam) + 1;
}

class TrackingTest : public testing::Test {
protected:
    TrackingTest()
    {
        ResetWindowsForTesting();
        g_calls.clear();
        WNDCLASSW c;
        c.lpfnWndProc = &ClassProc;
        c.lpszClassName = u"Tracked";
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(RegisterClassW(c));
        m_window = CreateWindowExW(0, u"Tracked", u"T", WS_POPUP, 0, 0, 320, 200, nullptr);
        EXPECT_NE(m_window, nullptr);
        m_id = SdlWindowId(m_window);
    }
    ~TrackingTest() override { ResetWindowsForTesting(); }

    void Move(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = m_id;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    void Leave()
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = m_id;
        e.window.event = SDL_WINDOWEVENT_LEAVE;
        SDL_PushEvent(&e);
    }
    // Sets both the scancode and the keysym, as a real SDL key event carries both.
    void Key(Uint32 type, SDL_Scancode code, SDL_Keycode sym)
    {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = m_id;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
    // The hover and leave messages waiting now (the rest is dropped).
    std::vector<MSG> Tracked()
    {
        // Messages are removed but not dispatched. Several tests ignore the result and call this
        // just to have the queued events processed.
        std::vector<MSG> out;
        MSG m{};
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message == WM_MOUSEHOVER || m.message == WM_MOUSELEAVE)
                out.push_back(m);
        return out;
    }
    bool Arm(DWORD flags)
    {
        // No hover time is set, so the hover test's 400 ms rests on the default in the request.
        TRACKMOUSEEVENT request;
        request.dwFlags = flags;
        request.hwndTrack = m_window;
        return TrackMouseEvent(&request);
    }

    FakeClock m_clock{5000};
    // Declared after m_clock, which it refers to, so it is destroyed first. Both exist before the
    // constructor body makes the window, and outlast the reset in the destructor body.
    ScopedClock m_useClock{m_clock};
    HWND m_window = nullptr;
    Uint32 m_id = 0;
};

} // namespace

TEST_F(TrackingTest, ReplacedProcedureRunsFirstAndHandsOn)
{
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(&FrontProc)));
    EXPECT_EQ(g_previous, &ClassProc);
    EXPECT_EQ(GetWindowLongPtrW(m_window, GWLP_WNDPROC), reinterpret_cast<std::intptr_t>(&FrontProc));
    EXPECT_EQ(SendMessageW(m_window, WM_USER, 0, 0), 8);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"front 1024", "class 1024"}));
    // A null procedure is refused; putting the old one back restores it.
    EXPECT_EQ(SetWindowLongPtrW(m_window, GWLP_WNDPROC, 0), 0);
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(g_previous));
    g_calls.clear();
    EXPECT_EQ(SendMessageW(m_window, WM_USER, 0, 0), 7);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"class 1024"}));
    EXPECT_EQ(CallWindowProcW(nullptr, m_window, WM_USER, 0, 0), 0);
}

TEST_F(TrackingTest, HoverAfterTheHoverTimeAtRestThenDisarmed)
{
    Move(50, 60);
    // Handles the move first, so the pointer already rests at (50, 60) when tracking is armed.
    Tracked();
    EXPECT_TRUE(Arm(TME_HOVER | TME_LEAVE));
    m_clock.Advance(399);
    EXPECT_TRUE(Tracked().empty());
    // Inside the 4 x 4 hover rectangle the clock keeps running.
    Move(52, 58);
    // 399 + 1 = 400 ms since arming. Had the small move restarted the clock, no hover would be due
    // yet.
    m_clock.Advance(1);
    std::vector<MSG> got = Tracked();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_MOUSEHOVER);
    EXPECT_EQ(GetXLParam(got[0].lParam), 52);
    EXPECT_EQ(GetYLParam(got[0].lParam), 58);
    m_clock.Advance(1000);
    EXPECT_TRUE(Tracked().empty());   // one-shot

    // A move out of the rectangle starts the clock again.
    Arm(TME_HOVER);
    m_clock.Advance(300);
    // 8 pixels from the resting x of 52. The pump must see this at 300 ms, before the clock
    // advances, so the hover falls due at 300 + 400 = 700 ms.
    Move(60, 58);
    EXPECT_TRUE(Tracked().empty());
    m_clock.Advance(399);
    EXPECT_TRUE(Tracked().empty());
    m_clock.Advance(1);
    EXPECT_EQ(Tracked().size(), 1u);
}

TEST_F(TrackingTest, LeaveIsPostedOnceWhenArmed)
{
    Move(10, 10);
    Leave();
    EXPECT_TRUE(Tracked().empty());   // nothing armed
    Move(10, 10);
    Arm(TME_LEAVE | TME_HOVER);
    Leave();
    std::vector<MSG> got = Tracked();
    ASSERT_EQ(got.size(), 1u);   // the hover died with the leave
    EXPECT_EQ(got[0].message, WM_MOUSELEAVE);
    EXPECT_EQ(got[0].hwnd, m_window);
    // Well past the hover time, so a hover or leave request still armed would show up here.
    m_clock.Advance(1000);
    Leave();
    EXPECT_TRUE(Tracked().empty());
    // Cancelled tracking posts nothing.
    Move(10, 10);
    Arm(TME_LEAVE);
    Arm(TME_LEAVE | TME_CANCEL);
    Leave();
    EXPECT_TRUE(Tracked().empty());
    // A handle that is not a window is refused.
    TRACKMOUSEEVENT stale;
    stale.dwFlags = TME_LEAVE;
    stale.hwndTrack = reinterpret_cast<HWND>(std::uintptr_t(12345));
    EXPECT_FALSE(TrackMouseEvent(&stale));
}

TEST_F(TrackingTest, KeyStateFollowsTranslatedKeys)
{
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
    Key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
    Key(SDL_KEYDOWN, SDL_SCANCODE_H, SDLK_h);
    Tracked();
    // A held key sets the top bit of the 16-bit state, which makes the value negative; the 0x8000
    // mask below tests the same bit.
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_NE(GetKeyState(VK_H) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_A), 0);
    Key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
    Tracked();
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
    // H had no key-up, so releasing Ctrl must leave it held.
    EXPECT_LT(GetKeyState(VK_H), 0);
    // Losing the focus forgets every key.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = m_id;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    Tracked();
    EXPECT_EQ(GetKeyState(VK_H), 0);
    // Codes outside the key table, below and above, must read as not pressed.
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetKeyState(100000), 0);
}

// The call must report success while the thread's affinity mask stays the same, so the mask is
// read before and after and compared whole.
TEST(ThreadAffinity, ThePinLeavesTheThreadFreeAndAnswersAsDone)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof(before), &before), 0);
    EXPECT_TRUE(PinCurrentThreadToFirstProcessor());
    cpu_set_t after;
    CPU_ZERO(&after);
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof(after), &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

} // namespace window_tracking_test
