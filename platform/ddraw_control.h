#pragma once
// The DirectDraw stand-in's configuration and its test controls: what the
// machine looks like (desktop format, refresh rate, video memory, identity),
// a fault plan that makes named calls fail, lost surfaces, and call counters.
// The desktop's size is the window layer's (GetSystemMetrics; tests fix it
// with SetDesktopForTesting).
#include "platform/ddraw.h"

#include <functional>
#include <string>

namespace platform {

struct DDrawConfig {
    // The desktop's format: 0 takes SDL's desktop mode (X8R8G8B8 on a
    // normal desktop, 5-6-5 when SDL reports 16 bits). With 16, 24 or 32 the
    // masks below hold; all three 0 gives the red-green-blue order. 8 is a
    // palette desktop, on which no primary surface can be made.
    DWORD desktopBitCount = 0;
    DWORD redMask = 0;
    DWORD greenMask = 0;
    DWORD blueMask = 0;
    // Hz; -1 takes SDL's display mode, whose 0 means "unknown".
    int refreshRate = -1;
    // GetAvailableVidMem's total: SDL cannot tell how much the card has.
    DWORD totalVideoMemory = 256u << 20;
    // GetDeviceIdentifier. The driver is a file path (there is no driver
    // file here, so it is empty unless a test names one). An empty
    // description is "<SDL video driver> <renderer name>", as in
    // "x11 opengl" or "dummy software"; an all-zero GUID is a fixed function
    // of the description, so a setup keeps its GUID from run to run.
    std::string driver;
    std::string description;
    DWORD vendorId = 0;
    DWORD deviceId = 0;
    GUID deviceGuid{};
    // Test controls for surfaces made without a pixel format: 24 makes them
    // 24-bit (the screen keeps its own format), 0 takes the screen's; and
    // bytes added to every surface's pitch after its row bytes are rounded
    // up to 4.
    DWORD offscreenBitCount = 0;
    int pitchPadding = 0;
    // A 3D-device surface describes itself (Lock, GetSurfaceDesc) as 24 bits
    // per pixel, as a card rendering in a 24-bit mode would.
    bool renderTargetReports24Bits = false;
};

// The identity GetDeviceIdentifier reports under the configuration.
std::string DeviceDescription();
GUID DeviceGuidFor(const std::string& description);

void SetDDrawConfig(const DDrawConfig& config);
DDrawConfig GetDDrawConfig();

// The fault plan. Calls are named by their operation ("CreateSurface",
// "SetCooperativeLevel", "Lock", "DirectDrawCreateEx", ...), whichever
// interface they come through. A fault lets `skip` matching calls pass, then
// answers result once or for every later call. The SetCooperativeLevel fault
// can be limited to calls with given flags (0: any).
enum class FaultRepeat { Once, Always };
void FailDDrawCall(const std::string& call, HRESULT result, FaultRepeat repeat = FaultRepeat::Once, int skip = 0,
                   DWORD flags = 0);
// The next Lock (or every one) succeeds with a null surface pointer.
void LockAnswersNullPointer(FaultRepeat repeat = FaultRepeat::Once);

// Where GetScanLine's answers come from: by default DDERR_UNSUPPORTED, as
// there is no beam to follow; tests give a source that plays one.
using ScanLineSource = std::function<HRESULT(DWORD* line)>;
void SetScanLineSource(ScanLineSource source);

// Every living surface is lost: Lock, Blt and Flip answer DDERR_SURFACELOST
// until new surfaces are made (or Restore is called). A reset of the SDL
// renderer does the same.
void LoseAllSurfaces();

// How often a named call was made since the last reset; "Present" counts the
// frames shown in a window.
int DDrawCallCount(const std::string& call);

// The last frame shown: its size and format (0 before any); tests read the
// pixel at client (x, y) as 0xRRGGBB.
struct PresentedFrame {
    int width = 0;
    int height = 0;
    DWORD bitCount = 0;
};
PresentedFrame LastPresentedFrame();
std::uint32_t PresentedPixel(int x, int y);

// Default configuration, no faults, no scan-line source, counters 0.
void ResetDDrawForTesting();

} // namespace platform
