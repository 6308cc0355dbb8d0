#pragma once
// Configuration values of the game model shared by several of its parts.
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/developer_switch.h"

namespace nelvo::brannoc::logic {

// The width of the screen the level is laid out for, in pixels.
extern nelvo::brisko::ConfigValueReadOnly<int> screen_lx;
// The height of that screen, in pixels.
extern nelvo::brisko::ConfigValueReadOnly<int> screen_ly;

// The lives a player starts a level with ("game/@num_lifes", 3).
extern nelvo::brisko::ConfigValueReadOnly<int> num_lifes;
// Seconds for the tip meter to fill again ("game/@tip_restore_time", 30);
// the view's business, kept with the game's settings.
extern nelvo::brisko::ConfigValueReadOnly<float> tip_restore_time;
// Whether a mission completes and fails by itself
// ("game/@auto_mission_complete", true).
extern nelvo::brisko::ConfigValueReadOnly<bool> auto_mission_complete;
// The developer switch ("debug/@cheating"), shared with the mini-games.
using nelvo::brisko::cheating;

// The side of the box around a click within which objects count as near
// hits ("game/@objs_box_search_size", 5); the spatial index and the search
// for differences share it.
extern nelvo::brisko::ConfigValueReadOnly<float> objs_box_search_size;
// How much the bad-click meter falls per second
// ("bad_clicks/@error_fall_speed", 1).
extern nelvo::brisko::ConfigValueReadOnly<float> error_fall_speed;
// What one counted bad click adds to the meter ("bad_clicks/@click_error", 2).
extern nelvo::brisko::ConfigValueReadOnly<float> click_error;
// The meter at which a bad click costs a foul
// ("bad_clicks/@error_for_foul", 5).
extern nelvo::brisko::ConfigValueReadOnly<float> error_for_foul;

} // namespace nelvo::brannoc::logic
