// Between the DirectDraw and the Direct3D stand-ins: what the 3D device
// reaches of the surfaces, the device lock and the presenter's renderer.
#include "platform/ddraw_internal.h"

#include "platform/ddraw_surface.h"

namespace platform::ddraw_internal {

using ddraw_detail::device;
using ddraw_detail::EnsureRenderer;
using ddraw_detail::Enter;
using ddraw_detail::Hold;
using ddraw_detail::InstallHooks;
using ddraw_detail::SurfaceImpl;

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
    return EnsureRenderer(window, true);
}

} // namespace platform::ddraw_internal
