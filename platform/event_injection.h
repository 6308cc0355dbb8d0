#pragma once
// Tests: the user's input as SDL would deliver it. Each call pushes events
// into SDL's queue for a window of ours (null: the main window); the next
// PeekMessageW translates them like any others, so the modifier keys, the
// buttons and the pointer that the pump tracks change just as with real
// devices. Every call answers false when the events cannot be queued (no
// video, or a window without an SDL window).
//
//     platform::InjectPointerButton(window, 1, true, 120, 80);
//     platform::InjectPointerButton(window, 1, false, 120, 80);
//     platform::InjectText(window, "Ann");
//     platform::InjectKey(window, VK_RETURN, true);
#include "platform/win32.h"

#include <string>

namespace platform {

// x and y are client coordinates of the window.
bool InjectPointerMove(HWND window, int x, int y);
// button: 1 left, 2 middle, 3 right; clicks counts a double click as 2.
bool InjectPointerButton(HWND window, int button, bool down, int x, int y, int clicks = 1);
// The key that the key table turns into virtualKey (the main block's keys
// before the keypad's), with no modifiers in the event itself; false for a
// code no key gives.
bool InjectKey(HWND window, UINT virtualKey, bool down);
// Text input in UTF-8, split into as many events as SDL's text field needs
// (never inside a character).
bool InjectText(HWND window, const std::string& utf8);

} // namespace platform
