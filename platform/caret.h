#pragma once
// The system caret: the one text cursor of the desktop, owned by a window.
// On a pen computer the on-screen keyboard follows it to where text goes. The
// stand-in keeps the caret's state and, with a display, hands its position to
// SDL as the text-input area (where an input method or an on-screen keyboard
// shows itself). Tests install a recorder that sees every call.
#include "platform/win32.h"

#include <functional>
#include <string>

namespace platform {

// Each answers false when there is no caret to act on (no window for
// CreateCaret).
bool CreateCaret(HWND owner, int width, int height);
bool SetCaretPos(int x, int y);
bool ShowCaret(HWND owner);
bool HideCaret(HWND owner);
bool DestroyCaret();

// For tests: every call as one line ("CreateCaret 2x20", "SetCaretPos 10,30",
// "ShowCaret", "HideCaret", "DestroyCaret"); an empty function stops recording.
void SetCaretRecorderForTesting(std::function<void(const std::string&)> recorder);

} // namespace platform
