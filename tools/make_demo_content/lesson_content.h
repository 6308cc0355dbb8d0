#pragma once
// The tutor's lessons: their texts ("menu/tutor/" + the lesson's key) and
// the pictures that keep the interface's panels light on the lesson screen,
// with their places in the common skin.
#include "tools/make_demo_content/tables.h"

#include <vector>

namespace demo {

// One text per lesson key.
std::vector<TextRow> lesson_text_rows();
// "data/gui/images/" + "tasks_list_region_without_dark",
// "game_time_region_without_dark" and "ghosts_region_without_dark", each the
// size of its panel.
std::vector<PictureRow> lesson_picture_rows();
// Their positions: "menu/game/interface/" + "tasks_list", "time" and
// "ghosts" + "/region_without_dark".
std::vector<SkinRow> lesson_common_skin_rows();

} // namespace demo
