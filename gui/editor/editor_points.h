#pragma once
// Picking places on the scene and dragging their points, for the level
// editor: a place is picked by its marker (the nearest within the hit radius)
// or by its drawn picture (the highest level whose pixel under the cursor is
// opaque); the left button drags the place itself or a corner or side
// midpoint of its texture quad.
//
//     auto point = std::make_shared<MoveablePoint_Place>(&game, &place, cursor);
//     point->drag_to(cursor + logic::Point(10, 0));   // once a frame
//
// A point refers to a place of the editor's list, which must outlive it:
// whoever replaces or erases places drops the point first.
#include "gui/editor/editor_overlap.h"
#include "nelvo/brisko/config_value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace nelvo::brannoc::gui {

class GameDesktop;
class PlaceRenderer;

// "editor/@place_radius": the side of the place markers over two.
extern nelvo::brisko::ConfigValueReadOnly<float> g_place_radius;
// Presses hit a marker within the larger of the marker radius and 6.
float marker_hit_radius();

// The renderer that draws each place of the editor's list, by the address of
// the list element.
using PlaceRenderers = std::map<const logic::Place*, std::weak_ptr<PlaceRenderer>>;

// The inverse of scene_point: a level point taken out of the state's window,
// then out of its plane. A plane index past the planes takes nothing away;
// a window index past the windows throws std::out_of_range.
logic::Point to_state_point(const logic::Game& game, const logic::AnimationKey& state,
                            const logic::Point& level_point);

// The place of plane whose current state lies nearest the cursor, within the
// hit radius; the first of equally near ones. The end when the cursor is
// outside window 0 or no marker is near.
PlaceList::iterator selected_place_by_marker(const logic::Game& game, const logic::Point& cursor,
                                             PlaceList& places, unsigned plane);
PlaceList::iterator selected_place_by_marker(GameDesktop* desktop, PlaceList& places, unsigned plane);

// Whether the place's drawn picture is opaque under the cursor.
using PlaceHitTest = std::function<bool(const logic::Place& place)>;
// The place of plane with the highest level whose picture is opaque under
// the cursor (the first of equal levels); the end when the cursor is outside
// window 0 or nothing is hit. hit runs only for places that could still win.
PlaceList::iterator selected_place_by_image(const logic::Game& game, const logic::Point& cursor,
                                            PlaceList& places, unsigned plane, const PlaceHitTest& hit);
// The same, asking each place's renderer. A place that could win but has no
// renderer throws "Could not find renderer for place"; one whose renderer is
// gone, "PlaceRenderer expired".
PlaceList::iterator selected_place_by_image(const logic::Game& game, const logic::Point& cursor,
                                            PlaceList& places, unsigned plane, const PlaceRenderers& renderers);
PlaceList::iterator selected_place_by_image(GameDesktop* desktop, PlaceList& places, unsigned plane,
                                            const PlaceRenderers& renderers);

// A place's shadow offset: its two place words taken as two floats, bit for
// bit, so the ".dat" keeps its bytes.
logic::Point place_shadow_offset(const logic::Place& place);
void set_place_shadow_offset(logic::Place& place, const logic::Point& offset);

// The rectangle, in level coordinates, of the state's shadow picture drawn
// with the place's shadow offset: where a right press starts a shadow drag.
// None when shadow names no shadow description or its picture is missing.
std::optional<FloatRect> shadow_rect(const logic::Game& game, core::ObjImagesCache& images,
                                     const logic::AnimationKey& state, const std::string& shadow,
                                     const logic::Point& offset);

// The place a press adds at the point q of plane (in window 0), cursor being
// the press's level point: its level one above the highest that an
// object-record placement or a place's state uses on plane (0 when none
// does). Over a dynamic object (the first under the cursor) it follows that
// object: its id and one copy of the state per state of the object.
logic::Place new_place_at(const logic::Game& game, const PlaceList& places, unsigned plane, const logic::Point& q,
                          const logic::Point& cursor);

// Where a mode-1 press at cursor grabs the quad of state, whose level point
// is at and whose anchor lies at offset inside the quad: corner i (0 to 3)
// or the midpoint of side i (4 + i), the first within 5 units, corner before
// midpoint; -1 when none is.
int texture_point_at(const logic::AnimationKey& state, const logic::Point& at, const logic::Point& offset,
                     const logic::Point& cursor);

class MoveablePoint {
public:
    virtual ~MoveablePoint() = default;
    MoveablePoint(const MoveablePoint&) = delete;
    MoveablePoint& operator=(const MoveablePoint&) = delete;

    // One drag step to cursor: the point's target keeps the grab offset, and
    // the cursor's move since the last step comes along.
    void drag_to(const logic::Point& cursor);
    logic::Place* place() const { return m_place; }

protected:
    // point is where the grabbed point lies when the cursor grabs it.
    MoveablePoint(logic::Game* game, logic::Place* place, const logic::Point& cursor, const logic::Point& point);

    virtual void move(const logic::Point& target, const logic::Point& delta) = 0;
    logic::AnimationKey& state() const;

    logic::Point m_grab_offset;
    logic::Point m_previous_cursor;
    logic::Game* m_game;
    logic::Place* m_place;
};

// The place itself: its current state follows the cursor, its marker held
// inside the state's window.
class MoveablePoint_Place : public MoveablePoint {
public:
    MoveablePoint_Place(logic::Game* game, logic::Place* place, const logic::Point& cursor);

private:
    void move(const logic::Point& target, const logic::Point& delta) override;
};

// A texture corner (index 0 to 3) of the current state's quad, which
// stretches the side toward the corner it is first dragged along, or a side
// midpoint (4 to 7, side index - 4), which slides its side along itself.
class MoveablePoint_TextureCorner : public MoveablePoint {
public:
    MoveablePoint_TextureCorner(logic::Game* game, logic::Place* place, std::uint32_t index,
                                const logic::Point& cursor);

    std::uint32_t index() const { return m_index; }
    // The corner along whose side a corner slides; -1 until chosen.
    std::int32_t partner() const { return m_partner; }

private:
    void move(const logic::Point& target, const logic::Point& delta) override;

    std::uint32_t m_index;
    std::int32_t m_partner = -1;
};

} // namespace nelvo::brannoc::gui
