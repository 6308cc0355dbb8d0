#pragma once
// The base of every control: a handle object that owns one engine widget
// (Control_Impl_, control_impl.h). The widget carries the control's data,
// takes part in the engine's widget tree, and forwards the engine's painting
// and pointer calls to the control's virtual operations. Child controls'
// widgets are child widgets of their parent's.
//
//     class OkButton : public nelvo::brisko::Control {
//     public:
//         explicit OkButton(Control* parent) : Control(parent, "menu/options/ok") {}
//         void draw(Vivra::Graphics* g) override;
//     };
//
// A named control takes its position and size from the main skin at its
// name and registers them as the layout properties "position" and
// "dimensions" of the set of that name (unless the skin marks the control
// "multi_instances"); editing either moves or resizes it at once.
//
// Weak handles (ControlHandle) report a destroyed control as gone, which the
// input dispatch relies on when a handler destroys controls.
#include "nelvo/brisko/events.h"
#include "nelvo/math/point2.h"
#include "nelvo/vitality_informer.h"

#include <memory>
#include <string>

namespace Vivra {
class Graphics;
class MemoryImage;
class Widget;
} // namespace Vivra

namespace nelvo::brisko {

class Control_Impl_;
class ControlPropertyHolder;

class Control : public VitalityInformer {
public:
    using Point = math::Point2<int>;
    using Size = math::Dimensions2<int>;

    // Widget only: no skin, no properties, no parent.
    Control();
    // Layout from the skin at name, properties registered; no parent.
    explicit Control(const std::string& name);
    // As above, then attached to parent (which must not be null).
    Control(Control* parent, const std::string& name);
    // Detaches from the parent and frees the widget. Children are not
    // destroyed: their owners destroy (or detach) them first.
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Tree --------------------------------------------------------------------
    // Moves child here from any parent it had (the old parent is not told).
    void add_control(Control* child);
    void detach();
    Control* parent() const;
    const std::string& name() const;

    // State -------------------------------------------------------------------
    bool is_visible() const;
    void set_visible(bool visible);
    void hide() { set_visible(false); }
    bool is_enabled() const;
    void set_enabled(bool enabled);
    void disable() { set_enabled(false); }
    void mark_dirty();
    // The pointing cursor while the pointer is over the control.
    void set_hand_cursor(bool hand);
    void set_tooltip(std::shared_ptr<Control> tooltip);
    // Only pixels of mask with a non-zero alpha are inside the control; null
    // removes the mask.
    void set_input_mask(std::unique_ptr<Vivra::MemoryImage> mask);
    Vivra::MemoryImage* input_mask() const;
    bool multi_instances() const;
    // Null for unnamed and multi-instance controls.
    ControlPropertyHolder* property_holder() const;

    // Geometry (logical pixels, relative to the parent) -----------------------
    Point position() const;
    Size dimensions() const;
    // The absolute position (the widget's screen origin).
    Point screen_position() const;
    void set_position(const Point& position);
    // Negative components become 0.
    void set_dimensions(const Size& dimensions);
    // p in screen coordinates: inside the rectangle and, with an input mask,
    // over a mask pixel with non-zero alpha (outside the mask is outside).
    bool contains(const Point& p) const;
    // The nearest screen root above is the top screen of its system.
    bool is_on_top_screen() const;
    // When visible, paints the control's subtree into g at (x, y), painting
    // forced on for the call (screen snapshots).
    void draw_to(Vivra::Graphics* g, int x, int y);

    Vivra::Widget* widget() const;
    // The control whose widget this is, or null for other widgets.
    static Control* from_widget(Vivra::Widget* widget);

    // Virtual slots -----------------------------------------------------------
    virtual std::shared_ptr<Control> tooltip() const;
    // Whether the layout overlay may pick this control.
    virtual bool is_layout_editable() const { return false; }
    virtual EventResult accepts_event(events::Event*) { return EventResult(); }
    virtual EventResult handle_event(events::Event*) { return EventResult(); }
    // g is translated to the control's origin.
    virtual void draw(Vivra::Graphics*) {}
    virtual void on_child_added() {}
    virtual void adjust_position(Point&) {}
    virtual void on_moved() {}
    virtual void adjust_dimensions(Size&) {}
    virtual void on_resized() {}
    virtual void on_mouse_move(int /*x*/, int /*y*/) {}
    virtual void on_mouse_enter() {}
    virtual void on_mouse_leave() {}
    virtual void on_left_down(int /*x*/, int /*y*/) {}
    virtual void on_left_up(int /*x*/, int /*y*/) {}
    virtual void on_left_double(int /*x*/, int /*y*/) {}
    virtual void on_right_down(int /*x*/, int /*y*/) {}
    virtual void on_right_up(int /*x*/, int /*y*/) {}
    virtual void on_right_double(int /*x*/, int /*y*/) {}

private:
    void apply_skin_layout();

    Control_Impl_* m_impl;
};

using ControlHandle = WeakHandle<Control>;

} // namespace nelvo::brisko
