// The message queue: peeking, sending, posting, the default procedure,
// registered message numbers and window timers.
#include "platform/window_state.h"

#include "platform/time.h"

#include <algorithm>

namespace platform {

namespace {

using namespace window_detail;

// Lets run_timers keep a timer from piling up messages while nobody reads them. It walks the
// shared queue, so the caller must hold the lock.
bool timer_waiting(HWND window, WPARAM id)
{
    for (const MSG& m : state().queue)
        if (m.hwnd == window && m.message == WM_TIMER && m.wParam == id)
            return true;
    return false;
}

// Timers have no thread of their own: they are looked at only when PeekMessageW runs, under its
// lock, so a program that stops peeking gets no ticks.
void run_timers()
{
    State& s = state();
    const std::uint32_t now = GetTickCount();
    for (auto& entry : s.windows) {
        const HWND hwnd = handle_of(entry.first);
        for (Timer& t : entry.second->timers) {
            if (TickDifference(now, t.last) < t.period || timer_waiting(hwnd, t.id))
                continue;
            // The clock restarts from now, not from the missed due time. With a period of 50, a
            // last tick at 1000 and a pump at 1175, one message is queued and the next is due at
            // 1225; the missed ticks are not made up.
            t.last = now;
            post(hwnd, WM_TIMER, t.id, 0);
        }
    }
}

// The window or its timer may have gone since the message was queued; then nothing is found and
// nothing changes.
void restart_timer(HWND window, WPARAM id)
{
    if (Window* w = find(window))
        for (Timer& t : w->timers)
            if (t.id == id)
                t.last = GetTickCount();
}

// A null window accepts messages of every window, and 0 with 0 accepts every number; otherwise
// both ends of the range are included.
bool matches(const MSG& m, HWND window, UINT first, UINT last)
{
    if (window && m.hwnd != window)
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}

} // namespace

using namespace window_detail;

// Never waits: it fills the queue from SDL and the timers, then answers the oldest message that
// fits, or false when none does.
bool PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove)
{
    if (hooks().beforePump)
        hooks().beforePump();
    Hold hold(state().lock);
    // Input goes into the queue before the timers are run, so ticks that fall due in this pump
    // stand behind its input.
    pump_events();
    run_timers();
    State& s = state();
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!matches(*it, window, first, last))
            continue;
        if (message)
            *message = *it;
        // Without PM_REMOVE the message stays and the next peek finds it again.
        if (remove & PM_REMOVE) {
            // As with the system's timers, the period counts from the moment
            // the waiting message was taken: a late reader gets one message,
            // not a burst.
            if (it->message == WM_TIMER)
                restart_timer(it->hwnd, it->wParam);
            // Erasing ends the iterator's life, so the message has been copied and its timer
            // restarted before this, and the loop is left at once.
            s.queue.erase(it);
        }
        return true;
    }
    return false;
}

bool TranslateMessage(const MSG*) { return false; }

LRESULT DispatchMessageW(const MSG* message)
{
    if (!message)
        return 0;
    // Going through SendMessageW looks the handle up again, so a message whose window was
    // destroyed while it waited answers 0.
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    {
        Hold hold(state().lock);
        Window* w = find(window);
        if (!w)
            return 0;
        // Only the procedure is copied out, and it is called after this hold has ended. It may
        // destroy its own window, so the record must not be touched after the call.
        proc = w->proc;
    }
    return proc ? proc(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

bool PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Hold hold(state().lock);
    // Each window gets its own queued copy; the answer is true even when there are no windows.
    if (window == HWND_BROADCAST) {
        for (auto& entry : state().windows)
            post(handle_of(entry.first), message, wParam, lParam);
        return true;
    }
    if (!find(window))
        return false;
    post(window, message, wParam, lParam);
    return true;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_SYSKEYDOWN:
        // Alt+F4 goes the long way, as WM_SYSCOMMAND and then WM_CLOSE, each sent to the window's
        // own procedure, which can refuse either step.
        if (wParam == VK_F4)
            SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are used by the system itself and must be masked
        // off: 0xF062 still means SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageW(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(window, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

UINT RegisterWindowMessageW(const std::u16string& name)
{
    Hold hold(state().lock);
    State& s = state();
    if (name.empty())
        return 0;
    // emplace leaves a known name alone, so the same name gets the same number each time and the
    // counter moves only for a new one.
    auto [slot, inserted] = s.messageNames.emplace(name, s.nextMessage);
    if (inserted) {
        // 0xFFFF is never given out. The entry just made is taken back, or a later call with this
        // name would find it and answer 0xFFFF as a valid number.
        if (s.nextMessage == 0xFFFF) {
            s.messageNames.erase(slot);
            return 0;
        }
        ++s.nextMessage;
    }
    return slot->second;
}

bool SetTimer(HWND window, WPARAM id, UINT periodMilliseconds)
{
    Hold hold(state().lock);
    Window* w = find(window);
    if (!w)
        return false;
    const std::uint32_t now = GetTickCount();
    // Setting a known id again changes that timer instead of adding a second, which keeps ids
    // unique within a window; KillTimer removes only the first match.
    for (Timer& t : w->timers) {
        if (t.id == id) {
            t.period = periodMilliseconds;
            t.last = now;
            return true;
        }
    }
    w->timers.push_back({id, periodMilliseconds, now});
    return true;
}

bool KillTimer(HWND window, WPARAM id)
{
    Hold hold(state().lock);
    Window* w = find(window);
    if (!w)
        return false;
    auto it = std::find_if(w->timers.begin(), w->timers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == w->timers.end())
        return false;
    // Only the timer goes: a WM_TIMER it has already queued stays there and can still be read.
    w->timers.erase(it);
    return true;
}

} // namespace platform
