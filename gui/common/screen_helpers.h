#pragma once
// Two small helpers of the game's screens: an invisible control that turns a
// click or the space key into a callback (the pause screen covers itself
// with one), and the drawing of a frame of any size from the four corners of
// one image.
#include "nelvo/brisko/control.h"

#include <functional>

namespace Vivra {
class Graphics;
class Image;
} // namespace Vivra

namespace nelvo::brannoc::gui {

class DummyAnyKeyScreenControl : public nelvo::brisko::Control {
public:
    explicit DummyAnyKeyScreenControl(nelvo::brisko::Control* parent);
    ~DummyAnyKeyScreenControl() override;

    void set_callback(std::function<void()> callback) { m_callback = std::move(callback); }

    // Takes every select press and every key event; only a click and the
    // space key run the callback, other keys are swallowed.
    nelvo::brisko::EventResult accepts_event(nelvo::brisko::events::Event* e) override;
    nelvo::brisko::EventResult handle_event(nelvo::brisko::events::Event* e) override;

private:
    std::function<void()> m_callback;
};

// Draws image's four corner quarters into (left, top)-(right, bottom): the
// left and top parts take half the rectangle (rounded down), the right and
// bottom parts the rest. A rectangle wider or taller than the image's cel
// draws nothing.
void draw_frame_by_corners(Vivra::Graphics* g, Vivra::Image* image, int left, int top, int right, int bottom);

} // namespace nelvo::brannoc::gui
