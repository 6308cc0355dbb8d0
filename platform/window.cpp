// Window classes and windows: creation and destruction, titles, styles,
// user data, showing, placement and the client area.
#include "platform/window_state.h"

#include "platform/platform_log.h"
#include "platform/sdl_video.h"

#include <algorithm>

namespace platform {

using namespace window_detail;

namespace {

// A headless video driver (dummy, offscreen) has no window manager to give
// a shown or raised window the keyboard focus, and no other program that
// could hold it: the window takes it here, as it would on a desktop. Without
// it the application would believe itself in the background for its whole
// run, and slow its loop down as an inactive one does. The activation
// messages are those a desktop's focus change brings.
void take_headless_focus(Window& w)
{
    if (!w.sdl || !w.visible || w.minimized || !EventsStarted() || VideoAvailable())
        return;
    State& s = state();
    if (s.focused == w.number)
        return;
    if (s.focused)
        post(handle_of(s.focused), WM_ACTIVATEAPP, 0, 0);
    s.focused = w.number;
    post(handle_of(w.number), WM_ACTIVATEAPP, 1, 0);
}

} // namespace

bool RegisterClassW(const WNDCLASSW& windowClass)
{
    Hold hold(state().lock);
    if (windowClass.lpszClassName.empty())
        return false;
    return state().classes.emplace(windowClass.lpszClassName, windowClass).second;
}

HWND CreateWindowExW(DWORD exStyle, const std::u16string& className, const std::u16string& title, DWORD style,
                     int x, int y, int width, int height, HWND)
{
    Hold hold(state().lock);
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
        // A window shown on a lost display would wait for the server.
        if (!EventsStarted() || DisplayLost())
            return nullptr;
        Uint32 flags = w->visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        if (!(style & WS_CAPTION))
            flags |= SDL_WINDOW_BORDERLESS;
        // A topmost frame without a caption is the full-screen style.
        if ((exStyle & WS_EX_TOPMOST) && !(style & WS_CAPTION))
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        const Borders b = borders_for(style);
        // Made for OpenGL where the driver has it, as a 3D device's renderer
        // will be: made without, SDL would remake the native window
        // underneath when that renderer comes, and keys sent meanwhile to the
        // first one (the focus it was given) would be lost. Windows that will
        // not draw in 3D are made without, and keep the OpenGL driver out.
        if (s.windowsForOpenGL)
            w->sdl = SDL_CreateWindow(utf8(title).c_str(), x + b.left, y + b.top, width, height,
                                      flags | SDL_WINDOW_OPENGL);
        if (!w->sdl)
            w->sdl = SDL_CreateWindow(utf8(title).c_str(), x + b.left, y + b.top, width, height, flags);
        if (!w->sdl) {
            platform_log_warning << "SDL could not make a window: " << SDL_GetError() << std::endl;
            return nullptr;
        }
        learn_borders(*w);
        take_headless_focus(*w);
        WatchDisplayConnection(w->sdl);
    }
    const HWND hwnd = handle_of(w->number);
    s.windows.emplace(w->number, std::move(w));
    return hwnd;
}

ScopedWindowsForOpenGL::ScopedWindowsForOpenGL(bool forOpenGL)
{
    Hold hold(state().lock);
    m_previous = state().windowsForOpenGL;
    state().windowsForOpenGL = forOpenGL;
}

ScopedWindowsForOpenGL::~ScopedWindowsForOpenGL()
{
    Hold hold(state().lock);
    state().windowsForOpenGL = m_previous;
}

bool WindowHasOpenGL(HWND window)
{
    Hold hold(state().lock);
    const Window* w = find(window);
    return w && w->sdl && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_OPENGL) != 0;
}

bool DestroyWindow(HWND window)
{
    WNDPROC proc = nullptr;
    {
        Hold hold(state().lock);
        Window* w = find(window);
        if (!w)
            return false;
        proc = w->proc;
    }
    if (proc)
        proc(window, WM_DESTROY, 0, 0);
    if (hooks().windowGoing)
        hooks().windowGoing(window);
    Hold hold(state().lock);
    State& s = state();
    auto found = s.windows.find(number_of(window));
    if (found == s.windows.end())
        return true;   // the procedure destroyed it already
    // SDL hides a window before destroying it and waits for the server to
    // confirm: on a lost display the window is left as it is.
    if (found->second->sdl && !DisplayLost())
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
    return with_window(window, false, [](Window&) { return true; });
}

int WindowNumber(HWND window) { return static_cast<int>(number_of(window) & 0x7FFFFFFF); }

std::intptr_t GetWindowLongPtrW(HWND window, int index)
{
    return with_window(window, std::intptr_t(0), [index](Window& w) {
        if (index == GWLP_WNDPROC)
            return reinterpret_cast<std::intptr_t>(w.proc);
        return index == GWL_USERDATA ? w.userData : 0;
    });
}

std::intptr_t SetWindowLongPtrW(HWND window, int index, std::intptr_t value)
{
    Hold hold(state().lock);
    Window* w = find(window);
    if (w && index == GWLP_WNDPROC && value != 0) {
        const WNDPROC previous = w->proc;
        w->proc = reinterpret_cast<WNDPROC>(value);
        return reinterpret_cast<std::intptr_t>(previous);
    }
    if (!w || index != GWL_USERDATA)
        return 0;
    std::intptr_t previous = w->userData;
    w->userData = value;
    return previous;
}

bool SetWindowTextW(HWND window, const std::u16string& title)
{
    Hold hold(state().lock);
    Window* w = find(window);
    if (!w)
        return false;
    w->title = title;
    if (w->sdl)
        SDL_SetWindowTitle(w->sdl, utf8(title).c_str());
    return true;
}

bool SetWindowIcon(HWND window, int width, int height, const std::uint32_t* pixels)
{
    if (!pixels || width <= 0 || height <= 0)
        return false;
    Hold hold(state().lock);
    Window* w = find(window);
    if (!w || !w->sdl)
        return false;
    // SDL copies the pixels; the surface only borrows them for the call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height,
                                                              32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    SDL_SetWindowIcon(w->sdl, surface);
    SDL_FreeSurface(surface);
    return true;
}

std::u16string GetWindowTextW(HWND window)
{
    return with_window(window, std::u16string(), [](Window& w) { return w.title; });
}

DWORD GetWindowStyle(HWND window)
{
    return with_window(window, DWORD(0), [](Window& w) { return w.style; });
}

bool ShowWindow(HWND window, int command)
{
    Hold hold(state().lock);
    Window* w = find(window);
    if (!w)
        return false;
    const bool wasVisible = w->visible;
    // Showing and hiding wait for the server's confirmation: on a lost
    // display only the record changes.
    SDL_Window* const sdl = DisplayLost() ? nullptr : w->sdl;
    switch (command) {
    case SW_HIDE:
        w->visible = false;
        if (sdl)
            SDL_HideWindow(sdl);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        w->visible = true;
        w->minimized = true;
        if (sdl) {
            SDL_ShowWindow(sdl);
            SDL_MinimizeWindow(sdl);
        }
        break;
    case SW_SHOWMAXIMIZED:
        w->visible = true;
        w->minimized = false;
        w->maximized = true;
        if (sdl) {
            SDL_ShowWindow(sdl);
            SDL_MaximizeWindow(sdl);
        }
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        w->visible = true;
        if (sdl) {
            SDL_ShowWindow(sdl);
            if (w->minimized || w->maximized)
                SDL_RestoreWindow(sdl);
        }
        w->minimized = w->maximized = false;
        break;
    default:   // SW_SHOW, SW_SHOWNOACTIVATE
        w->visible = true;
        if (sdl)
            SDL_ShowWindow(sdl);
        break;
    }
    if (sdl && w->visible)
        learn_borders(*w);
    w->style = w->visible ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
    if (!w->visible && state().focused == w->number)
        state().focused = 0;
    else if (w->visible && command != SW_SHOWNOACTIVATE && command != SW_MINIMIZE && command != SW_SHOWMINIMIZED)
        take_headless_focus(*w);
    return wasVisible;
}

bool IsIconic(HWND window)
{
    return with_window(window, false, [](Window& w) { return w.minimized; });
}

bool MoveWindow(HWND window, int x, int y, int width, int height, bool)
{
    Hold hold(state().lock);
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
    Hold hold(state().lock);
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
    Hold hold(state().lock);
    Window* w = find(window);
    if (!w || !rect)
        return false;
    read_geometry(*w);
    if (w->modeWidth > 0 && w->modeHeight > 0)
        *rect = {0, 0, w->modeWidth, w->modeHeight};
    else
        *rect = {0, 0, w->width, w->height};
    return true;
}

void SetWindowModeSize(HWND window, int width, int height)
{
    Hold hold(state().lock);
    if (Window* w = find(window)) {
        const bool set = width > 0 && height > 0;
        w->modeWidth = set ? width : 0;
        w->modeHeight = set ? height : 0;
    }
}

bool GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    Hold hold(state().lock);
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
    Hold hold(state().lock);
    Window* w = find(window);
    if (!w)
        return false;
    if (w->sdl)
        SDL_RaiseWindow(w->sdl);
    take_headless_focus(*w);
    return true;
}

bool SetFocus(HWND window) { return BringWindowToTop(window); }

HWND GetActiveWindow()
{
    Hold hold(state().lock);
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_Window* focus = SDL_GetKeyboardFocus())
            if (Window* w = find_sdl(SDL_GetWindowID(focus)))
                return handle_of(w->number);
    }
    return state().focused ? handle_of(state().focused) : nullptr;
}

SDL_Window* MessageBoxParent(HWND owner)
{
    Hold hold(state().lock);
    auto on_screen = [](const Window* w) { return w && w->sdl && w->visible && !w->minimized; };
    if (Window* w = find(owner); on_screen(w))
        return w->sdl;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_Window* focus = SDL_GetKeyboardFocus())
            if (Window* w = find_sdl(SDL_GetWindowID(focus)); on_screen(w))
                return w->sdl;
    }
    if (Window* w = find(state().focused ? handle_of(state().focused) : nullptr); on_screen(w))
        return w->sdl;
    const auto& windows = state().windows;
    for (auto entry = windows.rbegin(); entry != windows.rend(); ++entry)
        if (on_screen(entry->second.get()))
            return entry->second->sdl;
    return nullptr;
}

namespace {

// Moves point by the client area's screen origin, times sign.
bool shift_by_client_origin(HWND window, POINT* point, int sign)
{
    return point && with_window(window, false, [point, sign](Window& w) {
               read_geometry(w);
               const Borders b = borders_for(w.style);
               point->x += sign * (w.x + b.left);
               point->y += sign * (w.y + b.top);
               return true;
           });
}

} // namespace

bool ClientToScreen(HWND window, POINT* point)
{
    return shift_by_client_origin(window, point, 1);
}

bool ScreenToClient(HWND window, POINT* point)
{
    return shift_by_client_origin(window, point, -1);
}

HWND WindowFromPoint(POINT point)
{
    Hold hold(state().lock);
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
    Hold hold(state().lock);
    const Borders b = borders_for(style);
    rect->left -= b.left;
    rect->top -= b.top;
    rect->right += b.right;
    rect->bottom += b.bottom;
    return true;
}

} // namespace platform
