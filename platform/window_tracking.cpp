// Hover and leave tracking and the key table's reader.
#include "platform/window_tracking.h"

#include "platform/time.h"
#include "platform/window_state.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace platform {

namespace window_detail {

void note_pointer_moved(std::uintptr_t window, POINT client)
{
    State& s = state();
    if (!s.hoverArmed || s.trackWindow != window)
        return;
    // Half the rectangle lies on each side: from a rest point at x 100, 102 is still resting and
    // 103 starts the clock again. The rest point stays put during small moves, so a slow drift
    // adds up and is noticed in the end.
    if (std::abs(client.x - s.restPoint.x) > kHoverWidth / 2 || std::abs(client.y - s.restPoint.y) > kHoverHeight / 2) {
        s.restPoint = client;
        s.restStart = GetTickCount();
    }
}

void note_pointer_left(std::uintptr_t window)
{
    State& s = state();
    if (s.trackWindow != window)
        return;
    // The pointer is gone: a hover can no longer be due.
    s.hoverArmed = false;
    // Moving onto another window of ours also counts as leaving. The flag is cleared as the
    // message is queued, so one request gives one message.
    if (s.leaveArmed) {
        s.leaveArmed = false;
        post(handle_of(window), WM_MOUSELEAVE, 0, 0);
    }
}

void check_hover(WPARAM keys)
{
    State& s = state();
    // The pointer must be over the tracked window now, and the window must still exist, as
    // tracking is not cleared by this check when it has gone.
    if (!s.hoverArmed || s.hovered != s.trackWindow || !find(handle_of(s.trackWindow)))
        return;
    // Looked at only when called, so the message may come late but not early: a rest begun at 1000
    // with a time of 400 is answered by the first check at 1400 or after.
    if (TickDifference(GetTickCount(), s.restStart) < s.hoverTime)
        return;
    s.hoverArmed = false;
    post(handle_of(s.trackWindow), WM_MOUSEHOVER, keys, MakeLParam(s.clientPointer.x, s.clientPointer.y));
}

// Drops armed requests without posting their messages. The caller must hold the lock.
void reset_tracking()
{
    State& s = state();
    std::fill(std::begin(s.keysDown), std::end(s.keysDown), false);
    s.clientPointer = {};
    s.trackWindow = 0;
    s.hoverArmed = s.leaveArmed = false;
    s.hoverTime = 0;
    s.restPoint = {};
    s.restStart = 0;
}

} // namespace window_detail

using namespace window_detail;

bool TrackMouseEvent(TRACKMOUSEEVENT* request)
{
    if (!request)
        return false;
    Hold hold(state().lock);
    State& s = state();
    const std::uintptr_t window = number_of(request->hwndTrack);
    if (!find(request->hwndTrack))
        return false;
    // Cancelling for a window that is not the tracked one changes nothing and still answers true;
    // only the kinds named in the flags are disarmed.
    if (request->dwFlags & TME_CANCEL) {
        if (s.trackWindow == window) {
            if (request->dwFlags & TME_HOVER)
                s.hoverArmed = false;
            if (request->dwFlags & TME_LEAVE)
                s.leaveArmed = false;
        }
        return true;
    }
    if (s.trackWindow != window) {
        s.trackWindow = window;
        s.hoverArmed = s.leaveArmed = false;
    }
    // Arming again restarts the clock from the last client point the pump noted, even if the
    // pointer has not moved. A request for one kind leaves the other armed.
    if (request->dwFlags & TME_HOVER) {
        s.hoverArmed = true;
        s.hoverTime = request->dwHoverTime == HOVER_DEFAULT ? kHoverTime : request->dwHoverTime;
        s.restPoint = s.clientPointer;
        s.restStart = GetTickCount();
    }
    if (request->dwFlags & TME_LEAVE)
        s.leaveArmed = true;
    return true;
}

std::int16_t GetKeyState(int virtualKey)
{
    // As 16 bits this is 0x8000, bit 15 alone, so callers may test the sign or the bit.
    constexpr std::int16_t kDown = std::int16_t(-32768);   // bit 15
    Hold hold(state().lock);
    const State& s = state();
    bool down = false;
    switch (virtualKey) {
    case int(VK_LBUTTON): down = (s.buttons & MK_LBUTTON) != 0; break;
    case int(VK_RBUTTON): down = (s.buttons & MK_RBUTTON) != 0; break;
    case int(VK_MBUTTON): down = (s.buttons & MK_MBUTTON) != 0; break;
    // The range is tested before the table is read, so -1 or 300 answers as a key that is up.
    default: down = virtualKey >= 0 && virtualKey < 256 && s.keysDown[virtualKey]; break;
    }
    return down ? kDown : 0;
}

} // namespace platform
