// The keys of the start-up.
#include "gui/config_keys.h"

namespace nelvo::brannoc {

// These definitions must keep the types declared extern in config_keys.h.
ConfigValueReadOnly<std::string> g_data_path("data/@path", "Data/");
UserConfigValueReadOnly<bool> g_full_screen("screen/@full_screen", true);
// Declared with the type that is not read-only, unlike its neighbours. The wave transition looks
// up the same path by its text, so a renamed key must change there too.
UserConfigValue<bool> g_acceleration_3d("screen/@acceleration_3d", true);
UserConfigValueReadOnly<bool> g_custom_cursors("screen/@custom_cursors", true);
UserConfigValueReadOnly<int> g_sound_volume("sound/@volume", 50);
UserConfigValueReadOnly<int> g_music_volume("music/@volume", 50);
ConfigValueReadOnly<std::string> g_music_playlist("data/@music_playlist", "Data/Music/playlist.txt");
ConfigValueReadOnly<float> g_music_fadein_speed("music/@fadein_speed", 0.01f);
ConfigValueReadOnly<float> g_music_fadeout_speed("music/@fadeout_speed", 0.01f);

} // namespace nelvo::brannoc
