// The keys of the campaign map's level buttons, the level editor and the
// mini-games, registered now so that a fresh configuration holds them.
#include "gui/config_keys.h"

namespace nelvo::brannoc::gui {

namespace {

// Level buttons.
ConfigValueReadOnly<bool> k95("debug/@draw_control_rect", false);
ConfigValueReadOnly<bool> k96("campaign_screen/@draw_level_dynamic_shine", false);

// Level editor.
ConfigValueReadOnly<float> k97("editor/@place_radius", 3.0f);
ConfigValueReadOnly<int> k98("screen/@lx", 800);
ConfigValueReadOnly<int> k99("screen/@ly", 600);
ConfigValueReadOnly<std::string> k100("levels/@dir", "data/logic/levels");

// Mini-games.
ConfigValueReadOnly<int> k104("screen/@lx", 800);
ConfigValueReadOnly<int> k105("screen/@ly", 600);
ConfigValueReadOnly<std::string> k106("levels/@dir", "data/logic/levels");
ConfigValueReadOnly<bool> k107("game/@auto_mission_complete", true);
ConfigValueReadOnly<bool> k108("debug/@cheating", false);

} // namespace

} // namespace nelvo::brannoc::gui
