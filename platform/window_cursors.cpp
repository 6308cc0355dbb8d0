// Cursors: the system's shapes by id, cursors made from masks, and the one
// shown.
#include "platform/window_state.h"

#include "platform/sdl_video.h"

namespace platform {

using namespace window_detail;

// Each id gets one handle, made on first use and kept in systemCursors, so repeated loads answer
// the same pointer.
HCURSOR LoadCursorW(int id)
{
    SDL_SystemCursor which;
    switch (id) {
    case IDC_IBEAM: which = SDL_SYSTEM_CURSOR_IBEAM; break;
    case IDC_WAIT: which = SDL_SYSTEM_CURSOR_WAIT; break;
    case IDC_CROSS: which = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case IDC_SIZENWSE: which = SDL_SYSTEM_CURSOR_SIZENWSE; break;
    case IDC_SIZENESW: which = SDL_SYSTEM_CURSOR_SIZENESW; break;
    case IDC_SIZEWE: which = SDL_SYSTEM_CURSOR_SIZEWE; break;
    case IDC_SIZENS: which = SDL_SYSTEM_CURSOR_SIZENS; break;
    case IDC_SIZEALL: which = SDL_SYSTEM_CURSOR_SIZEALL; break;
    case IDC_NO: which = SDL_SYSTEM_CURSOR_NO; break;
    default:
        // The id is changed before the lookup below, so all unknown ids share the arrow's handle
        // and CursorId reports IDC_ARROW for them.
        id = IDC_ARROW;
        which = SDL_SYSTEM_CURSOR_ARROW;
        break;
    }
    Hold hold(state().lock);
    auto& slot = state().systemCursors[id];
    if (!slot) {
        slot = std::make_unique<CursorHandle>();
        slot->id = id;
        if (EventsStarted())
            slot->cursor = SDL_CreateSystemCursor(which);
    }
    return slot.get();
}

HCURSOR CreateCursor(int hotX, int hotY, int width, int height, const std::uint8_t* andMask,
                     const std::uint8_t* xorMask)
{
    if (width != 32 || height != 32 || !andMask || !xorMask || hotX < 0 || hotX >= 32 || hotY < 0 || hotY >= 32)
        return nullptr;
    // SDL's pair (data, mask): mask 1 paints data (1 black, 0 white); mask 0
    // leaves the screen (data 1 inverts it).
    std::uint8_t data[128];
    std::uint8_t mask[128];
    for (int i = 0; i < 128; ++i) {
        // Worked per bit as (AND, XOR) to (mask, data): (0, 0) gives (1, 1), black; (0, 1) gives
        // (1, 0), white; (1, 0) gives (0, 0), transparent; (1, 1) gives (0, 1), inverted. The 128
        // bytes are 32 rows of 4.
        mask[i] = std::uint8_t(~andMask[i]);
        data[i] = std::uint8_t((andMask[i] & xorMask[i]) | (~andMask[i] & ~xorMask[i]));
    }
    // The caller owns this handle until DestroyCursor; unlike system cursors, it is not entered in
    // any shared table.
    auto* handle = new CursorHandle;
    handle->hotX = hotX;
    handle->hotY = hotY;
    Hold hold(state().lock);
    if (EventsStarted())
        handle->cursor = SDL_CreateCursor(data, mask, 32, 32, hotX, hotY);
    return handle;
}

bool DestroyCursor(HCURSOR cursor)
{
    if (!cursor || cursor->id != 0)
        return false;   // shared system cursors stay
    Hold hold(state().lock);
    // Forgetting the shown cursor first keeps GetCursor and the next SetCursor from handing out a
    // deleted handle.
    if (state().cursor == cursor)
        state().cursor = nullptr;
    if (cursor->cursor && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_FreeCursor(cursor->cursor);
    delete cursor;
    return true;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    Hold hold(state().lock);
    HCURSOR previous = state().cursor;
    state().cursor = cursor;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        // A handle without an SDL cursor leaves SDL's current shape in place; only the visibility
        // below still follows it.
        if (cursor && cursor->cursor)
            SDL_SetCursor(cursor->cursor);
        SDL_ShowCursor(cursor && state().cursorShowCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
    return previous;
}

int ShowCursor(bool show)
{
    Hold hold(state().lock);
    State& s = state();
    // The count is not clamped: two hides from 0 give -2, and it takes two shows to reach 0 and
    // bring the pointer back.
    s.cursorShowCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(s.cursor && s.cursorShowCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return s.cursorShowCount;
}

HCURSOR GetCursor()
{
    Hold hold(state().lock);
    return state().cursor;
}

int CursorId(HCURSOR cursor) { return cursor ? cursor->id : 0; }

bool CursorHotSpot(HCURSOR cursor, int* x, int* y)
{
    // On refusal neither output is written.
    if (!cursor || cursor->id != 0 || !x || !y)
        return false;
    *x = cursor->hotX;
    *y = cursor->hotY;
    return true;
}

} // namespace platform
