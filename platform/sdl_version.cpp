/*
 * Asks SDL at run time, because the SDL_VERSION macro gives the version compiled against.
 */
#include "platform/sdl_version.h"

#include <SDL.h>

namespace platform {

std::string SdlVersionText()
{
    SDL_version linked;
    SDL_GetVersion(&linked);
    return std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." +
           std::to_string(linked.patch);
}

} // namespace platform
