/*
 * Defines the shared colour constants and the rectangle intersections, which take the larger near
 * edges and the smaller far ones.
 */
#include "engine/images/Color.h"

#include <algorithm>

namespace Vivra {

// Constant-initialised through the constexpr constructor, so static initialisers elsewhere can
// already read both.
const Color Color::Black(0, 0, 0, 255);
const Color Color::White(255, 255, 255, 255);

IntRect IntRect::Intersection(const IntRect& other) const
{
    // Right and bottom edges in 64 bits: x + width may pass the 32-bit range.
    const int64_t left = std::max(x, other.x);
    const int64_t top = std::max(y, other.y);
    const int64_t right = std::min(int64_t(x) + width, int64_t(other.x) + other.width);
    const int64_t bottom = std::min(int64_t(y) + height, int64_t(other.y) + other.height);
    const int64_t w = right - left;
    const int64_t h = bottom - top;
    // Neither size can exceed an input's, so the casts fit: columns 0..9 and 6..15 give left 6,
    // right 10, width 4.
    if (w >= 0 && h >= 0)
        return IntRect(int32_t(left), int32_t(top), int32_t(w), int32_t(h));
    return IntRect();
}

DoubleRect DoubleRect::Intersection(const DoubleRect& other) const
{
    const double left = std::max(x, other.x);
    const double top = std::max(y, other.y);
    const double right = std::min(x + width, other.x + other.width);
    const double bottom = std::min(y + height, other.y + other.height);
    const double w = right - left;
    const double h = bottom - top;
    // A NaN size fails these comparisons too and gives the zero rectangle.
    if (w >= 0 && h >= 0)
        return DoubleRect(left, top, w, h);
    return DoubleRect();
}

} // namespace Vivra
