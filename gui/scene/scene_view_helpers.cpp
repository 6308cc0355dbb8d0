/*
 * Turns a place in a window and plane into a level point, and draws the second cursor in the
 * search for differences. Drawing checks the game's state, carries the mouse position into the
 * other window through mirror_point, and records where the picture went for later readers of
 * drawn_at.
 */
#include "gui/scene/scene_view_helpers.h"

#include "gui/common/cursor_manager.h"
#include "gui/scene/game_desktop.h"
#include "gui/screen_system.h"
#include "logic/Game.h"
#include "logic/obj_drawing_params.h"
#include "logic/play_params.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"

namespace nelvo::brannoc::gui {

logic::Point scene_point(const logic::Game& game, const logic::AnimationKey& place)
{
    const logic::LevelWindow& window = game.windows().window(place.window_index);
    const logic::Plane* plane = game.planes().plane(static_cast<unsigned>(place.plane_index));
    return logic::Point(window.x, window.y) + plane->position() + place.position;
}

bool DifferencesCursor::active() const
{
    const logic::Game& game = m_desktop->game();
    // The index is -1 when the cursor lies in no window.
    return game.level_marking().play_params().play_mode() == logic::PlayMode::search_differences &&
           game.windows().window_index(m_desktop->cursor_position_f()) != -1;
}

logic::Point DifferencesCursor::mirror_point() const
{
    const logic::WindowList& windows = m_desktop->game().windows();
    const logic::Point cursor = m_desktop->cursor_position_f();
    const int index = windows.window_index(cursor);
    // The pairing works for windows 0 and 1 only; a cursor outside them, or a level with a single
    // window, gives the origin.
    if (index < 0 || index > 1 || windows.size() < 2)
        return logic::Point(0, 0);
    const logic::Point inside = windows.window(static_cast<unsigned>(index)).from_level(cursor);
    // 1 - index swaps the two: 0 becomes 1 and 1 becomes 0.
    return windows.window(static_cast<unsigned>(1 - index)).to_level(inside);
}

void DifferencesCursor::draw(Vivra::Graphics* g)
{
    // Cleared before the early returns, so a skipped drawing never leaves an old frame's position
    // behind.
    m_drawn_at.reset();
    const logic::Game& game = m_desktop->game();
    if (!g || game.level_marking().play_params().play_mode() != logic::PlayMode::search_differences ||
        game.editing() || !m_desktop->game_cursor_mode() || !m_desktop->is_on_top_screen() || !active())
        return;
    ScreenSystem* system = m_desktop->screen_system();
    if (!system)
        return;
    const CursorManager& cursors = system->cursor_manager();
    const std::shared_ptr<Vivra::Image> picture = cursors.current_image();
    if (!picture)
        return;
    const logic::Point mirror = mirror_point();
    const math::Point2<int> hot_spot = cursors.current_hot_spot();
    // The mirror point is truncated before the hot spot is taken off: 300.7 with a hot spot of 4
    // gives 296.
    const math::Point2<int> at(static_cast<int>(mirror.x) - hot_spot.x, static_cast<int>(mirror.y) - hot_spot.y);
    g->DrawImage(picture.get(), at.x, at.y);
    m_drawn_at = at;
}

} // namespace nelvo::brannoc::gui
