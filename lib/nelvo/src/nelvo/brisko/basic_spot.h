#pragma once
// A spot: a light drawable item, a rectangle with a visible flag. Spots are
// not widgets: they take no input, have no parent and are not in the widget
// tree. Whatever owns one (a control, a screen, a renderer of the scene)
// calls paint from its own drawing and, for animated spots, update from its
// own update step.
//
//     nelvo::brisko::ImageSpot logo;
//     logo.set_image(image);
//     logo.set_position({10, 20});
//     logo.set_dimensions({64, 32});
//     ... in the owner's draw: logo.paint(g);
#include "nelvo/math/box.h"
#include "nelvo/math/point2.h"

namespace Vivra {
class Graphics;
}

namespace nelvo::brisko {

class BasicSpot {
public:
    BasicSpot() = default;
    virtual ~BasicSpot();
    BasicSpot(const BasicSpot&) = delete;
    BasicSpot& operator=(const BasicSpot&) = delete;

    // Draws the spot's content; the base has none. paint calls it for a
    // visible spot.
    virtual void draw(Vivra::Graphics* g);
    // Moves an animated spot on by seconds; true when it must be drawn again.
    virtual bool update(float seconds);
    virtual void on_moved();
    virtual void on_resized();

    void set_visible(bool visible) { m_visible = visible; }
    void hide() { m_visible = false; }
    bool is_visible() const { return m_visible; }

    void paint(Vivra::Graphics* g);

    // Keeps the size. on_moved runs even when the position does not change.
    void set_position(const math::Point2<int>& position);
    math::Point2<int> position() const { return {m_rect.left, m_rect.top}; }
    // Keeps the top-left corner; on_resized runs only when the size changes.
    void set_dimensions(const math::Dimensions2<int>& dimensions);
    math::Dimensions2<int> dimensions() const { return {width(), height()}; }

protected:
    int left() const { return m_rect.left; }
    int top() const { return m_rect.top; }
    int width() const { return int(unsigned(m_rect.right) - unsigned(m_rect.left)); }
    int height() const { return int(unsigned(m_rect.bottom) - unsigned(m_rect.top)); }

private:
    math::Box m_rect;
    bool m_visible = true;
};

} // namespace nelvo::brisko
