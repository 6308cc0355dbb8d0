// The window layer's tables and what every part of it uses: finding
// windows, their frames and geometry, queuing messages, the hooks, and the
// reset for tests.
#include "platform/window_state.h"

#include "platform/sdl_video.h"
#include "platform/time.h"

#include "nelvo/codepage.h"

#include <algorithm>

namespace platform {
namespace window_detail {

// Built at the first call, which C++ makes safe between threads; the contents still need the lock.
State& state()
{
    static State instance;
    return instance;
}

WindowHooks& hooks()
{
    static WindowHooks instance;
    return instance;
}

// The pointer is good only while the lock is held, since the map owns the window. A null handle
// finds nothing, as numbers start at 0x10000.
Window* find(HWND window)
{
    State& s = state();
    auto found = s.windows.find(number_of(window));
    return found == s.windows.end() ? nullptr : found->second.get();
}

Window* find_sdl(Uint32 id)
{
    for (auto& entry : state().windows)
        if (entry.second->sdl && SDL_GetWindowID(entry.second->sdl) == id)
            return entry.second.get();
    return nullptr;
}

Borders borders_for(DWORD style)
{
    // Framed windows all share the one set of borders learned last; a window without a frame gets
    // zeros.
    return (style & WS_CAPTION) ? state().borders : Borders{};
}

void learn_borders(Window& w)
{
    if (!w.sdl || !(w.style & WS_CAPTION))
        return;
    Borders b;
    // Read into a local first, so a driver that cannot tell leaves the last known sizes in place.
    if (SDL_GetWindowBordersSize(w.sdl, &b.top, &b.left, &b.bottom, &b.right) == 0)
        state().borders = b;
}

// The outer rectangle's origin, the client size.
void read_geometry(Window& w)
{
    if (!w.sdl)
        return;
    int cx = 0;
    int cy = 0;
    SDL_GetWindowPosition(w.sdl, &cx, &cy);
    const Borders b = borders_for(w.style);
    // SDL reports where the client area starts. With a left border of 8 and a top one of 31, a
    // client area at 108, 131 gives an outer origin of 100, 100.
    w.x = cx - b.left;
    w.y = cy - b.top;
    SDL_GetWindowSize(w.sdl, &w.width, &w.height);
}

// The caller must hold the lock. Time and pointer are those of queuing, not of reading.
void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    State& s = state();
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    m.pt = s.pointer;
    s.queue.push_back(m);
}

std::string utf8(const std::u16string& text) { return nelvo::to_utf8(text); }

} // namespace window_detail

using namespace window_detail;

std::uint32_t SdlWindowId(HWND window)
{
    return with_window(window, std::uint32_t(0), [](Window& w) { return w.sdl ? SDL_GetWindowID(w.sdl) : 0; });
}

void ResetWindowsForTesting()
{
    // Called while the SDL windows still exist, so whatever was made for them can be let go first.
    if (hooks().windowGoing)
        hooks().windowGoing(nullptr);
    Hold hold(state().lock);
    State& s = state();
    for (auto& entry : s.windows)
        if (entry.second->sdl && !DisplayLost())
            SDL_DestroyWindow(entry.second->sdl);
    // The number counter is not reset, so handles from before stay refused. Registered message
    // names and the hooks are kept too.
    s.windows.clear();
    s.classes.clear();
    s.queue.clear();
    s.shift = s.ctrl = s.leftAlt = s.rightAlt = false;
    s.buttons = 0;
    s.pointer = {};
    s.hovered = s.focused = 0;
    // Tested before the field is cleared, as it tells whether there is a capture to give back.
    if (s.capture && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
    s.capture = 0;
    s.haveDesktopOverride = false;
    s.cursor = nullptr;
    s.cursorShowCount = 0;
    reset_tracking();
    // Last, so that events caused by destroying the windows do not reach the next pump.
    if (SDL_WasInit(SDL_INIT_EVENTS))
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

SDL_Window* SdlWindowOf(HWND window)
{
    return with_window(window, static_cast<SDL_Window*>(nullptr), [](Window& w) { return w.sdl; });
}

WindowHooks SetWindowHooks(const WindowHooks& hooks)
{
    Hold hold(state().lock);
    // Qualified because the parameter hides the function of the same name. The copy lets a caller
    // put the old set back later.
    const WindowHooks previous = window_detail::hooks();
    window_detail::hooks() = hooks;
    return previous;
}

} // namespace platform
