#pragma once
// The chain game's part of the demo content: its node of "mini_games.xml"
// (a 6 × 6 board of five element types, a short target), its element
// pictures (five state strips of 48 × 48 frames per type), its sounds and
// its screen's progress node.
#include "tools/make_demo_content/tables.h"

#include <string>
#include <vector>

namespace demo {

class Output;

// The "wobbin_1" element of "mini_games.xml", one line per element.
std::string wobbin_mini_game_node();
// "data/gui/minigames/wobbin/<type>_<state>.png" for every type and state.
void write_wobbin_pictures(Output& out);
// The progress node of the game's screen: its speeds in the main skin, its
// place in the common skin.
std::vector<SkinRow> wobbin_skin_rows();
std::vector<SkinRow> wobbin_common_skin_rows();
// The seven "data//sound//game//wobbin//" sounds.
void add_wobbin_sound_rows(std::vector<SoundRow>& rows);

} // namespace demo
