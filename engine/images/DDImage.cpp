// The surface image's life cycle: registration, making the surface from the
// pixels (with the colour-key search), counted locking, adopting, the
// read-back and the cache slots.
#include "engine/images/DDImage.h"

#include "engine/display/DDInterface.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace Vivra {

using namespace platform;

namespace {

using Guard = std::lock_guard<CriticalLock>;

// An ARGB pixel in the surface's layout: the display's widths and shifts,
// the lock's masks. Alpha plays no part.
struct Native {
    uint32_t redMask, greenMask, blueMask;
    int32_t redBits, greenBits, blueBits;
    int32_t redShift, greenShift, blueShift;

    uint32_t operator()(uint32_t p) const
    {
        return (((p >> (8 - blueBits)) << blueShift) & blueMask) |
               (((p >> (16 - greenBits)) << greenShift) & greenMask) |
               (((p >> (24 - redBits)) << redShift) & redMask);
    }
};

// The lowest value below limit that no visible pixel uses; false when every
// value is taken.
bool LowestUnused(const uint32_t* px, size_t count, const Native& native, uint32_t limit, uint32_t& key)
{
    std::vector<uint64_t> used((size_t(limit) + 63) / 64, 0);
    for (size_t i = 0; i < count; ++i) {
        if ((px[i] >> 24) == 0)
            continue;
        const uint32_t v = native(px[i]);
        if (v < limit)
            used[v / 64] |= uint64_t(1) << (v % 64);
    }
    for (size_t word = 0; word < used.size(); ++word) {
        if (used[word] == ~uint64_t(0))
            continue;
        for (uint32_t bit = 0; bit < 64; ++bit) {
            const uint32_t v = uint32_t(word * 64 + bit);
            if (v < limit && !(used[word] & (uint64_t(1) << bit))) {
                key = v;
                return true;
            }
        }
    }
    return false;
}

} // namespace

DDImage::DDImage(DDInterface* display_) : MemoryImage(display_->Services()), display(display_)
{
    display->AddImage(this);
}

DDImage::~DDImage()
{
    ReleaseSurface();
    display->RemoveImage(this);
}

void DDImage::ReleaseSurface()
{
    if (!surface)
        return;
    Guard hold(display->lock);
    if (lockCount > 0)
        surface->Unlock(nullptr);
    lockCount = 0;
    surface->Release();
    surface = nullptr;
    m_keyed = false;
}

IDirectDrawSurface* DDImage::GetSurface()
{
    if (!surface)
        CreateSurface();
    return surface;
}

bool DDImage::IsAcceleratedTarget() const
{
    return display->is3D && surface && surface == display->drawSurface;
}

bool DDImage::DisplayAccelerated() const { return display->is3D; }

AcceleratedDrawing* DDImage::Accelerated() const { return display->GetAcceleratedDrawing(); }

bool DDImage::IsCursorAreaImage() const { return this == display->oldAreaImage || this == display->newAreaImage; }

// Making the surface -------------------------------------------------------------------

bool DDImage::CreateSurface()
{
    if (surface)
        return true;
    // The upload reads 32-bit pixels, whatever form the picture is in (a
    // purged picture keeps only its native table).
    const uint32_t* px = Pixels();
    CommitPixels();
    if (hasTranslucent)
        return false;
    surfaceWanted = true;
    if (!px || width <= 0 || height <= 0)
        return false;

    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = DWORD(width);
    desc.dwHeight = DWORD(height);
    desc.ddsCaps.dwCaps = videoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;

    Guard hold(display->lock);
    IDirectDrawSurface* made = nullptr;
    if (Failed(display->CreateSurface(&desc, &made)) || !made)
        return false;
    surface = made;
    m_keyed = false;
    // From here every failure lets the new surface go again: a surface that
    // was never filled must not stand for the picture.
    if (!LockSurface()) {
        ReleaseSurface();
        return false;
    }
    const bool uploaded = Upload(px);
    UnlockSurface();
    if (!uploaded) {
        ReleaseSurface();
        return false;
    }
    if (m_keyed) {
        // Without its key the surface would copy the transparent pixels.
        DDCOLORKEY key{m_colorKey, m_colorKey};
        if (Failed(surface->SetColorKey(DDCKEY_SRCBLT, &key))) {
            ReleaseSurface();
            return false;
        }
    }
    return true;
}

bool DDImage::Upload(const uint32_t* px)
{
    const DDPIXELFORMAT& pf = lockedDesc.ddpfPixelFormat;
    const int32_t bits = int32_t(pf.dwRGBBitCount);
    if ((bits != 16 && bits != 32) || !LockCoversImage(lockedDesc))
        return false;
    const PixelFormat& f = display->pixelFormat;
    const Native native{pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask, f.redBits,  f.greenBits,
                        f.blueBits,    f.redShift,    f.greenShift,  f.blueShift};
    const size_t count = PixelCount();

    // The key: the native value of the first pixel that is not opaque. When
    // a visible pixel has that value too, the lowest value no visible pixel
    // uses. Keys, collisions and written values are all native, so no
    // opaque pixel can turn into the key whatever the layout.
    m_keyed = false;
    m_colorKey = 0;
    if (hasTransparent) {
        uint32_t key = 0;
        for (size_t i = 0; i < count; ++i) {
            if ((px[i] >> 24) < 255) {
                key = native(px[i]);
                break;
            }
        }
        bool collides = false;
        for (size_t i = 0; i < count && !collides; ++i)
            collides = (px[i] >> 24) == 255 && native(px[i]) == key;
        if (collides) {
            const uint32_t limit = bits == 16 ? 0x10000u : 0x1000000u;
            if (!LowestUnused(px, count, native, limit, key))
                return false;
        }
        m_keyed = true;
        m_colorKey = key;
    }

    uint8_t* first = static_cast<uint8_t*>(lockedDesc.lpSurface);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = first + size_t(y) * size_t(lockedDesc.lPitch);
        const uint32_t* in = px + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = (!m_keyed || (in[x] >> 24) == 255) ? native(in[x]) : m_colorKey;
            if (bits == 16) {
                const uint16_t half = uint16_t(v);
                std::memcpy(row + size_t(x) * 2, &half, 2);
            } else {
                std::memcpy(row + size_t(x) * 4, &v, 4);
            }
        }
    }
    return true;
}

void DDImage::DeleteSurface()
{
    if (!surface)
        return;
    // The surface may be the only copy of the picture.
    if (!palette && !pixels && !acceleratedData)
        Pixels();
    ReleaseSurface();
}

void DDImage::DropSoftwareCopies()
{
    pixels.reset();
    nativeAlphaTable.reset();
    runLengthAlphaTable.reset();
    runLengthAdditiveTable.reset();
    palette.reset();
    paletteIndices.reset();
}

void DDImage::DropCopiesIfSurface()
{
    if (surface)
        DropSoftwareCopies();
}

void DDImage::SetInVideoMemory(bool inVideoMemory)
{
    if (inVideoMemory == videoMemory)
        return;
    videoMemory = inVideoMemory;
    Pixels();
    DeleteSurface();
}

void DDImage::PrepareSurfaceAlpha() { CreateSurface(); }

// Locking ---------------------------------------------------------------------------------

bool DDImage::LockSurface()
{
    if (IsAcceleratedTarget())
        return false;
    Guard hold(display->lock);
    if (lockCount == 0) {
        std::memset(&lockedDesc, 0, sizeof lockedDesc);
        lockedDesc.dwSize = sizeof lockedDesc;
        if (!surface)
            CreateSurface();
        if (!surface)
            return false;
        if (Failed(surface->Lock(nullptr, &lockedDesc, DDLOCK_WAIT, nullptr)))
            return false;
        // A lock without a pointer is no lock: nothing could be drawn or
        // read through it.
        if (!lockedDesc.lpSurface) {
            surface->Unlock(nullptr);
            return false;
        }
    }
    ++lockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    if (IsAcceleratedTarget())
        return false;
    Guard hold(display->lock);
    // An unlock without a lock would put the count below 0, and the next
    // lock would hand out a stale pointer.
    if (lockCount <= 0)
        return false;
    if (--lockCount == 0 && surface)
        surface->Unlock(nullptr);
    return true;
}

void DDImage::AdoptSurface(IDirectDrawSurface* adoptedSurface)
{
    if (adoptedSurface)
        adoptedSurface->AddRef();
    ReleaseSurface();
    adopted = true;
    surface = adoptedSurface;
    width = 0;
    height = 0;
    if (surface) {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
        if (Succeeded(surface->GetSurfaceDesc(&desc))) {
            width = int32_t(desc.dwWidth);
            height = int32_t(desc.dwHeight);
        }
    }
    displayTarget = false;
}

DDImage::HardwareBlitResult DDImage::HardwareBlit(DDImage& source, const RECT& dest, const RECT& from)
{
    Guard hold(display->lock);
    if (lockCount > 0)
        surface->Unlock(nullptr);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    DWORD flags = DDBLT_WAIT;
    if (source.hasTransparent)
        flags |= DDBLT_KEYSRC;
    RECT d = dest;
    RECT s = from;
    const HRESULT result = surface->Blt(&d, source.surface, &s, flags, &fx);
    if (lockCount > 0) {
        const HRESULT relocked = surface->Lock(nullptr, &lockedDesc, DDLOCK_WAIT, nullptr);
        if (Failed(relocked) || !lockedDesc.lpSurface) {
            // The old pointer is dead; every guard sees the count at 0.
            if (Succeeded(relocked))
                surface->Unlock(nullptr);
            lockedDesc.lpSurface = nullptr;
            lockCount = 0;
            return HardwareBlitResult::RelockFailed;
        }
    }
    return Failed(result) ? HardwareBlitResult::BlitFailed : HardwareBlitResult::Done;
}

// Reading back --------------------------------------------------------------------------

bool DDImage::LockCoversImage(const DDSURFACEDESC& desc) const
{
    const int64_t bytes = int64_t(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    return desc.lpSurface && width > 0 && height > 0 && int64_t(desc.dwWidth) >= width &&
           int64_t(desc.dwHeight) >= height && bytes > 0 && int64_t(desc.lPitch) >= int64_t(width) * bytes;
}

bool DDImage::ReadSurface(const DDSURFACEDESC& desc, uint32_t* into) const
{
    const int32_t bytes = int32_t(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    if ((bytes != 2 && bytes != 4) || !LockCoversImage(desc))
        return false;
    const PixelFormat& f = display->pixelFormat;
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    const uint32_t colourBits = pf.dwRBitMask | pf.dwGBitMask | pf.dwBBitMask;
    const uint8_t* first = static_cast<const uint8_t*>(desc.lpSurface);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = first + size_t(y) * size_t(desc.lPitch);
        uint32_t* out = into + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t v = 0;
            if (bytes == 2) {
                uint16_t half = 0;
                std::memcpy(&half, row + size_t(x) * 2, 2);
                v = half;
            } else {
                std::memcpy(&v, row + size_t(x) * 4, 4);
            }
            // The key stands for the transparent pixels.
            if (m_keyed && (v & colourBits) == m_colorKey) {
                out[x] = 0;
                continue;
            }
            const uint32_t r = ((v >> f.redShift) << (8 - f.redBits)) & 255u;
            const uint32_t g = ((v >> f.greenShift) << (8 - f.greenBits)) & 255u;
            const uint32_t b = ((v >> f.blueShift) << (8 - f.blueBits)) & 255u;
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

uint32_t* DDImage::Pixels()
{
    if (pixels)
        return pixels.get();
    if (!surface)
        return MemoryImage::Pixels();
    if (displayTarget)
        return nullptr;
    if (!LockSurface())
        return nullptr;
    const size_t count = PixelCount();
    PixelArray read = NewPixelArray(count);
    const bool ok = ReadSurface(lockedDesc, read.get());
    UnlockSurface();
    if (!ok)
        return nullptr;
    pixels = std::move(read);
    // The read-back may bring transparent pixels back: the analysis runs
    // again once the surface is gone.
    bitsChanged = true;
    return pixels.get();
}

bool DDImage::DecodeOwnForm(uint32_t* into, size_t count) const
{
    if (!surface || displayTarget || IsAcceleratedTarget() || count != PixelCount())
        return false;
    Guard hold(display->lock);
    // Read without touching this image's lock count: a held lock is read
    // through, otherwise the surface is locked just for the copy.
    if (lockCount > 0)
        return ReadSurface(lockedDesc, into);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    if (Failed(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        return false;
    const bool ok = ReadSurface(desc, into);
    surface->Unlock(nullptr);
    return ok;
}

// Cache slots -----------------------------------------------------------------------------

void DDImage::PurgeSoftwarePixels()
{
    if (adopted)
        return;
    purgeWanted = true;
    CommitPixels();
    if (DisplayAccelerated()) {
        if (surface) {
            Pixels();
            DeleteSurface();
        }
        MemoryImage::PurgeSoftwarePixels();
        return;
    }
    if (surfaceWanted && CreateSurface()) {
        pixels.reset();
        paletteIndices.reset();
        palette.reset();
        return;
    }
    MemoryImage::PurgeSoftwarePixels();
}

void DDImage::DropAllCaches()
{
    if (adopted)
        return;
    DropSoftwareTables();
    DropAcceleratedData();
    DeleteSurface();
}

void DDImage::Restore()
{
    if (palettizeWanted)
        Palettize();
    if (purgeWanted)
        PurgeSoftwarePixels();
    if (surfaceWanted)
        CreateSurface();
}

void DDImage::NotifyBitsChanged()
{
    MemoryImage::NotifyBitsChanged();
    // After a change in software the pixels are the picture.
    ReleaseSurface();
}

void DDImage::CommitPixels()
{
    if (surface)
        return;
    MemoryImage::CommitPixels();
}

void DDImage::DropNativeData()
{
    if (adopted)
        return;
    if (!pixels && !paletteIndices)
        Pixels();
    nativeAlphaTable.reset();
    runLengthAdditiveTable.reset();
    DeleteSurface();
}

void DDImage::Allocate(int32_t newWidth, int32_t newHeight)
{
    // The memory image's Allocate checks the size, frees the forms and gives
    // the change notice (which releases the surface); the transparency
    // flags stay as they were.
    const bool transparent = hasTransparent;
    const bool translucent = hasTranslucent;
    MemoryImage::Allocate(newWidth, newHeight);
    hasTransparent = transparent;
    hasTranslucent = translucent;
}

bool DDImage::Palettize()
{
    if (!MemoryImage::Palettize())
        return false;
    DeleteSurface();
    return true;
}

// The guard -------------------------------------------------------------------------------

SurfaceLock::SurfaceLock(DDImage& image) : m_image(image), m_locked(image.LockSurface()) {}

SurfaceLock::~SurfaceLock() { Release(); }

void SurfaceLock::Release()
{
    if (!m_locked)
        return;
    m_locked = false;
    if (m_image.lockCount > 0)
        m_image.UnlockSurface();
}

bool SurfaceLock::Locked() const { return m_locked && m_image.lockCount > 0 && m_image.lockedDesc.lpSurface; }

uint8_t* SurfaceLock::Pixels() const
{
    if (!Locked() || !m_image.LockCoversImage(m_image.lockedDesc))
        return nullptr;
    return static_cast<uint8_t*>(m_image.lockedDesc.lpSurface);
}

int32_t SurfaceLock::Pitch() const { return Locked() ? int32_t(m_image.lockedDesc.lPitch) : 0; }
int32_t SurfaceLock::BitCount() const
{
    return Locked() ? int32_t(m_image.lockedDesc.ddpfPixelFormat.dwRGBBitCount) : 0;
}
uint32_t SurfaceLock::RedMask() const { return Locked() ? m_image.lockedDesc.ddpfPixelFormat.dwRBitMask : 0; }
uint32_t SurfaceLock::GreenMask() const { return Locked() ? m_image.lockedDesc.ddpfPixelFormat.dwGBitMask : 0; }
uint32_t SurfaceLock::BlueMask() const { return Locked() ? m_image.lockedDesc.ddpfPixelFormat.dwBBitMask : 0; }

} // namespace Vivra
