#pragma once
// A row or a column of elements that slides along its own axis: the line the
// player drags, or a column falling after a removal. Its offset is the screen
// coordinate, along the axis, of element 0's top-left corner; send_to starts
// the slide to an aligned position, which advance reports on arrival.
#include "nelvo/math/point2.h"
#include "wobbin/approach_motion.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vivra {
class Graphics;
}

namespace nelvo::wobbin {

class Wobbin;
class WobbinElement;

class WobbinLine {
public:
    // Empty, not moving; the maker sets the orientation and the index.
    WobbinLine(Wobbin* owner, bool dragged);
    WobbinLine(const WobbinLine&) = delete;
    WobbinLine& operator=(const WobbinLine&) = delete;

    // (1, 0) for a row, (0, 1) for a column.
    math::Point2<int> direction() const;
    // Element i's top-left screen point.
    math::Point2<float> element_position(std::int32_t i) const;
    // The cell element 0 takes on arrival.
    math::Point2<int> start_cell() const;
    // The start cell's screen coordinate along the axis.
    std::int32_t start_coordinate() const;
    // Starts the slide that brings element 0 to start index k.
    void send_to(std::int32_t k);
    // One frame of the slide; true when the line has arrived.
    bool advance(float dt);
    void draw(Vivra::Graphics* g);

    Wobbin* owner() const { return m_owner; }

    // 0 for a row, 1 for a column.
    std::int32_t orientation = 0;
    // The player's line; false for a falling one.
    bool dragged;
    float offset = 0.0f;
    // The row of a row, the column of a column.
    std::int32_t index = 0;
    // Owned while they are in the line.
    std::vector<std::shared_ptr<WobbinElement>> elements;
    bool moving = false;
    std::int32_t start_index = 0;
    ApproachMotion motion;

private:
    Wobbin* m_owner;
};

} // namespace nelvo::wobbin
