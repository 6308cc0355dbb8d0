#pragma once
// The level editor's panel: the skin section "menu/editor-interface" with
// its 36 controls and the places of the overlay's texts and colour lines,
// the button type its push buttons share, their texts, the pictures of its
// check buttons, sliders and lists, and the fonts its fields and lists use.
#include "tools/make_demo_content/tables.h"

#include <string>
#include <vector>

namespace demo {

std::vector<SkinRow> editor_skin_rows();
std::vector<TextRow> editor_text_rows();
std::vector<PictureRow> editor_picture_rows();
// The font ids of the panel's edit boxes, lists and buttons.
std::vector<std::string> editor_font_ids();
// The probe line of the panel's "/save" button where it shows while the
// panel stands at its skin position (the face's colour as the centre's).
std::string editor_probes();

} // namespace demo
