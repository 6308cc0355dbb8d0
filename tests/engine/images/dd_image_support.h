/*
 * Gives the image tests a small window, a display in a chosen pixel layout and two recorders that
 * log drawing calls without drawing. A test calls Start, makes its images on the resulting
 * display, draws, and then looks at the recorded calls or reads the values back from surface or
 * memory. The DirectDraw settings and planned failures are global, so the fixture resets them
 * before and after each test. Images must be gone before the next Start or the teardown, because
 * both delete the display the images were made on.
 */
#pragma once
// A display over the DirectDraw stand-in in a chosen layout (surfaces made
// without a format get the padded pitch), a recording stand-in for the 3D
// device's drawing, and a surface image that records its surface routines.
#include "engine/display/DDInterface.h"
#include "engine/images/AcceleratedDrawing.h"
#include "engine/images/DDImage.h"
#include "engine/raster/TriangleFill.h"
#include "platform/ddraw_control.h"
#include "platform/window.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace dd_image_test {

using namespace platform;

// A pixel format as bit count and channel masks, which Start hands to DirectDraw as the desktop's
// format.
struct Layout {
    const char* name;
    DWORD bits;
    DWORD red;
    DWORD green;
    DWORD blue;
};

constexpr Layout k565{"565", 16, 0xF800, 0x07E0, 0x001F};
// Bit 15 belongs to no channel, so white is 0x7FFF here and not 0xFFFF.
constexpr Layout k555{"555", 16, 0x7C00, 0x03E0, 0x001F};
constexpr Layout k888{"888", 32, 0xFF0000, 0x00FF00, 0x0000FF};
// Red sits in the low byte and blue in the high one: the colour 0x123456 is stored as 0x563412.
constexpr Layout kBGR{"BGR", 32, 0x0000FF, 0x00FF00, 0xFF0000};
constexpr Layout kBGR16{"BGR16", 16, 0x001F, 0x07E0, 0xF800};

inline LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// One call the image or the device stand-in saw.
struct Call {
    // Not explicit, so that a recorder can push a braced name and mode directly.
    Call(std::string n, int32_t m = -1) : name(std::move(n)), mode(m) {}
    std::string name;
    // Stays -1 when the recorded routine is not told a mode.
    int32_t mode = -1;
    Vivra::IntRect rect;       // the rectangle the call was given
    Vivra::IntRect source;     // source rectangle
    float x = 0, y = 0;
    bool smooth = false;
    bool clipped = false;
    // Filled in by BlitTransformed only; for other calls it keeps its default value.
    Vivra::Matrix3x3 matrix;
};

// Overrides just the primitives. BlitClipped, BlitMirrored, StretchBlit, BlitRotated and Blit are
// inherited and run for real, so the entries here show the matrix, clip and smoothing those
// methods worked out.
class RecordingDrawing : public Vivra::AcceleratedDrawing {
public:
    // Grows until a test clears it; it is shared by all images drawing on the display.
    std::vector<Call> calls;
    // The answer given by TransformStackEmpty. Setting it to false makes the inherited Blit go
    // through a matrix instead of BlitPieces.
    bool stackEmpty = true;

    void FillPolygon(const Vivra::PolygonPoint*, int32_t, const Vivra::IntRect*, const Vivra::Color&,
                     int32_t mode, int32_t, int32_t) override
    {
        calls.push_back({"FillPolygon", mode});
    }
    void FillRect(const Vivra::IntRect& rect, const Vivra::Color&, int32_t mode) override
    {
        Call c{"FillRect", mode};
        c.rect = rect;
        calls.push_back(c);
    }
    void DrawLine(double, double, double, double, const Vivra::Color&, int32_t mode) override
    {
        calls.push_back({"DrawLine", mode});
    }
    void BlitTransformed(Vivra::MemoryImage&, const Vivra::IntRect* clip, const Vivra::Color&, int32_t mode,
                         const Vivra::IntRect& source, const Vivra::Matrix3x3& matrix, bool smooth, float x, float y,
                         bool centred) override
    {
        // The centred variant gets a name of its own, so a test comparing names notices which one
        // was asked for.
        Call c{centred ? "BlitTransformedCentred" : "BlitTransformed", mode};
        c.source = source;
        c.matrix = matrix;
        c.smooth = smooth;
        // A null clip means unclipped. The rectangle is copied because the pointer need not
        // outlive the call.
        c.clipped = clip != nullptr;
        if (clip)
            c.rect = *clip;
        c.x = x;
        c.y = y;
        calls.push_back(c);
    }
    void DrawTexturedTriangles(const Vivra::TriVertex*, int32_t, const Vivra::Color&, int32_t mode,
                               Vivra::MemoryImage&, float, float, bool) override
    {
        calls.push_back({"DrawTexturedTriangles", mode});
    }
    bool TransformStackEmpty() const override { return stackEmpty; }
    void BlitPieces(Vivra::MemoryImage&, float x, float y, const Vivra::IntRect& source, const Vivra::Color&,
                    int32_t mode, bool smooth) override
    {
        Call c{"BlitPieces", mode};
        c.x = x;
        c.y = y;
        c.source = source;
        c.smooth = smooth;
        calls.push_back(c);
    }
};

// Records every surface routine; draws nothing (as the routines do yet).
class RecordingDDImage : public Vivra::DDImage {
public:
    using DDImage::DDImage;
    using DDImage::HardwareBlit;
    using DDImage::HardwareBlitResult;
    // Surface routines this image was sent to; unlike the device's list it belongs to one image.
    std::vector<Call> calls;

protected:
    // Routines that exist once per mode pass the number of their mode themselves (0 plain, 1
    // additive, 2 multiply), so a test can check the choice by name or by number.
    void Record(const char* name, int32_t mode = -1, Vivra::IntRect rect = {})
    {
        Call c{name, mode};
        c.rect = rect;
        calls.push_back(c);
    }
    void SurfaceFillRect(const Vivra::IntRect& r, const Vivra::Color&) override { Record("SurfaceFillRect", 0, r); }
    void SurfaceFillRectAdditive(const Vivra::IntRect& r, const Vivra::Color&) override
    {
        Record("SurfaceFillRectAdditive", 1, r);
    }
    void SurfaceBlit(Vivra::Image*, int32_t, int32_t, const Vivra::IntRect&, const Vivra::Color&) override
    {
        Record("SurfaceBlit", 0);
    }
    void SurfaceBlitAdditive(Vivra::Image*, int32_t, int32_t, const Vivra::IntRect&, const Vivra::Color&) override
    {
        Record("SurfaceBlitAdditive", 1);
    }
    void SurfaceBlitMultiply(Vivra::Image*, int32_t, int32_t, const Vivra::IntRect&, const Vivra::Color&) override
    {
        Record("SurfaceBlitMultiply", 2);
    }
    void SurfaceDrawLine(double, double, double, double, const Vivra::Color&) override { Record("SurfaceDrawLine", 0); }
    void SurfaceDrawLineAdditive(double, double, double, double, const Vivra::Color&) override
    {
        Record("SurfaceDrawLineAdditive", 1);
    }
    void SurfaceDrawLineSmooth(double, double, double, double, const Vivra::Color&) override
    {
        Record("SurfaceDrawLineSmooth", 0);
    }
    void SurfaceDrawLineSmoothAdditive(double, double, double, double, const Vivra::Color&) override
    {
        Record("SurfaceDrawLineSmoothAdditive", 1);
    }
    void SurfaceBlitMirrored(Vivra::Image*, int32_t, int32_t, const Vivra::IntRect&, const Vivra::Color&) override
    {
        Record("SurfaceBlitMirrored", 0);
    }
    void SurfaceBlitMirroredAdditive(Vivra::Image*, int32_t, int32_t, const Vivra::IntRect&,
                                     const Vivra::Color&) override
    {
        Record("SurfaceBlitMirroredAdditive", 1);
    }
    void SurfaceFillSpansWithCoverage(const Vivra::Span*, int32_t, const Vivra::Color&, const uint8_t*, size_t,
                                      int32_t, int32_t, int32_t) override
    {
        Record("SurfaceFillSpansWithCoverage");
    }
    void SurfaceBlitRotated(Vivra::Image*, float, float, const Vivra::IntRect&, const Vivra::IntRect& clip,
                            const Vivra::Color&, int32_t mode, double, float, float) override
    {
        // Keeps the mode and clip as received, which shows what the dispatch passed on after
        // cutting the clip to the image.
        Record("SurfaceBlitRotated", mode, clip);
    }
    void SurfaceStretchBlit(Vivra::Image*, const Vivra::IntRect&, const Vivra::IntRect&, const Vivra::IntRect& clip,
                            const Vivra::Color&, int32_t mode, bool) override
    {
        Record("SurfaceStretchBlit", mode, clip);
    }
    void SurfaceStretchBlitMirrored(Vivra::Image*, const Vivra::IntRect&, const Vivra::IntRect&,
                                    const Vivra::IntRect& clip, const Vivra::Color&, int32_t mode) override
    {
        Record("SurfaceStretchBlitMirrored", mode, clip);
    }
};

// Owns the surroundings of a test. No display exists until Start is called, so a test can pick its
// layout and can call Start again for the next one.
class SurfaceImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Vivra::InitTriangleFillTable();
        ResetDDrawForTesting();
        SetDesktopForTesting(RECT{0, 0, 1024, 768}, 1024, 768);
        WNDCLASSW windowClass;
        windowClass.lpfnWndProc = &PlainProc;
        windowClass.lpszClassName = u"SurfaceImageTest";
        RegisterClassW(windowClass);
        // The window has the same 64 × 48 size as the application below, which is also the size of
        // the draw surface the tests index into.
        window = CreateWindowExW(0, u"SurfaceImageTest", u"images", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr);
        ASSERT_NE(window, nullptr);
        app.width = 64;
        app.height = 48;
    }
    // Also runs when SetUp failed or Start was never called, so the display may be null. The
    // recorder is detached first, then the display is deleted and both pointers cleared, and only
    // then are the windows and DirectDraw beneath it reset.
    void TearDown() override
    {
        if (display)
            display->SetAcceleratedDrawingForTesting(nullptr);
        delete app.display;
        app.display = nullptr;
        display = nullptr;
        ResetWindowsForTesting();
        ResetDDrawForTesting();
    }

    // A windowed software display in the layout; surfaces made from images
    // get 12 bytes of padding after each row.
    Vivra::DDInterface& Start(const Layout& layout, int pitchPadding = 12)
    {
        DDrawConfig config;
        config.desktopBitCount = layout.bits;
        config.redMask = layout.red;
        config.greenMask = layout.green;
        config.blueMask = layout.blue;
        SetDDrawConfig(config);
        // Lets a test loop over layouts; deleting null on the first call does nothing.
        delete app.display;
        display = new Vivra::DDInterface(&app);
        app.display = display;
        EXPECT_EQ(display->Init(window, true), Vivra::DDInterface::RESULT_OK) << display->errorText;
        // Set only after Init, so the display's own surfaces are made without the padding and
        // later ones get it. A row of two 16-bit pixels then takes 4 + 12 = 16 bytes.
        config.pitchPadding = pitchPadding;
        SetDDrawConfig(config);
        // Only installs the recorder. The display stays a software one until a test sets is3D.
        display->SetAcceleratedDrawingForTesting(&device);
        return *display;
    }

    // The surface's values row by row (16 or 32 bits each), and whether the
    // padding after each row kept its zero bytes.
    static std::vector<uint32_t> SurfaceValues(Vivra::DDImage& image, bool* paddingClean = nullptr)
    {
        std::vector<uint32_t> values;
        // With no lock the result is empty and paddingClean is left as it was. An accelerated
        // target ends up here, since it refuses to be locked.
        if (!image.LockSurface())
            return values;
        const DDSURFACEDESC& d = image.lockedDesc;
        const int bytes = int(d.ddpfPixelFormat.dwRGBBitCount / 8);
        const auto* first = static_cast<const uint8_t*>(d.lpSurface);
        bool clean = true;
        for (int y = 0; y < image.Height(); ++y) {
            // Rows are lPitch bytes apart, not width times pixel size; ignoring the padding would
            // shift every row after the first.
            const uint8_t* row = first + size_t(y) * size_t(d.lPitch);
            for (int x = 0; x < image.Width(); ++x) {
                uint32_t v = 0;
                // Fills the low bytes of a zeroed value, so a 16-bit pixel stored as AA 11 reads
                // as 0x11AA with nothing above it.
                std::memcpy(&v, row + x * bytes, size_t(bytes));
                values.push_back(v);
            }
            // Checks from the end of the pixels to the end of the row: bytes 4 to 15 for two
            // 16-bit pixels and a pitch of 16.
            for (int i = image.Width() * bytes; i < d.lPitch; ++i)
                clean = clean && row[i] == 0;
        }
        image.UnlockSurface();
        if (paddingClean)
            *paddingClean = clean;
        return values;
    }

    // Returns a copy, so it stays valid after the image changes. Asking for the pixels can itself
    // read them back from the surface, so this may alter an image that had none in memory.
    static std::vector<uint32_t> PixelsOf(Vivra::MemoryImage& image)
    {
        const uint32_t* px = image.Pixels();
        if (!px)
            return {};
        return std::vector<uint32_t>(px, px + image.PixelCount());
    }

    // Must be declared before app, which is constructed with it and destroyed ahead of it.
    testing_support::Trace trace;
    testing_support::TestApp app{trace};
    HWND window = nullptr;
    Vivra::DDInterface* display = nullptr;  // owned by the application
    RecordingDrawing device;
};

} // namespace dd_image_test
