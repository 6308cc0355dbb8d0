#pragma once
// Integer positions and sizes of controls and skin values, in the widget
// manager's logical pixels.
namespace nelvo::math {

template <class T>
struct Point2 {
    T x{};
    T y{};

    constexpr Point2() = default;
    constexpr Point2(T x, T y) : x(x), y(y) {}

    friend constexpr bool operator==(const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(const Point2& a, const Point2& b) { return !(a == b); }
};

template <class T>
struct Dimensions2 {
    T width{};
    T height{};

    constexpr Dimensions2() = default;
    constexpr Dimensions2(T width, T height) : width(width), height(height) {}

    friend constexpr bool operator==(const Dimensions2& a, const Dimensions2& b)
    {
        return a.width == b.width && a.height == b.height;
    }
    friend constexpr bool operator!=(const Dimensions2& a, const Dimensions2& b) { return !(a == b); }
};

} // namespace nelvo::math
