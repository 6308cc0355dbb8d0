// Three per-frame jobs of the desktop that make the scene feel alive under
// the mouse: the camera, which scrolls near the play field's edges, on the
// arrow keys or towards a tip's objects; the cursor's look, from the game or
// from the ghost chase; and the tooltip that says an object needs a candle
// or a match.
#include "gui/scene/game_desktop_camera.h"

#include "gui/config_keys.h"
#include "gui/common/cursor_manager.h"
#include "gui/scene/game_desktop.h"
#include "gui/scene/game_desktop_impl.h"
#include "gui/scene/obj_renderer.h"
#include "gui/screen_system.h"

#include "logic/keys_holder.h"
#include "logic/material_obj.h"
#include "logic/objs_data_manager.h"
#include "nelvo/brisko/basic_screen.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/brisko/text_tooltip.h"
#include "nelvo/brisko/tooltip.h"

#include <cmath>

namespace nelvo::brannoc::gui {

namespace {

// Distance scrolled per unit of frame time: update_camera multiplies it by dt, so at 100 a frame
// of 0.02 makes a step of 2.
nelvo::brisko::ConfigValueReadOnly<float> g_camera_speed("game/@camera_speed", 100.0f);
nelvo::brisko::ConfigValueReadOnly<unsigned int> g_scrolling_zone_width("game/@scrolling_zone_width", 200u);
// Counted in game time from last_kick_time: after a kick at 12.0 the ghost_inside cursor stays up
// to and including 12.5.
nelvo::brisko::ConfigValueReadOnly<float> g_ghost_kick_time("game/@ghost_kick_time", 0.5f);

const char tip_tooltip_skin[] = "menu/tutor/tooltip";

// Only a grown, living ghost is under the cursor; being hovered is all it
// learns here (a press would wear it down).
bool ghost_hovered(const GhostRenderer& ghost, const math::Point2<int>& cursor)
{
    return ghost.is_active() && ghost.hit(cursor);
}

// The tip the object under the cursor asks for: the candlestick without its
// candle needs one, the candle not lit needs a match; "" for none.
std::string tip_key(const logic::Game& game, const logic::MaterialObj& obj)
{
    const logic::LightCompoundNames& names = logic::light_compound_names(logic::ObjsDataManager(game.objs_data()));
    const std::string presentation = obj.current_presentation();
    const logic::KeysHolder& keys = game.keys_holder();
    // The check for an empty name matters: an object whose current presentation is empty would
    // otherwise equal an unset name and ask for a candle.
    if (!names.base_presentation.empty() && presentation == names.base_presentation &&
        !keys.contains(names.part_item))
        return "menu/tips/need_candle";
    if (!names.completed_presentation.empty() && presentation == names.completed_presentation && !obj.lit() &&
        !keys.contains(names.igniter_name))
        return "menu/tips/need_match";
    return std::string();
}


} // namespace

// The rules ----------------------------------------------------------------------

math::Box play_rect_within(const math::Box& desktop, int panel_width, int panel_height)
{
    math::Box r = desktop;
    const int w = panel_width;
    const int h = panel_height;
    // The top and bottom may be trimmed only when the panel spans the desktop's whole width. A
    // desktop {0, 0, 1024, 768} under a 1024 x 100 panel becomes {0, 100, 1024, 768}; with a panel
    // 500 wide it stays as it is.
    if (r.left >= 0 && r.right <= w) {
        if (r.top >= 0 && r.top < h)
            r.top = h;
        // A desktop lying wholly under the panel gets top = h here and bottom = 0, an inverted
        // rectangle that contains no cursor, so the edge zones never fire.
        if (r.bottom > 0 && r.bottom <= h)
            r.bottom = 0;
    }
    // The same test for a panel along the left or right side. It works on the rectangle as trimmed
    // above, not on the original desktop.
    if (r.top >= 0 && r.bottom <= h) {
        if (r.left >= 0 && r.left < w)
            r.left = w;
        if (r.right > 0 && r.right <= w)
            r.right = 0;
    }
    return r;
}

std::vector<float> camera_scrolls(CameraState& state, const math::Point2<int>& cursor, const math::Box& play,
                                  float step, unsigned int zone)
{
    if (state.auto_scroll) {
        // The last piece is returned whole, so the view lands on the target without overshooting:
        // 25 left with a step of 10 gives 10, 10, 5. When the rest equals the step, it is made as
        // a full step and the next call ends the scroll with a zero move.
        if (std::fabs(state.auto_scroll_left) < step) {
            const float last = state.auto_scroll_left;
            state.auto_scroll = false;
            state.auto_scroll_left = 0.0f;
            return {last};
        }
        // The remainder is signed and dx takes its sign, so subtracting it moves the remainder
        // towards zero from either side: -25 with a step of 10 returns -10 and leaves -15.
        const float dx = state.auto_scroll_left < 0.0f ? -step : step;
        state.auto_scroll_left -= dx;
        return {dx};
    }
    bool left_zone = false;
    bool right_zone = false;
    if (cursor.x >= play.left && cursor.x < play.right && cursor.y >= play.top && cursor.y < play.bottom) {
        // The signed 64-bit width keeps the edge sums signed; added as unsigned, a negative edge
        // would wrap to a huge value. For a play field from 0 to 1024 and a zone of 200, the left
        // zone is x < 200 and the right one x >= 824.
        const auto width = static_cast<std::int64_t>(zone);
        left_zone = cursor.x < play.left + width;
        right_zone = cursor.x >= play.right - width;
    }
    // Both directions can apply at once, with both arrows held or a play field narrower than two
    // zones. The two opposite scrolls are then returned one after the other, not summed.
    std::vector<float> scrolls;
    if (state.scroll_left || left_zone)
        scrolls.push_back(-step);
    if (state.scroll_right || right_zone)
        scrolls.push_back(step);
    return scrolls;
}

void place_tip_tooltip(nelvo::brisko::Tooltip& tooltip, const math::Point2<int>& cursor)
{
    const math::Dimensions2<int> screen = nelvo::brisko::screen_size();
    // The first pass may only discover that the tooltip has to flip. The second reads size and
    // pointer flags again, so the position follows the new layout.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int w = tooltip.dimensions().width;
        const int h = tooltip.dimensions().height;
        const bool first = tooltip.pointer_first();
        const bool second = tooltip.pointer_second();
        // With neither flag set, a 120 x 40 tooltip for a cursor at (300, 200) goes to (300, 160),
        // its bottom left corner at the cursor. The first flag moves it to the cursor's left, the
        // second below it.
        math::Point2<int> at{first ? cursor.x - w : cursor.x, second ? cursor.y : cursor.y - h};
        tooltip.set_position(at);
        if (first || second)
            return;
        if (nelvo::brisko::pull_inside_screen(tooltip, at, screen))
            return;
        if (at.x >= 0 && at.y >= 0)
            return;
        if (at.x < 0)
            tooltip.layout_first();
        if (at.y < 0)
            tooltip.layout_second();
    }
}

std::optional<float> tip_scroll_target(const std::vector<logic::Box>& boxes, float screen_width)
{
    const logic::Box* left_most = nullptr;
    float left_right_edge = 0.0f;
    const logic::Box* right_most = nullptr;
    float right_left_edge = screen_width;
    // The running edges start at the screen's own edges, so an object even partly in view is
    // passed over; each hit then moves the edge outwards, leaving the farthest object on each
    // side.
    for (const logic::Box& box : boxes) {
        if (box.right < left_right_edge) {
            left_most = &box;
            left_right_edge = box.right;
        } else if (box.left > right_left_edge) {
            right_most = &box;
            right_left_edge = box.left;
        }
    }
    // The needs measure the gap between screen and object and only choose the side; the scroll
    // returned reaches the object's far edge. On a screen 1024 wide, an object from 1100 to 1180
    // has a need of 76 and a scroll of 156. Neither need is negative, so the larger one is above
    // zero and its pointer is set.
    const float left_need = left_most ? -left_most->right : 0.0f;
    const float right_need = right_most ? right_most->left - screen_width : 0.0f;
    if (left_need > right_need)
        return left_most->left;
    if (right_need > left_need)
        return right_most->right - screen_width;
    return std::nullopt;
}

// The desktop ------------------------------------------------------------------------

void GameDesktop::Impl_::update_camera(float dt)
{
    CameraState state{scroll_left, scroll_right, auto_scroll, auto_scroll_left};
    math::Point2<int> cursor;
    owner->cursor_position(cursor);
    for (float dx : camera_scrolls(state, cursor, owner->play_rect(), g_camera_speed.value() * dt,
                                   g_scrolling_zone_width.value()))
        game.update_planes(dx);
    // Only the auto-scroll fields are written back, as camera_scrolls leaves the arrow flags
    // alone.
    auto_scroll = state.auto_scroll;
    auto_scroll_left = state.auto_scroll_left;
}

math::Box GameDesktop::play_rect() const
{
    const math::Point2<int> at = position();
    const math::Dimensions2<int> size = dimensions();
    const math::Box panel = m_impl->interface.rect();
    return play_rect_within({at.x, at.y, at.x + size.width, at.y + size.height}, panel.right - panel.left,
                            panel.bottom - panel.top);
}

void GameDesktop::show_tip(const std::vector<logic::MaterialObj*>& objs)
{
    std::vector<logic::Box> boxes;
    for (logic::MaterialObj* obj : objs) {
        for (const auto& renderer : m_impl->renderers)
            if (auto* shown = dynamic_cast<ObjRenderer*>(renderer.get()))
                if (shown->obj().lock().get() == obj)
                    shown->start_tip_lights();
        if (obj && obj->shape())
            boxes.push_back(obj->shape()->bounding_box());
    }
    // The sound depends on the list, not on the boxes, so it also plays for objects that have no
    // shape or are already in view.
    if (!objs.empty())
        nelvo::brisko::play_sound("data//sound//game//tip", false);
    // A new target replaces what was left of an earlier scroll; without one, a scroll under way
    // goes on.
    if (const std::optional<float> target = tip_scroll_target(boxes, static_cast<float>(logic::screen_lx.value()))) {
        m_impl->auto_scroll_left = *target;
        m_impl->auto_scroll = true;
    }
}

void GameDesktop::Impl_::choose_cursor()
{
    // Every case that finds no cursor of its own, including a paused game, a covered desktop and a
    // kind of none, falls through to give_back_cursor at the end.
    if (!game.paused() && owner->is_on_top_screen()) {
        if (game_cursor_mode) {
            const int kind = game.cursor_kind();
            if (kind != CursorManager::none) {
                set_cursor_kind(kind);
                return;
            }
        } else {
            math::Point2<int> cursor;
            owner->cursor_position(cursor);
            bool hovered = false;
            for (const auto& weak : ghosts)
                if (const std::shared_ptr<GhostRenderer> ghost = weak.lock())
                    hovered = ghost_hovered(*ghost, cursor) || hovered;
            // Tested before hovering, so a recent kick wins even when the cursor has left the
            // ghost.
            if (game.time() <= last_kick_time + g_ghost_kick_time.value()) {
                set_cursor_kind(CursorManager::ghost_inside);
                return;
            }
            if (hovered) {
                set_cursor_kind(CursorManager::ghost_outside);
                return;
            }
        }
    }
    owner->give_back_cursor();
}

void GameDesktop::Impl_::set_cursor_kind(int kind)
{
    // Saved only on the first change. Saving on each call would overwrite the engine's cursor with
    // one set here, and give_back_cursor would have nothing right to restore.
    if (!engine_cursor_saved) {
        engine_cursor = screen_system->cursor();
        engine_cursor_saved = true;
    }
    screen_system->cursor_manager().set_cursor(kind);
}

void GameDesktop::give_back_cursor()
{
    // choose_cursor may call this frame after frame; the flag makes the repeats do nothing, so a
    // cursor set elsewhere meanwhile is not overwritten.
    if (!m_impl->engine_cursor_saved)
        return;
    m_impl->screen_system->cursor_manager().set_cursor(
        CursorManager::kind_from_engine_cursor(m_impl->engine_cursor));
    m_impl->engine_cursor_saved = false;
}

void GameDesktop::Impl_::update_tip_tooltip()
{
    const std::shared_ptr<logic::MaterialObj> obj =
        game.spatial_index().find_first(game, owner->cursor_position_f()).lock();
    if (!obj)
        return;
    const std::string key = tip_key(game, *obj);
    if (key.empty()) {
        if (tip_tooltip) {
            // The desktop was given a raw pointer by add_control, so the tooltip is detached
            // before its owning pointer is dropped.
            tip_tooltip->detach();
            tip_tooltip.reset();
        }
        return;
    }
    const std::u16string text = nelvo::brisko::skin()->text(key);
    // While the text stays the same the tooltip is kept and only moved, so a side it was flipped
    // to also lasts until the text changes.
    if (!tip_tooltip || tip_tooltip->text() != text) {
        if (tip_tooltip)
            tip_tooltip->detach();
        tip_tooltip = std::make_shared<nelvo::brisko::TextTooltip>(tip_tooltip_skin, text);
        owner->add_control(tip_tooltip.get());
    }
    math::Point2<int> cursor;
    owner->cursor_position(cursor);
    place_tip_tooltip(*tip_tooltip, cursor);
}

} // namespace nelvo::brannoc::gui
