#pragma once
// The tutor's content: the pointer variant of the tutor tooltip, the button
// every tutor tooltip closes with, the lesson screen and its sound.
#include "tools/make_demo_content/tables.h"

#include <vector>

namespace demo {

// "menu/tutor/tooltip/ok", "menu/tutor/tooltip_with_pointer" (border,
// padding, text, font) and "menu/empty_screen".
std::vector<SkinRow> tutor_skin_rows();
// The pointer tooltip's frame.
std::vector<PictureRow> tutor_picture_rows();
// "sound/game/lesson.wav", played as each lesson screen opens.
std::vector<SoundRow> tutor_sound_rows();

} // namespace demo
