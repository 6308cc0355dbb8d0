#pragma once
// Smooth wandering: random points inside an area strung into a spline whose
// key times are arc lengths, so that a body travels it at a steady speed.
// The ghosts use the area and the resampling with their own driver; the
// fairy uses SmoothMovement whole.
#include "nelvo/g/cubic_interpolator.h"
#include "nelvo/math/vector2.h"

#include <cstdint>
#include <vector>

namespace nelvo::brannoc::gui {

using Vec2 = nelvo::math::Vector2<float>;
using Path = nelvo::g::CubicInterpolator<Vec2>;

// A parallelogram A B C D (A→B the first edge, A→D the second), in practice
// an axis-aligned rectangle, inside which random path points are chosen.
class MovementArea {
public:
    struct Rect {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    void set_area(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d);
    // D = A + C − B.
    void set_area(const Vec2& a, const Vec2& b, const Vec2& c);
    // A = (x0, y0), B = (x1, y0), C = (x1, y1), D = (x0, y1).
    void set_area(const Rect& rect);

    bool empty() const { return m_empty; }
    // A random point at which a box of size (w, h) centred there lies inside
    // the area; along an edge shorter than the box, the middle of the edge.
    // Draws the position along A→D first, then along A→B. (0, 0) when empty.
    Vec2 random_point(const Vec2& size) const;
    // The nearest point to p among those random_point can give for the size:
    // a curve through such points swings a little past them, and this holds
    // a body on it inside. p itself when empty or flat.
    Vec2 keep_inside(const Vec2& p, const Vec2& size) const;

private:
    bool m_empty = true;
    Vec2 m_a, m_b, m_c, m_d;
};

// The arc-length path through points: p_0 at time 0 and each next point at
// the length of the chord-keyed spline up to it, measured in steps of at
// least min_step. The path's own controls are left as the caller set them.
void build_arc_length_path(Path& path, const std::vector<Vec2>& points, float min_step);

// The most points a wandering path is given: the count comes from the skin,
// and a broken one must not have millions of points made and kept.
constexpr std::uint32_t max_path_points = 256;

class SmoothMovement {
public:
    // min_step: the least resampling step of a new path.
    explicit SmoothMovement(float min_step);

    void set_position(const Vec2& position) { m_position = position; }
    const Vec2& position() const { return m_position; }
    // Speed in path length per second; points of each new path (at most
    // max_path_points).
    void set_motion(float speed, std::uint32_t points);
    void set_speed(float speed) { m_speed = speed; }
    float speed() const { return m_speed; }

    // Each form also drops the current path: the next update starts anew.
    void set_area(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d);
    void set_area(const Vec2& a, const Vec2& b, const Vec2& c);
    void set_area(const MovementArea::Rect& rect);

    // A new path from the current position, travelled from its start.
    void build_path();
    // Moves speed × dt along the path; at its end a new path is built unless
    // this is the final one, which leaves the body where it stopped.
    void update(float dt);
    // Flies straight and smoothly to the point, stops there and is finished.
    void set_target(const Vec2& target);
    bool is_finished() const;

    const Path& path() const { return m_path; }
    float time() const { return m_time; }

private:
    MovementArea m_area;
    Vec2 m_position;
    float m_speed = 0.0f;
    Path m_path;
    float m_time = 0.0f;
    std::uint32_t m_points = 0;
    bool m_final = false;
    float m_min_step;
    bool m_target_set = false;
    Vec2 m_target;
};

} // namespace nelvo::brannoc::gui
