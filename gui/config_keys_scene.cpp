// The keys of the game scene view, registered now so that a fresh
// configuration holds them; the scene view's units read them. A key that
// one unit reads is declared there alone (the desktop's drawing and input,
// the star effects).
#include "gui/config_keys.h"

namespace nelvo::brannoc::gui {

namespace {

// Game scene view.
ConfigValueReadOnly<float> k19("game/@camera_speed", 100.0f);
ConfigValueReadOnly<unsigned int> k20("game/@scrolling_zone_width", 200u);
ConfigValueReadOnly<float> k21("game/@ghost_kick_time", 0.5f);
ConfigValueReadOnly<bool> k22("debug/@cheating", false);
ConfigValueReadOnly<int> k26("screen/@lx", 800);
ConfigValueReadOnly<int> k27("screen/@ly", 600);
ConfigValueReadOnly<float> k30("bonuses/@speed_rotation", 6.2831855f);
ConfigValueReadOnly<unsigned int> k31("bonuses/@high_speed_bonus_increment", 20u);
ConfigValueReadOnly<float> k32("game/@foul_dtime", 30.0f);
ConfigValueReadOnly<float> k33("editor/@place_radius", 3.0f);
ConfigValueReadOnly<float> k35("render/@bonusfall_shadow_offset0_x", 1.0f);
ConfigValueReadOnly<float> k36("render/@bonusfall_shadow_offset0_y", 1.0f);
ConfigValueReadOnly<float> k37("render/@bonusfall_shadow_offset1_x", 10.0f);
ConfigValueReadOnly<float> k38("render/@bonusfall_shadow_offset1_y", 10.0f);
ConfigValueReadOnly<float> k39("render/@bonusfall_shadow_speed", 10.0f);
ConfigValueReadOnly<float> k40("game/@ghost_disappearing_time", 1.0f);

// Tutor and bad clicks.
ConfigValueReadOnly<float> k41("tutor/@teach_time_interval_min", 10.0f);
ConfigValueReadOnly<float> k42("bad_clicks/@click_error", 2.0f);
ConfigValueReadOnly<float> k43("bad_clicks/@error_for_foul", 5.0f);
ConfigValueReadOnly<float> k44("tutor_lesson_dyn_obj/@time_to_teach", 15.0f);
ConfigValueReadOnly<float> k45("tutor/@remind_interval", 3.0f);
ConfigValueReadOnly<int> k46("screen/@lx", 800);
ConfigValueReadOnly<int> k47("screen/@ly", 600);
ConfigValueReadOnly<float> k48("tutor_lesson_ghosts/@time_to_teach", 90.0f);
ConfigValueReadOnly<float> k49("tutor_lesson_time/@time_to_teach", 30.0f);
ConfigValueReadOnly<float> k50("tutor_lesson_tip/@time_to_teach", 10.0f);
ConfigValueReadOnly<float> k51("tutor_lesson_tip/@remind_interval", 180.0f);

// Star effects (the rest are the effects' own, gui/scene/effect_renderers.cpp).
ConfigValueReadOnly<float> k54("effect_tip/@star_speed", 50.0f);
ConfigValueReadOnly<float> k55("effect_tip/@speed_dispersion", 0.4f);

// Fairy and ghosts.
ConfigValueReadOnly<unsigned int> k79("fairy/@alpha_threshold", 100u);
ConfigValueReadOnly<float> k80("game/@ghost_click_damage", 0.1001f);
ConfigValueReadOnly<unsigned int> k81("game/@ghost_alpha_threshold", 100u);
ConfigValueReadOnly<float> k82("game/@ghost_time_k", 3.0f);
ConfigValueReadOnly<float> k83("game/@ghost_damage__speed_k_max", 2.0f);
ConfigValueReadOnly<float> k84("game/@ghost_damage__time_speed_k_max", 1.0f);
ConfigValueReadOnly<float> k85("game/@ghost_damage__time_accel", 0.5f);

// Object drawing.
ConfigValueReadOnly<std::string> k86("game/@contour_color", "0; 0; 0");
ConfigValueReadOnly<unsigned int> k87("game/@contour_width", 4u);
ConfigValueReadOnly<bool> k88("debug/@draw_image_visible_box", false);
ConfigValueReadOnly<unsigned int> k89("game-tips_lights/@tips_lights_num", 3u);
ConfigValueReadOnly<float> k90("game-tips_lights/@tips_lights_dtime", 1.0f);
ConfigValueReadOnly<bool> k91("debug/@draw_images_contours", false);
ConfigValueReadOnly<float> k92("game_interface/@clock_speed_max", 5.0f);
ConfigValueReadOnly<std::string> k93("game/@task_contour_color", "0; 0; 0");
ConfigValueReadOnly<bool> k94("debug/@draw_control_rect", false);

// Lighting.
ConfigValueReadOnly<int> k101("screen/@lx", 800);
ConfigValueReadOnly<int> k102("screen/@ly", 600);
ConfigValueReadOnly<int> k103("Lighting/@software_lighting_color_threshold", 30);

} // namespace

} // namespace nelvo::brannoc::gui
