#include "platform/sdl_video.h"

#include "platform/platform_log.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

namespace platform {

namespace {

struct SdlState {
    std::once_flag once;
    bool started = false;
    bool usable = false;

    ~SdlState()
    {
        if (started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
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
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            platform_log_warning << "SDL video could not start: " << SDL_GetError() << std::endl;
            return;
        }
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

} // namespace platform
