// The keys of the shell and menu screens.
#include "gui/config_keys.h"

namespace nelvo::brannoc::gui {

ConfigValueReadOnly<bool> g_loading_close_auto("loading_screen/@close_auto", true);
ConfigValueReadOnly<unsigned int> g_loading_tick("loading_screen/@loading_tick", 10u);
ConfigValueReadOnly<bool> g_skip_logo("debug/@skip_logo", false);
ConfigValueReadOnly<bool> g_draw_control_rect("debug/@draw_control_rect", false);
ConfigValueReadOnly<bool> g_open_single_mode("debug/@open_single_mode", false);
ConfigValueReadOnly<bool> g_skip_dialogs("debug/@skip_dialogs", false);
ConfigValueReadOnly<bool> g_skip_comics("debug/@skip_comics", false);
ConfigValueReadOnly<unsigned int> g_start_chapter_index("debug/@start_chapter_index", 0u);
ConfigValueReadOnly<unsigned int> g_start_group_index("debug/@start_group_index", 0u);

namespace {

// Shell and menu screens: no unit keeps these (the new-player screen reads
// its name width from the tree), but a fresh configuration lists them.
ConfigValueReadOnly<bool> k1("debug/@open_all_levels", false);
ConfigValueReadOnly<int> k15("new_player_screen/@name_max_width", 100);
ConfigValueReadOnly<bool> k16("debug/@show_all_medals", false);
} // namespace

} // namespace nelvo::brannoc::gui
