#pragma once
// What the window layer tells the other stand-ins of the platform layer (the
// DirectDraw surfaces' presenter): the SDL window behind a handle, and four
// moments. Not for the engine: only platform code includes SDL.
#include "platform/win32.h"

struct SDL_Window;

namespace platform {

// The SDL window of a window of ours; null for a window without one and for
// a handle that is gone.
SDL_Window* SdlWindowOf(HWND window);

// The window a message box is shown over: owner when it is on screen, else
// the window with the keyboard focus, else the newest window on screen; null
// when none is (hidden and minimised windows do not count). A box given it
// is the window's transient, which a window manager keeps above it: a box of
// nobody's sinks behind a full-screen game at the player's first click on
// the game, and waits there unseen while the game no longer answers.
SDL_Window* MessageBoxParent(HWND owner);

// A box has been answered: the presses and wheel turns that reached the
// windows while it was up (a player clicking beside it) are dropped at the
// next pump, as a window a box disables gets none; had they stayed, the game
// would act on a click made before the box was answered. Any thread.
void DropPressesMadeDuringBox();

// Full screen, a window shows a display mode scaled to the desktop; its client
// area is then the mode's width and height, as on a monitor switched to that
// mode (the pointer's client positions are the mode's pixels already). What
// draws in it sizes itself by the client area: the desktop's size there cut
// a mode larger than the desktop down to a corner. 0 x 0 gives the window its
// own size back.
void SetWindowModeSize(HWND window, int width, int height);

struct WindowHooks {
    // At the start of every PeekMessageW, on the pumping thread, before the
    // window layer takes its lock.
    void (*beforePump)() = nullptr;
    // SDL reported that the renderer's targets or device were reset. Called
    // with the window layer's lock held: it may only set a flag.
    void (*rendererReset)() = nullptr;
    // A window (null: every window) is about to lose its SDL window. Called
    // without the window layer's lock.
    void (*windowGoing)(HWND window) = nullptr;
    // A window must be drawn again (it was uncovered). Called with the
    // window layer's lock held: it may only set a flag.
    void (*windowExposed)(HWND window) = nullptr;
};

// Installs the hooks (one set per process); answers the previous set.
WindowHooks SetWindowHooks(const WindowHooks& hooks);

} // namespace platform
