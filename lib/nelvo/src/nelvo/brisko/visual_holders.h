#pragma once
// Rectangles bound to layout property sets, and the layout overlay that lets
// the developer drag them while the game runs.
//
// A ControlPropertyHolder ties a named control to the properties "position"
// and "dimensions" of the set named after the control (the control base makes
// one for every named control that is not "multi_instances"). The overlay
// (BriskoVisualHoldersManager), when the application installs and shows it,
// covers the window, outlines the editable rectangle under the pointer and
// drags it with the left button: a drag writes the property, and the
// property's updater moves the control.
//
//     BriskoVisualHoldersManager overlay;
//     install_visual_holders_manager(&overlay);   // holders made from now on register
//     overlay.show();                             // visual_holders_shown() is true
#include "nelvo/brisko/property_managers.h"
#include "nelvo/math/point2.h"

#include <memory>
#include <string>

namespace Vivra {
class Widget;
}

namespace nelvo::brisko {

class Control;

class RectanglePropertyHolderBase : public BriskoPropertyHolder {
public:
    using BriskoPropertyHolder::BriskoPropertyHolder;
    ~RectanglePropertyHolderBase() override = default;

    // In the parent's coordinates.
    virtual math::Point2<int> position() const = 0;
    virtual math::Dimensions2<int> dimensions() const = 0;
    virtual void set_position(const math::Point2<int>& position) = 0;
    virtual void set_dimensions(const math::Dimensions2<int>& dimensions) = 0;
    // In window coordinates, for picking and drawing.
    virtual math::Point2<int> screen_position() const = 0;
    virtual bool is_editable() const = 0;
};

class ControlPropertyHolder : public RectanglePropertyHolderBase {
public:
    // The language manager's set set_name; registers with the installed
    // overlay.
    ControlPropertyHolder(Control* control, const std::string& set_name);
    ~ControlPropertyHolder() override;

    Control* control() const { return m_control; }

    // The property "position" read back ((0, 0) when it is gone).
    math::Point2<int> position() const override;
    math::Dimensions2<int> dimensions() const override;
    // Through the property, so its updaters and the manager follow; nothing
    // when the property is gone.
    void set_position(const math::Point2<int>& position) override;
    void set_dimensions(const math::Dimensions2<int>& dimensions) override;
    math::Point2<int> screen_position() const override;
    // Layout-editable, visible and on the top screen.
    bool is_editable() const override;

private:
    void set_point(const char* name, const math::Point2<int>& value);

    Control* m_control;
};

class BriskoVisualHoldersManager {
public:
    class Impl;

    BriskoVisualHoldersManager();
    // Uninstalls itself when installed; leaves the widget tree when shown.
    ~BriskoVisualHoldersManager();
    BriskoVisualHoldersManager(const BriskoVisualHoldersManager&) = delete;
    BriskoVisualHoldersManager& operator=(const BriskoVisualHoldersManager&) = delete;

    // Listed last (moved there when listed already).
    void add_holder(RectanglePropertyHolderBase* holder);
    // Also stops dragging or hovering it.
    void remove_holder(RectanglePropertyHolderBase* holder);

    // Covers the application's window in its widget manager.
    void show();
    void hide();
    bool is_shown() const;

    // Searched from the last registered: the first editable holder whose
    // rectangle holds (x, y) in window coordinates, else null.
    RectanglePropertyHolderBase* pick(int x, int y) const;
    RectanglePropertyHolderBase* dragged() const;
    RectanglePropertyHolderBase* hovered() const;

    // The overlay's widget (its input and paint entry points).
    Vivra::Widget* widget() const;

private:
    std::unique_ptr<Impl> m_impl;
};

// The process-wide overlay: null unless the application installed one.
BriskoVisualHoldersManager* visual_holders_manager();
// The application installs its overlay (null uninstalls).
void install_visual_holders_manager(BriskoVisualHoldersManager* overlay);
// An overlay is installed and shown: the game's controls get no input.
bool visual_holders_shown();

} // namespace nelvo::brisko
