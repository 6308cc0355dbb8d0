#include "logic/settings.h"

namespace nelvo::brannoc::logic {

nelvo::brisko::ConfigValueReadOnly<int> screen_lx("screen/@lx", 800);
nelvo::brisko::ConfigValueReadOnly<int> screen_ly("screen/@ly", 600);

nelvo::brisko::ConfigValueReadOnly<int> num_lifes("game/@num_lifes", 3);
nelvo::brisko::ConfigValueReadOnly<float> tip_restore_time("game/@tip_restore_time", 30.0f);
nelvo::brisko::ConfigValueReadOnly<bool> auto_mission_complete("game/@auto_mission_complete", true);
nelvo::brisko::ConfigValueReadOnly<bool> cheating("debug/@cheating", false);

} // namespace nelvo::brannoc::logic
