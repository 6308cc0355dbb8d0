#pragma once
// What the engine's idle pause asks of the desktop: the screen saver's
// settings and the time of the user's last input.
//
// SDL keeps the desktop's screen saver off while the game's window is open,
// so the settings answer "disabled" and the idle pause never starts. Tests
// install answers of their own.
#include <cstdint>
#include <functional>

namespace platform {

struct ScreenSaverState {
    bool enabled = false;
    std::uint32_t timeoutSeconds = 0;
    bool running = false;  // a screen saver is showing now
};

ScreenSaverState ScreenSaverSettings();
// The tick count of the last keyboard or pointer input anywhere on the
// desktop; false when the desktop does not tell.
bool LastInputTime(std::uint32_t* tick);

// For tests: empty functions restore the system's answers.
void SetIdleQueriesForTesting(std::function<ScreenSaverState()> settings,
                              std::function<bool(std::uint32_t*)> lastInput);

} // namespace platform
