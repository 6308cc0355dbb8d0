#pragma once
// SDL's video and events, started once on first need and shut down at exit.
// Only the platform layer includes SDL.

#include <string>

struct SDL_Window;

namespace platform {

// Starts SDL's video and events (once). Answers whether a video driver that
// can show something is there: false when SDL cannot start, and for the
// headless "dummy" and "offscreen" drivers that tests run with.
bool VideoAvailable();

// Why no display can show the program's windows; empty when one can. A
// headless driver counts as a display only when SDL_VIDEODRIVER names it (the
// smoke runs and the tests do): with no display server SDL falls back to one
// by itself, and a game started so would run unseen, holding its
// single-instance lock against the next start.
std::string MissingDisplayReason();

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

// Whether the connection to the display's server broke (the X server ended,
// as a logout often does before any signal comes). It ends the session as
// the signals do, and from then on the windows' SDL calls that would wait
// for the server's answer are left out: they would wait for ever.
bool DisplayLost();

// Watches the connection of the SDL window's display (once per connection)
// so that its loss reaches DisplayLost instead of ending the process at once.
void WatchDisplayConnection(SDL_Window* window);

// Asks, without waiting, whether the watched connection's server has gone
// (its socket closed) and, when it has, notes the loss as DisplayLost does.
// For the moments after a long wait (a message box) and before calls that
// Xlib or an OpenGL driver would not survive on a broken connection
// (making a renderer); answers DisplayLost.
bool CheckDisplayConnection();

// Tests: breaks the watched connection as a server that ends does (its
// socket shut down under Xlib). False when no connection is watched.
bool BreakDisplayConnectionForTesting();

// Tests: opens a connection of its own to the display, breaks it and makes a
// request on it, as a message box's connection meets a server that ended.
// Answers 0 when Xlib handed the loss back, -1 when no connection opened;
// what Xlib does otherwise is the process's end.
int LoseOwnConnectionForTesting();

} // namespace platform
