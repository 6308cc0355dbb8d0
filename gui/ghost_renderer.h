#pragma once
// A ghost over the scene. Stand-in: the class the desktop recognises in its
// renderer list, with no ghost to show, until the ghosts are built in its
// place.
#include "gui/basic_renderer.h"
#include "nelvo/math/point2.h"

namespace nelvo::brannoc::gui {

class GhostRenderer : public BasicRenderer {
public:
    explicit GhostRenderer(GameDesktop* desktop) : BasicRenderer(desktop, 0) { set_layer(-20000); }

    bool is_finished() const override { return false; }
    void draw(Vivra::Graphics*) override {}
    void update(float) override {}
    bool visible_when_paused() const override { return true; }
    // A click at point (the kick test).
    virtual void on_press(const math::Point2<int>&) {}
};

} // namespace nelvo::brannoc::gui
