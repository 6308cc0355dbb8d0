#pragma once
// The level editor over the scene, made only with the developer switch on.
// Stand-in: it records every call the desktop makes, until the editor is
// built in its place.
#include "logic/place.h"
#include "nelvo/math/point2.h"

#include <list>
#include <string>
#include <vector>

namespace Vivra {
class Graphics;
}

namespace nelvo::brannoc::gui {

class GameDesktop;

class EditorInterface {
public:
    explicit EditorInterface(GameDesktop* desktop) : m_desktop(desktop) {}

    void show() { m_visible = true; }
    void hide() { m_visible = false; }
    bool is_visible() const { return m_visible; }
    void set_position(const math::Point2<int>& position) { m_position = position; }
    const math::Point2<int>& position() const { return m_position; }
    int width() const { return 200; }
    // Whether the editor's panel covers the screen point.
    bool contains(const math::Point2<int>&) const { return m_visible && covers; }
    // Whether one of the editor's fields has the keyboard focus.
    bool child_has_focus() const { return focused; }
    // The plane being edited.
    int current_plane() const { return plane; }
    // The dynamic-object records the editor made.
    const std::list<logic::Place>& dyn_objs() const { return places; }

    void draw(Vivra::Graphics*) { note("draw"); }
    void attach_level() { note("attach_level"); }
    void deselect_place() { note("deselect_place"); }
    void on_scene_press() { note("on_scene_press"); }
    void refresh_selected_place() { note("refresh_selected_place"); }
    void grab_moveable_point() { note("grab_moveable_point"); }
    void release_moveable_point() { note("release_moveable_point"); }
    void begin_drag_place() { note("begin_drag_place"); }
    void end_drag() { note("end_drag"); }
    void copy_place_params() { note("copy_place_params"); }
    void paste_place_params() { note("paste_place_params"); }
    void undo() { note("undo"); }
    void redo() { note("redo"); }
    void set_mode(int mode) { note("set_mode " + std::to_string(mode)); }
    void plane_inc() { note("plane_inc"); }
    void plane_dec() { note("plane_dec"); }
    void delete_selected_place() { note("delete_selected_place"); }

    // What the stand-in lets tests see and set.
    std::vector<std::string> calls;
    bool covers = false;
    bool focused = false;
    int plane = 0;
    std::list<logic::Place> places;

private:
    void note(const std::string& call) { calls.push_back(call); }

    GameDesktop* m_desktop;
    bool m_visible = true;
    math::Point2<int> m_position;
};

} // namespace nelvo::brannoc::gui
