/*
 * Shows message boxes through SDL, keeps clipboard text and carries the quit request, for callers
 * that use the Windows calls. Both box entry points turn their text into UTF-8 and meet in one
 * function, which asks an installed sink first, then SDL, and at last prints to stderr and gives
 * the default answer. The clipboard likewise falls back to a string in memory when there is no
 * video. One mutex guards the sink and that string; the quit code is atomic and travels beside an
 * SDL event.
 */
#include "platform/message_box.h"

#include "platform/sdl_video.h"
#include "platform/window_hooks.h"

#include "nelvo/codepage.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

namespace {

std::mutex g_message_box_lock;
MessageBoxSink g_sink;
std::string g_clipboard;     // UTF-8, used without video
std::atomic<int> g_quit_code{0};

struct Button {
    int id;
    const char* label;
};

// The order counts: the default button in the type is an index into this list. An unknown type
// gets a lone OK, so the list is never empty and callers may index it.
std::vector<Button> buttons_of(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "Try Again"}, {IDCONTINUE, "Continue"}};
    default:
        return {{IDOK, "OK"}};
    }
}

std::size_t default_index(UINT type, std::size_t count)
{
    // The default button is kept in bits 8 to 11: MB_DEFBUTTON2 is 0x100 and gives index 1. An
    // index past the end, as MB_DEFBUTTON3 on a Yes/No box, falls back to the first button.
    std::size_t index = (type & MB_DEFMASK) >> 8;
    return index < count ? index : 0;
}

// About 800 pixels of SDL's box font: the box fits the game's own screen.
constexpr std::size_t kBoxColumns = 100;

// UTF-8 bytes after the first of a character have the form 10xxxxxx. Counting only the others
// counts characters: an e with an acute accent is two bytes but one column.
bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

Uint32 sdl_icon(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

int show_sdl(const MessageBoxRequest& request, bool* shown)
{
    std::vector<Button> buttons = buttons_of(request.type);
    std::size_t preferred = default_index(request.type, buttons.size());
    std::vector<SDL_MessageBoxButtonData> data;
    bool has_cancel = false;
    for (const Button& button : buttons)
        has_cancel = has_cancel || button.id == IDCANCEL;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SDL_MessageBoxButtonData item{};
        if (i == preferred)
            item.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // Escape presses Cancel, or the only button of a box that has just one. A Yes/No box gets
        // no Escape button, since neither answer means backing out.
        if (buttons[i].id == IDCANCEL || (!has_cancel && buttons.size() == 1))
            item.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        item.buttonid = buttons[i].id;
        item.text = buttons[i].label;
        data.push_back(item);
    }
    SDL_MessageBoxData box{};
    box.flags = sdl_icon(request.type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    // Most callers name no owner; the box is still the game's window's
    // transient, or a window manager lets the game cover it.
    box.window = MessageBoxParent(request.owner);
    box.title = request.caption.c_str();
    // The SDL structure holds bare pointers, so this string, like the button data, must live until
    // SDL_ShowMessageBox returns.
    const std::string message = WrapMessageBoxText(request.text, kBoxColumns);
    box.message = message.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int pressed = -1;
    *shown = SDL_ShowMessageBox(&box, &pressed) == 0;
    // Without a Cancel button, closing the box counts as its default button, so the caller gets an
    // id that the box really offered.
    if (pressed < 0)   // closed without a button
        return has_cancel ? IDCANCEL : buttons[preferred].id;
    return pressed;
}

int show(const MessageBoxRequest& request)
{
    // The sink is copied and then called without the lock, so it may itself replace the sink or
    // use the clipboard without a deadlock.
    MessageBoxSink sink;
    {
        std::lock_guard<std::mutex> hold(g_message_box_lock);
        sink = g_sink;
    }
    if (sink)
        return sink(request);
    // On a display that has gone the box would be shown to no one, or on
    // whatever server took the display's name since.
    if (VideoAvailable() && !CheckDisplayConnection()) {
        bool shown = false;
        int answer = show_sdl(request, &shown);
        // The server may have ended while the box waited: what the caller
        // does next (often making a window or renderer) must know.
        CheckDisplayConnection();
        if (shown) {
            DropPressesMadeDuringBox();
            return answer;
        }
    }
    // Reached without video, with the display gone, or when SDL could not show the box. The text
    // still goes somewhere and the caller gets an answer without waiting.
    std::fprintf(stderr, "%s\n%s\n", request.caption.c_str(), request.text.c_str());
    std::fflush(stderr);
    return DefaultMessageBoxAnswer(request.type);
}

} // namespace

std::string WrapMessageBoxText(std::string_view text, std::size_t columns)
{
    // Zero means no wrapping; it must return before the division below.
    if (columns == 0)
        return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / columns + 1);
    std::size_t line_start = 0;   // in out
    std::size_t count = 0;        // characters since line_start
    std::size_t last_space = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            out += c;
            line_start = out.size();
            count = 0;
            last_space = std::string::npos;
            continue;
        }
        // A break is considered only before the first byte of a character, so a multi-byte
        // character is never split.
        if (!continuation_byte(c)) {
            if (count == columns) {
                // At 5 columns "ab cdef" becomes "ab" and "cdef": when e arrives the line is full,
                // and the space after ab turns into the break. A word without a space to break at
                // is cut, so "abcdefg" becomes "abcde" and "fg".
                if (last_space != std::string::npos) {
                    // The space becomes the break; what followed it starts the line.
                    out[last_space] = '\n';
                    line_start = last_space + 1;
                } else {
                    out += '\n';
                    line_start = out.size();
                }
                count = 0;
                // The characters already moved to the new line count towards it; in the example
                // above these are c and d, so e becomes the third. None of them is a space, as the
                // break was made at the last one.
                for (std::size_t j = line_start; j < out.size(); ++j)
                    count += continuation_byte(out[j]) ? 0 : 1;
                last_space = std::string::npos;
            }
            ++count;
            if (c == ' ')
                last_space = out.size();
        }
        out += c;
    }
    return out;
}

// Returns the former sink so that the caller can put it back; an empty sink restores the normal
// box.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink)
{
    std::lock_guard<std::mutex> hold(g_message_box_lock);
    MessageBoxSink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

int DefaultMessageBoxAnswer(UINT type)
{
    std::vector<Button> buttons = buttons_of(type);
    return buttons[default_index(type, buttons.size())].id;
}

int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type)
{
    MessageBoxRequest request;
    request.owner = owner;
    // Only a null caption becomes "Error"; an empty one stays empty.
    request.caption = caption ? nelvo::to_utf8(caption) : "Error";
    request.text = text ? nelvo::to_utf8(text) : "";
    request.type = type;
    return show(request);
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    MessageBoxRequest request;
    request.owner = owner;
    // Narrow text is widened first because the rest of the path, SDL included, takes UTF-8.
    request.caption = caption ? nelvo::to_utf8(nelvo::widen(caption)) : "Error";
    request.text = text ? nelvo::to_utf8(nelvo::widen(text)) : "";
    request.type = type;
    return show(request);
}

bool SetClipboardTextUtf8(std::string_view text)
{
    // The copy adds the closing zero that SDL needs and a string_view may lack. Text stored
    // without video stays in g_clipboard and is not handed to SDL later.
    if (VideoAvailable())
        return SDL_SetClipboardText(std::string(text).c_str()) == 0;
    std::lock_guard<std::mutex> hold(g_message_box_lock);
    g_clipboard.assign(text.data(), text.size());
    return true;
}

bool SetClipboardText(std::string_view text)
{
    return SetClipboardTextUtf8(nelvo::to_utf8(nelvo::widen(text)));
}

std::string GetClipboardText()
{
    std::string utf8;
    if (VideoAvailable()) {
        // SDL allocates the returned text, so it is copied and then released with SDL_free.
        char* held = SDL_GetClipboardText();
        if (held) {
            utf8 = held;
            SDL_free(held);
        }
    } else {
        std::lock_guard<std::mutex> hold(g_message_box_lock);
        utf8 = g_clipboard;
    }
    return nelvo::narrow(nelvo::from_utf8(utf8));
}

void PostQuitMessage(int exit_code)
{
    // The code is stored before the event is pushed, so whoever takes the event finds it. Before
    // events have started only the code is kept, and no quit is pending.
    g_quit_code.store(exit_code);
    if (!EventsStarted())
        return;
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

bool TakePendingQuit(int* exit_code)
{
    if (!EventsStarted())
        return false;
    SDL_Event event;
    // Removes one quit event and leaves other events queued. The code is the last one stored, not
    // one for each event: after posts of 1 and 2, both takes give 2.
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) <= 0)
        return false;
    if (exit_code)
        *exit_code = g_quit_code.load();
    return true;
}

void RepostQuit(int exit_code)
{
    PostQuitMessage(exit_code);
}

} // namespace platform
