#pragma once
#include "platform/window.h"
#include "base/text.h"
  #  include <SDL_events.h>
// #include "top/view.h" (a commented-out include is not read)
