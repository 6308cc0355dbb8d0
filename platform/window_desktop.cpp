// Desktop queries: the work area, the screen's size and the pointer's
// place, and the desktop tests fix.
#include "platform/window_state.h"

#include "platform/sdl_video.h"

#include <algorithm>
#include <cmath>

namespace platform {

using namespace window_detail;

namespace {

// The desktop's pointer as the program sees it. Over a full-screen window
// that shows a display mode scaled to the desktop, its client part is in the
// mode's pixels, as the window's pointer messages are and as on a monitor
// switched to that mode; read in the desktop's pixels instead, a pointer
// right or below the mode's size counted as outside the window.
POINT pointer_in_mode(int x, int y)
{
    Window* w = find(handle_of(state().hovered));
    if (!w || w->modeWidth <= 0 || w->modeHeight <= 0)
        return {x, y};
    read_geometry(*w);
    if (w->width <= 0 || w->height <= 0)
        return {x, y};
    const Borders b = borders_for(w->style);
    const int originX = w->x + b.left;
    const int originY = w->y + b.top;
    // The picture keeps its aspect, centred between black bars.
    const double scale = std::min(double(w->width) / w->modeWidth, double(w->height) / w->modeHeight);
    const double left = (w->width - w->modeWidth * scale) / 2;
    const double top = (w->height - w->modeHeight * scale) / 2;
    return {originX + int(std::floor((x - originX - left) / scale)),
            originY + int(std::floor((y - originY - top) / scale))};
}

} // namespace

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
        state().pointer = pointer_in_mode(x, y);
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
