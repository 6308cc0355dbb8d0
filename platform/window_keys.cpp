// The key table: SDL keys to the virtual-key codes the engine speaks (demo
// files store them).
#include "platform/window_state.h"

namespace platform::window_detail {

namespace {

// Letters and digits take their code from the key's symbol, as the layout
// gives it; a symbol outside A-Z and 0-9 (a Cyrillic letter, say) falls back
// to the key's position. Every other key has one code by its position, the
// punctuation keys as on a US layout.
UINT key_by_scancode(SDL_Scancode code, bool numLock)
{
    // Reached for letters only when the layout's symbol is not a-z. Both tables run A to Z without
    // a gap, so the distance carries over: on a Cyrillic layout the key five places after
    // SDL_SCANCODE_A gives VK_A + 5, the code of F.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return VK_A + (code - SDL_SCANCODE_A);
    // SDL orders the number row 1 to 9 and then 0, while the virtual keys put 0 before 1. The
    // shared distance therefore holds for 1 to 9 only, and 0 has its own case in the switch.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return VK_1 + (code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return VK_F1 + (code - SDL_SCANCODE_F1);
    // This must stand before the switch, whose keypad cases give the editing keys: with Num Lock
    // on, keypad 5 becomes VK_NUMPAD1 + 4 here and never gets to VK_CLEAR there.
    if (numLock) {
        if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
            return VK_NUMPAD1 + (code - SDL_SCANCODE_KP_1);
        if (code == SDL_SCANCODE_KP_0)
            return VK_NUMPAD0;
        if (code == SDL_SCANCODE_KP_PERIOD)
            return VK_DECIMAL;
    }
    switch (code) {
    case SDL_SCANCODE_0: return VK_0;
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    // Both Enter keys share one code; is_extended tells them apart, being true for the keypad's
    // only.
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    // Shares its code with the backslash key, so the virtual key alone does not tell the two
    // apart.
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2;   // VK_OEM_102
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    // The keypad without Num Lock: the editing keys it is labelled with.
    case SDL_SCANCODE_KP_1: return VK_END;
    case SDL_SCANCODE_KP_2: return VK_DOWN;
    case SDL_SCANCODE_KP_3: return VK_NEXT;
    case SDL_SCANCODE_KP_4: return VK_LEFT;
    case SDL_SCANCODE_KP_5: return VK_CLEAR;
    case SDL_SCANCODE_KP_6: return VK_RIGHT;
    case SDL_SCANCODE_KP_7: return VK_HOME;
    case SDL_SCANCODE_KP_8: return VK_UP;
    case SDL_SCANCODE_KP_9: return VK_PRIOR;
    case SDL_SCANCODE_KP_0: return VK_INSERT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    // Left and right modifiers fold into one code. For Ctrl and Alt the extended bit still marks
    // the right-hand key; the two Shift keys differ in neither.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    // 0 means that the table has no code for the key; no virtual key has that number.
    default: return 0;
    }
}

} // namespace

// Tries the symbol first and the position last. On a French layout the key where a US keyboard has
// Q carries the symbol 'a' and gives VK_A.
UINT virtual_key(const SDL_Keysym& key)
{
    const SDL_Keycode sym = key.sym;
    if (sym >= 'a' && sym <= 'z')
        return VK_A + UINT(sym - 'a');
    // A digit counts only when it comes from the number row. A French layout gives '&' on the
    // row's first key, so that key fails this test and gets VK_1 by its position. The range takes
    // in the whole row because SDL_SCANCODE_0 follows SDL_SCANCODE_9.
    if (sym >= '0' && sym <= '9' && key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0)
        return VK_0 + UINT(sym - '0');
    // Num Lock is read from the event itself, so a key is translated by the state it was pressed
    // in, even if the lock has changed since.
    return key_by_scancode(key.scancode, (key.mod & KMOD_NUM) != 0);
}

// Separates keys that share a virtual key: the left arrow and keypad 4 without Num Lock both give
// VK_LEFT, but only the arrow is extended.
bool is_extended(SDL_Scancode code)
{
    switch (code) {
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_KP_DIVIDE:
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return true;
    default:
        return false;
    }
}

} // namespace platform::window_detail
