// The software cursor on a real X server: cursor_probe <xwd> opens an
// 800 x 600 window filled green, sets a 32 x 32 red cursor image, moves the
// X pointer with xdotool twice and hands each position to the display as the
// cursor thread does; after each move the screen (read back from Xvfb's
// frame-buffer file) must show the image centred on the pointer, and after
// the second the first place must show the green frame again. Ends with 0
// when it does, 1 when not, 2 on misuse.
#include "engine/display/DDInterface.h"
#include "engine/images/DDImage.h"
#include "engine/images/MemoryImage.h"
#include "platform/time.h"
#include "platform/window.h"
#include "support/files.h"
#include "support/scripted_wait.h"
#include "support/test_app.h"
#include "support/xwd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The pointer's last client position, as the window's messages tell it.
POINT g_pointer{-1, -1};

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEMOVE)
        g_pointer = POINT{int16_t(lParam & 0xFFFF), int16_t((lParam >> 16) & 0xFFFF)};
    return DefWindowProcW(window, message, wParam, lParam);
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

using testing_support::ScreenProbe;

// Waits (at most 10 s) until the dump shows every (x, y, colour) probe;
// the empty text when it does, else what differed.
std::string WaitForScreen(const std::string& dump, const std::vector<ScreenProbe>& probes)
{
    std::string failure = "no frame";
    const uint32_t start = GetTickCount();
    while (TickDifference(GetTickCount(), start) < testing_support::scripted_wait_ms()) {
        Pump();
        testing_support::XwdImage image;
        if (!image.Parse(testing_support::read_bytes(dump))) {
            failure = "dump: " + image.error;
        } else {
            failure = testing_support::FirstMismatch(image, probes);
            if (failure.empty())
                return failure;
        }
        Sleep(100);
    }
    return failure;
}

// Moves the X pointer and hands its client position to the display.
bool MoveTo(Vivra::DDInterface& display, HWND window, int screenX, int screenY)
{
    const std::string command = "xdotool mousemove " + std::to_string(screenX) + " " + std::to_string(screenY);
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "%s failed\n", command.c_str());
        return false;
    }
    POINT point{screenX, screenY};
    ScreenToClient(window, &point);
    const uint32_t start = GetTickCount();
    while (TickDifference(GetTickCount(), start) < testing_support::scripted_wait_ms()) {
        Pump();
        if (g_pointer.x == point.x && g_pointer.y == point.y)
            break;
        Sleep(20);
    }
    if (g_pointer.x != point.x || g_pointer.y != point.y) {
        std::fprintf(stderr, "the pointer is at %d, %d\n", int(g_pointer.x), int(g_pointer.y));
        return false;
    }
    std::lock_guard<Vivra::CriticalLock> hold(display.lock);
    display.SetCursorPos(point.x, point.y);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string dump = argv[1];
    testing_support::Trace trace;
    testing_support::TestApp app(trace);
    app.width = 800;
    app.height = 600;
    app.bitDepth = 32;

    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = &PlainProc;
    windowClass.lpszClassName = u"CursorProbe";
    RegisterClassW(windowClass);
    const HWND window =
        CreateWindowExW(0, u"CursorProbe", u"cursor", WS_POPUP | WS_VISIBLE, 120, 90, 800, 600, nullptr);
    if (!window)
        return 1;
    Vivra::DDInterface display(&app);
    if (display.Init(window, true) != 0) {
        std::fprintf(stderr, "Init: %s\n", display.errorText.c_str());
        return 1;
    }
    Vivra::DDImage& screen = *display.GetScreenDDImage();
    if (!screen.LockSurface())
        return 1;
    const DDSURFACEDESC& d = screen.lockedDesc;
    const int bytes = int(d.ddpfPixelFormat.dwRGBBitCount / 8);
    const uint32_t green32 = 0x00FF00;
    const uint16_t green16 = 0x07E0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            std::memcpy(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes,
                        bytes == 4 ? static_cast<const void*>(&green32) : &green16, size_t(bytes));
    screen.UnlockSurface();

    Vivra::MemoryImage cursor(app);
    cursor.Allocate(32, 32);
    for (size_t i = 0; i < cursor.PixelCount(); ++i)
        cursor.Pixels()[i] = 0xFFFF0000u;
    cursor.NotifyBitsChanged();
    display.SetCursorImage(&cursor);

    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const int ox = origin.x, oy = origin.y;
    if (!display.Redraw(nullptr))
        return 1;
    // The cursor starts at the client's corner (position 0, 0).
    const std::vector<ScreenProbe> frame = {
        {ox + 5, oy + 5, 0xFF0000}, {ox + 100, oy + 100, 0x00FF00}, {ox + 795, oy + 595, 0x00FF00}};
    std::string failure = WaitForScreen(dump, frame);
    if (failure.empty() && !MoveTo(display, window, ox + 300, oy + 200))
        failure = "first move";
    if (failure.empty()) {
        const std::vector<ScreenProbe> first = {{ox + 300, oy + 200, 0xFF0000}, {ox + 285, oy + 185, 0xFF0000},
                                                {ox + 315, oy + 215, 0xFF0000}, {ox + 283, oy + 200, 0x00FF00},
                                                {ox + 317, oy + 200, 0x00FF00}, {ox + 300, oy + 183, 0x00FF00},
                                                {ox + 300, oy + 217, 0x00FF00}};
        failure = WaitForScreen(dump, first);
    }
    if (failure.empty() && !MoveTo(display, window, ox + 420, oy + 260))
        failure = "second move";
    if (failure.empty()) {
        const std::vector<ScreenProbe> second = {{ox + 420, oy + 260, 0xFF0000}, {ox + 405, oy + 245, 0xFF0000},
                                                 {ox + 435, oy + 275, 0xFF0000}, {ox + 403, oy + 260, 0x00FF00},
                                                 {ox + 300, oy + 200, 0x00FF00}, {ox + 285, oy + 185, 0x00FF00},
                                                 {ox + 315, oy + 215, 0x00FF00}};
        failure = WaitForScreen(dump, second);
    }
    display.SetCursorImage(nullptr);
    display.Cleanup();
    DestroyWindow(window);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    std::printf("cursor shown and moved\n");
    return 0;
}
