// The keys of the game scene view that no unit reads, registered so that a
// fresh configuration still lists them. A key that is read is declared once,
// beside its reader (the desktop's camera, the ghosts, the tutor, the object
// drawing, the star effects) or in the settings of the layer below
// (logic/settings.h, Core/settings.h) when more than one layer reads it.
#include "gui/config_keys.h"

namespace nelvo::brannoc::gui {

namespace {

// Game scene view.
ConfigValueReadOnly<float> k30("bonuses/@speed_rotation", 6.2831855f);
ConfigValueReadOnly<unsigned int> k31("bonuses/@high_speed_bonus_increment", 20u);
ConfigValueReadOnly<float> k32("game/@foul_dtime", 30.0f);
ConfigValueReadOnly<float> k35("render/@bonusfall_shadow_offset0_x", 1.0f);
ConfigValueReadOnly<float> k36("render/@bonusfall_shadow_offset0_y", 1.0f);
ConfigValueReadOnly<float> k37("render/@bonusfall_shadow_offset1_x", 10.0f);
ConfigValueReadOnly<float> k38("render/@bonusfall_shadow_offset1_y", 10.0f);
ConfigValueReadOnly<float> k39("render/@bonusfall_shadow_speed", 10.0f);

// Star effects (the rest are the effects' own, gui/scene/effect_renderers.cpp).
ConfigValueReadOnly<float> k54("effect_tip/@star_speed", 50.0f);
ConfigValueReadOnly<float> k55("effect_tip/@speed_dispersion", 0.4f);

// Fairy.
ConfigValueReadOnly<unsigned int> k79("fairy/@alpha_threshold", 100u);

} // namespace

} // namespace nelvo::brannoc::gui
