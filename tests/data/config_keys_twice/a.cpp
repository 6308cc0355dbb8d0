// A key declared here and again in b.h; the extern and the comment below
// are no declarations.
#include "b.h"

ConfigValueReadOnly<unsigned int> g_depth("screen/@depth", 32u);
extern ConfigValueReadOnly<int> g_width;
// ConfigValueReadOnly<int> g_width("screen/@lx", 800);
UserConfigValue<bool> g_sound("sound/@on", true);
