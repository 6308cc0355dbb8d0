#include "platform/sdl_video.h"

#include "platform/platform_log.h"

#include <SDL.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <mutex>

namespace platform {

namespace {

// A logout, `kill` or Ctrl+C ends the session: the program must save and go
// as it does at the end of a Windows session, not ask the quit question that
// SDL's own handlers would bring up through its quit event.
constexpr int kSessionSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t g_end_of_session = 0;

extern "C" void note_end_of_session(int) { g_end_of_session = 1; }

struct SdlState {
    std::once_flag once;
    bool started = false;
    bool usable = false;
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

} // namespace

bool VideoAvailable()
{
    SdlState& sdl = sdl_state();
    std::call_once(sdl.once, [&sdl]() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            platform_log_warning << "SDL video could not start: " << SDL_GetError() << std::endl;
            return;
        }
        sdl.catch_session_signals();
        sdl.started = true;
        sdl.usable = !headless_driver(SDL_GetCurrentVideoDriver());
    });
    return sdl.usable;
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

} // namespace platform
