// The 3D stand-in's shared state, texture formats and surface sides, and
// its test controls.
#include "platform/d3d_texture.h"

#include <algorithm>

namespace platform {

namespace d3d_detail {

// One instance, built on first use, holds what the surface sides, devices and test controls share.
// It does no locking itself: callers hold the device lock, as the public functions below do.
State& state()
{
    static State instance;
    return instance;
}

void DestroyOrphans()
{
    auto& orphans = state().orphans;
    const auto here = std::this_thread::get_id();
    // Side::Drop queues textures here when it runs off their renderer's thread. Entries of other
    // threads stay queued until a call on their own thread.
    orphans.erase(std::remove_if(orphans.begin(), orphans.end(),
                                 [&](const State::Orphan& o) {
                                     if (o.thread != here)
                                         return false;
                                     SDL_DestroyTexture(o.texture);
                                     return true;
                                 }),
                  orphans.end());
}

DDPIXELFORMAT TextureFormat(DWORD code)
{
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    switch (code) {
    case kD3DFormatA8R8G8B8:
        pf.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
        pf.dwRGBBitCount = 32;
        pf.dwRGBAlphaBitMask = 0xFF000000;
        pf.dwRBitMask = 0x00FF0000;
        pf.dwGBitMask = 0x0000FF00;
        pf.dwBBitMask = 0x000000FF;
        break;
    case kD3DFormatA4R4G4B4:
        pf.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
        pf.dwRGBBitCount = 16;
        pf.dwRGBAlphaBitMask = 0xF000;
        pf.dwRBitMask = 0x0F00;
        pf.dwGBitMask = 0x00F0;
        pf.dwBBitMask = 0x000F;
        break;
    case kD3DFormatR5G6B5:
        pf.dwFlags = DDPF_RGB;
        pf.dwRGBBitCount = 16;
        pf.dwRBitMask = 0xF800;
        pf.dwGBitMask = 0x07E0;
        pf.dwBBitMask = 0x001F;
        break;
    // Any code not listed above, kD3DFormatPalette8 included, gets the palette format.
    default:
        pf.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        pf.dwRGBBitCount = 8;
        break;
    }
    return pf;
}

Uint32 SdlFormatOf(const DDPIXELFORMAT& pf)
{
    // Palette formats carry no colour masks to look up; ARGB8888 matches the words
    // UploadThroughPalette builds, with peFlags as alpha in the top byte.
    if (pf.dwFlags & DDPF_PALETTEINDEXED8)
        return SDL_PIXELFORMAT_ARGB8888;
    // The alpha mask counts only when its flag is set. Masks that match no SDL format give
    // SDL_PIXELFORMAT_UNKNOWN, for which Side::Texture returns null.
    const Uint32 alpha = (pf.dwFlags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0;
    return SDL_MasksToPixelFormatEnum(int(pf.dwRGBBitCount), pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask, alpha);
}

Side* SideOf(IDirectDrawSurface7* surface, bool target)
{
    SurfaceView view;
    if (!ddraw_internal::ViewSurface(surface, &view))
        return nullptr;
    if (auto* side = static_cast<Side*>(view.side)) {
        // A side's kind is fixed when it is made, since it decides the texture's access mode; a
        // surface wanted in the other role gets a new side.
        if (side->IsTarget() == target)
            return side;
    }
    // The constructor enters the side in state().sides, and SetRenderSide attaches it to the
    // surface.
    auto* side = new Side(surface, target);
    ddraw_internal::SetRenderSide(surface, side);
    return side;
}

} // namespace d3d_detail

namespace ddraw_internal {

void ResetD3DForTesting()
{
    // Only the settings and the recording go back to their start; sides, devices and orphaned
    // textures stay, as they belong to live objects.
    d3d_detail::state().config = D3DConfig{};
    d3d_detail::state().records.clear();
}

} // namespace ddraw_internal

void SetD3DConfig(const D3DConfig& config)
{
    const std::lock_guard<std::recursive_mutex> hold(ddraw_internal::DeviceLock());
    // Replaces every setting at once; to change one, start from GetD3DConfig.
    d3d_detail::state().config = config;
}

D3DConfig GetD3DConfig()
{
    const std::lock_guard<std::recursive_mutex> hold(ddraw_internal::DeviceLock());
    return d3d_detail::state().config;
}

std::vector<RecordedPrimitive> RecordedPrimitives()
{
    const std::lock_guard<std::recursive_mutex> hold(ddraw_internal::DeviceLock());
    // Returns a copy made under the lock, so later draws or a clear do not alter it.
    return d3d_detail::state().records;
}

void ClearRecordedPrimitives()
{
    const std::lock_guard<std::recursive_mutex> hold(ddraw_internal::DeviceLock());
    d3d_detail::state().records.clear();
}

} // namespace platform
