#pragma once
// A point or vector of two coordinates, with the arithmetic the geometry of
// the game model and the scene view needs.
#include "nelvo/math/point2.h"

#include <cmath>

namespace nelvo::math {

template <class T>
struct Vector2 {
    T x{};
    T y{};

    constexpr Vector2() = default;
    constexpr Vector2(T x, T y) : x(x), y(y) {}

    // An integer point in the vector's own precision.
    static constexpr Vector2 from_point(const Point2<int>& p)
    {
        return {static_cast<T>(p.x), static_cast<T>(p.y)};
    }

    constexpr Vector2& operator+=(const Vector2& other) { x += other.x; y += other.y; return *this; }
    constexpr Vector2& operator-=(const Vector2& other) { x -= other.x; y -= other.y; return *this; }
    constexpr Vector2& operator*=(T factor) { x *= factor; y *= factor; return *this; }

    friend constexpr Vector2 operator+(Vector2 a, const Vector2& b) { return a += b; }
    // The point difference: the vector from b to a.
    friend constexpr Vector2 operator-(Vector2 a, const Vector2& b) { return a -= b; }
    friend constexpr Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(Vector2 a, T factor) { return a *= factor; }
    friend constexpr Vector2 operator*(T factor, Vector2 a) { return a *= factor; }
    // The product with the reciprocal, as the scene view has always divided.
    friend constexpr Vector2 operator/(Vector2 a, T divisor) { return a *= T(1) / divisor; }
    friend constexpr bool operator==(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
    // True when x or y differ; a coordinate that is not a number always does.
    friend constexpr bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }
};

using Vector2f = Vector2<float>;

template <class T>
constexpr T dot(const Vector2<T>& a, const Vector2<T>& b)
{
    return a.x * b.x + a.y * b.y;
}

// The z of the 3D cross product: positive when b turns left of a (y up).
template <class T>
constexpr T cross(const Vector2<T>& a, const Vector2<T>& b)
{
    return a.x * b.y - a.y * b.x;
}

template <class T>
constexpr T length_squared(const Vector2<T>& a)
{
    return dot(a, a);
}

template <class T>
T length(const Vector2<T>& a)
{
    return std::sqrt(length_squared(a));
}

// a divided by its length (a zero vector gives not-a-number coordinates).
template <class T>
Vector2<T> normalized(const Vector2<T>& a)
{
    return a / length(a);
}

// Each coordinate truncated toward zero.
template <class T>
constexpr Point2<int> to_int_point(const Vector2<T>& a)
{
    return {static_cast<int>(a.x), static_cast<int>(a.y)};
}

} // namespace nelvo::math
