// A message box over a full-screen window: box_over_game_probe makes a
// full-screen window (topmost, no caption), draws nothing in it, then shows
// an OK/Cancel box named by nobody and waits for its answer. The script that
// runs it (box_over_game.sh) clicks the window and presses Escape. Ends with
// 0 when the box answered Cancel (Escape reached it) and the click beside it
// never reached the window, 4 when it did after the box, 3 when no box could
// be shown (the default answer, OK, came back at once), 2 when the window
// could not be made.
#include "platform/message_box.h"
#include "platform/time.h"
#include "platform/window.h"

#include <cstdio>

using namespace platform;

namespace {

int g_presses = 0;

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_LBUTTONDOWN)
            ++g_presses;
        DispatchMessageW(&message);
    }
}

} // namespace

int main()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"BoxOverGameProbe";
    if (!RegisterClassW(windowClass))
        return 2;
    HWND window = CreateWindowExW(WS_EX_TOPMOST, u"BoxOverGameProbe", u"Box probe game", WS_POPUP | WS_VISIBLE,
                                  0, 0, 640, 480, nullptr);
    if (!window)
        return 2;
    // The window manager maps the window and makes it full screen meanwhile.
    for (int i = 0; i < 30; ++i) {
        Pump();
        Sleep(10);
    }
    const int answer = MessageBoxW(nullptr, u"Escape closes this box.", u"Box probe", MB_OKCANCEL);
    // The click made while the box was up waits in the connection until now.
    g_presses = 0;
    for (int i = 0; i < 30; ++i) {
        Pump();
        Sleep(10);
    }
    DestroyWindow(window);
    if (answer == IDCANCEL && g_presses > 0) {
        std::fprintf(stderr, "box_over_game_probe: a click made beside the box reached the window after it\n");
        return 4;
    }
    if (answer == IDCANCEL)
        return 0;
    std::fprintf(stderr, "box_over_game_probe: no box was shown (answer %d)\n", answer);
    return 3;
}
