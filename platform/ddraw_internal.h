#pragma once
// Between the DirectDraw and the Direct3D stand-ins, inside the platform
// layer only. Both take the one device lock (DeviceLock) for every call.
#include "platform/d3d.h"

#include <cstdint>
#include <mutex>

struct SDL_Renderer;

namespace platform::ddraw_internal {

std::recursive_mutex& DeviceLock();
// Counts the call and answers what the fault plan says about it.
HRESULT EnterCall(const char* call, DWORD flags = 0);

// What the 3D device keeps with a surface (its SDL texture), owned by the
// surface and destroyed with it, under the device lock.
class RenderSide {
public:
    virtual ~RenderSide() = default;
    // Before the surface's memory is read, or written when write is set:
    // pixels that are newer on the renderer come back first, and a write
    // makes the memory the newer copy.
    virtual void BeforeMemoryAccess(bool write) = 0;
};

// A surface of ours as the 3D device sees it; valid under the device lock
// until the surface is next flipped or released.
struct SurfaceView {
    int width = 0;
    int height = 0;
    int pitch = 0;
    DWORD caps = 0;
    DDPIXELFORMAT format{};
    std::uint8_t* memory = nullptr;
    bool lost = false;
    HWND window = nullptr;
    IDirectDrawPalette* palette = nullptr;  // not counted
    RenderSide* side = nullptr;
};

// False for a surface that is not one of ours.
bool ViewSurface(IDirectDrawSurface7* surface, SurfaceView* view);
// The surface takes ownership; a side it had before is destroyed.
void SetRenderSide(IDirectDrawSurface7* surface, RenderSide* side);

// The renderer of the window, the one that presents the primary, made when
// missing; null when the window has no SDL window or SDL refuses.
SDL_Renderer* WindowRenderer(HWND window);

// Defined by the Direct3D stand-in ------------------------------------------------------
// A renderer is about to be destroyed (destroying) or was replaced by SDL:
// everything made with it is forgotten, pixels rendered into 3D-device
// surfaces first come back into their memory where that is still possible.
void RendererGoing(SDL_Renderer* renderer, bool destroying);
// IDirectDraw7::QueryInterface(IID_IDirect3D7); the object holds a
// reference to owner.
IDirect3D7* MakeDirect3D(IDirectDraw7* owner);
// Default configuration, nothing recorded.
void ResetD3DForTesting();

} // namespace platform::ddraw_internal
