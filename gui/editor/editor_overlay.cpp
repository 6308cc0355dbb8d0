/*
 * Draws the level editor's markers, texture handles, status texts and hue lines straight onto the
 * Graphics passed in, keeping nothing between calls. Marker points come from a place's current
 * state through scene_point, asked for once has_scene_point has confirmed the window and plane,
 * and within_pixels drops far-off points before floats become ints. Texts go through draw_text,
 * which sets colour and font itself. The shape functions set just the colour and leave their last
 * one in the Graphics, so a later call can't count on the colour it had before.
 */
#include "gui/editor/editor_overlay.h"

#include "Core/mask_data.h"
#include "engine/graphics/Graphics.h"
#include "gui/editor/editor_modes.h"
#include "gui/scene/scene_view_helpers.h"
#include "logic/Game.h"
#include "nelvo/codepage.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace nelvo::brannoc::gui {

namespace {

const Vivra::Color black(0, 0, 0);
const Vivra::Color white(255, 255, 255);
const Vivra::Color red(255, 0, 0);

// The last colour index of the hue circle: six ramps of 255 steps.
constexpr int hue_steps = 1530;

void draw_text(Vivra::Graphics* g, Vivra::Font* font, const math::Point2<int>& at, const std::string& text)
{
    g->SetColor(black);
    g->SetFont(font);
    g->DrawString(nelvo::widen(text), at.x, at.y);
}

// Whether a pixel position holds the point with room to spare. A place
// beyond it (a coordinate typed with too many digits, or read so from a
// file) lies far off the screen, and converting its point would overflow.
bool within_pixels(const logic::Point& p)
{
    constexpr float limit = 1e7f;
    // False for a NaN too.
    return std::abs(p.x) <= limit && std::abs(p.y) <= limit;
}

// A point truncated toward zero.
math::Point2<int> trunc(const logic::Point& p) { return math::Point2<int>(int(p.x), int(p.y)); }

// A black square of side 6 with a white centre of side 2 around p.
void draw_handle(Vivra::Graphics* g, const logic::Point& p)
{
    // Both squares are centred on p: for (10, 10) the black one covers 7 to 12 and the white one 9
    // to 10.
    const math::Point2<int> outer = trunc(p - logic::Point(3, 3));
    const math::Point2<int> inner = trunc(p - logic::Point(1, 1));
    g->SetColor(black);
    g->FillRect(outer.x, outer.y, 6, 6);
    g->SetColor(white);
    g->FillRect(inner.x, inner.y, 2, 2);
}

} // namespace

// In each ramp one channel runs while the other two stand at 0 or 255, and neighbouring ramps
// agree where they meet. For example, k = 300 falls in the second ramp and gives (210, 255, 0).
Vivra::Color hue_ramp_color(int k)
{
    k = std::clamp(k, 0, hue_steps);
    if (k <= 255)
        return Vivra::Color(255, k, 0);
    if (k <= 510)
        return Vivra::Color(510 - k, 255, 0);
    if (k <= 765)
        return Vivra::Color(0, 255, k - 510);
    if (k <= 1020)
        return Vivra::Color(0, 1020 - k, 255);
    if (k <= 1275)
        return Vivra::Color(k - 1020, 0, 255);
    return Vivra::Color(255, 0, hue_steps - k);
}

void draw_hue_line(Vivra::Graphics* g, int x0, int y, float shift, int width)
{
    // Also keeps the division below from dividing by zero.
    if (width <= 0)
        return;
    // Rounded down, so that the lines leave no gap in the width: 200 gives step 7 and 219 lines.
    const int step = std::max(1, hue_steps / width);
    const float w = float(width);
    int drawn = 0;
    for (int k = 0; k <= hue_steps; k += step, ++drawn) {
        float x = float(x0) + float(drawn) + w * shift * 0.5f;
        if (x < float(x0))
            x += w;
        if (x > float(x0) + w)
            x -= w;
        g->SetColor(hue_ramp_color(k));
        g->DrawLine(int(x), y, int(x), y + 5);
    }
}

void draw_place_count(Vivra::Graphics* g, Vivra::Font* font, std::size_t count)
{
    draw_text(g, font, math::Point2<int>(600, 500), std::to_string(count));
}

bool has_scene_point(const logic::Game& game, const logic::AnimationKey& state)
{
    // The sign is tested before the cast: -1 would otherwise become a huge unsigned index.
    return state.window_index < game.windows().size() && state.plane_index >= 0 &&
           game.planes().plane(unsigned(state.plane_index)) != nullptr;
}

void draw_place_markers(Vivra::Graphics* g, const logic::Game& game, const PlaceList& places,
                        PlaceList::const_iterator selected, unsigned plane, float radius)
{
    // The order matters: scene_point is asked only for a state whose window and plane exist.
    const auto shown = [&](const logic::AnimationKey& state) {
        return state.plane_index == std::int32_t(plane) && has_scene_point(game, state) &&
               within_pixels(scene_point(game, state));
    };
    if (selected != places.end()) {
        const logic::AnimationKey& state = selected->current_placement(game);
        if (shown(state)) {
            const logic::Point p = scene_point(game, state);
            // At radius 3 the frame has side 10 and starts 5 before the point, while the red
            // square has side 6 and starts 3 before it, so the square drawn later leaves the frame
            // visible.
            const int side = int(2 * radius + 4);
            g->SetColor(black);
            g->DrawRect(int(p.x - radius - 2), int(p.y - radius - 2), side, side);
        }
    }
    for (const logic::Place& place : places) {
        const logic::AnimationKey& state = place.current_placement(game);
        if (!shown(state))
            continue;
        const logic::Point p = scene_point(game, state);
        const int side = int(2 * radius);
        g->SetColor(red);
        g->FillRect(int(p.x - radius), int(p.y - radius), side, side);
    }
}

void draw_texture_corners(Vivra::Graphics* g, const logic::Point& base, const logic::ObjDrawingParams& params)
{
    static const Vivra::Color side_colors[4] = {white, red, Vivra::Color(0, 255, 0), Vivra::Color(0, 0, 255)};
    // All corners are checked before anything is drawn, so no partial quad appears. The midpoints
    // lie between corners and need no check of their own.
    for (unsigned i = 0; i < 4; ++i)
        if (!within_pixels(base + params.corner(i)))
            return;
    for (unsigned i = 0; i < 4; ++i) {
        const logic::Point corner = base + params.corner(i);
        draw_handle(g, corner);
        const math::Point2<int> at = trunc(corner);
        // Uses the white that draw_handle left set and whatever font the Graphics already holds.
        g->DrawString(std::u16string(1, char16_t(u'0' + i)), at.x, at.y);
        const math::Point2<int> to = trunc(base + params.corner((i + 1) % 4));
        g->SetColor(side_colors[i]);
        g->DrawLine(at.x, at.y, to.x, to.y);
        draw_handle(g, base + (params.corner((i + 3) % 4) + params.corner(i)) * 0.5f);
    }
}

void draw_mode_info(Vivra::Graphics* g, Vivra::Font* font, const math::Point2<int>& at, std::uint32_t mode)
{
    draw_text(g, font, at, "Mode (D,T,M,S,E): " + mode_name(mode));
}

void draw_planes_info(Vivra::Graphics* g, Vivra::Font* font, const math::Point2<int>& at, std::uint32_t plane,
                      std::size_t planes)
{
    // Widened before adding 1, so the largest 32-bit plane doesn't wrap to 0. Plane 0 of 3 reads
    // "Plane: 1 of 3".
    draw_text(g, font, at, "Plane: " + std::to_string(std::uint64_t(plane) + 1) + " of " + std::to_string(planes));
}

std::string mask_source_text(const core::MaskData* mask)
{
    std::ostringstream text;
    // Keeps the decimal point and leaves out digit grouping whatever the global locale is.
    text.imbue(std::locale::classic());
    text << "Mask source: ";
    if (mask)
        text << mask->source_name() << " (" << double(mask->source_position().x) << "; "
             << double(mask->source_position().y) << ")";
    return text.str();
}

void draw_mask_source(Vivra::Graphics* g, Vivra::Font* font, const math::Point2<int>& at,
                      const core::MaskData* mask)
{
    draw_text(g, font, at, mask_source_text(mask));
}

} // namespace nelvo::brannoc::gui
