#pragma once
// The demo puzzle: its picture, the mask that cuts it, the background that
// frames it, its three sounds, and its keys in the mini-game list.
#include <cstdint>
#include <string>

namespace demo {

class Output;

// The puzzle's files below "data/minigames/puzzle/" and
// "data/sound/game/puzzle/".
void write_puzzle_content(Output& out);

// The id's attributes and child elements in "mini_games.xml", after its
// screen_skin_name: ` image_fname="..." ...><piece>...</piece>` (the caller
// closes the element).
std::string puzzle_list_keys();

// The probe of the board's frame ("puzzle_1/back").
std::string puzzle_board_probes();

// The mask's colour at (x, y) of the 400 × 300 picture: opaque black on the
// frame's border (the part in place), else one of twelve flat colours, one
// per cell of a 4 × 3 grid whose cells lock together with square tabs.
uint32_t puzzle_mask_colour(int32_t x, int32_t y);

} // namespace demo
