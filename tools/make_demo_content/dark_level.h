#pragma once
// The dark demo level: a room under a darkening where a standing candle
// burns from the start and a second one, when lit, lets the moon in through
// the window. It sits in a group of its own after the campaign's others.
#include "tools/make_demo_content/tables.h"

#include <cstddef>
#include <string>
#include <vector>

namespace demo {

class Output;

// Rows the tables add to theirs: the level's button on the campaign map and
// its name there.
std::vector<SkinRow> dark_level_skin_rows();
std::vector<TextRow> dark_level_text_rows();
std::vector<PictureRow> dark_level_picture_rows();

// The standing candle's description for the static objects' file; index
// numbers its element after the others of the file.
std::string dark_level_objects(std::size_t index);
// The campaign group holding the level, as the element "group" + index of
// its chapter; more_actions are the level's actions after its game (their
// elements numbered from "action1").
std::string dark_level_campaign_group(int index, const std::string& more_actions = std::string());

// The level's description, companion and pictures: the scene, the
// darkening, the candle, and the lights ("gui/" and "gui/lightings/" of the
// run folder). After the object descriptions.
void write_dark_level(Output& out);

} // namespace demo
