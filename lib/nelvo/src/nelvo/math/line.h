#pragma once
// Straight lines given by a point and a unit direction.
#include "nelvo/math/vector2.h"

#include <cmath>

namespace nelvo::math {

struct Line {
    Vector2f point;
    Vector2f direction;  // unit length, or zero for a line through one point

    Line() = default;
    Line(const Vector2f& point, const Vector2f& direction) : point(point), direction(direction) {}

    // The line through a towards b; a zero direction when they coincide.
    static Line through(const Vector2f& a, const Vector2f& b)
    {
        Vector2f d = b - a;
        float length = std::sqrt(length_squared(d));
        return Line(a, length > 0.0f ? d * (1.0f / length) : Vector2f());
    }
};

// Directions whose cross product is below this in magnitude are parallel.
inline constexpr float parallel_epsilon = 1e-6f;

// The crossing point of two lines; false (and result untouched) when they
// are parallel.
inline bool intersect_lines(const Line& a, const Line& b, Vector2f& result)
{
    float denominator = cross(a.direction, b.direction);
    if (!(std::fabs(denominator) >= parallel_epsilon))
        return false;
    float t = cross(b.point - a.point, b.direction) / denominator;
    result = a.point + a.direction * t;
    return true;
}

} // namespace nelvo::math
