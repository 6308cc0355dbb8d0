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
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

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

int g_exit_pipe = -1;

extern "C" void note_exit_handlers()
{
    if (g_exit_pipe >= 0 && write(g_exit_pipe, "x", 1) != 1)
        std::perror("display_loss_probe");
}

int ForkedCopy()
{
    int fds[2];
    if (pipe(fds) != 0)
        return 2;
    g_exit_pipe = fds[1];
    std::atexit(note_exit_handlers);
    const pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        close(fds[0]);
        const int lost = LoseOwnConnectionForTesting();
        // Xlib handed the loss back (or no connection opened): not the box's end.
        _exit(lost == 0 ? 7 : 8);
    }
    close(fds[1]);
    g_exit_pipe = -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    char mark = 0;
    const bool ran_handlers = read(fds[0], &mark, 1) == 1;
    close(fds[0]);
    if (ran_handlers) {
        std::fprintf(stderr, "display_loss_probe: the forked copy ran the program's exit handlers\n");
        return 4;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
        std::fprintf(stderr, "display_loss_probe: the forked copy ended with status %d\n", status);
        return 5;
    }
    Pump();
    if (CheckDisplayConnection()) {
        std::fprintf(stderr, "display_loss_probe: the copy's lost connection was taken for the program's\n");
        return 6;
    }
    return 0;
}

bool WaitForEndOfSession()
{
    const std::uint32_t start = GetTickCount();
    while (!g_session_ended && TickDifference(GetTickCount(), start) < 10000) {
        Pump();
        Sleep(10);
    }
    return g_session_ended;
}

// The server goes while the program waits (in a message box) and is seen
// before any Xlib call meets it; then the program remakes its main window,
// which a lost display cannot give: the end of the session must still
// reach the program, through the message window it has.
int RemadeWindow(HWND window)
{
    HWND messages = CreateWindowExW(0, u"DisplayLossProbe", u"messages", 0, 0, 0, 0, 0, nullptr);
    if (!messages || !BreakDisplayConnectionForTesting())
        return 2;
    if (!CheckDisplayConnection()) {
        std::fprintf(stderr, "display_loss_probe: the broken connection went unnoticed\n");
        return 9;
    }
    DestroyWindow(window);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    if (CreateWindowExW(0, u"DisplayLossProbe", u"again", style, 0, 0, 320, 240, nullptr))
        return 3;
    if (!WaitForEndOfSession()) {
        std::fprintf(stderr, "display_loss_probe: with no window on the display the session never ended\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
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
    if (argc > 1 && std::strcmp(argv[1], "forked-copy") == 0)
        return ForkedCopy();
    if (argc > 1 && std::strcmp(argv[1], "remade-window") == 0)
        return RemadeWindow(window);
    if (!BreakDisplayConnectionForTesting()) {
        std::fprintf(stderr, "display_loss_probe: no X connection to break\n");
        return 2;
    }
    if (!WaitForEndOfSession() || !DisplayLost()) {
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
