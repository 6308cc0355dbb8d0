// Display modes of the application base over the DirectDraw stand-in, under
// the dummy video driver: the results of the display set-up and their
// fallbacks, "Is3D", the mode switches, the window-fit rule, display-mode
// records, the lost display, popups and copies of images.
#include "engine/display/D3DInterface.h"
#include "engine/display/D3DTester.h"
#include "engine/display/DDInterface.h"
#include "engine/images/DDImage.h"
#include "platform/ddraw_control.h"
#include "platform/registry.h"
#include "platform/time.h"
#include "platform/window.h"
#include "support/demo_support.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace display_modes_test {

using namespace platform;
using testing_support::BoxRecorder;
using testing_support::ExitCalled;
using testing_support::Trace;
using Vivra::DDInterface;
using Vivra::IntRect;

namespace {

// The test application with the base's own display part of the main window
// and a registry key of its own.
class ModesApp : public testing_support::TestApp {
public:
    // The key is set on construction, before Initialize, because StoreIs3D builds its registry
    // path from it to plant a value that Initialize then finds.
    explicit ModesApp(Trace& trace) : TestApp(trace) { registryKey = companyName + "\\" + productName; }

    // Names the base version outright, so TestApp's own handling is passed over and the tests work
    // on a real window and DDInterface.
    void CreateMainWindow() override { VivraAppBase::CreateMainWindow(); }
    // The count goes up when an attempt begins, whether or not it succeeds, which is what lets
    // AttemptsAreRationed count failed attempts.
    void BeforeDisplayReinit() override { ++reinits; }

    int reinits = 0;
};

// Counts the restorations the application asks of it.
class CountingImage : public Vivra::MemoryImage {
public:
    explicit CountingImage(Vivra::ImageServices& services) : MemoryImage(services) {}
    // The base version still runs after the count, so an image watched this way is restored like
    // an ordinary one.
    void Restore() override
    {
        ++restores;
        MemoryImage::Restore();
    }
    int restores = 0;
};

class DisplayModesTest : public ::testing::Test {
protected:
    DisplayModesTest()
    {
        // XDG_CONFIG_HOME names the user's configuration folder, so whatever is stored there
        // during a test lands in a temporary folder.
        m_env.set("XDG_CONFIG_HOME", m_config.path());
        ResetDDrawForTesting();
        ResetWindowsForTesting();
        // Larger than the 800x600 window of MakeApp in both directions, so windowed mode is
        // possible unless a test sets another desktop.
        SetDesktopForTesting(RECT{0, 0, 1280, 800}, 1280, 800);
        // The 3D test knows the headless device, so a stored "Is3D" of 1
        // holds after its first test.
        std::ofstream(m_lists / "vhw.dat") << "dummy software\n";
        Vivra::D3DTester::SetListFolderForTesting(m_lists.path());
    }
    // The body runs before the members are destroyed, so the list folder is unset while the
    // temporary folder behind it still exists.
    ~DisplayModesTest() override
    {
        Vivra::D3DTester::SetListFolderForTesting("");
        ResetWindowsForTesting();
        ClearDesktopForTesting();
        ResetDDrawForTesting();
    }

    // Returns the application before Initialize, which leaves the caller room to set flags, store
    // registry values or arm faults that the display set-up should meet. The size of 800x600 is
    // what the window-fit cases are measured against.
    std::unique_ptr<ModesApp> MakeApp(bool windowed = true)
    {
        auto app = std::make_unique<ModesApp>(m_trace);
        app->width = 800;
        app->height = 600;
        app->windowed = windowed;
        return app;
    }

    // Call it before Initialize, which is when the stored value takes effect. A failed ASSERT here
    // leaves just this helper: the calling test carries on.
    void StoreIs3D(const ModesApp& app, DWORD value)
    {
        HKEY key = nullptr;
        // RegCreateKeyEx opens the key if it exists and creates it otherwise, so storing works on
        // a fresh configuration and also after an earlier application used the same key.
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, ("SOFTWARE\\" + app.registryKey).c_str(), 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, "Is3D", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    Trace m_trace;
    // Collects message boxes so that a test can compare their texts, or require that a fallback
    // stayed quiet.
    BoxRecorder m_boxes;
    // Turns an exit of the program into an ExitCalled exception, so a failing set-up can be
    // examined within the test process.
    testing_support::ScopedExitHook m_exitHook;

private:
    testing_support::TempDir m_config;
    testing_support::TempDir m_lists;
    // Declared after the two folders and therefore destroyed before them: the environment stops
    // pointing at the temporary folder before that folder goes.
    testing_support::EnvGuard m_env;
};

// Each row arms one DirectDraw fault and runs Initialize, which either falls back to the other
// mode or ends the program with a box. The first two rows share the same fault and differ just in
// the earlier full-screen failure, which is what closes the way to full screen.
TEST_F(DisplayModesTest, SetUpResultsFallBackOrEnd)
{
    const std::string colourDepth = "Please set your desktop color depth to 16 bit.";
    struct Case {
        const char* name;
        bool windowed;
        // Copied into the application's fullScreenFailed before Initialize, as if full screen had
        // already been tried in vain.
        bool fullScreenFailedBefore;
        std::function<void()> arrange;
        int exitCode;  // -1: the program goes on
        // Empty means that no box may appear at all.
        std::string box;
        bool displayWindowed;
        bool forceFullScreen;
        bool fullScreenFailed;
    };
    const Case cases[] = {
        {"windowed 6 goes full screen", true, false,
         [] { FailDDrawCall("CreateSurface", DDERR_INVALIDPIXELFORMAT); }, -1, "", false, true, false},
        {"windowed 6 after a full-screen failure", true, true,
         [] { FailDDrawCall("CreateSurface", DDERR_INVALIDPIXELFORMAT); }, 1, colourDepth, true, false, true},
        {"full screen 4 goes windowed", false, false,
         [] {
             // Limited to the flags of the full-screen request and to one occurrence, so the
             // windowed attempt that follows can set its own cooperative level.
             FailDDrawCall("SetCooperativeLevel", DDERR_EXCLUSIVEMODEALREADYSET, FaultRepeat::Once, 0,
                           DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
         },
         -1, "", true, false, true},
        {"full screen 5 goes windowed", false, false,
         [] { FailDDrawCall("SetDisplayMode", DDERR_UNSUPPORTEDMODE); }, -1, "", true, false, true},
        {"windowed 3 unaccelerated", true, false, [] { FailDDrawCall("CreateSurface", DDERR_SURFACELOST); }, 1,
         "Failed to initialize DirectDraw: RESULT_SURFACE_FAIL CreateSurface Windowed Primary: DDERR_SURFACELOST",
         true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears faults and state left by the row before, so that a row meets no fault but its
        // own.
        ResetDDrawForTesting();
        m_boxes.boxes.clear();
        auto app = MakeApp(c.windowed);
        app->fullScreenFailed = c.fullScreenFailedBefore;
        c.arrange();
        // Stays -1 unless ExitCalled arrives, which matches the table's mark for a program that
        // goes on.
        int exitCode = -1;
        try {
            app->Initialize();
        } catch (const ExitCalled& exit) {
            exitCode = exit.code;
        }
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_EQ(m_boxes.texts(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        // The flags can be read even in the rows that end the program, because the exit arrives as
        // an exception and the application object is still alive.
        EXPECT_EQ(app->displayWindowed, c.displayWindowed);
        EXPECT_EQ(app->forceFullScreen, c.forceFullScreen);
        EXPECT_EQ(app->fullScreenFailed, c.fullScreenFailed);
        // Rows that exit have no finished display to look at, so these checks are for the rows
        // that fall back.
        if (c.exitCode < 0) {
            ASSERT_NE(app->display, nullptr);
            EXPECT_TRUE(app->display->initialized);
            EXPECT_EQ(app->display->isWindowed, c.displayWindowed);
            EXPECT_EQ(app->windowed, c.displayWindowed);
            // The widget manager must draw into the screen image of the display that finally
            // started, not one from the failed attempt.
            EXPECT_EQ(app->manager->drawingImage, app->display->GetScreenImage());
        }
    }
}

// Each block stores its own "Is3D" before Initialize, so none depends on what the application
// before it left in the registry.
TEST_F(DisplayModesTest, StoredIs3DStartsAcceleratedAndAFailingDeviceFallsBackQuietly)
{
    {
        auto app = MakeApp();
        StoreIs3D(*app, 1);
        // Set to true on purpose: the check below for false shows that a stored choice ends the
        // automatic decision.
        app->decideAccelerationAutomatically = true;
        app->Initialize();
        EXPECT_TRUE(app->Is3DActive());
        EXPECT_TRUE(app->run3DTest);
        EXPECT_FALSE(app->decideAccelerationAutomatically);
        EXPECT_FALSE(app->accelerationSwitched);
    }
    {
        // Result 7: the device does not start (after the 3D test's, which
        // passed); software drawing, no box.
        auto app = MakeApp();
        StoreIs3D(*app, 1);
        // The count of 1 lets the 3D test's own CreateDevice through. From then on the call keeps
        // failing, so a retry could not hide the fallback to software.
        FailDDrawCall("CreateDevice", DDERR_OUTOFVIDEOMEMORY, FaultRepeat::Always, 1);
        app->Initialize();
        EXPECT_FALSE(app->Is3DActive());
        EXPECT_TRUE(app->accelerationSwitched);
        EXPECT_TRUE(app->display->initialized);
        EXPECT_TRUE(m_boxes.boxes.empty());
        // The repeating fault would otherwise remain armed for the next block.
        ResetDDrawForTesting();
    }
    {
        // Stored 0: software, and no test is asked for.
        auto app = MakeApp();
        StoreIs3D(*app, 0);
        app->Initialize();
        EXPECT_FALSE(app->Is3DActive());
        EXPECT_FALSE(app->run3DTest);
    }
}

TEST_F(DisplayModesTest, ModeSwitches)
{
    auto app = MakeApp();
    app->Initialize();
    ASSERT_TRUE(app->displayWindowed);
    // Kept to prove that a pure change of acceleration does not remake the window.
    const HWND first = app->mainWindow;

    // The same mode: only the acceleration changes, on the same window.
    const int before = app->reinits;
    app->ChangeDisplayMode(true, true, false);
    EXPECT_EQ(app->mainWindow, first);
    EXPECT_TRUE(app->Is3DActive());
    EXPECT_TRUE(app->accelerationSwitched);
    // Compared with a count taken after Initialize, so reinitialisations during start-up do not
    // matter.
    EXPECT_EQ(app->reinits, before + 1);
    app->ChangeDisplayMode(true, true, false);
    EXPECT_EQ(app->reinits, before + 1);  // nothing to change

    // Full screen, then back; the acceleration stays as it is.
    app->ChangeDisplayModeWindowed(false);
    EXPECT_FALSE(app->displayWindowed);
    EXPECT_FALSE(app->display->isWindowed);
    EXPECT_TRUE(app->Is3DActive());
    app->ChangeDisplayModeWindowed(true);
    EXPECT_TRUE(app->displayWindowed);

    // Forced: a windowed request keeps full screen.
    app->forceFullScreen = true;
    // The request is overruled, not just postponed: both the wanted mode (windowed) and the mode
    // in effect (displayWindowed) must end up false.
    app->ChangeDisplayModeWindowed(true);
    EXPECT_FALSE(app->windowed);
    EXPECT_FALSE(app->displayWindowed);

    // Recreating keeps the mode but remakes the window.
    const HWND fullScreenWindow = app->mainWindow;
    app->RecreateDisplay();
    EXPECT_NE(app->mainWindow, fullScreenWindow);
    EXPECT_FALSE(app->displayWindowed);
    EXPECT_TRUE(app->display->initialized);
}

// The screen must be larger than the 800x600 window in both directions. At 1280x600 the equal
// height alone forces full screen, while 801x601 is enough for a window. An unknown size of 0x0
// counts as holding it.
TEST_F(DisplayModesTest, AWindowTheScreenCannotHoldGoesFullScreenUnlessTheScreenIsUnknown)
{
    struct Case {
        int screenWidth, screenHeight;
        bool startWindowed;
        bool windowed;
        bool forced;
    };
    const Case cases[] = {
        {800, 600, true, false, true},   {1280, 600, true, false, true}, {801, 601, true, true, false},
        {0, 0, true, true, false},
        // Started full screen on a screen too small for the window: a later
        // switch to a window must not be possible either.
        {640, 480, false, false, true},  {801, 601, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight) +
                     (c.startWindowed ? " windowed" : " full screen"));
        // Replaces the fixture's desktop and has to come before Initialize, where the fit is
        // judged.
        SetDesktopForTesting(RECT{0, 0, c.screenWidth, c.screenHeight}, c.screenWidth, c.screenHeight);
        auto app = MakeApp(c.startWindowed);
        app->Initialize();
        EXPECT_EQ(app->windowed, c.windowed);
        EXPECT_EQ(app->displayWindowed, c.windowed);
        EXPECT_EQ(app->forceFullScreen, c.forced);
        app->ChangeDisplayModeWindowed(true);
        // Asking for a window succeeds exactly when full screen was not forced. The last row
        // starts full screen on 801x601 and does become windowed here; the 640x480 row stays full
        // screen.
        EXPECT_EQ(app->displayWindowed, !c.forced);
    }
}

TEST_F(DisplayModesTest, EachReinitialisationIsRecorded)
{
    DDrawConfig config;
    // Differs from the default refresh rate of 100, so finding 75 in the application and in the
    // records shows that it came from the display.
    config.refreshRate = 75;
    SetDDrawConfig(config);
    auto app = MakeApp();
    app->recordingDemo = true;
    app->Initialize();
    EXPECT_EQ(app->refreshRate, 75);
    // What Initialize recorded (the "Is3D" read among it) is not looked at.
    app->demoBuffer.Clear();

    EXPECT_EQ(app->ReinitDisplay(), DDInterface::RESULT_OK);
    app->ChangeDisplayModeWindowed(false);
    // One record for each of the two calls above: the record head, a byte for windowed (1, then 0
    // after the switch), and a byte for the refresh rate.
    const std::string expected = testing_support::DemoBody()
                                     .longRecord(0, 23)
                                     .byte(1)
                                     .byte(75)
                                     .longRecord(0, 23)
                                     .byte(0)
                                     .byte(75)
                                     .bytes();
    EXPECT_EQ(testing_support::buffer_bytes(app->demoBuffer), expected);
    // Switched off before the application is destroyed, so its teardown does not run in recording
    // mode.
    app->recordingDemo = false;
}

TEST_F(DisplayModesTest, PointerMappingFollowsThePresentation)
{
    auto app = MakeApp();
    app->Initialize();
    EXPECT_EQ(app->presentationRect, IntRect(0, 0, 800, 600));
    EXPECT_EQ(app->manager->logicalRect, IntRect(0, 0, 800, 600));
    EXPECT_EQ(app->manager->sourceRect, app->display->presentationRect);
}

// The lost display ------------------------------------------------------------------------------

class LostDisplayTest : public DisplayModesTest {
protected:
    // The surfaces are lost after a successful Initialize, so the application learns of it at its
    // next PresentFrame. EXPECT is used because ASSERT needs a function returning void.
    std::unique_ptr<ModesApp> Lose(bool windowed)
    {
        auto app = MakeApp(windowed);
        app->Initialize();
        EXPECT_TRUE(app->display->initialized);
        LoseAllSurfaces();
        return app;
    }
};

TEST_F(LostDisplayTest, ASuccessfulAttemptRestoresTheImagesAndRedrawsEverything)
{
    auto app = Lose(true);
    app->active = true;
    // Created after the application, and so destroyed before the services it was given.
    CountingImage image(*app);
    // Start-up events are dropped, so the count of redraw flags below covers the one present.
    m_trace.clear();

    app->PresentFrame(nullptr);
    // The flag still reads true after a successful recovery in the same call. It is the next
    // present that goes through and clears it.
    EXPECT_TRUE(app->displayLost);
    EXPECT_EQ(image.restores, 1);
    EXPECT_TRUE(app->display->initialized);
    EXPECT_NE(app->manager->drawingImage, nullptr);
    EXPECT_EQ(app->manager->drawingImage, app->display->GetScreenImage());
    const std::vector<std::string> events = m_trace.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "FlagTreeRedraw"), 1);

    // The next present works again.
    app->PresentFrame(nullptr);
    EXPECT_FALSE(app->displayLost);
}

TEST_F(LostDisplayTest, AFailureOfTheDeviceBringsTheDisplayBackInSoftware)
{
    auto app = MakeApp();
    StoreIs3D(*app, 1);
    app->Initialize();
    ASSERT_TRUE(app->Is3DActive());
    app->active = true;
    FailDDrawCall("DrawPrimitive", DDERR_SURFACELOST);
    // Drawing directly uses up the armed fault and leaves the error recorded, so the following
    // PresentFrame starts with a device that has already failed.
    app->display->d3d->FillRect(IntRect(0, 0, 4, 4), Vivra::Color(255, 0, 0), 0);
    EXPECT_EQ(Vivra::D3DInterface::ErrorText(), "DrawPrimitive (Rect): DDERR_SURFACELOST");

    // The present fails, acceleration goes off and the display is remade
    // without the device.
    app->PresentFrame(nullptr);
    EXPECT_TRUE(app->displayLost);
    EXPECT_FALSE(app->Is3DActive());
    EXPECT_TRUE(app->display->initialized);
    app->PresentFrame(nullptr);
    EXPECT_FALSE(app->displayLost);
}

// An active application tries again at each present and an inactive window waits 1000 ms between
// attempts. A minimised application, or an inactive full-screen one, does not try at all.
TEST_F(LostDisplayTest, AttemptsAreRationed)
{
    struct Case {
        const char* name;
        bool windowed;
        bool active;
        bool minimized;
        // Attempts after presents at 0, 999 and 1000 ms.
        std::vector<int> attempts;
    };
    const Case cases[] = {
        {"inactive windowed", true, false, false, {1, 1, 2}},
        {"active windowed", true, true, false, {1, 2, 3}},
        {"minimised", true, true, true, {0, 0, 0}},
        {"inactive full screen", false, false, false, {0, 0, 0}},
        {"active full screen", false, true, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDDrawForTesting();
        FakeClock clock(50000);
        ScopedClock scoped(clock);
        // Must precede the repeating CreateSurface fault, since Initialize needs to create its
        // surfaces first.
        auto app = Lose(c.windowed);
        // Every attempt fails, so that the display stays lost.
        FailDDrawCall("CreateSurface", DDERR_OUTOFMEMORY, FaultRepeat::Always);
        app->active = c.active;
        app->minimized = c.minimized;
        const int base = app->reinits;
        std::vector<int> attempts;
        // The steps add up to 0, 999 and 1000 ms. For the inactive window that gives 1 attempt,
        // still 1 a millisecond too early, then 2.
        for (uint64_t step : {0, 999, 1}) {
            clock.Advance(step);
            app->PresentFrame(nullptr);
            EXPECT_TRUE(app->displayLost);
            attempts.push_back(app->reinits - base);
        }
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_TRUE(m_boxes.boxes.empty());
    }
}

TEST_F(LostDisplayTest, AScreenThatShrankUnderTheWindowForcesFullScreen)
{
    auto app = Lose(true);
    app->active = true;
    // Exactly the window's size, which no longer counts as holding it, so the recovery goes to
    // full screen.
    SetDesktopForTesting(RECT{0, 0, 800, 600}, 800, 600);
    app->PresentFrame(nullptr);
    EXPECT_TRUE(app->forceFullScreen);
    EXPECT_FALSE(app->displayWindowed);
    EXPECT_TRUE(app->display->initialized);
}

// Popups and copies -----------------------------------------------------------------------------

TEST_F(DisplayModesTest, PopupsOverAFullScreenDisplay)
{
    auto app = MakeApp(false);
    app->Initialize();
    ASSERT_FALSE(app->displayWindowed);
    app->inputQueue.clear();

    app->EnterPopup();
    EXPECT_TRUE(app->inPopup);
    EXPECT_EQ(DDrawCallCount("FlipToGDISurface"), 1);
    // The same key message is sent again after the popup has been left, where it does reach the
    // queue.
    app->HandleWindowMessage(app->mainWindow, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(app->inputQueue.empty());

    Vivra::Widget popup;
    app->manager->popup = &popup;
    // Stands for a key and modifiers held down when the popup opened. Their release would go
    // unseen by the application, so LeavePopup must clear them.
    app->manager->keyStates[size_t('A')] = 1;
    app->ctrlDown = true;
    app->altDown = true;
    app->manager->calls.clear();
    app->LeavePopup();
    EXPECT_FALSE(app->inPopup);
    EXPECT_EQ(app->manager->keyStates[size_t('A')], 0);
    EXPECT_FALSE(app->ctrlDown);
    EXPECT_FALSE(app->altDown);
    EXPECT_EQ(app->manager->calls, std::vector<std::string>{"ReleaseHeldButtons"});
    // The widget is a local that dies before the application does, so the pointer must not outlive
    // this use. It also sets up the case without a popup.
    app->manager->popup = nullptr;

    // Without a popup widget the buttons stay held.
    app->EnterPopup();
    app->manager->calls.clear();
    app->LeavePopup();
    EXPECT_TRUE(app->manager->calls.empty());
    app->HandleWindowMessage(app->mainWindow, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(app->inputQueue.size(), 1u);
}

TEST_F(DisplayModesTest, NoPopupOverAWindow)
{
    auto app = MakeApp();
    app->Initialize();
    app->EnterPopup();
    // EnterPopup leaves the state alone for a windowed display, so the application goes on taking
    // input.
    EXPECT_FALSE(app->inPopup);
    EXPECT_EQ(DDrawCallCount("FlipToGDISurface"), 0);
}

TEST_F(DisplayModesTest, CopyImageCopiesExactlyThePixels)
{
    auto app = MakeApp();
    app->Initialize();
    Vivra::MemoryImage source(*app);
    std::vector<uint32_t> pixels(12);
    // Gives each pixel a different opaque grey, for example 0xFF555555 for index 5, so a pixel
    // copied from the wrong place shows up.
    for (uint32_t i = 0; i < 12; ++i)
        pixels[i] = 0xFF000000u | (i * 0x111111u);
    source.SetPixels(pixels.data(), 4, 3, false);

    struct Case {
        IntRect rect;
        int32_t width, height;
        std::vector<uint32_t> indices;  // of the source pixels, row by row
    };
    // The third and fourth numbers of a rectangle are width and height. In the four-pixel rows,
    // (1, 1, 2, 2) starts at 1 * 4 + 1 = 5 and gives 5, 6, 9, 10. (3, 2, 5, 5) keeps just pixel 2
    // * 4 + 3 = 11, and (-1, -1, 2, 2) keeps pixel 0.
    const Case cases[] = {
        {IntRect(0, 0, 4, 3), 4, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {IntRect(1, 1, 2, 2), 2, 2, {5, 6, 9, 10}},
        {IntRect(3, 2, 5, 5), 1, 1, {11}},  // cut to the image
        {IntRect(-1, -1, 2, 2), 1, 1, {0}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Vivra::DDImage> copy(app->CopyImage(&source, c.rect));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->display, app->display);
        // The size is asserted, not just expected, because the comparison below reads that many
        // pixels from the copy.
        ASSERT_EQ(copy->Width(), c.width);
        ASSERT_EQ(copy->Height(), c.height);
        std::vector<uint32_t> expected;
        for (uint32_t index : c.indices)
            expected.push_back(pixels[index]);
        EXPECT_EQ(std::vector<uint32_t>(copy->Pixels(), copy->Pixels() + expected.size()), expected);
    }
    // Without a rectangle the whole image is copied.
    std::unique_ptr<Vivra::DDImage> whole(app->CopyImage(&source));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(whole->Pixels(), whole->Pixels() + 12), pixels);
}

} // namespace

} // namespace display_modes_test
