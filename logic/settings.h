#pragma once
// Configuration values of the game model shared by several of its parts.
#include "nelvo/brisko/config_value.h"

namespace nelvo::brannoc::logic {

// The width of the screen the level is laid out for, in pixels.
extern nelvo::brisko::ConfigValueReadOnly<int> screen_lx;
// The height of that screen, in pixels.
extern nelvo::brisko::ConfigValueReadOnly<int> screen_ly;

} // namespace nelvo::brannoc::logic
