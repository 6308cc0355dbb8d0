#pragma once
// The display: the DirectDraw surfaces that frames are drawn into and shown
// from, the screen image the widgets draw on, the pixel format with the
// tables the surface blitters use, the software cursor and the Direct3D
// device of an accelerated display.
//
// Windowed, the frame is drawn into an off-screen draw surface and blitted to
// the primary (the screen) at the window's client origin. Full screen, the
// mode is the application's size (or the desktop's, with the frame scaled
// and centred, when an accelerated display is wider); the frame goes to the
// back buffer and is flipped.
//
// The display does not own its lock: every display the application makes
// borrows the application's one display lock, which also guards the image
// set, so images can register before the first display exists and while a
// display is being remade. The cursor thread reads the in-redraw flag
// without the lock.
#include "engine/images/Color.h"
#include "engine/images/ImageServices.h"
#include "engine/util/CriticalLock.h"
#include "engine/util/Ratio.h"
#include "platform/ddraw.h"
#include "platform/win32.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Vivra {

class AcceleratedDrawing;
class D3DInterface;
class D3DTester;
class DDImage;
class Image;
class MemoryImage;
class VivraAppBase;

// The display's pixel layout, read by the surface blitters.
class NativeDisplay {
public:
    virtual ~NativeDisplay() = default;

    // Bit count, channel masks, widths and shifts of the primary surface.
    PixelFormat pixelFormat = PixelFormat::XRGB8888;
};

// The entry points of DirectDraw, process-wide. Either may be missing (null);
// tests take DirectDrawCreateEx away to reach the version-1 path.
struct DirectDrawEntries {
    platform::DirectDrawCreateFn create = nullptr;
    platform::DirectDrawCreateExFn createEx = nullptr;
};

class DDInterface : public NativeDisplay {
public:
    // Results of Init.
    enum : int32_t {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_UNKNOWN = 7,
    };

    // Something went wrong in the 3D device during this run; asked about at
    // exit. One per process, like the device's error text.
    static inline std::atomic<bool> threeDTrouble{false};

    // Set by every CreateSurface: the primary's masks are in blue-green-red
    // order from the lowest bit (blue lowest, red highest).
    static inline std::atomic<bool> standardOrder{true};

    // The entry points Init uses; both are the platform's by default.
    static DirectDrawEntries& Entries();

    VivraAppBase* app;
    D3DInterface* d3d = nullptr;     // owned; made by the constructor
    D3DTester* d3dTester = nullptr;  // owned; null until a test ran; kept across Init
    bool is3D = false;               // frames are drawn through Direct3D
    CriticalLock& lock;
    std::atomic<bool> inRedraw{false};

    platform::IDirectDraw* directDraw = nullptr;
    platform::IDirectDraw7* directDraw7 = nullptr;
    platform::IDirectDrawSurface* primary = nullptr;
    platform::IDirectDrawSurface* backBuffer = nullptr;
    platform::IDirectDrawSurface* drawSurface = nullptr;

    int32_t width = 0;
    int32_t height = 0;
    Ratio aspect;
    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
    Ratio desktopAspect;
    bool aspectCorrection = false;
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    Ratio displayAspect;
    IntRect presentationRect;
    int32_t bitDepth = 16;
    int32_t refreshRate = 60;
    int32_t millisecondsPerFrame = 16;
    int32_t lateVSyncCount = 0;

    // Saturating sums of two channel values in the surface's channel widths:
    // 2 × max + 1 entries, entry i = min(i, max).
    std::unique_ptr<int32_t[]> redSaturation;
    std::unique_ptr<int32_t[]> greenSaturation;
    std::unique_ptr<int32_t[]> blueSaturation;
    int32_t redSaturationSize = 0;
    int32_t greenSaturationSize = 0;
    int32_t blueSaturationSize = 0;
    // An 8-bit channel value placed in the surface's layout.
    uint32_t redConversion[256] = {};
    uint32_t greenConversion[256] = {};
    uint32_t blueConversion[256] = {};

    bool initialized = false;
    platform::HWND window = nullptr;
    bool isWindowed = true;
    DDImage* screenImage = nullptr;  // owned
    std::set<DDImage*> images;        // every living DDImage of this display
    bool alternateDrawTarget = false;

    // The software cursor.
    int32_t cursorAreaWidth = 64;
    int32_t cursorAreaHeight = 64;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    int32_t drawnCursorX = 0;
    int32_t drawnCursorY = 0;
    Image* cursorImage = nullptr;  // not owned
    bool cursorDrawn = false;
    platform::IDirectDrawSurface* oldCursorArea = nullptr;
    platform::IDirectDrawSurface* newCursorArea = nullptr;
    DDImage* oldAreaImage = nullptr;  // owned
    DDImage* newAreaImage = nullptr;  // owned

    std::string errorText;

    // Borrows the application's display lock; makes the Direct3D object.
    explicit DDInterface(VivraAppBase* app);
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;
    ~DDInterface() override;

    // Builds everything for the mode; a RESULT_* code.
    virtual int32_t Init(platform::HWND window, bool windowed);
    // Releases what Init built. The tester, the Direct3D object and the
    // image set stay.
    virtual void Cleanup();
    // Presents the frame (null: the whole buffer; rect: that part of it);
    // false when the display is not initialised or the present failed.
    virtual bool Redraw(const IntRect* rect);
    // What the widgets draw on; null before Init.
    virtual MemoryImage* GetScreenImage();
    DDImage* GetScreenDDImage() { return screenImage; }
    virtual void SetAlternateDrawTarget(bool on);
    // Creates through DirectDraw 7 when it exists; refuses a primary that is
    // neither 16 nor 32 bits (DDERR_INVALIDPIXELFORMAT).
    virtual HRESULT CreateSurface(platform::DDSURFACEDESC2* desc, platform::IDirectDrawSurface** surface);
    // Zero bytes over the whole surface.
    virtual void ClearSurface(platform::IDirectDrawSurface* surface);
    // True for a failure, which becomes the error text "<operation>: <name>".
    virtual bool CheckResult(HRESULT result, const std::string& operation);
    static std::string ResultToString(int32_t result);

    void AddImage(DDImage* image);
    void RemoveImage(DDImage* image);

    // The software cursor: an image drawn over the frame, never into it.
    // The old cursor area holds the true background under the drawn cursor,
    // the new one is scratch space; both are cursorAreaWidth × Height,
    // centred on the cursor position. Rectangles on a target move by the
    // window's client origin when screenCoordinates is set (the primary and
    // the full-screen back buffer).
    // Stores the image (not owned; null: none); true when it changed.
    virtual bool SetCursorImage(Image* image);
    // The pointer moved (cursor thread): draws or moves the cursor on the
    // primary at once, unless a present is running, which composes it.
    virtual void SetCursorPos(int32_t x, int32_t y);
    // Saves the background under the drawn position and draws the cursor
    // over it; a save that fails leaves the cursor not drawn.
    virtual void DrawCursor(platform::IDirectDrawSurface* target, bool screenCoordinates);
    // Puts the saved background back; the cursor is no longer drawn.
    virtual void RestoreCursorArea(platform::IDirectDrawSurface* target, bool screenCoordinates);
    // Moves a drawn cursor to (x, y) so that no frame shows it twice or not
    // at all where the old and new squares overlap.
    virtual void MoveCursor(platform::IDirectDrawSurface* target, bool screenCoordinates, int32_t x, int32_t y);

    // Runs the 3D capability test once per display, when the application
    // asks for it (to decide acceleration or to check it), and applies the
    // verdict to is3D; answers whether it ran.
    virtual bool Run3DTestIfNeeded(platform::HWND window);

    // Whether DirectDraw exists (a full-screen mode may need putting back).
    virtual bool HasDirectDraw() const;
    virtual void RestoreDisplayMode();
    // Copies the frame as drawn into the image; false when there is no draw
    // surface.
    virtual bool HasDrawSurface() const;
    virtual bool CopyDrawSurface(MemoryImage& into);

    // Hands over to the 3D device, which drops the image's textures.
    void RemoveImageData(MemoryImage& image);

    // What the display's images and its 3D device need of the application,
    // so that they reach it through the display and never include it: the
    // image services its surface images register with, the device's last
    // failure stored under "Test3D\RuntimeError", and whether the window
    // was minimised since the last present (the device opens no scene).
    ImageServices& Services() const;
    void StoreDeviceError(const std::string& text);
    bool MinimizeSeen() const;

    // What the accelerated target draws through: the Direct3D object, null
    // without one. Tests put a recording stand-in in its place (null puts
    // the Direct3D object back).
    AcceleratedDrawing* GetAcceleratedDrawing() const;
    void SetAcceleratedDrawingForTesting(AcceleratedDrawing* drawing) { m_drawingForTesting = drawing; }

    // The debug lines of Init, formatted as they are written.
    static std::string FormatSizeLine(const char* label, int32_t w, int32_t h, const Ratio& ratio);

private:
    AcceleratedDrawing* m_drawingForTesting = nullptr;

    // The saturation and conversion tables of the primary's pixel format.
    void BuildTables();
    // The windowed blit split at half height behind the beam, when it can be
    // followed; false when it could not, and the frame is not shown yet.
    bool TearFreeBlit(const platform::RECT& dest, const platform::RECT& source, platform::DDBLTFX* fx,
                      HRESULT* result);
    void Debug(const std::string& line);
    int32_t InitSurfaces(bool windowed);
};

} // namespace Vivra
