#pragma once
// The DirectDraw stand-in's one process-wide device, inside the platform
// layer only: pixel formats, the configuration, the fault plan, the call
// counters, the living surfaces and the presenter's state, all under one
// lock, and the presenter's entry points the surfaces call.
//
// Its lock is taken by every call; the presenter calls into the window layer
// (which has its own lock) only while holding it, and the window layer calls
// back only without its lock held (or, for a renderer reset, only to set a
// flag), so the two locks are always taken in one order.
#include "platform/ddraw.h"

#include "platform/ddraw_control.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform::ddraw_detail {

// The largest side of a surface; keeps every size product far from overflow.
constexpr int kMaxSide = 16384;

struct Format {
    DWORD bitCount = 0;
    DWORD red = 0;
    DWORD green = 0;
    DWORD blue = 0;
    DWORD alpha = 0;       // textures only
    bool indexed = false;  // Palette8 textures: 8 bits of palette index

    int Bytes() const { return int(bitCount / 8); }
    bool operator==(const Format& o) const
    {
        return bitCount == o.bitCount && red == o.red && green == o.green && blue == o.blue && alpha == o.alpha &&
               indexed == o.indexed;
    }
    bool operator!=(const Format& o) const { return !(*this == o); }
};

constexpr Format kR5G6B5{16, 0xF800, 0x07E0, 0x001F};
constexpr Format kX8R8G8B8{32, 0x00FF0000, 0x0000FF00, 0x000000FF};
constexpr Format kR8G8B8{24, 0x00FF0000, 0x0000FF00, 0x000000FF};

DDPIXELFORMAT ToPixelFormat(const Format& f);

class SurfaceImpl;

struct Fault {
    std::string call;
    HRESULT result;
    bool always;
    int skip;
    DWORD flags;
};

struct Presenter {
    HWND window = nullptr;
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // The renderer is the one a 3D device would draw with, not the software
    // one kept for a window made without OpenGL.
    bool forDevices = false;
    int textureWidth = 0;
    int textureHeight = 0;
    Uint32 textureFormat = 0;
    // The last frame shown, in the primary's format.
    std::vector<std::uint8_t> staging;
    int width = 0;
    int height = 0;
    Format format;
    // Whether the window shows the staged frame as it stands, full screen or
    // not: a present of the same pixels then has nothing to do.
    bool shown = false;
    bool shownFullScreen = false;
    // Rows [staleFrom, staleTo) of the staging buffer that the texture does
    // not hold yet: a frame that changed a band is uploaded as that band.
    int staleFrom = 0;
    int staleTo = 0;
};

struct Device {
    std::recursive_mutex lock;
    DDrawConfig config;
    std::vector<Fault> faults;
    int nullLocks = 0;
    bool nullLocksAlways = false;
    std::map<std::string, int> counts;
    std::set<SurfaceImpl*> surfaces;
    std::uint64_t videoMemoryUsed = 0;
    Presenter presenter;
    // The primary that is shown, and the thread that may present it.
    SurfaceImpl* shownPrimary = nullptr;
    std::thread::id presentThread;
    std::atomic<bool> presentPending{false};
    std::atomic<bool> resetPending{false};
    // The window lost what it showed (it was covered or hidden): the next
    // present draws it again even when the frame did not change.
    std::atomic<bool> windowExposed{false};
    bool hooksInstalled = false;
    ScanLineSource scanLines;
};

Device& device();

using Hold = std::lock_guard<std::recursive_mutex>;

// Counts the call and answers what the fault plan says about it.
HRESULT Enter(const char* call, DWORD flags = 0);
// The start of QueryInterface on a DirectDraw object, a call like the
// others: the answer cleared, then counted and faultable.
HRESULT EnterQueryInterface(void** object);

// The desktop's pixel format: the configured one, else SDL's when it is
// 16 bits, else X8R8G8B8.
// Whether the desktop is one nothing can be shown on: a palette desktop (8
// bits), or one configured so (DDrawConfig::desktopBitCount 8).
bool DesktopUnusable();
Format DesktopFormat();
Uint32 SdlFormat(const Format& f);
// A channel's value scaled to 0..255.
std::uint32_t Channel8(std::uint32_t value, DWORD mask);

inline std::uint32_t ReadPixel(const std::uint8_t* at, int bytes)
{
    std::uint32_t v = 0;
    std::memcpy(&v, at, size_t(bytes));   // little-endian machine: low bytes first
    return v;
}

inline void WritePixel(std::uint8_t* at, int bytes, std::uint32_t value)
{
    std::memcpy(at, &value, size_t(bytes));
}

// A palette of count entries (16 or 256), filled from entries (ddraw_palette.cpp).
IDirectDrawPalette* MakePalette(DWORD caps, int count, const PALETTEENTRY* entries);

// The presenter (ddraw_presenter.cpp) --------------------------------------------------

// Shows the primary now on its thread, else at that thread's next pump; a
// primary that is not the shown one is ignored.
void RequestPresent(SurfaceImpl* primary);
// The presenter's renderer for the window, made when missing (one that
// presented another window goes first). A renderer for a 3D device is the
// first SDL offers (OpenGL on a desktop); a window made without OpenGL is
// otherwise presented through SDL's software renderer, which a 3D device's
// request replaces.
SDL_Renderer* EnsureRenderer(HWND window, bool forDevice);
void LoseAll();
// Registers the presenter's hooks with the window layer, once.
void InstallHooks();

} // namespace platform::ddraw_detail
