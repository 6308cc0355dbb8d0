#pragma once
// Message boxes, the clipboard and the quit message.
//
// With a usable video driver a box is an SDL message box. Headless (the dummy
// or offscreen driver, no display) or when SDL refuses, the caption and the
// text go to stderr and the default button's answer is returned at once. A
// process-wide sink can replace both; tests install one with scripted answers
// so that no box ever waits.
#include "platform/win32.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// What a box shows: the texts in UTF-8, the MB_* type flags as given.
struct MessageBoxRequest {
    HWND owner = nullptr;
    std::string caption;
    std::string text;
    UINT type = MB_OK;
};

// Answers with an ID* value.
using MessageBoxSink = std::function<int(const MessageBoxRequest&)>;

// Installs sink (empty: the normal boxes again); answers the previous one.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

// Shows a box; the text and caption are UTF-16 (W) or windows-1251 (A). A null
// caption reads "Error", a null text "".
int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// The text with every line longer than columns characters (UTF-8 code
// points) broken at its last space within them, or at columns where it has
// none. An SDL box is as wide as its longest line, where a system box wraps
// its text: a box wider than the screen hides the start of every line.
std::string WrapMessageBoxText(std::string_view text, std::size_t columns);

// The answer of the default button of a box of this type (MB_DEFBUTTON2 or 3
// where the box has that button, else its first).
int DefaultMessageBoxAnswer(UINT type);

// The clipboard holds UTF-8; the A calls take and give windows-1251 text, and
// a character without a byte there reads back as '?'. Without video the text
// is kept in the process.
bool SetClipboardText(std::string_view text);
std::string GetClipboardText();
// UTF-8 text, as another program would put it there.
bool SetClipboardTextUtf8(std::string_view text);

// The quit message: PostQuitMessage queues a quit event with its exit code.
// TakePendingQuit removes a pending one (answering its code) so that it cannot
// close a box at once; RepostQuit puts it back afterwards.
void PostQuitMessage(int exit_code);
bool TakePendingQuit(int* exit_code);
void RepostQuit(int exit_code);

} // namespace platform
