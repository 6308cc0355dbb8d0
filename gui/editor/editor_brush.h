#pragma once
// The level editor's mask brush: a square of pixels around the cursor, each
// with the alpha a soft round brush puts there, and the stroke that stamps
// it along the cursor's path from one frame to the next. The left button
// raises the mask toward the brush's alpha, the right one lowers it toward
// 255 less the alpha.
//
//     auto brush = make_brush(5);   // "/brush_size"
//     paint_stroke(game, *mask, *brush, plane, last_cursor, cursor, left_down, right_down);
#include "nelvo/math/point2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vivra {
class Graphics;
}

namespace nelvo::brannoc::core {
class MaskData;
class ObjsDataReader;
} // namespace nelvo::brannoc::core

namespace nelvo::brannoc::logic {
class Game;
class Place;
} // namespace nelvo::brannoc::logic

namespace nelvo::brannoc::gui {

struct BrushPixel {
    int dx = 0;
    int dy = 0;
    int alpha = 0;
};

using Brush = std::vector<BrushPixel>;

// Makes the source place's picture, cut by a new empty mask, the target
// place's object: the mask is named after the source's current presentation
// ("mask_" + name + "_" + n), lines up with the source (the target's position
// less the source's), replaces the mask the target's object named before,
// and is left expanded for painting. None, nothing changed, when the source
// names no description or its description no existing current presentation.
std::shared_ptr<core::MaskData> make_place_mask(core::ObjsDataReader& reader, const logic::Game& game,
                                                logic::Place& target, const logic::Place& source);

// The brush of that size: (2R + 1)² pixels, R = 1 + size / 2 rounded down,
// ordered by dx, then dy, transparent ones included. Alpha is 255 up to
// size / 2 - 4 from the centre, falls along 1 - t² over the last 4 units and
// is 0 beyond size / 2.
std::shared_ptr<Brush> make_brush(float size);

// The preview: one white pixel of the brush's alpha per brush pixel, around
// the cursor.
void draw_brush(Vivra::Graphics* g, const Brush& brush, const math::Point2<int>& cursor);

// Stamps the brush every unit along the segment from from to to, both ends
// included (once when they are equal), onto the mask, each pixel taken out
// of window 0 and then out of plane. With both buttons the left one paints
// first at each pixel. The number of stamps; 0 when the level has no window.
int paint_stroke(const logic::Game& game, core::MaskData& mask, const Brush& brush, unsigned plane,
                 const math::Point2<int>& from, const math::Point2<int>& to, bool left, bool right);

} // namespace nelvo::brannoc::gui
