#pragma once
// The hit shape of a material object: what the scene view knows about the
// object's picture that the model needs to judge clicks. The view makes one
// per object through the creator's shape function; the object asks for it
// when it joins a game.
#include "logic/planes.h"

namespace nelvo::brannoc::logic {

// Left, top, right, bottom, in level coordinates unless said otherwise.
struct Box {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    float width() const { return right - left; }
    float height() const { return bottom - top; }

    friend bool operator==(const Box& a, const Box& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend bool operator!=(const Box& a, const Box& b) { return !(a == b); }
};

class Shape {
public:
    virtual ~Shape() = default;

    // Whether the object's picture has been drawn and the queries below
    // describe it. A shape that draws nothing is never ready.
    virtual bool is_ready() const { return false; }
    // The box around everything the object may cover now.
    virtual Box bounding_box() const = 0;
    // The box of the object's drawn picture.
    virtual Box image_box() const = 0;
    // Whether the object's picture covers the level point.
    virtual bool contains(const Point& point) const = 0;
    // The level point where pixel p of the object's own picture is drawn
    // now; (0, 0) while the shape is not ready.
    virtual Point image_to_scene(const Point&) const { return Point(); }
    // The object shows another presentation: cached drawing data is stale.
    virtual void reset_presentation() = 0;
};

} // namespace nelvo::brannoc::logic
