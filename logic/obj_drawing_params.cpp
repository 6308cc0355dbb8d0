/*
 * Keeps how an object's picture is drawn: colour settings, mirror flags and a quad of four corners
 * that may be in perspective. The quad belongs to the upright box round the turned picture, so a
 * new scale, angle, size or anchor reshapes it through rescale and fit: triple widens the quad
 * until it covers what is wanted, and map_box_point finds the corners of the part to cut out. The
 * setters store their new values after that step, because it reads the old ones. move_edge changes
 * the corners directly.
 */
#include "logic/obj_drawing_params.h"

#include "nelvo/io/stream.h"
#include "nelvo/math/line.h"
#include "nelvo/math/math.h"

#include <cmath>

namespace nelvo::brannoc::logic {

using nelvo::math::Line;

namespace {

constexpr float default_size = 128.0f;
constexpr float default_anchor = 0.5f;
// The subdivision stops once the piece is smaller than 0.1 pixel.
constexpr float precision_squared = 0.01f;
constexpr int max_subdivisions = 1000;
// A fit never needs more triplings than this; anything beyond is a runaway.
constexpr int max_triplings = 64;

// Edge line i runs from corner edge_from[i] to corner edge_to[i]; lines 4
// and 5 are the diagonals.
constexpr unsigned edge_from[6] = {0, 2, 3, 3, 3, 2};
constexpr unsigned edge_to[6] = {1, 1, 2, 0, 1, 0};

Point position(const Vivra::TriVertex& v) { return Point(v.x, v.y); }

Vivra::TriVertex vertex(const Point& p, float u, float v)
{
    return Vivra::TriVertex{p.x, p.y, u, v, 0xFFFFFFFFu};
}

// Corners go round from the top left, and opposite edges run the same way: 0 and 2 from left to
// right, 1 and 3 from bottom to top. Pair 0 of mid_line is therefore the horizontal mid-line and
// pair 1 the vertical one.
Line corner_edge_line(const std::array<Point, 4>& c, unsigned i)
{
    return Line::through(c[edge_from[i]], c[edge_to[i]]);
}

// The mid-line of an opposite-edge pair through centre: towards the crossing
// of the two edge lines, or parallel to the first when they are parallel.
Line mid_line(const std::array<Point, 4>& c, unsigned pair, const Point& centre)
{
    Line first = corner_edge_line(c, pair);
    Line second = corner_edge_line(c, pair + 2);
    Point vanishing;
    if (nelvo::math::intersect_lines(first, second, vanishing))
        return Line::through(centre, vanishing);
    return Line(centre, first.direction);
}

bool diagonal_crossing(const std::array<Point, 4>& c, Point& result)
{
    return nelvo::math::intersect_lines(Line::through(c[0], c[2]), Line::through(c[1], c[3]), result);
}

std::array<Point, 4> positions(const Quad& quad)
{
    return {position(quad[0]), position(quad[1]), position(quad[2]), position(quad[3])};
}

bool finite(const ObjDrawingParams::Extents& e)
{
    return std::isfinite(e.left) && std::isfinite(e.right) && std::isfinite(e.top) && std::isfinite(e.bottom);
}

void write_point(nelvo::io::OStream& stream, const Point& p) { stream << p.x << p.y; }
void read_point(nelvo::io::IStream& stream, Point& p) { stream >> p.x >> p.y; }

bool read_bool(nelvo::io::IStream& stream)
{
    std::uint8_t value = 0;
    stream >> value;
    return value != 0;
}

} // namespace

Point quad_edge(const Quad& quad, unsigned i)
{
    return position(quad[(i + 1) % 4]) - position(quad[i % 4]);
}

unsigned quad_longest_edge(const Quad& quad)
{
    unsigned longest = 0;
    float longest_length = nelvo::math::length_squared(quad_edge(quad, 0));
    for (unsigned i = 1; i < 4; ++i) {
        float length = nelvo::math::length_squared(quad_edge(quad, i));
        if (length > longest_length) {
            longest = i;
            longest_length = length;
        }
    }
    return longest;
}

// In perspective the picture's middle lies where the diagonals cross, not at the mean of the
// corners. The mean serves only quads whose diagonals give no crossing, such as flat ones.
Point quad_centre(const Quad& quad)
{
    std::array<Point, 4> c = positions(quad);
    Point centre;
    if (diagonal_crossing(c, centre))
        return centre;
    return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
}

std::array<unsigned, 3> corner_bits(unsigned i)
{
    return {i & 1u, 1u - (i & 1u), i >> 1};
}

// An edge has the number of the corner it starts from, so neighbours share the smaller number,
// except 3 and 0, where edge 3 closes the ring. The corners must be neighbours; this is not
// tested.
unsigned edge_between(unsigned a, unsigned b)
{
    if ((a == 0 && b == 3) || (a == 3 && b == 0))
        return 3;
    return a < b ? a : b;
}

std::array<unsigned, 2> corner_pair(unsigned i)
{
    return (i == 1 || i == 2) ? std::array<unsigned, 2>{0, 2} : std::array<unsigned, 2>{1, 3};
}

void ObjDrawingParams::reset()
{
    brightness = contrast = saturation = hue = alpha = 0;
    tinted = false;
    tint = {0, 0, 0};
    mirror_x = mirror_y = false;
    m_angle = 0;
    m_scale = 1;
    m_size = Point(default_size, default_size);
    m_anchor = Point(default_anchor, default_anchor);
    // The anchor is the origin of the corners: with the defaults they lie 64 pixels from it each
    // way, from (-64, -64) to (64, 64).
    float w = m_size.x, h = m_size.y, ax = m_anchor.x, ay = m_anchor.y;
    m_corners = {Point(-ax * w, -ay * h), Point((1 - ax) * w, -ay * h), Point((1 - ax) * w, (1 - ay) * h),
                 Point(-ax * w, (1 - ay) * h)};
}

Quad ObjDrawingParams::quad() const
{
    return {vertex(m_corners[0], 0, 0), vertex(m_corners[1], 1, 0), vertex(m_corners[2], 1, 1),
            vertex(m_corners[3], 0, 1)};
}

// Turns a fraction of the picture into a fraction of the upright box round the turned picture. For
// 200 by 100 at a quarter turn the box is 100 by 200, and the middle of the right edge, (1, 0.5),
// comes out at (0.5, 0), the middle of the box's top.
Point ObjDrawingParams::to_box(const Point& p, float w, float h) const
{
    float c = std::cos(m_angle), s = std::sin(m_angle);
    float dx = (p.x - 0.5f) * w, dy = (p.y - 0.5f) * h;
    float x = dx * c + dy * s;
    float y = dy * c - dx * s;
    float box_w = std::fabs(c * w) + std::fabs(s * h);
    float box_h = std::fabs(c * h) + std::fabs(s * w);
    // A picture without extent has its every point at the box's centre.
    return Point(box_w != 0 ? x / box_w + 0.5f : 0.5f, box_h != 0 ? y / box_h + 0.5f : 0.5f);
}

nelvo::math::Line ObjDrawingParams::edge_line(unsigned i) const
{
    return corner_edge_line(m_corners, i % 6);
}

nelvo::math::Line ObjDrawingParams::vanishing_line(unsigned pair, const Point& p) const
{
    return mid_line(m_corners, pair % 2, p);
}

// Finds where a fraction of the box lands in the quad by splitting it in perspective at its centre
// and keeping the quarter that holds target. Target (0.3, 0.6) first keeps the lower left, then
// the part with u 0.25 to 0.5 and v 0.5 to 0.75. A target outside 0 to 1 would end on the border,
// so fit widens the quad first.
Point ObjDrawingParams::map_box_point(const Point& target) const
{
    Quad q = quad();
    for (int step = 0; step < max_subdivisions; ++step) {
        if (nelvo::math::length_squared(quad_edge(q, quad_longest_edge(q))) < precision_squared)
            break;
        std::array<Point, 4> c = positions(q);
        Point centre, top, bottom, right, left;
        if (!diagonal_crossing(c, centre))
            break;
        Line horizontal = mid_line(c, 0, centre);
        Line vertical = mid_line(c, 1, centre);
        if (!nelvo::math::intersect_lines(vertical, corner_edge_line(c, 0), top) ||
            !nelvo::math::intersect_lines(vertical, corner_edge_line(c, 2), bottom) ||
            !nelvo::math::intersect_lines(horizontal, corner_edge_line(c, 1), right) ||
            !nelvo::math::intersect_lines(horizontal, corner_edge_line(c, 3), left))
            break;
        float u0 = q[0].u, u1 = q[1].u, v0 = q[0].v, v1 = q[3].v;
        float uc = (u0 + u1) * 0.5f, vc = (v0 + v1) * 0.5f;
        bool go_left = target.x < uc;
        bool go_up = target.y < vc;
        if (go_left && go_up)
            q = {vertex(c[0], u0, v0), vertex(top, uc, v0), vertex(centre, uc, vc), vertex(left, u0, vc)};
        else if (!go_left && go_up)
            q = {vertex(top, uc, v0), vertex(c[1], u1, v0), vertex(right, u1, vc), vertex(centre, uc, vc)};
        else if (!go_left && !go_up)
            q = {vertex(centre, uc, vc), vertex(right, u1, vc), vertex(c[2], u1, v1), vertex(bottom, uc, v1)};
        else
            q = {vertex(left, u0, vc), vertex(centre, uc, vc), vertex(bottom, uc, v1), vertex(c[3], u0, v1)};
    }
    return quad_centre(q);
}

// Grows the quad to three times its width and height, one whole picture added on each side in
// perspective. The corners change only at the very end, so false leaves them alone.
bool ObjDrawingParams::triple()
{
    using nelvo::math::intersect_lines;
    using nelvo::math::sign;
    const std::array<Point, 4>& c = m_corners;
    Line top = Line::through(c[0], c[1]);
    Line right = Line::through(c[1], c[2]);
    Line bottom = Line::through(c[2], c[3]);
    Line left = Line::through(c[3], c[0]);

    Point o;
    if (!diagonal_crossing(c, o))
        return false;
    Line vertical = mid_line(c, 1, o);
    Line horizontal = mid_line(c, 0, o);
    Point mt, mb, mr, ml;
    if (!intersect_lines(vertical, top, mt) || !intersect_lines(vertical, bottom, mb) ||
        !intersect_lines(horizontal, right, mr) || !intersect_lines(horizontal, left, ml))
        return false;

    // On a unit square the line from the lower left corner through the middle of the top meets the
    // right edge's line one height above the square, at (1, -1); that is a1. The other seven
    // points come the same way, and pairs of them give the four new edges.
    Point a1, a2, b1, b0, c2, c3, d3, d0;
    if (!intersect_lines(right, Line::through(c[3], mt), a1) || !intersect_lines(right, Line::through(c[0], mb), a2) ||
        !intersect_lines(top, Line::through(c[3], mr), b1) || !intersect_lines(top, Line::through(c[2], ml), b0) ||
        !intersect_lines(bottom, Line::through(c[0], mr), c2) || !intersect_lines(bottom, Line::through(c[1], ml), c3) ||
        !intersect_lines(left, Line::through(c[1], mb), d3) || !intersect_lines(left, Line::through(c[2], mt), d0))
        return false;

    // Both points must lie on the same side of the line through from; a
    // disagreement means the grown quad would turn over.
    auto same_side = [](const Line& line, const Point& from, const Point& p, const Point& q) {
        return sign(nelvo::math::cross(line.direction, p - from)) ==
               sign(nelvo::math::cross(line.direction, q - from));
    };
    // Under strong perspective an extended point can come out on the far side of the opposite
    // edge, so each new point is compared with the old corner on its own edge.
    if (!same_side(bottom, c[3], d0, c[0]) || !same_side(bottom, c[2], a1, c[1]) ||
        !same_side(left, c[0], b1, c[1]) || !same_side(left, c[3], c2, c[2]) ||
        !same_side(top, c[1], d3, c[2]) || !same_side(top, c[0], a2, c[3]) ||
        !same_side(right, c[2], b0, c[3]) || !same_side(right, c[1], c3, c[0]))
        return false;

    Line new_top = Line::through(d0, a1);
    Line new_right = Line::through(b1, c2);
    Line new_bottom = Line::through(d3, a2);
    Line new_left = Line::through(b0, c3);
    std::array<Point, 4> grown;
    if (!intersect_lines(new_top, new_left, grown[0]) || !intersect_lines(new_top, new_right, grown[1]) ||
        !intersect_lines(new_right, new_bottom, grown[2]) || !intersect_lines(new_bottom, new_left, grown[3]))
        return false;
    m_corners = grown;
    return true;
}

// a holds how far the present quad reaches from the anchor, in units of its own width and height,
// and b how far the new one must reach. Doubling about the middle gives 0.5 against 1 on each
// side; one tripling makes a 1.5, and the cut runs from 1/6 to 5/6 of the width, twice the old
// picture.
bool ObjDrawingParams::fit(Extents a, const Extents& b)
{
    // A division by a zero size or scale arrives here as infinity or not-a-number, which no number
    // of triplings would cover.
    if (!finite(a) || !finite(b))
        return false;
    const std::array<Point, 4> before = m_corners;
    float step = 1;
    int triplings = 0;
    while (!(a.left >= b.left && a.right >= b.right && a.top >= b.top && a.bottom >= b.bottom)) {
        if (++triplings > max_triplings || !triple()) {
            m_corners = before;
            return false;
        }
        // a must start with a width and height of 1: each side then grows by 1, 3, 9 and so on,
        // one current width each time, in step with triple.
        a.left += step;
        a.right += step;
        a.top += step;
        a.bottom += step;
        step *= 3;
    }
    float width = a.left + a.right, height = a.top + a.bottom;
    float ul = (a.left - b.left) / width;
    float ur = 1 - (a.right - b.right) / width;
    float vt = (a.top - b.top) / height;
    float vb = 1 - (a.bottom - b.bottom) / height;
    std::array<Point, 4> cut = {map_box_point(Point(ul, vt)), map_box_point(Point(ur, vt)),
                                map_box_point(Point(ur, vb)), map_box_point(Point(ul, vb))};
    for (unsigned i = 0; i < 4; ++i) {
        float length = nelvo::math::length_squared(cut[(i + 1) % 4] - cut[i]);
        // Written as a negation so that not-a-number fails as well as an edge under one pixel.
        if (!(length >= 1.0f)) {
            m_corners = before;
            return false;
        }
    }
    m_corners = cut;
    return true;
}

// q is where the anchor must lie in the new box, and sx and sy are the ratios of the new box to
// the old. The anchor's present position comes from the stored angle, size and anchor, so callers
// must not overwrite these first.
bool ObjDrawingParams::rescale(float sx, float sy, const Point& q)
{
    Point m = to_box(m_anchor, m_size.x, m_size.y);
    Extents a{m.x, 1 - m.x, m.y, 1 - m.y};
    Extents b{sx * q.x, sx * (1 - q.x), sy * q.y, sy * (1 - q.y)};
    return fit(a, b);
}

bool ObjDrawingParams::set_scale(float scale)
{
    if (scale == m_scale)
        return true;
    // The scale is stored only on success, so it keeps matching the corners. Scale 0 is refused by
    // fit, as the cut would have no length.
    float factor = scale / m_scale;
    if (!rescale(factor, factor, to_box(m_anchor, m_size.x, m_size.y)))
        return false;
    m_scale = scale;
    return true;
}

bool ObjDrawingParams::set_angle(float angle)
{
    if (angle == m_angle)
        return true;
    float w = m_size.x, h = m_size.y;
    float c0 = std::cos(m_angle), s0 = std::sin(m_angle);
    float c1 = std::cos(angle), s1 = std::sin(angle);
    // The corners are not turned; only the box changes shape. From 0 to a quarter turn, 200 by 100
    // gives sx 100/200 = 0.5 and sy 200/100 = 2.
    float sx = (std::fabs(c1 * w) + std::fabs(s1 * h)) / (std::fabs(c0 * w) + std::fabs(s0 * h));
    float sy = (std::fabs(c1 * h) + std::fabs(s1 * w)) / (std::fabs(c0 * h) + std::fabs(s0 * w));
    if (!rescale(sx, sy, to_box(m_anchor, w, h)))
        return false;
    m_angle = angle;
    return true;
}

void ObjDrawingParams::set_rect(const Point& size, const Point& anchor)
{
    if (size == m_size && anchor == m_anchor)
        return;
    // If the new size cannot be cut, the anchor alone is tried at the old size. Size and anchor
    // are stored whatever comes of it, unlike scale and angle.
    if (!rescale(size.x / m_size.x, size.y / m_size.y, to_box(anchor, size.x, size.y)))
        rescale(1, 1, to_box(anchor, m_size.x, m_size.y));
    m_size = size;
    m_anchor = anchor;
}

// Slides the two corners of an edge along its own line: a moves the end corner and b the start, so
// the length changes by a − b. An edge without length has no direction and stays as it is.
void ObjDrawingParams::move_edge(unsigned i, float a, float b)
{
    using nelvo::math::sign;
    i %= 4;
    Point& from = m_corners[edge_from[i]];
    Point& to = m_corners[edge_to[i]];
    float length = std::sqrt(nelvo::math::length_squared(to - from));
    if (!(length > 0))
        return;
    Point u = (to - from) * (1.0f / length);

    // The edge never becomes shorter than one pixel.
    if (std::fabs(a - b) >= 1e-6f && length + (a - b) < 1) {
        // With length 10, a −12 and b 0 the factor is 9/12 = 0.75, so a becomes −9 and one pixel
        // is left.
        float factor = (1 - length) / (a - b);
        a *= factor;
        b *= factor;
    }

    // Neither corner may reach the point where this edge's line meets the
    // opposite edge's line.
    Point x;
    if (nelvo::math::intersect_lines(Line(from, u), corner_edge_line(m_corners, (i + 2) % 4), x)) {
        float d_to = nelvo::math::dot(x - to, u);
        float d_from = nelvo::math::dot(x - from, u);
        bool from_nearer = std::fabs(d_from) <= std::fabs(d_to);
        float& near_amount = from_nearer ? b : a;
        float near_distance = from_nearer ? d_from : d_to;
        float& other_amount = from_nearer ? a : b;
        float other_distance = from_nearer ? d_to : d_from;
        // Only a move towards the crossing counts: with the crossing 40 away, an amount of 45 that
        // way is too far, while any amount the other way is free.
        auto limited = [&](float amount, float distance) {
            return sign(amount) == sign(distance) && std::fabs(amount) > std::fabs(distance) - 1;
        };
        if (limited(near_amount, near_distance)) {
            near_amount = sign(near_distance) * (std::fabs(near_distance) - 1);
            if (std::fabs(other_distance) < 1)
                other_amount = sign(other_distance) * (std::fabs(other_distance) - 2);
            else
                other_distance = sign(other_distance) * (std::fabs(other_distance) - 1);
        }
        if (limited(other_amount, other_distance))
            other_amount = sign(other_distance) * (std::fabs(other_distance) - 1);
    }
    to += u * a;
    from += u * b;
}

void ObjDrawingParams::write(nelvo::io::OStream& stream) const
{
    stream << version << brightness << contrast << saturation << hue << alpha << m_angle << m_scale
           << std::uint8_t(tinted ? 1 : 0) << tint[0] << tint[1] << tint[2];
    for (const Point& corner : m_corners)
        write_point(stream, corner);
    write_point(stream, m_size);
    write_point(stream, m_anchor);
    stream << std::uint8_t(mirror_x ? 1 : 0) << std::uint8_t(mirror_y ? 1 : 0);
}

void ObjDrawingParams::read(nelvo::io::IStream& stream)
{
    std::uint8_t stored_version = 0;
    stream >> stored_version >> brightness >> contrast >> saturation >> hue >> alpha >> m_angle >> m_scale;
    tinted = read_bool(stream);
    stream >> tint[0] >> tint[1] >> tint[2];
    for (Point& corner : m_corners)
        read_point(stream, corner);
    // Records below 4 carry no size or anchor and those below 5 no mirror flags; the defaults of
    // reset stand in, so nothing of the former contents remains.
    if (stored_version >= 4) {
        read_point(stream, m_size);
        read_point(stream, m_anchor);
    } else {
        m_size = Point(default_size, default_size);
        m_anchor = Point(default_anchor, default_anchor);
    }
    if (stored_version >= 5) {
        mirror_x = read_bool(stream);
        mirror_y = read_bool(stream);
    } else {
        mirror_x = mirror_y = false;
    }
}

void AnimationKey::write(nelvo::io::OStream& stream) const
{
    stream << version << window_index << plane_index << position.x << position.y << level
           << std::uint8_t(visible ? 1 : 0);
    object_quad.write(stream);
    shadow_quad.write(stream);
    stream << m_lighting_image;
}

void AnimationKey::read(nelvo::io::IStream& stream)
{
    std::uint8_t stored_version = 0;
    stream >> stored_version >> window_index >> plane_index >> position.x >> position.y >> level;
    visible = read_bool(stream);
    object_quad.read(stream);
    shadow_quad.read(stream);
    // Version 0 has no image name; clearing drops the one this key may have held before.
    if (stored_version >= 1)
        stream >> m_lighting_image;
    else
        m_lighting_image.clear();
}

// Floats are compared exactly. Corners cut by fit are close but not exact, so a scale that is
// changed and set back may leave two values unequal.
bool operator==(const ObjDrawingParams& a, const ObjDrawingParams& b)
{
    return a.brightness == b.brightness && a.contrast == b.contrast && a.saturation == b.saturation &&
           a.hue == b.hue && a.alpha == b.alpha && a.tinted == b.tinted && a.tint == b.tint &&
           a.mirror_x == b.mirror_x && a.mirror_y == b.mirror_y && a.angle() == b.angle() &&
           a.scale() == b.scale() && a.corners() == b.corners() && a.size() == b.size() &&
           a.anchor() == b.anchor();
}

bool operator==(const AnimationKey& a, const AnimationKey& b)
{
    return a.window_index == b.window_index && a.plane_index == b.plane_index &&
           a.position == b.position && a.level == b.level && a.visible == b.visible &&
           a.object_quad == b.object_quad && a.shadow_quad == b.shadow_quad &&
           a.lighting_image() == b.lighting_image();
}

} // namespace nelvo::brannoc::logic
