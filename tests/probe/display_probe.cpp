// The display on a real X server: display_probe
// windowed|fullscreen|accelerated|remade|pointer <xwd> opens an 800 x 600 window,
// writes four quadrants of pure red, green, blue and white into the draw
// surface (accelerated: a windowed display that draws them with the 3D
// device's FillRect), presents them, prints the client origin, then reads the
// screen from Xvfb's frame-buffer file and checks the colours where they must
// show. The software displays' windows are made without OpenGL, as the
// game's are, and must not load the OpenGL driver. remade: a windowed
// software display whose window has the keyboard focus (xdotool), then the
// 3D device comes to it, so SDL remakes the native window for OpenGL; the
// keys must still reach it, the device identity must not change, and the 3D
// device's colours must show. pointer: full screen, the pointer moved
// (xdotool) into the scaled picture beyond the mode's own size must read, by
// GetCursorPos and ScreenToClient, as the same client point in the mode's
// pixels that the window's messages give. Ends with 0 when all holds, 1 when
// not, 2 on misuse.
#include "engine/display/D3DInterface.h"
#include "engine/display/DDInterface.h"
#include "engine/images/DDImage.h"
#include "platform/ddraw_control.h"
#include "platform/time.h"
#include "platform/window.h"
#include "support/files.h"
#include "support/scripted_wait.h"
#include "support/test_app.h"
#include "support/xwd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace platform;

namespace {

int keysDown = 0;
// The pointer's last client position, as the window's messages tell it.
POINT movedTo{-1, -1};

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN)
        ++keysDown;
    if (message == WM_MOUSEMOVE)
        movedTo = POINT{int16_t(lParam & 0xFFFF), int16_t((lParam >> 16) & 0xFFFF)};
    return DefWindowProcW(window, message, wParam, lParam);
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

// The first mapping of the OpenGL driver (Mesa's DRI driver, its LLVM, the
// GLX dispatch) in this process, or "".
std::string OpenGLMapping()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        for (const char* name : {"_dri.so", "libLLVM", "libGLX", "libGL.so"})
            if (line.find(name) != std::string::npos)
                return line.substr(line.rfind(' ') + 1);
    return "";
}

// Presses a key with xdotool (to whichever window has the X focus) and waits
// until the window's procedure sees it.
bool KeyReachesWindow(const char* key)
{
    const int before = keysDown;
    if (std::system((std::string("xdotool key ") + key).c_str()) != 0)
        return false;
    const uint32_t start = GetTickCount();
    while (TickDifference(GetTickCount(), start) < 5000) {
        Pump();
        if (keysDown > before)
            return true;
        Sleep(20);
    }
    return false;
}

// Full screen, the 800 x 600 mode fills the screen's height between black
// bars. Moves the pointer to seven eighths of the picture's width and height,
// past the mode's size in the desktop's pixels on any screen larger than the
// mode, and compares where the program reads it with where the messages put
// it; the empty text when both are that point of the mode.
std::string PointerReadsInTheMode(HWND window)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int shownWidth = screenHeight * 800 / 600;
    const int left = (screenWidth - shownWidth) / 2;
    const int x = left + shownWidth * 7 / 8;
    const int y = screenHeight * 7 / 8;
    // Only a message of this move counts.
    Pump();
    movedTo = POINT{-1, -1};
    const std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
    if (std::system(command.c_str()) != 0)
        return command + " failed";
    const uint32_t start = GetTickCount();
    while (TickDifference(GetTickCount(), start) < testing_support::scripted_wait_ms() && movedTo.x < 0) {
        Pump();
        Sleep(20);
    }
    // 700, 525 in the mode; the scaling may round a pixel either way.
    auto near = [](POINT p, int ex, int ey) { return std::abs(p.x - ex) <= 1 && std::abs(p.y - ey) <= 1; };
    if (!near(movedTo, 700, 525))
        return "the message put the pointer at " + std::to_string(movedTo.x) + ", " + std::to_string(movedTo.y);
    POINT read{};
    if (!GetCursorPos(&read) || !ScreenToClient(window, &read))
        return "the pointer cannot be read";
    RECT client{};
    GetClientRect(window, &client);
    if (!near(read, movedTo.x, movedTo.y) || read.x >= client.right || read.y >= client.bottom)
        return "the pointer reads at " + std::to_string(read.x) + ", " + std::to_string(read.y) + " of a " +
               std::to_string(client.right) + " x " + std::to_string(client.bottom) + " client, the messages at " +
               std::to_string(movedTo.x) + ", " + std::to_string(movedTo.y);
    return "";
}

void FillWithTheDevice(Vivra::DDInterface& display)
{
    Vivra::D3DInterface& d3d = *display.d3d;
    d3d.FillRect(Vivra::IntRect(0, 0, 400, 300), Vivra::Color(255, 0, 0), 0);
    d3d.FillRect(Vivra::IntRect(400, 0, 400, 300), Vivra::Color(0, 255, 0), 0);
    d3d.FillRect(Vivra::IntRect(0, 300, 400, 300), Vivra::Color(0, 0, 255), 0);
    d3d.FillRect(Vivra::IntRect(400, 300, 400, 300), Vivra::Color(255, 255, 255), 0);
}

void Fill(Vivra::DDImage& screen, int x0, int y0, uint32_t value32, uint16_t value16)
{
    const DDSURFACEDESC& d = screen.lockedDesc;
    const bool wide = d.ddpfPixelFormat.dwRGBBitCount == 32;
    for (int y = y0; y < y0 + 300; ++y) {
        auto* row = static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch;
        for (int x = x0; x < x0 + 400; ++x) {
            if (wide)
                std::memcpy(row + x * 4, &value32, 4);
            else
                std::memcpy(row + x * 2, &value16, 2);
        }
    }
}

using testing_support::ScreenProbe;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const bool remade = std::strcmp(argv[1], "remade") == 0;
    const bool accelerated = std::strcmp(argv[1], "accelerated") == 0;
    const bool pointer = std::strcmp(argv[1], "pointer") == 0;
    const bool windowed = accelerated || remade || std::strcmp(argv[1], "windowed") == 0;
    if (!windowed && !pointer && std::strcmp(argv[1], "fullscreen") != 0)
        return 2;
    const std::string dump = argv[2];

    testing_support::Trace trace;
    testing_support::TestApp app(trace);
    app.width = 800;
    app.height = 600;
    app.bitDepth = 16;

    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = &PlainProc;
    windowClass.lpszClassName = u"DisplayProbe";
    RegisterClassW(windowClass);
    HWND window = nullptr;
    {
        const ScopedWindowsForOpenGL madeForOpenGL(accelerated);
        window = windowed ? CreateWindowExW(0, u"DisplayProbe", u"probe", WS_POPUP | WS_VISIBLE, 120, 90, 800, 600,
                                            nullptr)
                          : CreateWindowExW(WS_EX_TOPMOST, u"DisplayProbe", u"probe", WS_POPUP | WS_VISIBLE, 0, 0,
                                            800, 600, nullptr);
    }
    if (!window) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    if (WindowHasOpenGL(window) != accelerated) {
        std::fprintf(stderr, "the window is made %s OpenGL\n", accelerated ? "without" : "for");
        return 1;
    }
    Vivra::DDInterface display(&app);
    display.is3D = accelerated;
    const int32_t result = display.Init(window, windowed);
    if (result != 0) {
        std::fprintf(stderr, "Init: %s %s\n", Vivra::DDInterface::ResultToString(result).c_str(),
                     display.errorText.c_str());
        return 1;
    }
    if (accelerated) {
        FillWithTheDevice(display);
        if (!Vivra::D3DInterface::ErrorText().empty()) {
            std::fprintf(stderr, "3D: %s\n", Vivra::D3DInterface::ErrorText().c_str());
            return 1;
        }
    } else {
        Vivra::DDImage& screen = *display.GetScreenDDImage();
        if (!screen.LockSurface())
            return 1;
        Fill(screen, 0, 0, 0xFF0000, 0xF800);
        Fill(screen, 400, 0, 0x00FF00, 0x07E0);
        Fill(screen, 0, 300, 0x0000FF, 0x001F);
        Fill(screen, 400, 300, 0xFFFFFF, 0xFFFF);
        screen.UnlockSurface();
    }

    // The server needs a moment to map the window (and, full screen, to
    // resize it); present until the dump shows the frame or time runs out.
    std::string failure;
    testing_support::XwdImage last;
    auto shown = [&] {
        const uint32_t start = GetTickCount();
        std::vector<ScreenProbe> probes;
        bool reported = false;
        failure = "no frame";
        while (TickDifference(GetTickCount(), start) < testing_support::scripted_wait_ms()) {
            Pump();
            if (!display.Redraw(nullptr)) {
                failure = "Redraw: " + display.errorText;
                return false;
            }
            POINT origin{0, 0};
            ClientToScreen(window, &origin);
            if (!reported) {
                std::printf("origin %d %d\n", int(origin.x), int(origin.y));
                reported = true;
            }
            testing_support::XwdImage image;
            if (!image.Parse(testing_support::read_bytes(dump))) {
                failure = "dump: " + image.error;
                Sleep(100);
                continue;
            }
            if (windowed) {
                const int ox = origin.x, oy = origin.y;
                probes = {{ox + 1, oy + 1, 0xFF0000},     {ox + 798, oy + 1, 0x00FF00},
                          {ox + 1, oy + 598, 0x0000FF},   {ox + 798, oy + 598, 0xFFFFFF},
                          {ox + 399, oy + 299, 0xFF0000}, {ox + 400, oy + 300, 0xFFFFFF}};
            } else {
                // 800 x 600 shown on the whole screen, aspect kept: the height
                // fills it and the picture is centred between black bars.
                const int shownWidth = image.height * 800 / 600;
                const int left = (image.width - shownWidth) / 2;
                probes = {{left + shownWidth / 4, image.height / 4, 0xFF0000},
                          {left + 3 * shownWidth / 4, image.height / 4, 0x00FF00},
                          {left + shownWidth / 4, 3 * image.height / 4, 0x0000FF},
                          {left + 3 * shownWidth / 4, 3 * image.height / 4, 0xFFFFFF},
                          {left + 3, image.height / 2 - 3, 0xFF0000},
                          {left - 4, image.height / 2, 0x000000},
                          {left + shownWidth + 3, image.height / 2, 0x000000}};
            }
            failure = testing_support::FirstMismatch(image, probes);
            if (failure.empty())
                return true;
            last = image;
            Sleep(100);
        }
        return false;
    };
    bool passed = shown();
    if (passed && !accelerated && !OpenGLMapping().empty()) {
        failure = "a software display loaded " + OpenGLMapping();
        passed = false;
    }
    if (passed && pointer) {
        failure = PointerReadsInTheMode(window);
        passed = failure.empty();
    }
    if (passed && remade) {
        // The focus given to the native window as a desktop would, the
        // pointer away from it (with the focus gone, X would hand a key to
        // the window under the pointer).
        const std::string identity = DeviceDescription();
        if (std::system("xdotool mousemove 0 0 && xdotool search --name '^probe$' windowfocus --sync") != 0) {
            failure = "xdotool could not focus the window";
            passed = false;
        } else if (!KeyReachesWindow("a")) {
            failure = "a key did not reach the focused window";
            passed = false;
        } else {
            display.is3D = true;
            const int32_t again = display.Init(window, true);
            if (again != 0) {
                failure = "Init for 3D: " + Vivra::DDInterface::ResultToString(again) + " " + display.errorText;
                passed = false;
            } else if (!WindowHasOpenGL(window)) {
                failure = "the 3D device's window is not made for OpenGL";
                passed = false;
            } else if (DeviceDescription() != identity) {
                failure = "the device identity changed from '" + identity + "' to '" + DeviceDescription() + "'";
                passed = false;
            } else if (!KeyReachesWindow("b")) {
                failure = "a key did not reach the window remade for OpenGL";
                passed = false;
            } else {
                FillWithTheDevice(display);
                passed = Vivra::D3DInterface::ErrorText().empty() ? shown() : false;
                if (!Vivra::D3DInterface::ErrorText().empty())
                    failure = "3D: " + Vivra::D3DInterface::ErrorText();
            }
        }
    }
    display.Cleanup();
    DestroyWindow(window);
    if (!passed) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        // A coarse map of the screen as last seen, for the reader of the log.
        if (last.width >= 16 && last.height >= 16)
            for (int y = 0; y < last.height; y += last.height / 16)
                for (int x = 0; x < last.width; x += last.width / 16)
                    std::fprintf(stderr, "%06x%c", unsigned(last.Pixel(x, y)), x + last.width / 16 >= last.width ? '\n' : ' ');
        return 1;
    }
    std::printf("shown\n");
    return 0;
}
