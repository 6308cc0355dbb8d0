// The application's windows, its window procedure and the input queue.
//
// The procedure answers at once what must be answered at once (painting, the
// cursor, the background, system commands and shortcuts) and queues input
// and state changes; the main loop hands one queued message per step to
// DispatchQueuedMessage, which turns it into calls on the widget manager and
// the application.
#include "engine/app/VivraAppBase.h"

#include "engine/app/PointerMessages.h"
#include "engine/display/DDInterface.h"
#include "engine/util/TextUtil.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/debug.h"
#include "platform/single_instance.h"
#include "platform/time.h"
#include "platform/window.h"

#include <algorithm>

namespace Vivra {

using namespace platform;

namespace {

// Messages enter through one static procedure, which finds the application object in the window's
// user data and passes the call to its HandleWindowMessage. From there a message is answered on
// the spot, handed to the default processing, or stored by QueueWindowMessage and acted on later
// by DispatchQueuedMessage. Some state is therefore written at two moments: active and
// minimizeSeen change as the message arrives, while minimized, hasFocus and the widget manager's
// input follow when the queue is worked off. Timer ticks travel the same queue and drive the
// checks that no message announces, such as the pointer leaving the window.
constexpr char16_t kMainWindowClass[] = u"MainWindow";
constexpr char16_t kInvisibleWindowClass[] = u"InvisWindow";

// WM_SYSCHAR is left out on purpose: HandleWindowMessage answers it itself, so it never reaches
// the queue.
bool IsQueuedMessage(UINT message)
{
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_SYSCOLORCHANGE:
    case WM_ACTIVATEAPP:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEWHEEL:
        return true;
    default:
        return IsPointerMessage(message);
    }
}

// Decides what counts as user activity for lastInputTime. The range from WM_MOUSEMOVE to
// WM_MOUSEWHEEL takes in the moves, buttons and wheel that lie between them; timers, sizing and
// activation do not count.
bool IsInputMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYDOWN ||
           message == WM_SYSKEYUP || (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
}

} // namespace

LRESULT VivraWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer is stored only after CreateWindowExW returns and is zeroed before the main
    // window is destroyed, so messages sent during creation or that teardown find null here and
    // get the default processing.
    auto* app = reinterpret_cast<VivraAppBase*>(GetWindowLongPtrW(window, GWL_USERDATA));
    if (!app)
        return DefWindowProcW(window, message, wParam, lParam);
    return app->HandleWindowMessage(window, message, wParam, lParam);
}

// Windows ---------------------------------------------------------------------------------

void VivraAppBase::CreateWindowClasses()
{
    // This is not Windows 9x: the wide interface throughout.
    unicodeWindows = true;
    WNDCLASSW mainClass;
    mainClass.style = CS_DBLCLKS;
    mainClass.lpfnWndProc = &VivraWindowProc;
    mainClass.lpszClassName = kMainWindowClass;
    RegisterClassW(mainClass);   // a second application of the process finds it there
    WNDCLASSW invisibleClass;
    invisibleClass.lpfnWndProc = &VivraWindowProc;
    invisibleClass.lpszClassName = kInvisibleWindowClass;
    RegisterClassW(invisibleClass);

    // The invisible window is made once and kept. CreateMainWindowFrame comes through here each
    // time it remakes the main window, so a second call must not make another.
    if (invisibleWindow)
        return;
    invisibleWindow = CreateWindowExW(0, kInvisibleWindowClass, windowTitle, 0, 0, 0, 0, 0, nullptr);
    if (invisibleWindow)
        SetWindowLongPtrW(invisibleWindow, GWL_USERDATA, reinterpret_cast<std::intptr_t>(this));
}

// Replaces the main window, if there is one, with a new one that suits the current mode.
// Afterwards displayWindowed tells which kind was really made, which can differ from windowed
// because a demo playback gets a framed window in either case.
void VivraAppBase::CreateMainWindowFrame()
{
    if (mainWindow) {
        // Detached first, so that the messages DestroyWindow sends, WM_DESTROY among them, no
        // longer reach this object while it is between two windows.
        SetWindowLongPtrW(mainWindow, GWL_USERDATA, 0);
        DestroyWindow(mainWindow);
        mainWindow = nullptr;
        widgetManager->drawingImage = nullptr;
    }
    CreateWindowClasses();

    // Made for OpenGL only when the display draws in 3D, or the application
    // is about to ask for it: a software display's window then never loads
    // the OpenGL driver. Should a 3D device come to it later (a switch to
    // 3D, or the first start's 3D test when its child process cannot start),
    // SDL remakes the native window and the display hands the focus over.
    const ScopedWindowsForOpenGL madeForOpenGL((display && display->is3D) || AccelerationRequested());
    if (!windowed && !playingDemo) {
        mainWindow = CreateWindowExW(WS_EX_TOPMOST, kMainWindowClass, windowTitle, WS_POPUP | WS_VISIBLE, 0, 0,
                                     width, height, nullptr);
        displayWindowed = false;
    } else {
        const DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        RECT outer{0, 0, width, height};
        // Grows the client rectangle by caption and borders. With left = -3 and right = width + 3,
        // for example, outerWidth becomes width + 6; the placement below reckons with these outer
        // sizes.
        AdjustWindowRect(&outer, style, false);
        const int32_t outerWidth = outer.right - outer.left;
        const int32_t outerHeight = outer.bottom - outer.top;
        RECT work{};
        if (!GetWorkArea(&work))
            work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        const int32_t workWidth = work.right - work.left;
        const int32_t workHeight = work.bottom - work.top;
        // A preferredX of -1 means that no position has been remembered: the window is centred
        // across and set somewhat above the middle. With a work area 1040 high and an outer height
        // of 640, y is work.top + int(0.382 * 400) = work.top + 152.
        if (preferredX == -1) {
            mainWindow = CreateWindowExW(0, kMainWindowClass, windowTitle, style, 64, 64, width, height, nullptr);
            const int32_t x = work.left + (workWidth - outerWidth) / 2;
            const int32_t y = work.top + int32_t(0.382 * (workHeight - outerHeight));
            if (mainWindow)
                MoveWindow(mainWindow, x, y, width, height, false);
        } else {
            // A remembered position is pulled in to keep four pixels from the edges of the work
            // area. With a work area from 0 to 1920 and an outer width of 800, a preferredX of
            // 1500 would end at 2300, past 1916, so x becomes 1116.
            int32_t x = std::max(preferredX, work.left + 4);
            int32_t y = std::max(preferredY, work.top + 4);
            if (x + outerWidth >= work.right - 4)
                x = work.right - 4 - outerWidth;
            if (y + outerHeight >= work.bottom - 4)
                y = work.bottom - 4 - outerHeight;
            mainWindow = CreateWindowExW(0, kMainWindowClass, windowTitle, style, x, y, width, height, nullptr);
        }
        displayWindowed = true;
    }
    if (mainWindow)
        SetWindowLongPtrW(mainWindow, GWL_USERDATA, reinterpret_cast<std::intptr_t>(this));
}

// The procedure -------------------------------------------------------------------------

LRESULT VivraAppBase::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The screen saver filter goes first and can settle any message. When it returns true, nothing
    // below sees the message and its result is the answer.
    if (screenSaverMode) {
        LRESULT result = 0;
        if (FilterScreenSaverMessage(window, message, wParam, lParam, &result))
            return result;
    }
    switch (message) {
    case WM_DESTROY:
        OutputDebugStringA(FormatText("DESTROYED HWND: %d\r\n", WindowNumber(window)).c_str());
        break;
    case WM_ENABLE:
        windowDisabled = wParam == 0;
        break;
    case WM_PAINT:
        // Before start-up is complete, or during a crash, the default processing answers the paint
        // request and no frame is presented.
        if (initialized && !crashing) {
            // Nothing to validate: the frame is presented whole.
            if (running)
                PresentFrame(nullptr);
            return 0;
        }
        break;
    // Answering 0 refuses to restore the minimized window for as long as updates are not allowed.
    case WM_QUERYOPEN:
        if (!UpdatesAllowed())
            return 0;
        break;
    case WM_ERASEBKGND:
        // Nonzero tells the system that the background is done, so it does not fill the window
        // between two frames.
        return 1;
    case WM_ENDSESSION:
        sessionEnded = true;
        Terminate();
        break;
    case WM_SETCURSOR:
        if (!crashing)
            RefreshCursor();
        // Nonzero ends the processing here; the default would put the class cursor in place of the
        // one just set.
        return 1;
    case WM_NCLBUTTONDOWN: {
        // The default processing returns only when a title-bar drag ends:
        // the time it took is not game time.
        const LRESULT result = DefaultWindowProcessing(window, message, wParam, lParam);
        ResetTime();
        return result;
    }
    case WM_SYSCHAR:
        // Alt+Enter and Alt+R are shortcuts, not characters for the menu.
        if (IsAltShortcutKey(int(wParam)))
            return 0;
        break;
    case WM_SYSCOMMAND: {
        // The system uses the low four bits of the command for itself, so they are masked off
        // before comparing: 0xF012 is compared as 0xF010.
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_MONITORPOWER) {
            monitorPowerTime = GetTickCount();
            // Returning 0 keeps the command from the default processing, so the monitor stays on
            // while loading is under way. The screen saver is held off in the same way, and also
            // whenever the display is full screen.
            if (!loadingCompletionHandled)
                return 0;
        } else if (command == SC_SCREENSAVE) {
            if (!loadingCompletionHandled || !displayWindowed)
                return 0;
        }
        break;
    }
    case WM_ACTIVATEAPP:
        // Set on arrival, ahead of the queue. OnActivationChanged later reads active as it stands
        // by then, not the wParam of the queued message, so two quick changes end in the latest
        // state.
        if (window == mainWindow && !playingDemo)
            active = wParam != 0;
        return QueueWindowMessage(window, message, wParam, lParam);
    default:
        if (IsQueuedMessage(message))
            return QueueWindowMessage(window, message, wParam, lParam);
        break;
    }
    return DefaultWindowProcessing(window, message, wParam, lParam);
}

// Appends the message to inputQueue unless it is redundant, then still gives the system its
// answer. Whether a message was appended does not affect the switch at the end.
LRESULT VivraAppBase::QueueWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // While a popup is open nothing is queued, and the key tracking below is passed over as well.
    if (inPopup)
        return DefaultWindowProcessing(window, message, wParam, lParam);

    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool keyUp = message == WM_KEYUP || message == WM_SYSKEYUP;
    if (keyDown || keyUp) {
        // Updated before the hook runs, so OnRawKeyDown sees Ctrl or Alt as held already on the
        // press of that very key. A hook that returns true swallows the key: it is neither queued
        // nor given to the default processing.
        if (wParam == VK_CONTROL)
            ctrlDown = keyDown;
        else if (wParam == VK_MENU)
            altDown = keyDown;
        if (keyDown && OnRawKeyDown(int(wParam), ctrlDown, altDown))
            return 0;
    }
    if (playingDemo && !demoDialogOpen) {
        // During playback the queue carries recorded input; these are the
        // only ways live keys reach the application.
        if (message == WM_CHAR)
            OnPlaybackChar(wParam);
        else if (message == WM_KEYDOWN)
            OnDebugKey(int(wParam));
    }

    bool append = true;
    if (!inputQueue.empty()) {
        const UINT last = inputQueue.back().message;
        // A close seals the queue.
        if (last == WM_CLOSE)
            append = false;
        else if (message == WM_TIMER && last == WM_TIMER)
            append = false;
    }
    // One waiting entry of either kind is enough, wherever it stands in the queue, because
    // DispatchQueuedMessage treats both alike.
    if (append && (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE)) {
        append = std::none_of(inputQueue.begin(), inputQueue.end(), [](const MSG& queued) {
            return queued.message == WM_SYSCOLORCHANGE || queued.message == WM_DISPLAYCHANGE;
        });
    }
    if (append) {
        MSG queued{};
        queued.hwnd = window;
        queued.message = message;
        queued.wParam = wParam;
        queued.lParam = lParam;
        queued.time = GetTickCount();
        inputQueue.push_back(queued);
    }

    switch (message) {
    case WM_SIZE:
        // Noted at once, while minimized changes only when the queued WM_SIZE is dispatched.
        minimizeSeen = wParam == SIZE_MINIMIZED;
        break;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes; no other Alt key reaches the system menu.
        if (wParam != VK_F4)
            return 0;
        break;
    case WM_CLOSE:
        OnCloseMessage();
        // The default processing would destroy the window right here. Instead the queued WM_CLOSE
        // leads to Terminate once the main loop reaches it.
        return 0;
    default:
        break;
    }
    return DefaultWindowProcessing(window, message, wParam, lParam);
}

// The common way out for messages that are not settled elsewhere. A notifyMessage of 0 means that
// none is set, and then nothing is taken for an activation request.
LRESULT VivraAppBase::DefaultWindowProcessing(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == mainWindow && notifyMessage != 0 && message == notifyMessage) {
        OnActivateRequest(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void VivraAppBase::PumpWindowMessages()
{
    ++inputReads;
    if (m_instance && mainWindow && notifyMessage != 0) {
        // Each pending activation becomes a posted message, which the loop below picks up and the
        // window procedure carries to OnActivateRequest. The wParam of 0 is what that method asks
        // for.
        for (int count = m_instance->PollActivation(); count > 0; --count)
            PostMessageW(mainWindow, notifyMessage, 0, 0);
    }
    MSG message{};
    // shutDown is tested before every message, because a handler may set it; what is still waiting
    // then stays unread.
    while (!shutDown.load() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Turns key messages into WM_CHAR, on which HandleChar depends.
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    PublishPointerPosition();
}

// Dispatch ----------------------------------------------------------------------------

void VivraAppBase::OnActivationChanged()
{
    UpdateFocusState();
    if (active && !displayWindowed)
        widgetManager->FlagTreeRedraw();
    // Losing activation while a launch is pending is taken as the browser having come to the
    // front, without waiting for OnTimerTick to judge it.
    if (browserLaunchPending && !active)
        OnBrowserLaunched(browserUrl);
}

void VivraAppBase::DispatchQueuedMessage(const MSG& message)
{
    // The time of the last tick is used, not that of the message, so lastInputTime is only as fine
    // as the timer.
    if (IsInputMessage(message.message))
        lastInputTime = timerTime;

    switch (message.message) {
    case WM_MOVE:
        if (message.hwnd == mainWindow && displayWindowed) {
            WINDOWPLACEMENT placement;
            // Only a normally shown window updates the remembered position; the place of a
            // minimized or maximized one must not become the next start's position.
            if (GetWindowPlacement(mainWindow, &placement) &&
                (placement.showCmd == UINT(SW_SHOWNORMAL) || placement.showCmd == UINT(SW_SHOW))) {
                preferredX = placement.rcNormalPosition.left;
                preferredY = placement.rcNormalPosition.top;
            }
        }
        break;
    case WM_SIZE:
        if (message.hwnd == mainWindow && !shutDown.load()) {
            const bool nowMinimized = message.wParam == SIZE_MINIMIZED;
            // Muting and redrawing happen only on a real change; a plain resize leaves both alone.
            if (nowMinimized != minimized) {
                minimized = nowMinimized;
                if (minimized) {
                    if (muteOnFocusLoss)
                        Mute(true);
                } else {
                    if (muteOnFocusLoss)
                        Unmute(true);
                    widgetManager->FlagTreeRedraw();
                }
            }
            // Has to come after minimized is updated, since the focus is worked out from it.
            UpdateFocusState();
            // Maximizing the framed window is taken as a request for full screen.
            if (message.wParam == SIZE_MAXIMIZED)
                ChangeDisplayModeWindowed(false);
        }
        break;
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
        widgetManager->PropagateSystemColours();
        widgetManager->FlagTreeRedraw();
        break;
    case WM_ACTIVATEAPP:
        if (message.hwnd == mainWindow && !crashing && !shutDown.load())
            OnActivationChanged();
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const int key = int(message.wParam);
        if (key == int(VK_RETURN) && message.message == WM_SYSKEYDOWN && !forceFullScreen && !fullScreenFailed) {
            ChangeDisplayModeWindowed(!windowed);
            // Keeps Alt from counting as held after the switch, should its release never arrive.
            ResetKeyStates();
            break;
        }
        // The press that toggles the keys is not used up: it goes on to OnDebugKey if they are now
        // on, and otherwise to the widgets.
        if (key == 'D' && widgetManager->keyStates[VK_CONTROL] && widgetManager->keyStates[VK_MENU] &&
            DeveloperToolsAllowed()) {
            // The system's click sound that went with it has no counterpart.
            developerKeysOn = !developerKeysOn;
        }
        if (developerKeysOn && OnDebugKey(key))
            break;
        widgetManager->HandleKeyDown(key);
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        widgetManager->HandleKeyUp(int(message.wParam));
        break;
    case WM_CHAR:
        widgetManager->HandleChar(char16_t(message.wParam));
        break;
    case WM_TIMER:
        if (!crashing && running)
            OnTimerTick();
        break;
    case WM_MOUSEWHEEL:
        // Converts the delta to whole notches with their sign: 240 gives 2 and -120 gives -1.
        widgetManager->HandleWheel(int8_t(GetWheelDeltaWParam(message.wParam) / WHEEL_DELTA));
        break;
    case WM_CLOSE:
        demoClosedByUser = true;
        Terminate();
        break;
    default:
        if (IsPointerMessage(message.message) && !crashing)
            DispatchPointerMessage(message);
        break;
    }
}

void VivraAppBase::DispatchPointerMessage(const MSG& message)
{
    int32_t x = GetXLParam(message.lParam);
    int32_t y = GetYLParam(message.lParam);
    widgetManager->MapPointerToLogical(x, y);
    // Every pointer message, a press or release included, first moves the pointer, so the widget
    // manager knows the position before it handles the button.
    widgetManager->HandlePointerMove(x, y);
    if (!pointerInside) {
        pointerInside = true;
        RecordPointerPresence(true);
        RefreshCursor();
    }

    // The click code carries button and count: 1 and 2 for a single and double left click, -1 and
    // -2 for the right button, 3 for the middle one.
    const auto press = [&](int32_t clickCode) {
        SetCapture(mainWindow);
        widgetManager->HandlePointerDown(x, y, clickCode);
    };
    // The capture stays while any other button is still held.
    const auto release = [&](uint32_t bit, int32_t clickCode) {
        // The button being released is masked out, because HandlePointerUp has not run yet. With
        // left and right held (3), releasing left leaves 3 & ~1 = 2 and the capture stays;
        // releasing right from 2 leaves 0 and ends it.
        if ((widgetManager->heldButtons & ~bit) == 0)
            ReleaseCapture();
        widgetManager->HandlePointerUp(x, y, clickCode);
    };
    switch (message.message) {
    case WM_LBUTTONDOWN: press(1); break;
    case WM_LBUTTONDBLCLK: press(2); break;
    case WM_RBUTTONDOWN: press(-1); break;
    case WM_RBUTTONDBLCLK: press(-2); break;
    case WM_MBUTTONDOWN: press(3); break;
    case WM_LBUTTONUP: release(1, 1); break;
    case WM_RBUTTONUP: release(2, -1); break;
    case WM_MBUTTONUP: release(4, 3); break;
    default: break;
    }
}

// Keeps timerTime and activityStart up to date, and with them judges a pending browser launch.
void VivraAppBase::OnTimerTick()
{
    const uint32_t now = timeGetTime();
    // A gap in the ticks means the program was held up (a drag, a box, a
    // slow load): activity starts again from here.
    if (TickDifference(now, timerTime) > 500)
        activityStart = now;
    timerTime = now;

    // A browser that opened takes the focus away; one that did not leaves
    // the game active. Either is judged only once the game has run
    // undisturbed for five seconds.
    if (browserLaunchPending && TickDifference(now, activityStart) > 5000) {
        const uint32_t sinceLaunch = TickDifference(now, browserLaunchTime);
        // Between the two limits an active game just waits. At 9000 ms an inactive game counts as
        // launched; at 10000 ms an active one is left for later ticks, and past 12000 ms it counts
        // as failed.
        if (sinceLaunch > 8000 && !active)
            OnBrowserLaunched(browserUrl);
        else if (sinceLaunch > 12000 && active)
            OnBrowserLaunchFailed(browserUrl);
    }
    UpdatePointerPresence();
}

// Finds out by polling whether the pointer is over the client area, since a window without the
// capture gets no pointer messages once the pointer has left it.
void VivraAppBase::UpdatePointerPresence()
{
    if (!mainWindow)
        return;
    const int32_t clientWidth = display && display->width > 0 ? display->width : width;
    const int32_t clientHeight = display && display->height > 0 ? display->height : height;
    POINT origin{0, 0};
    ClientToScreen(mainWindow, &origin);
    POINT cursor{};
    GetCursorPos(&cursor);
    // The window test excludes places covered by another window, the bounds exclude the title bar
    // and borders. Right and bottom edges lie outside: with origin.x 100 and a width of 800, 899
    // is inside and 900 is not.
    const bool inside = WindowFromPoint(cursor) == mainWindow && cursor.x >= origin.x &&
                        cursor.x < origin.x + clientWidth && cursor.y >= origin.y &&
                        cursor.y < origin.y + clientHeight;
    if (inside == pointerInside)
        return;
    RecordPointerPresence(inside);
    if (!inside)
        widgetManager->HandlePointerExit();
    pointerInside = inside;
    RefreshCursor();
}

// Keys and focus ------------------------------------------------------------------------

bool VivraAppBase::IsAltShortcutKey(int character)
{
    // Folds capitals first, so Alt+R matches with Shift or Caps Lock too; 13 is the character of
    // the Enter key.
    const int lower = (character >= 'A' && character <= 'Z') ? character + ('a' - 'A') : character;
    return lower == 13 || lower == 'r';
}

// False lets QueueWindowMessage carry on with the key as usual.
bool VivraAppBase::OnRawKeyDown(int, bool, bool) { return false; }
void VivraAppBase::OnCloseMessage() {}

// Held keys are recorded twice, in the widget manager's table and in the two flags that
// QueueWindowMessage keeps; both are cleared together so that they agree.
void VivraAppBase::ResetKeyStates()
{
    std::fill(widgetManager->keyStates, widgetManager->keyStates + WidgetManager::kKeyCount, 0);
    ctrlDown = false;
    altDown = false;
}

// Focus means active and not minimized. Activation and size changes both end up here, and the
// early return makes the gain and loss steps run once per change, however many messages report it.
void VivraAppBase::UpdateFocusState()
{
    const bool focus = active && !minimized;
    if (focus == hasFocus)
        return;
    // Stored before the callbacks, so a nested call from one of them finds no change and returns.
    hasFocus = focus;
    if (focus) {
        if (muteOnFocusLoss)
            Unmute(true);
        widgetManager->OnAppFocusGained();
        OnFocusGained();
    } else {
        if (muteOnFocusLoss)
            Mute(true);
        widgetManager->OnAppFocusLost();
        OnFocusLost();
        // Button releases may go to another window from now on, so the capture and the held
        // buttons are given up here instead of waiting for them.
        ReleaseCapture();
        widgetManager->ReleaseHeldButtons();
    }
}

void VivraAppBase::OnActivateRequest(WPARAM wParam, LPARAM)
{
    if (wParam != 0 || !mainWindow)
        return;
    // A minimized window is restored first; bringing it to the foreground alone would leave it an
    // icon.
    if (IsIconic(mainWindow))
        ShowWindow(mainWindow, SW_RESTORE);
    SetForegroundWindow(mainWindow);
}

} // namespace Vivra
