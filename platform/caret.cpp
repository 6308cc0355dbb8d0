/*
 * Keeps one caret's existence, visibility, position and size in a single mutex-guarded state, and
 * passes the rectangle to SDL while the caret shows. CreateCaret comes first, since the other
 * calls answer false until it has succeeded. It leaves the caret hidden, so SDL hears of it only
 * from ShowCaret or from a SetCaretPos made while it shows.
 */
#include "platform/caret.h"

#include "platform/sdl_video.h"

#include <SDL.h>

#include <mutex>
#include <utility>

namespace platform {

namespace {

struct CaretState {
    std::mutex mutex;
    std::function<void(const std::string&)> recorder;
    bool exists = false;
    bool shown = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

CaretState& TheCaretState()
{
    static CaretState state;
    return state;
}

// The recorder runs with the state's lock held, so it must not call a caret function: the mutex is
// not recursive.
void Record(CaretState& state, const std::string& line)
{
    if (state.recorder)
        state.recorder(line);
}

// Tells SDL where text is typed while the caret shows. Called with the lock
// held; SDL does not call back into this file.
void PublishInputArea(const CaretState& state)
{
    if (!state.shown || !VideoAvailable())
        return;
    // A zero or negative size becomes 1, so a 0x20 caret is handed over as 1x20.
    SDL_Rect area{state.x, state.y, state.width > 0 ? state.width : 1, state.height > 0 ? state.height : 1};
    SDL_SetTextInputRect(&area);
}

} // namespace

bool CreateCaret(HWND owner, int width, int height)
{
    CaretState& state = TheCaretState();
    std::lock_guard<std::mutex> guard(state.mutex);
    // Recorded before the check, so a refused call is seen by the recorder too.
    Record(state, "CreateCaret " + std::to_string(width) + "x" + std::to_string(height));
    if (!owner)
        return false;
    state.exists = true;
    state.shown = false;
    state.width = width;
    state.height = height;
    return true;
}

bool SetCaretPos(int x, int y)
{
    CaretState& state = TheCaretState();
    std::lock_guard<std::mutex> guard(state.mutex);
    Record(state, "SetCaretPos " + std::to_string(x) + "," + std::to_string(y));
    if (!state.exists)
        return false;
    // The position is stored even while hidden; ShowCaret publishes it later.
    state.x = x;
    state.y = y;
    PublishInputArea(state);
    return true;
}

bool ShowCaret(HWND)
{
    CaretState& state = TheCaretState();
    std::lock_guard<std::mutex> guard(state.mutex);
    Record(state, "ShowCaret");
    if (!state.exists)
        return false;
    state.shown = true;
    PublishInputArea(state);
    return true;
}

bool HideCaret(HWND)
{
    CaretState& state = TheCaretState();
    std::lock_guard<std::mutex> guard(state.mutex);
    Record(state, "HideCaret");
    if (!state.exists)
        return false;
    // A plain flag, not a count: one ShowCaret undoes several hides. SDL keeps the last area it
    // was given.
    state.shown = false;
    return true;
}

bool DestroyCaret()
{
    CaretState& state = TheCaretState();
    std::lock_guard<std::mutex> guard(state.mutex);
    Record(state, "DestroyCaret");
    const bool existed = state.exists;
    state.exists = false;
    state.shown = false;
    return existed;
}

void SetCaretRecorderForTesting(std::function<void(const std::string&)> recorder)
{
    CaretState& state = TheCaretState();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.recorder = std::move(recorder);
}

} // namespace platform
