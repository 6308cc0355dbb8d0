#pragma once
// The fairy of the scene view: its animation strip and glow, its skin node
// "menu/game/fairy" and its three sounds.
#include "tools/make_demo_content/tables.h"

#include <vector>

namespace demo {

class Output;

// "menu/game/fairy": speed, path points, the strip's rows, the animation's
// time and the speed of a caught fairy.
void add_fairy_skin_rows(std::vector<SkinRow>& rows);
// "data/gui/images/fairy_hint.png" (four 48 × 48 cells, one above the other),
// "data/gui/images/fairy_hint_light.png" and the sounds "fairy_appear",
// "fairy_kill" and "fairy_miss" under "data/sound/game/".
void write_fairy_content(Output& out);

} // namespace demo
