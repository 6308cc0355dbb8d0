// A window whose X server goes away: display_loss_probe opens a window on the
// X server of its run, breaks the connection as a server that ends does, and
// expects the pump to hand on the end of the session (WM_ENDSESSION) rather
// than the process ending inside Xlib; then hiding and destroying the window,
// making another and the exit handlers must all return at once. Ends with 0
// when they do, 1 when the end of the session never came, 2 when the window
// or the break could not be made, 3 when a window was made on the lost
// display. A regression hangs in SDL's teardown: the test's time-out fails it.
#include "platform/sdl_video.h"
#include "platform/time.h"
#include "platform/window.h"

#include <cstdio>

using namespace platform;

namespace {

bool g_session_ended = false;

LRESULT ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENDSESSION && wParam == 1)
        g_session_ended = true;
    return DefWindowProcW(window, message, wParam, lParam);
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

} // namespace

int main()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ProbeProc;
    windowClass.lpszClassName = u"DisplayLossProbe";
    if (!RegisterClassW(windowClass))
        return 2;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    HWND window = CreateWindowExW(0, u"DisplayLossProbe", u"probe", style, 0, 0, 320, 240, nullptr);
    if (!window)
        return 2;
    Pump();
    if (!BreakDisplayConnectionForTesting()) {
        std::fprintf(stderr, "display_loss_probe: no X connection to break\n");
        return 2;
    }
    const std::uint32_t start = GetTickCount();
    while (!g_session_ended && TickDifference(GetTickCount(), start) < 10000) {
        Pump();
        Sleep(10);
    }
    if (!g_session_ended || !DisplayLost()) {
        std::fprintf(stderr, "display_loss_probe: the lost display did not end the session\n");
        return 1;
    }
    ShowWindow(window, SW_HIDE);
    DestroyWindow(window);
    if (CreateWindowExW(0, u"DisplayLossProbe", u"again", style, 0, 0, 320, 240, nullptr)) {
        std::fprintf(stderr, "display_loss_probe: a window was made on the lost display\n");
        return 3;
    }
    return 0;
}
