#include "gui/scene/coverage_fill.h"

#include "gui/scene/pixel_channels.h"
#include "nelvo/math/line.h"

#include <algorithm>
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

// Heron's formula over the side lengths; 0 where rounding makes the product
// not positive.
float heron(float ab, float bc, float ca)
{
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

// The sum of Heron's areas of the fan triangles (Q0, Qk, Qk+1), sides taken
// in that order. A diagonal closes one triangle and opens the next: its length
// is found once (the squares of a difference and of its negation are equal).
template <class Points>
float fan_area(const Points& polygon)
{
    float area = 0;
    const std::size_t n = polygon.size();
    if (n < 3)
        return area;
    const Point q0 = polygon[0];
    Point from = polygon[1];
    float to_from = std::sqrt(length_squared(from - q0));
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const Point to = polygon[k + 1];
        const float to_to = std::sqrt(length_squared(q0 - to));
        area += heron(to_from, std::sqrt(length_squared(to - from)), to_to);
        from = to;
        to_from = to_to;
    }
    return area;
}

int sign(float value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

// Where the segment from a to b crosses the cell line x = at (axis 0) or
// y = at (axis 1).
template <int Axis>
Point cell_crossing(const Point& a, const Point& b, float at)
{
    if (Axis == 0)
        return Point(at, a.y + (at - a.x) * (b.y - a.y) / (b.x - a.x));
    return Point(a.x + (at - a.y) * (b.x - a.x) / (b.y - a.y), at);
}

// Cuts polygon (at least three points) to one side of a cell, into out: x ≥ at
// (axis 0, keep 1), y ≥ at (axis 1, keep 1), x ≤ at (axis 0, keep -1) or y ≤ at
// (axis 1, keep -1). Every point is kept unless outside, and the crossing of
// each edge with the side's line goes between its two points; then a point
// that (nearly) repeats its successor goes, the last point's successor being
// the first kept one (or, with none kept, the first made). Each point's side
// is found once and handed on to the next edge, and a point is judged as soon
// as its successor is made. True when no point went: then no point of out
// nearly repeats its successor (the last's being the first).
template <int Axis, int Keep, class Points>
bool clip_to_cell_side(const Points& polygon, float at, Points& out)
{
    out.clear();
    const std::size_t n = polygon.size();
    const Point first = polygon[0];
    const int s_first = sign((Axis == 0 ? first.x : first.y) - at);
    Point made_first, pending;
    bool made = false, merged = false;
    auto make = [&](const Point& p) {
        if (!made) {
            made_first = p;
            made = true;
        } else if (!(length_squared(p - pending) < cell_point_epsilon)) {
            out.push_back(pending);
        } else {
            merged = true;
        }
        pending = p;
    };
    Point from = first;
    int s_from = s_first;
    for (std::size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        const Point to = last ? first : polygon[i + 1];
        const int s_to = last ? s_first : sign((Axis == 0 ? to.x : to.y) - at);
        if (s_from != -Keep)
            make(from);
        if (s_from != s_to)
            make(cell_crossing<Axis>(from, to, at));
        from = to;
        s_from = s_to;
    }
    if (made) {
        const Point next = out.size() == 0 ? made_first : out[0];
        if (!(length_squared(next - pending) < cell_point_epsilon))
            out.push_back(pending);
        else
            merged = true;
    }
    return !merged;
}

// A polygon a cut has made, and whether that cut merged no points.
template <class Points>
struct CutPolygon {
    Points points;
    bool unmerged = false;
};

// The polygon cut to x ≥ x, the first of the four cuts to a cell, which every
// cell of a column shares; no points when it had fewer than three.
template <class Points>
void clip_to_column(float x, const Points& polygon, CutPolygon<Points>& out)
{
    if (polygon.size() < 3) {
        out.points.clear();
        return;
    }
    out.unmerged = clip_to_cell_side<0, 1>(polygon, x, out.points);
}

// Whether every point lies strictly on the kept side of a cut (as in
// clip_to_cell_side). Such a cut makes no crossing and keeps every point, and
// where none of the points nearly repeats its successor it merges none: it
// gives the polygon back unchanged.
template <int Axis, int Keep, class Points>
bool wholly_kept(const Points& polygon, float at)
{
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point p = polygon[i];
        if (sign((Axis == 0 ? p.x : p.y) - at) != Keep)
            return false;
    }
    return true;
}

// The cut of a polygon that a cut has made: the polygon itself where the cut
// changes nothing, else out.
template <int Axis, int Keep, class Points>
const CutPolygon<Points>& cut_again(const CutPolygon<Points>& polygon, float at, CutPolygon<Points>& out)
{
    if (polygon.unmerged && wholly_kept<Axis, Keep>(polygon.points, at))
        return polygon;
    out.unmerged = clip_to_cell_side<Axis, Keep>(polygon.points, at, out.points);
    return out;
}

// The area of the column's polygon inside the cell at (x, y): the other three
// cuts.
template <class Points>
float column_cell_area(float x, float y, const CutPolygon<Points>& column)
{
    if (column.points.size() < 3)
        return 0;
    CutPolygon<Points> low, high;
    const CutPolygon<Points>& bottom = cut_again<1, 1>(column, y, low);
    if (bottom.points.size() < 3)
        return 0;
    const CutPolygon<Points>& right = cut_again<0, -1>(bottom, x + 1, high);
    if (right.points.size() < 3)
        return 0;
    const CutPolygon<Points>& top = cut_again<1, -1>(right, y + 1, &right == &low ? high : low);
    return fan_area(top.points);
}

template <class Points>
float clipped_area(float x, float y, const Points& polygon)
{
    CutPolygon<Points> column;
    clip_to_column(x, polygon, column);
    return column_cell_area(x, y, column);
}

// The area the cuts give a cell wholly inside a polygon: the cell's four
// corners, whatever the first and the direction, make the fan triangles
// (1, 1, √2) and (√2, 1, 1).
float whole_cell_area()
{
    return fan_area(SmallPolygon(std::array<Point, 4>{Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1)}));
}

// Tells the cells that lie wholly inside a convex polygon of three or four
// points, and those wholly outside it, from those its border crosses, so that
// only those are cut. A wholly inside cell comes out of the cuts as exactly its
// four corners: each corner is made by a crossing with an edge that lies on a
// cell line (a zero step, so the crossing is the line's own point), and every
// other point made on the way lies beyond the cell, so a later cut drops it.
// Hence its area is whole_cell_area(). A wholly outside one comes out with no
// points: every point the cuts make lies on the cell's side of each cut (up
// to rounding) and near the polygon, and the two are farther apart than that.
// Both hold as long as what moves the cuts' points off the exact shapes stays
// well inside a margin kept from every polygon edge: a crossing is rounded
// along its line by at most about 13 units of 2^-24 of the largest coordinate
// (four cuts: about reach × 2^-18), and merging moves an edge by less than
// 0.0001 a cut. The margin, 1/64 + (reach + 2) / 2^14, is twenty times the
// first and thirty times the second. The points of a polygon a cell is inside
// must also not lie within the margin of a cell line unless exactly on it (a
// point just off a line can be merged with that line's crossing, and the
// cell's side would then not be exact). Anything else, polygons not convex by
// the margin, with points not numbers or too far out, is left to the cuts.
class CellTest {
public:
    enum Kind { outside, inside, crossed };

    explicit CellTest(const SmallPolygon& polygon)
    {
        const std::size_t n = polygon.size();
        if (n < 3 || n > 4)
            return;
        double reach = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Point p = polygon[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return;
            m_x[i] = p.x;
            m_y[i] = p.y;
            reach = std::max(reach, std::max(std::fabs(m_x[i]), std::fabs(m_y[i])));
        }
        if (!(reach <= 1048576))
            return;
        m_margin = 1.0 / 64 + (reach + 2) / 16384;
        double twice_area = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            twice_area += m_x[i] * m_y[j] - m_x[j] * m_y[i];
        }
        if (!(std::fabs(twice_area) > 0))
            return;
        const double turn = twice_area > 0 ? 1 : -1;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            const double dx = m_x[j] - m_x[i], dy = m_y[j] - m_y[i];
            const double length = std::sqrt(dx * dx + dy * dy);
            if (!(length > 0))
                return;
            m_a[i] = -dy * turn / length;
            m_b[i] = dx * turn / length;
            m_c[i] = -(m_a[i] * m_x[i] + m_b[i] * m_y[i]);
            // The edge's least and greatest value over a cell, from its value
            // at the cell's first corner.
            m_low[i] = std::min(m_a[i], 0.0) + std::min(m_b[i], 0.0);
            m_high[i] = std::max(m_a[i], 0.0) + std::max(m_b[i], 0.0);
            // Convex by the margin: every other point that far inside the edge.
            for (std::size_t k = 0; k < n; ++k)
                if (k != i && k != j && !(m_a[i] * m_x[k] + m_b[i] * m_y[k] + m_c[i] >= m_margin))
                    return;
        }
        m_n = n;
    }

    // Sets the column of the cells asked about next.
    void column(float x)
    {
        m_cx = x;
        for (std::size_t i = 0; i < m_n; ++i)
            m_base[i] = m_a[i] * m_cx + m_c[i];
    }

    // The cell at (x, y), x the column's.
    Kind operator()(float y) const
    {
        if (m_n == 0)
            return crossed;
        const double cy = y;
        bool in = true;
        for (std::size_t i = 0; i < m_n; ++i) {
            const double v = m_base[i] + m_b[i] * cy;
            if (v + m_high[i] <= -m_margin)
                return outside;
            if (!(v + m_low[i] >= m_margin))
                in = false;
        }
        if (!in)
            return crossed;
        for (std::size_t i = 0; i < m_n; ++i)
            if (!clear_of(m_x[i], m_cx) || !clear_of(m_x[i], m_cx + 1) || !clear_of(m_y[i], cy) ||
                !clear_of(m_y[i], cy + 1))
                return crossed;
        return inside;
    }

private:
    bool clear_of(double coordinate, double line) const
    {
        return coordinate == line || std::fabs(coordinate - line) >= m_margin;
    }

    std::size_t m_n = 0; // 0: every cell is left to the cuts
    double m_x[4] = {}, m_y[4] = {};
    // Edge i: a x + b y + c, the distance inside it.
    double m_a[4] = {}, m_b[4] = {}, m_c[4] = {};
    double m_low[4] = {}, m_high[4] = {};
    double m_margin = 0;
    // The column's x and each edge's a x + c there.
    double m_cx = 0;
    double m_base[4] = {};
};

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

// One column of cells under a polygon, cell by cell down the column: a cell
// wholly inside takes the whole cell's area, one wholly outside none, and a
// crossed one its share of the column, cut out of the polygon at the first
// crossed cell the walk meets.
class ColumnCells {
public:
    ColumnCells(CellTest& test, const SmallPolygon& polygon, float x, float whole_cell)
        : m_test(test), m_polygon(polygon), m_x(x), m_whole_cell(whole_cell)
    {
        m_test.column(x);
    }

    float area(float y)
    {
        const CellTest::Kind kind = m_test(y);
        if (kind == CellTest::outside)
            return 0;
        if (kind != CellTest::crossed)
            return m_whole_cell;
        if (!m_cut) {
            clip_to_column(m_x, m_polygon, m_column);
            m_cut = true;
        }
        return column_cell_area(m_x, y, m_column);
    }

private:
    CellTest& m_test;
    const SmallPolygon& m_polygon;
    float m_x;
    float m_whole_cell;
    CutPolygon<SmallPolygon> m_column;
    bool m_cut = false;
};

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

// The texture's mean colour over the footprint (texel units); false when the
// footprint has no area to average over.
bool average_colour(const std::uint32_t* texels, std::int32_t width, std::int32_t height,
                    const SmallPolygon& footprint, float whole_cell, Colour& out)
{
    float area = fan_area(footprint);
    if (!(area > 0) || !std::isfinite(area))
        return false;
    Extent e = extent_of(footprint);
    std::int32_t x0, x1, y0, y1;
    pixel_range(e.min_x, e.max_x, width, x0, x1);
    pixel_range(e.min_y, e.max_y, height, y0, y1);
    // A footprint over a texel or two is cut at once.
    CellTest test = (x1 - x0) * (y1 - y0) > 2 ? CellTest(footprint) : CellTest(SmallPolygon());
    Colour sum;
    for (std::int32_t tx = x0; tx < x1; ++tx) {
        ColumnCells cells(test, footprint, static_cast<float>(tx), whole_cell);
        for (std::int32_t ty = y0; ty < y1; ++ty) {
            const float w = cells.area(static_cast<float>(ty));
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

float cell_coverage(float x, float y, Polygon polygon) { return clipped_area(x, y, polygon); }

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
    CellTest test(triangle);
    const float whole_cell = whole_cell_area();
    const Point scale(static_cast<float>(texture_width), static_cast<float>(texture_height));
    std::uint32_t* pixels = dest.Pixels();
    const std::uint32_t* texels = texture.Pixels();
    for (std::int32_t x = x0; x < x1; ++x) {
        const float fx = static_cast<float>(x);
        ColumnCells cells(test, triangle, fx, whole_cell);
        for (std::int32_t y = y0; y < y1; ++y) {
            const float fy = static_cast<float>(y);
            const float cover = cells.area(fy);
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
            if (!average_colour(texels, texture_width, texture_height, footprint, whole_cell, colour))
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
