// Desktop queries: the work area, the screen's size and the pointer's
// place, and the desktop tests fix.
#include "platform/window_state.h"

#include "platform/sdl_video.h"

namespace platform {

using namespace window_detail;

bool GetWorkArea(RECT* area)
{
    if (!area)
        return false;
    Hold hold(state().lock);
    State& s = state();
    if (s.haveDesktopOverride) {
        *area = s.workArea;
        return true;
    }
    SDL_Rect r{};
    if (!EventsStarted() || SDL_GetDisplayUsableBounds(0, &r) != 0)
        return false;
    *area = {r.x, r.y, r.x + r.w, r.y + r.h};
    return true;
}

int GetSystemMetrics(int index)
{
    Hold hold(state().lock);
    State& s = state();
    if (index != SM_CXSCREEN && index != SM_CYSCREEN)
        return 0;
    if (s.haveDesktopOverride)
        return index == SM_CXSCREEN ? s.screenWidth : s.screenHeight;
    SDL_DisplayMode mode{};
    if (!EventsStarted() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 0;
    return index == SM_CXSCREEN ? mode.w : mode.h;
}

bool GetCursorPos(POINT* point)
{
    if (!point)
        return false;
    Hold hold(state().lock);
    // Headless there is no desktop pointer: the pump's last position stands.
    if (VideoAvailable()) {
        int x = 0;
        int y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        state().pointer = {x, y};
    }
    *point = state().pointer;
    return true;
}

void SetDesktopForTesting(const RECT& workArea, int screenWidth, int screenHeight)
{
    Hold hold(state().lock);
    State& s = state();
    s.haveDesktopOverride = true;
    s.workArea = workArea;
    s.screenWidth = screenWidth;
    s.screenHeight = screenHeight;
}

void ClearDesktopForTesting()
{
    Hold hold(state().lock);
    state().haveDesktopOverride = false;
}

} // namespace platform
