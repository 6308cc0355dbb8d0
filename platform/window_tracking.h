#pragma once
// Pointer tracking for hover and leave, and the keyboard state as the
// message pump saw it.
//
// TrackMouseEvent arms one-shot tracking of a window: WM_MOUSEHOVER is posted
// once the pointer has rested inside the window, within the hover rectangle
// (4 x 4 pixels), for the hover time (400 ms by the platform clock); lParam
// holds the client point, wParam the MK_* keys. WM_MOUSELEAVE is posted when
// the pointer leaves the window. Each message disarms its own kind: a program
// that wants more arms again, typically on every move.
#include "platform/win32.h"

namespace platform {

constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = HOVER_DEFAULT;
};

// Arms (or, with TME_CANCEL, disarms) the kinds in dwFlags for hwndTrack.
// Tracking another window drops what was armed for the previous one. False
// for a window that is not ours.
bool TrackMouseEvent(TRACKMOUSEEVENT* request);

// Bit 15 set (a negative answer) while the virtual key is down, from the
// pump's own key table: it follows the key messages it translated, so pushed
// events count as real ones. The button keys follow the pointer buttons.
std::int16_t GetKeyState(int virtualKey);

} // namespace platform
