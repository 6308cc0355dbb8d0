// Message translation: SDL's events become the window messages the engine
// reads, with what the pump saw of the modifier keys, the buttons and the
// pointer.
#include "platform/window_state.h"

#include "platform/platform_log.h"
#include "platform/sdl_video.h"
#include "platform/time.h"

#include "nelvo/codepage.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace platform::window_detail {

namespace {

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
    s.keysDown[key & 0xFF] = down;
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
    s.clientPointer = {x, y};
    s.hovered = w.number;
    note_pointer_moved(w.number, s.clientPointer);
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
        std::fill(std::begin(s.keysDown), std::end(s.keysDown), false);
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
        if (hooks().windowExposed)
            hooks().windowExposed(hwnd);
        post(hwnd, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_ENTER:
        s.hovered = w.number;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (s.hovered == w.number)
            s.hovered = 0;
        note_pointer_left(w.number);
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
        if (hooks().rendererReset)
            hooks().rendererReset();
        break;
    case SDL_DISPLAYEVENT:
        if (Window* w = main_window())
            post(handle_of(w->number), WM_DISPLAYCHANGE, 0, 0);
        break;
    case SDL_AUDIODEVICEREMOVED:
        // The game plays on without sound; without this line nothing would
        // say why it went quiet (a device unplugged, a sound server gone, a
        // full disk under SDL's file driver).
        if (!e.adevice.iscapture)
            WarnOnce("no sound: the sound device went away");
        break;
    default:
        break;
    }
}

} // namespace

namespace {

std::atomic<bool> g_drop_presses{false};

// Takes the presses and wheel turns waiting in the queue out of it, with the
// releases of those presses; a release of a button pressed before stays.
void drop_pending_presses()
{
    SDL_PumpEvents();
    std::vector<SDL_Event> pending;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL) == 1)
        pending.push_back(e);
    unsigned dropped = 0;   // buttons whose press was taken out
    for (SDL_Event& event : pending) {
        const unsigned bit = 1u << (event.button.button & 31);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            dropped |= bit;
            continue;
        }
        if (event.type == SDL_MOUSEBUTTONUP && (dropped & bit)) {
            dropped &= ~bit;
            continue;
        }
        if (event.type == SDL_MOUSEBUTTONUP)
            SDL_PeepEvents(&event, 1, SDL_ADDEVENT, 0, 0);
    }
}

} // namespace

void pump_events()
{
    if (!EventsStarted())
        return;
    if (g_drop_presses.exchange(false))
        drop_pending_presses();
    SDL_Event e;
    while (SDL_PollEvent(&e) == 1)
        translate(e);
    check_hover(pointer_keys());
    // Kept until there is a window to tell. A display lost before the main
    // window was made (or remade) leaves none with an SDL window, and no new
    // one can be made: the newest window the program has (its message window)
    // is told, or the program would run on unseen, holding its lock.
    Window* w = main_window();
    if (!w && DisplayLost() && !state().windows.empty())
        w = std::prev(state().windows.end())->second.get();
    if (w && TakeEndOfSession()) {
        if (DisplayLost())
            platform_log_warning << "the display's server went away: the session ends" << std::endl;
        post(handle_of(w->number), WM_ENDSESSION, 1, 0);
    }
}

} // namespace platform::window_detail

namespace platform {

void DropPressesMadeDuringBox() { window_detail::g_drop_presses.store(true); }

} // namespace platform
