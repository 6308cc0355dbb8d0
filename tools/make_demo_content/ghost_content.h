#pragma once
// The big ghost of a foul: its picture and life bar, its skin values (speed,
// path points and the wave) and its three sounds.
#include "tools/make_demo_content/tables.h"

#include <vector>

namespace demo {

class Output;

// "menu/game/interface/fouls/ghost_big" and its "/wave"; the game screen's
// size ("menu/game"), which the big ghost's field is taken from.
void add_ghost_skin_rows(std::vector<SkinRow>& rows);
// "data/gui/images/ghost_big.png", "ghost_life.png",
// "ghost_life_background.png" and "data/sound/game/ghost_kill.wav",
// "ghost_damage.wav", "ghost_miss.wav".
void write_ghost_content(Output& out);

} // namespace demo
