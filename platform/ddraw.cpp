// The DirectDraw stand-in's DirectDraw object: cooperative levels and full
// screen, display modes, surface creation, video memory, the device's
// identity and the screen's figures.
#include "platform/ddraw.h"

#include "platform/counted.h"
#include "platform/gdi.h"
#include "platform/ddraw_surface.h"
#include "platform/sdl_video.h"
#include "platform/window_hooks.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace platform {

// Answers a program's DirectDraw calls on top of an SDL window. The entry functions install the
// hooks and hand out a DirectDrawImpl, which keeps the program's window, its exclusive state and
// the chosen mode; surface creation reads these to size and place what it makes. For full screen
// the order matters: the exclusive cooperative level first, then the display mode, then the
// flipping primary, because each step is refused or falls back to desktop figures without the one
// before. Configuration, video memory use and the shown primary are shared through device() under
// its lock. The device's text and GUID are worked out by free functions, and a few GDI calls
// report the screen's figures.
const IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDirectDraw{0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectDraw7{0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const IID IID_IDirectDrawSurface{0x6C14DB81, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectDrawSurface7{0x06675A80, 0x3B9B, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const IID IID_IDirectDrawClipper{0x6C14DB85, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectDrawPalette{0x6C14DB84, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

// Data4 is an array, which == would compare by address, so its eight bytes go through memcmp. The
// header's != is built on this.
bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

namespace ddraw_detail {
namespace {

// The fields of either description version that surface creation reads, so that Make needs no
// template. A value counts only when its DDSD_ bit is in flags; caps2 stays 0 for a version-1
// description.
struct Request {
    DWORD flags = 0;
    DWORD width = 0;
    DWORD height = 0;
    DWORD backBufferCount = 0;
    DWORD caps = 0;
    DWORD caps2 = 0;
    DDPIXELFORMAT pixelFormat{};
};

// One object behind both interface versions. Where the two declare the same signature, one method
// here overrides both; where the description type or the arguments differ, there are two overloads
// that forward to a shared private body. The destructor is private, so outside code must let go
// through Release rather than delete.
class DirectDrawImpl : public Counted<IDirectDraw, IDirectDraw7> {
public:
    DirectDrawImpl() = default;

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        Hold hold(device().lock);
        const HRESULT entered = EnterQueryInterface(object);
        if (Failed(entered))
            return entered;
        IDirectDraw* first = this;
        IDirectDraw7* seventh = this;
        // Direct3D is a separate object built over the version-7 interface, so it is answered
        // before the table of this object's own interfaces.
        if (iid == IID_IDirect3D7) {
            *object = ddraw_internal::MakeDirect3D(seventh);
            return DD_OK;
        }
        // Both interfaces derive from IUnknown, so the object holds two of them. IID_IUnknown is
        // answered with the IDirectDraw one whichever interface was asked, since COM callers
        // compare that pointer to tell whether two interfaces belong to one object.
        return AnswerInterface(iid, object, {{&IID_IDirectDraw, first}, {&IID_IUnknown, first},
                                             {&IID_IDirectDraw7, seventh}});
    }

    HRESULT CreateClipper(DWORD, IDirectDrawClipper** clipper, IUnknown* outer) override
    {
        // Aggregation is not supported, so an outer object is refused. Past this check the output
        // is cleared before anything can fail, so a caller never reads a stale pointer after an
        // error.
        if (!clipper || outer)
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        *clipper = nullptr;
        const HRESULT fault = Enter("CreateClipper");
        if (Failed(fault))
            return fault;
        *clipper = new ClipperImpl;
        return DD_OK;
    }

    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) override
    {
        return CreateAs(desc, surface, outer);
    }
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) override
    {
        return CreateAs(desc, surface, outer);
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("SetCooperativeLevel", flags);
        if (Failed(fault))
            return fault;
        // Full screen needs both flags together; either one alone is refused further down, before
        // any state has changed.
        const bool exclusive = (flags & DDSCL_FULLSCREEN) && (flags & DDSCL_EXCLUSIVE);
        if (exclusive) {
            if (!window || !IsWindow(window))
                return DDERR_NOHWND;
            m_window = window;
            if (SDL_Window* sdl = SdlWindowOf(window))
                EnterFullScreen(sdl);
            // Set only after EnterFullScreen, which reads the old value to decide whether the
            // window's place still has to be saved. A window with no SDL window behind it still
            // becomes exclusive.
            m_exclusive = true;
            return DD_OK;
        }
        if ((flags & DDSCL_FULLSCREEN) || (flags & DDSCL_EXCLUSIVE))
            return DDERR_INVALIDPARAMS;
        // Must run before m_window is replaced, because LeaveFullScreen restores the window that
        // m_window still names.
        if (m_exclusive)
            LeaveFullScreen();
        // A null or dead window is no error at the normal level; it just leaves the object without
        // a window.
        m_window = window && IsWindow(window) ? window : nullptr;
        return DD_OK;
    }

    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitCount) override
    {
        return SetMode(width, height, bitCount);
    }
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitCount, DWORD, DWORD) override
    {
        return SetMode(width, height, bitCount);
    }
    // Leaving full screen also ends the exclusive state, so a later SetDisplayMode answers
    // DDERR_NOEXCLUSIVEMODE until the exclusive level is set again.
    HRESULT RestoreDisplayMode() override
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("RestoreDisplayMode");
        if (Failed(fault))
            return fault;
        // The monitor's mode never changed; the window goes back to its place.
        if (m_exclusive)
            LeaveFullScreen();
        return DD_OK;
    }
    HRESULT FlipToGDISurface() override
    {
        Hold hold(device().lock);
        return Enter("FlipToGDISurface");
    }
    HRESULT GetDisplayMode(DDSURFACEDESC* desc) override { return DescribeMode(desc); }
    HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override { return DescribeMode(desc); }
    HRESULT GetMonitorFrequency(DWORD* frequency) override
    {
        if (!frequency)
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        *frequency = 0;
        const HRESULT fault = Enter("GetMonitorFrequency");
        if (Failed(fault))
            return fault;
        // A positive configured rate is the answer, 0 means the rate is reported as unsupported,
        // and a negative one asks SDL for the desktop's rate. SDL itself gives 0 when it does not
        // know, which ends as unsupported too.
        int rate = device().config.refreshRate;
        if (rate < 0) {
            SDL_DisplayMode mode{};
            rate = EventsStarted() && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
        }
        if (rate <= 0)
            return DDERR_UNSUPPORTED;
        *frequency = DWORD(rate);
        return DD_OK;
    }
    // Nothing is waited for: the call returns at once with whatever Enter answers.
    HRESULT WaitForVerticalBlank(DWORD, HANDLE) override
    {
        Hold hold(device().lock);
        return Enter("WaitForVerticalBlank");
    }
    HRESULT GetScanLine(DWORD* line) override
    {
        if (!line)
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        *line = 0;
        const HRESULT fault = Enter("GetScanLine");
        if (Failed(fault))
            return fault;
        // When the device has a scanLines function, it supplies both the line and the result.
        if (device().scanLines)
            return device().scanLines(line);
        // There is no beam to follow.
        return DDERR_UNSUPPORTED;
    }
    // caps must be given, but its contents do not affect the answer: there is one pool for all
    // kinds of surface. total and free may each be null.
    HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override
    {
        if (!caps)
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        const HRESULT fault = Enter("GetAvailableVidMem");
        if (Failed(fault))
            return fault;
        const Device& d = device();
        const std::uint64_t all = d.config.totalVideoMemory;
        if (total)
            *total = DWORD(all);
        // The subtraction is unsigned, so use above the total has to be caught: with 64 configured
        // and 80 used the answer is 0, not a huge number.
        if (free)
            *free = DWORD(all > d.videoMemoryUsed ? all - d.videoMemoryUsed : 0);
        return DD_OK;
    }
    HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* identifier, DWORD) override
    {
        if (!identifier)
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        const HRESULT fault = Enter("GetDeviceIdentifier");
        if (Failed(fault))
            return fault;
        const DDrawConfig& c = device().config;
        // DeviceDescription takes the device lock again while this method holds it, so the lock
        // has to allow re-entry on the same thread.
        const std::string description = DeviceDescription();
        // std::string::copy writes no terminator. Clearing the structure first and copying at most
        // size - 1 characters keeps both texts terminated, with long ones cut.
        std::memset(identifier, 0, sizeof *identifier);
        c.driver.copy(identifier->szDriver, sizeof identifier->szDriver - 1);
        description.copy(identifier->szDescription, sizeof identifier->szDescription - 1);
        identifier->dwVendorId = c.vendorId;
        identifier->dwDeviceId = c.deviceId;
        const GUID none{};
        // A configured GUID wins; an all-zero one counts as not configured, and the GUID then
        // follows from the description text.
        identifier->guidDeviceIdentifier = c.deviceGuid == none ? DeviceGuidFor(description) : c.deviceGuid;
        return DD_OK;
    }

    HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette,
                          IUnknown* outer) override
    {
        if (!palette || outer)
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        *palette = nullptr;
        const HRESULT fault = Enter("CreatePalette");
        if (Failed(fault))
            return fault;
        // The 8-bit flag is tested first, so a call with both flags gets 256 entries. With neither
        // flag there is no size to make and the call is refused.
        const int count = (flags & DDPCAPS_8BIT) ? 256 : (flags & DDPCAPS_4BIT) ? 16 : 0;
        if (count == 0 || !entries)
            return DDERR_INVALIDPARAMS;
        *palette = MakePalette(flags, count, entries);
        return DD_OK;
    }

private:
    ~DirectDrawImpl() override
    {
        // Letting go of DirectDraw gives the desktop back.
        if (m_exclusive)
            LeaveFullScreen();
    }

    // The window covers the desktop. It is first moved and sized to the
    // desktop itself, since without a window manager nobody acts on SDL's
    // full-screen request; with one, the request does the rest.
    void EnterFullScreen(SDL_Window* sdl)
    {
        // Only the first entry saves the window's place. A repeated call while already exclusive
        // would save the desktop's size instead, and leaving would have nothing to go back to.
        // SDL's full screen is switched off first so that the figures read are those of the
        // ordinary window.
        if (!m_exclusive) {
            SDL_SetWindowFullscreen(sdl, 0);
            SDL_GetWindowPosition(sdl, &m_windowed.x, &m_windowed.y);
            SDL_GetWindowSize(sdl, &m_windowed.w, &m_windowed.h);
        }
        SDL_Rect desktop{};
        // SDL answers a negative index on failure; display 0 is used then.
        const int display = std::max(SDL_GetWindowDisplayIndex(sdl), 0);
        if (SDL_GetDisplayBounds(display, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            SDL_SetWindowPosition(sdl, desktop.x, desktop.y);
            SDL_SetWindowSize(sdl, desktop.w, desktop.h);
        }
        SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // Undoes both EnterFullScreen and SetMode. The exclusive flag is copied before it is cleared,
    // since the copy decides below whether the SDL window has to be put back. Clearing m_mode
    // makes ScreenOf answer with the desktop again.
    void LeaveFullScreen()
    {
        const bool wasExclusive = m_exclusive;
        m_exclusive = false;
        m_mode.set = false;
        if (m_window)
            SetWindowModeSize(m_window, 0, 0);
        SDL_Window* sdl = m_window ? SdlWindowOf(m_window) : nullptr;
        if (!sdl || !wasExclusive)
            return;
        // Full screen goes first so that the size and position set next apply to the ordinary
        // window.
        SDL_SetWindowFullscreen(sdl, 0);
        // A zero size means no place was ever saved, so the window is left as it is.
        if (m_windowed.w > 0 && m_windowed.h > 0) {
            SDL_SetWindowSize(sdl, m_windowed.w, m_windowed.h);
            SDL_SetWindowPosition(sdl, m_windowed.x, m_windowed.y);
        }
    }

    // Shared body of both SetDisplayMode versions; the refresh rate and flags of version 7 are not
    // used. Nothing is resized on the monitor: the mode is only recorded, and ScreenOf reports it
    // from then on. A primary takes its size from ScreenOf when it is made, so the mode has to be
    // set before it.
    HRESULT SetMode(DWORD width, DWORD height, DWORD bitCount)
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("SetDisplayMode");
        if (Failed(fault))
            return fault;
        if (!m_exclusive)
            return DDERR_NOEXCLUSIVEMODE;
        if (width == 0 || height == 0 || width > DWORD(kMaxSide) || height > DWORD(kMaxSide))
            return DDERR_INVALIDMODE;
        if (bitCount != 16 && bitCount != 32)
            return DDERR_INVALIDMODE;
        // For example 640 by 480 at 16 bits records kR5G6B5, and at 32 bits kX8R8G8B8; other
        // depths were refused above.
        m_mode = Mode{true, int(width), int(height), bitCount == 16 ? kR5G6B5 : kX8R8G8B8};
        if (m_window)
            SetWindowModeSize(m_window, int(width), int(height));
        return DD_OK;
    }

    template <class Desc>
    HRESULT DescribeMode(Desc* desc)
    {
        // dwSize is an input here: the caller fills it in, and it must match the structure of the
        // interface version in use. It is kept aside below because the whole structure is cleared.
        if (!desc || desc->dwSize != sizeof(Desc))
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        const DWORD size = desc->dwSize;
        std::memset(desc, 0, sizeof(Desc));
        desc->dwSize = size;
        desc->dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
        int w = 0, h = 0;
        Format f;
        ScreenOf(&w, &h, &f);
        desc->dwWidth = DWORD(w);
        desc->dwHeight = DWORD(h);
        // Rounds a row up to a multiple of 4 bytes: 101 pixels of 2 bytes are 202, plus 3 is 205,
        // and masking gives 204.
        desc->lPitch = ((w * f.Bytes()) + 3) & ~3;
        desc->ddpfPixelFormat = ToPixelFormat(f);
        return DD_OK;
    }

    // The screen the primary stands for: the mode that was set, else the
    // desktop. A desktop of unknown size (0) is as big as the window needs.
    void ScreenOf(int* width, int* height, Format* format) const
    {
        if (m_exclusive && m_mode.set) {
            *width = m_mode.width;
            *height = m_mode.height;
            *format = m_mode.format;
            return;
        }
        *format = DesktopFormat();
        *width = GetSystemMetrics(SM_CXSCREEN);
        *height = GetSystemMetrics(SM_CYSCREEN);
        // Takes the screen to reach from the desktop's corner to the far corner of the client
        // area: a 640 by 480 client at (100, 50) gives 740 by 530. A negative origin counts as 0.
        // Without a window, or if either call fails, the clamp below still ensures at least 1 by
        // 1.
        if ((*width <= 0 || *height <= 0) && m_window) {
            RECT client{};
            POINT origin{0, 0};
            if (GetClientRect(m_window, &client) && ClientToScreen(m_window, &origin)) {
                *width = std::max<int>(0, origin.x) + client.right;
                *height = std::max<int>(0, origin.y) + client.bottom;
            }
        }
        *width = std::clamp(*width, 1, kMaxSide);
        *height = std::clamp(*height, 1, kMaxSide);
    }

    // Either description version: the version-7 one adds the second caps.
    template <class Desc, class Surface>
    HRESULT CreateAs(Desc* desc, Surface** surface, IUnknown* outer)
    {
        if (!desc || !surface || outer || desc->dwSize != sizeof(Desc))
            return DDERR_INVALIDPARAMS;
        *surface = nullptr;
        Request r;
        r.flags = desc->dwFlags;
        r.width = desc->dwWidth;
        r.height = desc->dwHeight;
        r.backBufferCount = desc->dwBackBufferCount;
        r.caps = desc->ddsCaps.dwCaps;
        // Resolved at compile time, because the version-1 caps structure has no dwCaps2 member to
        // read.
        if constexpr (std::is_same_v<Desc, DDSURFACEDESC2>)
            r.caps2 = desc->ddsCaps.dwCaps2;
        r.pixelFormat = desc->ddpfPixelFormat;
        // Stays null when Make fails, so the caller's pointer ends up null with the error. On
        // success the assignment converts to the interface version the caller asked for.
        SurfaceImpl* made = nullptr;
        const HRESULT result = Make(r, &made);
        *surface = made;
        return result;
    }

    // Creates either the primary, whose size and format come from the screen, or an ordinary
    // surface, whose size comes from the request. Every check comes before the first new, so a
    // refused request leaves nothing to free and out untouched.
    HRESULT Make(const Request& r, SurfaceImpl** out)
    {
        Device& d = device();
        Hold hold(d.lock);
        const HRESULT fault = Enter("CreateSurface", r.caps);
        if (Failed(fault))
            return fault;
        if (!(r.flags & DDSD_CAPS) && !(r.flags & DDSD_WIDTH))
            return DDERR_INVALIDPARAMS;
        // A description without caps but with a width is taken as a plain offscreen surface;
        // without either it was refused above.
        const DWORD caps = (r.flags & DDSD_CAPS) ? r.caps : DDSCAPS_OFFSCREENPLAIN;

        if (caps & DDSCAPS_PRIMARYSURFACE) {
            const bool flipping = (caps & DDSCAPS_FLIP) != 0;
            // A flipping chain needs the exclusive level and at least one back buffer. Whatever
            // higher count is asked for, a single back buffer is attached.
            if (flipping && !m_exclusive)
                return DDERR_NOEXCLUSIVEMODE;
            if (flipping && (!(r.flags & DDSD_BACKBUFFERCOUNT) || r.backBufferCount == 0))
                return DDERR_INVALIDPARAMS;
            // No frame of ours could be shown: the program hears it at
            // once, windowed or full screen (the monitor's mode never
            // changes), instead of drawing frames that never appear.
            if (DesktopUnusable())
                return DDERR_INVALIDPIXELFORMAT;
            int w = 0, h = 0;
            Format f;
            ScreenOf(&w, &h, &f);
            auto* primary = new SurfaceImpl(w, h, f, caps, true, m_window);
            primary->SetFullScreen(m_exclusive);
            if (flipping) {
                // The back buffer inherits the primary's caps except those naming it as the front:
                // primary, flip and complex (0x218) become flip, complex and back buffer (0x1C).
                const DWORD backCaps = (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
                auto* back = new SurfaceImpl(w, h, f, backCaps, true, m_window);
                back->SetFullScreen(true);
                primary->AttachBackBuffer(back);
            }
            // The newest primary replaces any earlier one as the shown surface, and the creating
            // thread becomes the one that presents. A present still pending for the previous
            // primary is dropped.
            d.shownPrimary = primary;
            d.presentThread = std::this_thread::get_id();
            d.presentPending.store(false);
            *out = primary;
            return DD_OK;
        }

        if (!(r.flags & DDSD_WIDTH) || !(r.flags & DDSD_HEIGHT) || r.width == 0 || r.height == 0)
            return DDERR_INVALIDPARAMS;
        if (r.width > DWORD(kMaxSide) || r.height > DWORD(kMaxSide))
            return DDERR_TOOBIGSIZE;
        // The format defaults to the screen's; the size read along with it is not used for an
        // ordinary surface.
        int screenWidth = 0, screenHeight = 0;
        Format f;
        ScreenOf(&screenWidth, &screenHeight, &f);
        // The configured depth applies only when the caller names no format: 16 gives kR5G6B5, 24
        // gives kR8G8B8, and any other non-zero value kX8R8G8B8.
        if (!(r.flags & DDSD_PIXELFORMAT) && d.config.offscreenBitCount != 0) {
            const DWORD bits = d.config.offscreenBitCount;
            f = bits == 16 ? kR5G6B5 : bits == 24 ? kR8G8B8 : kX8R8G8B8;
        }
        if (r.flags & DDSD_PIXELFORMAT) {
            const DDPIXELFORMAT& pf = r.pixelFormat;
            // Only textures may be palettized, and only at 8 bits. On any other surface the
            // palette flag is refused below, even when DDPF_RGB is set as well.
            if ((pf.dwFlags & DDPF_PALETTEINDEXED8) && (caps & DDSCAPS_TEXTURE)) {
                if (pf.dwRGBBitCount != 8)
                    return DDERR_INVALIDPIXELFORMAT;
                f = Format{8, 0, 0, 0, 0, true};
            } else {
                if (!(pf.dwFlags & DDPF_RGB) || (pf.dwFlags & DDPF_PALETTEINDEXED8) ||
                    (pf.dwRGBBitCount != 16 && pf.dwRGBBitCount != 24 && pf.dwRGBBitCount != 32))
                    return DDERR_INVALIDPIXELFORMAT;
                // The alpha mask counts only with DDPF_ALPHAPIXELS; otherwise it is dropped, so
                // leftover bits in the field do not give the surface an alpha channel.
                const DWORD alpha = (pf.dwFlags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0;
                f = Format{pf.dwRGBBitCount, pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask, alpha};
            }
        }
        // Rows are rounded up to 4 bytes, and the product with the height is taken in 64 bits so
        // that a large surface does not wrap: 101 by 10 at 16 bits is 204 * 10 = 2040 bytes.
        const std::uint64_t bytes = std::uint64_t((r.width * DWORD(f.Bytes()) + 3) & ~3u) * r.height;
        // A surface that fills the memory exactly still fits.
        const bool roomInVideo = d.videoMemoryUsed + bytes <= d.config.totalVideoMemory;
        bool video = false;
        // System memory wins if both places are asked for. An explicit request for video memory
        // fails when there is no room, while a request naming neither quietly falls back to system
        // memory.
        if (caps & DDSCAPS_SYSTEMMEMORY)
            video = false;
        else if (caps & DDSCAPS_VIDEOMEMORY) {
            if (!roomInVideo)
                return DDERR_OUTOFVIDEOMEMORY;
            video = true;
        } else {
            video = roomInVideo;
        }
        // The configured pitch padding is kept away from textures, which get 0.
        auto* surface = new SurfaceImpl(int(r.width), int(r.height), f, caps, video, m_window,
                                        (caps & DDSCAPS_TEXTURE) ? 0 : d.config.pitchPadding);
        surface->SetFullScreen(m_exclusive);
        *out = surface;
        return DD_OK;
    }

    // The mode SetDisplayMode chose, shown while exclusive.
    struct Mode {
        bool set = false;
        int width = 0;
        int height = 0;
        Format format;
    };

    // Null until a cooperative level names a live window; passed to each surface made here.
    HWND m_window = nullptr;
    bool m_exclusive = false;
    Mode m_mode;
    SDL_Rect m_windowed{};  // the window's place before full screen
};

} // namespace

} // namespace ddraw_detail

using ddraw_detail::DesktopFormat;
using ddraw_detail::DesktopUnusable;
using ddraw_detail::device;
using ddraw_detail::Device;
using ddraw_detail::DirectDrawImpl;
using ddraw_detail::Enter;
using ddraw_detail::Hold;
using ddraw_detail::InstallHooks;
using ddraw_detail::Presenter;

// The hooks are installed before the arguments are fully checked, so even a call refused after
// that point leaves them in place.
HRESULT DirectDrawCreate(GUID* deviceGuid, IDirectDraw** directDraw, IUnknown* outer)
{
    if (!directDraw)
        return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    Device& d = device();
    Hold hold(d.lock);
    InstallHooks();
    const HRESULT fault = Enter("DirectDrawCreate");
    if (Failed(fault))
        return fault;
    if (deviceGuid || outer)
        return DDERR_INVALIDPARAMS;
    *directDraw = new DirectDrawImpl;
    return DD_OK;
}

HRESULT DirectDrawCreateEx(GUID* deviceGuid, void** directDraw, const IID& iid, IUnknown* outer)
{
    if (!directDraw)
        return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    Device& d = device();
    Hold hold(d.lock);
    InstallHooks();
    const HRESULT fault = Enter("DirectDrawCreateEx");
    if (Failed(fault))
        return fault;
    // Only the version-7 interface can be asked for here. The cast to IDirectDraw7 matters because
    // the result leaves as void*: with two interface bases the object's own address need not be
    // that of its version-7 part, and the caller would use the wrong method table.
    if (deviceGuid || outer || iid != IID_IDirectDraw7)
        return DDERR_INVALIDPARAMS;
    *directDraw = static_cast<IDirectDraw7*>(new DirectDrawImpl);
    return DD_OK;
}

// Builds the text as video driver, space, renderer, for example "x11 opengl", unless the
// configuration gives one. DeviceGuidFor hashes this text, so any change in its wording changes
// the device's GUID.
std::string DeviceDescription()
{
    Hold hold(device().lock);
    const DDrawConfig& c = device().config;
    if (!c.description.empty())
        return c.description;
    // Headless drivers draw with SDL's software renderer; a real one with
    // the renderer a 3D device draws with, or the first one SDL will try for
    // it. The software renderer that presents a window made without OpenGL
    // is not that one: the verdict stored under this text must not change
    // with the way the frames are presented.
    const bool shows = VideoAvailable();
    const char* video = SDL_GetCurrentVideoDriver();
    std::string renderer = "software";
    SDL_RendererInfo info{};
    const Presenter& p = device().presenter;
    if (p.renderer && p.forDevices && SDL_GetRendererInfo(p.renderer, &info) == 0 && info.name) {
        renderer = info.name;
    } else if (shows) {
        // SDL's driver hint comes before its own list, of which entry 0 is the first tried. If
        // neither gives a name, "software" stands.
        const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        if (hint && *hint)
            renderer = hint;
        else if (SDL_GetNumRenderDrivers() > 0 && SDL_GetRenderDriverInfo(0, &info) == 0 && info.name)
            renderer = info.name;
    }
    return std::string(video ? video : "none") + " " + renderer;
}

GUID DeviceGuidFor(const std::string& description)
{
    // Two 64-bit FNV-1a hashes, the second over the text with a fixed prefix.
    auto fnv = [](const std::string& text) {
        std::uint64_t h = 0xcbf29ce484222325ull;
        // The bytes are read as unsigned, since a signed char above 0x7F would be sign-extended
        // and change the hash between platforms.
        for (unsigned char ch : text) {
            h ^= ch;
            h *= 0x100000001b3ull;
        }
        return h;
    };
    const std::uint64_t a = fnv(description);
    const std::uint64_t b = fnv("vivra-device:" + description);
    GUID guid{};
    // The first hash fills Data1 to Data3 from its low bits up: 0x1122334455667788 gives
    // 0x55667788, 0x3344 and 0x1122. The second fills Data4, lowest byte first. Using shifts keeps
    // the result independent of the machine's byte order.
    guid.Data1 = std::uint32_t(a);
    guid.Data2 = std::uint16_t(a >> 32);
    guid.Data3 = std::uint16_t(a >> 48);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = std::uint8_t(b >> (8 * i));
    return guid;
}

// The handle is only a non-null token, the same for every window. Nothing is allocated, so
// ReleaseDC has nothing to free.
HDC GetDC(HWND)
{
    static int screen = 0;
    return reinterpret_cast<HDC>(&screen);
}

int ReleaseDC(HWND, HDC dc) { return dc ? 1 : 0; }

// The answers describe the screen whichever handle is passed; a null handle or an index not listed
// gives 0.
int GetDeviceCaps(HDC dc, int index)
{
    if (!dc)
        return 0;
    switch (index) {
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    // The braces confine the lock to this case; without them the jump to default would cross its
    // initialization, which C++ forbids.
    case BITSPIXEL: {
        Hold hold(device().lock);
        return int(DesktopFormat().bitCount);
    }
    default: return 0;
    }
}

} // namespace platform
