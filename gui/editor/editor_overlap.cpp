/*
 * Finds an object's picture and anchor, works out where pictures lie in the scene, and moves a
 * place past its overlapping neighbours in the drawing order. A name leads to a description, then
 * a presentation, then an image, and a gap in that chain means no picture and so no overlap. The
 * overlap tests build on one another, from two presentations up to two lists of them. The move
 * uses them to find the nearest obstacle on the plane, then renumbers the levels beyond it.
 */
#include "gui/editor/editor_overlap.h"

#include "Core/obj_images_cache.h"
#include "engine/images/Image.h"
#include "gui/scene/game_desktop.h"
#include "logic/Game.h"
#include "logic/current_presentation.h"
#include "logic/dynamic_obj.h"
#include "logic/presentation_data.h"

#include <algorithm>
#include <cstdint>

namespace nelvo::brannoc::gui {

bool rect_contains(const FloatRect& rect, const logic::Point& point)
{
    // Left and top edges belong to the rectangle, right and bottom do not: from 0 to 10, 0 is
    // inside and 10 is outside.
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

ObjImageInfo find_obj_image(const logic::ObjsDataManager& objects, core::ObjImagesCache& images,
                            const std::string& object_name)
{
    ObjImageInfo info;
    const auto description = objects.obj_data(object_name);
    // A dynamic description has no presentation of its own to show.
    if (!description || description->kind == logic::ObjData::kind_dynamic)
        return info;
    const std::string& name = logic::current_presentation(*description);
    const auto presentation = objects.presentation_data(name);
    if (!presentation)
        return info;
    auto image = images.obj_image(name);
    // The size check also protects the divisions below from a zero cel width or height.
    if (!image || image->CelWidth() <= 0 || image->CelHeight() <= 0)
        return info;
    // The anchor is kept as a fraction of a cel: a junction at x 20 in a cel 80 wide gives 0.25.
    info.anchor_x = presentation->junction_point.x / float(image->CelWidth());
    info.anchor_y = presentation->junction_point.y / float(image->CelHeight());
    // Moved only now, because the divisions above still read the image.
    info.image = std::move(image);
    info.found = true;
    return info;
}

ObjImageInfo find_obj_image(GameDesktop* desktop, const std::string& object_name)
{
    return find_obj_image(logic::ObjsDataManager(desktop->game().objs_data()), desktop->images(), object_name);
}

logic::Point picture_size(const Vivra::Image& image)
{
    return logic::Point(float(image.Width()), float(image.Height()));
}

logic::Point anchor_offset(const ObjImageInfo& info, const logic::AnimationKey& key)
{
    if (!info.found)
        return logic::Point(0, 0);
    const float w = float(info.image->CelWidth());
    const float h = float(info.image->CelHeight());
    return key.object_quad.map_point(logic::Point(info.anchor_x, info.anchor_y), w, h);
}

// Changes key: its quad is laid out for this presentation's picture, so after several calls it
// holds the layout of the last one whose picture was found.
std::optional<FloatRect> presentation_rect(core::ObjImagesCache& images, const logic::ObjsDataManager& objects,
                                           const std::string& presentation, logic::AnimationKey& key)
{
    const auto data = objects.presentation_data(presentation);
    if (!data)
        return std::nullopt;
    const auto image = images.obj_image(presentation);
    if (!image || image->Width() <= 0 || image->Height() <= 0)
        return std::nullopt;
    const logic::Point size = picture_size(*image);
    const logic::Point anchor(data->junction_point.x / size.x, data->junction_point.y / size.y);
    logic::ObjDrawingParams& params = key.object_quad;
    params.set_rect(size, anchor);

    // The box spans the lowest and highest coordinates of all four corners, as the quad need not
    // be an upright rectangle with corner 0 at its top left.
    logic::Point low = params.corner(0);
    logic::Point high = low;
    for (unsigned i = 1; i < 4; ++i) {
        const logic::Point& c = params.corner(i);
        low = logic::Point(std::min(low.x, c.x), std::min(low.y, c.y));
        high = logic::Point(std::max(high.x, c.x), std::max(high.y, c.y));
    }
    const logic::Point a = params.map_point(anchor, size.x, size.y);
    FloatRect rect;
    // Places the box so that the anchor falls on key.position. With corners from 0 to 80, the
    // anchor at 20 and the position at 100, left is 80 and right is 160.
    rect.left = key.position.x - (a.x - low.x);
    rect.top = key.position.y - (a.y - low.y);
    rect.right = rect.left + (high.x - low.x);
    rect.bottom = rect.top + (high.y - low.y);
    return rect;
}

bool rects_overlap(core::ObjImagesCache& images, const logic::ObjsDataManager& objects, const std::string& name_a,
                   const std::string& name_b, logic::AnimationKey& key_a, logic::AnimationKey& key_b)
{
    const auto a = presentation_rect(images, objects, name_a, key_a);
    const auto b = presentation_rect(images, objects, name_b, key_b);
    // The comparisons are strict, so rectangles that only share an edge do not overlap. A
    // presentation without a rectangle overlaps nothing.
    return a && b && a->right > b->left && a->left < b->right && a->bottom > b->top && a->top < b->bottom;
}

bool overlaps_any(core::ObjImagesCache& images, const logic::ObjsDataManager& objects,
                  const std::vector<std::string>& names_a, const std::string& name_b, logic::AnimationKey& key_a,
                  logic::AnimationKey& key_b)
{
    for (const std::string& name_a : names_a)
        if (rects_overlap(images, objects, name_a, name_b, key_a, key_b))
            return true;
    return false;
}

bool lists_overlap(core::ObjImagesCache& images, const logic::ObjsDataManager& objects,
                   const std::vector<std::string>& names_a, const std::vector<std::string>& names_b,
                   logic::AnimationKey& key_a, logic::AnimationKey& key_b)
{
    // One overlapping pair is enough, and an empty list on either side gives false.
    for (const std::string& name_b : names_b)
        if (overlaps_any(images, objects, names_a, name_b, key_a, key_b))
            return true;
    return false;
}

namespace {

// Marks that no obstacle was found. It and its negative both fit in 32 bits, and a level this far
// out is never chosen as an obstacle.
constexpr std::int32_t no_level = 2000000000;

// The presentations a place's description draws; none when it names no
// description (such a place is left out).
std::optional<std::vector<std::string>> place_presentations(const logic::ObjsDataManager& objects,
                                                            const logic::Place& place)
{
    if (place.obj_name.empty())
        return std::nullopt;
    const auto description = objects.obj_data(place.obj_name);
    if (!description)
        return std::nullopt;
    return description->presentations();
}

} // namespace

// Works in two passes: the first finds the nearest overlapping level in the given direction, the
// second shifts levels to free the number just past it. Moving up from 3 with overlapping pictures
// at 6 and 9, best is 6 and target is 7; the 9 becomes 10 and the selected state gets 7.
bool move_in_drawing_order(logic::Game& game, core::ObjImagesCache& images, PlaceList& places,
                           PlaceList::iterator selected, unsigned plane, int direction)
{
    if (selected == places.end())
        return false;
    const logic::ObjsDataManager objects(game.objs_data());
    const auto names_p = place_presentations(objects, *selected);
    if (!names_p)
        return false;
    const std::int32_t dir = direction < 0 ? -1 : 1;
    const auto on_plane = [&](const logic::AnimationKey& key) { return key.plane_index == std::int32_t(plane); };

    logic::AnimationKey& state = selected->current_placement(game);
    const std::int32_t own = state.level;
    std::int32_t best = dir * no_level;
    // At or beyond the state's own level, and nearer than the best so far.
    const auto nearer = [&](std::int32_t level) {
        // Multiplying by dir lets one test serve both directions. The differences are taken in 64
        // bits because they can exceed 32: -2000000000 minus 1000000000 does. A level equal to the
        // state's own counts, so a tie is also moved past.
        return std::int64_t(dir) * (std::int64_t(level) - own) >= 0 &&
               std::int64_t(dir) * (std::int64_t(best) - level) > 0;
    };

    auto& records = game.level_marking().markings();
    // Plane and level are tested before the overlap, which looks up pictures and lays out quads;
    // states ruled out early keep theirs untouched.
    for (auto& record : records)
        for (auto& placement : record.states)
            if (on_plane(placement.placement) && nearer(placement.placement.level) &&
                overlaps_any(images, objects, *names_p, placement.presentation, state, placement.placement))
                best = placement.placement.level;
    for (auto other = places.begin(); other != places.end(); ++other) {
        if (other == selected)
            continue;
        const auto names_q = place_presentations(objects, *other);
        if (!names_q)
            continue;
        // Each state of the other place counts as an obstacle, not just its current one.
        for (auto& key : other->placements)
            if (on_plane(key) && nearer(key.level) && lists_overlap(images, objects, *names_p, *names_q, state, key))
                best = key.level;
    }
    // With nothing overlapping in that direction, the function ends before any level is changed.
    if (best == dir * no_level)
        return false;

    const std::int32_t target = best + dir;
    // Includes target itself, so whatever already stands there is pushed on and the number becomes
    // free.
    const auto beyond = [&](std::int32_t level) { return std::int64_t(dir) * (std::int64_t(level) - target) >= 0; };
    // The index r pairs a record with the game's object, and j pairs their states, so that both
    // get the same new level.
    for (std::size_t r = 0; r < records.size(); ++r) {
        const auto object = game.dyn_obj(r).lock();
        auto& states = records[r].states;
        for (std::size_t j = 0; j < states.size(); ++j) {
            logic::AnimationKey& key = states[j].placement;
            if (!on_plane(key) || !beyond(key.level))
                continue;
            // Everything from target on moves by the same step, overlapping or not, which keeps
            // the order among those states.
            key.level += dir;
            // The game's object may be missing or have fewer states; the
            // record is renumbered all the same.
            if (object && j < object->states().size())
                object->set_state_level(std::uint32_t(j), key.level);
        }
    }
    // The places are renumbered like the records, to keep both in one order. A named place whose
    // description is unknown is shifted too, though the search passed over it.
    for (auto other = places.begin(); other != places.end(); ++other) {
        if (other == selected || other->obj_name.empty())
            continue;
        for (auto& key : other->placements)
            if (on_plane(key) && beyond(key.level))
                key.level += dir;
    }
    // Set last and for the current state alone; the selected place's other states keep their
    // levels.
    state.level = target;
    return true;
}

} // namespace nelvo::brannoc::gui
