/*
 * One object serves two versions of the surface interface: SurfaceVersion turns each interface's
 * calls into SurfaceImpl's shared operations, which work on a single zeroed memory block. Locks,
 * blits and flips call BeforeMemoryAccess before they use that block, so that an attached render
 * side can act first. A clipper supplies the window that bounds blits and that takes precedence
 * for presenting. Surfaces enter themselves in the device's set when built and leave it when
 * destroyed. Interface calls take the device lock around shared state, while View, Row and the
 * plain getters take no lock themselves.
 */
#pragma once
// The DirectDraw stand-in's surfaces and clippers, inside the platform layer
// only: memory surfaces of every format with their locks, colour keys,
// back buffers, palettes and the 3D device's side.
#include "platform/counted.h"
#include "platform/ddraw_device.h"
#include "platform/ddraw_internal.h"
#include "platform/window.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace platform::ddraw_detail {

// A surface's memory, zero when made. It comes from calloc: the fresh pages
// of a large surface are zero already, where a filled vector wrote every
// byte once before anything was drawn.
class SurfaceMemory {
public:
    // At least one byte is requested, because calloc may answer null for size 0 and that would
    // look like a failed allocation. size() still reports the 0 that was asked for.
    explicit SurfaceMemory(size_t size)
        : m_bytes(static_cast<std::uint8_t*>(std::calloc(std::max<size_t>(size, 1), 1))), m_size(size)
    {
        if (!m_bytes)
            throw std::bad_alloc();
    }
    std::uint8_t* data() { return m_bytes.get(); }
    const std::uint8_t* data() const { return m_bytes.get(); }
    size_t size() const { return m_size; }
    // Only the pointers and sizes change places, so no pixel is copied. An address taken from
    // data() earlier stays with its block and so belongs to the other object afterwards.
    void swap(SurfaceMemory& other) noexcept
    {
        m_bytes.swap(other.m_bytes);
        std::swap(m_size, other.m_size);
    }

private:
    // Memory from calloc must go back through free; the default deleter of unique_ptr would use
    // delete[].
    struct Free {
        void operator()(std::uint8_t* bytes) const noexcept { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t[], Free> m_bytes;
    size_t m_size;
};

// Holds the window whose client area limits blits to the surfaces that use this clipper.
// SurfaceImpl reads it through Window() at each use, so a later SetHWnd affects those surfaces at
// once.
class ClipperImpl : public Counted<IDirectDrawClipper> {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        return AnswerInterface(iid, object, {{&IID_IDirectDrawClipper, this}, {&IID_IUnknown, this}});
    }
    HRESULT SetHWnd(DWORD, HWND window) override
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("SetHWnd");
        if (Failed(fault))
            return fault;
        // Null is accepted and removes the window, after which ClipArea limits a blit by the
        // surface alone.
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
    HWND m_window = nullptr;
};

// One version of the surface interface: its entry points differ from the
// other version's only in their structure types, and forward to the
// surface's own operations.
template <class Self, class Interface, class Desc, class Caps, class UnlockArgument>
class SurfaceVersion : public Interface {
public:
    HRESULT Blt(RECT* destRect, Interface* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override
    {
        // The cast yields null for an interface object that is not a SurfaceImpl. The extra flag
        // keeps that case distinct from a null source, and BltImpl answers DDERR_INVALIDOBJECT for
        // it.
        return self().BltImpl(destRect, source ? dynamic_cast<Self*>(source) : nullptr, source != nullptr,
                              sourceRect, flags, fx);
    }
    // The target surface and the flags are ignored: a flip is always with the one attached back
    // buffer.
    HRESULT Flip(Interface*, DWORD) override { return self().FlipImpl(); }
    HRESULT GetAttachedSurface(Caps* caps, Interface** surface) override { return self().AttachedAs(caps, surface); }
    HRESULT GetSurfaceDesc(Desc* desc) override { return self().DescribeAs(desc); }
    HRESULT Lock(RECT* rect, Desc* desc, DWORD flags, HANDLE) override { return self().LockAs(rect, desc, flags); }
    HRESULT Unlock(UnlockArgument) override { return self().UnlockImpl(); }

private:
    // The downcast holds only while Self itself derives from this instantiation, as SurfaceImpl
    // does for both versions.
    Self& self() { return static_cast<Self&>(*this); }
};

// The surface object behind both interfaces. Each version is a separate base with its own address,
// so a pointer to one must be converted through SurfaceImpl, not reinterpreted as the other.
class SurfaceImpl
    : public Counted<SurfaceVersion<SurfaceImpl, IDirectDrawSurface, DDSURFACEDESC, DDSCAPS, void*>,
                     SurfaceVersion<SurfaceImpl, IDirectDrawSurface7, DDSURFACEDESC2, DDSCAPS2, RECT*>> {
public:
    // Rows are rounded up to 4 bytes before any padding is added: 5 pixels of 3 bytes take 15
    // bytes, so the pitch is 16, or 24 with a padding of 8. A negative padding counts as 0. Video
    // surfaces add their size to the device's total, which the destructor takes off again.
    SurfaceImpl(int width, int height, const Format& format, DWORD caps, bool video, HWND window,
                int pitchPadding = 0)
        : m_width(width), m_height(height), m_format(format), m_caps(caps), m_video(video), m_window(window),
          m_pitch((((width * format.Bytes()) + 3) & ~3) + std::max(pitchPadding, 0)),
          m_memory(size_t(m_pitch) * size_t(height))
    {
        Device& d = device();
        d.surfaces.insert(this);
        if (m_video)
            d.videoMemoryUsed += m_memory.size();
    }

    // IUnknown
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        Hold hold(device().lock);
        const HRESULT entered = EnterQueryInterface(object);
        if (Failed(entered))
            return entered;
        // The conversions pick the right base address for each interface. IUnknown is answered
        // with the first version whichever interface was asked, since COM compares objects by that
        // pointer.
        IDirectDrawSurface* first = this;
        IDirectDrawSurface7* seventh = this;
        return AnswerInterface(iid, object, {{&IID_IDirectDrawSurface, first},
                                             {&IID_IUnknown, first},
                                             {&IID_IDirectDrawSurface7, seventh}});
    }

private:
    // The entry points in SurfaceVersion call private members of this class.
    template <class, class, class, class, class>
    friend class SurfaceVersion;

    // What both versions' entry points do, for either structure type.
    template <class Caps, class Surface>
    HRESULT AttachedAs(Caps* caps, Surface** surface)
    {
        if (!caps || !surface)
            return DDERR_INVALIDPARAMS;
        // Attached takes the device lock itself and adds the caller's reference. On failure found
        // stays null, so the caller's pointer is cleared too. The assignment converts to the base
        // that matches the caller's version.
        SurfaceImpl* found = nullptr;
        const HRESULT result = Attached(caps->dwCaps, &found);
        *surface = found;
        return result;
    }
    template <class Desc>
    HRESULT DescribeAs(Desc* desc)
    {
        // dwSize must match this version's structure exactly, because Describe clears and fills
        // sizeof(Desc) bytes.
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
        // LockImpl does not take the lock itself, so it is held here across both the locking and
        // the description. On failure the caller's structure is left untouched.
        Hold hold(device().lock);
        void* pointer = nullptr;
        const HRESULT result = LockImpl(rect, flags, &pointer);
        if (Failed(result))
            return result;
        // Describe clears the whole structure, so the surface pointer and its flag must be set
        // after it.
        Describe(desc);
        desc->dwFlags |= DDSD_LPSURFACE;
        desc->lpSurface = pointer;
        return result;
    }

public:
    // Both versions: one body serves both interfaces where the signatures
    // are the same.
    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override { return SetKey(flags, key); }
    HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override { return GetKey(flags, key); }
    HRESULT SetClipper(IDirectDrawClipper* clipper) override
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("SetClipper");
        if (Failed(fault))
            return fault;
        // Only this layer's own clippers are accepted, as Window() is not part of the interface. A
        // null clipper detaches the current one.
        ClipperImpl* ours = clipper ? dynamic_cast<ClipperImpl*>(clipper) : nullptr;
        if (clipper && !ours)
            return DDERR_INVALIDOBJECT;
        // The new reference is taken before the old one is dropped; setting the same clipper again
        // could otherwise destroy it in between.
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
        // With no clipper the caller gets a null pointer along with the error; otherwise it
        // receives a reference that it must release.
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
        // Only the flag is cleared; the memory and its pixels stay as they are.
        m_lost = false;
        return DD_OK;
    }

    // Version 7 only -----------------------------------------------------------------------
    HRESULT SetPalette(IDirectDrawPalette* palette) override
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("SetPalette");
        if (Failed(fault))
            return fault;
        // A palette needs an indexed format, but null is accepted for every format and detaches
        // the palette.
        if (palette && !m_format.indexed)
            return DDERR_INVALIDPIXELFORMAT;
        // The same order as in SetClipper: add first, then release, so that setting the current
        // palette again keeps it alive.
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
        // No reference is added here although the destructor releases one, so the caller hands
        // over its own reference to back. The link back to the front is a plain pointer, which
        // avoids a reference cycle.
        m_backBuffer = back;
        back->m_frontBuffer = this;
    }
    bool IsPrimary() const { return (m_caps & DDSCAPS_PRIMARYSURFACE) != 0; }
    void MarkLost() { m_lost = true; }
    void SetFullScreen(bool on) { m_fullScreen = on; }
    bool FullScreen() const { return m_fullScreen; }
    HWND PresentWindow() const
    {
        // A clipper's window goes before the window given at construction.
        if (m_clipper && m_clipper->Window())
            return m_clipper->Window();
        return m_window;
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const Format& PixelFormat() const { return m_format; }
    const std::uint8_t* Row(int y) const { return m_memory.data() + size_t(y) * size_t(m_pitch); }
    int Pitch() const { return m_pitch; }
    // Lends raw pointers without adding references. The memory address is good only until a flip
    // swaps the block away or the surface is destroyed.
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
    // Takes ownership of side and destroys the previous one; null just removes it.
    void SetSide(ddraw_internal::RenderSide* side) { m_side.reset(side); }
    // The 3D device's pixels come back before the memory is used.
    void BeforeMemoryAccess(bool write)
    {
        if (m_side)
            m_side->BeforeMemoryAccess(write);
    }

private:
    // Undoes the links and registrations in an order that keeps everything usable: the render side
    // goes first, while the memory and the palette still exist.
    ~SurfaceImpl() override
    {
        Device& d = device();
        m_side.reset();
        if (m_palette)
            m_palette->Release();
        if (m_backBuffer) {
            // The back link is cleared before the release, so that a back buffer destroyed by it
            // does not write into this half-destroyed surface. A back buffer that someone else
            // still holds lives on without a front.
            m_backBuffer->m_frontBuffer = nullptr;
            m_backBuffer->Release();
        }
        // A back buffer that goes first clears the front's pointer, which would otherwise dangle.
        if (m_frontBuffer)
            m_frontBuffer->m_backBuffer = nullptr;
        if (m_clipper)
            m_clipper->Release();
        if (m_video)
            d.videoMemoryUsed -= m_memory.size();
        // The device keeps plain pointers to surfaces, so both the shown primary and the set entry
        // must be dropped here.
        if (d.shownPrimary == this)
            d.shownPrimary = nullptr;
        d.surfaces.erase(this);
    }

    template <class Desc>
    void Describe(Desc* desc) const
    {
        // The caller's dwSize is saved because the memset wipes it.
        const DWORD size = desc->dwSize;
        std::memset(desc, 0, sizeof(Desc));
        desc->dwSize = size;
        desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
        desc->dwWidth = DWORD(m_width);
        desc->dwHeight = DWORD(m_height);
        desc->lPitch = m_pitch;
        desc->ddpfPixelFormat = ToPixelFormat(m_format);
        // Only the reported bit count changes; the pitch still describes the real memory.
        if ((m_caps & DDSCAPS_3DDEVICE) && device().config.renderTargetReports24Bits)
            desc->ddpfPixelFormat.dwRGBBitCount = 24;
        // The memory flags given at creation are replaced by ones derived from m_video, so the
        // answer names one kind of memory whatever was requested.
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
        // The back buffer is the only attachment that can be found; other caps answer
        // DDERR_NOTFOUND.
        if (!(caps & DDSCAPS_BACKBUFFER) || !m_backBuffer)
            return DDERR_NOTFOUND;
        m_backBuffer->AddRef();
        *found = m_backBuffer;
        return DD_OK;
    }

    // The caller must hold the device lock. A null rect means the whole surface; a given one must
    // be non-empty and lie inside it, since nothing is clipped here. The pointer addresses the
    // rectangle's top left pixel: with a pitch of 1280 and 2 bytes per pixel, left 10 and top 3
    // give byte 3 × 1280 + 10 × 2 = 3860.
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
        // A lock counts as a write unless it is marked read-only. This comes before the pointer is
        // handed out, as the caller uses the memory directly afterwards.
        BeforeMemoryAccess(!(flags & DDLOCK_READONLY));
        ++m_lockCount;
        // The device can make locks succeed with a null pointer, either for the next nullLocks
        // calls or always. Such a lock is already counted, so it needs its Unlock like any other.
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
        // The flags must be exactly DDCKEY_SRCBLT; a combination with other bits is refused.
        if (flags != DDCKEY_SRCBLT)
            return DDERR_UNSUPPORTED;
        // A null key turns keying off. The old range stays in m_sourceKey but is not consulted
        // while the flag is false.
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
        // With colour masks that cover 0x00FFFFFF, a stored 0xFF00FF00 is compared as 0x0000FF00,
        // so unused bits cannot spoil a match. A format without masks compares the whole value.
        // Both ends of the key's range count as matches.
        const std::uint32_t bits = m_format.red | m_format.green | m_format.blue | m_format.alpha;
        const std::uint32_t v = value & (bits != 0 ? bits : 0xFFFFFFFFu);
        return v >= m_sourceKey.dwColorSpaceLowValue && v <= m_sourceKey.dwColorSpaceHighValue;
    }

    HRESULT UnlockImpl();
    HRESULT BltImpl(RECT* destRect, SurfaceImpl* source, bool sourceGiven, RECT* sourceRect, DWORD flags,
                    DDBLTFX* fx);
    HRESULT FlipImpl();
    bool ClipArea(RECT* area) const;

    int m_width;
    int m_height;
    Format m_format;
    DWORD m_caps;
    bool m_video;
    HWND m_window;
    // Bytes per row. It must stay declared after m_width and m_format and before m_memory, because
    // members are initialised in declaration order and each depends on the earlier ones.
    int m_pitch = 0;
    SurfaceMemory m_memory;
    bool m_lost = false;
    bool m_fullScreen = false;
    // Locks still open; UnlockImpl refuses to go below zero.
    int m_lockCount = 0;
    bool m_hasSourceKey = false;
    DDCOLORKEY m_sourceKey{};
    SurfaceImpl* m_backBuffer = nullptr;   // one reference held
    SurfaceImpl* m_frontBuffer = nullptr;  // not held
    ClipperImpl* m_clipper = nullptr;      // one reference held
    IDirectDrawPalette* m_palette = nullptr;  // one reference held
    std::unique_ptr<ddraw_internal::RenderSide> m_side;
};

} // namespace platform::ddraw_detail
