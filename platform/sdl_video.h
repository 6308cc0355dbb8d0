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

// Whether what a window presents goes anywhere: true on a driver that can
// show something, and on a headless one only while it is asked to write its
// frames to files.
bool FramesShown();

// Whether the session asked the program to end (SIGTERM, SIGINT or SIGHUP)
// since the last call: the window pump hands that on as the end of the
// session. Once SDL's events have started, these signals only set this.
bool TakeEndOfSession();

} // namespace platform
