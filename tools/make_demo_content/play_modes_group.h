#pragma once
// The demo campaign's opening group: five game levels, one per play mode,
// each done once its tasks are found (no action to take, no lock, no
// mini-game), so that a new player meets every way of searching first. Their
// level buttons stand in a row on the first chapter's map.
#include "tools/make_demo_content/tables.h"

#include <string>
#include <vector>

namespace demo {

// The group's element for "campaign.xml" ("<group0 ...>...</group0>", the
// given group index), to stand first in the first chapter.
std::string play_modes_group_xml(int group);
// The level buttons' skin nodes "menu/campaign/level-button/chapter0/buttonN"
// (after the chapter's other buttons).
std::vector<SkinRow> play_modes_skin_rows();
// The buttons' names on the map, "menu/campaign/levels/<id>".
std::vector<TextRow> play_modes_text_rows();
// The buttons' normal and glowing pictures.
std::vector<PictureRow> play_modes_picture_rows();
// The buttons' skin nodes, in level order, for the probes.
std::vector<std::string> play_modes_button_paths();

} // namespace demo
