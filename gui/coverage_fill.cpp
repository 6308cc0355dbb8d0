#include "gui/coverage_fill.h"

#include "gui/pixel_channels.h"
#include "nelvo/math/line.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace nelvo::brannoc::gui {

namespace {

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
    SmallPolygon() = default;
    template <class Points>
    explicit SmallPolygon(const Points& points)
    {
        for (const Point& p : points)
            push_back(p);
    }
    void push_back(const Point& p)
    {
        if (m_size < m_points.size())
            m_points[m_size++] = p;
    }
    void clear() { m_size = 0; }
    std::size_t size() const { return m_size; }
    const Point& operator[](std::size_t i) const { return m_points[i]; }
    const Point* begin() const { return m_points.data(); }
    const Point* end() const { return m_points.data() + m_size; }

private:
    std::array<Point, 32> m_points;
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
        const Point& from = polygon[i];
        const Point& to = polygon[(i + 1) % n];
        int s_from = sign(offset(from, side)), s_to = sign(offset(to, side));
        if (s_from != -side.keep)
            scratch.push_back(from);
        if (s_from != s_to && (s_from != 0 || s_to != 0))
            scratch.push_back(cell_crossing(from, to, side));
    }
    // Points that (nearly) repeat their successor go.
    polygon.clear();
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        const Point& next = i + 1 < scratch.size() ? scratch[i + 1] : (polygon.size() == 0 ? scratch[0] : polygon[0]);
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
    for (const auto& p : points) {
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

} // namespace

float polygon_area(const Polygon& polygon) { return fan_area(polygon); }

float cell_coverage(float x, float y, Polygon polygon) { return clipped_area(x, y, std::move(polygon)); }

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
        fill_triangle_coverage(dest, texture, t[0], t[1], t[2]);
}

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

} // namespace nelvo::brannoc::gui
