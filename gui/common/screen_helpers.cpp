/*
 * Turns a click or the space key into a callback, and assembles a frame from an image's corners.
 * Events are first matched by type in accepts_event(), then handle_event() decides whether the
 * callback runs.
 */
#include "gui/common/screen_helpers.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"

namespace nelvo::brannoc::gui {

namespace events = nelvo::brisko::events;
using nelvo::brisko::EventResult;

DummyAnyKeyScreenControl::DummyAnyKeyScreenControl(nelvo::brisko::Control* parent)
{
    // The control attaches itself, so parent must not be null.
    parent->add_control(this);
}

DummyAnyKeyScreenControl::~DummyAnyKeyScreenControl() { m_callback = nullptr; }

EventResult DummyAnyKeyScreenControl::accepts_event(events::Event* e)
{
    return EventResult(dynamic_cast<nelvo::brisko::SelectPressEvent*>(e) != nullptr ||
                       dynamic_cast<nelvo::brisko::KeyEvent*>(e) != nullptr);
}

EventResult DummyAnyKeyScreenControl::handle_event(events::Event* e)
{
    bool run = dynamic_cast<nelvo::brisko::SelectPressEvent*>(e) != nullptr;
    if (auto* key = dynamic_cast<nelvo::brisko::KeyPressEvent*>(e))
        run = key->key_code() == 32;
    if (!run)
        return EventResult(false);
    // Without a callback the click or space key still returns true.
    if (m_callback)
        m_callback();
    return EventResult(true);
}

void draw_frame_by_corners(Vivra::Graphics* g, Vivra::Image* image, int left, int top, int right, int bottom)
{
    const int w = right - left;
    const int h = bottom - top;
    const int iw = image->CelWidth();
    const int ih = image->CelHeight();
    // Beyond this size the source offsets iw - right_w and ih - bottom_h could no longer supply
    // enough pixels for adjoining quarters.
    if (w > iw || h > ih)
        return;
    // For a width of 5 the left part takes 2 pixels and the right 3; with a cel 10 wide, the right
    // part is read from column 7.
    const int left_w = w / 2;
    const int right_w = (w + 1) / 2;
    const int top_h = h / 2;
    const int bottom_h = (h + 1) / 2;
    g->DrawImage(image, left, top, Vivra::IntRect(0, 0, left_w, top_h));
    g->DrawImage(image, left, top + top_h, Vivra::IntRect(0, ih - bottom_h, left_w, bottom_h));
    g->DrawImage(image, left + left_w, top, Vivra::IntRect(iw - right_w, 0, right_w, top_h));
    g->DrawImage(image, left + left_w, top + top_h, Vivra::IntRect(iw - right_w, ih - bottom_h, right_w, bottom_h));
}

} // namespace nelvo::brannoc::gui
