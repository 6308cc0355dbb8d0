#pragma once
// The developer switch ("debug/@cheating", default false): the level editor,
// the developer keys, the mini-games' debug keys and mode display, and the
// masks cache written back at exit. The game model, the mini-games and the
// view all read it, and the wrapper is the layer they share.
#include "nelvo/brisko/config_value.h"

namespace nelvo::brisko {

extern ConfigValueReadOnly<bool> cheating;

} // namespace nelvo::brisko
