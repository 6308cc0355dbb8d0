/*
 * Defines the shared configuration values, each tying a configuration path to the default given
 * beside it; the types must match the extern declarations.
 */
#include "logic/settings.h"

namespace nelvo::brannoc::logic {

nelvo::brisko::ConfigValueReadOnly<int> screen_lx("screen/@lx", 800);
nelvo::brisko::ConfigValueReadOnly<int> screen_ly("screen/@ly", 600);

nelvo::brisko::ConfigValueReadOnly<int> num_lifes("game/@num_lifes", 3);
nelvo::brisko::ConfigValueReadOnly<float> tip_restore_time("game/@tip_restore_time", 30.0f);
nelvo::brisko::ConfigValueReadOnly<bool> auto_mission_complete("game/@auto_mission_complete", true);
nelvo::brisko::ConfigValueReadOnly<float> objs_box_search_size("game/@objs_box_search_size", 5.0f);
nelvo::brisko::ConfigValueReadOnly<float> error_fall_speed("bad_clicks/@error_fall_speed", 1.0f);
// With these defaults, three quick bad clicks add 2 + 2 + 2 = 6, past the foul level of 5.
nelvo::brisko::ConfigValueReadOnly<float> click_error("bad_clicks/@click_error", 2.0f);
nelvo::brisko::ConfigValueReadOnly<float> error_for_foul("bad_clicks/@error_for_foul", 5.0f);

} // namespace nelvo::brannoc::logic
