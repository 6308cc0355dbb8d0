// The display over the DirectDraw stand-in, headless: Init's results under
// the fault plan, the sizes and debug lines, the refresh rate, the vertical
// blank, presenting, lost surfaces, the tables and the screen image.
#include "engine/display/D3DInterface.h"
#include "engine/display/DDInterface.h"
#include "engine/images/DDImage.h"
#include "platform/ddraw_control.h"
#include "platform/debug.h"
#include "platform/window.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace display_test {

using namespace platform;
using Vivra::DDInterface;
using Vivra::IntRect;

namespace {

// Each test gets a visible 800 × 600 popup window on a 1280 × 800 desktop and an app that asks for
// the same 800 × 600. The display itself is left to MakeDisplay, so a test can change the app or
// the fault plan before Init.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDDrawForTesting();
        // The entry points are shared by the process, and a test may null one of them, so the set
        // found here is kept for TearDown.
        m_entries = DDInterface::Entries();
        SetDesktopForTesting(RECT{0, 0, 1280, 800}, 1280, 800);
        WNDCLASSW windowClass;
        windowClass.lpfnWndProc = &DefWindowProcW;
        windowClass.lpszClassName = u"DisplayTest";
        RegisterClassW(windowClass);
        window = CreateWindowExW(0, u"DisplayTest", u"display", WS_POPUP | WS_VISIBLE, 40, 30, 800, 600, nullptr);
        ASSERT_NE(window, nullptr);
        app.width = 800;
        app.height = 600;
        // The sink captures this, so it has to be taken out again before the fixture dies.
        m_previousSink = SetDebugOutputSink([this](const char* text) { debugLines.push_back(text); });
    }
    void TearDown() override
    {
        // The display goes first, while its window, the sink and the DirectDraw state it was built
        // on still exist.
        display.reset();
        SetDebugOutputSink(m_previousSink);
        DDInterface::Entries() = m_entries;
        ResetWindowsForTesting();
        ResetDDrawForTesting();
    }

    // Replaces the display of an earlier call and deletes it, so a reference from that call is
    // dead afterwards. is3D is set here because Init, which the caller runs next, acts on it.
    DDInterface& MakeDisplay(bool accelerated = false)
    {
        display = std::make_unique<DDInterface>(&app);
        display->is3D = accelerated;
        return *display;
    }

    // Writes one 32-bit or 16-bit value over a rectangle of the draw surface.
    void FillDrawSurface(const IntRect& r, uint32_t value)
    {
        // Needs a display with a screen image, so Init must have run. A failed ASSERT in here
        // leaves only this helper; the test that called it goes on.
        Vivra::DDImage* screen = display->GetScreenDDImage();
        ASSERT_TRUE(screen->LockSurface());
        const DDSURFACEDESC& d = screen->lockedDesc;
        const int bytes = int(d.ddpfPixelFormat.dwRGBBitCount / 8);
        // Rows are lPitch bytes apart, which can be more than width × bytes. The copy takes the
        // first bytes of value, the low ones on a little-endian machine: for 16 bits, 0xF800 is
        // written as 00 F8. The rectangle is not clipped, so it must lie within the surface.
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                std::memcpy(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes, &value, size_t(bytes));
        ASSERT_TRUE(screen->UnlockSurface());
    }

    testing_support::Trace trace;
    // app is built on trace and the display on app, so the three must stay declared in this order.
    testing_support::TestApp app{trace};
    HWND window = nullptr;
    std::unique_ptr<DDInterface> display;
    std::vector<std::string> debugLines;

private:
    Vivra::DirectDrawEntries m_entries;
    DebugOutputSink m_previousSink;
};

// Runs Init once per case with one call made to fail, or with a desktop it refuses, and checks the
// result code, the error text and what is left standing afterwards.
TEST_F(DisplayTest, InitResultsFollowTheFaultPlan)
{
    struct Case {
        const char* name;
        bool windowed;
        bool accelerated;
        std::function<void()> arrange;
        int32_t result;
        // Only the start of errorText is compared. An empty prefix matches whatever text there is,
        // so those cases check the code alone.
        std::string errorPrefix;
    };
    // The last numbers of a fault choose which call fails. For "draw surface" the 1 lets one
    // CreateSurface through, the primary's, and fails the next, which is why the same result 3
    // comes with another text. For "exclusive" the flags confine the fault to the full-screen
    // SetCooperativeLevel call.
    const Case cases[] = {
        {"clipper", true, false, [] { FailDDrawCall("CreateClipper", DDERR_SURFACELOST); }, 1,
         "CreateClipper Windowed: DDERR_SURFACELOST"},
        {"create", true, false, [] { FailDDrawCall("DirectDrawCreateEx", DDERR_NOTLOADED); }, 2,
         "DirectDrawCreateEx: DDERR_NOTLOADED"},
        {"query", true, false, [] { FailDDrawCall("QueryInterface", E_NOINTERFACE); }, 2,
         "QueryrInterface IID_IDirectDraw: "},
        {"version 1", true, false,
         [] {
             // Without createEx, Init falls back to DirectDrawCreate, so the fault is placed on
             // that older call. The result is 2 by either route.
             DDInterface::Entries().createEx = nullptr;
             FailDDrawCall("DirectDrawCreate", DDERR_GENERIC);
         },
         2, "DirectDrawCreate: "},
        {"primary", true, false, [] { FailDDrawCall("CreateSurface", DDERR_OUTOFVIDEOMEMORY); }, 3,
         "CreateSurface Windowed Primary: DDERR_OUTOFVIDEOMEMORY"},
        {"draw surface", true, false, [] { FailDDrawCall("CreateSurface", DDERR_OUTOFMEMORY, FaultRepeat::Once, 1); },
         3, "CreateSurface Windowed DrawSurface: "},
        {"exclusive", false, false,
         [] { FailDDrawCall("SetCooperativeLevel", DDERR_EXCLUSIVEMODEALREADYSET, FaultRepeat::Once, 0,
                            DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE); },
         4, "SetCooperativeLevel FullScreen: DDERR_EXCLUSIVEMODEALREADYSET"},
        {"mode", false, false, [] { FailDDrawCall("SetDisplayMode", DDERR_UNSUPPORTEDMODE); }, 5,
         "SetDisplayMode FullScreen: DDERR_UNSUPPORTEDMODE"},
        {"back buffer", false, false, [] { FailDDrawCall("GetAttachedSurface", DDERR_NOTFOUND); }, 3,
         "GetAttachedSurface: "},
        {"24-bit desktop", true, false,
         [] {
             DDrawConfig c;
             c.desktopBitCount = 24;
             SetDDrawConfig(c);
         },
         6, ""},
        // Nothing can be shown on a palette desktop (an 8-bit X visual),
        // windowed or full screen: the display must not start.
        {"palette desktop", true, false,
         [] {
             // Windowed, the surfaces can be made and the depth is refused afterwards with 6. Full
             // screen, the same depth already fails at the primary surface, hence 3 in the next
             // case.
             DDrawConfig c;
             c.desktopBitCount = 8;
             SetDDrawConfig(c);
         },
         6, ""},
        {"palette desktop full screen", false, false,
         [] {
             DDrawConfig c;
             c.desktopBitCount = 8;
             SetDDrawConfig(c);
         },
         3, "CreateSurface FullScreen Primary: DDERR_INVALIDPIXELFORMAT"},
        {"3D", true, true, [] { FailDDrawCall("CreateDevice", DDERR_OUTOFVIDEOMEMORY); }, 7,
         "3D init error: CreateDevice IID_IDirect3DHALDevice: DDERR_OUTOFVIDEOMEMORY"},
        {"success windowed", true, false, [] {}, 0, ""},
        {"success full screen", false, true, [] {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDDrawForTesting();
        // The "version 1" case nulls createEx, so both entry points are set again before each
        // arrange. The reset above clears the earlier case's faults and desktop format in the same
        // way.
        DDInterface::Entries() = Vivra::DirectDrawEntries{&DirectDrawCreate, &DirectDrawCreateEx};
        c.arrange();
        DDInterface& d = MakeDisplay(c.accelerated);
        EXPECT_EQ(d.Init(window, c.windowed), c.result);
        EXPECT_EQ(d.errorText.substr(0, c.errorPrefix.size()), c.errorPrefix);
        EXPECT_EQ(d.initialized, c.result == 0);
        // Result 7 comes after the surfaces were made: the screen image exists although
        // initialized is false. With the other failures there is no image.
        EXPECT_EQ(d.GetScreenImage() != nullptr, c.result == 0 || c.result == 7);
    }
    // 6 is the last code with a name of its own here. 7 is a result Init does return, yet it
    // prints as unknown, like the out-of-range 9 and -1.
    EXPECT_EQ(DDInterface::ResultToString(6), "RESULT_INVALID_COLORDEPTH");
    EXPECT_EQ(DDInterface::ResultToString(7), "RESULT_UNKNOWN");
    EXPECT_EQ(DDInterface::ResultToString(9), "RESULT_UNKNOWN");
    EXPECT_EQ(DDInterface::ResultToString(-1), "RESULT_UNKNOWN");
}

// Full screen, an accelerated display takes over the desktop's size and centres the picture in it,
// while an unaccelerated one switches to the size the app asks for.
TEST_F(DisplayTest, FullScreenSizesAndDebugLines)
{
    struct Case {
        const char* name;
        int desktopWidth;
        int desktopHeight;
        bool accelerated;
        int32_t displayWidth;
        int32_t displayHeight;
        IntRect presentation;
        std::vector<std::string> lines;
    };
    // On 1280 × 800 a 4:3 picture of full height is 800 × 4 / 3 = 1066 wide, cut down from
    // 1066.67, and (1280 - 1066) / 2 = 107 is its left edge. If either desktop dimension is 0, the
    // app's 800 × 600 is used instead. The ratios are reduced: 1280 × 800 gives 8:5, 1280 × 0
    // gives 1:0, and 0 × 0 stays 0:0.
    const Case cases[] = {
        {"accelerated on 16:10", 1280, 800, true, 1280, 800, IntRect(107, 0, 1066, 800),
         {"Application requests  800 x  600 [ 4: 3]\n", "Desktop is           1280 x  800 [ 8: 5]\n",
          "Display is           1280 x  800 [ 8: 5]\n", "Draw buffer is        800 x  600 [ 4: 3]\n"}},
        {"unaccelerated", 1280, 800, false, 800, 600, IntRect(0, 0, 800, 600),
         {"Application requests  800 x  600 [ 4: 3]\n", "Desktop is           1280 x  800 [ 8: 5]\n",
          "Display is            800 x  600 [ 4: 3]\n", "Draw buffer is        800 x  600 [ 4: 3]\n"}},
        {"unknown desktop", 0, 0, true, 800, 600, IntRect(0, 0, 800, 600),
         {"Application requests  800 x  600 [ 4: 3]\n", "Desktop is              0 x    0 [ 0: 0]\n",
          "Display is            800 x  600 [ 4: 3]\n", "Draw buffer is        800 x  600 [ 4: 3]\n"}},
        {"unknown desktop height", 1280, 0, true, 800, 600, IntRect(0, 0, 800, 600),
         {"Application requests  800 x  600 [ 4: 3]\n", "Desktop is           1280 x    0 [ 1: 0]\n",
          "Display is            800 x  600 [ 4: 3]\n", "Draw buffer is        800 x  600 [ 4: 3]\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sink keeps adding lines, and each case compares the whole list, so it starts empty.
        debugLines.clear();
        SetDesktopForTesting(RECT{0, 0, c.desktopWidth, c.desktopHeight}, c.desktopWidth, c.desktopHeight);
        DDInterface& d = MakeDisplay(c.accelerated);
        ASSERT_EQ(d.Init(window, false), 0) << d.errorText;
        EXPECT_EQ(d.displayWidth, c.displayWidth);
        EXPECT_EQ(d.displayHeight, c.displayHeight);
        EXPECT_EQ(d.presentationRect, c.presentation);
        EXPECT_EQ(app.presentationRect, c.presentation);
        // The correction is expected exactly when there are bars at the sides, which here means a
        // left edge other than 0.
        EXPECT_EQ(d.aspectCorrection, c.presentation.x != 0);
        EXPECT_EQ(debugLines, c.lines);
        // The mode that was set is the primary's size.
        DDSURFACEDESC desc{};
        // DirectDraw tells the version of the structure by dwSize, so it is filled in before the
        // call.
        desc.dwSize = sizeof desc;
        ASSERT_EQ(d.primary->GetSurfaceDesc(&desc), DD_OK);
        EXPECT_EQ(int32_t(desc.dwWidth), c.displayWidth);
        EXPECT_EQ(int32_t(desc.dwHeight), c.displayHeight);
        EXPECT_TRUE(d.Redraw(nullptr));
    }
}

// A window aspect set by the app adds a line of its own, with 16:10 reduced to 8:5. The window and
// draw buffer lines still print 4:3, worked out from their 800 × 600 sizes.
TEST_F(DisplayTest, WindowedDebugLinesPrintTheWindowAspect)
{
    app.windowAspect = Vivra::Ratio(16, 10);
    ASSERT_EQ(MakeDisplay().Init(window, true), 0);
    const std::vector<std::string> expected{
        "Application requests  800 x  600 [ 4: 3]\n", "Hack aspect is                   [ 8: 5]\n",
        "Window is             800 x  600 [ 4: 3]\n", "Draw buffer is        800 x  600 [ 4: 3]\n"};
    EXPECT_EQ(debugLines, expected);
}

TEST_F(DisplayTest, RefreshRateIsHeldBetween60And100)
{
    struct Case {
        int reported;
        int32_t rate;
        int32_t frameTime;
        bool guessed;
    };
    // Both bounds are included: 100 is kept, while 59 is raised to 60 and counts as guessed, as
    // does a reported 0. The frame time is 1000 / rate in whole milliseconds, so 60 gives 16 and
    // 75 gives 13.
    for (const Case& c : {Case{120, 100, 10, true}, Case{0, 60, 16, true}, Case{75, 75, 13, false},
                          Case{59, 60, 16, true}, Case{100, 100, 10, false}}) {
        SCOPED_TRACE(c.reported);
        DDrawConfig config;
        config.refreshRate = c.reported;
        SetDDrawConfig(config);
        // The app outlives the cases, so a true left by the one before would hide an Init that
        // does not set the flag.
        app.refreshRateGuessed = false;
        DDInterface& d = MakeDisplay();
        ASSERT_EQ(d.Init(window, true), 0);
        EXPECT_EQ(d.refreshRate, c.rate);
        EXPECT_EQ(d.millisecondsPerFrame, c.frameTime);
        EXPECT_EQ(app.refreshRateGuessed, c.guessed);
    }
}

// With no usable beam position, a frame costs one scan-line query, one wait and one blit. After
// three such frames in a row the query is dropped and only the wait and the blit remain.
TEST_F(DisplayTest, TearFreeSplitGivesUpAfterThreeFrames)
{
    app.waitForVSync = true;
    app.vsyncBySleeping = false;
    DDInterface& d = MakeDisplay();
    ASSERT_EQ(d.Init(window, true), 0);
    for (int frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE(frame);
        // The counters run on from Init and earlier frames, so each frame is measured by the
        // difference.
        const int scans = DDrawCallCount("GetScanLine");
        const int waits = DDrawCallCount("WaitForVerticalBlank");
        const int blits = DDrawCallCount("Blt");
        EXPECT_TRUE(d.Redraw(nullptr));
        EXPECT_EQ(DDrawCallCount("GetScanLine") - scans, frame <= 3 ? 1 : 0);
        EXPECT_EQ(DDrawCallCount("WaitForVerticalBlank") - waits, 1);
        EXPECT_EQ(DDrawCallCount("Blt") - blits, 1);
    }
    // Frames 4 to 6 no longer try the split, so they do not raise the count either.
    EXPECT_EQ(d.lateVSyncCount, 3);
    // A new Init does not bring the split back.
    ASSERT_EQ(d.Init(window, true), 0);
    // The second Init was on the same object, and the count that stops the split lives there, so
    // this Redraw must not query the beam.
    const int scans = DDrawCallCount("GetScanLine");
    EXPECT_TRUE(d.Redraw(nullptr));
    EXPECT_EQ(DDrawCallCount("GetScanLine"), scans);
}

TEST_F(DisplayTest, TearFreeSplitBlitsInTwoHalvesBehindTheBeam)
{
    app.waitForVSync = true;
    app.vsyncBySleeping = false;
    // The beam: above the split line, then past it, then round again.
    std::vector<DWORD> lines{100, 200, 400, 500, 10};
    size_t next = 0;
    // Each query takes the next position. Once the list is used up the last one, 10, is repeated,
    // so extra queries do not run past the end.
    SetScanLineSource([&](DWORD* line) {
        *line = lines[std::min(next++, lines.size() - 1)];
        return DD_OK;
    });
    DDInterface& d = MakeDisplay();
    ASSERT_EQ(d.Init(window, true), 0);
    // The halves get different colours, so that the pixels at rows 100 and 500 show that both
    // blits put their own part in place.
    FillDrawSurface(IntRect(0, 0, 800, 300), 0x00FF0000);
    FillDrawSurface(IntRect(0, 300, 800, 300), 0x000000FF);
    // One more late frame would reach 3 and end the split for good. A frame that succeeds sets the
    // count back to 0, so only late frames in a row add up.
    d.lateVSyncCount = 2;
    const int blits = DDrawCallCount("Blt");
    EXPECT_TRUE(d.Redraw(nullptr));
    EXPECT_EQ(DDrawCallCount("Blt") - blits, 2);
    // No difference is needed here: SetUp reset the counters, and neither Init nor the split frame
    // waits for the blank.
    EXPECT_EQ(DDrawCallCount("WaitForVerticalBlank"), 0);
    EXPECT_EQ(d.lateVSyncCount, 0);
    EXPECT_EQ(PresentedPixel(400, 100), 0xFF0000u);
    EXPECT_EQ(PresentedPixel(400, 500), 0x0000FFu);
}

// Redraw must refuse quietly both before Init and after Cleanup. The Present count proves that
// nothing reached the window: it is 1 after the one good frame and still 1 at the end.
TEST_F(DisplayTest, PresentingNeedsAnInitialisedDisplay)
{
    DDInterface& d = MakeDisplay();
    EXPECT_FALSE(d.Redraw(nullptr));
    EXPECT_EQ(d.GetScreenImage(), nullptr);
    EXPECT_EQ(DDrawCallCount("Present"), 0);

    ASSERT_EQ(d.Init(window, true), 0);
    EXPECT_TRUE(d.Redraw(nullptr));
    EXPECT_EQ(DDrawCallCount("Present"), 1);

    // Cleanup releases DirectDraw and the draw surface but leaves the object usable, so the
    // queries below can still be made.
    d.Cleanup();
    EXPECT_FALSE(d.Redraw(nullptr));
    EXPECT_EQ(DDrawCallCount("Present"), 1);
    EXPECT_FALSE(d.HasDirectDraw());
    EXPECT_FALSE(d.HasDrawSurface());
}

TEST_F(DisplayTest, LostSurfacesFailThePresentUntilTheNextInit)
{
    DDInterface& d = MakeDisplay();
    ASSERT_EQ(d.Init(window, true), 0);
    LoseAllSurfaces();
    EXPECT_FALSE(d.Redraw(nullptr));
    EXPECT_EQ(d.errorText, "Redraw Windowed: DDERR_SURFACELOST");
    EXPECT_EQ(DDrawCallCount("Present"), 0);
    // Losing the surfaces does not clear this flag. A caller learns of it only from Redraw's false
    // and the error text.
    EXPECT_TRUE(d.initialized);

    // Init may be called again on a display that is already running, and that is what brings back
    // usable surfaces. The picture is then drawn again before it is presented.
    ASSERT_EQ(d.Init(window, true), 0);
    FillDrawSurface(IntRect(0, 0, 800, 600), 0x0000FF00);
    EXPECT_TRUE(d.Redraw(nullptr));
    EXPECT_EQ(DDrawCallCount("Present"), 1);
    EXPECT_EQ(PresentedPixel(10, 10), 0x00FF00u);
}

// Four coloured quarters are followed from the draw surface to the window at 32 and at 16 bits, so
// a swapped channel, a flipped picture or a wrong row length would show.
TEST_F(DisplayTest, WindowedAndFullScreenFramesReachTheWindow)
{
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed);
        app.bitDepth = windowed ? 32 : 16;
        DDInterface& d = MakeDisplay();
        ASSERT_EQ(d.Init(window, windowed), 0);
        // The fill values follow the format Init arrived at, not the depth asked for.
        const bool wide = d.pixelFormat.bitCount == 32;
        FillDrawSurface(IntRect(0, 0, 400, 300), wide ? 0xFF0000 : 0xF800);
        FillDrawSurface(IntRect(400, 0, 400, 300), wide ? 0x00FF00 : 0x07E0);
        FillDrawSurface(IntRect(0, 300, 400, 300), wide ? 0x0000FF : 0x001F);
        FillDrawSurface(IntRect(400, 300, 400, 300), wide ? 0xFFFFFF : 0xFFFF);
        ASSERT_TRUE(d.Redraw(nullptr));
        const PresentedFrame frame = LastPresentedFrame();
        EXPECT_EQ(frame.width, 800);
        EXPECT_EQ(frame.height, 600);
        EXPECT_EQ(frame.bitCount, windowed ? 32u : 16u);
        // PresentedPixel widens 16-bit colours to the full range: 0xF800, red 31 of 31, comes back
        // as 0xFF0000. So one set of expected values serves both depths.
        EXPECT_EQ(PresentedPixel(0, 0), 0xFF0000u);
        EXPECT_EQ(PresentedPixel(799, 0), 0x00FF00u);
        EXPECT_EQ(PresentedPixel(0, 599), 0x0000FFu);
        EXPECT_EQ(PresentedPixel(799, 599), 0xFFFFFFu);
        // These two pixels touch at the centre: the last of the top left quarter and the first of
        // the bottom right one. An edge off by one would change a colour here.
        EXPECT_EQ(PresentedPixel(399, 299), 0xFF0000u);
        EXPECT_EQ(PresentedPixel(400, 300), 0xFFFFFFu);
    }
}

TEST_F(DisplayTest, TablesAndStandardOrderFollowThePrimary)
{
    app.bitDepth = 16;
    DDInterface& d = MakeDisplay();
    ASSERT_EQ(d.Init(window, false), 0);
    EXPECT_EQ(d.pixelFormat, Vivra::PixelFormat::RGB565);
    // The tables scale by the channel's largest value and round down, they do not shift: 128 × 31
    // / 255 is 15, and 15 << 11 is 0x7800. A shift by 3 would give 16, or 0x8000.
    EXPECT_EQ(d.redConversion[128], 0x7800u);
    EXPECT_EQ(d.redConversion[255], 0xF800u);
    EXPECT_EQ(d.greenConversion[255], 0x07E0u);
    EXPECT_EQ(d.blueConversion[0], 0u);
    // The table is indexed by the sum of two channel values. Two reds of at most 31 add up to at
    // most 62, so it has 63 entries, and sums above 31 are held at 31: entry 40 gives 31. Green
    // has 6 bits, so 2 × 63 + 1 = 127 entries.
    ASSERT_EQ(d.redSaturationSize, 63);
    EXPECT_EQ(d.redSaturation[40], 31);
    EXPECT_EQ(d.redSaturation[31], 31);
    EXPECT_EQ(d.redSaturation[30], 30);
    ASSERT_EQ(d.greenSaturationSize, 127);
    EXPECT_EQ(d.greenSaturation[126], 63);
    EXPECT_TRUE(DDInterface::standardOrder);
    app.display = &d;
    EXPECT_EQ(app.DisplayFormat(), &d.pixelFormat);
    EXPECT_FALSE(app.IsAccelerated());
    // The next MakeDisplay deletes d, so the app must not go on pointing at it.
    app.display = nullptr;

    struct Case {
        const char* name;
        DWORD bits, red, green, blue;
        bool standard;
    };
    // Order means which end red is on, not the width of the channels: B5G6R5 has the same 5, 6 and
    // 5 bits as the format above but with red lowest, so it is not standard.
    for (const Case& c : {Case{"X8R8G8B8", 32, 0xFF0000, 0xFF00, 0xFF, true},
                          Case{"X8B8G8R8", 32, 0xFF, 0xFF00, 0xFF0000, false},
                          Case{"B5G6R5", 16, 0x1F, 0x7E0, 0xF800, false}}) {
        SCOPED_TRACE(c.name);
        DDrawConfig config;
        config.desktopBitCount = c.bits;
        config.redMask = c.red;
        config.greenMask = c.green;
        config.blueMask = c.blue;
        SetDDrawConfig(config);
        DDInterface& w = MakeDisplay();
        // Windowed, the primary has the desktop's format, so the masks set above apply although
        // the app still asks for 16 bits.
        ASSERT_EQ(w.Init(window, true), 0);
        // The flag is static, shared by all displays, and holds the answer of the latest Init.
        EXPECT_EQ(DDInterface::standardOrder, c.standard);
        EXPECT_EQ(w.pixelFormat.redMask, c.red);
        // The full value 255 must fill every bit of its channel, so the entry equals the mask
        // itself.
        EXPECT_EQ(w.redConversion[255], c.red);
        EXPECT_EQ(w.blueConversion[255], c.blue);
    }
}

TEST_F(DisplayTest, ScreenImageLocksByCountAndReadsBack)
{
    app.bitDepth = 16;
    DDInterface& d = MakeDisplay();
    ASSERT_EQ(d.Init(window, false), 0);
    Vivra::DDImage* screen = d.GetScreenDDImage();
    EXPECT_EQ(screen->Width(), 800);
    EXPECT_EQ(screen->Height(), 600);
    EXPECT_TRUE(screen->adopted);
    EXPECT_FALSE(screen->displayTarget);
    EXPECT_EQ(d.images.count(screen), 1u);
    EXPECT_EQ(d.images.size(), 3u);   // the screen and the two cursor areas

    ASSERT_TRUE(screen->LockSurface());
    ASSERT_TRUE(screen->LockSurface());
    // The second LockSurface only raises the count. The surface is really unlocked when the count
    // is back at 0, and one UnlockSurface too many returns false.
    EXPECT_EQ(DDrawCallCount("Lock"), 1);
    EXPECT_TRUE(screen->UnlockSurface());
    EXPECT_EQ(DDrawCallCount("Unlock"), 0);
    EXPECT_TRUE(screen->UnlockSurface());
    EXPECT_EQ(DDrawCallCount("Unlock"), 1);
    EXPECT_FALSE(screen->UnlockSurface());

    FillDrawSurface(IntRect(0, 0, 2, 1), 0xFFFF);
    FillDrawSurface(IntRect(2, 0, 1, 1), 0xF800);
    const uint32_t* pixels = screen->Pixels();
    ASSERT_NE(pixels, nullptr);
    // Reading back shifts the bits up and leaves the low ones 0: 31 << 3 is 0xF8 and 63 << 2 is
    // 0xFC, so white is not 0xFFFFFF here as it is in PresentedPixel. Alpha is set to 0xFF
    // throughout, also for the black pixel below that was never written.
    EXPECT_EQ(pixels[0], 0xFFF8FCF8u);
    EXPECT_EQ(pixels[2], 0xFFF80000u);
    EXPECT_EQ(pixels[3], 0xFF000000u);

    // The screenshot reads the surface through an image of its own and gives
    // the surface back.
    Vivra::MemoryImage frame(app);
    IDirectDrawSurface* drawSurface = d.drawSurface;
    ASSERT_TRUE(d.CopyDrawSurface(frame));
    EXPECT_EQ(d.drawSurface, drawSurface);
    ASSERT_EQ(frame.Width(), 800);
    EXPECT_EQ(frame.Pixels()[0], 0xFFF8FCF8u);
    // Still the screen and the two cursor areas: the image used for the copy has not stayed in the
    // set.
    EXPECT_EQ(d.images.size(), 3u);

    // A lock that gives no memory reads nothing back.
    Vivra::DDImage other(&d);
    other.AdoptSurface(d.drawSurface);
    LockAnswersNullPointer();
    EXPECT_EQ(other.Pixels(), nullptr);
    // A failed lock must not leave the count raised, or the next LockSurface would take itself for
    // a nested one and never ask the device.
    EXPECT_EQ(other.lockCount, 0);

    // The accelerated display's draw surface is drawn through Direct3D.
    d.is3D = true;
    EXPECT_TRUE(other.IsAcceleratedTarget());
    // Only the flag was switched, after an unaccelerated Init, and that alone is enough for the
    // lock to be refused.
    EXPECT_FALSE(other.LockSurface());
    // Put back so that TearDown cleans up the same kind of display that Init built.
    d.is3D = false;
}

TEST_F(DisplayTest, AlternateDrawTargetIsNeverReadBack)
{
    DDInterface& d = MakeDisplay();
    ASSERT_EQ(d.Init(window, true), 0);
    // A windowed Init makes no back buffer. Asking for the alternate target creates it afterwards,
    // and the screen image then stands for that video memory surface, whose Pixels is null.
    EXPECT_EQ(d.backBuffer, nullptr);
    d.SetAlternateDrawTarget(true);
    ASSERT_NE(d.backBuffer, nullptr);
    Vivra::DDImage* screen = d.GetScreenDDImage();
    EXPECT_TRUE(screen->displayTarget);
    EXPECT_TRUE(screen->videoMemory);
    EXPECT_EQ(screen->Pixels(), nullptr);
    EXPECT_TRUE(d.Redraw(nullptr));

    // No room in video memory: the draw surface stays the target.
    DDInterface& e = MakeDisplay();
    DDrawConfig config;
    // 1,024 bytes cannot hold a second 800 × 600 surface, which takes 1,920,000 bytes at 32 bits.
    // Init itself still succeeds with this figure.
    config.totalVideoMemory = 1024;
    SetDDrawConfig(config);
    ASSERT_EQ(e.Init(window, true), 0);
    e.SetAlternateDrawTarget(true);
    // The call reports nothing, so the flag, back at false, is how a caller learns that the
    // request was not met.
    EXPECT_FALSE(e.alternateDrawTarget);
    EXPECT_FALSE(e.GetScreenDDImage()->displayTarget);
}

} // namespace

} // namespace display_test
