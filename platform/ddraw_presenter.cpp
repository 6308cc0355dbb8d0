// The DirectDraw stand-in's presenter: the shown primary copied to an SDL
// texture and presented in its window, on the thread that made the primary,
// and the hooks the window layer calls around its pump.
#include "platform/ddraw_surface.h"

#include "platform/platform_log.h"
#include "platform/sdl_video.h"
#include "platform/window_hooks.h"

#include <algorithm>
#include <cstring>

namespace platform::ddraw_detail {

namespace {

void DropPresenter(bool destroy)
{
    Presenter& p = device().presenter;
    if (p.renderer)
        ddraw_internal::RendererGoing(p.renderer, destroy);
    if (destroy) {
        if (p.texture)
            SDL_DestroyTexture(p.texture);
        if (p.renderer)
            SDL_DestroyRenderer(p.renderer);
    }
    p.texture = nullptr;
    p.renderer = nullptr;
    p.sdl = nullptr;
    p.window = nullptr;
    p.forDevices = false;
    p.textureWidth = p.textureHeight = 0;
    p.textureFormat = 0;
    p.shown = false;
    p.staleFrom = p.staleTo = 0;
}

// Copies the part of the primary that the window shows into the staging
// buffer: windowed, the client area at its screen origin (black where it
// leaves the screen); full screen, the whole primary. *changed tells
// whether the staged pixels differ from the frame staged before: the game
// redraws on every update whether or not the picture moved, and uploading
// and presenting a frame the window shows already is work thrown away (a
// few milliseconds a frame where the renderer runs on the processor).
bool Stage(const SurfaceImpl& primary, HWND window, bool* changed)
{
    Presenter& p = device().presenter;
    int left = 0;
    int top = 0;
    int width = primary.Width();
    int height = primary.Height();
    if (!primary.FullScreen()) {
        RECT client{};
        POINT origin{0, 0};
        if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin))
            return false;
        left = origin.x;
        top = origin.y;
        width = std::clamp<int>(client.right - client.left, 0, kMaxSide);
        height = std::clamp<int>(client.bottom - client.top, 0, kMaxSide);
    }
    if (width <= 0 || height <= 0)
        return false;
    const Format& f = primary.PixelFormat();
    const int bytes = f.Bytes();
    const size_t rowBytes = size_t(width) * size_t(bytes);
    const size_t size = rowBytes * size_t(height);
    // Where the primary covers the whole area, each row is compared and
    // copied only when it differs; otherwise the buffer starts black.
    const bool covered = left >= 0 && top >= 0 && left + width <= primary.Width() && top + height <= primary.Height();
    const bool sameShape = p.width == width && p.height == height && p.format == f && p.staging.size() == size;
    *changed = !(covered && sameShape);
    p.width = width;
    p.height = height;
    p.format = f;
    if (covered) {
        const bool whole = *changed;
        p.staging.resize(size);
        int first = height;
        int last = -1;
        for (int y = 0; y < height; ++y) {
            std::uint8_t* into = p.staging.data() + size_t(y) * rowBytes;
            const std::uint8_t* from = primary.Row(top + y) + size_t(left) * size_t(bytes);
            if (whole || std::memcmp(into, from, rowBytes) != 0) {
                std::memcpy(into, from, rowBytes);
                first = std::min(first, y);
                last = y;
            }
        }
        if (whole) {
            p.staleFrom = 0;
            p.staleTo = height;
        } else if (last >= 0) {
            *changed = true;
            const bool none = p.staleFrom >= p.staleTo;
            p.staleFrom = none ? first : std::min(p.staleFrom, first);
            p.staleTo = none ? last + 1 : std::max(p.staleTo, last + 1);
        }
        return true;
    }
    p.staleFrom = 0;
    p.staleTo = height;
    p.staging.assign(size, 0);
    const int x0 = std::max(left, 0);
    const int x1 = std::min(left + width, primary.Width());
    for (int y = 0; y < height; ++y) {
        const int sy = top + y;
        if (sy < 0 || sy >= primary.Height() || x0 >= x1)
            continue;
        std::memcpy(p.staging.data() + (size_t(y) * size_t(width) + size_t(x0 - left)) * size_t(bytes),
                    primary.Row(sy) + size_t(x0) * size_t(bytes), size_t(x1 - x0) * size_t(bytes));
    }
    return true;
}

void PresentNow(SurfaceImpl* primary)
{
    Device& d = device();
    Presenter& p = d.presenter;
    const HWND window = primary->PresentWindow();
    if (!EnsureRenderer(window, false))
        return;
    bool changed = true;
    if (!Stage(*primary, window, &changed)) {
        p.shown = false;
        return;
    }
    const Uint32 format = SdlFormat(p.format);
    if (format == SDL_PIXELFORMAT_UNKNOWN) {
        p.shown = false;
        return;
    }
    const bool exposed = d.windowExposed.exchange(false);
    const bool seen = FramesShown();
    if (!changed && !exposed && p.shown && (p.texture || !seen) && p.shownFullScreen == primary->FullScreen()) {
        // The window shows these pixels already.
        ++d.counts["Present"];
        return;
    }
    if (!seen) {
        // A headless driver's window is seen by no one: composing the frame
        // in SDL's software renderer only to throw it away cost most of a
        // frame's time there. The staged pixels stay the frame presented.
        p.shown = true;
        p.shownFullScreen = primary->FullScreen();
        ++d.counts["Present"];
        ++d.counts["PresentDrawn"];
        return;
    }
    p.shown = false;
    if (!p.texture || p.textureWidth != p.width || p.textureHeight != p.height || p.textureFormat != format) {
        if (p.texture)
            SDL_DestroyTexture(p.texture);
        // Updated whole from the staging buffer, never locked: static, so
        // that the renderer keeps no buffer of its own beside it.
        p.texture = SDL_CreateTexture(p.renderer, format, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
        if (!p.texture) {
            platform_log_warning << "SDL could not make a texture: " << SDL_GetError() << std::endl;
            return;
        }
        p.textureWidth = p.width;
        p.textureHeight = p.height;
        p.textureFormat = format;
        p.staleFrom = 0;
        p.staleTo = p.height;
    }
    // The 3D device may have left its surface as the target.
    SDL_SetRenderTarget(p.renderer, nullptr);
    // Full screen, the mode is shown scaled to the desktop with its aspect
    // kept, and pointer positions come back in the mode's pixels.
    if (primary->FullScreen())
        SDL_RenderSetLogicalSize(p.renderer, p.width, p.height);
    else
        SDL_RenderSetLogicalSize(p.renderer, 0, 0);
    // Only the rows that changed since the last upload go to the texture.
    p.staleFrom = std::clamp(p.staleFrom, 0, p.height);
    p.staleTo = std::clamp(p.staleTo, p.staleFrom, p.height);
    if (p.staleTo > p.staleFrom) {
        const int pitch = p.width * p.format.Bytes();
        const SDL_Rect band{0, p.staleFrom, p.width, p.staleTo - p.staleFrom};
        SDL_UpdateTexture(p.texture, &band, p.staging.data() + size_t(p.staleFrom) * size_t(pitch), pitch);
        p.staleFrom = p.staleTo = 0;
    }
    SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
    SDL_RenderClear(p.renderer);
    SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr);
    SDL_RenderPresent(p.renderer);
    p.shown = true;
    p.shownFullScreen = primary->FullScreen();
    ++d.counts["Present"];
    ++d.counts["PresentDrawn"];
}

void BeforePump()
{
    Device& d = device();
    if (!d.resetPending.load() && !d.presentPending.load())
        return;
    Hold hold(d.lock);
    if (d.resetPending.exchange(false)) {
        LoseAll();
        DropPresenter(false);   // SDL remade what the renderer holds
    }
    if (d.shownPrimary && std::this_thread::get_id() == d.presentThread && d.presentPending.exchange(false))
        PresentNow(d.shownPrimary);
}

void RendererReset() { device().resetPending.store(true); }

void WindowExposed(HWND) { device().windowExposed.store(true); }

void WindowGoing(HWND window)
{
    Device& d = device();
    Hold hold(d.lock);
    if (!window || window == d.presenter.window)
        DropPresenter(true);
}

} // namespace

namespace {

// SDL's software renderer on the window's own surface. SDL may back that
// surface with a hidden accelerated renderer of its own choice (OpenGL on
// X11), which would load the driver this renderer is there to keep out:
// unless the user or the program decided otherwise, the surface is asked to
// stay the native window's. SDL reads the hint when it first makes a window
// surface, so it is put back at once.
SDL_Renderer* MakeSoftwareRenderer(SDL_Window* sdl)
{
    const bool unset = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) == nullptr;
    if (unset)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
    if (unset)
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    return renderer;
}

} // namespace

SDL_Renderer* EnsureRenderer(HWND window, bool forDevice)
{
    Presenter& p = device().presenter;
    SDL_Window* sdl = window ? SdlWindowOf(window) : nullptr;
    if (!sdl)
        return nullptr;
    if (p.sdl != sdl || p.window != window)
        DropPresenter(true);
    // A 3D device draws with the renderer SDL offers first, never with the
    // software one kept for presenting a window made without OpenGL.
    if (p.renderer && forDevice && !p.forDevices)
        DropPresenter(true);
    if (!p.renderer) {
        // Making a renderer on a connection whose server has gone crashes
        // inside SDL and the OpenGL driver, and no call may have met the
        // loss yet.
        if (CheckDisplayConnection())
            return nullptr;
        const Uint32 before = SDL_GetWindowFlags(sdl);
        const bool devices = forDevice || (before & SDL_WINDOW_OPENGL);
        if (!devices)
            p.renderer = MakeSoftwareRenderer(sdl);
        if (!p.renderer) {
            // SDL remakes the native window underneath to give it an OpenGL
            // renderer. The new one lacks the keyboard focus the old one had
            // (or was being given while the game started), and without a
            // window manager nothing hands it over: every key would go
            // elsewhere.
            SDL_Window* focus = SDL_GetKeyboardFocus();
            p.renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_TARGETTEXTURE);
            if (!p.renderer)
                p.renderer = SDL_CreateRenderer(sdl, -1, 0);
            if (!p.renderer)
                p.renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
            const Uint32 after = SDL_GetWindowFlags(sdl);
            const bool remade = (before & SDL_WINDOW_OPENGL) != (after & SDL_WINDOW_OPENGL);
            if (p.renderer && remade && (after & SDL_WINDOW_SHOWN) && (focus == sdl || focus == nullptr))
                SDL_SetWindowInputFocus(sdl);
            p.forDevices = p.renderer != nullptr;
        }
        if (!p.renderer) {
            platform_log_warning << "SDL could not make a renderer: " << SDL_GetError() << std::endl;
            return nullptr;
        }
        p.sdl = sdl;
        p.window = window;
    }
    return p.renderer;
}

void RequestPresent(SurfaceImpl* primary)
{
    Device& d = device();
    if (d.shownPrimary != primary)
        return;
    if (std::this_thread::get_id() != d.presentThread) {
        d.presentPending.store(true);
        return;
    }
    d.presentPending.store(false);
    PresentNow(primary);
}

void LoseAll()
{
    for (SurfaceImpl* s : device().surfaces)
        s->MarkLost();
}

void InstallHooks()
{
    Device& d = device();
    if (d.hooksInstalled)
        return;
    d.hooksInstalled = true;
    WindowHooks hooks;
    hooks.beforePump = &BeforePump;
    hooks.rendererReset = &RendererReset;
    hooks.windowGoing = &WindowGoing;
    hooks.windowExposed = &WindowExposed;
    SetWindowHooks(hooks);
}

} // namespace platform::ddraw_detail
