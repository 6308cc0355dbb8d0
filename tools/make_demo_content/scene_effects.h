#pragma once
// What a level shows and sounds around the player's actions: the star
// pictures of the take, open and tip effects, the reactions' sounds, the tip
// tooltip's skin with its texts.
#include "tools/make_demo_content/tables.h"

#include <cstddef>
#include <string>
#include <vector>

namespace demo {

class Output;

// Rows the tables add to theirs.
std::vector<SkinRow> scene_effect_skin_rows();
std::vector<TextRow> scene_effect_text_rows();
std::vector<PictureRow> scene_effect_picture_rows();
std::vector<SoundRow> scene_effect_sound_rows();

// The star pictures, drawn over the placeholders the picture rows made, and
// the match's picture.
void write_scene_effect_pictures(Output& out);

// The description that lights the candlestick (whose part is the feather):
// the match, which carries the key "fire" and is never chosen at random.
// index numbers its element after the others of the file.
std::string light_igniter_objects(std::size_t index);

} // namespace demo
