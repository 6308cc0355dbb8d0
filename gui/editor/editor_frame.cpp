// The level editor's frame step: the drags and the mask painting that run
// once a frame, and the overlay over the scene and beside the panel.
#include "gui/editor/editor_interface.h"

#include "Core/mask_data.h"
#include "Core/objs_data_reader.h"
#include "Core/session.h"
#include "gui/editor/editor_brush.h"
#include "gui/editor/editor_modes.h"
#include "gui/editor/editor_overlay.h"
#include "gui/editor/editor_points.h"
#include "gui/scene/game_desktop.h"
#include "gui/scene/scene_view_helpers.h"
#include "gui/screen_system.h"
#include "logic/Game.h"
#include "nelvo/brisko/screen_system.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/codepage.h"

#include "engine/graphics/Graphics.h"

namespace nelvo::brannoc::gui {

namespace {

// The cursor pictures the editor shows: the brush's, and the plain arrow.
constexpr int brush_cursor = 11;
constexpr int plain_cursor = 0;

std::string skin_path(const char* child) { return std::string(editor_skin) + child; }

Vivra::Font* debug_font() { return nelvo::brisko::skin()->font("DebugFont"); }

} // namespace

// A hidden panel never counts as under the cursor, so painting then works across the area it would
// cover.
bool EditorInterface::over_panel() const
{
    math::Point2<int> cursor;
    m_desktop->cursor_position(cursor);
    return is_visible() && contains(cursor);
}

// The cursor is stored after the editing step, because paint_mask needs the previous frame's
// position as the start of its stroke. It is stored outside editing too, so the first stroke after
// a switch doesn't start from an old position.
void EditorInterface::draw(Vivra::Graphics& g)
{
    if (m_desktop->game().editing())
        draw_editing(&g);
    m_desktop->cursor_position(m_last_cursor);
}

void EditorInterface::draw_editing(Vivra::Graphics* g)
{
    logic::Game& game = m_desktop->game();
    auto& places = m_places_doc.places();
    // The same mode and panel test decides the cursor picture and the preview; paint_mask makes
    // its own checks, adding the selection, the session and the buttons.
    const bool painting = m_mode == mode_mask_edit && !over_panel();
    m_desktop->screen_system()->set_cursor(painting ? brush_cursor : plain_cursor);
    if (painting) {
        math::Point2<int> cursor;
        m_desktop->cursor_position(cursor);
        // The brush is made anew from the slider's value each frame, so a changed size shows at
        // once.
        draw_brush(g, *make_brush(m_brush_size.value()), cursor);
    }
    paint_mask();
    draw_place_count(g, debug_font(), places.size());

    // The end iterator stands for "nothing selected", and the steps below dereference the iterator
    // only behind this test.
    const bool selected = m_selected_place != places.end();
    // A drag whose place is no longer the selected one has nothing to move.
    if (m_drag.active && (!selected || m_drag.place != &*m_selected_place))
        m_drag.active = false;
    // The drag changes the placement first, then the edits are rewritten from it, so they show
    // where the point is now and not the text typed before.
    if (m_moved_point && selected) {
        m_moved_point->drag_to(m_desktop->cursor_position_f());
        const logic::AnimationKey& state = m_selected_place->current_placement(game);
        m_coord_x.set_text(whole_text(state.position.x));
        m_coord_y.set_text(whole_text(state.position.y));
    }
    // The offset is worked out from the drag's start and not added up frame by frame, so rounding
    // can't pile up: start offset 10, start cursor 100 and cursor 130 give 40 however many frames
    // passed. A pause leaves the drag active, and the offset catches up afterwards.
    if (m_drag.active && !m_desktop->is_game_paused()) {
        const logic::Point c = m_desktop->cursor_position_f();
        set_place_shadow_offset(*m_selected_place,
                                logic::Point(m_drag.start_offset.x + (c.x - m_drag.start_cursor.x),
                                             m_drag.start_offset.y + (c.y - m_drag.start_cursor.y)));
    }

    // Drawn after both drags, so the markers use the positions set in this frame.
    draw_place_markers(g, game, places, m_selected_place, m_plane, g_place_radius.value());
    if (m_mode == mode_texture_corners && selected) {
        const logic::AnimationKey& state = m_selected_place->current_placement(game);
        // The corners appear only for a placement on the plane being edited and with a point in
        // the scene. The cast matches the unsigned m_plane to the signed plane_index.
        if (state.plane_index == std::int32_t(m_plane) && has_scene_point(game, state))
            draw_texture_corners(g, scene_point(game, state) - selected_anchor_offset(), state.object_quad);
    }
    // What is drawn above belongs to the scene and stays when the panel is hidden; what follows
    // belongs to the panel.
    if (!is_visible())
        return;
    draw_colour_lines(g);
    draw_planes_info(g);
    draw_mode_info(g);
    draw_slider_labels(g);
    if (selected && (m_mode == mode_mask_edit || m_mode == mode_mask_source_choosing)) {
        const core::MaskData* mask = nullptr;
        // Declared outside the session test so that it keeps the mask alive while the raw pointer
        // is in use. Without a session, draw_mask_source gets null.
        std::shared_ptr<core::MaskData> found;
        if (m_desktop->session()) {
            found = m_desktop->session()->objs_data().find_mask(m_selected_place->obj_name);
            mask = found.get();
        }
        draw_mask_source(g, debug_font(), nelvo::brisko::skin()->position(skin_path("/mask_source")), mask);
    }
}

void EditorInterface::paint_mask()
{
    if (m_mode != mode_mask_edit || m_selected_place == m_places_doc.places().end() || !m_desktop->session())
        return;
    if (!(m_left_down || m_right_down) || over_panel())
        return;
    // The mask is looked up by the name of the place's object, so a place that shows an ordinary
    // object takes no paint.
    const auto mask = m_desktop->session()->objs_data().find_mask(m_selected_place->obj_name);
    if (!mask)
        return;
    math::Point2<int> cursor;
    m_desktop->cursor_position(cursor);
    // The stroke runs from the last frame's cursor to this one, so a fast move leaves no gaps: 30
    // pixels straight across give 31 stamps.
    paint_stroke(m_desktop->game(), *mask, *make_brush(m_brush_size.value()), m_plane, m_last_cursor, cursor,
                 m_left_down, m_right_down);
}

// Skin positions count from the panel's corner here, so origin is added to each. The first line
// shows the hues moved by the shift slider. The second shows the unmoved hues, or, while colouring
// is checked, one bar filled with the single hue the slider picks.
void EditorInterface::draw_colour_lines(Vivra::Graphics* g)
{
    const math::Point2<int> origin = position();
    const int width = nelvo::brisko::skin()->dimensions(skin_path("/colors_lines")).width;
    const math::Point2<int> line0 = nelvo::brisko::skin()->position(skin_path("/colors_lines/line0"));
    draw_hue_line(g, origin.x + line0.x, origin.y + line0.y, m_colors_shift.value(), width);
    const math::Point2<int> line1 = nelvo::brisko::skin()->position(skin_path("/colors_lines/line1"));
    if (!m_colouring.is_checked()) {
        draw_hue_line(g, origin.x + line1.x, origin.y + line1.y, 0.0f, width);
        return;
    }
    const auto size = nelvo::brisko::skin()->dimensions(skin_path("/colors_lines"));
    g->SetColor(hue_color(m_colors_shift.value()));
    g->FillRect(origin.x + line1.x, origin.y + line1.y, size.width, size.height);
}

void EditorInterface::draw_mode_info(Vivra::Graphics* g)
{
    // The member has the free function's name and hides it; without gui:: the call would look up
    // the member and not match.
    gui::draw_mode_info(g, debug_font(), nelvo::brisko::skin()->position(skin_path("/mode_info")), m_mode);
}

void EditorInterface::draw_planes_info(Vivra::Graphics* g)
{
    gui::draw_planes_info(g, debug_font(), nelvo::brisko::skin()->position(skin_path("/planes_info")), m_plane,
                          m_desktop->game().planes().size());
}

void EditorInterface::draw_slider_labels(Vivra::Graphics* g)
{
    static const char* const sliders[] = {"/brightness",   "/contrast",     "/saturation",   "/colors_shift",
                                          "/alpha",        "/angle",        "/scale",        "/shadow_alpha",
                                          "/shadow_angle", "/shadow_scale", "/brush_size"};
    nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    if (!skin)
        return;
    const math::Point2<int> origin = position();
    // A label is optional: a slider whose skin entry has no "text" is passed over, and so is one
    // for which neither its own font nor the debug font is found.
    for (const char* slider : sliders) {
        const std::string label = skin_path(slider) + "/label";
        if (!skin->value_exist(label, "text"))
            continue;
        // The label's own font when there is one, else the overlay's.
        Vivra::Font* font = skin->find_font(label + "/font");
        if (!font)
            font = debug_font();
        if (!font)
            continue;
        g->SetFont(font);
        const math::Point2<int> at = skin->position(label);
        g->SetColor(skin->color(label));
        g->DrawString(nelvo::widen(skin->string_value(label, "text")), origin.x + at.x, origin.y + at.y);
    }
}

} // namespace nelvo::brannoc::gui
