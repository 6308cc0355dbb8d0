#pragma once
// The level editor: a developer's control over the game desktop, made only
// with "debug/@cheating" on. It edits its own copy of the level's places
// (with undo by snapshots) from a panel of 36 controls read from the skin
// section "menu/editor-interface", shows each place through a place renderer
// while editing is on, and writes the places back into the level's ".dat"
// with "/save".
//
//     EditorInterface editor(desktop);   // hidden, panel hidden
//     editor.attach_level();             // F4: a copy of the level's places
//     editor.select_place(it);           // the panel shows the place
//
// The panel's construction, the lists and the renderers are in
// editor_interface.cpp; loading and editing a place, and "/save", in
// editor_panel.cpp; modes, keys, presses and drags in
// editor_scene_press.cpp; the frame step and the overlay in editor_frame.cpp;
// object choice, re-reading, levels and drawing order in editor_objects.cpp.
#include "gui/common/level_ref.h"
#include "gui/editor/places_with_undo.h"
#include "gui/editor/slidebar_with_edit.h"
#include "logic/place.h"
#include "nelvo/brisko/control.h"
#include "nelvo/brisko/edit_box.h"
#include "nelvo/brisko/image_buttons.h"
#include "nelvo/brisko/image_text_push_button.h"
#include "nelvo/brisko/list_box.h"
#include "nelvo/math/point2.h"

#include "engine/images/Color.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vivra {
class Graphics;
}

namespace nelvo::brannoc::gui {

class GameDesktop;
class MoveablePoint;
class PlaceRenderer;

// The skin section of the editor; every control's path starts with it.
extern const char editor_skin[];
// The item that stands for the empty name in "/group-list" and "/shadows".
inline const char16_t editor_empty_item[] = u"<empty>";

class EditorInterface : public nelvo::brisko::Control {
public:
    using PlaceIt = std::list<logic::Place>::iterator;

    // Hidden, with its panel hidden, no place selected and a history of one
    // snapshot (the empty document). A skin entry missing for a control
    // throws.
    explicit EditorInterface(GameDesktop* desktop);
    ~EditorInterface() override;

    // The desktop's side ------------------------------------------------------
    void show() { set_visible(true); }
    std::int32_t width() const { return dimensions().width; }
    // Whether a field of the panel holds the keyboard focus.
    bool child_has_focus() const;
    std::uint32_t current_plane() const { return m_plane; }
    // The document's places: copied into the level when editing ends.
    const std::list<logic::Place>& dyn_objs() const { return m_places_doc.places(); }

    // A copy of the running level's places, a renderer for each, the panel
    // shown at its defaults and the lists filled. The history stays.
    void attach_level();
    void show_controls() { set_controls_shown(true); }
    void hide_controls() { set_controls_shown(false); }
    void fill_groups_list();
    void fill_group_list();
    void fill_shadows_list();
    void fill_levels_list();

    // Loads the panel from the place at it (the end: the defaults).
    void select_place(PlaceIt it);
    void refresh_selected_place();
    // No selection; the panel hidden; the renderers detached.
    void deselect_place();
    // Selects the group and the object of name in the two group lists.
    void select_object_in_lists(const std::string& name);
    void select_shadow_in_list(const std::string& name);

    // One place renderer per place of the document, on the desktop.
    void rebuild_renderers();
    // Detaches every live renderer and forgets them all.
    void clear_place_renderers();

    // The callbacks of the panel.
    void on_coords_changed();
    void on_visible_changed();
    void on_obj_light_on_changed();
    void on_reflection_hor_changed();
    void on_reflection_ver_changed();
    void on_brightness_changed();
    void on_contrast_changed();
    void on_saturation_changed();
    void on_colors_shift_changed();
    void on_alpha_changed();
    void on_angle_changed();
    void on_scale_changed();
    void on_colouring_changed();
    void on_shadow_alpha_changed();
    void on_shadow_angle_changed();
    void on_shadow_scale_changed();
    void on_lighting_image_changed();
    void on_add_key();
    void on_del_key();
    // Copies the places into the level and writes its ".dat". A failure is
    // logged and shown in an "Error" box; the old file stays whole and
    // editing goes on. Answers whether the file was written.
    bool on_save();
    // Whether the places differ from those of the level's ".dat" as it was
    // when the editor first took them, or as "/save" last wrote it: work
    // that leaving the program would lose.
    bool has_unsaved_places() const;

    // Bound to their controls. Those that change the places (the object and
    // shadow lists, the drawing order, the deletion) take an undo snapshot
    // first.
    void on_obj_up();
    void on_obj_down();
    void on_groups_list_select();
    void on_group_list_select();
    void on_shadows_select();
    void on_reread_objs();
    void on_levels_select();
    void delete_selected_place();
    void plane_inc();
    void plane_dec();

    // Modes, keys, scene presses and drags (editor_scene_press.cpp); the
    // frame step and the overlay (editor_frame.cpp), run by the desktop once
    // a frame with its scene's drawing context. It is not the control's
    // paint slot: the panel painted with its controls, in its own
    // coordinates, would step the drags again and draw the markers shifted.
    void draw(Vivra::Graphics& g);
    // A left press on the scene, by the mode: select, add, or choose the
    // mask source. The keyboard focus leaves the panel.
    void on_scene_press();
    // Adds a place at the point q of plane m_plane in window 0 and selects it.
    void add_place(const logic::Point& q);
    void grab_moveable_point();
    void release_moveable_point();
    void begin_shadow_drag();
    void end_shadow_drag();
    void copy_place_params();
    void paste_place_params();
    void undo();
    void redo();
    // Shows the panel docked at the screen's left or right edge.
    void dock_left();
    void dock_right();
    // A new mode drops the point being dragged; the same mode keeps it.
    void set_mode(int mode);
    // The document takes the running game's places, no selection.
    void reload_places();

    // Reading the state (tests, the overlay).
    std::uint32_t mode() const { return m_mode; }
    PlacesWithUndo& places_doc() { return m_places_doc; }
    PlaceIt selected_place() const { return m_selected_place; }
    const std::vector<LevelRef>& level_refs() const { return m_level_refs; }
    const std::map<const logic::Place*, std::weak_ptr<PlaceRenderer>>& renderers() const { return m_renderers; }
    void set_plane_for_testing(std::uint32_t plane) { m_plane = plane; }
    // The desktop's cursor at the end of the last frame step.
    math::Point2<std::int32_t> last_cursor() const { return m_last_cursor; }

    // The controls, in field order.
    nelvo::brisko::EditBox& coord_x() { return m_coord_x; }
    nelvo::brisko::EditBox& coord_y() { return m_coord_y; }
    nelvo::brisko::EditBox& level() { return m_level; }
    nelvo::brisko::ListBox& keys_list() { return m_keys_list; }
    nelvo::brisko::EditBox& key_curr() { return m_key_curr; }
    nelvo::brisko::EditBox& parent_id() { return m_parent_id; }
    nelvo::brisko::ImageCheckButton& visible() { return m_visible; }
    nelvo::brisko::ImageTextPushButton& add_key() { return m_add_key; }
    nelvo::brisko::ImageTextPushButton& del_key() { return m_del_key; }
    nelvo::brisko::ImageTextPushButton& save() { return m_save; }
    nelvo::brisko::ListBox& groups_list() { return m_groups_list; }
    nelvo::brisko::ListBox& group_list() { return m_group_list; }
    SlidebarWithEdit& brightness() { return m_brightness; }
    SlidebarWithEdit& contrast() { return m_contrast; }
    SlidebarWithEdit& saturation() { return m_saturation; }
    SlidebarWithEdit& colors_shift() { return m_colors_shift; }
    SlidebarWithEdit& alpha() { return m_alpha; }
    SlidebarWithEdit& angle() { return m_angle; }
    SlidebarWithEdit& scale() { return m_scale; }
    nelvo::brisko::ListBox& shadows() { return m_shadows; }
    SlidebarWithEdit& shadow_alpha() { return m_shadow_alpha; }
    SlidebarWithEdit& shadow_angle() { return m_shadow_angle; }
    SlidebarWithEdit& shadow_scale() { return m_shadow_scale; }
    nelvo::brisko::ListBox& levels() { return m_levels; }
    nelvo::brisko::ImageCheckButton& colouring() { return m_colouring; }
    nelvo::brisko::ImageCheckButton& obj_light_on() { return m_obj_light_on; }
    nelvo::brisko::ImageCheckButton& reflection_hor() { return m_reflection_hor; }
    nelvo::brisko::ImageCheckButton& reflection_ver() { return m_reflection_ver; }
    SlidebarWithEdit& brush_size() { return m_brush_size; }
    nelvo::brisko::EditBox& lighting_image() { return m_lighting_image; }
    // Every control's engine widgets, for tests of the panel's visibility.
    std::vector<Vivra::Widget*> control_widgets() const;

private:
    // The control's paint slot stays the base's, which paints nothing.
    using nelvo::brisko::Control::draw;
    // The right-button drag of the selected place's shadow.
    struct Drag {
        bool active = false;
        math::Point2<float> start_offset;
        math::Point2<float> start_cursor;
        // The place whose shadow moves; the drag ends when another is selected.
        const logic::Place* place = nullptr;
    };

    void bind_callbacks();
    // The editor control is shown and holds the cursor.
    bool over_panel() const;
    // The mode-1 anchor offset of the selected state: (0, 0) when its
    // description, presentation or picture is missing.
    logic::Point selected_anchor_offset() const;
    // The mode-2 paint step of the frame.
    void paint_mask();
    // Steps 1 to 11 of the frame, while editing.
    void draw_editing(Vivra::Graphics* g);
    void draw_colour_lines(Vivra::Graphics* g);
    void draw_mode_info(Vivra::Graphics* g);
    void draw_planes_info(Vivra::Graphics* g);
    // Each slider's name where its skin node has a "label" (text, place
    // relative to the panel, colour): eleven bars alike tell nothing of
    // what each one sets.
    void draw_slider_labels(Vivra::Graphics* g);
    // Drops the dragged point and any shadow drag: the places they refer to
    // are about to be replaced or erased.
    void drop_drags();
    // Shared by "/obj_up" and "/obj_down".
    void move_selected_in_drawing_order(int direction);
    // The selected item's name, "<empty>" as the empty name; none without a
    // selection.
    static std::optional<std::string> picked_name(const nelvo::brisko::ListBox& list);

    void set_controls_shown(bool shown);
    // The panel at a new place's values: its checks run their callbacks,
    // whose snapshots they take; sliders and the lighting image run none.
    void show_state_defaults();
    // The state the panel edits: the selected place's current one; null
    // without a selection.
    logic::AnimationKey* selected_state();
    void take_snapshot() { m_places_doc.save_state(); }

    GameDesktop* m_desktop;
    std::uint32_t m_plane = 0;
    PlaceIt m_selected_place;
    nelvo::brisko::EditBox m_coord_x;
    nelvo::brisko::EditBox m_coord_y;
    nelvo::brisko::ImageTextPushButton m_obj_up;
    nelvo::brisko::ImageTextPushButton m_obj_down;
    nelvo::brisko::EditBox m_level;
    nelvo::brisko::ListBox m_keys_list;
    nelvo::brisko::EditBox m_key_curr;
    nelvo::brisko::EditBox m_parent_id;
    nelvo::brisko::ImageCheckButton m_visible;
    nelvo::brisko::ImageTextPushButton m_add_key;
    nelvo::brisko::ImageTextPushButton m_del_key;
    nelvo::brisko::ImageTextPushButton m_delete;
    nelvo::brisko::ImageTextPushButton m_save;
    nelvo::brisko::ImageTextPushButton m_plane_inc;
    nelvo::brisko::ImageTextPushButton m_plane_dec;
    nelvo::brisko::ImageTextPushButton m_reread_objs;
    nelvo::brisko::ListBox m_groups_list;
    nelvo::brisko::ListBox m_group_list;
    SlidebarWithEdit m_brightness;
    SlidebarWithEdit m_contrast;
    SlidebarWithEdit m_saturation;
    SlidebarWithEdit m_colors_shift;
    SlidebarWithEdit m_alpha;
    SlidebarWithEdit m_angle;
    SlidebarWithEdit m_scale;
    std::map<const logic::Place*, std::weak_ptr<PlaceRenderer>> m_renderers;
    Drag m_drag;
    nelvo::brisko::ListBox m_shadows;
    SlidebarWithEdit m_shadow_alpha;
    SlidebarWithEdit m_shadow_angle;
    SlidebarWithEdit m_shadow_scale;
    PlacesWithUndo m_places_doc;
    // The places as the level's file holds them (PlacesWithUndo::bytes),
    // known from the first attach_level on.
    std::string m_saved_places;
    bool m_saved_places_known = false;
    nelvo::brisko::ListBox m_levels;
    std::vector<LevelRef> m_level_refs;
    nelvo::brisko::ImageCheckButton m_colouring;
    std::shared_ptr<MoveablePoint> m_moved_point;
    nelvo::brisko::ImageCheckButton m_obj_light_on;
    nelvo::brisko::ImageCheckButton m_reflection_hor;
    nelvo::brisko::ImageCheckButton m_reflection_ver;
    std::uint32_t m_mode = 0;
    SlidebarWithEdit m_brush_size;
    bool m_left_down = false;
    bool m_right_down = false;
    math::Point2<std::int32_t> m_last_cursor;
    nelvo::brisko::EditBox m_lighting_image;
};

// A coordinate as the panel shows it: truncated toward zero, in decimal.
std::u16string whole_text(float value);

// The colour of shift on the six-sector colour wheel (shift 0 red, ±1
// cyan), alpha 255.
Vivra::Color hue_color(float shift);

} // namespace nelvo::brannoc::gui
