#pragma once
// The configuration keys the shell reads, each declared once (the screen
// size and the developer switch are the game model's, logic/settings.h).
// Every key is registered with its type and default before the program
// starts, so a fresh configuration file is written holding all of them.
#include "logic/settings.h"
#include "nelvo/brisko/config_value.h"

#include <string>

namespace nelvo::brannoc {

using nelvo::brisko::ConfigValueReadOnly;
using nelvo::brisko::UserConfigValue;
using nelvo::brisko::UserConfigValueReadOnly;

// Start-up.
extern ConfigValueReadOnly<std::string> g_data_path;            // "data/@path"
extern UserConfigValueReadOnly<bool> g_full_screen;             // "screen/@full_screen"
extern UserConfigValue<bool> g_acceleration_3d;                 // "screen/@acceleration_3d"
extern UserConfigValueReadOnly<bool> g_custom_cursors;          // "screen/@custom_cursors"
extern UserConfigValueReadOnly<int> g_sound_volume;             // "sound/@volume"
extern UserConfigValueReadOnly<int> g_music_volume;             // "music/@volume"
extern ConfigValueReadOnly<std::string> g_music_playlist;       // "data/@music_playlist"
extern ConfigValueReadOnly<float> g_music_fadein_speed;         // "music/@fadein_speed"
extern ConfigValueReadOnly<float> g_music_fadeout_speed;        // "music/@fadeout_speed"

namespace gui {
// Shell and menu screens.
extern ConfigValueReadOnly<bool> g_skip_logo;                   // "debug/@skip_logo"
extern ConfigValueReadOnly<bool> g_loading_close_auto;          // "loading_screen/@close_auto"
extern ConfigValueReadOnly<unsigned int> g_loading_tick;        // "loading_screen/@loading_tick"
extern ConfigValueReadOnly<bool> g_draw_control_rect;           // "debug/@draw_control_rect"
extern ConfigValueReadOnly<bool> g_open_single_mode;            // "debug/@open_single_mode"
extern ConfigValueReadOnly<bool> g_skip_dialogs;                // "debug/@skip_dialogs"
extern ConfigValueReadOnly<bool> g_skip_comics;                 // "debug/@skip_comics"
extern ConfigValueReadOnly<unsigned int> g_start_chapter_index; // "debug/@start_chapter_index"
extern ConfigValueReadOnly<unsigned int> g_start_group_index;   // "debug/@start_group_index"
} // namespace gui

} // namespace nelvo::brannoc
