#pragma once
// What the level editor draws over the scene each frame: a red marker per
// place of the edited plane (the selected one framed in black), the number of
// places, the selected place's texture corners and side midpoints, the mode,
// plane and mask-source texts, and the hue lines beside the panel.
//
//     draw_place_markers(g, game, places, selected, plane, g_place_radius.value());
//     draw_hue_line(g, x0, y, shift, skin_width);
#include "gui/editor/editor_overlap.h"
#include "nelvo/math/point2.h"

#include "engine/images/Color.h"

#include <cstdint>
#include <string>

namespace Vivra {
class Font;
class Graphics;
} // namespace Vivra

namespace nelvo::brannoc::core {
class MaskData;
}

namespace nelvo::brannoc::gui {

// Colour k (0 to 1530) of the hue circle, from red through yellow, green,
// cyan, blue and magenta back to red, one channel step at a time.
Vivra::Color hue_ramp_color(int k);

// The hue circle as vertical lines 5 pixels high from (x0, y), about width
// pixels wide, rotated by half its width per unit of shift and wrapped at
// its ends. A width of 0 or less draws nothing; beyond 1530 each colour
// gets a line.
void draw_hue_line(Vivra::Graphics* g, int x0, int y, float shift, int width);

// The number of places, in black at (600, 500).
void draw_place_count(Vivra::Graphics* g, Vivra::Font* font, std::size_t count);

// A red square of side 2 × radius on every place whose current state lies on
// plane, in list order; before them, a black frame 2 units further out around
// the selected one when it lies on plane. Places whose state names no window
// or plane of the game, or whose point lies more than ten million pixels
// off (or is no number), are left out.
void draw_place_markers(Vivra::Graphics* g, const logic::Game& game, const PlaceList& places,
                        PlaceList::const_iterator selected, unsigned plane, float radius);

// Each corner i of the quad as a black 6 × 6 square with a white 2 × 2 centre
// and its digit, side i from corner i to i + 1 (white, red, green, blue for
// sides 0 to 3), and the midpoint of the side before it as a square like the
// corners'. base is the level point the corners are relative to. Nothing
// is drawn when a corner lies more than ten million pixels off.
void draw_texture_corners(Vivra::Graphics* g, const logic::Point& base, const logic::ObjDrawingParams& params);

// "Mode (D,T,M,S,E): " and the mode's name, in black at at.
void draw_mode_info(Vivra::Graphics* g, Vivra::Font* font, const math::Point2<int>& at, std::uint32_t mode);
// "Plane: ", plane + 1, " of ", planes, in black at at.
void draw_planes_info(Vivra::Graphics* g, Vivra::Font* font, const math::Point2<int>& at, std::uint32_t plane,
                      std::size_t planes);

// "Mask source: ", and with a mask its source presentation and source
// position: "Mask source: vase.png (100.7; 200.2)".
std::string mask_source_text(const core::MaskData* mask);
void draw_mask_source(Vivra::Graphics* g, Vivra::Font* font, const math::Point2<int>& at,
                      const core::MaskData* mask);

// Whether the state's window and plane exist, so that it has a scene point.
bool has_scene_point(const logic::Game& game, const logic::AnimationKey& state);

} // namespace nelvo::brannoc::gui
