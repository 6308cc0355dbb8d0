#include "gui/scene/smooth_movement.h"

#include "nelvo/crt_random.h"
#include "nelvo/profiler.h"

#include <algorithm>
#include <cmath>

namespace nelvo::brannoc::gui {

namespace {

float vector_length(const Vec2& v)
{
    return std::sqrt(nelvo::math::length_squared(v));
}

// The unit vector along v; a zero vector stays zero, so a degenerate edge
// gives its start point rather than a point at NaN.
Vec2 unit_vector(const Vec2& v, float length)
{
    return length > 0.0f ? v * (1.0f / length) : Vec2{};
}

// How far a box reaches from its centre along the unit direction u, cut to
// half the edge when the box is wider than the edge.
float half_extent(const Vec2& u, const Vec2& size, float edge)
{
    const float m = (std::abs(u.x) * size.x + std::abs(u.y) * size.y) / 2.0f;
    return 2.0f * m > edge ? edge / 2.0f : m;
}

// lo + r (hi − lo) / 32767 with lo = m and hi = edge − m.
float uniform_along(float m, float edge)
{
    const int r = nelvo::rand();
    return m + static_cast<float>(r) * (edge - 2.0f * m) / static_cast<float>(nelvo::rand_max);
}

} // namespace

void MovementArea::set_area(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d)
{
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    m_empty = false;
}

void MovementArea::set_area(const Vec2& a, const Vec2& b, const Vec2& c)
{
    set_area(a, b, c, a + c - b);
}

void MovementArea::set_area(const Rect& rect)
{
    set_area({rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1}, {rect.x0, rect.y1});
}

Vec2 MovementArea::random_point(const Vec2& size) const
{
    if (m_empty)
        return {};
    const Vec2 e1 = m_b - m_a;
    const Vec2 e2 = m_d - m_a;
    const float l1 = vector_length(e1);
    const float l2 = vector_length(e2);
    const Vec2 u1 = unit_vector(e1, l1);
    const Vec2 u2 = unit_vector(e2, l2);
    const float m1 = half_extent(u1, size, l1);
    const float m2 = half_extent(u2, size, l2);
    const float s2 = uniform_along(m2, l2);
    const float s1 = uniform_along(m1, l1);
    return m_a + u1 * s1 + u2 * s2;
}

Vec2 MovementArea::keep_inside(const Vec2& p, const Vec2& size) const
{
    if (m_empty)
        return p;
    const Vec2 e1 = m_b - m_a;
    const Vec2 e2 = m_d - m_a;
    const float l1 = vector_length(e1);
    const float l2 = vector_length(e2);
    const Vec2 u1 = unit_vector(e1, l1);
    const Vec2 u2 = unit_vector(e2, l2);
    // p − A = s1 u1 + s2 u2, solved on the two edge directions.
    const float det = u1.x * u2.y - u1.y * u2.x;
    if (det == 0.0f)
        return p;
    const Vec2 q = p - m_a;
    const float m1 = half_extent(u1, size, l1);
    const float m2 = half_extent(u2, size, l2);
    const float s1 = std::clamp((q.x * u2.y - q.y * u2.x) / det, m1, l1 - m1);
    const float s2 = std::clamp((u1.x * q.y - u1.y * q.x) / det, m2, l2 - m2);
    return m_a + u1 * s1 + u2 * s2;
}

void build_arc_length_path(Path& path, const std::vector<Vec2>& points, float min_step)
{
    path.clear_keys();
    if (points.empty())
        return;
    // The raw spline, keyed by chord length, with free ends.
    Path chord;
    std::vector<float> times(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        times[i] = i == 0 ? 0.0f : times[i - 1] + vector_length(points[i] - points[i - 1]);
        chord.add_key(points[i], times[i]);
    }
    chord.prepare();
    const float step = std::max(1e-5f * (times.back() - times.front()), min_step);

    // Lengths add up in double: a path sums some hundred thousand small
    // steps, which in float would drift by a good part of a pixel.
    path.add_key(points[0], 0.0f);
    double key_time = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        double running = 0.0;
        Vec2 previous = points[i - 1];
        // A step of 0 (no least step on a path of length 0) never advances.
        if (step > 0.0f) {
            for (std::uint64_t j = 1;; ++j) {
                const double s = static_cast<double>(times[i - 1]) + static_cast<double>(j) * step;
                if (!(s < times[i]))
                    break;
                const Vec2 q = chord.value_at(static_cast<float>(s));
                running += vector_length(q - previous);
                previous = q;
            }
        }
        running += vector_length(points[i] - previous);
        key_time += running;
        path.add_key(points[i], static_cast<float>(key_time));
    }
}

SmoothMovement::SmoothMovement(float min_step) : m_min_step(min_step)
{
    m_path.set_start_tangent({});
    m_path.set_end_tangent({});
}

void SmoothMovement::set_motion(float speed, std::uint32_t points)
{
    m_speed = speed;
    m_points = std::min(points, max_path_points);
}

void SmoothMovement::set_area(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d)
{
    m_area.set_area(a, b, c, d);
    m_path.clear_keys();
}

void SmoothMovement::set_area(const Vec2& a, const Vec2& b, const Vec2& c)
{
    m_area.set_area(a, b, c);
    m_path.clear_keys();
}

void SmoothMovement::set_area(const MovementArea::Rect& rect)
{
    m_area.set_area(rect);
    m_path.clear_keys();
}

void SmoothMovement::build_path()
{
    m_time = 0.0f;
    std::vector<Vec2> points{m_position};
    for (std::uint32_t i = 1; i < m_points; ++i) {
        const bool last = i + 1 == m_points;
        points.push_back(m_target_set && last ? m_target : m_area.random_point({0.0f, 0.0f}));
    }
    build_arc_length_path(m_path, points, m_min_step);
}

void SmoothMovement::update(float dt)
{
    nelvo::ProfileScope scope("SmoothMovement::update()", false, false);
    const float step = dt * m_speed;
    if (m_path.empty())
        build_path();
    if (m_time + step >= m_path.last_time() && !m_final)
        build_path();
    m_time += step;
    if (m_time < m_path.last_time())
        m_position = m_path.value_at(m_time);
    else if (m_final && !m_path.empty())
        m_position = m_path.keys().back().value;  // the final path stops on its end
}

void SmoothMovement::set_target(const Vec2& target)
{
    m_target_set = true;
    m_target = target;
    m_points = 2;
    build_path();
    m_final = true;
}

bool SmoothMovement::is_finished() const
{
    return m_final && (m_path.empty() || m_time >= m_path.last_time());
}

} // namespace nelvo::brannoc::gui
