#include "platform/sdl_video.h"

#include "platform/platform_log.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

namespace platform {

namespace {

// A logout, `kill` or Ctrl+C ends the session: the program must save and go
// as it does at the end of a Windows session, not ask the quit question that
// SDL's own handlers would bring up through its quit event.
constexpr int kSessionSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t g_end_of_session = 0;

extern "C" void note_end_of_session(int) { g_end_of_session = 1; }

std::atomic<bool> g_display_lost{false};

// The process that started SDL. SDL shows its message boxes from a forked
// copy of the program; that copy must never run the program's exit-time
// teardown, which would close the parent's display connection (shared with
// the copy) and, on the 3D display, call into OpenGL driver threads that do
// not exist in the copy.
std::atomic<pid_t> g_video_owner{0};

bool in_forked_copy()
{
    const pid_t owner = g_video_owner.load();
    return owner != 0 && owner != ::getpid();
}

struct SdlState {
    std::once_flag once;
    bool started = false;
    bool usable = false;
    std::string start_error;
    struct sigaction previous[std::size(kSessionSignals)] = {};

    void catch_session_signals()
    {
        struct sigaction action = {};
        action.sa_handler = note_end_of_session;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kSessionSignals); ++i)
            sigaction(kSessionSignals[i], &action, &previous[i]);
    }

    ~SdlState()
    {
        if (!started)
            return;
        // Closing the windows of a lost display would wait for its answer.
        if (!g_display_lost.load() && !in_forked_copy())
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        for (std::size_t i = 0; i < std::size(kSessionSignals); ++i)
            sigaction(kSessionSignals[i], &previous[i], nullptr);
    }
};

SdlState& sdl_state()
{
    static SdlState instance;
    return instance;
}

bool headless_driver(const char* name)
{
    return name && (std::strcmp(name, "dummy") == 0 || std::strcmp(name, "offscreen") == 0);
}

void install_display_error_report();

} // namespace

bool VideoAvailable()
{
    SdlState& sdl = sdl_state();
    std::call_once(sdl.once, [&sdl]() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A click that brings the window to the front is also a click in the
        // game, as players expect: without this SDL's X11 driver drops a
        // press that comes with the focus, so "click to go on" over a level
        // paused by the focus loss needed two clicks.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            sdl.start_error = SDL_GetError();
            platform_log_warning << "SDL video could not start: " << sdl.start_error << std::endl;
            return;
        }
        sdl.catch_session_signals();
        g_video_owner.store(::getpid());
        install_display_error_report();
        sdl.started = true;
        sdl.usable = !headless_driver(SDL_GetCurrentVideoDriver());
    });
    return sdl.usable;
}

namespace {

// Whether SDL_VIDEODRIVER names the driver (SDL compares the names without
// case, and a list is separated by commas).
bool driver_requested(const char* driver)
{
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (!driver || !wanted)
        return false;
    const std::size_t length = std::strlen(driver);
    for (const char* name = wanted; *name;) {
        const char* end = std::strchr(name, ',');
        const std::size_t size = end ? std::size_t(end - name) : std::strlen(name);
        if (size == length && SDL_strncasecmp(name, driver, length) == 0)
            return true;
        if (!end)
            break;
        name = end + 1;
    }
    return false;
}

} // namespace

std::string MissingDisplayReason()
{
    if (VideoAvailable())
        return {};
    SdlState& sdl = sdl_state();
    if (!sdl.started)
        return "the video system did not start (" + sdl.start_error + ")";
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver_requested(driver))
        return {};
    return std::string("no display server answered, so SDL fell back to its \"") + (driver ? driver : "") +
           "\" driver and nothing would be seen (is DISPLAY or WAYLAND_DISPLAY set?)";
}

bool EventsStarted()
{
    VideoAvailable();
    return sdl_state().started;
}

bool FramesShown()
{
    if (VideoAvailable())
        return true;
    if (!sdl_state().started)
        return false;
    // The headless drivers write their frames out only when asked to.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "dummy") == 0)
        return SDL_GetHintBoolean("SDL_VIDEO_DUMMY_SAVE_FRAMES", SDL_FALSE) == SDL_TRUE;
    if (driver && std::strcmp(driver, "offscreen") == 0)
        return SDL_GetHintBoolean("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", SDL_FALSE) == SDL_TRUE;
    return false;
}

bool TakeEndOfSession()
{
    if (!g_end_of_session)
        return false;
    g_end_of_session = 0;
    return true;
}

bool DisplayLost() { return g_display_lost.load(); }

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Xlib's own answer to a broken connection is exit(1) from inside whatever
// call noticed it: the level in play was never saved, and the exit handlers
// then closed SDL's windows, which waits for the gone server's events for
// ever (a hung process at full load that still holds the single-instance
// lock, so the next start only hands over to it). Returning instead leaves
// the connection marked broken, every later call on it failing at once;
// the pump then ends the session as SIGHUP would. Xlib's default report of
// the error exits by itself, so it is replaced too: the process-wide report
// only stands aside, and the exit comes to each watched connection's own
// handler (another connection still gets Xlib's exit).
extern "C" int report_display_error(Display*)
{
    // In the copy that shows a message box, the box's own connection broke:
    // the copy only ends, as SDL ends it once a box is answered, and the
    // program learns that the box failed.
    if (in_forked_copy())
        ::_exit(1);
    return 0;
}

std::mutex g_watch_lock;
Display* g_watched = nullptr;

void mark_display_lost()
{
    g_display_lost.store(true);
    g_end_of_session = 1;
}

extern "C" void note_display_lost(Display*, void*) { mark_display_lost(); }

void install_display_error_report() { XSetIOErrorHandler(report_display_error); }

} // namespace

void WatchDisplayConnection(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    std::lock_guard<std::mutex> hold(g_watch_lock);
    if (info.info.x11.display == g_watched)
        return;
    g_watched = info.info.x11.display;
    install_display_error_report();
    XSetIOErrorExitHandler(g_watched, note_display_lost, nullptr);
}

bool CheckDisplayConnection()
{
    std::lock_guard<std::mutex> hold(g_watch_lock);
    if (g_watched && !g_display_lost.load()) {
        // Only the socket is asked, never Xlib: this may run beside SDL's
        // own use of the connection, and it must not wait.
        pollfd socket{ConnectionNumber(g_watched), POLLRDHUP, 0};
        if (::poll(&socket, 1, 0) == 1 && (socket.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
            platform_log_warning << "the display's server no longer answers" << std::endl;
            mark_display_lost();
        }
    }
    return g_display_lost.load();
}

bool BreakDisplayConnectionForTesting()
{
    std::lock_guard<std::mutex> hold(g_watch_lock);
    return g_watched && ::shutdown(ConnectionNumber(g_watched), SHUT_RDWR) == 0;
}

int LoseOwnConnectionForTesting()
{
    Display* own = XOpenDisplay(nullptr);
    if (!own)
        return -1;
    ::shutdown(ConnectionNumber(own), SHUT_RDWR);
    XSync(own, False);   // meets the broken connection
    return 0;
}
#else
namespace {
void install_display_error_report() {}
} // namespace
void WatchDisplayConnection(SDL_Window*) {}
bool CheckDisplayConnection() { return g_display_lost.load(); }
bool BreakDisplayConnectionForTesting() { return false; }
int LoseOwnConnectionForTesting() { return -1; }
#endif

} // namespace platform
