// A key of the campaign map's level buttons that no unit reads, registered so
// that a fresh configuration still lists it. The level editor's and the
// mini-games' keys are declared beside their readers.
#include "gui/config_keys.h"

namespace nelvo::brannoc::gui {

namespace {

// Level buttons.
ConfigValueReadOnly<bool> k96("campaign_screen/@draw_level_dynamic_shine", false);

} // namespace

} // namespace nelvo::brannoc::gui
