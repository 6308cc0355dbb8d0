/*
 * Finds the place or texture point under the cursor, makes new places, and drags what was picked.
 * Marker picks convert the cursor from level to plane coordinates and compare it with each state's
 * position, while image picks leave the test to a callback or the place's renderer. A texture
 * point's number means the same to texture_point_at and to MoveablePoint_TextureCorner. For a
 * drag, drag_to turns each cursor position into a target and a step, and the subclass's move
 * writes one of them into the place's current state. Picks return iterators into the caller's list
 * and drags hold a pointer to a place, so that place must stay in the list meanwhile.
 */
#include "gui/editor/editor_points.h"

#include "Core/obj_images_cache.h"
#include "engine/images/Image.h"
#include "gui/scene/game_desktop.h"
#include "gui/scene/obj_renderer.h"
#include "gui/scene/scene_view_helpers.h"
#include "gui/editor/shadow_position.h"
#include "logic/Game.h"
#include "logic/dynamic_obj.h"
#include "nelvo/math/line.h"
#include "nelvo/report.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace nelvo::brannoc::gui {

nelvo::brisko::ConfigValueReadOnly<float> g_place_radius("editor/@place_radius", 3.0f);

namespace {

// Grabbing a texture point needs the press within this distance, squared.
constexpr float texture_grab_squared = 25.0f;

float squared_length(const logic::Point& v) { return v.x * v.x + v.y * v.y; }
float dot_product(const logic::Point& a, const logic::Point& b) { return a.x * b.x + a.y * b.y; }

logic::Point unit(const logic::Point& v)
{
    const float length = std::sqrt(squared_length(v));
    // A zero vector stays zero instead of dividing by zero, so a side of no length contributes no
    // movement in a corner drag.
    return length > 0 ? v * (1.0f / length) : logic::Point(0, 0);
}

// The midpoint of side i of the quad, between corners i and i + 1.
logic::Point side_midpoint(const logic::ObjDrawingParams& params, unsigned i)
{
    return (params.corner(i % 4) + params.corner((i + 1) % 4)) * 0.5f;
}

// Presses outside window 0 pick nothing.
bool in_first_window(const logic::Game& game, const logic::Point& cursor)
{
    return game.windows().window_index(cursor) == 0;
}

bool on_plane(const logic::AnimationKey& state, unsigned plane)
{
    return state.plane_index == std::int32_t(plane);
}

} // namespace

// At least 6, so that a small marker stays easy to hit: the default radius of 3 is drawn as 3 but
// answers within 6.
float marker_hit_radius() { return std::max(g_place_radius.value(), 6.0f); }

// Goes from level to window to plane coordinates, in that order. Without such a plane the result
// stays in window coordinates.
logic::Point to_state_point(const logic::Game& game, const logic::AnimationKey& state,
                            const logic::Point& level_point)
{
    logic::Point p = game.windows().window(state.window_index).from_level(level_point);
    if (state.plane_index >= 0)
        if (const logic::Plane* plane = game.planes().plane(unsigned(state.plane_index)))
            p = plane->from_level(p);
    return p;
}

PlaceList::iterator selected_place_by_marker(const logic::Game& game, const logic::Point& cursor,
                                             PlaceList& places, unsigned plane)
{
    if (!in_first_window(game, cursor))
        return places.end();
    // The cursor is converted once instead of every place's point, so the hit radius counts in
    // plane units.
    logic::Point q = game.windows().window(0).from_level(cursor);
    if (const logic::Plane* p = game.planes().plane(plane))
        q = p->from_level(q);
    const float r = marker_hit_radius();
    float best = std::numeric_limits<float>::infinity();
    auto found = places.end();
    for (auto it = places.begin(); it != places.end(); ++it) {
        const logic::AnimationKey& state = it->current_placement(game);
        if (!on_plane(state, plane))
            continue;
        const float d2 = squared_length(state.position - q);
        // The nearest marker wins, and the strict comparison keeps the earlier place on a tie.
        // With radius 6, squared distances up to 36 count: of places 5 and 4 away the second is
        // taken.
        if (d2 <= r * r && d2 < best) {
            best = d2;
            found = it;
        }
    }
    return found;
}

PlaceList::iterator selected_place_by_marker(GameDesktop* desktop, PlaceList& places, unsigned plane)
{
    return selected_place_by_marker(desktop->game(), desktop->cursor_position_f(), places, plane);
}

PlaceList::iterator selected_place_by_image(const logic::Game& game, const logic::Point& cursor,
                                            PlaceList& places, unsigned plane, const PlaceHitTest& hit)
{
    auto best = places.end();
    if (!in_first_window(game, cursor))
        return best;
    for (auto it = places.begin(); it != places.end(); ++it) {
        const logic::AnimationKey& state = it->current_placement(game);
        // The highest level wins and, on equal levels, the earlier place: of levels 3, 5 and 5,
        // all hit, the second is returned. Testing the level first spares the hit test for places
        // that couldn't win.
        if (best != places.end() && best->current_placement(game).level >= state.level)
            continue;
        if (!on_plane(state, plane))
            continue;
        if (hit(*it))
            best = it;
    }
    return best;
}

PlaceList::iterator selected_place_by_image(const logic::Game& game, const logic::Point& cursor,
                                            PlaceList& places, unsigned plane, const PlaceRenderers& renderers)
{
    return selected_place_by_image(game, cursor, places, plane, [&](const logic::Place& place) {
        // Renderers are keyed by the place's address, so the map must have been built from this
        // very list. A missing or expired one throws, but just for a place that gets as far as the
        // hit test.
        const auto entry = renderers.find(&place);
        if (entry == renderers.end())
            nelvo::throw_runtime_error(NELVO_HERE, "Could not find renderer for place");
        const auto renderer = entry->second.lock();
        if (!renderer)
            nelvo::throw_runtime_error(NELVO_HERE, "PlaceRenderer expired");
        return renderer->drawer().hit_test(cursor);
    });
}

PlaceList::iterator selected_place_by_image(GameDesktop* desktop, PlaceList& places, unsigned plane,
                                            const PlaceRenderers& renderers)
{
    return selected_place_by_image(desktop->game(), desktop->cursor_position_f(), places, plane, renderers);
}

// The offset is kept as the raw bytes of two floats in place_words. memcpy moves them without
// reinterpreting the storage, and set_place_shadow_offset writes the same layout, so a pair comes
// back bit for bit.
logic::Point place_shadow_offset(const logic::Place& place)
{
    float xy[2];
    static_assert(sizeof(xy) == sizeof(place.place_words));
    std::memcpy(xy, place.place_words.data(), sizeof(xy));
    return logic::Point(xy[0], xy[1]);
}

void set_place_shadow_offset(logic::Place& place, const logic::Point& offset)
{
    const float xy[2] = {offset.x, offset.y};
    static_assert(sizeof(xy) == sizeof(place.place_words));
    std::memcpy(place.place_words.data(), xy, sizeof(xy));
}

std::optional<FloatRect> shadow_rect(const logic::Game& game, core::ObjImagesCache& images,
                                     const logic::AnimationKey& state, const std::string& shadow,
                                     const logic::Point& offset)
{
    if (!logic::ObjsDataManager(game.objs_data()).shadow_exist(shadow))
        return std::nullopt;
    const auto image = images.shadow_image(shadow);
    if (!image)
        return std::nullopt;
    const logic::Point t = place_shadow_position(game, state, shadow, offset);
    // Takes the image's own size, with no scale or angle applied here: a 30 by 8 image at (10, 20)
    // ends at (40, 28).
    return FloatRect{t.x, t.y, t.x + float(image->Width()), t.y + float(image->Height())};
}

logic::Place new_place_at(const logic::Game& game, const PlaceList& places, unsigned plane, const logic::Point& q,
                          const logic::Point& cursor)
{
    // The new place goes one level above everything on the plane, counting the object records and
    // all states of the places, not just the current ones. Levels 0 and 4 give 5; an empty plane
    // gives 0.
    std::int32_t level = 0;
    const auto take = [&](const logic::AnimationKey& key) {
        if (on_plane(key, plane))
            level = std::max(level, key.level + 1);
    };
    for (const auto& record : game.level_marking().markings())
        for (const auto& state : record.states)
            take(state.placement);
    for (const logic::Place& place : places)
        for (const logic::AnimationKey& key : place.placements)
            take(key);

    const logic::AnimationKey state(0, std::int32_t(plane), q, level, true);
    // The first dynamic object under the cursor lends itself to the new place; other objects fail
    // the cast and are passed over.
    for (const auto& object : game.objects_at(cursor))
        if (const auto* dynamic = dynamic_cast<const logic::DynamicObj*>(object.get()))
            return logic::Place(*dynamic, state);
    return logic::Place(state);
}

// Returns 0 to 3 for a corner, 4 to 7 for the midpoint of side 0 to 3, and -1 for none. The first
// point closer than 5 wins, not the nearest: on a side 0 of length 6, a press right on its
// midpoint is 3 from corner 0 and returns 0.
int texture_point_at(const logic::AnimationKey& state, const logic::Point& at, const logic::Point& offset,
                     const logic::Point& cursor)
{
    const logic::ObjDrawingParams& params = state.object_quad;
    const logic::Point base = at - offset;
    for (unsigned i = 0; i < 4; ++i) {
        if (squared_length(base + params.corner(i) - cursor) < texture_grab_squared)
            return int(i);
        if (squared_length(base + side_midpoint(params, i) - cursor) < texture_grab_squared)
            return int(i + 4);
    }
    return -1;
}

// MoveablePoint ---------------------------------------------------------------

MoveablePoint::MoveablePoint(logic::Game* game, logic::Place* place, const logic::Point& cursor,
                             const logic::Point& point)
    : m_grab_offset(cursor - point), m_previous_cursor(cursor), m_game(game), m_place(place)
{
}

void MoveablePoint::drag_to(const logic::Point& cursor)
{
    // Subtracting the grab offset keeps the point from jumping to the cursor. Pressed at (103, 50)
    // on a point at (100, 48), a move to (110, 50) gives target (107, 48) and step (7, 0). The
    // previous cursor is updated afterwards, because the step needs the old one.
    move(cursor - m_grab_offset, cursor - m_previous_cursor);
    m_previous_cursor = cursor;
}

// Looked up anew on each call, so a drag follows the place if its current state changes meanwhile.
logic::AnimationKey& MoveablePoint::state() const { return m_place->current_placement(*m_game); }

MoveablePoint_Place::MoveablePoint_Place(logic::Game* game, logic::Place* place, const logic::Point& cursor)
    : MoveablePoint(game, place, cursor, scene_point(*game, place->current_placement(*game)))
{
}

namespace {

// A coordinate held on the pixels start .. start + length - 1; a window
// without that length holds nothing.
float held_on(float value, float start, float length)
{
    // Written negated so that a NaN length returns here too, and clamp below gets ordered bounds.
    // For start 0 and length 800, 850 becomes 799.
    if (!(length >= 1.0f))
        return value;
    return std::clamp(value, start, start + length - 1.0f);
}

} // namespace

void MoveablePoint_Place::move(const logic::Point& target, const logic::Point&)
{
    logic::AnimationKey& key = state();
    // While the button is held the pointer can leave the window; a place let
    // go out there could no longer be clicked, so its marker stops at the
    // edge of its window.
    const logic::LevelWindow& window = m_game->windows().window(key.window_index);
    const logic::Point held(held_on(target.x, window.x, window.w), held_on(target.y, window.y, window.h));
    // Converted after the clamp, since the window's edges are in level coordinates and the stored
    // position is not.
    key.position = to_state_point(*m_game, key, held);
}

namespace {

logic::Point texture_point(const logic::Game& game, const logic::AnimationKey& key, std::uint32_t index)
{
    const logic::ObjDrawingParams& params = key.object_quad;
    const logic::Point offset = index < 4 ? params.corner(index) : side_midpoint(params, index - 4);
    return scene_point(game, key) + offset;
}

} // namespace

MoveablePoint_TextureCorner::MoveablePoint_TextureCorner(logic::Game* game, logic::Place* place,
                                                         std::uint32_t index, const logic::Point& cursor)
    : MoveablePoint(game, place, cursor, texture_point(*game, place->current_placement(*game), index % 8)),
      m_index(index % 8)
{
}

// Works from the step alone. A midpoint slides its side; a corner first settles on one of its two
// sides and then stretches along it.
void MoveablePoint_TextureCorner::move(const logic::Point&, const logic::Point& delta)
{
    logic::ObjDrawingParams& params = state().object_quad;
    if (m_index >= 4) {
        const unsigned side = m_index - 4;
        // Just the part of the step along the edge line's direction counts; the rest is dropped.
        params.slide_edge(side, dot_product(params.edge_line(side).direction, delta));
        return;
    }
    const unsigned i = m_index;
    if (m_partner < 0) {
        const unsigned prev = (i + 3) % 4;
        const unsigned next = (i + 1) % 4;
        // a and b measure the step along the sides to the previous and next corner. With the next
        // side horizontal and the previous one vertical, a step of (1, 0) gives a = 0 and b = 1
        // and picks next; (0.5, 0) picks neither.
        const float a = std::fabs(dot_product(unit(params.corner(i) - params.corner(prev)), delta));
        const float b = std::fabs(dot_product(unit(params.corner(i) - params.corner(next)), delta));
        // The corner slides along the first side it is moved about one unit
        // along in one step.
        if (a * a < 0.97f && b * b < 0.97f)
            return;
        // Kept for the later steps, so the corner doesn't switch sides halfway through a drag. A
        // tie goes to next.
        m_partner = std::int32_t(a > b ? prev : next);
    }
    const unsigned partner = unsigned(m_partner);
    // Positive when the corner moves away from its partner. With the partner at (0, 0) and the
    // corner at (10, 0), a step of (3, 4) gives 3.
    const float d = dot_product(unit(params.corner(i) - params.corner(partner)), delta);
    params.stretch_edge(logic::edge_between(i, partner), d);
}

} // namespace nelvo::brannoc::gui
