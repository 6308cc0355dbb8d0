#pragma once
// The demo mini-games: "mini_games.xml" with one node per game, the screen's
// shared pictures, texts and sounds, and the gears board with its pictures
// drawn from the tooth formula and its solution in "demo_solutions.tsv".
#include "tools/make_demo_content/tables.h"

namespace demo {

class Output;

// Rows the tables add to theirs.
std::vector<SkinRow> minigame_skin_rows();
std::vector<SkinRow> minigame_common_skin_rows();
std::vector<TextRow> minigame_text_rows();
std::vector<PictureRow> minigame_picture_rows();
std::vector<SoundRow> minigame_sound_rows();

// Probe lines of the boards as they start: the gears' start gear, the pipe's
// source and the puzzle's frame (the chain game's colours are drawn at
// random: none).
std::string minigame_probes();

// The list, the pictures that are not panels, and the solutions.
void write_minigames(Output& out);

} // namespace demo
