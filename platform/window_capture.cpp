// Pointer capture: the window that keeps the pointer's events while a
// button is held.
#include "platform/window_state.h"

namespace platform {

using namespace window_detail;

HWND SetCapture(HWND window)
{
    Hold hold(state().lock);
    State& s = state();
    const HWND previous = s.capture ? handle_of(s.capture) : nullptr;
    if (!find(window))
        return previous;
    s.capture = number_of(window);
    // Drivers that cannot capture still deliver the events over the window.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_TRUE);
    return previous;
}

bool ReleaseCapture()
{
    Hold hold(state().lock);
    State& s = state();
    if (s.capture && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
    s.capture = 0;
    return true;
}

HWND GetCapture()
{
    Hold hold(state().lock);
    return state().capture ? handle_of(state().capture) : nullptr;
}

} // namespace platform
