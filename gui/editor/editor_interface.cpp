/*
 * Sets up the level editor's panel, ties its controls to the handlers, and attaches it to the
 * level the desktop is showing. attach_level copies the level's places into a document, gives each
 * place a renderer on the desktop and fills the lists. The selection is an iterator into that
 * document and the renderers point at its places, so both have to be dropped or reset around each
 * replacement of the places. The desktop shares ownership of the renderers, while the editor keeps
 * weak references through which it detaches them.
 */
#include "gui/editor/editor_interface.h"

#include "gui/scene/game_desktop.h"
#include "gui/scene/obj_renderer.h"

#include "Core/campaign.h"
#include "Core/session.h"
#include "Core/settings.h"
#include "logic/Game.h"
#include "logic/objs_data_manager.h"
#include "nelvo/codepage.h"
#include "nelvo/folders.h"

#include "engine/widgets/Widget.h"

#include <algorithm>
#include <utility>

namespace nelvo::brannoc::gui {

// The root of the panel's skin entries; child names are appended to it, so "/coord_x" is read from
// "menu/editor-interface/coord_x".
const char editor_skin[] = "menu/editor-interface";

namespace {

std::string at(const char* child) { return std::string(editor_skin) + child; }

// The angles' range: 2π in single precision.
constexpr float two_pi = 6.2831855f;


} // namespace

// Plain widgets and slider units take the panel's widget as parent, while the buttons and check
// boxes take the editor control itself. The steps in the body depend on their order: selection,
// callbacks, ranges, default values, slider callbacks, and hiding at the end.
EditorInterface::EditorInterface(GameDesktop* desktop)
    : Control(desktop, editor_skin),
      m_desktop(desktop),
      m_coord_x(widget(), at("/coord_x")),
      m_coord_y(widget(), at("/coord_y")),
      m_obj_up(this, at("/obj_up")),
      m_obj_down(this, at("/obj_down")),
      m_level(widget(), at("/level")),
      m_keys_list(widget(), at("/keys-list")),
      m_key_curr(widget(), at("/key-curr")),
      m_parent_id(widget(), at("/parent-id")),
      m_visible(this, at("/visible")),
      m_add_key(this, at("/add-key")),
      m_del_key(this, at("/del-key")),
      m_delete(this, at("/delete")),
      m_save(this, at("/save")),
      m_plane_inc(this, at("/plane_inc")),
      m_plane_dec(this, at("/plane_dec")),
      m_reread_objs(this, at("/reread-objs")),
      m_groups_list(widget(), at("/groups-list")),
      m_group_list(widget(), at("/group-list")),
      m_brightness(widget(), at("/brightness")),
      m_contrast(widget(), at("/contrast")),
      m_saturation(widget(), at("/saturation")),
      m_colors_shift(widget(), at("/colors_shift")),
      m_alpha(widget(), at("/alpha")),
      m_angle(widget(), at("/angle")),
      m_scale(widget(), at("/scale")),
      m_shadows(widget(), at("/shadows")),
      m_shadow_alpha(widget(), at("/shadow_alpha")),
      m_shadow_angle(widget(), at("/shadow_angle")),
      m_shadow_scale(widget(), at("/shadow_scale")),
      m_levels(widget(), at("/levels")),
      m_colouring(this, at("/colouring")),
      m_obj_light_on(this, at("/obj_light_on")),
      m_reflection_hor(this, at("/reflection_hor")),
      m_reflection_ver(this, at("/reflection_ver")),
      m_brush_size(widget(), at("/brush_size")),
      m_lighting_image(widget(), at("/lighting_image"))
{
    // Set before any callback can run, as the end iterator is the mark for "no selection" that the
    // editor's methods compare with.
    m_selected_place = m_places_doc.places().end();
    // Has to precede show_state_defaults, whose change of "/visible" must find its callback
    // already in place.
    bind_callbacks();

    // A slider places its thumb within its range: ranges first.
    for (SlidebarWithEdit* unit : {&m_brightness, &m_contrast, &m_saturation, &m_colors_shift, &m_alpha,
                                   &m_shadow_alpha})
        unit->set_range(-1.0f, 1.0f);
    m_angle.set_range(-two_pi, two_pi);
    m_shadow_angle.set_range(-two_pi, two_pi);
    m_scale.set_range(0.0f, 2.0f);
    m_shadow_scale.set_range(0.0f, 2.0f);
    m_brush_size.set_range(1.0f, 40.0f);

    // Checking "/visible" runs its callback, whose snapshot of the empty
    // document starts the history.
    show_state_defaults();
    m_brush_size.set_value(5.0f);

    // Bound only now, after the defaults and the brush size were set, so those first values can't
    // reach the handlers as if the user had moved a slider.
    m_brightness.set_on_change([this] { on_brightness_changed(); });
    m_contrast.set_on_change([this] { on_contrast_changed(); });
    m_saturation.set_on_change([this] { on_saturation_changed(); });
    m_colors_shift.set_on_change([this] { on_colors_shift_changed(); });
    m_alpha.set_on_change([this] { on_alpha_changed(); });
    m_angle.set_on_change([this] { on_angle_changed(); });
    m_scale.set_on_change([this] { on_scale_changed(); });
    m_shadow_alpha.set_on_change([this] { on_shadow_alpha_changed(); });
    m_shadow_angle.set_on_change([this] { on_shadow_angle_changed(); });
    m_shadow_scale.set_on_change([this] { on_shadow_scale_changed(); });
    // The brush's size is read when a mask is painted.
    m_brush_size.set_on_change([] {});
    m_lighting_image.set_on_change([this] { on_lighting_image_changed(); });

    // The controls stay hidden until attach_level shows them.
    hide_controls();
}

EditorInterface::~EditorInterface()
{
    // Renderers the desktop still holds must not reach into the document.
    clear_place_renderers();
}

// The lambdas hold a bare this, which works because the controls are members of the same editor.
// The sliders and the lighting image are left out here and bound at the end of the constructor,
// after their first values.
void EditorInterface::bind_callbacks()
{
    m_coord_x.set_on_change([this] { on_coords_changed(); });
    m_coord_y.set_on_change([this] { on_coords_changed(); });
    m_obj_up.set_action([this] { on_obj_up(); });
    m_obj_down.set_action([this] { on_obj_down(); });
    m_visible.set_on_change([this](bool) { on_visible_changed(); });
    m_obj_light_on.set_on_change([this](bool) { on_obj_light_on_changed(); });
    m_reflection_hor.set_on_change([this](bool) { on_reflection_hor_changed(); });
    m_reflection_ver.set_on_change([this](bool) { on_reflection_ver_changed(); });
    m_delete.set_action([this] { delete_selected_place(); });
    m_add_key.set_action([this] { on_add_key(); });
    m_del_key.set_action([this] { on_del_key(); });
    m_save.set_action([this] { on_save(); });
    m_plane_inc.set_action([this] { plane_inc(); });
    m_plane_dec.set_action([this] { plane_dec(); });
    m_reread_objs.set_action([this] { on_reread_objs(); });
    m_groups_list.set_on_select([this](std::int32_t) { on_groups_list_select(); });
    m_group_list.set_on_select([this](std::int32_t) { on_group_list_select(); });
    m_shadows.set_on_select([this](std::int32_t) { on_shadows_select(); });
    m_levels.set_on_select([this](std::int32_t) { on_levels_select(); });
    m_colouring.set_on_change([this](bool) { on_colouring_changed(); });
}

// Looks at the panel's direct children only; a focused widget nested deeper isn't noticed.
bool EditorInterface::child_has_focus() const
{
    for (const Vivra::Widget* child : widget()->children)
        if (child->hasFocus)
            return true;
    return false;
}

// Lists the panel's widgets in the order in which the constructor creates the controls, 47 in all.
// A slider unit counts twice, once for its bar and once for its edit, so the 11 units give 22
// entries. A control added to the panel has to be entered here and in set_controls_shown.
std::vector<Vivra::Widget*> EditorInterface::control_widgets() const
{
    // The method is const but its callers get widgets they may change, so the members are reached
    // through a non-const pointer.
    auto* self = const_cast<EditorInterface*>(this);
    std::vector<Vivra::Widget*> widgets = {
        &self->m_coord_x,  &self->m_coord_y,   m_obj_up.widget(),       m_obj_down.widget(), &self->m_level,
        &self->m_keys_list, &self->m_key_curr, &self->m_parent_id,      m_visible.widget(),  m_add_key.widget(),
        m_del_key.widget(), m_delete.widget(), m_save.widget(),         m_plane_inc.widget(), m_plane_dec.widget(),
        m_reread_objs.widget(), &self->m_groups_list, &self->m_group_list,
    };
    auto sliders = [&](std::initializer_list<SlidebarWithEdit*> units) {
        for (SlidebarWithEdit* unit : units) {
            widgets.push_back(&unit->slidebar());
            widgets.push_back(&unit->edit());
        }
    };
    sliders({&self->m_brightness, &self->m_contrast, &self->m_saturation, &self->m_colors_shift, &self->m_alpha,
             &self->m_angle, &self->m_scale});
    widgets.push_back(&self->m_shadows);
    sliders({&self->m_shadow_alpha, &self->m_shadow_angle, &self->m_shadow_scale});
    widgets.insert(widgets.end(), {&self->m_levels, m_colouring.widget(), m_obj_light_on.widget(),
                                   m_reflection_hor.widget(), m_reflection_ver.widget()});
    sliders({&self->m_brush_size});
    widgets.push_back(&self->m_lighting_image);
    return widgets;
}

// Shows or hides the same controls that control_widgets lists, in three passes because each kind
// has its own call: SetShown for plain widgets, set_visible for buttons and check boxes, and
// set_shown for slider units, which cover their bar and edit together.
void EditorInterface::set_controls_shown(bool shown)
{
    for (Vivra::Widget* widget : {static_cast<Vivra::Widget*>(&m_coord_x), static_cast<Vivra::Widget*>(&m_coord_y),
                                  static_cast<Vivra::Widget*>(&m_level), static_cast<Vivra::Widget*>(&m_keys_list),
                                  static_cast<Vivra::Widget*>(&m_key_curr), static_cast<Vivra::Widget*>(&m_parent_id),
                                  static_cast<Vivra::Widget*>(&m_groups_list),
                                  static_cast<Vivra::Widget*>(&m_group_list), static_cast<Vivra::Widget*>(&m_shadows),
                                  static_cast<Vivra::Widget*>(&m_levels),
                                  static_cast<Vivra::Widget*>(&m_lighting_image)})
        widget->SetShown(shown);
    // The casts give the braced list one element type; without them the loop couldn't deduce it
    // from the different control classes.
    for (nelvo::brisko::Control* button :
         {static_cast<nelvo::brisko::Control*>(&m_obj_up), static_cast<nelvo::brisko::Control*>(&m_obj_down),
          static_cast<nelvo::brisko::Control*>(&m_visible), static_cast<nelvo::brisko::Control*>(&m_add_key),
          static_cast<nelvo::brisko::Control*>(&m_del_key), static_cast<nelvo::brisko::Control*>(&m_delete),
          static_cast<nelvo::brisko::Control*>(&m_save), static_cast<nelvo::brisko::Control*>(&m_plane_inc),
          static_cast<nelvo::brisko::Control*>(&m_plane_dec), static_cast<nelvo::brisko::Control*>(&m_reread_objs),
          static_cast<nelvo::brisko::Control*>(&m_colouring), static_cast<nelvo::brisko::Control*>(&m_obj_light_on),
          static_cast<nelvo::brisko::Control*>(&m_reflection_hor),
          static_cast<nelvo::brisko::Control*>(&m_reflection_ver)})
        button->set_visible(shown);
    for (SlidebarWithEdit* unit : {&m_brightness, &m_contrast, &m_saturation, &m_colors_shift, &m_alpha, &m_angle,
                                   &m_scale, &m_shadow_alpha, &m_shadow_angle, &m_shadow_scale, &m_brush_size})
        unit->set_shown(shown);
}

// Attaching and the lists ------------------------------------------------------------

void EditorInterface::attach_level()
{
    // A point drag in progress belongs to the places about to be replaced, so it ends first.
    m_moved_point.reset();
    // Renderers of an earlier attach must not outlive the places they show.
    clear_place_renderers();
    m_places_doc.set_places(m_desktop->game().level_marking().places());
    // Later attaches take back what the editor gave the level at the last
    // F4, which is not in the file.
    if (!m_saved_places_known) {
        // Taken only at the first attach and before any edit of this document, so it holds the
        // places as the level brought them.
        m_saved_places = m_places_doc.bytes();
        m_saved_places_known = true;
    }
    // Replacing the places leaves the old iterator without a valid target, so it is reset before
    // the renderers are built and before select_place, which could otherwise meet a stale
    // selection.
    m_selected_place = m_places_doc.places().end();
    rebuild_renderers();
    select_place(m_places_doc.places().end());
    show_controls();
    fill_groups_list();
    fill_shadows_list();
    fill_levels_list();
}

// Goes further than clearing the selection: it hides the controls and detaches the renderers as
// well. The document keeps its places, but they get renderers again only through
// rebuild_renderers, as in attach_level.
void EditorInterface::deselect_place()
{
    m_selected_place = m_places_doc.places().end();
    hide_controls();
    clear_place_renderers();
}

// Expects m_renderers to be empty. A second run without clear_place_renderers would add another
// renderer for each place and overwrite the entry through which the first could be detached. The
// map is keyed by the place's address, so an entry is good only while that place stays where it is
// in the document.
void EditorInterface::rebuild_renderers()
{
    for (logic::Place& place : m_places_doc.places()) {
        auto renderer = std::make_shared<PlaceRenderer>(m_desktop, &place);
        m_desktop->add_renderer(renderer);
        m_renderers[&place] = renderer;
    }
}

void EditorInterface::clear_place_renderers()
{
    // A renderer the desktop has already let go fails to lock and is skipped. The others are told
    // to drop their place but aren't taken off the desktop here.
    for (auto& [place, renderer] : m_renderers)
        if (const std::shared_ptr<PlaceRenderer> alive = renderer.lock())
            alive->detach();
    m_renderers.clear();
}

void EditorInterface::fill_groups_list()
{
    // Cleared before the data is checked, so a game without object data shows an empty list and
    // not the last level's groups.
    m_groups_list.clear();
    const auto& data = m_desktop->game().objs_data();
    if (!data)
        return;
    for (const std::string& group : logic::ObjsDataManager(data).groups())
        m_groups_list.add_item(nelvo::widen(group));
}

void EditorInterface::fill_group_list()
{
    m_group_list.clear();
    // With no group selected the list stays fully empty, without even the empty item. Otherwise
    // the empty item has index 0 and the descriptions start at 1.
    const std::int32_t group = m_groups_list.selected();
    if (group < 0)
        return;
    m_group_list.add_item(editor_empty_item);
    const auto& data = m_desktop->game().objs_data();
    if (!data)
        return;
    // A dynamic description belongs to its level's object, never to a place.
    for (const auto& description :
         logic::ObjsDataManager(data).find_by_group(nelvo::narrow(m_groups_list.item_text(group))))
        if (description->kind != logic::ObjData::kind_dynamic)
            m_group_list.add_item(nelvo::widen(description->name));
}

void EditorInterface::fill_shadows_list()
{
    m_shadows.clear();
    // The empty item comes before the data check, so index 0 can be chosen even without object
    // data; shadow names start at 1.
    m_shadows.add_item(editor_empty_item);
    const auto& data = m_desktop->game().objs_data();
    if (!data)
        return;
    for (const std::string& name : logic::ObjsDataManager(data).shadow_names())
        m_shadows.add_item(nelvo::widen(name));
}

// Fills m_levels and m_level_refs side by side: the item at index i belongs to the reference at i,
// so both are cleared together and grow only through add. Campaign levels come first, in the order
// of chapter, group and level, and the dialog scenes follow.
void EditorInterface::fill_levels_list()
{
    m_levels.clear();
    m_level_refs.clear();
    std::int32_t to_select = -1;
    const std::string& current = m_desktop->level_ref().file_name;
    const auto add = [&](const std::string& item, LevelRef ref) {
        const std::int32_t index = m_levels.add_item(nelvo::widen(item));
        // The name is compared before ref is moved away below. If several items name the current
        // level, the last one is selected.
        if (ref.file_name == current)
            to_select = index;
        m_level_refs.push_back(std::move(ref));
    };

    if (const core::SingleSession* session = m_desktop->session()) {
        const core::Campaign& campaign = session->campaign();
        for (std::uint32_t c = 0; c < campaign.num_chapters(); ++c) {
            const core::Campaign::Chapter& chapter = campaign.chapter(c);
            for (std::uint32_t g = 0; g < chapter.num_groups(); ++g) {
                const core::Campaign::Group& group = chapter.group(g);
                for (std::uint32_t l = 0; l < group.num_levels(); ++l) {
                    const core::Campaign::Level& level = group.level(l);
                    // Only the first game action that carries data counts; a level without one has
                    // nothing to open here and gets no item.
                    const auto game = std::find_if(level.actions.begin(), level.actions.end(), [](const auto& a) {
                        return a.type == core::LevelActionDescriptor::game && a.data;
                    });
                    if (game == level.actions.end())
                        continue;
                    const auto* data = dynamic_cast<const core::LevelActionData_Game*>(game->data.get());
                    // When the data isn't of the expected class the item's text is empty, but it
                    // is still added with its path, which keeps the two lists in step.
                    add(data ? data->fname : std::string(), LevelRef(core::LevelID(c, g, l), game->data->file_path()));
                }
            }
        }
    }

    // The dialogs' scenes, by name: the folder search has no order of its own.
    std::vector<std::pair<std::string, std::string>> dialogs;
    nelvo::Directory search(core::levels_folder() + "/dialogs/*.xml");
    for (const auto& entry : search)
        dialogs.emplace_back(entry.name(), entry.full_path());
    // Pairs compare by name first and by path for equal names, so the order is the same on each
    // run.
    std::sort(dialogs.begin(), dialogs.end());
    for (const auto& [name, path] : dialogs) {
        if (!nelvo::file_exists(path))
            continue;
        // A level is named without its ".xml", as the campaign names it.
        const std::string level = path.size() > 4 ? path.substr(0, path.size() - 4) : path;
        add(name, LevelRef(level));
    }
    // Done after the items are in, since the index refers to them; it stays -1 when the current
    // level is in neither the campaign nor the dialogs.
    m_levels.set_selected(to_select);
}

} // namespace nelvo::brannoc::gui
