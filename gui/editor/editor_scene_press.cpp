// The level editor's command layer: modes, the clipboard, undo and redo,
// presses on the scene, adding and deleting places, and the drags the left
// and right buttons start.
#include "gui/editor/editor_interface.h"

#include "Core/mask_data.h"
#include "Core/objs_data_reader.h"
#include "Core/session.h"
#include "gui/config_keys.h"
#include "gui/editor/editor_brush.h"
#include "gui/editor/editor_modes.h"
#include "gui/editor/editor_overlay.h"
#include "gui/editor/editor_points.h"
#include "gui/scene/game_desktop.h"
#include "gui/scene/obj_renderer.h"
#include "gui/scene/scene_view_helpers.h"
#include "gui/screen_system.h"
#include "logic/Game.h"
#include "nelvo/brisko/screen_system.h"

#include "engine/widgets/WidgetManager.h"

namespace nelvo::brannoc::gui {

void EditorInterface::set_mode(int mode)
{
    if (std::uint32_t(mode) == m_mode)
        return;
    // A point grabbed under the old mode must not go on moving under the new one. Setting the
    // current mode again returns earlier and leaves a running drag alone.
    m_moved_point.reset();
    m_mode = std::uint32_t(mode);
}

void EditorInterface::plane_inc()
{
    m_plane = plane_after_inc(m_plane, m_desktop->game().planes().size());
}

void EditorInterface::plane_dec() { m_plane = plane_after_dec(m_plane); }

void EditorInterface::copy_place_params()
{
    if (m_selected_place != m_places_doc.places().end())
        gui::copy_place_params(m_desktop->game(), *m_selected_place);
}

void EditorInterface::paste_place_params()
{
    take_snapshot();
    // The end iterator stands for no selection and must not be dereferenced, so it is tested
    // first. After a successful paste, select_place runs again on the changed place.
    if (m_selected_place != m_places_doc.places().end() &&
        gui::paste_place_params(m_desktop->game(), *m_selected_place))
        select_place(m_selected_place);
}

void EditorInterface::drop_drags()
{
    // Both drags hold a bare pointer to a place in the list, so this has to run before that place
    // is erased or the list replaced. The button flags stay as they are.
    m_moved_point.reset();
    m_drag.active = false;
}

void EditorInterface::undo()
{
    if (!m_places_doc.can_undo())
        return;
    // Restoring a snapshot empties the list and builds new elements, so whatever points at the old
    // ones goes first: the drags, the selection and the renderers, which are keyed by element
    // address. The end iterator of a std::list survives the emptying, so the selection stays valid
    // meanwhile.
    drop_drags();
    select_place(m_places_doc.places().end());
    clear_place_renderers();
    m_places_doc.undo_state();
    rebuild_renderers();
}

void EditorInterface::redo()
{
    if (!m_places_doc.can_redo())
        return;
    // Same order as in undo, for the same reason.
    drop_drags();
    select_place(m_places_doc.places().end());
    clear_place_renderers();
    m_places_doc.redo_state();
    rebuild_renderers();
}

void EditorInterface::dock_left()
{
    show();
    set_position({0, 0});
}

void EditorInterface::dock_right()
{
    show();
    // The left edge is the screen width less the panel's: 1024 and 200 give x = 824.
    set_position({logic::screen_lx.value() - width(), 0});
}

void EditorInterface::reload_places()
{
    drop_drags();
    // The renderers point into the list about to be replaced.
    clear_place_renderers();
    m_places_doc.set_places(m_desktop->game().level_marking().places());
    // set_places may have erased the selected element, so the iterator is replaced directly,
    // before rebuild_renderers runs. select_place follows once the renderers match the new list.
    m_selected_place = m_places_doc.places().end();
    rebuild_renderers();
    select_place(m_places_doc.places().end());
}

// Presses on the scene ----------------------------------------------------------------

void EditorInterface::on_scene_press()
{
    logic::Game& game = m_desktop->game();
    auto& places = m_places_doc.places();
    const logic::Point c = m_desktop->cursor_position_f();
    switch (m_mode) {
    case mode_default: {
        const auto hit = selected_place_by_marker(m_desktop, places, m_plane);
        if (hit != places.end()) {
            select_place(hit);
        } else if (game.windows().window_index(c) == 0) {
            // The window is taken away first, then the plane, the reverse of going to level
            // coordinates. If m_plane names no plane, q stays in window coordinates.
            logic::Point q = game.windows().window(0).from_level(c);
            if (const logic::Plane* plane = game.planes().plane(m_plane))
                q = plane->from_level(q);
            add_place(q);
        }
        break;
    }
    case mode_select: {
        // A marker wins over a picture, so a place covered by another's picture can still be
        // picked. A miss on both keeps the selection.
        auto hit = selected_place_by_marker(m_desktop, places, m_plane);
        if (hit == places.end())
            hit = selected_place_by_image(m_desktop, places, m_plane, m_renderers);
        if (hit != places.end())
            select_place(hit);
        break;
    }
    case mode_mask_source_choosing:
        if (m_selected_place != places.end() && m_desktop->session()) {
            const auto source = selected_place_by_marker(m_desktop, places, m_plane);
            if (source != places.end())
                make_place_mask(m_desktop->session()->objs_data(), game, *m_selected_place, *source);
        }
        break;
    // mode_texture_corners ends up here, since grab_moveable_point deals with its presses.
    default:
        break;
    }
    // An edit box of the panel lets go of the keys.
    if (Vivra::WidgetManager* manager = m_desktop->screen_system()->root())
        manager->GiveFocus(nullptr);
}

void EditorInterface::add_place(const logic::Point& q)
{
    take_snapshot();
    logic::Game& game = m_desktop->game();
    auto& places = m_places_doc.places();
    // The new place is worked out before the push, so it does not count itself when its level is
    // chosen: a highest level of 4 gives 5.
    places.push_back(new_place_at(game, places, m_plane, q, m_desktop->cursor_position_f()));
    logic::Place& place = places.back();
    auto renderer = std::make_shared<PlaceRenderer>(m_desktop, &place);
    m_desktop->add_renderer(renderer);
    // The address is a lasting key because std::list never moves its elements. The map holds a
    // weak_ptr and does not keep the renderer alive.
    m_renderers[&place] = renderer;
    select_place(std::prev(places.end()));
}

void EditorInterface::delete_selected_place()
{
    take_snapshot();
    auto& places = m_places_doc.places();
    if (m_selected_place == places.end())
        return;
    // The drags may refer to the place about to go.
    drop_drags();
    // Looked up before the erase, since the key is the element's address.
    const auto entry = m_renderers.find(&*m_selected_place);
    if (entry != m_renderers.end()) {
        if (const auto renderer = entry->second.lock())
            renderer->detach();
        m_renderers.erase(entry);
    }
    places.erase(m_selected_place);
    select_place(places.end());
}

// Drags --------------------------------------------------------------------------------

logic::Point EditorInterface::selected_anchor_offset() const
{
    const logic::Place& place = *m_selected_place;
    if (place.obj_name.empty())
        return logic::Point(0, 0);
    return anchor_offset(find_obj_image(m_desktop, place.obj_name), place.current_placement(m_desktop->game()));
}

void EditorInterface::grab_moveable_point()
{
    m_left_down = true;
    take_snapshot();
    logic::Game& game = m_desktop->game();
    if (!game.editing() || m_selected_place == m_places_doc.places().end())
        return;
    logic::Place& place = *m_selected_place;
    const logic::Point c = m_desktop->cursor_position_f();
    const logic::AnimationKey& state = place.current_placement(game);
    if (!has_scene_point(game, state))
        return;
    const logic::Point p = scene_point(game, state);
    // Corners and midpoints are tried first; a press that misses them falls through to dragging
    // the place itself.
    if (m_mode == mode_texture_corners) {
        const int index = texture_point_at(state, p, selected_anchor_offset(), c);
        if (index >= 0)
            m_moved_point = std::make_shared<MoveablePoint_TextureCorner>(&game, &place, std::uint32_t(index), c);
    }
    if (m_moved_point || !(m_mode == mode_default || m_mode == mode_texture_corners || m_mode == mode_select))
        return;
    const logic::Point d = p - c;
    const float r = marker_hit_radius();
    // In select mode the distance is not tested, so a place picked by its picture can be dragged
    // from far off its marker. Elsewhere squares are compared: with r = 6, a press 4 and 4 away
    // gives 32 <= 36 and grabs, while 5 and 4 gives 41 and does not.
    if (m_mode == mode_select || d.x * d.x + d.y * d.y <= r * r)
        m_moved_point = std::make_shared<MoveablePoint_Place>(&game, &place, c);
}

void EditorInterface::release_moveable_point()
{
    m_left_down = false;
    m_moved_point.reset();
}

void EditorInterface::begin_shadow_drag()
{
    m_right_down = true;
    take_snapshot();
    // Cleared before the tests, so a press that misses the shadow leaves no earlier drag active.
    m_drag.active = false;
    logic::Game& game = m_desktop->game();
    if (!game.editing() || m_selected_place == m_places_doc.places().end())
        return;
    const logic::Place& place = *m_selected_place;
    const logic::Point offset = place_shadow_offset(place);
    const auto rect = shadow_rect(game, m_desktop->images(), place.current_placement(game), place.shadow, offset);
    const logic::Point c = m_desktop->cursor_position_f();
    if (!rect || !rect_contains(*rect, c))
        return;
    m_drag.active = true;
    m_drag.start_offset = math::Point2<float>(offset.x, offset.y);
    m_drag.start_cursor = math::Point2<float>(c.x, c.y);
    m_drag.place = &place;
}

void EditorInterface::end_shadow_drag()
{
    m_right_down = false;
    m_drag.active = false;
}

} // namespace nelvo::brannoc::gui
