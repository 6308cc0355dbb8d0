// The display: making its surfaces for a mode, presenting frames, the
// pixel format and its tables, and the software cursor.
#include "engine/display/DDInterface.h"

#include "engine/app/VivraAppBase.h"
#include "engine/display/D3DInterface.h"
#include "engine/display/D3DTester.h"
#include "engine/images/DDImage.h"
#include "engine/util/DirectXErrors.h"
#include "platform/debug.h"
#include "platform/time.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace Vivra {

using namespace platform;

namespace {

using Guard = std::lock_guard<CriticalLock>;

// Gives up the one reference held and clears the pointer. Null is allowed, so Cleanup can run
// twice in a row or after an Init that stopped halfway.
template <class T>
void ReleaseAndNull(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Everything not named stays zero. DirectDraw reads only the fields announced in flags, so a
// caller that fills in a width and height must also pass DDSD_WIDTH and DDSD_HEIGHT.
DDSURFACEDESC2 NewDesc(DWORD flags, DWORD caps)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.ddsCaps.dwCaps = caps;
    return desc;
}

// Right and bottom are exclusive: x 10, y 20, width 30, height 40 becomes 10, 20, 40, 60.
RECT ToPresentRect(const IntRect& r) { return RECT{r.x, r.y, r.x + r.width, r.y + r.height}; }

void Offset(RECT* r, const POINT& by)
{
    r->left += by.x;
    r->right += by.x;
    r->top += by.y;
    r->bottom += by.y;
}

// Saturation table of a channel of n bits: 2 × max + 1 entries, entry i =
// min(i, max).
void BuildSaturation(int32_t bits, std::unique_ptr<int32_t[]>& table, int32_t& size)
{
    // The last index is twice the maximum, the largest sum of two channel values. For 5 bits max
    // is 31 and size 63: entry 20 is 20, entry 40 is 31, and 31 + 31 = 62 is still inside the
    // table.
    const int32_t max = (1 << bits) - 1;
    size = 2 * max + 1;
    table.reset(new int32_t[size_t(size)]);
    for (int32_t i = 0; i < size; ++i)
        table[size_t(i)] = std::min(i, max);
}

// Scales an 8-bit value to the channel and leaves it at the channel's place in the pixel. With
// mask 0xF800, value 128 gives 128 × 0xF800 / 255 = 0x7C7C, and the final mask drops the bits
// below the channel: 0x7800. The product must fit 32 bits, which it does for a mask of 0xFF0000
// (255 times that is 0xFE010000).
void BuildConversion(uint32_t mask, uint32_t* table)
{
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = ((i * mask) / 255u) & mask;
}

} // namespace

// One set for the whole process, returned by reference so that it can be changed. Init reads it on
// each call: a null createEx selects the older entry, and two null entries make it fail with
// DDERR_NOTLOADED.
DirectDrawEntries& DDInterface::Entries()
{
    static DirectDrawEntries entries{&platform::DirectDrawCreate, &platform::DirectDrawCreateEx};
    return entries;
}

// Cleanup calls through d3d without a null check, so it is made here and kept until the
// destructor, whether or not 3D is in use.
DDInterface::DDInterface(VivraAppBase* app_) : app(app_), lock(app_->DisplayLock())
{
    d3d = new D3DInterface(this);
}

// Cleanup has to come first because it still uses d3d to release the 3D objects.
DDInterface::~DDInterface()
{
    Cleanup();
    delete d3d;
    delete d3dTester;
}

// The buffer holds 159 characters; a longer line is cut and loses its newline. Sizes go through
// uint32_t, so a negative one would show as a huge number.
std::string DDInterface::FormatSizeLine(const char* label, int32_t w, int32_t h, const Ratio& ratio)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s%4lu x %4lu [%2d:%2d]\n", label, static_cast<unsigned long>(uint32_t(w)),
                  static_cast<unsigned long>(uint32_t(h)), ratio.Numerator(), ratio.Denominator());
    return line;
}

void DDInterface::Debug(const std::string& line) { OutputDebugStringA(line.c_str()); }

// True means failure, so callers return an error when this answers true. A success leaves
// errorText alone: it may still hold the text of an earlier failure.
bool DDInterface::CheckResult(HRESULT result, const std::string& operation)
{
    if (!Failed(result))
        return false;
    errorText = operation + ": " + GetDirectXErrorString(result);
    return true;
}

std::string DDInterface::ResultToString(int32_t result)
{
    switch (result) {
    case RESULT_OK: return "RESULT_OK";
    case RESULT_FAIL: return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
    default: return "RESULT_UNKNOWN";
    }
}

// Init ------------------------------------------------------------------------------------

int32_t DDInterface::Init(HWND window_, bool windowed)
{
    // Init may be called on a live display, whose objects are released first. Since initialized
    // turns true only at the very end, Redraw refuses to present after any early return; what was
    // made up to then waits for the next Cleanup. Cleanup and CreateSurface take the same lock
    // again on this thread, so it has to be recursive.
    Guard hold(lock);
    initialized = false;
    Cleanup();

    // DirectDraw, through version 7 when it exists.
    DirectDrawEntries& entries = Entries();
    // Only the older entry's result is kept here. Its failure is reported further down, after the
    // 3D test and the sizes, while a failure of the version 7 path returns at once.
    HRESULT createResult = DD_OK;
    if (entries.createEx) {
        void* object = nullptr;
        if (CheckResult(entries.createEx(nullptr, &object, IID_IDirectDraw7, nullptr), "DirectDrawCreateEx"))
            return RESULT_DD_CREATE_FAIL;
        directDraw7 = static_cast<IDirectDraw7*>(object);
        object = nullptr;
        // The second interface carries a reference of its own, so Cleanup has to release
        // directDraw and directDraw7 separately.
        if (CheckResult(directDraw7->QueryInterface(IID_IDirectDraw, &object), "QueryrInterface IID_IDirectDraw"))
            return RESULT_DD_CREATE_FAIL;
        directDraw = static_cast<IDirectDraw*>(object);
    } else if (entries.create) {
        createResult = entries.create(nullptr, &directDraw, nullptr);
    } else {
        createResult = DDERR_NOTLOADED;
    }

    // The test must run before InitSurfaces because it can change is3D, which decides the kind of
    // memory and the capabilities of the surfaces. The application is told only when the test ran
    // in this call and no stored verdict matched.
    if (Run3DTestIfNeeded(window_) && d3dTester && d3dTester->firstTest)
        app->OnFirstD3DTest();

    // The sizes.
    window = window_;
    width = app->width;
    height = app->height;
    aspect.Set(width, height);
    // Read before InitSurfaces changes the display mode; afterwards these metrics would describe
    // the new mode instead of the desktop.
    desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    desktopAspect.Set(desktopWidth, desktopHeight);
    // Starts out uncorrected, with display and presentation at the application's size, so that
    // nothing is left from an earlier Init. InitSurfaces replaces these values when a full-screen
    // 3D display needs side bars.
    aspectCorrection = false;
    displayWidth = width;
    displayHeight = height;
    displayAspect = aspect;
    presentationRect = IntRect(0, 0, width, height);
    app->presentationRect = presentationRect;
    bitDepth = app->bitDepth;
    isWindowed = windowed;
    cursorDrawn = false;
    Debug(FormatSizeLine("Application requests ", width, height, aspect));

    if (CheckResult(createResult, "DirectDrawCreate"))
        return RESULT_DD_CREATE_FAIL;

    const int32_t built = InitSurfaces(windowed);
    if (built != RESULT_OK)
        return built;

    // The refresh rate: 60 to 100 Hz, flagged as a guess outside that.
    DWORD frequency = 0;
    const HRESULT rate = directDraw->GetMonitorFrequency(&frequency);
    // A reported 75 is taken as it is, 144 becomes 100 and 0 becomes 60. The lower limit also
    // keeps the division below away from zero.
    if (Failed(rate) || frequency < 60) {
        refreshRate = 60;
        app->refreshRateGuessed = true;
    } else if (frequency > 100) {
        refreshRate = 100;
        app->refreshRateGuessed = true;
    } else {
        refreshRate = int32_t(frequency);
    }
    // Whole milliseconds, rounded down: 60 Hz gives 16, 75 gives 13 and 100 gives 10.
    millisecondsPerFrame = 1000 / refreshRate;

    // The cursor areas.
    DDSURFACEDESC2 area = NewDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    area.dwWidth = DWORD(cursorAreaWidth);
    area.dwHeight = DWORD(cursorAreaHeight);
    // Both areas are made from one description and so have the same size, which MoveCursor relies
    // on when it copies the whole new area over the old one.
    if (CheckResult(CreateSurface(&area, &oldCursorArea), "CreateSurface OldCursorArea"))
        return RESULT_SURFACE_FAIL;
    if (CheckResult(CreateSurface(&area, &newCursorArea), "CreateSurface NewCursorArea"))
        return RESULT_SURFACE_FAIL;
    // The images let the cursor picture be drawn onto the two surfaces with Graphics, while the
    // surfaces themselves serve the blits to and from the screen.
    oldAreaImage = new DDImage(this);
    oldAreaImage->AdoptSurface(oldCursorArea);
    oldAreaImage->SetTransparencyHints(false, false);
    newAreaImage = new DDImage(this);
    newAreaImage->AdoptSurface(newCursorArea);
    newAreaImage->SetTransparencyHints(false, false);

    // The pixel format and the tables.
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    if (CheckResult(primary->GetSurfaceDesc(&desc), "GetSurfaceDesc"))
        return RESULT_SURFACE_FAIL;
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    // CreateSurface makes the same check but lets a surface through when its format cannot be
    // read. Here an unreadable format has already ended Init, so from this point on the depth is
    // known to be 16 or 32.
    if (pf.dwRGBBitCount != 16 && pf.dwRGBBitCount != 32)
        return RESULT_INVALID_COLORDEPTH;
    try {
        pixelFormat = PixelFormat::FromMasks(int32_t(pf.dwRGBBitCount), pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask);
    } catch (const std::invalid_argument&) {
        // Channels the blitters cannot place (wider than 8 bits).
        return RESULT_INVALID_COLORDEPTH;
    }
    BuildTables();

    // Passing the current value is no idle call: Cleanup deleted screenImage, and this builds it
    // again on the new surfaces. It can also switch the alternate target off when its surface
    // cannot be made.
    SetAlternateDrawTarget(alternateDrawTarget);

    // Comes last, once the surfaces and the pixel format exist. A failure leaves initialized
    // false, so nothing is presented.
    if (is3D && !d3d->Init(this)) {
        errorText = "3D init error: " + D3DInterface::ErrorText();
        return RESULT_UNKNOWN;
    }
    initialized = true;
    return RESULT_OK;
}

// Expects Init to have set directDraw, the window and the sizes. It stops at the first failure and
// leaves the surfaces made so far in their fields, where Cleanup finds them.
int32_t DDInterface::InitSurfaces(bool windowed)
{
    // With 3D on, the draw surface is a Direct3D render target and has to lie in video memory;
    // otherwise it lies in system memory, where the processor can read and write it directly.
    const DWORD drawCaps = is3D ? (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY)
                                : (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    DDSURFACEDESC2 draw = NewDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, drawCaps);
    draw.dwWidth = DWORD(width);
    draw.dwHeight = DWORD(height);

    if (!windowed) {
        Debug(FormatSizeLine("Desktop is           ", desktopWidth, desktopHeight, desktopAspect));
        // A desktop of size 0 is one the video driver did not tell: no
        // correction then, and the mode is the application's own.
        const bool desktopKnown = desktopWidth > 0 && desktopHeight > 0 && width > 0 && height > 0;
        // Only a desktop wider in proportion than the application is corrected. The desktop's own
        // mode is then kept and the frame is stretched to its full height, with bars at the sides.
        if (is3D && desktopKnown && aspect < desktopAspect) {
            aspectCorrection = true;
            displayWidth = desktopWidth;
            displayHeight = desktopHeight;
            displayAspect = desktopAspect;
            // An 800 × 600 application on a 1920 × 1080 desktop gets a width of 800 × 1080 / 600 =
            // 1440 and a left edge of (1920 − 1440) / 2 = 240. The product is formed in 64 bits so
            // that it cannot overflow.
            const int32_t presentationWidth = int32_t(int64_t(width) * desktopHeight / height);
            presentationRect = IntRect((desktopWidth - presentationWidth) / 2, 0, presentationWidth, desktopHeight);
            app->presentationRect = presentationRect;
        }
        Debug(FormatSizeLine("Display is           ", displayWidth, displayHeight, displayAspect));
        // Exclusive mode has to be granted before SetDisplayMode, which DirectDraw otherwise
        // refuses for a full-screen change of this kind.
        if (CheckResult(directDraw->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
                        "SetCooperativeLevel FullScreen"))
            return RESULT_EXCLUSIVE_FAIL;
        if (CheckResult(directDraw->SetDisplayMode(DWORD(displayWidth), DWORD(displayHeight), DWORD(bitDepth)),
                        "SetDisplayMode FullScreen"))
            return RESULT_DISPCHANGE_FAIL;
        // A complex flipping surface brings its back buffer along, so that one is fetched from the
        // primary below and not created separately.
        DDSURFACEDESC2 desc = NewDesc(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                                      DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX |
                                          (is3D ? DDSCAPS_3DDEVICE : 0));
        desc.dwBackBufferCount = 1;
        if (CheckResult(CreateSurface(&desc, &primary), "CreateSurface FullScreen Primary"))
            return RESULT_SURFACE_FAIL;
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        if (CheckResult(primary->GetAttachedSurface(&caps, &backBuffer), "GetAttachedSurface"))
            return RESULT_SURFACE_FAIL;
        // Presents paint only inside presentationRect. Without clearing both buffers, old pixels
        // would stay in the side bars and alternate with every flip.
        if (aspectCorrection) {
            ClearSurface(primary);
            ClearSurface(backBuffer);
        }
        if (CheckResult(CreateSurface(&draw, &drawSurface), "CreateSurface FullScreen DrawSurface"))
            return RESULT_SURFACE_FAIL;
        IDirectDrawClipper* clipper = nullptr;
        if (CheckResult(directDraw->CreateClipper(0, &clipper, nullptr), "CreateClipper FullScreen"))
            return RESULT_FAIL;
        // The clipper keeps blits within the visible part of the window. The primary holds its own
        // reference once it is attached, so the local one is released in either case.
        if (Succeeded(clipper->SetHWnd(0, window)))
            primary->SetClipper(clipper);
        clipper->Release();
        // Without page flipping, presents blit to the primary, so the surface GDI draws on must be
        // the one being shown.
        if (!app->pageFlipping)
            directDraw->FlipToGDISurface();
    } else {
        char line[80];
        std::snprintf(line, sizeof line, "Hack aspect is                   [%2d:%2d]\n",
                      app->windowAspect.Numerator(), app->windowAspect.Denominator());
        Debug(line);
        Debug(FormatSizeLine("Window is            ", displayWidth, displayHeight, displayAspect));
        directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
        DDSURFACEDESC2 desc =
            NewDesc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE | (is3D ? DDSCAPS_3DDEVICE : 0));
        const HRESULT made = CreateSurface(&desc, &primary);
        // Tested before CheckResult so that an unusable desktop colour depth gets its own code and
        // is not reported as a general surface failure. errorText is not set on this path.
        if (made == DDERR_INVALIDPIXELFORMAT)
            return RESULT_INVALID_COLORDEPTH;
        if (CheckResult(made, "CreateSurface Windowed Primary"))
            return RESULT_SURFACE_FAIL;
        if (CheckResult(CreateSurface(&draw, &drawSurface), "CreateSurface Windowed DrawSurface"))
            return RESULT_SURFACE_FAIL;
        IDirectDrawClipper* clipper = nullptr;
        if (CheckResult(directDraw->CreateClipper(0, &clipper, nullptr), "CreateClipper Windowed"))
            return RESULT_FAIL;
        if (Succeeded(clipper->SetHWnd(0, window)))
            primary->SetClipper(clipper);
        clipper->Release();
    }
    Debug(FormatSizeLine("Draw buffer is       ", width, height, aspect));
    return RESULT_OK;
}

// Reads pixelFormat, so it has to run again whenever that changes. A 5-6-5 format gives saturation
// tables of 63, 127 and 63 entries.
void DDInterface::BuildTables()
{
    BuildSaturation(pixelFormat.redBits, redSaturation, redSaturationSize);
    BuildSaturation(pixelFormat.greenBits, greenSaturation, greenSaturationSize);
    BuildSaturation(pixelFormat.blueBits, blueSaturation, blueSaturationSize);
    BuildConversion(pixelFormat.redMask, redConversion);
    BuildConversion(pixelFormat.greenMask, greenConversion);
    BuildConversion(pixelFormat.blueMask, blueConversion);
}

// Hands out the first-version surface interface whichever DirectDraw object is in use, so the rest
// of the class deals with one type. On success the caller owns one reference.
HRESULT DDInterface::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface** surface)
{
    Guard hold(lock);
    if (!desc || !surface)
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (directDraw7) {
        IDirectDrawSurface7* made = nullptr;
        HRESULT result = directDraw7->CreateSurface(desc, &made, nullptr);
        if (Failed(result))
            return result;
        void* first = nullptr;
        result = made->QueryInterface(IID_IDirectDrawSurface, &first);
        // The queried interface keeps the surface alive, so the version 7 reference can go. If the
        // query failed, this release frees the surface.
        made->Release();
        if (Failed(result))
            return result;
        *surface = static_cast<IDirectDrawSurface*>(first);
    } else if (directDraw) {
        // The older object does not accept a version 2 description, so the shared fields are
        // copied one by one. Of the capabilities, only the first word exists in the older
        // structure.
        DDSURFACEDESC old{};
        old.dwSize = sizeof old;
        old.dwFlags = desc->dwFlags;
        old.dwHeight = desc->dwHeight;
        old.dwWidth = desc->dwWidth;
        old.lPitch = desc->lPitch;
        old.dwBackBufferCount = desc->dwBackBufferCount;
        old.dwRefreshRate = desc->dwRefreshRate;
        old.dwAlphaBitDepth = desc->dwAlphaBitDepth;
        old.dwReserved = desc->dwReserved;
        old.lpSurface = desc->lpSurface;
        old.ddpfPixelFormat = desc->ddpfPixelFormat;
        old.ddsCaps.dwCaps = desc->ddsCaps.dwCaps;
        const HRESULT result = directDraw->CreateSurface(&old, surface, nullptr);
        if (Failed(result))
            return result;
    } else {
        return DDERR_NOTINITIALIZED;
    }

    // The primary's layout decides the blitters' order and whether the
    // display can work at all.
    IDirectDrawSurface* screen = primary ? primary : *surface;
    DDSURFACEDESC format{};
    format.dwSize = sizeof format;
    format.dwFlags = DDSD_PIXELFORMAT;
    if (Succeeded(screen->GetSurfaceDesc(&format))) {
        const DDPIXELFORMAT& pf = format.ddpfPixelFormat;
        // True when blue has the lowest bits and red the highest, as with masks 0x001F, 0x07E0 and
        // 0xF800. If the format cannot be read, the earlier value stays and the surface is still
        // handed out.
        standardOrder = pf.dwBBitMask < pf.dwGBitMask && pf.dwGBitMask < pf.dwRBitMask;
        if (pf.dwRGBBitCount != 16 && pf.dwRGBBitCount != 32) {
            // The new surface is released and the caller's pointer cleared, so a refused surface
            // leaves nothing behind to free.
            ReleaseAndNull(*surface);
            return DDERR_INVALIDPIXELFORMAT;
        }
    }
    return DD_OK;
}

void DDInterface::ClearSurface(IDirectDrawSurface* surface)
{
    if (!surface)
        return;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    if (Failed(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)))
        return;
    if (auto* first = static_cast<uint8_t*>(desc.lpSurface)) {
        // Rows are lPitch bytes apart but only the visible width is written: 800 pixels at 32 bits
        // are 3200 bytes, and whatever the driver keeps between rows is left alone.
        const size_t rowBytes = size_t(desc.dwWidth) * (desc.ddpfPixelFormat.dwRGBBitCount / 8);
        for (DWORD y = 0; y < desc.dwHeight; ++y)
            std::memset(first + size_t(y) * size_t(desc.lPitch), 0, rowBytes);
    }
    surface->Unlock(nullptr);
}

// Life cycle ----------------------------------------------------------------------------

void DDInterface::Cleanup()
{
    // The order matters: the 3D objects go first, then each image before the surface it was given,
    // then the surfaces, and the DirectDraw objects last. Every surface pointer may be null, so
    // this also serves after a partial Init.
    Guard hold(lock);
    initialized = false;
    d3d->ReleaseAll();
    delete oldAreaImage;
    oldAreaImage = nullptr;
    delete newAreaImage;
    newAreaImage = nullptr;
    ReleaseAndNull(oldCursorArea);
    ReleaseAndNull(newCursorArea);
    delete screenImage;
    screenImage = nullptr;
    ReleaseAndNull(drawSurface);
    ReleaseAndNull(backBuffer);
    ReleaseAndNull(primary);
    if (directDraw) {
        // Leaves exclusive mode while the object still exists. When Init calls Cleanup, window is
        // still the previous one, the window this level was set for.
        directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
        ReleaseAndNull(directDraw);
    }
    ReleaseAndNull(directDraw7);
}

void DDInterface::SetAlternateDrawTarget(bool on)
{
    Guard hold(lock);
    // In full screen the alternate target is the back buffer of the flip chain. A windowed one is
    // made on first use and kept when the option is turned off, until Cleanup. If it cannot be
    // made, drawing falls back to drawSurface.
    alternateDrawTarget = on;
    // Windowed, the alternate target is a video-memory surface of its own.
    if (on && !backBuffer) {
        DDSURFACEDESC2 desc = NewDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, DDSCAPS_VIDEOMEMORY);
        desc.dwWidth = DWORD(width);
        desc.dwHeight = DWORD(height);
        if (Failed(CreateSurface(&desc, &backBuffer)))
            alternateDrawTarget = false;
    }
    // The screen image is replaced on each call, even when the option does not change, so a
    // pointer obtained earlier from GetScreenImage must not be used afterwards.
    delete screenImage;
    screenImage = new DDImage(this);
    screenImage->AdoptSurface(alternateDrawTarget ? backBuffer : drawSurface);
    screenImage->displayTarget = alternateDrawTarget;
    screenImage->videoMemory = alternateDrawTarget;
    screenImage->SetTransparencyHints(false, false);
}

MemoryImage* DDInterface::GetScreenImage() { return screenImage; }

void DDInterface::AddImage(DDImage* image)
{
    Guard hold(lock);
    images.insert(image);
}

void DDInterface::RemoveImage(DDImage* image)
{
    Guard hold(lock);
    images.erase(image);
}

// Presenting ----------------------------------------------------------------------------

bool DDInterface::Redraw(const IntRect* rect)
{
    Guard hold(lock);
    if (!initialized)
        return false;
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    // While this is set, SetCursorPos only records the position. Every return below has to clear
    // it, or the cursor would stop moving between frames.
    inRedraw = true;

    if (is3D) {
        // A recorded 3D error gives up this frame and turns 3D off; the next Redraw then goes on
        // without the 3D branch.
        if (!D3DInterface::ErrorText().empty()) {
            inRedraw = false;
            is3D = false;
            return false;
        }
        // The scene has to be closed before the draw surface is copied. The error text is cleared
        // afterwards, so an error from closing the scene does not switch 3D off at the next
        // Redraw.
        if (d3d->SceneOpen()) {
            d3d->EndScene();
            D3DInterface::ErrorText().clear();
        }
    }

    RECT dest{};
    RECT source{};
    // A corrected display always presents the whole frame, stretched, and ignores rect. Otherwise
    // a given rect is copied to the same place at the same size.
    if (!rect || aspectCorrection) {
        dest = ToPresentRect(presentationRect);
        source = RECT{0, 0, width, height};
    } else {
        dest = source = ToPresentRect(*rect);
    }
    if (aspectCorrection)
        fx.dwDDFX |= DDBLTFX_ARITHSTRETCHY;
    POINT origin{0, 0};
    // The target rectangle is in client coordinates up to here and is moved to screen coordinates;
    // the source stays relative to the draw surface.
    ClientToScreen(window, &origin);
    Offset(&dest, origin);

    // Whatever is pending on the draw surface finishes first.
    DDSURFACEDESC locked{};
    locked.dwSize = sizeof locked;
    if (Succeeded(drawSurface->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        drawSurface->Unlock(nullptr);

    if (!isWindowed) {
        HRESULT result = DD_OK;
        if (!app->inPopup && app->pageFlipping) {
            // With the alternate target the frame was drawn on the back buffer already, so there
            // is nothing to copy.
            if (!alternateDrawTarget)
                backBuffer->Blt(&dest, drawSurface, &source, DDBLT_WAIT, &fx);
            drawnCursorX = cursorX;
            drawnCursorY = cursorY;
            DrawCursor(backBuffer, true);
            // The cursor is not taken off after the flip. It is now on the visible surface, and
            // oldCursorArea holds the background under it, as the next MoveCursor needs.
            result = primary->Flip(nullptr, DDFLIP_WAIT);
            inRedraw = false;
            return !CheckResult(result, "Redraw FullScreen Flip");
        }
        result = primary->Blt(&dest, drawSurface, &source, DDBLT_WAIT, &fx);
        inRedraw = false;
        return !CheckResult(result, "Redraw FullScreen Blt");
    }

    const bool waitForBlank = app->waitForVSync && !app->vsyncBySleeping;
    HRESULT result = DD_OK;
    if (!alternateDrawTarget) {
        drawnCursorX = cursorX;
        drawnCursorY = cursorY;
        // The cursor goes into the frame before the blit, so frame and cursor reach the screen in
        // one copy without flicker.
        DrawCursor(drawSurface, false);
        bool shown = false;
        if (waitForBlank) {
            // After three timeouts in a row the split copy is no longer tried here, and the plain
            // wait for the vertical blank takes its place. A success in between sets the count
            // back to 0.
            if (lateVSyncCount < 3)
                shown = TearFreeBlit(dest, source, &fx, &result);
            if (!shown) {
                directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
                result = primary->Blt(&dest, drawSurface, &source, DDBLT_WAIT, &fx);
                shown = true;
            }
        }
        if (!shown)
            result = primary->Blt(&dest, drawSurface, &source, DDBLT_WAIT, &fx);
        if (cursorDrawn) {
            // The draw surface is clean again; the screen still shows the
            // cursor, and the old area holds the background under it.
            RestoreCursorArea(drawSurface, false);
            // RestoreCursorArea has just cleared the flag. Left false, the next SetCursorPos would
            // call DrawCursor, which would save the visible cursor as if it were background.
            cursorDrawn = true;
        }
    } else {
        if (waitForBlank)
            directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
        drawnCursorX = cursorX;
        drawnCursorY = cursorY;
        DrawCursor(backBuffer, true);
        result = primary->Blt(&dest, backBuffer, &source, DDBLT_WAIT, &fx);
    }
    inRedraw = false;
    return !CheckResult(result, "Redraw Windowed");
}

// Copies the upper half of the frame while the beam is in the lower half, then the lower half once
// the beam has left it. False means nothing was copied and the caller must present another way;
// true means both blits were tried, with any failure in result.
bool DDInterface::TearFreeBlit(const RECT& dest, const RECT& source, DDBLTFX* fx, HRESULT* result)
{
    // For a height of 600 and a window starting at screen row 100, half is 300, the split lies at
    // row 400 and the bottom at row 700.
    const LONG half = app->height / 2;
    const LONG split = dest.top + half;
    const LONG bottom = dest.top + app->height;
    const LONG screenHeight = GetSystemMetrics(SM_CYSCREEN);

    const uint32_t start = GetTickCount();
    bool seenAbove = false;
    bool passed = false;
    DWORD lineAtSplit = 0;
    while (TickDifference(GetTickCount(), start) < 200) {
        DWORD line = 0;
        const HRESULT polled = directDraw->GetScanLine(&line);
        bool past = false;
        if (polled == DDERR_VERTICALBLANKINPROGRESS)
            past = true;
        else if (Failed(polled))
            break;
        else
            past = LONG(line) >= split || LONG(line) >= screenHeight;
        // The beam must be seen above the split first. If it were already below at the start,
        // there would be no telling how much time is left for the upper half.
        if (!past) {
            seenAbove = true;
            continue;
        }
        if (seenAbove) {
            passed = true;
            lineAtSplit = line;
            break;
        }
    }
    // A failed scan line query ends up here as well as a timeout, so a driver without scan lines
    // soon reaches the limit of three.
    if (!passed) {
        ++lateVSyncCount;
        return false;
    }

    lateVSyncCount = 0;
    RECT topDest{dest.left, dest.top, dest.right, split};
    RECT topSource{source.left, source.top, source.right, half};
    *result = primary->Blt(&topDest, drawSurface, &topSource, DDBLT_WAIT, fx);
    // The bottom half follows once the beam has left it (or has come round
    // again); bounded like the first wait, so a beam that stops answering
    // cannot hold the frame.
    const uint32_t second = GetTickCount();
    while (TickDifference(GetTickCount(), second) < 200) {
        DWORD line = 0;
        // The vertical blank also counts as a failed query, so the loop simply polls on until a
        // line number comes back or the time is up.
        if (Failed(directDraw->GetScanLine(&line)))
            continue;
        if (line < lineAtSplit || LONG(line) >= bottom)
            break;
    }
    RECT bottomDest{dest.left, split, dest.right, dest.bottom};
    RECT bottomSource{source.left, half, source.right, source.bottom};
    const HRESULT lower = primary->Blt(&bottomDest, drawSurface, &bottomSource, DDBLT_WAIT, fx);
    // The first failure is the one reported; the lower half's result counts only when the upper
    // half succeeded.
    if (!Failed(*result))
        *result = lower;
    return true;
}

// The rest ---------------------------------------------------------------------------------

bool DDInterface::Run3DTestIfNeeded(HWND window_)
{
    // The tester is kept after its run, so the test happens at most once for each display object.
    // Later calls answer false and leave is3D alone.
    if (d3dTester || !app || (!app->decideAccelerationAutomatically && !app->run3DTest))
        return false;
    d3dTester = new D3DTester(app);
    d3dTester->RunTest(window_, directDraw7);
    const bool clean = d3dTester->failureReason.empty() && d3dTester->warning.empty();
    // A clean verdict turns 3D on only when the choice is automatic, while a failure turns it off
    // in either case. A warning alone turns it off only on a first test; with a stored verdict,
    // is3D keeps its value.
    if (app->decideAccelerationAutomatically && clean)
        is3D = true;
    if (!d3dTester->failureReason.empty())
        is3D = false;
    if (d3dTester->firstTest && !clean)
        is3D = false;
    return true;
}

bool DDInterface::HasDirectDraw() const { return directDraw != nullptr; }

void DDInterface::RestoreDisplayMode()
{
    Guard hold(lock);
    if (directDraw)
        directDraw->RestoreDisplayMode();
}

bool DDInterface::HasDrawSurface() const { return drawSurface != nullptr; }

bool DDInterface::CopyDrawSurface(MemoryImage& into)
{
    Guard hold(lock);
    if (!drawSurface)
        return false;
    // The display lets go of the surface while a plain image of its own
    // reads it, so that it never counts as the accelerated target.
    IDirectDrawSurface* surface = drawSurface;
    drawSurface = nullptr;
    bool copied = false;
    {
        // The inner block ends the temporary image before drawSurface is put back. The pixels come
        // from that image, so they are handed over while it still exists.
        DDImage frame(this);
        frame.AdoptSurface(surface);
        if (const uint32_t* pixels = frame.Pixels()) {
            into.SetPixels(pixels, frame.Width(), frame.Height(), false);
            copied = true;
        }
    }
    // Put back whether or not the pixels could be read; otherwise the display would lose its draw
    // surface.
    drawSurface = surface;
    return copied;
}

ImageServices& DDInterface::Services() const { return *app; }

void DDInterface::StoreDeviceError(const std::string& text)
{
    if (app)
        app->RegistryWriteString("Test3D\\RuntimeError", text);
}

bool DDInterface::MinimizeSeen() const { return app && app->minimizeSeen; }

void DDInterface::RemoveImageData(MemoryImage& image) { d3d->RemoveImageData(image); }

AcceleratedDrawing* DDInterface::GetAcceleratedDrawing() const
{
    // A drawing object set for testing takes precedence. Otherwise d3d is returned even while is3D
    // is false, so a non-null answer does not mean that 3D is on.
    if (m_drawingForTesting)
        return m_drawingForTesting;
    return d3d;
}

} // namespace Vivra
