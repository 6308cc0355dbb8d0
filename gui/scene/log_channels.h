#pragma once
// Logging channels of the game scene view.
#include "nelvo/log.h"

namespace nelvo::brannoc::gui {

// Object drawing ("Brannoc.ObjRenderer", warning level).
extern nelvo::Logger obj_renderer_log_warning;

} // namespace nelvo::brannoc::gui
