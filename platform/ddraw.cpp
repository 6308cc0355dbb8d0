// DirectDraw over memory surfaces and an SDL renderer.
//
// One process-wide device holds the configuration, the fault plan, the call
// counters, the set of living surfaces and the presenter. Its lock is taken
// by every call; the presenter calls into the window layer (which has its own
// lock) only while holding it, and the window layer calls back only without
// its lock held (or, for a renderer reset, only to set a flag), so the two
// locks are always taken in one order.
#include "platform/ddraw.h"

#include "platform/ddraw_control.h"
#include "platform/ddraw_internal.h"
#include "platform/gdi.h"
#include "platform/platform_log.h"
#include "platform/sdl_video.h"
#include "platform/window.h"
#include "platform/window_hooks.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace platform {

const IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDirectDraw{0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectDraw7{0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const IID IID_IDirectDrawSurface{0x6C14DB81, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectDrawSurface7{0x06675A80, 0x3B9B, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const IID IID_IDirectDrawClipper{0x6C14DB85, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectDrawPalette{0x6C14DB84, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

namespace {

// The largest side of a surface; keeps every size product far from overflow.
constexpr int kMaxSide = 16384;

struct Format {
    DWORD bitCount = 0;
    DWORD red = 0;
    DWORD green = 0;
    DWORD blue = 0;
    DWORD alpha = 0;       // textures only
    bool indexed = false;  // Palette8 textures: 8 bits of palette index

    int Bytes() const { return int(bitCount / 8); }
    bool operator==(const Format& o) const
    {
        return bitCount == o.bitCount && red == o.red && green == o.green && blue == o.blue && alpha == o.alpha &&
               indexed == o.indexed;
    }
    bool operator!=(const Format& o) const { return !(*this == o); }
};

constexpr Format kR5G6B5{16, 0xF800, 0x07E0, 0x001F};
constexpr Format kX8R8G8B8{32, 0x00FF0000, 0x0000FF00, 0x000000FF};
constexpr Format kR8G8B8{24, 0x00FF0000, 0x0000FF00, 0x000000FF};

DDPIXELFORMAT ToPixelFormat(const Format& f)
{
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof(DDPIXELFORMAT);
    pf.dwFlags = DDPF_RGB;
    if (f.indexed)
        pf.dwFlags |= DDPF_PALETTEINDEXED8;
    if (f.alpha)
        pf.dwFlags |= DDPF_ALPHAPIXELS;
    pf.dwRGBBitCount = f.bitCount;
    pf.dwRBitMask = f.red;
    pf.dwGBitMask = f.green;
    pf.dwBBitMask = f.blue;
    pf.dwRGBAlphaBitMask = f.alpha;
    return pf;
}

// A surface's request, from either description version.
struct Request {
    DWORD flags = 0;
    DWORD width = 0;
    DWORD height = 0;
    DWORD backBufferCount = 0;
    DWORD caps = 0;
    DWORD caps2 = 0;
    DDPIXELFORMAT pixelFormat{};
};

class SurfaceImpl;
class ClipperImpl;
class DirectDrawImpl;

struct Fault {
    std::string call;
    HRESULT result;
    bool always;
    int skip;
    DWORD flags;
};

struct Presenter {
    HWND window = nullptr;
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    Uint32 textureFormat = 0;
    // The last frame shown, in the primary's format.
    std::vector<std::uint8_t> staging;
    int width = 0;
    int height = 0;
    Format format;
};

struct Device {
    std::recursive_mutex lock;
    DDrawConfig config;
    std::vector<Fault> faults;
    int nullLocks = 0;
    bool nullLocksAlways = false;
    std::map<std::string, int> counts;
    std::set<SurfaceImpl*> surfaces;
    std::uint64_t videoMemoryUsed = 0;
    Presenter presenter;
    // The primary that is shown, and the thread that may present it.
    SurfaceImpl* shownPrimary = nullptr;
    std::thread::id presentThread;
    std::atomic<bool> presentPending{false};
    std::atomic<bool> resetPending{false};
    bool hooksInstalled = false;
    ScanLineSource scanLines;
};

Device& device()
{
    static Device instance;
    return instance;
}

using Hold = std::lock_guard<std::recursive_mutex>;

// Counts the call and answers what the fault plan says about it.
HRESULT Enter(const char* call, DWORD flags = 0)
{
    Device& d = device();
    ++d.counts[call];
    for (auto it = d.faults.begin(); it != d.faults.end(); ++it) {
        if (it->call != call || (it->flags != 0 && it->flags != flags))
            continue;
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        const HRESULT result = it->result;
        if (!it->always)
            d.faults.erase(it);
        return result;
    }
    return DD_OK;
}

Format DesktopFormat()
{
    const DDrawConfig& c = device().config;
    if (c.desktopBitCount != 0) {
        if (c.redMask == 0 && c.greenMask == 0 && c.blueMask == 0)
            return c.desktopBitCount == 16 ? kR5G6B5 : c.desktopBitCount == 24 ? kR8G8B8 : kX8R8G8B8;
        return Format{c.desktopBitCount, c.redMask, c.greenMask, c.blueMask};
    }
    SDL_DisplayMode mode{};
    if (EventsStarted() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && SDL_BYTESPERPIXEL(mode.format) == 2) {
        int bpp = 0;
        Uint32 r = 0, g = 0, b = 0, a = 0;
        if (SDL_PixelFormatEnumToMasks(mode.format, &bpp, &r, &g, &b, &a) == SDL_TRUE)
            return Format{16, r, g, b};
        return kR5G6B5;
    }
    return kX8R8G8B8;
}

Uint32 SdlFormat(const Format& f)
{
    return SDL_MasksToPixelFormatEnum(int(f.bitCount), f.red, f.green, f.blue, 0);
}

int ChannelShift(DWORD mask)
{
    int shift = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return mask ? shift : 0;
}

std::uint32_t Channel8(std::uint32_t value, DWORD mask)
{
    if (!mask)
        return 0;
    const std::uint32_t max = mask >> ChannelShift(mask);
    return ((value & mask) >> ChannelShift(mask)) * 255u / max;
}

std::uint32_t ReadPixel(const std::uint8_t* at, int bytes)
{
    std::uint32_t v = 0;
    std::memcpy(&v, at, size_t(bytes));   // little-endian machine: low bytes first
    return v;
}

void WritePixel(std::uint8_t* at, int bytes, std::uint32_t value) { std::memcpy(at, &value, size_t(bytes)); }

void InstallHooks();

// Surfaces -------------------------------------------------------------------------------

class ClipperImpl : public IDirectDrawClipper {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (!object)
            return DDERR_INVALIDPARAMS;
        *object = nullptr;
        if (iid != IID_IDirectDrawClipper && iid != IID_IUnknown)
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IDirectDrawClipper*>(this);
        return DD_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT SetHWnd(DWORD, HWND window) override
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("SetHWnd");
        if (Failed(fault))
            return fault;
        if (window && !IsWindow(window))
            return DDERR_INVALIDPARAMS;
        m_window = window;
        return DD_OK;
    }
    HRESULT GetHWnd(HWND* window) override
    {
        if (!window)
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        *window = m_window;
        return DD_OK;
    }

    HWND Window() const { return m_window; }

private:
    ~ClipperImpl() override = default;
    std::atomic<ULONG> m_refs{1};
    HWND m_window = nullptr;
};

class PaletteImpl : public IDirectDrawPalette {
public:
    PaletteImpl(DWORD caps, int count) : m_caps(caps), m_count(count) {}

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (!object)
            return DDERR_INVALIDPARAMS;
        *object = nullptr;
        if (iid != IID_IDirectDrawPalette && iid != IID_IUnknown)
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IDirectDrawPalette*>(this);
        return DD_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetEntries(DWORD, DWORD base, DWORD count, PALETTEENTRY* entries) override
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("GetEntries");
        if (Failed(fault))
            return fault;
        if (!entries || base > DWORD(m_count) || count > DWORD(m_count) - base)
            return DDERR_INVALIDPARAMS;
        std::copy_n(m_entries + base, count, entries);
        return DD_OK;
    }
    HRESULT SetEntries(DWORD, DWORD base, DWORD count, const PALETTEENTRY* entries) override
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("SetEntries");
        if (Failed(fault))
            return fault;
        if (!entries || base > DWORD(m_count) || count > DWORD(m_count) - base)
            return DDERR_INVALIDPARAMS;
        std::copy_n(entries, count, m_entries + base);
        return DD_OK;
    }
    HRESULT GetCaps(DWORD* caps) override
    {
        if (!caps)
            return DDERR_INVALIDPARAMS;
        *caps = m_caps;
        return DD_OK;
    }

private:
    ~PaletteImpl() override = default;
    std::atomic<ULONG> m_refs{1};
    DWORD m_caps;
    int m_count;
    PALETTEENTRY m_entries[256] = {};
};

class SurfaceImpl : public IDirectDrawSurface, public IDirectDrawSurface7 {
public:
    SurfaceImpl(int width, int height, const Format& format, DWORD caps, bool video, HWND window,
                int pitchPadding = 0)
        : m_width(width), m_height(height), m_format(format), m_caps(caps), m_video(video), m_window(window)
    {
        m_pitch = (((width * format.Bytes()) + 3) & ~3) + std::max(pitchPadding, 0);
        m_memory.assign(size_t(m_pitch) * size_t(height), 0);
        Device& d = device();
        d.surfaces.insert(this);
        if (m_video)
            d.videoMemoryUsed += m_memory.size();
    }

    // IUnknown
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        Hold hold(device().lock);
        if (!object)
            return DDERR_INVALIDPARAMS;
        *object = nullptr;
        const HRESULT fault = Enter("QueryInterface");
        if (Failed(fault))
            return fault;
        if (iid == IID_IDirectDrawSurface || iid == IID_IUnknown)
            *object = static_cast<IDirectDrawSurface*>(this);
        else if (iid == IID_IDirectDrawSurface7)
            *object = static_cast<IDirectDrawSurface7*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return DD_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        Hold hold(device().lock);
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    // The version-1 and version-7 entry points differ only in their
    // structure types.
    template <class Caps, class Surface>
    HRESULT AttachedAs(Caps* caps, Surface** surface)
    {
        if (!caps || !surface)
            return DDERR_INVALIDPARAMS;
        SurfaceImpl* found = nullptr;
        const HRESULT result = Attached(caps->dwCaps, &found);
        *surface = found;
        return result;
    }
    template <class Desc>
    HRESULT DescribeAs(Desc* desc)
    {
        if (!desc || desc->dwSize != sizeof(Desc))
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        Describe(desc);
        return DD_OK;
    }
    template <class Desc>
    HRESULT LockAs(RECT* rect, Desc* desc, DWORD flags)
    {
        if (!desc || desc->dwSize != sizeof(Desc))
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        void* pointer = nullptr;
        const HRESULT result = LockImpl(rect, flags, &pointer);
        if (Failed(result))
            return result;
        Describe(desc);
        desc->dwFlags |= DDSD_LPSURFACE;
        desc->lpSurface = pointer;
        return result;
    }

    // Version 1
    HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override
    {
        return BltImpl(destRect, source ? dynamic_cast<SurfaceImpl*>(source) : nullptr, source != nullptr,
                       sourceRect, flags, fx);
    }
    HRESULT Flip(IDirectDrawSurface*, DWORD) override { return FlipImpl(); }
    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** surface) override
    {
        return AttachedAs(caps, surface);
    }
    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override { return DescribeAs(desc); }
    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE) override
    {
        return LockAs(rect, desc, flags);
    }
    HRESULT Unlock(void*) override { return UnlockImpl(); }
    // One body serves both interfaces: the signatures are the same.
    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override { return SetKey(flags, key); }
    HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override { return GetKey(flags, key); }
    HRESULT SetClipper(IDirectDrawClipper* clipper) override
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("SetClipper");
        if (Failed(fault))
            return fault;
        ClipperImpl* ours = clipper ? dynamic_cast<ClipperImpl*>(clipper) : nullptr;
        if (clipper && !ours)
            return DDERR_INVALIDOBJECT;
        if (ours)
            ours->AddRef();
        if (m_clipper)
            m_clipper->Release();
        m_clipper = ours;
        return DD_OK;
    }
    HRESULT GetClipper(IDirectDrawClipper** clipper) override
    {
        if (!clipper)
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        *clipper = m_clipper;
        if (!m_clipper)
            return DDERR_NOTFOUND;
        m_clipper->AddRef();
        return DD_OK;
    }
    HRESULT IsLost() override
    {
        Hold hold(device().lock);
        return m_lost ? DDERR_SURFACELOST : DD_OK;
    }
    HRESULT Restore() override
    {
        Hold hold(device().lock);
        m_lost = false;
        return DD_OK;
    }

    // Version 7
    HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override
    {
        return BltImpl(destRect, source ? dynamic_cast<SurfaceImpl*>(source) : nullptr, source != nullptr,
                       sourceRect, flags, fx);
    }
    HRESULT Flip(IDirectDrawSurface7*, DWORD) override { return FlipImpl(); }
    HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) override
    {
        return AttachedAs(caps, surface);
    }
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override { return DescribeAs(desc); }
    HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE) override
    {
        return LockAs(rect, desc, flags);
    }
    HRESULT Unlock(RECT*) override { return UnlockImpl(); }
    HRESULT SetPalette(IDirectDrawPalette* palette) override
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("SetPalette");
        if (Failed(fault))
            return fault;
        if (palette && !m_format.indexed)
            return DDERR_INVALIDPIXELFORMAT;
        if (palette)
            palette->AddRef();
        if (m_palette)
            m_palette->Release();
        m_palette = palette;
        return DD_OK;
    }
    HRESULT GetPalette(IDirectDrawPalette** palette) override
    {
        if (!palette)
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        *palette = m_palette;
        if (!m_palette)
            return DDERR_NOTFOUND;
        m_palette->AddRef();
        return DD_OK;
    }

    // The device's side -------------------------------------------------------------------
    void AttachBackBuffer(SurfaceImpl* back)
    {
        m_backBuffer = back;
        back->m_frontBuffer = this;
    }
    bool IsPrimary() const { return (m_caps & DDSCAPS_PRIMARYSURFACE) != 0; }
    void MarkLost() { m_lost = true; }
    void SetFullScreen(bool on) { m_fullScreen = on; }
    bool FullScreen() const { return m_fullScreen; }
    HWND PresentWindow() const
    {
        if (m_clipper && m_clipper->Window())
            return m_clipper->Window();
        return m_window;
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const Format& PixelFormat() const { return m_format; }
    const std::uint8_t* Row(int y) const { return m_memory.data() + size_t(y) * size_t(m_pitch); }
    int Pitch() const { return m_pitch; }
    void View(ddraw_internal::SurfaceView* view)
    {
        view->width = m_width;
        view->height = m_height;
        view->pitch = m_pitch;
        view->caps = m_caps;
        view->format = ToPixelFormat(m_format);
        view->memory = m_memory.data();
        view->lost = m_lost;
        view->window = PresentWindow();
        view->palette = m_palette;
        view->side = m_side.get();
    }
    void SetSide(ddraw_internal::RenderSide* side) { m_side.reset(side); }
    // The 3D device's pixels come back before the memory is used.
    void BeforeMemoryAccess(bool write)
    {
        if (m_side)
            m_side->BeforeMemoryAccess(write);
    }

private:
    ~SurfaceImpl() override
    {
        Device& d = device();
        m_side.reset();
        if (m_palette)
            m_palette->Release();
        if (m_backBuffer) {
            m_backBuffer->m_frontBuffer = nullptr;
            m_backBuffer->Release();
        }
        if (m_frontBuffer)
            m_frontBuffer->m_backBuffer = nullptr;
        if (m_clipper)
            m_clipper->Release();
        if (m_video)
            d.videoMemoryUsed -= m_memory.size();
        if (d.shownPrimary == this)
            d.shownPrimary = nullptr;
        d.surfaces.erase(this);
    }

    template <class Desc>
    void Describe(Desc* desc) const
    {
        const DWORD size = desc->dwSize;
        std::memset(desc, 0, sizeof(Desc));
        desc->dwSize = size;
        desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
        desc->dwWidth = DWORD(m_width);
        desc->dwHeight = DWORD(m_height);
        desc->lPitch = m_pitch;
        desc->ddpfPixelFormat = ToPixelFormat(m_format);
        if ((m_caps & DDSCAPS_3DDEVICE) && device().config.renderTargetReports24Bits)
            desc->ddpfPixelFormat.dwRGBBitCount = 24;
        DWORD caps = m_caps & ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM);
        caps |= m_video ? (DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM) : DDSCAPS_SYSTEMMEMORY;
        desc->ddsCaps.dwCaps = caps;
        if (m_backBuffer) {
            desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
            desc->dwBackBufferCount = 1;
        }
    }

    HRESULT Attached(DWORD caps, SurfaceImpl** found)
    {
        Hold hold(device().lock);
        *found = nullptr;
        const HRESULT fault = Enter("GetAttachedSurface");
        if (Failed(fault))
            return fault;
        if (!(caps & DDSCAPS_BACKBUFFER) || !m_backBuffer)
            return DDERR_NOTFOUND;
        m_backBuffer->AddRef();
        *found = m_backBuffer;
        return DD_OK;
    }

    HRESULT LockImpl(RECT* rect, DWORD flags, void** pointer)
    {
        Device& d = device();
        const HRESULT fault = Enter("Lock", flags);
        if (Failed(fault))
            return fault;
        if (m_lost)
            return DDERR_SURFACELOST;
        RECT r{0, 0, m_width, m_height};
        if (rect) {
            if (rect->left < 0 || rect->top < 0 || rect->right > m_width || rect->bottom > m_height ||
                rect->left >= rect->right || rect->top >= rect->bottom)
                return DDERR_INVALIDRECT;
            r = *rect;
        }
        BeforeMemoryAccess(!(flags & DDLOCK_READONLY));
        ++m_lockCount;
        if (d.nullLocks > 0 || d.nullLocksAlways) {
            if (!d.nullLocksAlways)
                --d.nullLocks;
            *pointer = nullptr;
            return DD_OK;
        }
        *pointer = m_memory.data() + size_t(r.top) * size_t(m_pitch) + size_t(r.left) * size_t(m_format.Bytes());
        return DD_OK;
    }

    HRESULT SetKey(DWORD flags, DDCOLORKEY* key)
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("SetColorKey", flags);
        if (Failed(fault))
            return fault;
        if (flags != DDCKEY_SRCBLT)
            return DDERR_UNSUPPORTED;
        m_hasSourceKey = key != nullptr;
        if (key)
            m_sourceKey = *key;
        return DD_OK;
    }
    HRESULT GetKey(DWORD flags, DDCOLORKEY* key)
    {
        if (!key)
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        if (flags != DDCKEY_SRCBLT)
            return DDERR_UNSUPPORTED;
        if (!m_hasSourceKey)
            return DDERR_NOCOLORKEY;
        *key = m_sourceKey;
        return DD_OK;
    }
    // The source key's test on a stored value: only the format's colour
    // bits count.
    bool Keyed(std::uint32_t value) const
    {
        const std::uint32_t bits = m_format.red | m_format.green | m_format.blue | m_format.alpha;
        const std::uint32_t v = value & (bits != 0 ? bits : 0xFFFFFFFFu);
        return v >= m_sourceKey.dwColorSpaceLowValue && v <= m_sourceKey.dwColorSpaceHighValue;
    }

    HRESULT UnlockImpl();
    HRESULT BltImpl(RECT* destRect, SurfaceImpl* source, bool sourceGiven, RECT* sourceRect, DWORD flags,
                    DDBLTFX* fx);
    HRESULT FlipImpl();
    bool ClipArea(RECT* area) const;

    std::atomic<ULONG> m_refs{1};
    int m_width;
    int m_height;
    Format m_format;
    DWORD m_caps;
    bool m_video;
    HWND m_window;
    int m_pitch = 0;
    std::vector<std::uint8_t> m_memory;
    bool m_lost = false;
    bool m_fullScreen = false;
    int m_lockCount = 0;
    bool m_hasSourceKey = false;
    DDCOLORKEY m_sourceKey{};
    SurfaceImpl* m_backBuffer = nullptr;   // one reference held
    SurfaceImpl* m_frontBuffer = nullptr;  // not held
    ClipperImpl* m_clipper = nullptr;      // one reference held
    IDirectDrawPalette* m_palette = nullptr;  // one reference held
    std::unique_ptr<ddraw_internal::RenderSide> m_side;
};

void RequestPresent(SurfaceImpl* primary);

HRESULT SurfaceImpl::UnlockImpl()
{
    Hold hold(device().lock);
    const HRESULT fault = Enter("Unlock");
    if (Failed(fault))
        return fault;
    if (m_lockCount == 0)
        return DDERR_NOTLOCKED;
    --m_lockCount;
    if (IsPrimary() && m_lockCount == 0)
        RequestPresent(this);
    return DD_OK;
}

// What a blit to this surface may touch: the surface, and with a clipper the
// client area of its window in screen coordinates (the windowed primary
// stands for the screen).
bool SurfaceImpl::ClipArea(RECT* area) const
{
    *area = {0, 0, m_width, m_height};
    if (!m_clipper || !m_clipper->Window())
        return true;
    const HWND window = m_clipper->Window();
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin))
        return false;
    if (!m_fullScreen) {
        client.left += origin.x;
        client.right += origin.x;
        client.top += origin.y;
        client.bottom += origin.y;
    }
    area->left = std::max(area->left, client.left);
    area->top = std::max(area->top, client.top);
    area->right = std::min(area->right, client.right);
    area->bottom = std::min(area->bottom, client.bottom);
    return area->left < area->right && area->top < area->bottom;
}

HRESULT SurfaceImpl::BltImpl(RECT* destRect, SurfaceImpl* source, bool sourceGiven, RECT* sourceRect, DWORD flags,
                             DDBLTFX* fx)
{
    Hold hold(device().lock);
    const HRESULT fault = Enter("Blt", flags);
    if (Failed(fault))
        return fault;
    if (fx && fx->dwSize != sizeof(DDBLTFX))
        return DDERR_INVALIDPARAMS;
    if (sourceGiven && !source)
        return DDERR_INVALIDOBJECT;
    if (m_lost || (source && source->m_lost))
        return DDERR_SURFACELOST;

    RECT dest{0, 0, m_width, m_height};
    if (destRect)
        dest = *destRect;
    if (dest.left >= dest.right || dest.top >= dest.bottom)
        return DDERR_INVALIDRECT;

    RECT area{};
    const bool visible = ClipArea(&area);
    RECT clipped{std::max(dest.left, area.left), std::max(dest.top, area.top), std::min(dest.right, area.right),
                 std::min(dest.bottom, area.bottom)};
    const bool empty = !visible || clipped.left >= clipped.right || clipped.top >= clipped.bottom;
    const int bytes = m_format.Bytes();
    if (source && source != this)
        source->BeforeMemoryAccess(false);
    BeforeMemoryAccess(true);

    if (flags & DDBLT_COLORFILL) {
        if (!fx)
            return DDERR_INVALIDPARAMS;
        if (!empty) {
            for (LONG y = clipped.top; y < clipped.bottom; ++y) {
                std::uint8_t* row = m_memory.data() + size_t(y) * size_t(m_pitch);
                for (LONG x = clipped.left; x < clipped.right; ++x)
                    WritePixel(row + size_t(x) * size_t(bytes), bytes, fx->dwFillColor);
            }
        }
    } else {
        if (!source)
            return DDERR_INVALIDPARAMS;
        if (source->m_format != m_format)
            return DDERR_INVALIDPIXELFORMAT;
        RECT src{0, 0, source->m_width, source->m_height};
        if (sourceRect)
            src = *sourceRect;
        if (src.left < 0 || src.top < 0 || src.right > source->m_width || src.bottom > source->m_height ||
            src.left >= src.right || src.top >= src.bottom)
            return DDERR_INVALIDRECT;
        if (!empty) {
            // A blit within one surface reads a copy, so overlapping parts
            // are not read after they were written.
            std::vector<std::uint8_t> copy;
            const std::uint8_t* from = source->m_memory.data();
            int fromPitch = source->m_pitch;
            if (source == this) {
                copy = m_memory;
                from = copy.data();
            }
            const std::int64_t destW = dest.right - dest.left;
            const std::int64_t destH = dest.bottom - dest.top;
            const std::int64_t srcW = src.right - src.left;
            const std::int64_t srcH = src.bottom - src.top;
            const bool mirrorX = fx && (flags & DDBLT_DDFX) && (fx->dwDDFX & DDBLTFX_MIRRORLEFTRIGHT);
            const bool mirrorY = fx && (flags & DDBLT_DDFX) && (fx->dwDDFX & DDBLTFX_MIRRORUPDOWN);
            // With DDBLT_KEYSRC the source's colour key leaves its pixels out.
            const bool keyed = (flags & DDBLT_KEYSRC) != 0 && source->m_hasSourceKey;
            // Nearest sample: destination pixel i of the rectangle reads source
            // pixel i × source size / destination size.
            for (LONG y = clipped.top; y < clipped.bottom; ++y) {
                std::int64_t sy = (y - dest.top) * srcH / destH;
                if (mirrorY)
                    sy = srcH - 1 - sy;
                const std::uint8_t* srcRow = from + size_t(src.top + sy) * size_t(fromPitch);
                std::uint8_t* row = m_memory.data() + size_t(y) * size_t(m_pitch);
                if (srcW == destW && !mirrorX && !keyed) {
                    const std::int64_t sx = clipped.left - dest.left + src.left;
                    std::memcpy(row + size_t(clipped.left) * size_t(bytes), srcRow + size_t(sx) * size_t(bytes),
                                size_t(clipped.right - clipped.left) * size_t(bytes));
                    continue;
                }
                for (LONG x = clipped.left; x < clipped.right; ++x) {
                    std::int64_t sx = (x - dest.left) * srcW / destW;
                    if (mirrorX)
                        sx = srcW - 1 - sx;
                    const std::uint8_t* from1 = srcRow + size_t(src.left + sx) * size_t(bytes);
                    if (keyed && source->Keyed(ReadPixel(from1, bytes)))
                        continue;
                    std::memcpy(row + size_t(x) * size_t(bytes), from1, size_t(bytes));
                }
            }
        }
    }
    if (IsPrimary() && !empty)
        RequestPresent(this);
    return DD_OK;
}

HRESULT SurfaceImpl::FlipImpl()
{
    Hold hold(device().lock);
    const HRESULT fault = Enter("Flip");
    if (Failed(fault))
        return fault;
    if (m_lost || (m_backBuffer && m_backBuffer->m_lost))
        return DDERR_SURFACELOST;
    if (!IsPrimary() || !m_backBuffer)
        return DDERR_NOTFLIPPABLE;
    BeforeMemoryAccess(true);
    m_backBuffer->BeforeMemoryAccess(true);
    m_memory.swap(m_backBuffer->m_memory);
    RequestPresent(this);
    return DD_OK;
}

// Presenting ------------------------------------------------------------------------------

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
    p.textureWidth = p.textureHeight = 0;
    p.textureFormat = 0;
}

// Copies the part of the primary that the window shows into the staging
// buffer: windowed, the client area at its screen origin (black where it
// leaves the screen); full screen, the whole primary.
bool Stage(const SurfaceImpl& primary, HWND window)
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
    p.width = width;
    p.height = height;
    p.format = f;
    p.staging.assign(size_t(width) * size_t(height) * size_t(bytes), 0);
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

// The presenter's renderer for the window, made when missing (one that
// presented another window goes first).
SDL_Renderer* EnsureRenderer(HWND window)
{
    Presenter& p = device().presenter;
    SDL_Window* sdl = window ? SdlWindowOf(window) : nullptr;
    if (!sdl)
        return nullptr;
    if (p.sdl != sdl || p.window != window)
        DropPresenter(true);
    if (!p.renderer) {
        p.renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_TARGETTEXTURE);
        if (!p.renderer)
            p.renderer = SDL_CreateRenderer(sdl, -1, 0);
        if (!p.renderer)
            p.renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
        if (!p.renderer) {
            platform_log_warning << "SDL could not make a renderer: " << SDL_GetError();
            return nullptr;
        }
        p.sdl = sdl;
        p.window = window;
    }
    return p.renderer;
}

void PresentNow(SurfaceImpl* primary)
{
    Device& d = device();
    Presenter& p = d.presenter;
    const HWND window = primary->PresentWindow();
    if (!EnsureRenderer(window))
        return;
    if (!Stage(*primary, window))
        return;
    const Uint32 format = SdlFormat(p.format);
    if (format == SDL_PIXELFORMAT_UNKNOWN)
        return;
    if (!p.texture || p.textureWidth != p.width || p.textureHeight != p.height || p.textureFormat != format) {
        if (p.texture)
            SDL_DestroyTexture(p.texture);
        p.texture = SDL_CreateTexture(p.renderer, format, SDL_TEXTUREACCESS_STREAMING, p.width, p.height);
        if (!p.texture) {
            platform_log_warning << "SDL could not make a texture: " << SDL_GetError();
            return;
        }
        p.textureWidth = p.width;
        p.textureHeight = p.height;
        p.textureFormat = format;
    }
    // The 3D device may have left its surface as the target.
    SDL_SetRenderTarget(p.renderer, nullptr);
    // Full screen, the mode is shown scaled to the desktop with its aspect
    // kept, and pointer positions come back in the mode's pixels.
    if (primary->FullScreen())
        SDL_RenderSetLogicalSize(p.renderer, p.width, p.height);
    else
        SDL_RenderSetLogicalSize(p.renderer, 0, 0);
    SDL_UpdateTexture(p.texture, nullptr, p.staging.data(), p.width * p.format.Bytes());
    SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
    SDL_RenderClear(p.renderer);
    SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr);
    SDL_RenderPresent(p.renderer);
    ++d.counts["Present"];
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

void WindowGoing(HWND window)
{
    Device& d = device();
    Hold hold(d.lock);
    if (!window || window == d.presenter.window)
        DropPresenter(true);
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
    SetWindowHooks(hooks);
}

// DirectDraw ------------------------------------------------------------------------------

class DirectDrawImpl : public IDirectDraw, public IDirectDraw7 {
public:
    DirectDrawImpl() = default;

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        Hold hold(device().lock);
        if (!object)
            return DDERR_INVALIDPARAMS;
        *object = nullptr;
        const HRESULT fault = Enter("QueryInterface");
        if (Failed(fault))
            return fault;
        if (iid == IID_IDirectDraw || iid == IID_IUnknown) {
            *object = static_cast<IDirectDraw*>(this);
        } else if (iid == IID_IDirectDraw7) {
            *object = static_cast<IDirectDraw7*>(this);
        } else if (iid == IID_IDirect3D7) {
            *object = ddraw_internal::MakeDirect3D(static_cast<IDirectDraw7*>(this));
            return DD_OK;
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return DD_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        Hold hold(device().lock);
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT CreateClipper(DWORD, IDirectDrawClipper** clipper, IUnknown* outer) override
    {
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
        if (!desc || !surface || outer || desc->dwSize != sizeof(DDSURFACEDESC))
            return DDERR_INVALIDPARAMS;
        *surface = nullptr;
        Request r;
        r.flags = desc->dwFlags;
        r.width = desc->dwWidth;
        r.height = desc->dwHeight;
        r.backBufferCount = desc->dwBackBufferCount;
        r.caps = desc->ddsCaps.dwCaps;
        r.pixelFormat = desc->ddpfPixelFormat;
        SurfaceImpl* made = nullptr;
        const HRESULT result = Make(r, &made);
        *surface = made;
        return result;
    }
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) override
    {
        if (!desc || !surface || outer || desc->dwSize != sizeof(DDSURFACEDESC2))
            return DDERR_INVALIDPARAMS;
        *surface = nullptr;
        Request r;
        r.flags = desc->dwFlags;
        r.width = desc->dwWidth;
        r.height = desc->dwHeight;
        r.backBufferCount = desc->dwBackBufferCount;
        r.caps = desc->ddsCaps.dwCaps;
        r.caps2 = desc->ddsCaps.dwCaps2;
        r.pixelFormat = desc->ddpfPixelFormat;
        SurfaceImpl* made = nullptr;
        const HRESULT result = Make(r, &made);
        *surface = made;
        return result;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("SetCooperativeLevel", flags);
        if (Failed(fault))
            return fault;
        const bool exclusive = (flags & DDSCL_FULLSCREEN) && (flags & DDSCL_EXCLUSIVE);
        if (exclusive) {
            if (!window || !IsWindow(window))
                return DDERR_NOHWND;
            m_window = window;
            if (SDL_Window* sdl = SdlWindowOf(window))
                EnterFullScreen(sdl);
            m_exclusive = true;
            return DD_OK;
        }
        if ((flags & DDSCL_FULLSCREEN) || (flags & DDSCL_EXCLUSIVE))
            return DDERR_INVALIDPARAMS;
        if (m_exclusive)
            LeaveFullScreen();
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
    HRESULT GetDisplayMode(DDSURFACEDESC* desc) override
    {
        if (!desc || desc->dwSize != sizeof(DDSURFACEDESC))
            return DDERR_INVALIDPARAMS;
        return DescribeMode(desc);
    }
    HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override
    {
        if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2))
            return DDERR_INVALIDPARAMS;
        return DescribeMode(desc);
    }
    HRESULT GetMonitorFrequency(DWORD* frequency) override
    {
        if (!frequency)
            return DDERR_INVALIDPARAMS;
        Hold hold(device().lock);
        *frequency = 0;
        const HRESULT fault = Enter("GetMonitorFrequency");
        if (Failed(fault))
            return fault;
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
        if (device().scanLines)
            return device().scanLines(line);
        // There is no beam to follow.
        return DDERR_UNSUPPORTED;
    }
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
        const std::string description = DeviceDescription();
        std::memset(identifier, 0, sizeof *identifier);
        c.driver.copy(identifier->szDriver, sizeof identifier->szDriver - 1);
        description.copy(identifier->szDescription, sizeof identifier->szDescription - 1);
        identifier->dwVendorId = c.vendorId;
        identifier->dwDeviceId = c.deviceId;
        const GUID none{};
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
        const int count = (flags & DDPCAPS_8BIT) ? 256 : (flags & DDPCAPS_4BIT) ? 16 : 0;
        if (count == 0 || !entries)
            return DDERR_INVALIDPARAMS;
        auto* made = new PaletteImpl(flags, count);
        made->SetEntries(0, 0, DWORD(count), entries);
        *palette = made;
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
        if (!m_exclusive) {
            SDL_SetWindowFullscreen(sdl, 0);
            SDL_GetWindowPosition(sdl, &m_windowedX, &m_windowedY);
            SDL_GetWindowSize(sdl, &m_windowedWidth, &m_windowedHeight);
        }
        SDL_Rect desktop{};
        const int display = std::max(SDL_GetWindowDisplayIndex(sdl), 0);
        if (SDL_GetDisplayBounds(display, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            SDL_SetWindowPosition(sdl, desktop.x, desktop.y);
            SDL_SetWindowSize(sdl, desktop.w, desktop.h);
        }
        SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void LeaveFullScreen()
    {
        const bool wasExclusive = m_exclusive;
        m_exclusive = false;
        m_modeSet = false;
        SDL_Window* sdl = m_window ? SdlWindowOf(m_window) : nullptr;
        if (!sdl || !wasExclusive)
            return;
        SDL_SetWindowFullscreen(sdl, 0);
        if (m_windowedWidth > 0 && m_windowedHeight > 0) {
            SDL_SetWindowSize(sdl, m_windowedWidth, m_windowedHeight);
            SDL_SetWindowPosition(sdl, m_windowedX, m_windowedY);
        }
    }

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
        if (bitCount == 16)
            m_modeFormat = kR5G6B5;
        else if (bitCount == 32)
            m_modeFormat = kX8R8G8B8;
        else
            return DDERR_INVALIDMODE;
        m_modeWidth = int(width);
        m_modeHeight = int(height);
        m_modeSet = true;
        return DD_OK;
    }

    template <class Desc>
    HRESULT DescribeMode(Desc* desc)
    {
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
        desc->lPitch = ((w * f.Bytes()) + 3) & ~3;
        desc->ddpfPixelFormat = ToPixelFormat(f);
        return DD_OK;
    }

    // The screen the primary stands for: the mode that was set, else the
    // desktop. A desktop of unknown size (0) is as big as the window needs.
    void ScreenOf(int* width, int* height, Format* format) const
    {
        if (m_exclusive && m_modeSet) {
            *width = m_modeWidth;
            *height = m_modeHeight;
            *format = m_modeFormat;
            return;
        }
        *format = DesktopFormat();
        *width = GetSystemMetrics(SM_CXSCREEN);
        *height = GetSystemMetrics(SM_CYSCREEN);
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

    HRESULT Make(const Request& r, SurfaceImpl** out)
    {
        Device& d = device();
        Hold hold(d.lock);
        const HRESULT fault = Enter("CreateSurface", r.caps);
        if (Failed(fault))
            return fault;
        if (!(r.flags & DDSD_CAPS) && !(r.flags & DDSD_WIDTH))
            return DDERR_INVALIDPARAMS;
        const DWORD caps = (r.flags & DDSD_CAPS) ? r.caps : DDSCAPS_OFFSCREENPLAIN;

        if (caps & DDSCAPS_PRIMARYSURFACE) {
            const bool flipping = (caps & DDSCAPS_FLIP) != 0;
            if (flipping && !m_exclusive)
                return DDERR_NOEXCLUSIVEMODE;
            if (flipping && (!(r.flags & DDSD_BACKBUFFERCOUNT) || r.backBufferCount == 0))
                return DDERR_INVALIDPARAMS;
            int w = 0, h = 0;
            Format f;
            ScreenOf(&w, &h, &f);
            auto* primary = new SurfaceImpl(w, h, f, caps, true, m_window);
            primary->SetFullScreen(m_exclusive);
            if (flipping) {
                const DWORD backCaps = (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
                auto* back = new SurfaceImpl(w, h, f, backCaps, true, m_window);
                back->SetFullScreen(true);
                primary->AttachBackBuffer(back);
            }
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
        int screenWidth = 0, screenHeight = 0;
        Format f;
        ScreenOf(&screenWidth, &screenHeight, &f);
        if (!(r.flags & DDSD_PIXELFORMAT) && d.config.offscreenBitCount != 0) {
            const DWORD bits = d.config.offscreenBitCount;
            f = bits == 16 ? kR5G6B5 : bits == 24 ? kR8G8B8 : kX8R8G8B8;
        }
        if (r.flags & DDSD_PIXELFORMAT) {
            const DDPIXELFORMAT& pf = r.pixelFormat;
            if ((pf.dwFlags & DDPF_PALETTEINDEXED8) && (caps & DDSCAPS_TEXTURE)) {
                if (pf.dwRGBBitCount != 8)
                    return DDERR_INVALIDPIXELFORMAT;
                f = Format{8, 0, 0, 0, 0, true};
            } else {
                if (!(pf.dwFlags & DDPF_RGB) || (pf.dwFlags & DDPF_PALETTEINDEXED8) ||
                    (pf.dwRGBBitCount != 16 && pf.dwRGBBitCount != 24 && pf.dwRGBBitCount != 32))
                    return DDERR_INVALIDPIXELFORMAT;
                const DWORD alpha = (pf.dwFlags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0;
                f = Format{pf.dwRGBBitCount, pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask, alpha};
            }
        }
        const std::uint64_t bytes = std::uint64_t((r.width * DWORD(f.Bytes()) + 3) & ~3u) * r.height;
        const bool roomInVideo = d.videoMemoryUsed + bytes <= d.config.totalVideoMemory;
        bool video = false;
        if (caps & DDSCAPS_SYSTEMMEMORY)
            video = false;
        else if (caps & DDSCAPS_VIDEOMEMORY) {
            if (!roomInVideo)
                return DDERR_OUTOFVIDEOMEMORY;
            video = true;
        } else {
            video = roomInVideo;
        }
        auto* surface = new SurfaceImpl(int(r.width), int(r.height), f, caps, video, m_window,
                                        (caps & DDSCAPS_TEXTURE) ? 0 : d.config.pitchPadding);
        surface->SetFullScreen(m_exclusive);
        *out = surface;
        return DD_OK;
    }

    std::atomic<ULONG> m_refs{1};
    HWND m_window = nullptr;
    bool m_exclusive = false;
    bool m_modeSet = false;
    int m_windowedX = 0;
    int m_windowedY = 0;
    int m_windowedWidth = 0;
    int m_windowedHeight = 0;
    int m_modeWidth = 0;
    int m_modeHeight = 0;
    Format m_modeFormat;
};

} // namespace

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
    if (deviceGuid || outer || iid != IID_IDirectDraw7)
        return DDERR_INVALIDPARAMS;
    *directDraw = static_cast<IDirectDraw7*>(new DirectDrawImpl);
    return DD_OK;
}

// Configuration and test controls ----------------------------------------------------------

void SetDDrawConfig(const DDrawConfig& config)
{
    Hold hold(device().lock);
    device().config = config;
}

DDrawConfig GetDDrawConfig()
{
    Hold hold(device().lock);
    return device().config;
}

std::string DeviceDescription()
{
    Hold hold(device().lock);
    const DDrawConfig& c = device().config;
    if (!c.description.empty())
        return c.description;
    // Headless drivers draw with SDL's software renderer; a real one with
    // the presenter's renderer, or the first one SDL will try for it.
    const bool shows = VideoAvailable();
    const char* video = SDL_GetCurrentVideoDriver();
    std::string renderer = "software";
    SDL_RendererInfo info{};
    const Presenter& p = device().presenter;
    if (p.renderer && SDL_GetRendererInfo(p.renderer, &info) == 0 && info.name) {
        renderer = info.name;
    } else if (shows) {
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
        for (unsigned char ch : text) {
            h ^= ch;
            h *= 0x100000001b3ull;
        }
        return h;
    };
    const std::uint64_t a = fnv(description);
    const std::uint64_t b = fnv("vivra-device:" + description);
    GUID guid{};
    guid.Data1 = std::uint32_t(a);
    guid.Data2 = std::uint16_t(a >> 32);
    guid.Data3 = std::uint16_t(a >> 48);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = std::uint8_t(b >> (8 * i));
    return guid;
}

HDC GetDC(HWND)
{
    static int screen = 0;
    return reinterpret_cast<HDC>(&screen);
}

int ReleaseDC(HWND, HDC dc) { return dc ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index)
{
    if (!dc)
        return 0;
    switch (index) {
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: {
        Hold hold(device().lock);
        return int(DesktopFormat().bitCount);
    }
    default: return 0;
    }
}

void FailDDrawCall(const std::string& call, HRESULT result, FaultRepeat repeat, int skip, DWORD flags)
{
    Hold hold(device().lock);
    device().faults.push_back(Fault{call, result, repeat == FaultRepeat::Always, std::max(skip, 0), flags});
}

void LockAnswersNullPointer(FaultRepeat repeat)
{
    Hold hold(device().lock);
    if (repeat == FaultRepeat::Always)
        device().nullLocksAlways = true;
    else
        ++device().nullLocks;
}

void SetScanLineSource(ScanLineSource source)
{
    Hold hold(device().lock);
    device().scanLines = std::move(source);
}

void LoseAllSurfaces()
{
    Hold hold(device().lock);
    LoseAll();
}

int DDrawCallCount(const std::string& call)
{
    Hold hold(device().lock);
    const auto& counts = device().counts;
    const auto found = counts.find(call);
    return found == counts.end() ? 0 : found->second;
}

PresentedFrame LastPresentedFrame()
{
    Hold hold(device().lock);
    const Presenter& p = device().presenter;
    return PresentedFrame{p.width, p.height, p.format.bitCount};
}

std::uint32_t PresentedPixel(int x, int y)
{
    Hold hold(device().lock);
    const Presenter& p = device().presenter;
    if (x < 0 || y < 0 || x >= p.width || y >= p.height || p.staging.empty())
        return 0;
    const int bytes = p.format.Bytes();
    const std::uint32_t v = ReadPixel(p.staging.data() + (size_t(y) * size_t(p.width) + size_t(x)) * size_t(bytes),
                                      bytes);
    return (Channel8(v, p.format.red) << 16) | (Channel8(v, p.format.green) << 8) | Channel8(v, p.format.blue);
}

void ResetDDrawForTesting()
{
    Device& d = device();
    Hold hold(d.lock);
    ddraw_internal::ResetD3DForTesting();
    d.config = DDrawConfig{};
    d.faults.clear();
    d.nullLocks = 0;
    d.nullLocksAlways = false;
    d.counts.clear();
    d.scanLines = nullptr;
    d.presenter.staging.clear();
    d.presenter.width = d.presenter.height = 0;
    d.presenter.format = Format{};
}

} // namespace platform

// Between the stand-ins ---------------------------------------------------------------------

namespace platform::ddraw_internal {

std::recursive_mutex& DeviceLock() { return device().lock; }

HRESULT EnterCall(const char* call, DWORD flags)
{
    Hold hold(device().lock);
    return Enter(call, flags);
}

bool ViewSurface(IDirectDrawSurface7* surface, SurfaceView* view)
{
    auto* ours = surface ? dynamic_cast<SurfaceImpl*>(surface) : nullptr;
    if (!ours)
        return false;
    ours->View(view);
    return true;
}

void SetRenderSide(IDirectDrawSurface7* surface, RenderSide* side)
{
    if (auto* ours = surface ? dynamic_cast<SurfaceImpl*>(surface) : nullptr)
        ours->SetSide(side);
    else
        delete side;
}

SDL_Renderer* WindowRenderer(HWND window)
{
    Hold hold(device().lock);
    InstallHooks();
    return EnsureRenderer(window);
}

} // namespace platform::ddraw_internal
