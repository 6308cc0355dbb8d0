#pragma once
// SDL's video and events, started once on first need and shut down at exit.
// Only the platform layer includes SDL.

namespace platform {

// Starts SDL's video and events (once). Answers whether a video driver that
// can show something is there: false when SDL cannot start, and for the
// headless "dummy" and "offscreen" drivers that tests run with.
bool VideoAvailable();

// Whether SDL's events have been started (by VideoAvailable).
bool EventsStarted();

} // namespace platform
