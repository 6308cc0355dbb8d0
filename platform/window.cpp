// Windows and messages over SDL2.
//
// Handles are numbers that are never reused, so a stale handle is refused
// rather than reaching a newer window. One mutex guards the tables; it is
// never held while a window procedure runs.
#include "platform/window.h"

#include "platform/platform_log.h"
#include "platform/window_hooks.h"
#include "platform/sdl_video.h"
#include "platform/time.h"

#include "nelvo/codepage.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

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
};

State& state()
{
    static State instance;
    return instance;
}

struct Cursors {
    std::map<int, std::unique_ptr<CursorHandle>> system;
};

} // namespace

// The handle of a cursor: SDL's cursor (null where the driver has none) and
// the id it was loaded with. SDL frees its cursors when video shuts down, so
// the shared system cursors are never freed here.
struct CursorHandle {
    SDL_Cursor* cursor = nullptr;
    int id = 0;
    int hotX = 0;  // made cursors only
    int hotY = 0;
};

namespace {

Cursors& cursors()
{
    static Cursors instance;
    return instance;
}

HCURSOR g_cursor = nullptr;

WindowHooks g_hooks;

HWND handle_of(std::uintptr_t number) { return reinterpret_cast<HWND>(number); }
std::uintptr_t number_of(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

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
    return (style & WS_CAPTION) ? state().borders : Borders{};
}

void learn_borders(Window& w)
{
    if (!w.sdl || !(w.style & WS_CAPTION))
        return;
    Borders b;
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
    w.x = cx - b.left;
    w.y = cy - b.top;
    SDL_GetWindowSize(w.sdl, &w.width, &w.height);
}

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

// Key table ---------------------------------------------------------------------
// Letters and digits take their code from the key's symbol, as the layout
// gives it; a symbol outside A-Z and 0-9 (a Cyrillic letter, say) falls back
// to the key's position. Every other key has one code by its position, the
// punctuation keys as on a US layout.
UINT key_by_scancode(SDL_Scancode code, bool numLock)
{
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return VK_A + (code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return VK_1 + (code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return VK_F1 + (code - SDL_SCANCODE_F1);
    if (numLock) {
        if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
            return VK_NUMPAD1 + (code - SDL_SCANCODE_KP_1);
        if (code == SDL_SCANCODE_KP_0)
            return VK_NUMPAD0;
        if (code == SDL_SCANCODE_KP_PERIOD)
            return VK_DECIMAL;
    }
    switch (code) {
    case SDL_SCANCODE_0: return VK_0;
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2;   // VK_OEM_102
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    // The keypad without Num Lock: the editing keys it is labelled with.
    case SDL_SCANCODE_KP_1: return VK_END;
    case SDL_SCANCODE_KP_2: return VK_DOWN;
    case SDL_SCANCODE_KP_3: return VK_NEXT;
    case SDL_SCANCODE_KP_4: return VK_LEFT;
    case SDL_SCANCODE_KP_5: return VK_CLEAR;
    case SDL_SCANCODE_KP_6: return VK_RIGHT;
    case SDL_SCANCODE_KP_7: return VK_HOME;
    case SDL_SCANCODE_KP_8: return VK_UP;
    case SDL_SCANCODE_KP_9: return VK_PRIOR;
    case SDL_SCANCODE_KP_0: return VK_INSERT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    default: return 0;
    }
}

UINT virtual_key(const SDL_Keysym& key)
{
    const SDL_Keycode sym = key.sym;
    if (sym >= 'a' && sym <= 'z')
        return VK_A + UINT(sym - 'a');
    if (sym >= '0' && sym <= '9' && key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0)
        return VK_0 + UINT(sym - '0');
    return key_by_scancode(key.scancode, (key.mod & KMOD_NUM) != 0);
}

bool is_extended(SDL_Scancode code)
{
    switch (code) {
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_KP_DIVIDE:
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return true;
    default:
        return false;
    }
}

WPARAM pointer_keys()
{
    const State& s = state();
    WPARAM flags = s.buttons;
    if (s.shift)
        flags |= MK_SHIFT;
    if (s.ctrl)
        flags |= MK_CONTROL;
    return flags;
}

bool alt_held()
{
    const State& s = state();
    return s.leftAlt || s.rightAlt;
}

void track_modifier(SDL_Scancode code, bool down)
{
    State& s = state();
    switch (code) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: s.shift = down; break;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: s.ctrl = down; break;
    case SDL_SCANCODE_LALT: s.leftAlt = down; break;
    case SDL_SCANCODE_RALT: s.rightAlt = down; break;
    default: break;
    }
}

void translate_key(Window& w, const SDL_KeyboardEvent& e)
{
    const bool down = e.type == SDL_KEYDOWN;
    track_modifier(e.keysym.scancode, down);
    State& s = state();
    const bool ctrl = s.ctrl || (e.keysym.mod & KMOD_CTRL);
    const bool alt = alt_held() || (e.keysym.mod & KMOD_ALT);
    const UINT key = virtual_key(e.keysym);
    if (key == 0)
        return;
    // Alt itself counts as held on its own key-up, as the system reports it.
    const bool system = alt || key == VK_MENU || key == VK_F10;
    // lParam: repeat count 1, the extended-key bit, the context bit while Alt
    // is held, the previous state (down for repeats and releases) and the
    // transition bit for releases.
    std::uint32_t bits = 1;
    if (is_extended(e.keysym.scancode))
        bits |= 1u << 24;
    if (alt)
        bits |= 1u << 29;
    if (!down || e.repeat)
        bits |= 1u << 30;
    if (!down)
        bits |= 1u << 31;
    const HWND hwnd = handle_of(w.number);
    const LPARAM lParam = static_cast<LPARAM>(static_cast<std::int32_t>(bits));
    post(hwnd, down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP), key, lParam);
    if (!down)
        return;
    // The characters that key-downs give: the control keys, and Ctrl with a
    // letter gives 1..26. Everything printable comes as text input.
    int character = 0;
    switch (key) {
    case VK_BACK: character = 8; break;
    case VK_TAB: character = 9; break;
    case VK_RETURN: character = 13; break;
    case VK_ESCAPE: character = 27; break;
    default:
        if (ctrl && !alt && key >= VK_A && key <= VK_Z)
            character = int(key - VK_A) + 1;
        break;
    }
    if (character != 0)
        post(hwnd, alt ? WM_SYSCHAR : WM_CHAR, WPARAM(character), lParam);
}

void translate_text(Window& w, const SDL_TextInputEvent& e)
{
    // Alt with Ctrl is AltGr on many layouts: its characters are ordinary ones.
    const State& s = state();
    const bool system = s.leftAlt && !s.ctrl;
    const std::u16string units = nelvo::from_utf8(e.text);
    for (char16_t unit : units)
        post(handle_of(w.number), system ? WM_SYSCHAR : WM_CHAR, WPARAM(unit), 1);
}

void track_pointer(Window& w, int x, int y)
{
    State& s = state();
    read_geometry(w);
    const Borders b = borders_for(w.style);
    s.pointer.x = w.x + b.left + x;
    s.pointer.y = w.y + b.top + y;
    s.hovered = w.number;
}

void translate_button(Window& w, const SDL_MouseButtonEvent& e)
{
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    UINT message = 0;
    std::uint32_t bit = 0;
    const bool twice = down && e.clicks >= 2 && e.clicks % 2 == 0;
    switch (e.button) {
    case SDL_BUTTON_LEFT:
        bit = MK_LBUTTON;
        message = down ? (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        bit = MK_RBUTTON;
        message = down ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        bit = MK_MBUTTON;
        message = down ? (twice ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
        break;
    default:
        return;
    }
    track_pointer(w, e.x, e.y);
    State& s = state();
    if (down)
        s.buttons |= bit;
    else
        s.buttons &= ~bit;
    post(handle_of(w.number), message, pointer_keys(), MakeLParam(e.x, e.y));
}

void translate_window_event(Window& w, const SDL_WindowEvent& e)
{
    State& s = state();
    const HWND hwnd = handle_of(w.number);
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        s.focused = w.number;
        post(hwnd, WM_ACTIVATEAPP, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (s.focused == w.number)
            s.focused = 0;
        // Keys released elsewhere never come back to us.
        s.shift = s.ctrl = s.leftAlt = s.rightAlt = false;
        s.buttons = 0;
        post(hwnd, WM_ACTIVATEAPP, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        w.minimized = true;
        post(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        w.minimized = false;
        w.maximized = true;
        read_geometry(w);
        post(hwnd, WM_SIZE, SIZE_MAXIMIZED, MakeLParam(w.width, w.height));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        w.minimized = false;
        w.maximized = false;
        read_geometry(w);
        post(hwnd, WM_SIZE, SIZE_RESTORED, MakeLParam(w.width, w.height));
        break;
    case SDL_WINDOWEVENT_MOVED: {
        read_geometry(w);
        const Borders b = borders_for(w.style);
        learn_borders(w);
        post(hwnd, WM_MOVE, 0, MakeLParam(w.x + b.left, w.y + b.top));
        break;
    }
    case SDL_WINDOWEVENT_SHOWN:
        w.visible = true;
        learn_borders(w);
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        w.visible = false;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        post(hwnd, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        post(hwnd, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_ENTER:
        s.hovered = w.number;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (s.hovered == w.number)
            s.hovered = 0;
        break;
    default:
        break;
    }
}

// The window that gets messages that belong to no window: the most recent
// one with an SDL window (the main window), else none.
Window* main_window()
{
    Window* found = nullptr;
    for (auto& entry : state().windows)
        if (entry.second->sdl)
            found = entry.second.get();
    return found;
}

// Events of no window (keys while nothing has the focus, say) go to the
// main window; those of a window that is gone go nowhere.
Window* event_window(Uint32 id) { return id == 0 ? main_window() : find_sdl(id); }

void translate(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (Window* w = event_window(e.key.windowID))
            translate_key(*w, e.key);
        break;
    case SDL_TEXTINPUT:
        if (Window* w = event_window(e.text.windowID))
            translate_text(*w, e.text);
        break;
    case SDL_MOUSEMOTION:
        if (Window* w = event_window(e.motion.windowID)) {
            track_pointer(*w, e.motion.x, e.motion.y);
            const HWND hwnd = handle_of(w->number);
            post(hwnd, WM_SETCURSOR, WPARAM(number_of(hwnd)), MakeLParam(HTCLIENT, int(WM_MOUSEMOVE)));
            post(hwnd, WM_MOUSEMOVE, pointer_keys(), MakeLParam(e.motion.x, e.motion.y));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (Window* w = event_window(e.button.windowID))
            translate_button(*w, e.button);
        break;
    case SDL_MOUSEWHEEL:
        if (Window* w = event_window(e.wheel.windowID)) {
            int notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                notches = -notches;
            if (notches == 0)
                break;
            const int delta = std::clamp(notches * WHEEL_DELTA, -32768, 32767);
            const WPARAM wParam = (WPARAM(std::uint16_t(delta)) << 16) | (pointer_keys() & 0xFFFF);
            const POINT& p = state().pointer;
            post(handle_of(w->number), WM_MOUSEWHEEL, wParam, MakeLParam(p.x, p.y));
        }
        break;
    case SDL_WINDOWEVENT:
        if (Window* w = find_sdl(e.window.windowID))
            translate_window_event(*w, e.window);
        break;
    case SDL_QUIT:
        if (Window* w = main_window())
            post(handle_of(w->number), WM_CLOSE, 0, 0);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        if (g_hooks.rendererReset)
            g_hooks.rendererReset();
        break;
    case SDL_DISPLAYEVENT:
        if (Window* w = main_window())
            post(handle_of(w->number), WM_DISPLAYCHANGE, 0, 0);
        break;
    default:
        break;
    }
}

void pump_events()
{
    if (!EventsStarted())
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e) == 1)
        translate(e);
}

bool timer_waiting(HWND window, WPARAM id)
{
    for (const MSG& m : state().queue)
        if (m.hwnd == window && m.message == WM_TIMER && m.wParam == id)
            return true;
    return false;
}

void run_timers()
{
    State& s = state();
    const std::uint32_t now = GetTickCount();
    for (auto& entry : s.windows) {
        const HWND hwnd = handle_of(entry.first);
        for (Timer& t : entry.second->timers) {
            if (TickDifference(now, t.last) < t.period || timer_waiting(hwnd, t.id))
                continue;
            t.last = now;
            post(hwnd, WM_TIMER, t.id, 0);
        }
    }
}

void restart_timer(HWND window, WPARAM id)
{
    if (Window* w = find(window))
        for (Timer& t : w->timers)
            if (t.id == id)
                t.last = GetTickCount();
}

bool matches(const MSG& m, HWND window, UINT first, UINT last)
{
    if (window && m.hwnd != window)
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}

std::string utf8(const std::u16string& text) { return nelvo::to_utf8(text); }

} // namespace

// Classes and windows -------------------------------------------------------------------

bool RegisterClassW(const WNDCLASSW& windowClass)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    if (windowClass.lpszClassName.empty())
        return false;
    return state().classes.emplace(windowClass.lpszClassName, windowClass).second;
}

bool UnregisterClassW(const std::u16string& className)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    return state().classes.erase(className) > 0;
}

HWND CreateWindowExW(DWORD exStyle, const std::u16string& className, const std::u16string& title, DWORD style,
                     int x, int y, int width, int height, HWND)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    State& s = state();
    auto found = s.classes.find(className);
    if (found == s.classes.end())
        return nullptr;
    auto w = std::make_unique<Window>();
    w->number = s.nextNumber++;
    w->className = className;
    w->proc = found->second.lpfnWndProc;
    w->title = title;
    w->style = style;
    w->exStyle = exStyle;
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    w->visible = (style & WS_VISIBLE) != 0;
    if (width > 0 && height > 0) {
        if (!EventsStarted())
            return nullptr;
        Uint32 flags = w->visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        if (!(style & WS_CAPTION))
            flags |= SDL_WINDOW_BORDERLESS;
        // A topmost frame without a caption is the full-screen style.
        if ((exStyle & WS_EX_TOPMOST) && !(style & WS_CAPTION))
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        const Borders b = borders_for(style);
        w->sdl = SDL_CreateWindow(utf8(title).c_str(), x + b.left, y + b.top, width, height, flags);
        if (!w->sdl) {
            platform_log_warning << "SDL could not make a window: " << SDL_GetError();
            return nullptr;
        }
        learn_borders(*w);
    }
    const HWND hwnd = handle_of(w->number);
    s.windows.emplace(w->number, std::move(w));
    return hwnd;
}

bool DestroyWindow(HWND window)
{
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(state().lock);
        Window* w = find(window);
        if (!w)
            return false;
        proc = w->proc;
    }
    if (proc)
        proc(window, WM_DESTROY, 0, 0);
    if (g_hooks.windowGoing)
        g_hooks.windowGoing(window);
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    State& s = state();
    auto found = s.windows.find(number_of(window));
    if (found == s.windows.end())
        return true;   // the procedure destroyed it already
    if (found->second->sdl)
        SDL_DestroyWindow(found->second->sdl);
    s.windows.erase(found);
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), [window](const MSG& m) { return m.hwnd == window; }),
                  s.queue.end());
    const std::uintptr_t number = number_of(window);
    if (s.hovered == number)
        s.hovered = 0;
    if (s.focused == number)
        s.focused = 0;
    if (s.capture == number) {
        s.capture = 0;
        SDL_CaptureMouse(SDL_FALSE);
    }
    return true;
}

bool IsWindow(HWND window)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    return find(window) != nullptr;
}

int WindowNumber(HWND window) { return static_cast<int>(number_of(window) & 0x7FFFFFFF); }

std::intptr_t GetWindowLongPtrW(HWND window, int index)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    return w && index == GWL_USERDATA ? w->userData : 0;
}

std::intptr_t SetWindowLongPtrW(HWND window, int index, std::intptr_t value)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    if (!w || index != GWL_USERDATA)
        return 0;
    std::intptr_t previous = w->userData;
    w->userData = value;
    return previous;
}

bool SetWindowTextW(HWND window, const std::u16string& title)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    if (!w)
        return false;
    w->title = title;
    if (w->sdl)
        SDL_SetWindowTitle(w->sdl, utf8(title).c_str());
    return true;
}

std::u16string GetWindowTextW(HWND window)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    return w ? w->title : std::u16string();
}

DWORD GetWindowStyle(HWND window)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    return w ? w->style : 0;
}

bool ShowWindow(HWND window, int command)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    if (!w)
        return false;
    const bool wasVisible = w->visible;
    switch (command) {
    case SW_HIDE:
        w->visible = false;
        if (w->sdl)
            SDL_HideWindow(w->sdl);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        w->visible = true;
        w->minimized = true;
        if (w->sdl) {
            SDL_ShowWindow(w->sdl);
            SDL_MinimizeWindow(w->sdl);
        }
        break;
    case SW_SHOWMAXIMIZED:
        w->visible = true;
        w->minimized = false;
        w->maximized = true;
        if (w->sdl) {
            SDL_ShowWindow(w->sdl);
            SDL_MaximizeWindow(w->sdl);
        }
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        w->visible = true;
        if (w->sdl) {
            SDL_ShowWindow(w->sdl);
            if (w->minimized || w->maximized)
                SDL_RestoreWindow(w->sdl);
        }
        w->minimized = w->maximized = false;
        break;
    default:   // SW_SHOW, SW_SHOWNOACTIVATE
        w->visible = true;
        if (w->sdl)
            SDL_ShowWindow(w->sdl);
        break;
    }
    if (w->visible)
        learn_borders(*w);
    w->style = w->visible ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
    return wasVisible;
}

bool IsWindowVisible(HWND window)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    return w && w->visible;
}

bool IsIconic(HWND window)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    return w && w->minimized;
}

bool IsZoomed(HWND window)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    return w && w->maximized;
}

bool MoveWindow(HWND window, int x, int y, int width, int height, bool)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    if (!w)
        return false;
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    if (w->sdl) {
        const Borders b = borders_for(w->style);
        SDL_SetWindowSize(w->sdl, width, height);
        SDL_SetWindowPosition(w->sdl, x + b.left, y + b.top);
    }
    return true;
}

bool GetWindowRect(HWND window, RECT* rect)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    if (!w || !rect)
        return false;
    read_geometry(*w);
    const Borders b = borders_for(w->style);
    *rect = {w->x, w->y, w->x + b.left + w->width + b.right, w->y + b.top + w->height + b.bottom};
    return true;
}

bool GetClientRect(HWND window, RECT* rect)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    if (!w || !rect)
        return false;
    read_geometry(*w);
    *rect = {0, 0, w->width, w->height};
    return true;
}

bool GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    if (!w || !placement)
        return false;
    GetWindowRect(window, &placement->rcNormalPosition);
    placement->showCmd = w->minimized ? SW_SHOWMINIMIZED
                         : w->maximized ? SW_SHOWMAXIMIZED
                         : w->visible   ? SW_SHOWNORMAL
                                        : SW_HIDE;
    return true;
}

bool SetForegroundWindow(HWND window) { return BringWindowToTop(window); }

bool BringWindowToTop(HWND window)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    if (!w)
        return false;
    if (w->sdl)
        SDL_RaiseWindow(w->sdl);
    return true;
}

bool SetFocus(HWND window) { return BringWindowToTop(window); }

HWND GetActiveWindow()
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_Window* focus = SDL_GetKeyboardFocus())
            if (Window* w = find_sdl(SDL_GetWindowID(focus)))
                return handle_of(w->number);
    }
    return state().focused ? handle_of(state().focused) : nullptr;
}

bool ClientToScreen(HWND window, POINT* point)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    if (!w || !point)
        return false;
    read_geometry(*w);
    const Borders b = borders_for(w->style);
    point->x += w->x + b.left;
    point->y += w->y + b.top;
    return true;
}

bool ScreenToClient(HWND window, POINT* point)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    if (!w || !point)
        return false;
    read_geometry(*w);
    const Borders b = borders_for(w->style);
    point->x -= w->x + b.left;
    point->y -= w->y + b.top;
    return true;
}

HWND WindowFromPoint(POINT point)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    // Only the window the pointer is over can be under it: the desktop's
    // stacking order is not ours to know.
    const HWND hovered = handle_of(state().hovered);
    Window* w = find(hovered);
    if (!w || !w->visible || w->minimized)
        return nullptr;
    RECT r{};
    GetWindowRect(hovered, &r);
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom)
        return nullptr;
    return hovered;
}

bool AdjustWindowRect(RECT* rect, DWORD style, bool)
{
    if (!rect)
        return false;
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    const Borders b = borders_for(style);
    rect->left -= b.left;
    rect->top -= b.top;
    rect->right += b.right;
    rect->bottom += b.bottom;
    return true;
}

// The desktop -----------------------------------------------------------------------

bool GetWorkArea(RECT* area)
{
    if (!area)
        return false;
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    State& s = state();
    if (s.haveDesktopOverride) {
        *area = s.workArea;
        return true;
    }
    SDL_Rect r{};
    if (!EventsStarted() || SDL_GetDisplayUsableBounds(0, &r) != 0)
        return false;
    *area = {r.x, r.y, r.x + r.w, r.y + r.h};
    return true;
}

int GetSystemMetrics(int index)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    State& s = state();
    if (index != SM_CXSCREEN && index != SM_CYSCREEN)
        return 0;
    if (s.haveDesktopOverride)
        return index == SM_CXSCREEN ? s.screenWidth : s.screenHeight;
    SDL_DisplayMode mode{};
    if (!EventsStarted() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 0;
    return index == SM_CXSCREEN ? mode.w : mode.h;
}

bool GetCursorPos(POINT* point)
{
    if (!point)
        return false;
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    // Headless there is no desktop pointer: the pump's last position stands.
    if (VideoAvailable()) {
        int x = 0;
        int y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        state().pointer = {x, y};
    }
    *point = state().pointer;
    return true;
}

void SetDesktopForTesting(const RECT& workArea, int screenWidth, int screenHeight)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    State& s = state();
    s.haveDesktopOverride = true;
    s.workArea = workArea;
    s.screenWidth = screenWidth;
    s.screenHeight = screenHeight;
}

void ClearDesktopForTesting()
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    state().haveDesktopOverride = false;
}

// Messages ------------------------------------------------------------------------------

bool PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove)
{
    if (g_hooks.beforePump)
        g_hooks.beforePump();
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    pump_events();
    run_timers();
    State& s = state();
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!matches(*it, window, first, last))
            continue;
        if (message)
            *message = *it;
        if (remove & PM_REMOVE) {
            // As with the system's timers, the period counts from the moment
            // the waiting message was taken: a late reader gets one message,
            // not a burst.
            if (it->message == WM_TIMER)
                restart_timer(it->hwnd, it->wParam);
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
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(state().lock);
        Window* w = find(window);
        if (!w)
            return 0;
        proc = w->proc;
    }
    return proc ? proc(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

bool PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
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

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4)
            SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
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
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    State& s = state();
    if (name.empty())
        return 0;
    auto [slot, inserted] = s.messageNames.emplace(name, s.nextMessage);
    if (inserted) {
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
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    if (!w)
        return false;
    const std::uint32_t now = GetTickCount();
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
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    if (!w)
        return false;
    auto it = std::find_if(w->timers.begin(), w->timers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == w->timers.end())
        return false;
    w->timers.erase(it);
    return true;
}

// Capture --------------------------------------------------------------------------------

HWND SetCapture(HWND window)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    State& s = state();
    const HWND previous = s.capture ? handle_of(s.capture) : nullptr;
    if (!find(window))
        return previous;
    s.capture = number_of(window);
    // Drivers that cannot capture still deliver the events over the window.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_TRUE);
    return previous;
}

bool ReleaseCapture()
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    State& s = state();
    if (s.capture && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
    s.capture = 0;
    return true;
}

HWND GetCapture()
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    return state().capture ? handle_of(state().capture) : nullptr;
}

// Cursors --------------------------------------------------------------------------------

HCURSOR LoadCursorW(int id)
{
    SDL_SystemCursor which;
    switch (id) {
    case IDC_IBEAM: which = SDL_SYSTEM_CURSOR_IBEAM; break;
    case IDC_WAIT: which = SDL_SYSTEM_CURSOR_WAIT; break;
    case IDC_CROSS: which = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case IDC_SIZENWSE: which = SDL_SYSTEM_CURSOR_SIZENWSE; break;
    case IDC_SIZENESW: which = SDL_SYSTEM_CURSOR_SIZENESW; break;
    case IDC_SIZEWE: which = SDL_SYSTEM_CURSOR_SIZEWE; break;
    case IDC_SIZENS: which = SDL_SYSTEM_CURSOR_SIZENS; break;
    case IDC_SIZEALL: which = SDL_SYSTEM_CURSOR_SIZEALL; break;
    case IDC_NO: which = SDL_SYSTEM_CURSOR_NO; break;
    default:
        id = IDC_ARROW;
        which = SDL_SYSTEM_CURSOR_ARROW;
        break;
    }
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    auto& slot = cursors().system[id];
    if (!slot) {
        slot = std::make_unique<CursorHandle>();
        slot->id = id;
        if (EventsStarted())
            slot->cursor = SDL_CreateSystemCursor(which);
    }
    return slot.get();
}

HCURSOR CreateCursor(int hotX, int hotY, int width, int height, const std::uint8_t* andMask,
                     const std::uint8_t* xorMask)
{
    if (width != 32 || height != 32 || !andMask || !xorMask || hotX < 0 || hotX >= 32 || hotY < 0 || hotY >= 32)
        return nullptr;
    // SDL's pair (data, mask): mask 1 paints data (1 black, 0 white); mask 0
    // leaves the screen (data 1 inverts it).
    std::uint8_t data[128];
    std::uint8_t mask[128];
    for (int i = 0; i < 128; ++i) {
        mask[i] = std::uint8_t(~andMask[i]);
        data[i] = std::uint8_t((andMask[i] & xorMask[i]) | (~andMask[i] & ~xorMask[i]));
    }
    auto* handle = new CursorHandle;
    handle->hotX = hotX;
    handle->hotY = hotY;
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    if (EventsStarted())
        handle->cursor = SDL_CreateCursor(data, mask, 32, 32, hotX, hotY);
    return handle;
}

bool DestroyCursor(HCURSOR cursor)
{
    if (!cursor || cursor->id != 0)
        return false;   // shared system cursors stay
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    if (g_cursor == cursor)
        g_cursor = nullptr;
    if (cursor->cursor && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_FreeCursor(cursor->cursor);
    delete cursor;
    return true;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    HCURSOR previous = g_cursor;
    g_cursor = cursor;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (cursor && cursor->cursor)
            SDL_SetCursor(cursor->cursor);
        SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
    }
    return previous;
}

HCURSOR GetCursor()
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    return g_cursor;
}

int CursorId(HCURSOR cursor) { return cursor ? cursor->id : 0; }

bool CursorHotSpot(HCURSOR cursor, int* x, int* y)
{
    if (!cursor || cursor->id != 0 || !x || !y)
        return false;
    *x = cursor->hotX;
    *y = cursor->hotY;
    return true;
}

std::uint32_t SdlWindowId(HWND window)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    return w && w->sdl ? SDL_GetWindowID(w->sdl) : 0;
}

void ResetWindowsForTesting()
{
    if (g_hooks.windowGoing)
        g_hooks.windowGoing(nullptr);
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    State& s = state();
    for (auto& entry : s.windows)
        if (entry.second->sdl)
            SDL_DestroyWindow(entry.second->sdl);
    s.windows.clear();
    s.classes.clear();
    s.queue.clear();
    s.shift = s.ctrl = s.leftAlt = s.rightAlt = false;
    s.buttons = 0;
    s.pointer = {};
    s.hovered = s.focused = 0;
    if (s.capture && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
    s.capture = 0;
    s.haveDesktopOverride = false;
    g_cursor = nullptr;
    if (SDL_WasInit(SDL_INIT_EVENTS))
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

SDL_Window* SdlWindowOf(HWND window)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Window* w = find(window);
    return w ? w->sdl : nullptr;
}

WindowHooks SetWindowHooks(const WindowHooks& hooks)
{
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    const WindowHooks previous = g_hooks;
    g_hooks = hooks;
    return previous;
}

} // namespace platform
