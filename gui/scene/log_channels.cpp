/*
 * Defines one warning-level logger object, shared by the includers of its header.
 */
#include "gui/scene/log_channels.h"

namespace nelvo::brannoc::gui {

nelvo::Logger obj_renderer_log_warning("Brannoc.ObjRenderer", nelvo::level_warning);

} // namespace nelvo::brannoc::gui
