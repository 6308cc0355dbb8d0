#include "engine/images/DDImage.h"

#include "engine/app/VivraAppBase.h"
#include "engine/display/DDInterface.h"

#include <cstring>
#include <mutex>

namespace Vivra {

using namespace platform;

DDImage::DDImage(DDInterface* display_) : MemoryImage(*display_->app), display(display_)
{
    display->AddImage(this);
}

DDImage::~DDImage()
{
    if (surface) {
        surface->Release();
        surface = nullptr;
    }
    display->RemoveImage(this);
}

IDirectDrawSurface* DDImage::GetSurface()
{
    if (!surface)
        CreateSurface();
    return surface;
}

bool DDImage::CreateSurface() { return surface != nullptr; }

bool DDImage::IsAcceleratedTarget() const
{
    return display->is3D && surface && surface == display->drawSurface;
}

bool DDImage::LockSurface()
{
    if (IsAcceleratedTarget())
        return false;
    std::lock_guard<CriticalLock> hold(display->lock);
    if (lockCount == 0) {
        std::memset(&lockedDesc, 0, sizeof lockedDesc);
        lockedDesc.dwSize = sizeof lockedDesc;
        if (!surface)
            CreateSurface();
        if (!surface)
            return false;
        if (Failed(surface->Lock(nullptr, &lockedDesc, DDLOCK_WAIT, nullptr)))
            return false;
    }
    ++lockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    if (IsAcceleratedTarget())
        return false;
    std::lock_guard<CriticalLock> hold(display->lock);
    // An unlock without a lock would put the count below 0 and unlock a
    // surface someone else holds locked.
    if (lockCount <= 0)
        return false;
    if (--lockCount == 0 && surface)
        surface->Unlock(nullptr);
    return true;
}

void DDImage::AdoptSurface(IDirectDrawSurface* adoptedSurface)
{
    adopted = true;
    if (adoptedSurface)
        adoptedSurface->AddRef();
    if (surface)
        surface->Release();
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

    // The read-back: each channel moved back to 8 bits, every pixel opaque.
    const PixelFormat* format = &display->pixelFormat;
    const DDPIXELFORMAT& pf = lockedDesc.ddpfPixelFormat;
    const int32_t bytes = int32_t(pf.dwRGBBitCount / 8);
    const uint8_t* first = static_cast<const uint8_t*>(lockedDesc.lpSurface);
    // The lock must describe this picture: its size, a 16- or 32-bit layout
    // and rows long enough, else nothing is read.
    const bool readable = first && (bytes == 2 || bytes == 4) && width > 0 && height > 0 &&
                          int64_t(lockedDesc.dwWidth) >= width && int64_t(lockedDesc.dwHeight) >= height &&
                          int64_t(lockedDesc.lPitch) >= int64_t(width) * bytes;
    if (!readable) {
        UnlockSurface();
        return nullptr;
    }
    const size_t count = PixelCount();
    std::unique_ptr<uint32_t[]> read(new uint32_t[count + 1]);
    read[count] = kGuardWord;
    const int32_t rs = format->redShift, gs = format->greenShift, bs = format->blueShift;
    const int32_t rb = format->redBits, gb = format->greenBits, bb = format->blueBits;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = first + size_t(y) * size_t(lockedDesc.lPitch);
        uint32_t* out = read.get() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t v = 0;
            if (bytes == 2) {
                uint16_t half = 0;
                std::memcpy(&half, row + size_t(x) * 2, 2);
                v = half;
            } else {
                std::memcpy(&v, row + size_t(x) * 4, 4);
            }
            const uint32_t r = ((v >> rs) << (8 - rb)) & 255u;
            const uint32_t g = ((v >> gs) << (8 - gb)) & 255u;
            const uint32_t b = ((v >> bs) << (8 - bb)) & 255u;
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    pixels = std::move(read);
    UnlockSurface();
    return pixels.get();
}

} // namespace Vivra
