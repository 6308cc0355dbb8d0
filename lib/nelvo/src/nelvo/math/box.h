#pragma once
// An integer rectangle given by its edges: columns left .. right − 1 and rows
// top .. bottom − 1.
#include <algorithm>
#include <cstdint>

namespace nelvo::math {

struct Box {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr Box() = default;
    constexpr Box(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
        : left(l), top(t), right(r), bottom(b) {}

    // Covers nothing unless right > left and bottom > top.
    constexpr bool empty() const { return right <= left || bottom <= top; }

    // Becomes the smallest box that also covers (x1, y1) − (x2, y2): the
    // smaller lefts and tops, the larger rights and bottoms. The box's own
    // edges count even when it is empty; callers that grow from nothing
    // start from the first rectangle instead.
    void include(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        left = std::min(left, x1);
        top = std::min(top, y1);
        right = std::max(right, x2);
        bottom = std::max(bottom, y2);
    }

    // Widens the box to cover other too and answers it.
    Box& unite(const Box& other)
    {
        include(other.left, other.top, other.right, other.bottom);
        return *this;
    }

    constexpr bool operator==(const Box& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const Box& o) const { return !(*this == o); }
};

} // namespace nelvo::math
