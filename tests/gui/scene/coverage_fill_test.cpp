#include "gui/scene/coverage_fill.h"

#include "gui/picture_support.h"

#include "nelvo/math/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace coverage_fill_test {

// The fill as it was before its fast paths, kept word for word as the
// measure of the fill: every pixel and coverage must come out the same bit for
// bit.
namespace reference {

using nelvo::brannoc::gui::Point;
using nelvo::brannoc::gui::Polygon;
using nelvo::brannoc::gui::TexturedPoint;

float channel(std::uint32_t pixel, unsigned shift) { return static_cast<float>((pixel >> shift) & 0xFFu); }

float clamp_channel(float value)
{
    if (!(value > 0))
        return 0;
    return value < 255 ? value : 255;
}

std::uint32_t pack_channels(float a, float r, float g, float b)
{
    auto byte = [](float v) { return static_cast<std::uint32_t>(clamp_channel(v)); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}


using nelvo::math::cross;
using nelvo::math::dot;
using nelvo::math::length_squared;
using nelvo::math::Line;

// Clipped points closer than 0.1 pixel to their neighbour are merged.
constexpr float merge_distance_squared = 0.01f;
// Slack of the crossing test and the smallest texture step taken as a move.
constexpr float texture_epsilon = 1e-6f;
// Cell clipping drops points this close (squared) to the next one.
constexpr float cell_point_epsilon = 1e-8f;

using Triangle = std::array<TexturedPoint, 3>;

Point position(const TexturedPoint& p) { return Point(p.x, p.y); }
Point texture(const TexturedPoint& p) { return Point(p.u, p.v); }

bool close(const TexturedPoint& a, const TexturedPoint& b)
{
    return length_squared(position(a) - position(b)) < merge_distance_squared;
}

// A side of the texture square: a point on it and its inward normal.
struct TextureSide {
    Point point;
    Point normal;
};

// v ≥ 0, u ≥ 0, v ≤ 1, u ≤ 1.
constexpr std::array<TextureSide, 4> texture_sides = {{
    {Point(0, 0), Point(0, 1)},
    {Point(0, 0), Point(1, 0)},
    {Point(1, 1), Point(0, -1)},
    {Point(1, 1), Point(-1, 0)},
}};

void append_merged(std::vector<TexturedPoint>& polygon, const TexturedPoint& p)
{
    if (polygon.empty() || !close(polygon.back(), p))
        polygon.push_back(p);
}

// Where the segment from a to b crosses the side's line, in texture space,
// with the position interpolated; false when it does not cross.
bool texture_crossing(const TexturedPoint& a, const TexturedPoint& b, const TextureSide& side, TexturedPoint& out)
{
    Point d = texture(b) - texture(a);
    Line along = Line::through(texture(a), texture(b));
    Line border(side.point, Point(-side.normal.y, side.normal.x));
    Point crossing;
    if (!nelvo::math::intersect_lines(along, border, crossing))
        return false;
    float d2 = length_squared(d);
    float reach = dot(crossing - texture(a), d);
    if (!(reach >= -texture_epsilon && reach <= d2 + texture_epsilon))
        return false;
    Point at;
    if (d2 > texture_epsilon)
        at = position(a) + (position(b) - position(a)) * (reach / d2);
    else
        at = (position(a) + position(b)) * 0.5f;
    out = TexturedPoint{at.x, at.y, crossing.x, crossing.y};
    return true;
}

// The part of the triangle inside the side, as fan triangles appended to out.
void clip_triangle(const Triangle& t, const TextureSide& side, std::vector<Triangle>& out)
{
    std::vector<TexturedPoint> polygon;
    for (std::size_t i = 0; i < 3; ++i) {
        const TexturedPoint& from = t[i];
        const TexturedPoint& to = t[(i + 1) % 3];
        if (dot(side.normal, texture(from) - side.point) >= 0)
            append_merged(polygon, from);
        TexturedPoint crossing;
        if (texture_crossing(from, to, side, crossing))
            append_merged(polygon, crossing);
    }
    while (!polygon.empty() && close(polygon.back(), polygon.front()))
        polygon.pop_back();
    for (std::size_t k = 1; k + 1 < polygon.size(); ++k)
        out.push_back(Triangle{polygon[0], polygon[k], polygon[k + 1]});
}

// Heron's formula; 0 where rounding makes the product not positive.
float triangle_area(const Point& a, const Point& b, const Point& c)
{
    float ab = std::sqrt(length_squared(b - a));
    float bc = std::sqrt(length_squared(c - b));
    float ca = std::sqrt(length_squared(a - c));
    float s = (ab + bc + ca) / 2;
    float product = s * (s - ab) * (s - bc) * (s - ca);
    return product > 0 ? std::sqrt(product) : 0;
}

// A polygon of at most 32 points, kept on the stack: the cell clips run for
// every pixel and every texel under it. A convex polygon of n points gains at
// most four a side (crossings and their near-duplicates), so the triangles
// and footprints met here stay far below the capacity; a point beyond it is
// dropped rather than written out of bounds.
class SmallPolygon {
public:
    // The storage is left as it is: only the first size() points are read.
    SmallPolygon() {}
    SmallPolygon(const SmallPolygon& other) { *this = other; }
    // A plain loop: the few points do not pay for a call to memmove.
    SmallPolygon& operator=(const SmallPolygon& other)
    {
        m_size = other.m_size;
        for (std::size_t i = 0; i < m_size; ++i) {
            m_x[i] = other.m_x[i];
            m_y[i] = other.m_y[i];
        }
        return *this;
    }
    template <std::size_t N>
    explicit SmallPolygon(const std::array<Point, N>& points)
    {
        for (const Point& p : points)
            push_back(p);
    }
    void push_back(const Point& p)
    {
        if (m_size < capacity) {
            m_x[m_size] = p.x;
            m_y[m_size] = p.y;
            ++m_size;
        }
    }
    void clear() { m_size = 0; }
    std::size_t size() const { return m_size; }
    Point operator[](std::size_t i) const { return Point(m_x[i], m_y[i]); }

private:
    static constexpr std::size_t capacity = 32;
    float m_x[capacity];
    float m_y[capacity];
    std::size_t m_size = 0;
};

template <class Points>
float fan_area(const Points& polygon)
{
    float area = 0;
    for (std::size_t k = 1; k + 1 < polygon.size(); ++k)
        area += triangle_area(polygon[0], polygon[k], polygon[k + 1]);
    return area;
}

int sign(float value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

// One side of a cell: x ≥ c (axis 0, keep 1), y ≥ c (axis 1, keep 1), x ≤ c
// (axis 0, keep -1) or y ≤ c (axis 1, keep -1).
struct CellSide {
    int axis;
    int keep;
    float at;
};

float offset(const Point& p, const CellSide& side) { return (side.axis == 0 ? p.x : p.y) - side.at; }

Point cell_crossing(const Point& a, const Point& b, const CellSide& side)
{
    const float c = side.at;
    if (side.axis == 0)
        return Point(c, a.y + (c - a.x) * (b.y - a.y) / (b.x - a.x));
    return Point(a.x + (c - a.y) * (b.x - a.x) / (b.y - a.y), c);
}

// Cuts polygon to the side. Every point is kept unless outside, and the
// crossing of each edge with the side's line goes between its two points.
template <class Points>
void clip_to_cell_side(Points& polygon, const CellSide& side, Points& scratch)
{
    scratch.clear();
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point from = polygon[i];
        const Point to = polygon[(i + 1) % n];
        int s_from = sign(offset(from, side)), s_to = sign(offset(to, side));
        if (s_from != -side.keep)
            scratch.push_back(from);
        if (s_from != s_to && (s_from != 0 || s_to != 0))
            scratch.push_back(cell_crossing(from, to, side));
    }
    // Points that (nearly) repeat their successor go.
    polygon.clear();
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        const Point next = i + 1 < scratch.size() ? scratch[i + 1] : (polygon.size() == 0 ? scratch[0] : polygon[0]);
        if (!(length_squared(next - scratch[i]) < cell_point_epsilon))
            polygon.push_back(scratch[i]);
    }
}

template <class Points>
float clipped_area(float x, float y, Points polygon)
{
    const std::array<CellSide, 4> sides = {{{0, 1, x}, {1, 1, y}, {0, -1, x + 1}, {1, -1, y + 1}}};
    Points scratch;
    for (const CellSide& side : sides) {
        if (polygon.size() < 3)
            return 0;
        clip_to_cell_side(polygon, side, scratch);
    }
    return fan_area(polygon);
}

// The first and one past the last pixel under [low, high] on an axis of
// limit pixels; an empty range for anything not a number.
void pixel_range(float low, float high, std::int32_t limit, std::int32_t& first, std::int32_t& end)
{
    float f = std::floor(low);
    first = f > 0 ? (f < static_cast<float>(limit) ? static_cast<std::int32_t>(f) : limit) : 0;
    float c = std::ceil(high);
    end = c > 0 ? (c < static_cast<float>(limit) ? static_cast<std::int32_t>(c) : limit) : 0;
}

struct Extent {
    float min_x, min_y, max_x, max_y;
};

template <class Points>
Extent extent_of(const Points& points)
{
    Extent e{points[0].x, points[0].y, points[0].x, points[0].y};
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto p = points[i];
        e.min_x = std::fmin(e.min_x, p.x);
        e.min_y = std::fmin(e.min_y, p.y);
        e.max_x = std::fmax(e.max_x, p.x);
        e.max_y = std::fmax(e.max_y, p.y);
    }
    return e;
}

// The affine mapping of destination points to texture points over a
// triangle: the barycentric weights s (toward C) and t (toward B).
class TriangleMapping {
public:
    TriangleMapping(const TexturedPoint& a, const TexturedPoint& b, const TexturedPoint& c)
        : m_origin(position(a)), m_uv(texture(a)), m_duv1(texture(b) - texture(a)), m_duv2(texture(c) - texture(a))
    {
        Point e1 = position(b) - position(a);
        Point e2 = position(c) - position(a);
        m_n2 = unit(e2 - e1 * (dot(e2, e1) / length_squared(e1)));
        m_h2 = dot(e2, m_n2);
        m_n1 = unit(e1 - e2 * (dot(e1, e2) / length_squared(e2)));
        m_h1 = dot(e1, m_n1);
    }

    Point operator()(const Point& p) const
    {
        Point d = p - m_origin;
        float s = dot(d, m_n2) / m_h2;
        float t = dot(d, m_n1) / m_h1;
        return m_uv + m_duv1 * t + m_duv2 * s;
    }

private:
    static Point unit(const Point& v) { return v * (1.0f / std::sqrt(length_squared(v))); }

    Point m_origin, m_uv, m_duv1, m_duv2;
    Point m_n1, m_n2;
    float m_h1 = 0, m_h2 = 0;
};

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

// The texture's mean colour over the footprint (texel units); false when the
// footprint has no area to average over.
bool average_colour(const std::uint32_t* texels, std::int32_t width, std::int32_t height,
                    const SmallPolygon& footprint, Colour& out)
{
    float area = fan_area(footprint);
    if (!(area > 0) || !std::isfinite(area))
        return false;
    Extent e = extent_of(footprint);
    std::int32_t x0, x1, y0, y1;
    pixel_range(e.min_x, e.max_x, width, x0, x1);
    pixel_range(e.min_y, e.max_y, height, y0, y1);
    Colour sum;
    for (std::int32_t tx = x0; tx < x1; ++tx) {
        for (std::int32_t ty = y0; ty < y1; ++ty) {
            float w = clipped_area(static_cast<float>(tx), static_cast<float>(ty), footprint);
            if (!(w > 0))
                continue;
            std::uint32_t t = texels[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) +
                                     static_cast<std::size_t>(tx)];
            sum.r += channel(t, 16) * w;
            sum.g += channel(t, 8) * w;
            sum.b += channel(t, 0) * w;
            sum.a += channel(t, 24) * w;
        }
    }
    out = Colour{sum.r / area, sum.g / area, sum.b / area, sum.a / area};
    return true;
}


float polygon_area(const Polygon& polygon) { return fan_area(polygon); }

float cell_coverage(float x, float y, Polygon polygon) { return clipped_area(x, y, std::move(polygon)); }

void fill_triangle_coverage(Vivra::MemoryImage& dest, Vivra::MemoryImage& texture, const TexturedPoint& a,
                            const TexturedPoint& b, const TexturedPoint& c)
{
    const std::int32_t dest_width = dest.Width(), dest_height = dest.Height();
    const std::int32_t texture_width = texture.Width(), texture_height = texture.Height();
    const std::array<TexturedPoint, 3> corners{a, b, c};
    Extent e = extent_of(corners);
    std::int32_t x0, x1, y0, y1;
    pixel_range(e.min_x, e.max_x, dest_width, x0, x1);
    pixel_range(e.min_y, e.max_y, dest_height, y0, y1);
    if (x0 >= x1 || y0 >= y1)
        return;

    const TriangleMapping map(a, b, c);
    const SmallPolygon triangle(std::array<Point, 3>{position(a), position(b), position(c)});
    const Point scale(static_cast<float>(texture_width), static_cast<float>(texture_height));
    std::uint32_t* pixels = dest.Pixels();
    const std::uint32_t* texels = texture.Pixels();
    for (std::int32_t x = x0; x < x1; ++x) {
        for (std::int32_t y = y0; y < y1; ++y) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            float cover = clipped_area(fx, fy, triangle);
            if (!(cover > 0))
                continue;
            const std::array<Point, 4> square = {Point(fx, fy), Point(fx + 1, fy), Point(fx + 1, fy + 1),
                                                 Point(fx, fy + 1)};
            SmallPolygon footprint;
            for (const Point& corner : square) {
                Point t = map(corner);
                footprint.push_back(Point(t.x * scale.x, t.y * scale.y));
            }
            Colour colour;
            if (!average_colour(texels, texture_width, texture_height, footprint, colour))
                continue;
            std::uint32_t& p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(dest_width) +
                                      static_cast<std::size_t>(x)];
            p = pack_channels(channel(p, 24) + colour.a * cover, channel(p, 16) + colour.r * cover,
                              channel(p, 8) + colour.g * cover, channel(p, 0) + colour.b * cover);
        }
    }
    dest.NotifyBitsChanged();
}


void fill_textured_triangle(Vivra::MemoryImage& dest, Vivra::MemoryImage& texture, const TexturedPoint& a,
                            const TexturedPoint& b, const TexturedPoint& c)
{
    std::vector<Triangle> triangles{Triangle{a, b, c}};
    std::vector<Triangle> clipped;
    for (const TextureSide& side : texture_sides) {
        clipped.clear();
        for (const Triangle& t : triangles)
            clip_triangle(t, side, clipped);
        triangles.swap(clipped);
    }
    for (const Triangle& t : triangles)
        reference::fill_triangle_coverage(dest, texture, t[0], t[1], t[2]);
}


} // namespace reference


using nelvo::brannoc::gui::cell_coverage;
using nelvo::brannoc::gui::fill_textured_triangle;
using nelvo::brannoc::gui::fill_triangle_coverage;
using nelvo::brannoc::gui::Point;
using nelvo::brannoc::gui::Polygon;
using nelvo::brannoc::gui::polygon_area;
using nelvo::brannoc::gui::TexturedPoint;
using view_test::pixel;
using view_test::solid;
using view_test::untouched;

namespace {

constexpr std::uint32_t white = 0xFFFFFFFFu;

std::uint32_t grey(std::uint32_t level) { return view_test::argb(level, level, level, level); }

} // namespace

TEST(CellCoverage, AreasOfPolygonsInsideCells)
{
    // The right triangle with legs 0.5 at the cell's middle.
    EXPECT_NEAR(cell_coverage(0, 0, Polygon{Point(0.5f, 0.5f), Point(1, 0.5f), Point(0.5f, 1)}), 0.125f, 1e-6f);
    // A triangle over four cells: one full, two halves, one untouched.
    const Polygon big{Point(0, 0), Point(2, 0), Point(0, 2)};
    EXPECT_NEAR(cell_coverage(0, 0, big), 1, 1e-6f);
    EXPECT_NEAR(cell_coverage(1, 0, big), 0.5f, 1e-6f);
    EXPECT_NEAR(cell_coverage(0, 1, big), 0.5f, 1e-6f);
    EXPECT_EQ(cell_coverage(1, 1, big), 0);
    // A diamond through the cell's edge midpoints covers half of it.
    EXPECT_NEAR(cell_coverage(3, 3, Polygon{Point(3.5f, 3), Point(4, 3.5f), Point(3.5f, 4), Point(3, 3.5f)}), 0.5f,
                1e-6f);
    EXPECT_EQ(cell_coverage(0, 0, Polygon{Point(0, 0), Point(1, 1)}), 0);

    EXPECT_NEAR(polygon_area(Polygon{Point(0, 0), Point(3, 0), Point(3, 2), Point(0, 2)}), 6, 1e-5f);
    EXPECT_EQ(polygon_area(Polygon{Point(0, 0), Point(1, 1), Point(2, 2)}), 0);
}

TEST(FillTriangleCoverage, PixelRangeStartsAtZeroAndStopsAtTheImage)
{
    auto dest = solid(4, 4, 0);
    auto texture = solid(2, 2, white);
    // Far beyond the image on every side: every pixel is wholly inside.
    fill_triangle_coverage(*dest, *texture, TexturedPoint{-10, -10, 0.25f, 0.25f},
                           TexturedPoint{30, -10, 0.75f, 0.25f}, TexturedPoint{-10, 30, 0.25f, 0.75f});
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 4; ++x)
            EXPECT_GE(pixel(*dest, x, y), grey(254)) << x << ", " << y;
}

TEST(FillTexturedTriangle, TwoTrianglesSharingAnEdge)
{
    // A square from (0.5, 0.5) to (8.5, 8.5) over the middle of an opaque
    // white picture of one texel, so that every pixel's footprint lies
    // inside that texel and its average is exact.
    auto dest = solid(10, 10, 0);
    auto texture = solid(1, 1, white);
    TexturedPoint p0{0.5f, 0.5f, 0.25f, 0.25f}, p1{8.5f, 0.5f, 0.75f, 0.25f}, p2{8.5f, 8.5f, 0.75f, 0.75f},
        p3{0.5f, 8.5f, 0.25f, 0.75f};
    fill_textured_triangle(*dest, *texture, p0, p1, p3);
    fill_textured_triangle(*dest, *texture, p1, p2, p3);
    for (std::int32_t y = 1; y < 8; ++y) {
        for (std::int32_t x = 1; x < 8; ++x) {
            // The shared edge x + y = 9 halves the pixels with x + y = 8:
            // 127.5 truncated to 127, then 127 + 127.5 truncated to 254.
            if (x + y == 8)
                EXPECT_EQ(pixel(*dest, x, y), grey(254)) << x << ", " << y;
            else
                EXPECT_EQ(pixel(*dest, x, y), white) << x << ", " << y;
        }
    }
    // The outer border covers half a pixel (a quarter in the corners): 127.5
    // and 63.75, truncated.
    EXPECT_EQ(pixel(*dest, 4, 0), grey(127));
    EXPECT_EQ(pixel(*dest, 0, 4), grey(127));
    EXPECT_EQ(pixel(*dest, 8, 3), grey(127));
    EXPECT_EQ(pixel(*dest, 3, 8), grey(127));
    EXPECT_EQ(pixel(*dest, 0, 0), grey(63));
    EXPECT_EQ(pixel(*dest, 8, 8), grey(63));
    EXPECT_EQ(pixel(*dest, 9, 9), 0u);
}

TEST(FillTexturedTriangle, FootprintsAverageTheTexelsTheyCover)
{
    // A 2 × 1 picture, black and white, shrunk onto one pixel: the average.
    auto dest = solid(1, 1, 0);
    auto texture = solid(2, 1, white);
    texture->Pixels()[0] = 0xFF000000u;
    fill_textured_triangle(*dest, *texture, TexturedPoint{0, 0, 0, 0}, TexturedPoint{1, 0, 1, 0},
                           TexturedPoint{0, 1, 0, 1});
    fill_textured_triangle(*dest, *texture, TexturedPoint{1, 0, 1, 0}, TexturedPoint{1, 1, 1, 1},
                           TexturedPoint{0, 1, 0, 1});
    // Each half pixel averages alpha 255 and colour 127.5 and adds half of
    // it, truncated one by one: alpha 127 then 254, colour 63 then 126.
    EXPECT_EQ(pixel(*dest, 0, 0), view_test::argb(254, 126, 126, 126));
}

TEST(FillTexturedTriangle, OnlyThePartInsideThePictureIsFilled)
{
    auto texture = solid(4, 4, white);
    // Wholly outside 0..1: nothing.
    auto dest = solid(8, 4, 0);
    fill_textured_triangle(*dest, *texture, TexturedPoint{0, 0, 1.5f, 0}, TexturedPoint{8, 0, 2, 0},
                           TexturedPoint{0, 4, 1.5f, 1});
    EXPECT_TRUE(untouched(*dest));
    fill_textured_triangle(*dest, *texture, TexturedPoint{0, 0, 0, -2}, TexturedPoint{8, 0, 1, -2},
                           TexturedPoint{0, 4, 0, -0.1f});
    EXPECT_TRUE(untouched(*dest));

    // u runs from -1 at x = 0 to 1 at x = 8: the cut at u = 0 falls at x = 4,
    // where the new corners are placed.
    TexturedPoint p0{0, 0, -1, 0}, p1{8, 0, 1, 0}, p2{8, 4, 1, 1}, p3{0, 4, -1, 1};
    fill_textured_triangle(*dest, *texture, p0, p1, p3);
    fill_textured_triangle(*dest, *texture, p1, p2, p3);
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            if (x < 4) {
                EXPECT_EQ(pixel(*dest, x, y), 0u) << x << ", " << y;
            } else {
                // Filled; pixels on the shared diagonal may lose a little to
                // the two truncations.
                const std::uint32_t p = pixel(*dest, x, y);
                EXPECT_GE(p >> 24, 253u) << x << ", " << y;
                EXPECT_EQ(p & 0xFFFFFFu, (p >> 24) * 0x010101u) << x << ", " << y;
            }
        }
    }
}

TEST(FillTexturedTriangle, SliverThinnerThanATenthOfAPixelMakesNoTriangle)
{
    // Inside u ≥ 0 lies only the strip x ≥ 9.95: its corners merge with their
    // neighbours and fewer than three points are left.
    auto dest = solid(12, 6, 0);
    auto texture = solid(4, 4, white);
    const float slope = 1 / 10.05f;
    fill_textured_triangle(*dest, *texture, TexturedPoint{0, 0, -9.95f * slope, 0},
                           TexturedPoint{10, 0, 0.05f * slope, 0}, TexturedPoint{10, 5, 0.05f * slope, 0.5f});
    EXPECT_TRUE(untouched(*dest));
}

TEST(FillTriangleCoverage, DegenerateTrianglesAddNothing)
{
    auto dest = solid(4, 4, 0);
    auto texture = solid(2, 2, white);
    // All three corners on one line, and a mapping without texture area.
    fill_triangle_coverage(*dest, *texture, TexturedPoint{0, 0, 0, 0}, TexturedPoint{2, 2, 1, 0},
                           TexturedPoint{4, 4, 0, 1});
    fill_triangle_coverage(*dest, *texture, TexturedPoint{0, 0, 0.5f, 0.5f}, TexturedPoint{4, 0, 0.5f, 0.5f},
                           TexturedPoint{0, 4, 0.5f, 0.5f});
    EXPECT_TRUE(untouched(*dest));
}

namespace {

// A destination picture, a texture and a triangle on them.
struct FillCase {
    const char* name;
    std::int32_t dest_width, dest_height;
    std::int32_t texture_width, texture_height;
    TexturedPoint a, b, c;
};

// A picture of noise: every channel drawn from 0..limit.
std::shared_ptr<Vivra::MemoryImage> noise(std::int32_t width, std::int32_t height, std::uint32_t limit,
                                          std::mt19937& random)
{
    auto image = solid(width, height, 0);
    std::uniform_int_distribution<std::uint32_t> level(0, limit);
    std::uint32_t* p = image->Pixels();
    for (std::size_t i = 0; i < image->PixelCount(); ++i) {
        const std::uint32_t a = level(random), r = level(random), g = level(random), b = level(random);
        p[i] = view_test::argb(a, r, g, b);
    }
    return image;
}

std::string describe(const TexturedPoint& p)
{
    std::ostringstream out;
    out.precision(9);
    out << "(" << p.x << ", " << p.y << " / " << p.u << ", " << p.v << ")";
    return out.str();
}

// The first pixel in which the two pictures differ, or "" when none does.
std::string first_difference(Vivra::MemoryImage& ours, Vivra::MemoryImage& theirs)
{
    for (std::size_t i = 0; i < ours.PixelCount(); ++i) {
        if (ours.Pixels()[i] != theirs.Pixels()[i]) {
            std::ostringstream out;
            out << "pixel " << i % static_cast<std::size_t>(ours.Width()) << ", "
                << i / static_cast<std::size_t>(ours.Width()) << ": " << std::hex << ours.Pixels()[i] << " against "
                << theirs.Pixels()[i];
            return out.str();
        }
    }
    return "";
}

// Both fills, with the picture cut and without, onto copies of the same
// background (nothing, or noise the sums add to; both, or one for each fill)
// from the same texture of noise; every pixel must match. Returns how many pixels the fill changed, so
// that a table can show its cases draw something.
std::size_t expect_same_fill(const FillCase& c, std::mt19937& random, bool both_backgrounds = true)
{
    auto texture = noise(c.texture_width, c.texture_height, 255, random);
    std::size_t changed = 0;
    for (int cut = 0; cut < 2; ++cut) {
        for (std::uint32_t background : {0u, 100u}) {
            if (!both_backgrounds && (background == 0) != (cut == 0))
                continue;
            auto ours = background == 0 ? solid(c.dest_width, c.dest_height, 0)
                                        : noise(c.dest_width, c.dest_height, background, random);
            auto theirs = solid(c.dest_width, c.dest_height, 0);
            std::memcpy(theirs->Pixels(), ours->Pixels(), ours->PixelCount() * sizeof(std::uint32_t));
            auto before = solid(c.dest_width, c.dest_height, 0);
            std::memcpy(before->Pixels(), ours->Pixels(), ours->PixelCount() * sizeof(std::uint32_t));
            if (cut == 1) {
                nelvo::brannoc::gui::fill_textured_triangle(*ours, *texture, c.a, c.b, c.c);
                reference::fill_textured_triangle(*theirs, *texture, c.a, c.b, c.c);
            } else {
                nelvo::brannoc::gui::fill_triangle_coverage(*ours, *texture, c.a, c.b, c.c);
                reference::fill_triangle_coverage(*theirs, *texture, c.a, c.b, c.c);
            }
            EXPECT_EQ(first_difference(*ours, *theirs), "")
                << c.name << (cut == 1 ? ", cut to the picture" : ", not cut") << ", background " << background
                << ": " << describe(c.a) << " " << describe(c.b) << " " << describe(c.c) << " on "
                << c.dest_width << " x " << c.dest_height << " from " << c.texture_width << " x "
                << c.texture_height;
            for (std::size_t i = 0; i < ours->PixelCount(); ++i)
                changed += ours->Pixels()[i] != before->Pixels()[i];
        }
    }
    return changed;
}

std::uint32_t bits(float value)
{
    std::uint32_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

void expect_same_coverage(float x, float y, const Polygon& polygon)
{
    const float ours = cell_coverage(x, y, polygon);
    const float theirs = reference::cell_coverage(x, y, polygon);
    std::ostringstream points;
    points.precision(9);
    for (const Point& p : polygon)
        points << " (" << p.x << ", " << p.y << ")";
    EXPECT_EQ(bits(ours), bits(theirs)) << "cell " << x << ", " << y << ":" << points.str() << ": " << ours
                                        << " against " << theirs;
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

} // namespace

TEST(CoverageFillAgainstReference, HandMadeTriangles)
{
    const FillCase cases[] = {
        {"axis-aligned, two texels a pixel", 10, 10, 16, 16, {0, 0, 0, 0}, {8, 0, 1, 0}, {0, 8, 0, 1}},
        {"axis-aligned, clockwise", 10, 10, 16, 16, {0, 0, 0, 0}, {0, 8, 0, 1}, {8, 0, 1, 0}},
        {"axis-aligned, magnified", 10, 10, 4, 4, {1, 1, 0, 0}, {9, 1, 1, 0}, {1, 9, 0, 1}},
        {"rotated", 12, 12, 20, 20, {1.3f, 0.7f, 0.1f, 0.2f}, {9.8f, 3.1f, 0.9f, 0.1f}, {3.2f, 9.6f, 0.3f, 0.95f}},
        {"rotated, heavily shrunk", 8, 8, 64, 64, {0.4f, 1.1f, 0, 0}, {7.2f, 0.3f, 1, 0.05f}, {2.9f, 7.7f, 0.1f, 1}},
        {"sheared footprints", 12, 12, 48, 48, {0, 0, 0, 0}, {11, 2, 1, 0.9f}, {1, 11, 0.05f, 1}},
        {"sliver", 12, 4, 16, 16, {0.5f, 0.5f, 0, 0}, {11.5f, 0.6f, 1, 0}, {6, 0.55f, 0.5f, 1}},
        {"corners on pixel lines", 12, 12, 24, 24, {2, 2, 0, 0}, {10, 2, 1, 0}, {2, 10, 0, 1}},
        {"corners on half pixels", 12, 12, 24, 24, {2.5f, 1.5f, 0, 0}, {10.5f, 3.5f, 1, 0}, {1.5f, 10.5f, 0, 1}},
        {"corners just off pixel lines", 12, 12, 24, 24, {2.00001f, 2.99999f, 0, 0}, {9.99995f, 3.0002f, 1, 0},
         {2.0003f, 10.999999f, 0, 1}},
        {"edges just off pixel corners", 12, 12, 24, 24, {0.00004f, 0, 0, 0}, {12, 0.00004f, 1, 0},
         {0, 12.0001f, 0, 1}},
        {"texels on exact lines", 8, 8, 8, 8, {0, 0, 0, 0}, {8, 0, 1, 0}, {0, 8, 0, 1}},
        {"crossing every edge of the picture", 12, 12, 20, 20, {-5, -3, 0, 0}, {20, 2, 1, 0}, {4, 18, 0.2f, 1}},
        {"far beyond the picture", 6, 6, 8, 8, {-1e5f, -1e5f, 0.4f, 0.4f}, {1e5f, -1e5f, 0.6f, 0.4f},
         {-1e5f, 1e5f, 0.4f, 0.6f}},
        {"too far for a margin", 6, 6, 8, 8, {-3e7f, -3e7f, 0.4f, 0.4f}, {3e7f, -3e7f, 0.6f, 0.4f},
         {-3e7f, 3e7f, 0.4f, 0.6f}},
        {"inside one pixel", 6, 6, 8, 8, {3.2f, 3.3f, 0, 0}, {3.4f, 3.3f, 1, 0}, {3.3f, 3.6f, 0, 1}},
        {"footprints inside one texel", 12, 12, 2, 2, {0, 0, 0.1f, 0.1f}, {12, 0, 0.4f, 0.1f},
         {0, 12, 0.1f, 0.4f}},
        {"texture coordinates beyond the picture", 12, 12, 10, 10, {0, 0, -0.5f, -0.3f}, {12, 0, 1.5f, -0.3f},
         {0, 12, -0.5f, 1.4f}},
        {"all on one line", 10, 10, 8, 8, {0, 0, 0, 0}, {4, 4, 1, 0}, {8, 8, 0, 1}},
        {"no texture area", 10, 10, 8, 8, {0, 0, 0.5f, 0.5f}, {8, 0, 0.5f, 0.5f}, {0, 8, 0.5f, 0.5f}},
        {"a corner not a number", 10, 10, 8, 8, {nan, 1, 0, 0}, {8, 0, 1, 0}, {0, 8, 0, 1}},
        {"texture coordinate not a number", 10, 10, 8, 8, {0, 0, nan, 0}, {8, 0, 1, 0}, {0, 8, 0, 1}},
        {"an infinite corner", 10, 10, 8, 8, {0, 0, 0, 0}, {inf, 0, 1, 0}, {0, 8, 0, 1}},
        {"huge texture step", 10, 10, 8, 8, {0, 0, 0, 0}, {8, 0, 1e6f, 0}, {0, 8, 0, 1}},
        {"one-texel picture", 8, 8, 1, 1, {0.3f, 0.2f, 0, 0}, {7.6f, 1.1f, 1, 0}, {1.2f, 7.9f, 0, 1}},
    };
    std::mt19937 random(7);
    for (const FillCase& c : cases) {
        const std::size_t changed = expect_same_fill(c, random);
        // The plain cases must draw, or they compare nothing.
        if (std::string(c.name).find("axis") == 0 || std::string(c.name).find("rotated") == 0) {
            EXPECT_GT(changed, 0u) << c.name;
        }
    }
}

TEST(CoverageFillAgainstReference, SeededRandomTriangles)
{
    std::mt19937 random(20261216);
    std::uniform_real_distribution<float> unit(0, 1);
    std::uniform_int_distribution<int> whole(-3, 14);
    // Offsets that put corners on a pixel line or just off it, about the
    // distance at which clipped points are merged, and beyond.
    const float nudges[] = {0, 1e-6f, -1e-6f, 5e-5f, -5e-5f, 1e-4f, -1e-4f, 3e-4f, -3e-4f, 0.01f, -0.01f, 0.5f};
    std::uniform_int_distribution<std::size_t> nudge(0, std::size(nudges) - 1);
    std::size_t drawn = 0;
    const int count = 1200;
    for (int i = 0; i < count; ++i) {
        const int kind = i % 6;
        FillCase c{"random", 12, 12, 0, 0, {}, {}, {}};
        const int texture_kind = i % 3;
        const std::int32_t texture_side = texture_kind == 0 ? 3 : (texture_kind == 1 ? 16 : 48);
        c.texture_width = texture_side;
        c.texture_height = texture_side + static_cast<std::int32_t>(i % 4);
        for (TexturedPoint* p : {&c.a, &c.b, &c.c}) {
            float x, y;
            if (kind == 0) {
                // Anywhere over the picture and a little beyond.
                const float rx = unit(random), ry = unit(random);
                x = -2 + 16 * rx;
                y = -2 + 16 * ry;
            } else if (kind == 1) {
                // On pixel lines, or nudged off them.
                const int wx = whole(random), wy = whole(random);
                const std::size_t nx = nudge(random), ny = nudge(random);
                x = static_cast<float>(wx) + nudges[nx];
                y = static_cast<float>(wy) + nudges[ny];
            } else if (kind == 2) {
                // Small: within a few pixels.
                const float rx = unit(random), ry = unit(random);
                x = 4 + 3 * rx;
                y = 4 + 3 * ry;
            } else if (kind == 3) {
                // Large, with the picture somewhere inside.
                const float rx = unit(random), ry = unit(random);
                x = -300 + 600 * rx;
                y = -300 + 600 * ry;
            } else if (kind == 5 && p != &c.a) {
                // Two corners a hair apart (about the distance at which
                // clipped points merge), astride a pixel line, so that a cut
                // makes a cluster of points that merge in turn.
                const float rx = unit(random), ry = unit(random), ra = unit(random), rd = unit(random);
                if (p == &c.b) {
                    x = static_cast<float>(1 + static_cast<int>(10 * rx)) + 1e-4f * (ry - 0.5f);
                    y = 1 + 10 * ry;
                } else {
                    const float angle = 6.2831853f * ra, distance = 0.5e-4f + 2.5e-4f * rd;
                    x = c.b.x + distance * std::cos(angle);
                    y = c.b.y + distance * std::sin(angle);
                }
            } else if (kind == 5) {
                const float rx = unit(random), ry = unit(random);
                x = -2 + 16 * rx;
                y = -2 + 16 * ry;
            } else {
                // A sliver: near one line through the picture.
                const float rt = unit(random), rs = unit(random);
                x = -1 + 14 * rt;
                y = 6 + 0.8f * (x - 6) * 0.3f + 0.05f * rs;
            }
            p->x = x;
            p->y = y;
            const float ru = unit(random), rv = unit(random);
            // Mostly inside the picture, sometimes past its edges.
            p->u = i % 7 == 0 ? -0.3f + 1.6f * ru : ru;
            p->v = i % 7 == 0 ? -0.3f + 1.6f * rv : rv;
        }
        drawn += expect_same_fill(c, random, false) > 0;
        if (HasFailure())
            return;
    }
    // Most triangles cover some pixel; a run that drew nothing compared nothing.
    EXPECT_GT(drawn, static_cast<std::size_t>(count) / 2);
}

TEST(CoverageFillAgainstReference, CellCoverage)
{
    // A polygon of many points (beyond what the fill's own triangles and
    // footprints reach), triangles with corners on and off the cell lines,
    // points not numbers.
    Polygon circle;
    for (int k = 0; k < 48; ++k) {
        const double angle = 2 * 3.14159265358979 * k / 48;
        circle.push_back(Point(static_cast<float>(4 + 3.7 * std::cos(angle)), static_cast<float>(4 + 3.7 * std::sin(angle))));
    }
    const Polygon polygons[] = {
        circle,
        Polygon{Point(0, 0), Point(2, 0), Point(0, 2)},
        Polygon{Point(0, 0), Point(0, 2), Point(2, 0)},
        Polygon{Point(-3, -3), Point(9, -2), Point(2, 9)},
        Polygon{Point(1.00001f, -3), Point(9, 0.99995f), Point(1.0002f, 9)},
        Polygon{Point(0.3f, 0.3f), Point(0.7f, 0.3f), Point(0.5f, 0.7f)},
        Polygon{Point(0.3f, 0.3f), Point(0.30001f, 0.3f), Point(0.5f, 0.7f)},
        Polygon{Point(-1, 1.5f), Point(5, 1.5f), Point(5, 1.50001f), Point(-1, 1.50001f)},
        Polygon{Point(nan, 1), Point(5, 1), Point(1, 5)},
        Polygon{Point(-inf, 1), Point(5, 1), Point(1, 5)},
        Polygon{Point(0, 0), Point(1, 1)},
    };
    for (const Polygon& polygon : polygons)
        for (int y = -1; y < 8; ++y)
            for (int x = -1; x < 8; ++x)
                expect_same_coverage(static_cast<float>(x), static_cast<float>(y), polygon);

    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-2, 6);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 4000; ++i) {
        Polygon polygon;
        for (int k = 0; k < 3 + i % 2; ++k) {
            const float x = spread(random), y = spread(random);
            polygon.push_back(Point(x, y));
        }
        if (i % 4 >= 2) {
            // The second point a hair from the first (about the distance at
            // which points merge), both astride the line x = 2: a cut there
            // makes a cluster of points that merge in turn.
            const float ry = unit(random), rx = unit(random), ra = unit(random), rd = unit(random);
            polygon[0] = Point(2 + 1e-4f * (rx - 0.5f), 1 + 2 * ry);
            const float angle = 6.2831853f * ra, distance = 0.5e-4f + 2.5e-4f * rd;
            polygon[1] = Point(polygon[0].x + distance * std::cos(angle), polygon[0].y + distance * std::sin(angle));
            for (float cy = 0; cy < 4; ++cy)
                for (float cx = 0; cx < 3; ++cx)
                    expect_same_coverage(cx, cy, polygon);
            continue;
        }
        const float cx = std::floor(spread(random)), cy = std::floor(spread(random));
        expect_same_coverage(cx, cy, polygon);
    }
}

} // namespace coverage_fill_test
