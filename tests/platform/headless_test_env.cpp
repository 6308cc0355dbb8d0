// The platform tests never show a real box or window, even when the test
// program is started by hand on a desktop: SDL gets its dummy drivers unless
// the caller chose others.
#include <cstdlib>

namespace {

struct HeadlessDrivers {
    HeadlessDrivers()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} g_headless_drivers;

} // namespace
