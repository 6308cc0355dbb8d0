#pragma once
// A slider paired with an edit box holding one float: dragging the thumb
// writes the value into the box, typing a number moves the thumb, and either
// runs the owner's callback. The value is never stored: it is the thumb's
// place mapped onto the range. Setting the value from code moves both parts
// and runs nothing.
//
// Skin, for the path P: the slide bar at P + "/slidebar" and the edit box at
// P + "/edit".
//
//     SlidebarWithEdit brightness(panel_widget, "menu/editor-interface/brightness");
//     brightness.set_range(-1, 1);
//     brightness.set_value(0);
//     brightness.set_on_change([&] { state.object_quad.brightness = brightness.value(); });
#include "nelvo/brisko/edit_box.h"
#include "nelvo/brisko/slide_bar.h"

#include <functional>
#include <string>

namespace Vivra {
class WidgetContainer;
}

namespace nelvo::brannoc::gui {

class SlidebarWithEdit {
public:
    // Range 0 .. 1, value 0 (the box shows "0", the thumb stands at 0).
    SlidebarWithEdit(Vivra::WidgetContainer* parent, const std::string& skin_path);

    // Stores the ends; neither part moves. With equal ends the thumb stands
    // in the middle and the value is the lower end.
    void set_range(float min, float max);
    float value() const;
    // Shows v in the box and moves the thumb (clamped to the ends); runs no
    // callback.
    void set_value(float v);
    void set_on_change(std::function<void()> callback) { m_on_change = std::move(callback); }
    void set_shown(bool shown);

    // The user moved the thumb.
    void on_slider_changed();
    // The user changed the box's text: a text that starts with a number moves
    // the thumb, the text staying as typed; any other changes nothing.
    void on_edit_changed();

    nelvo::brisko::Slidebar& slidebar() { return m_slidebar; }
    nelvo::brisko::EditBox& edit() { return m_edit; }

private:
    void show_number(double v);
    void move_thumb_to(double v);

    nelvo::brisko::Slidebar m_slidebar;
    nelvo::brisko::EditBox m_edit;
    float m_min = 0.0f;
    float m_max = 1.0f;
    std::function<void()> m_on_change;
};

} // namespace nelvo::brannoc::gui
