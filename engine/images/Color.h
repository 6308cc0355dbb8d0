#pragma once
// The small value types every drawing call passes around: colours in integer
// and float form, and integer and double rectangles.
#include <cstdint>

namespace Vivra {

// Four channels meant to lie in 0..255. A Color stores whatever it is given;
// drawing code clamps once at its entry (Clamped), because every table the
// blitters index with a channel value is sized for 0..255.
struct Color {
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t a = 255;

    constexpr Color() = default;
    constexpr Color(int32_t red, int32_t green, int32_t blue)
        : r(red), g(green), b(blue), a(255) {}
    constexpr Color(int32_t red, int32_t green, int32_t blue, int32_t alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    // 0xAARRGGBB; an alpha byte of 0 means opaque, so 0xRRGGBB can be written
    // without an alpha. Use FromPackedExact where alpha 0 must survive.
    explicit constexpr Color(uint32_t packed)
        : r(int32_t((packed >> 16) & 0xFF)), g(int32_t((packed >> 8) & 0xFF)),
          b(int32_t(packed & 0xFF)), a(packed >> 24 ? int32_t(packed >> 24) : 255) {}
    // 0xRRGGBB with the alpha given apart; the top byte of packed is ignored.
    constexpr Color(uint32_t packed, int32_t alpha)
        : r(int32_t((packed >> 16) & 0xFF)), g(int32_t((packed >> 8) & 0xFF)),
          b(int32_t(packed & 0xFF)), a(alpha) {}

    constexpr Color(const Color&) = default;
    constexpr Color& operator=(const Color&) = default;

    // All four bytes as stored, alpha 0 included: the inverse of ToInt.
    static constexpr Color FromPackedExact(uint32_t packed)
    {
        return Color(int32_t((packed >> 16) & 0xFF), int32_t((packed >> 8) & 0xFF),
                     int32_t(packed & 0xFF), int32_t(packed >> 24));
    }
    // The same colour with alpha 255.
    static constexpr Color Opaque(const Color& other) { return Color(other.r, other.g, other.b, 255); }

    // Packed 0xAARRGGBB, ((a × 256 + r) × 256 + g) × 256 + b without masking,
    // in unsigned arithmetic so that any alpha is defined.
    constexpr uint32_t ToInt() const
    {
        return ((uint32_t(a) * 256u + uint32_t(r)) * 256u + uint32_t(g)) * 256u + uint32_t(b);
    }

    // Every channel limited to 0..255.
    constexpr Color Clamped() const { return Color(Clamp(r), Clamp(g), Clamp(b), Clamp(a)); }

    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }

    static const Color Black;   // (0, 0, 0, 255)
    static const Color White;   // (255, 255, 255, 255)

private:
    static constexpr int32_t Clamp(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
};

// Channel values 0..255 unscaled, in the order alpha, red, green, blue.
struct FColor {
    float a = 0;
    float r = 0;
    float g = 0;
    float b = 0;

    constexpr FColor() = default;
    constexpr FColor(float alpha, float red, float green, float blue)
        : a(alpha), r(red), g(green), b(blue) {}
    explicit constexpr FColor(uint32_t packed)
        : a(float(packed >> 24)), r(float((packed >> 16) & 0xFF)),
          g(float((packed >> 8) & 0xFF)), b(float(packed & 0xFF)) {}
};

// Columns x .. x + width − 1, rows y .. y + height − 1.
struct IntRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    constexpr IntRect() = default;
    constexpr IntRect(int32_t x_, int32_t y_, int32_t w, int32_t h) : x(x_), y(y_), width(w), height(h) {}

    // The common part; touching rectangles give a zero-sized one at the
    // seam, disjoint ones (0, 0, 0, 0).
    IntRect Intersection(const IntRect& other) const;

    constexpr bool operator==(const IntRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const IntRect& o) const { return !(*this == o); }
};

// IntRect's twin in double precision, for sub-pixel bounds.
struct DoubleRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    constexpr DoubleRect() = default;
    constexpr DoubleRect(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}

    DoubleRect Intersection(const DoubleRect& other) const;

    constexpr bool operator==(const DoubleRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

} // namespace Vivra
