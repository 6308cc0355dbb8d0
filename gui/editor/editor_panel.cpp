// The editor's panel at work: loading it from the selected place, writing
// each edit back into that place of the document, and "/save".
#include "gui/editor/editor_interface.h"

#include "gui/scene/game_desktop.h"

#include "logic/Game.h"
#include "logic/objs_data_manager.h"
#include "nelvo/codepage.h"
#include "nelvo/log.h"
#include "platform/message_box.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <locale>
#include <sstream>

namespace nelvo::brannoc::gui {

namespace {

nelvo::Logger editor_log_error("Brannoc.Editor", nelvo::level_error);

// A decimal float from the start of a text, blanks skipped; 0 when the text
// does not begin with a number.
float text_number(const std::u16string& text)
{
    std::istringstream in(nelvo::narrow(text));
    // Makes "1.5" read the same under every global locale. "12 px" gives 12, and a number too
    // large for a float fails the read and gives 0.
    in.imbue(std::locale::classic());
    float value = 0.0f;
    if (!(in >> value))
        return 0.0f;
    return value;
}

// Derives the tint from the shift, so every handler that changes the hue or the colouring switch
// calls this to keep the stored colour in step with the slider.
void set_tint(logic::ObjDrawingParams& params, float shift)
{
    const Vivra::Color colour = hue_color(shift);
    params.tint = {colour.r, colour.g, colour.b};
}

} // namespace

// Drops the fraction toward zero, so -3.7 shows as "-3"; NaN and the infinities show as "0".
std::u16string whole_text(float value)
{
    double whole = std::trunc(double(value));
    if (!std::isfinite(whole))
        whole = 0.0;
    // Converting a double outside the range of long long is undefined, so the value is limited
    // first.
    whole = std::clamp(whole, -1e15, 1e15);
    return nelvo::widen(std::to_string(static_cast<long long>(whole)));
}

// Maps a shift of -1 to 1 onto the hue circle, running backwards from red at 0. The result is
// about the colour draw_hue_line puts at its left end for the same shift. Both ends meet at cyan:
// 1 and -1 each give x = 4 below.
Vivra::Color hue_color(float shift)
{
    if (!std::isfinite(shift))
        shift = 0.0f;
    // Negated and wrapped into 0 to 2, then stretched to six sectors and turned by one, so that
    // red sits at x = 1. A shift of 0.5 gives 1.5, then 5.5, and so (127, 0, 255); 0.125 gives
    // 1.875, then 6.625, which wraps to 0.625 and yields (255, 0, 95).
    float x = -shift;
    if (x < 0.0f)
        x += 2.0f;
    x = 3.0f * x + 1.0f;
    if (x > 6.0f)
        x -= 6.0f;
    // Outside −1 .. 1 a shift leaves the wheel: the components stay within
    // a byte all the same.
    const auto part = [](float v) { return static_cast<std::int32_t>(std::clamp(v, 0.0f, 255.0f)); };
    if (x <= 1.0f)
        return Vivra::Color(255, 0, part((1.0f - x) * 255.0f));
    if (x <= 2.0f)
        return Vivra::Color(255, part((x - 1.0f) * 255.0f), 0);
    if (x <= 3.0f)
        return Vivra::Color(part((3.0f - x) * 255.0f), 255, 0);
    if (x <= 4.0f)
        return Vivra::Color(0, 255, part((x - 3.0f) * 255.0f));
    if (x <= 5.0f)
        return Vivra::Color(0, part((5.0f - x) * 255.0f), 255);
    return Vivra::Color(part((x - 5.0f) * 255.0f), 0, 255);
}

// The one way from the panel to the state being edited: the pointer leads into the document's own
// place, so writing through it edits the document. Null without a selection or when the place has
// no placements, which is tested before current_placement is asked for one; handlers then write
// nothing.
logic::AnimationKey* EditorInterface::selected_state()
{
    if (m_selected_place == m_places_doc.places().end() || m_selected_place->placements.empty())
        return nullptr;
    // A place whose dynamic object the running level does not have (one an
    // undo brought back from another level) shows its first state.
    return &m_selected_place->current_placement(m_desktop->game());
}

// Loading ------------------------------------------------------------------------------

void EditorInterface::show_state_defaults()
{
    // Runs when selected_state is null, so handlers set off by these calls that go through it find
    // no state to overwrite. Scales rest at 1, the other sliders at 0.
    m_visible.set_checked(true);
    m_obj_light_on.set_checked(false);
    m_reflection_hor.set_checked(false);
    m_reflection_ver.set_checked(false);
    for (SlidebarWithEdit* unit : {&m_brightness, &m_contrast, &m_saturation, &m_colors_shift, &m_alpha, &m_angle,
                                   &m_shadow_alpha, &m_shadow_angle})
        unit->set_value(0.0f);
    m_scale.set_value(1.0f);
    m_shadow_scale.set_value(1.0f);
    m_colouring.set_checked(false);
    m_lighting_image.set_text(std::u16string());
}

// Accepts the end iterator as "nothing selected". The panel then shows the defaults.
void EditorInterface::select_place(PlaceIt it)
{
    // Set before any control is touched: selected_state and the handlers the controls set off all
    // read it, and would otherwise work on the previous place.
    m_selected_place = it;
    const logic::AnimationKey* state = selected_state();
    if (!state) {
        // What names the last place stays on view.
        show_state_defaults();
        return;
    }
    const logic::Place& place = *it;
    // The check buttons write back what they were given, through the
    // document: copies keep the values while the callbacks run.
    const logic::AnimationKey shown = *state;
    m_parent_id.set_text(nelvo::widen(place.parent_id));
    m_visible.set_checked(shown.visible);
    m_obj_light_on.set_checked(place.light_on);
    m_reflection_hor.set_checked(shown.object_quad.mirror_x);
    m_reflection_ver.set_checked(shown.object_quad.mirror_y);
    select_object_in_lists(place.obj_name);
    select_shadow_in_list(place.shadow);
    m_coord_x.set_text(whole_text(shown.position.x));
    m_coord_y.set_text(whole_text(shown.position.y));
    m_level.set_text(nelvo::widen(std::to_string(shown.level)));
    // Emptied first, since the loop appends and the list still holds the last place's keys.
    m_keys_list.clear();
    for (const std::string& key : place.keys.keys())
        m_keys_list.add_item(nelvo::widen(key));
    m_key_curr.set_text(std::u16string());

    const logic::ObjDrawingParams& main = shown.object_quad;
    m_brightness.set_value(main.brightness);
    m_contrast.set_value(main.contrast);
    m_saturation.set_value(main.saturation);
    m_colors_shift.set_value(main.hue);
    m_alpha.set_value(main.alpha);
    m_angle.set_value(main.angle());
    m_scale.set_value(main.scale());
    // Comes after m_colors_shift on purpose: the handler behind this button takes the tint from
    // that slider, and must find this place's hue there, not the last one's.
    m_colouring.set_checked(main.tinted);
    m_shadow_alpha.set_value(shown.shadow_quad.alpha);
    m_shadow_angle.set_value(shown.shadow_quad.angle());
    m_shadow_scale.set_value(shown.shadow_quad.scale());
    m_lighting_image.set_text(nelvo::widen(shown.lighting_image()));
}

// Reloads the panel after the place has changed elsewhere. Without a selection it leaves the
// controls as they are, where select_place would reset them to the defaults.
void EditorInterface::refresh_selected_place()
{
    if (m_selected_place != m_places_doc.places().end())
        select_place(m_selected_place);
}

void EditorInterface::select_object_in_lists(const std::string& name)
{
    // Cleared up front, so that each early return below leaves no object of an earlier place
    // selected.
    m_group_list.set_selected(-1);
    m_groups_list.set_selected(-1);
    const auto& data = m_desktop->game().objs_data();
    if (!data)
        return;
    const logic::ObjsDataManager descriptions(data);
    const auto description = descriptions.obj_data(name);
    if (!description)
        return;
    const std::u16string group = nelvo::widen(description->group);
    for (std::int32_t i = 0; i < m_groups_list.count(); ++i)
        if (m_groups_list.item_text(i) == group) {
            // The group is selected and fill_group_list run before the object's name is sought,
            // because the search below goes through m_group_list as it then stands.
            m_groups_list.set_selected(i);
            fill_group_list();
            break;
        }
    const std::u16string object = nelvo::widen(description->name);
    for (std::int32_t i = 0; i < m_group_list.count(); ++i)
        if (m_group_list.item_text(i) == object) {
            m_group_list.set_selected(i);
            break;
        }
}

// Leaves nothing selected when the name is empty or not in the list; of equal entries the first is
// taken.
void EditorInterface::select_shadow_in_list(const std::string& name)
{
    m_shadows.set_selected(-1);
    // "<empty>" is no shadow's name: an empty one selects nothing.
    const std::u16string shadow = nelvo::widen(name);
    for (std::int32_t i = 0; i < m_shadows.count(); ++i)
        if (!name.empty() && m_shadows.item_text(i) == shadow) {
            m_shadows.set_selected(i);
            break;
        }
}

// Editing -------------------------------------------------------------------------------

void EditorInterface::on_coords_changed()
{
    // The snapshot comes before the write, and the state is looked up after it, so no pointer is
    // held across the call. The other handlers that take a snapshot keep the same order.
    take_snapshot();
    // Both fields are read whichever one was edited; a field that doesn't begin with a number
    // stores 0.
    if (logic::AnimationKey* state = selected_state())
        state->position = logic::Point(text_number(m_coord_x.text()), text_number(m_coord_y.text()));
}

void EditorInterface::on_visible_changed()
{
    take_snapshot();
    if (logic::AnimationKey* state = selected_state())
        state->visible = m_visible.is_checked();
}

void EditorInterface::on_obj_light_on_changed()
{
    take_snapshot();
    // The light flag belongs to the place and not to one of its states, so the test is for a
    // selection and selected_state isn't needed.
    if (m_selected_place != m_places_doc.places().end())
        m_selected_place->light_on = m_obj_light_on.is_checked();
}

void EditorInterface::on_reflection_hor_changed()
{
    take_snapshot();
    if (logic::AnimationKey* state = selected_state())
        state->object_quad.mirror_x = m_reflection_hor.is_checked();
}

void EditorInterface::on_reflection_ver_changed()
{
    take_snapshot();
    if (logic::AnimationKey* state = selected_state())
        state->object_quad.mirror_y = m_reflection_ver.is_checked();
}

// This and the other slider handlers below write straight into the state and take no snapshot
// themselves.
void EditorInterface::on_brightness_changed()
{
    if (logic::AnimationKey* state = selected_state())
        state->object_quad.brightness = m_brightness.value();
}

void EditorInterface::on_contrast_changed()
{
    if (logic::AnimationKey* state = selected_state())
        state->object_quad.contrast = m_contrast.value();
}

void EditorInterface::on_saturation_changed()
{
    if (logic::AnimationKey* state = selected_state())
        state->object_quad.saturation = m_saturation.value();
}

void EditorInterface::on_colors_shift_changed()
{
    if (logic::AnimationKey* state = selected_state()) {
        // The shift is kept as hue and, converted, as tint. The tint is stored even while tinted
        // is off, so switching colouring on finds it current: 0.5 stores 0.5 and (127, 0, 255).
        state->object_quad.hue = m_colors_shift.value();
        set_tint(state->object_quad, m_colors_shift.value());
    }
}

void EditorInterface::on_alpha_changed()
{
    if (logic::AnimationKey* state = selected_state())
        state->object_quad.alpha = m_alpha.value();
}

// The quad refuses an angle or scale at which it does not fit: the slider
// then springs back to the stored value.
void EditorInterface::on_angle_changed()
{
    if (logic::AnimationKey* state = selected_state()) {
        state->object_quad.set_angle(m_angle.value());
        // Shows what the quad kept, which is the old angle after a refusal.
        m_angle.set_value(state->object_quad.angle());
    }
}

void EditorInterface::on_scale_changed()
{
    if (logic::AnimationKey* state = selected_state()) {
        state->object_quad.set_scale(m_scale.value());
        m_scale.set_value(state->object_quad.scale());
    }
}

void EditorInterface::on_colouring_changed()
{
    if (logic::AnimationKey* state = selected_state()) {
        state->object_quad.tinted = m_colouring.is_checked();
        // Taken from the slider whether the button was switched on or off.
        set_tint(state->object_quad, m_colors_shift.value());
    }
}

void EditorInterface::on_shadow_alpha_changed()
{
    if (logic::AnimationKey* state = selected_state())
        state->shadow_quad.alpha = m_shadow_alpha.value();
}

void EditorInterface::on_shadow_angle_changed()
{
    // Same write and read back as for the object's picture, but on the shadow's quad, which has
    // its own angle and scale.
    if (logic::AnimationKey* state = selected_state()) {
        state->shadow_quad.set_angle(m_shadow_angle.value());
        m_shadow_angle.set_value(state->shadow_quad.angle());
    }
}

void EditorInterface::on_shadow_scale_changed()
{
    if (logic::AnimationKey* state = selected_state()) {
        state->shadow_quad.set_scale(m_shadow_scale.value());
        m_shadow_scale.set_value(state->shadow_quad.scale());
    }
}

void EditorInterface::on_lighting_image_changed()
{
    take_snapshot();
    if (logic::AnimationKey* state = selected_state())
        state->lighting_image() = nelvo::narrow(m_lighting_image.text());
}

void EditorInterface::on_add_key()
{
    take_snapshot();
    if (m_selected_place == m_places_doc.places().end() || m_key_curr.text().empty())
        return;
    const std::string name = nelvo::narrow(m_key_curr.text());
    // A name already present is refused, so the place's keys and the list on the panel keep
    // matching.
    if (m_selected_place->keys.contains(name))
        return;
    m_selected_place->keys.add(name);
    // Sorted again when the panel is next loaded.
    m_keys_list.add_item(m_key_curr.text());
}

// Removes the selected key by its name, not by its row. Keys added since the last load stand at
// the end of the list, so the rows can differ from the sorted order: with "a" and "c" loaded and
// "b" added, "b" is in row 2 but sorts second.
void EditorInterface::on_del_key()
{
    take_snapshot();
    const std::int32_t item = m_keys_list.selected();
    if (m_selected_place == m_places_doc.places().end() || item < 0)
        return;
    // The name is read from the list before its row is removed.
    m_selected_place->keys.remove(nelvo::narrow(m_keys_list.item_text(item)));
    m_keys_list.remove_item(item);
}

// Hands the document's places to the level, writes the file, and then remembers the saved bytes
// for has_unsaved_places. Any standard exception on the way is logged, shown in a message box and
// returned as false.
bool EditorInterface::on_save()
{
    logic::LevelMarking& level = m_desktop->game().level_marking();
    const std::string file = level.name() + ".dat";
    try {
        level.set_places(m_places_doc.places());
        // Written beside the old file and renamed over it once whole.
        level.save_dat();
        // Reached only when save_dat didn't throw, so after a failed save the comparison still
        // runs against the last good one.
        m_saved_places = m_places_doc.bytes();
        m_saved_places_known = true;
        return true;
    } catch (const std::exception& error) {
        const std::string text = "Could not save " + file + ": " + error.what();
        editor_log_error << text << std::endl;
        platform::MessageBoxA(nullptr, text.c_str(), "Error", platform::MB_OK);
        return false;
    }
}

// Compares content instead of counting edits: a change taken back to the same bytes is not
// unsaved. Answers false as long as no saved bytes are known to compare with.
bool EditorInterface::has_unsaved_places() const
{
    return m_saved_places_known && m_places_doc.bytes() != m_saved_places;
}

} // namespace nelvo::brannoc::gui
