// The level editor's object choice, re-reading the descriptions, switching
// levels, and moving the selected place in the drawing order.
#include "gui/editor/editor_interface.h"

#include "Core/objs_data_reader.h"
#include "Core/session.h"
#include "gui/editor/editor_overlap.h"
#include "gui/scene/game_desktop.h"
#include "gui/scene/obj_renderer.h"
#include "logic/Game.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/codepage.h"

namespace nelvo::brannoc::gui {

std::optional<std::string> EditorInterface::picked_name(const nelvo::brisko::ListBox& list)
{
    const std::int32_t index = list.selected();
    if (index < 0)
        return std::nullopt;
    const std::u16string text = list.item_text(index);
    // The empty name is an answer of its own, distinct from nullopt: the callers store it in the
    // place, while nullopt makes them leave the place alone.
    if (text == editor_empty_item)
        return std::string();
    return nelvo::narrow(text);
}

// Choosing a group changes no place, so unlike the object and shadow choices it takes no snapshot.
void EditorInterface::on_groups_list_select() { fill_group_list(); }

void EditorInterface::on_group_list_select()
{
    // Taken ahead of the edits below, so that undo gets back both the old name and the old quad.
    take_snapshot();
    const auto name = picked_name(m_group_list);
    if (!name || m_selected_place == m_places_doc.places().end())
        return;
    const ObjImageInfo info = find_obj_image(m_desktop, *name);
    // The new picture may differ in size and anchor, so the current state's quad is laid out
    // afresh. Without a picture the quad stays as it was, and the name is still assigned.
    if (info.found)
        m_selected_place->current_placement(m_desktop->game())
            .object_quad.set_rect(picture_size(*info.image), logic::Point(info.anchor_x, info.anchor_y));
    m_selected_place->obj_name = *name;
}

void EditorInterface::on_shadows_select()
{
    take_snapshot();
    const auto name = picked_name(m_shadows);
    if (name && m_selected_place != m_places_doc.places().end())
        m_selected_place->shadow = *name;
}

void EditorInterface::on_reread_objs()
{
    nelvo::brisko::skin()->clear_image_cache();
    // The descriptions are read before the loop, because the loop takes each quad's size and
    // anchor from them.
    if (m_desktop->session())
        m_desktop->session()->objs_data().read_all(true);
    logic::Game& game = m_desktop->game();
    for (logic::Place& place : m_places_doc.places()) {
        const ObjImageInfo info = find_obj_image(m_desktop, place.obj_name);
        if (info.found)
            place.current_placement(game).object_quad.set_rect(picture_size(*info.image),
                                                               logic::Point(info.anchor_x, info.anchor_y));
        const auto entry = m_renderers.find(&place);
        if (entry == m_renderers.end())
            continue;
        // The map holds weak pointers: a renderer that is already gone locks to null and is
        // skipped.
        if (const auto renderer = entry->second.lock())
            renderer->drawer().clear();
    }
}

void EditorInterface::on_levels_select()
{
    const std::int32_t index = m_levels.selected();
    if (index < 0 || std::size_t(index) >= m_level_refs.size())
        return;
    const LevelRef& level = m_level_refs[std::size_t(index)];
    // Choosing the level already running must do nothing, since reload_places would replace the
    // edited places.
    if (level.file_name == m_desktop->level_ref().file_name)
        return;
    // The order matters: prepare_game works for the level just set, and reload_places then takes
    // the places of the game it prepared.
    m_desktop->set_level_ref(level);
    m_desktop->prepare_game();
    reload_places();
}

void EditorInterface::move_selected_in_drawing_order(int direction)
{
    take_snapshot();
    // A place without an object name has no pictures to compare with its neighbours, so it cannot
    // be moved.
    if (m_selected_place == m_places_doc.places().end() || m_selected_place->obj_name.empty())
        return;
    move_in_drawing_order(m_desktop->game(), m_desktop->images(), m_places_doc.places(), m_selected_place, m_plane,
                          direction);
}

// Up goes towards higher level numbers, down towards lower ones.
void EditorInterface::on_obj_up() { move_selected_in_drawing_order(+1); }

void EditorInterface::on_obj_down() { move_selected_in_drawing_order(-1); }

} // namespace nelvo::brannoc::gui
