#pragma once
// The scene view's content: the mouse cursors with their hot spots, and the
// pictures of the lighting (the software darkening and the point light).
#include "tools/make_demo_content/tables.h"

#include <vector>

namespace demo {

class Output;

// "menu/cursors/<kind>" rows with the hot spots ("offset"); one kind is left
// without, so that its hot spot is its picture's middle.
void add_scene_view_skin_rows(std::vector<SkinRow>& rows);
// "data/gui/cursors/<kind>.png" (32 × 32) for the 13 kinds,
// "data/gui/images/darkening_software.png" and "gui/images/lightsource.png".
void write_scene_view_pictures(Output& out);

} // namespace demo
