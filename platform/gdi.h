#pragma once
// The few GDI calls the engine makes about the screen: its size and colour
// depth, as the DirectDraw stand-in sees the desktop (SDL's desktop mode, or
// the configured format and the size tests fix).
#include "platform/win32.h"

namespace platform {

struct DeviceContext;  // opaque
typedef DeviceContext* HDC;

// Indices of GetDeviceCaps.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;

// The screen's context; the window is ignored (every context is the screen's).
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// HORZRES and VERTRES: the desktop's size (0 when unknown); BITSPIXEL: its
// bits per pixel; any other index 0.
int GetDeviceCaps(HDC dc, int index);

} // namespace platform
