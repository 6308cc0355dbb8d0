#pragma once
// Windows, the message queue, window timers, pointer capture and cursors over
// SDL2.
//
// A window of a class is a record of ours: its procedure, styles, title,
// placement and user data. A window with a size gets an SDL window; one made
// with size 0 (the engine's invisible window) stays a plain owner object that
// only receives the messages sent or posted to it.
//
// PeekMessageW turns SDL's events into the Windows messages the engine's
// code speaks (codes, parameter packing and virtual keys; see window.cpp for
// the key table), together with the posted messages and the due timers, in
// the order they happened. Character messages come straight from the pump, so
// TranslateMessage has nothing left to do.
//
// Everything here belongs to the main thread, except PostMessageW, which any
// thread may call.
#include "platform/win32.h"

#include <cstdint>
#include <string>

namespace platform {

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct CursorHandle;
typedef CursorHandle* HCURSOR;

// Class styles, window styles and extended styles that the engine uses.
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;

// Window data indices, PeekMessage options, WM_SETCURSOR hit codes, system
// metrics.
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_WNDPROC = -4;
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr int HTCLIENT = 1;
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

struct WNDCLASSW {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    std::u16string lpszClassName;
};

struct WINDOWPLACEMENT {
    UINT showCmd = SW_SHOWNORMAL;
    RECT rcNormalPosition{};
};

// Classes and windows ------------------------------------------------------------
// Answers false when the name is empty or already registered.
bool RegisterClassW(const WNDCLASSW& windowClass);
// Null when the class is unknown or SDL refuses the window. The window is
// placed with its outer rectangle at (x, y), its client area x by y big.
HWND CreateWindowExW(DWORD exStyle, const std::u16string& className, const std::u16string& title, DWORD style,
                     int x, int y, int width, int height, HWND parent);
// Windows are made for OpenGL where the driver has it, so that a 3D device's
// renderer never has SDL remake the native window under the keyboard focus.
// A window that will not draw in 3D can be made without (within this scope,
// on any thread): then nothing loads the OpenGL driver, which costs tens of
// megabytes resident, until a 3D device asks for it on that window.
class ScopedWindowsForOpenGL {
public:
    explicit ScopedWindowsForOpenGL(bool forOpenGL);
    ~ScopedWindowsForOpenGL();
    ScopedWindowsForOpenGL(const ScopedWindowsForOpenGL&) = delete;
    ScopedWindowsForOpenGL& operator=(const ScopedWindowsForOpenGL&) = delete;

private:
    bool m_previous;
};
// Whether the window's native window is made for OpenGL now (false for a
// window without one).
bool WindowHasOpenGL(HWND window);
// Sends WM_DESTROY, then the window is gone: later calls with the handle are
// refused, and its queued messages are dropped.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
// A small number naming the window in diagnostics.
int WindowNumber(HWND window);

// Per-window user data (GWL_USERDATA) and the window's procedure
// (GWLP_WNDPROC, a WNDPROC cast to an integer); other indices hold nothing.
// Replacing the procedure is how a program puts its own in front of the one
// the class gave: messages then reach the new one, which hands them on with
// CallWindowProcW.
std::intptr_t GetWindowLongPtrW(HWND window, int index);
// Answers the previous value. A null procedure is refused (0).
std::intptr_t SetWindowLongPtrW(HWND window, int index, std::intptr_t value);
// Calls procedure with the message; a null procedure gets DefWindowProcW.
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool SetWindowTextW(HWND window, const std::u16string& title);
std::u16string GetWindowTextW(HWND window);
// The window's icon from width × height pixels 0xAARRGGBB, row after row
// from the top. False without a live window or for a picture SDL refuses.
bool SetWindowIcon(HWND window, int width, int height, const std::uint32_t* pixels);
DWORD GetWindowStyle(HWND window);

bool ShowWindow(HWND window, int command);
bool IsIconic(HWND window);
// Moves the outer rectangle to (x, y) and makes the client area width by
// height.
bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint);
bool GetWindowRect(HWND window, RECT* rect);
bool GetClientRect(HWND window, RECT* rect);
bool GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
bool SetForegroundWindow(HWND window);
bool BringWindowToTop(HWND window);
bool SetFocus(HWND window);
// The window holding the keyboard focus among ours, or null.
HWND GetActiveWindow();
bool ClientToScreen(HWND window, POINT* point);
bool ScreenToClient(HWND window, POINT* point);
// Our topmost visible window under the point, or null.
HWND WindowFromPoint(POINT point);

// The outer rectangle of a window whose client area is rect: the client
// plus the border sizes SDL reported for our windows (0 until it did).
bool AdjustWindowRect(RECT* rect, DWORD style, bool menu);

// The desktop ------------------------------------------------------------------
// The usable part of the first display (SDL_GetDisplayUsableBounds).
bool GetWorkArea(RECT* area);
// SM_CXSCREEN and SM_CYSCREEN: the desktop mode's size; 0 for other indices.
int GetSystemMetrics(int index);
// The pointer in screen coordinates.
bool GetCursorPos(POINT* point);
// Tests: a desktop of this work area and screen size instead of SDL's.
void SetDesktopForTesting(const RECT& workArea, int screenWidth, int screenHeight);
void ClearDesktopForTesting();

// Messages -----------------------------------------------------------------------
// The next message for window (null: any of ours) whose code lies in
// [first, last] (both 0: any). Pumps SDL's events and the timers first.
bool PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove);
// Characters come from the pump already; answers false.
bool TranslateMessage(const MSG* message);
// Calls the window's procedure; 0 for a message without a live window.
LRESULT DispatchMessageW(const MSG* message);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message for window; HWND_BROADCAST reaches every window of ours.
// Any thread may post.
bool PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What a window procedure passes on: Alt+F4 asks to close (WM_SYSCOMMAND with
// SC_CLOSE, which becomes WM_CLOSE), minimise, maximise and restore commands
// change the window; everything else answers 0. WM_CLOSE itself destroys
// nothing: the program decides what a close means.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A stable number from 0xC000 per name, the same for the whole process.
UINT RegisterWindowMessageW(const std::u16string& name);

// Window timers: WM_TIMER (wParam = id) once the period has passed by the
// platform clock, at most one waiting per timer. Setting an existing id again
// restarts it with the new period.
bool SetTimer(HWND window, WPARAM id, UINT periodMilliseconds);
bool KillTimer(HWND window, WPARAM id);

// Pointer capture ------------------------------------------------------------------
// The pointer's messages keep coming while a button is held outside the
// window (SDL_CaptureMouse, where the video driver can).
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();

// Cursors --------------------------------------------------------------------------
// The system cursor of an IDC_* id (IDC_ARROW for an unknown one). The
// handle is shared and lives as long as the process.
HCURSOR LoadCursorW(int id);
// A cursor from 32 x 32 monochrome masks (4 bytes a row, most significant
// bit first), as the system reads them: AND 1 XOR 0 transparent, AND 0 XOR 0
// black, AND 0 XOR 1 white, AND 1 XOR 1 inverted. Null for other sizes.
HCURSOR CreateCursor(int hotX, int hotY, int width, int height, const std::uint8_t* andMask,
                     const std::uint8_t* xorMask);
bool DestroyCursor(HCURSOR cursor);
// Shows cursor over our windows; null hides the pointer. Answers the
// previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display counter: true adds one, false takes one away; the pointer is
// shown over our windows while the counter is at least 0. Answers the new
// count.
int ShowCursor(bool show);
// The IDC_* id a cursor was loaded with, 0 for a made one.
int CursorId(HCURSOR cursor);
// The hot spot a cursor was made with; false for a system cursor.
bool CursorHotSpot(HCURSOR cursor, int* x, int* y);

// The id of the window's SDL window (0 for a window without one): events
// carrying it reach the window.
std::uint32_t SdlWindowId(HWND window);

// Tests: every window, class, timer and queued message forgotten (SDL
// windows destroyed, SDL's waiting events dropped), and the modifier keys,
// buttons, pointer, focus and capture cleared. Registered message numbers
// stay.
void ResetWindowsForTesting();

} // namespace platform
