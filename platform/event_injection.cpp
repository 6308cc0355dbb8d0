#include "platform/event_injection.h"

#include "platform/sdl_video.h"
#include "platform/window.h"
#include "platform/window_state.h"

#include <SDL.h>

#include <cstring>

namespace platform {

namespace {

// The SDL window id events for window carry; 0 (the main window) for null.
// False when the window has no SDL window or events are not running.
bool target(HWND window, Uint32* id)
{
    if (!EventsStarted())
        return false;
    *id = window ? SdlWindowId(window) : 0;
    return window == nullptr || *id != 0;
}

bool push(SDL_Event& e) { return SDL_PushEvent(&e) == 1; }

// The first scancode whose key-down the key table reads as virtualKey, with
// Num Lock off and then on (the keypad's digits need it).
bool find_key(UINT virtualKey, SDL_Keysym* found)
{
    for (Uint16 mod : {Uint16(KMOD_NONE), Uint16(KMOD_NUM)}) {
        for (int code = 1; code < SDL_NUM_SCANCODES; ++code) {
            SDL_Keysym key{};
            key.scancode = SDL_Scancode(code);
            key.sym = SDL_GetKeyFromScancode(key.scancode);
            if (key.sym == SDLK_UNKNOWN)
                key.sym = SDL_SCANCODE_TO_KEYCODE(key.scancode);
            key.mod = mod;
            if (window_detail::virtual_key(key) == virtualKey) {
                *found = key;
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool InjectPointerMove(HWND window, int x, int y)
{
    SDL_Event e{};
    if (!target(window, &e.motion.windowID))
        return false;
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return push(e);
}

bool InjectPointerButton(HWND window, int button, bool down, int x, int y, int clicks)
{
    SDL_Event e{};
    if (!target(window, &e.button.windowID) || button < 1 || button > 3)
        return false;
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    // SDL numbers the middle button 2 and the right one 3, as here.
    e.button.button = Uint8(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = Uint8(clicks < 1 ? 1 : clicks > 255 ? 255 : clicks);
    e.button.x = x;
    e.button.y = y;
    return push(e);
}

bool InjectKey(HWND window, UINT virtualKey, bool down)
{
    SDL_Event e{};
    if (!target(window, &e.key.windowID) || !find_key(virtualKey, &e.key.keysym))
        return false;
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    return push(e);
}

bool InjectText(HWND window, const std::string& utf8)
{
    Uint32 id = 0;
    if (!target(window, &id))
        return false;
    constexpr std::size_t room = sizeof(SDL_TextInputEvent::text) - 1;
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = start + room < utf8.size() ? start + room : utf8.size();
        // Back off to the start of a character: continuation bytes are 10xxxxxx.
        while (end < utf8.size() && end > start && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        if (end == start)
            return false;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        std::memcpy(e.text.text, utf8.data() + start, end - start);
        if (!push(e))
            return false;
        start = end;
    }
    return true;
}

} // namespace platform
