/*
 * Builds a soft round brush from a size, previews it, stamps it onto a mask, and creates the mask
 * that a place is painted through. No state is kept here: a brush is an ordered list of offsets
 * with alphas, which draw_brush and paint_stroke both walk around a cursor position. paint_stroke
 * carries each pixel through window 0 and the given plane before it reaches the mask.
 * make_place_mask comes earlier in use, since it writes the mask's name into the target place, and
 * the editor finds the mask again by that name.
 */
#include "gui/editor/editor_brush.h"

#include "Core/mask_data.h"
#include "Core/objs_data_reader.h"
#include "engine/graphics/Graphics.h"
#include "logic/Game.h"
#include "logic/current_presentation.h"
#include "logic/place.h"

#include <algorithm>
#include <cmath>

namespace nelvo::brannoc::gui {

namespace {

// Where the soft edge starts, inside the brush's radius.
constexpr float soft_edge = 4.0f;

} // namespace

std::shared_ptr<core::MaskData> make_place_mask(core::ObjsDataReader& reader, const logic::Game& game,
                                                logic::Place& target, const logic::Place& source)
{
    const logic::ObjsDataManager descriptions(game.objs_data());
    const auto description = descriptions.obj_data(source.obj_name);
    // A dynamic description shows no presentation of its own.
    if (!description || description->kind == logic::ObjData::kind_dynamic)
        return nullptr;
    const std::string presentation = logic::current_presentation(*description);
    if (!descriptions.presentation_exist(presentation))
        return nullptr;
    // The old mask goes only after the checks above have passed, so a refused call leaves the
    // target with the mask it had.
    if (const auto old = reader.find_mask(target.obj_name))
        reader.remove_mask(old->name());
    auto mask = std::make_shared<core::MaskData>(reader.unique_mask_name(presentation),
                                                 target.current_placement(game).position, presentation,
                                                 source.current_placement(game).position);
    mask->attach(reader);
    mask->expand();
    reader.add_mask(mask);
    target.obj_name = mask->name();
    return mask;
}

std::shared_ptr<Brush> make_brush(float size)
{
    // The cast cuts toward zero: size 5 gives k = -2 and reach = 3, a square of 7 by 7 pixels, one
    // more on each side than the radius 2.5 needs.
    const int k = int(-size * 0.5f);
    const int reach = 1 - k;
    auto brush = std::make_shared<Brush>();
    brush->reserve(std::size_t(2 * reach + 1) * std::size_t(2 * reach + 1));
    const float r = size * 0.5f;
    for (int dx = -reach; dx <= reach; ++dx) {
        for (int dy = -reach; dy <= reach; ++dy) {
            const float d = std::sqrt(float(dx * dx + dy * dy));
            int alpha = 0;
            if (d > r) {
                alpha = 0;
            } else if (d <= r - soft_edge) {
                alpha = 255;
            } else {
                // The factor 0.25 is 1 / soft_edge and has to change with it; t then runs from 0
                // at the inner limit to 1 at the radius.
                const float t = (d - (r - soft_edge)) * 0.25f;
                alpha = int((1.0f - t * t) * 255.0f);
            }
            brush->push_back({dx, dy, alpha});
        }
    }
    return brush;
}

void draw_brush(Vivra::Graphics* g, const Brush& brush, const math::Point2<int>& cursor)
{
    for (const BrushPixel& pixel : brush) {
        g->SetColor(Vivra::Color(255, 255, 255, pixel.alpha));
        g->DrawRect(cursor.x + pixel.dx, cursor.y + pixel.dy, 1, 1);
    }
}

int paint_stroke(const logic::Game& game, core::MaskData& mask, const Brush& brush, unsigned plane,
                 const math::Point2<int>& from, const math::Point2<int>& to, bool left, bool right)
{
    if (game.windows().size() == 0)
        return 0;
    const logic::LevelWindow& window = game.windows().window(0);
    const logic::Plane* level_plane = game.planes().plane(plane);
    const logic::ObjsDataManager descriptions(game.objs_data());

    const logic::Point a(float(from.x), float(from.y));
    const logic::Point delta(float(to.x - from.x), float(to.y - from.y));
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    // A cursor at rest has no direction; the zero vector avoids a division by zero and leaves one
    // stamp at a.
    const logic::Point u = length > 0 ? delta * (1.0f / length) : logic::Point(0, 0);
    int stamps = 0;
    // The bound length + 1 with the clamp below makes the last stamp land on the end point: length
    // 2.5 stamps at 0, 1, 2 and 2.5, four in all.
    for (int t = 0; float(t) < length + 1; ++t, ++stamps) {
        const logic::Point p = a + u * std::min(float(t), length);
        const int ix = int(p.x);
        const int iy = int(p.y);
        for (const BrushPixel& pixel : brush) {
            // The window is undone first, then the plane; when the plane index finds no plane, the
            // window's result is used as it is.
            logic::Point q = window.from_level(logic::Point(float(ix + pixel.dx), float(iy + pixel.dy)));
            if (level_plane)
                q = level_plane->from_level(q);
            const math::Vector2<int> at(int(q.x), int(q.y));
            if (left)
                mask.paint(descriptions, at, std::uint8_t(pixel.alpha), core::MaskData::raise);
            // Lowering takes the complement, so alpha 219 gives the target 36 and a transparent
            // pixel gives 255.
            if (right)
                mask.paint(descriptions, at, std::uint8_t(255 - pixel.alpha), core::MaskData::lower);
        }
    }
    return stamps;
}

} // namespace nelvo::brannoc::gui
