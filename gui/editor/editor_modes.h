#pragma once
// The level editor's modes, the names its overlay shows for them, and the
// clipboard of drawing parameters that "C" fills and "V" pastes. The
// clipboard belongs to the program, not to an editor: parameters copied in
// one level can be pasted in another.
//
//     copy_place_params(game, place);          // C
//     paste_place_params(game, other_place);   // V
#include "logic/obj_drawing_params.h"

#include <cstdint>
#include <memory>
#include <string>

namespace nelvo::brannoc::logic {
class Game;
class Place;
} // namespace nelvo::brannoc::logic

namespace nelvo::brannoc::gui {

// What a left press on the scene does (the keys D, T, M, S and E pick them).
enum EditorMode : std::uint32_t {
    mode_default = 0,               // select by marker, else add a place; drag it
    mode_texture_corners = 1,       // drag texture corners and side midpoints
    mode_mask_edit = 2,             // paint the selected place's mask
    mode_mask_source_choosing = 3,  // the place clicked becomes the mask source
    mode_select = 4,                // select by marker, else by picture; drag it
};

// "default", "texture_corners", "mask_edit", "mask_source_choosing",
// "select"; empty for any other value.
std::string mode_name(std::uint32_t mode);

// The program's one clipboard of drawing parameters; empty at start, alive
// until the program ends.
std::shared_ptr<logic::ObjDrawingParams>& g_place_params_clipboard();

// The clipboard becomes a copy of the main drawing parameters of the place's
// current state.
void copy_place_params(const logic::Game& game, const logic::Place& place);
// The main drawing parameters of the place's current state become the
// clipboard's, whole. False, nothing changed, while the clipboard is empty.
bool paste_place_params(const logic::Game& game, logic::Place& place);

// The plane after "=": one further while that is below the number of planes.
std::uint32_t plane_after_inc(std::uint32_t plane, std::size_t planes);
// The plane after "-": one back while above 0.
std::uint32_t plane_after_dec(std::uint32_t plane);

} // namespace nelvo::brannoc::gui
