// The DirectDraw stand-in's device: the one instance, the fault plan's
// answers and the pixel format helpers.
#include "platform/ddraw_device.h"

#include "platform/sdl_video.h"

namespace platform::ddraw_detail {

DDPIXELFORMAT ToPixelFormat(const Format& f)
{
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof(DDPIXELFORMAT);
    pf.dwFlags = DDPF_RGB;
    if (f.indexed)
        pf.dwFlags |= DDPF_PALETTEINDEXED8;
    if (f.alpha)
        pf.dwFlags |= DDPF_ALPHAPIXELS;
    pf.dwRGBBitCount = f.bitCount;
    pf.dwRBitMask = f.red;
    pf.dwGBitMask = f.green;
    pf.dwBBitMask = f.blue;
    pf.dwRGBAlphaBitMask = f.alpha;
    return pf;
}

Device& device()
{
    static Device instance;
    return instance;
}

// Counts the call and answers what the fault plan says about it.
HRESULT Enter(const char* call, DWORD flags)
{
    // The caller must hold the device lock, as this changes both the counters and the plan. A call
    // made to fail is counted too.
    Device& d = device();
    ++d.counts[call];
    for (auto it = d.faults.begin(); it != d.faults.end(); ++it) {
        // Nonzero flags must equal the call's flags exactly; sharing some bits is no match.
        if (it->call != call || (it->flags != 0 && it->flags != flags))
            continue;
        // A fault still skipping does not end the search. With a skip of 1 planned first and a
        // skip of 0 after it, both Once, the first call gets the second fault's result and the
        // next call the first's.
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        // Copied out, since erase destroys the fault.
        const HRESULT result = it->result;
        if (!it->always)
            d.faults.erase(it);
        return result;
    }
    return DD_OK;
}

HRESULT EnterQueryInterface(void** object)
{
    // A null pointer is answered before Enter, so it is not counted and uses up no fault.
    if (!object)
        return DDERR_INVALIDPARAMS;
    *object = nullptr;
    return Enter("QueryInterface");
}

bool DesktopUnusable()
{
    if (device().config.desktopBitCount != 0)
        return device().config.desktopBitCount == 8;
    // SDL reports a palette desktop (an 8-bit X visual) as of unknown format,
    // and can make no renderer for a window on it.
    SDL_DisplayMode mode{};
    return EventsStarted() && SDL_GetDesktopDisplayMode(0, &mode) == 0 &&
           (mode.format == SDL_PIXELFORMAT_UNKNOWN || SDL_BYTESPERPIXEL(mode.format) == 1);
}

Format DesktopFormat()
{
    const DDrawConfig& c = device().config;
    if (c.desktopBitCount != 0) {
        if (c.redMask == 0 && c.greenMask == 0 && c.blueMask == 0)
            return c.desktopBitCount == 16 ? kR5G6B5 : c.desktopBitCount == 24 ? kR8G8B8 : kX8R8G8B8;
        return Format{c.desktopBitCount, c.redMask, c.greenMask, c.blueMask};
    }
    SDL_DisplayMode mode{};
    // A 15-bit mode also takes two bytes. It is stated as 16 bits, whatever bpp says, so that
    // Bytes() gives 2; 15 / 8 would give 1.
    if (EventsStarted() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && SDL_BYTESPERPIXEL(mode.format) == 2) {
        int bpp = 0;
        Uint32 r = 0, g = 0, b = 0, a = 0;
        if (SDL_PixelFormatEnumToMasks(mode.format, &bpp, &r, &g, &b, &a) == SDL_TRUE)
            return Format{16, r, g, b};
        return kR5G6B5;
    }
    return kX8R8G8B8;
}

Uint32 SdlFormat(const Format& f)
{
    // Alpha is left out. Masks that SDL has no format for give SDL_PIXELFORMAT_UNKNOWN, which
    // PresentNow checks for.
    return SDL_MasksToPixelFormatEnum(int(f.bitCount), f.red, f.green, f.blue, 0);
}

namespace {

int ChannelShift(DWORD mask)
{
    int shift = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return mask ? shift : 0;
}

} // namespace

std::uint32_t Channel8(std::uint32_t value, DWORD mask)
{
    // An absent channel would make max 0 and the division below one by zero.
    if (!mask)
        return 0;
    const std::uint32_t max = mask >> ChannelShift(mask);
    // Rounded down, with a full channel giving 255. For 0x0400 under the mask 0x07E0 the shift is
    // 5 and max is 63, so 32 * 255 / 63 gives 129.
    return ((value & mask) >> ChannelShift(mask)) * 255u / max;
}

} // namespace platform::ddraw_detail
