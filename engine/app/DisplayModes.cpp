// Display modes: making the display after the window, switching between
// windowed and full screen and between software and accelerated drawing,
// bringing a lost display back, system popups over a full-screen display and
// copies of images onto the display.
//
// Requested mode (windowed) and actual mode (display windowed) are kept
// apart. Force full screen and full screen failed only ever go from false to
// true within a run; they make the mode switches fall back instead of trying
// a mode that cannot work.
#include "engine/app/VivraAppBase.h"

#include "engine/display/D3DTester.h"
#include "engine/display/DDInterface.h"
#include "engine/images/DDImage.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/TextUtil.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/time.h"
#include "platform/window.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Vivra {

using namespace platform;

namespace {

constexpr WPARAM kFrameTimerId = 100;

} // namespace

// The display part of the main window -----------------------------------------------------------

void VivraAppBase::CreateMainWindow()
{
    // The stored choice is read before the window is made: the window is
    // made for OpenGL only when the display will draw in 3D.
    if (!display) {
        display = new DDInterface(this);
        bool stored = false;
        if (RegistryReadBool("Is3D", &stored)) {
            // A stored choice replaces the automatic decision, but the 3D
            // test still runs to check it.
            if (decideAccelerationAutomatically) {
                decideAccelerationAutomatically = false;
                run3DTest = true;
            }
            if (stored)
                run3DTest = true;
            display->is3D = stored;
        }
    }
    CreateMainWindowFrame();

    const int32_t result = ReinitDisplay();
    if (display->d3dTester && display->d3dTester->firstTest)
        RegistryErase(u"Is3D");

    if (displayWindowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        // The desktop's depth does not suit a window: full screen picks its
        // own, unless it failed already.
        if (fullScreenFailed) {
            ShowFatalW(GetString("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
            ExitWithCode(1);
        }
        forceFullScreen = true;
        ChangeDisplayModeWindowed(false);
        return;
    }
    if (!displayWindowed &&
        (result == DDInterface::RESULT_EXCLUSIVE_FAIL || result == DDInterface::RESULT_DISPCHANGE_FAIL)) {
        fullScreenFailed = true;
        ChangeDisplayModeWindowed(true);
    } else if (result == DDInterface::RESULT_UNKNOWN) {
        SetAcceleration(false, true);
        return;
    } else if (result != DDInterface::RESULT_OK) {
        if (display->is3D) {
            SetAcceleration(false, true);
            return;
        }
        ShowFatalW(GetString("FAILED_INIT_DIRECTDRAW", u"Failed to initialize DirectDraw: ") +
                   ToWide(DDInterface::ResultToString(result) + " " + display->errorText));
        ExitWithCode(1);
    }

    bool wasActive = active;
    // While a demo plays, activation comes only from its records.
    if (!playingDemo)
        active = mainWindow != nullptr && GetActiveWindow() == mainWindow;
    minimizeSeen = false;
    if (minimized) {
        if (muteOnFocusLoss)
            Unmute(true);
        wasActive = active;
        minimized = false;
        UpdateFocusState();
    }
    if (active != wasActive)
        UpdateFocusState();

    RestoreAllImages();
    widgetManager->drawingImage = display->GetScreenImage();
    widgetManager->FlagTreeRedraw();
    if (mainWindow)
        SetTimer(mainWindow, kFrameTimerId, UINT(std::max(frameTime, 1)));
}

int32_t VivraAppBase::ReinitDisplay()
{
    BeforeDisplayReinit();
    DropAllImageNativeData();
    const int32_t result = display->Init(mainWindow, displayWindowed);
    refreshRate = display->refreshRate;
    RecordDisplayMode();
    if (result != DDInterface::RESULT_OK)
        return result;
    // The draw buffer centred in the logical screen; pointer positions come
    // from where the display puts the frame in the window.
    presentationRect = IntRect((width - display->width) / 2, (height - display->height) / 2, display->width,
                               display->height);
    widgetManager->SetPointerMapping(presentationRect, display->presentationRect);
    AfterDisplayReinit();
    return DDInterface::RESULT_OK;
}

void VivraAppBase::SetAcceleration(bool accelerated, bool applyNow)
{
    if (!display || display->is3D == accelerated)
        return;
    accelerationSwitched = true;
    display->is3D = accelerated;
    if (!applyNow)
        return;
    const int32_t result = ReinitDisplay();
    if (result != DDInterface::RESULT_OK) {
        if (accelerated) {
            SetAcceleration(false, true);
            return;
        }
        ShowFatalW(GetString("FAILED_INIT_DIRECTDRAW", u"Failed to initialize DirectDraw: ") +
                   ToWide(DDInterface::ResultToString(result) + " " + display->errorText));
        ExitWithCode(1);
    }
    RestoreAllImages();
    widgetManager->drawingImage = display->GetScreenImage();
    widgetManager->FlagTreeRedraw();
}

void VivraAppBase::ChangeDisplayMode(bool wantWindowed, bool accelerated, bool force)
{
    const bool w = forceFullScreen ? false : wantWindowed;
    if (w == windowed && !force) {
        SetAcceleration(accelerated, true);
        return;
    }
    SetAcceleration(accelerated, false);
    windowed = w;
    CreateMainWindow();
    if (!browserLaunchPending && mainWindow) {
        ShowWindow(mainWindow, SW_SHOWNORMAL);
        SetForegroundWindow(mainWindow);
        ShowWindow(mainWindow, SW_SHOWNOACTIVATE);
    }
    if (soundManager)
        soundManager->AttachWindow(mainWindow, windowed);
    presentResetTime = timeGetTime();
}

void VivraAppBase::ChangeDisplayModeWindowed(bool wantWindowed)
{
    ChangeDisplayMode(wantWindowed, Is3DActive(), false);
}

void VivraAppBase::RecreateDisplay() { ChangeDisplayMode(windowed, Is3DActive(), true); }

void VivraAppBase::SetAlternateDrawTarget(bool alternate)
{
    if (alternate == alternateDrawTarget)
        return;
    alternateDrawTarget = alternate;
    if (!display)
        return;
    display->SetAlternateDrawTarget(alternate);
    widgetManager->drawingImage = display->GetScreenImage();
    widgetManager->FlagTreeRedraw();
}

bool VivraAppBase::IsAccelerationUsable() const
{
    return display && display->d3dTester && display->d3dTester->failureReason.empty();
}

void VivraAppBase::ApplyWindowFitRule()
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const bool tooSmall = (screenWidth > 0 && width >= screenWidth) || (screenHeight > 0 && height >= screenHeight);
    // Starting full screen does not exempt it: a later switch to a window
    // (the options, Alt+Enter) would give one whose bottom buttons lie off
    // the screen, out of the player's reach.
    if (tooSmall) {
        windowed = false;
        forceFullScreen = true;
    }
}

// The lost display ----------------------------------------------------------------------------------

void VivraAppBase::RestoreLostDisplay()
{
    widgetManager->drawingImage = nullptr;

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const bool tooSmall = (screenWidth > 0 && width >= screenWidth) || (screenHeight > 0 && height >= screenHeight);
    if (windowed && tooSmall) {
        // The desktop shrank under the window.
        if (fullScreenFailed) {
            ShowFatalW(GetString("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
            Terminate();
        } else {
            forceFullScreen = true;
            ChangeDisplayModeWindowed(false);
        }
        return;
    }

    const int32_t result = ReinitDisplay();
    if (windowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        // Switching to full screen behind the player's back only while the
        // game is in front; otherwise the next attempt decides.
        if (active) {
            forceFullScreen = true;
            ChangeDisplayModeWindowed(false);
        }
        return;
    }
    if (result == DDInterface::RESULT_UNKNOWN) {
        SetAcceleration(false, true);
        return;
    }
    if (result != DDInterface::RESULT_OK)
        return;
    RestoreAllImages();
    widgetManager->drawingImage = display->GetScreenImage();
    widgetManager->FlagTreeRedraw();
    presentResetTime = timeGetTime();
}

// Popups ---------------------------------------------------------------------------------------------

void VivraAppBase::EnterPopup()
{
    if (!display || displayWindowed || !display->HasDirectDraw())
        return;
    {
        std::lock_guard<CriticalLock> guard(display->lock);
        if (display->directDraw)
            display->directDraw->FlipToGDISurface();
    }
    inPopup = true;
}

void VivraAppBase::LeavePopup()
{
    if (!displayWindowed)
        inPopup = false;
    ResetTime();
    ResetKeyStates();
    if (widgetManager->popup) {
        widgetManager->ReleaseHeldButtons();
        ReleaseCapture();
    }
}

// Copies of images --------------------------------------------------------------------------------------

DDImage* VivraAppBase::CopyImage(MemoryImage* image)
{
    if (!image)
        return nullptr;
    return CopyImage(image, IntRect(0, 0, image->Width(), image->Height()));
}

DDImage* VivraAppBase::CopyImage(MemoryImage* image, const IntRect& rect)
{
    if (!display || !image)
        return nullptr;
    // Only the part of the rectangle inside the image is copied.
    const int64_t left = std::max<int64_t>(rect.x, 0);
    const int64_t top = std::max<int64_t>(rect.y, 0);
    const int64_t right = std::min<int64_t>(int64_t(rect.x) + rect.width, image->Width());
    const int64_t bottom = std::min<int64_t>(int64_t(rect.y) + rect.height, image->Height());
    const uint32_t* source = image->Pixels();
    if (!source)
        return nullptr;
    const int32_t copyWidth = int32_t(std::max<int64_t>(right - left, 0));
    const int32_t copyHeight = int32_t(std::max<int64_t>(bottom - top, 0));
    std::vector<uint32_t> pixels(size_t(copyWidth) * size_t(copyHeight));
    for (int32_t y = 0; y < copyHeight; ++y) {
        const uint32_t* row = source + (size_t(top) + size_t(y)) * size_t(image->Width()) + size_t(left);
        std::copy(row, row + copyWidth, pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(copyWidth)));
    }
    auto* copy = new DDImage(display);
    copy->SetPixels(pixels.data(), copyWidth, copyHeight, true);
    return copy;
}

// Screen-saver mode --------------------------------------------------------------------------------------
// Run as a screen saver, the program ends on the first real sign of the
// user: a key, a button, a deactivation, or a pointer that keeps moving (a
// few small moves are forgiven, since a pointer can drift). No password is
// ever asked: locking the screen is the desktop's own business.

bool VivraAppBase::FilterScreenSaverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            LRESULT* result)
{
    if (m_saverClosing)
        return false;
    if (!m_saverStarted) {
        // The first message is the window's creation: where the pointer is
        // then is where it rests.
        m_saverStarted = true;
        GetCursorPos(&m_saverPoint);
    }
    if (message == WM_SYSCOMMAND) {
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_CLOSE || command == SC_NEXTWINDOW || command == SC_PREVWINDOW ||
            command == SC_SCREENSAVE) {
            *result = 0;
            return true;
        }
        return false;
    }
    if (window != mainWindow)
        return false;

    // Shortly after the monitor was switched off or on, the desktop's own
    // moves and activations are not the user's.
    const bool inGrace = monitorPowerTime != 0 && TickDifference(GetTickCount(), monitorPowerTime) < 1000;
    bool close = false;
    switch (message) {
    case WM_MOUSEMOVE: {
        POINT point{GetXLParam(lParam), GetYLParam(lParam)};
        ClientToScreen(window, &point);
        if (point.x == m_saverPoint.x && point.y == m_saverPoint.y)
            return false;
        m_saverPoint = point;
        if (++m_saverMoves < 4) {
            *result = 0;
            return true;
        }
        close = !inGrace;
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        close = true;
        break;
    case WM_CLOSE:
        close = !inGrace;
        break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        close = wParam == 0 && !inGrace;
        break;
    default:
        break;
    }
    if (close) {
        m_saverClosing = true;
        PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    }
    return false;
}

} // namespace Vivra
