#pragma once
// Sides of a pipe cell and the cells next to it. Directions are 0 up, 1 right,
// 2 down, 3 left (clockwise); cells are (x = column, y = row), row 0 on top.
#include "nelvo/math/point2.h"

#include <cstdint>

namespace nelvo::pipe {

// d turned clockwise by amount quarter turns (amount may be negative or
// larger than 4); always 0..3.
inline int direction_add(int d, int amount)
{
    return (d % 4 + amount % 4 + 8) % 4;
}

inline int opposite(int d) { return direction_add(d, 2); }

inline math::Point2<std::int32_t> neighbour(math::Point2<std::int32_t> cell, int d)
{
    switch (direction_add(d, 0)) {
    case 0:
        return {cell.x, cell.y - 1};
    case 1:
        return {cell.x + 1, cell.y};
    case 2:
        return {cell.x, cell.y + 1};
    default:
        return {cell.x - 1, cell.y};
    }
}

} // namespace nelvo::pipe
