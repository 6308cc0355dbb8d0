#pragma once
// The window layer's tables, inside the platform layer only: windows and
// their classes, the message queue, what the pump saw of the keyboard and
// the pointer, the desktop override and the cursor, all under one mutex
// that is never held while a window procedure runs. Handles are numbers
// that are never reused, so a stale handle is refused rather than reaching
// a newer window.
#include "platform/window.h"
#include "platform/window_hooks.h"

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// The handle of a cursor: SDL's cursor (null where the driver has none) and
// the id it was loaded with. SDL frees its cursors when video shuts down, so
// the shared system cursors are never freed here.
struct CursorHandle {
    SDL_Cursor* cursor = nullptr;
    int id = 0;
    int hotX = 0;  // made cursors only
    int hotY = 0;
};

namespace window_detail {

struct Timer {
    WPARAM id;
    UINT period;
    std::uint32_t last;
};

struct Window {
    std::uintptr_t number = 0;
    std::u16string className;
    WNDPROC proc = nullptr;
    std::u16string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    SDL_Window* sdl = nullptr;
    // Outer position and client size, kept for windows without an SDL window
    // and for drivers that do not report them.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The full-screen display mode shown in it (SetWindowModeSize); 0 when none.
    int modeWidth = 0;
    int modeHeight = 0;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    std::intptr_t userData = 0;
    std::vector<Timer> timers;
};

struct Borders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

struct State {
    std::recursive_mutex lock;
    std::map<std::u16string, WNDCLASSW> classes;
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
    std::uintptr_t nextNumber = 0x10000;   // above HWND_BROADCAST
    std::deque<MSG> queue;
    std::map<std::u16string, UINT> messageNames;
    UINT nextMessage = 0xC000;
    Borders borders;
    bool haveDesktopOverride = false;
    RECT workArea{};
    int screenWidth = 0;
    int screenHeight = 0;
    // Whether CreateWindowExW makes windows for OpenGL (ScopedWindowsForOpenGL).
    bool windowsForOpenGL = true;
    // What the pump saw: modifier keys, buttons, the pointer (screen
    // coordinates), the window under it and the one with the focus. Events
    // pushed by tests change these just as real ones do.
    bool shift = false;
    bool ctrl = false;
    bool leftAlt = false;
    bool rightAlt = false;
    std::uint32_t buttons = 0;   // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON
    POINT pointer{};
    std::uintptr_t hovered = 0;
    std::uintptr_t focused = 0;
    std::uintptr_t capture = 0;
    HCURSOR cursor = nullptr;   // the one SetCursor showed
    int cursorShowCount = 0;    // ShowCursor's display counter; shown while >= 0
    // The pointer in the client coordinates of the window under it.
    POINT clientPointer{};
    // The virtual keys that are down, as the pump translated them
    // (GetKeyState reads it, so pushed events count as real ones).
    bool keysDown[256] = {};
    // Pointer tracking (TrackMouseEvent): one window at a time, each kind
    // armed until its message is posted. The hover clock starts again
    // whenever the pointer leaves the hover rectangle around restPoint.
    std::uintptr_t trackWindow = 0;
    bool hoverArmed = false;
    bool leaveArmed = false;
    std::uint32_t hoverTime = 0;
    POINT restPoint{};
    std::uint32_t restStart = 0;
    std::map<int, std::unique_ptr<CursorHandle>> systemCursors;
};

State& state();

using Hold = std::lock_guard<std::recursive_mutex>;

// What the DirectDraw stand-in asked to hear of the pump.
WindowHooks& hooks();

inline HWND handle_of(std::uintptr_t number) { return reinterpret_cast<HWND>(number); }
inline std::uintptr_t number_of(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

Window* find(HWND window);
Window* find_sdl(Uint32 id);
// The frame around the client area of a window of that style.
Borders borders_for(DWORD style);
// Learns the frame's size from a framed SDL window.
void learn_borders(Window& w);
// The outer rectangle's origin, the client size.
void read_geometry(Window& w);
// Queues a message with the time and the pointer.
void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
std::string utf8(const std::u16string& text);

// The window's answer of read, under the lock; fallback for a handle that
// is not a window.
template <class Result, class Read>
Result with_window(HWND window, Result fallback, Read read)
{
    Hold hold(state().lock);
    Window* w = find(window);
    return w ? read(*w) : fallback;
}

// Key table (window_keys.cpp) ------------------------------------------------------------

// The virtual key of a key event: letters and digits by the layout's symbol,
// every other key by its position.
UINT virtual_key(const SDL_Keysym& key);
// Keys that carry the extended-key bit.
bool is_extended(SDL_Scancode code);

// Message translation (window_events.cpp) ------------------------------------------------

// Turns the waiting SDL events into queued messages, then posts the hover
// message when the pointer has rested long enough.
void pump_events();

// Pointer tracking (window_tracking.cpp) ---------------------------------------------------

// The system's hover rectangle and time.
constexpr int kHoverWidth = 4;
constexpr int kHoverHeight = 4;
constexpr std::uint32_t kHoverTime = 400;
// The pointer moved to the client point of window w: the hover clock starts
// again when it left the hover rectangle.
void note_pointer_moved(std::uintptr_t window, POINT client);
// The pointer left window w: WM_MOUSELEAVE when leave tracking is armed.
void note_pointer_left(std::uintptr_t window);
// WM_MOUSEHOVER (wParam: the MK_* keys) when the armed hover time has passed.
void check_hover(WPARAM keys);
// Forgets every key and all tracking.
void reset_tracking();

} // namespace window_detail
} // namespace platform
