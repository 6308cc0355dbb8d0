#pragma once
// How one picture of a level object is drawn: colour-filter settings, angle
// and scale, and the four level-space corners of the quad onto which the
// picture's bounding box is mapped in perspective. The mapping splits the
// quad through its diagonal crossing along lines that meet its vanishing
// points, so box coordinates follow the quad's perspective.
#include "engine/images/Image.h"
#include "logic/planes.h"
#include "nelvo/math/line.h"

#include <array>
#include <cstdint>
#include <string>

namespace nelvo::brannoc::logic {

// Four textured vertices: corners 0 to 3 (top-left, top-right, bottom-right,
// bottom-left).
using Quad = std::array<Vivra::TriVertex, 4>;

// Vertex (i + 1) mod 4 minus vertex i, positions only.
Point quad_edge(const Quad& quad, unsigned i);
// The index of the longest edge; the first wins ties.
unsigned quad_longest_edge(const Quad& quad);
// The crossing of the diagonals 0-2 and 1-3 (the mean of the corners when
// they do not cross).
Point quad_centre(const Quad& quad);
// (i & 1, 1 - (i & 1), i >> 1).
std::array<unsigned, 3> corner_bits(unsigned i);
// The edge joining two adjacent corners: the smaller, but 3 for 0 and 3.
unsigned edge_between(unsigned a, unsigned b);
// (1, 3), (0, 2), (0, 2), (1, 3) for i = 0 to 3.
std::array<unsigned, 2> corner_pair(unsigned i);

class ObjDrawingParams {
public:
    static constexpr std::uint8_t version = 5;

    // Extents around the anchor: left, right, top, bottom.
    struct Extents {
        float left, right, top, bottom;
    };

    ObjDrawingParams() { reset(); }
    // Every field to its default; corners from the default size and anchor.
    void reset();

    Point& corner(unsigned i) { return m_corners.at(i); }
    const Point& corner(unsigned i) const { return m_corners.at(i); }

    // A point of the picture (0..1 from its top-left corner) in units of the
    // rotated picture's bounding box.
    Point to_box(const Point& p, float w, float h) const;
    // The level point of a point in box units.
    Point map_box_point(const Point& target) const;
    Point map_point(const Point& p, float w, float h) const { return map_box_point(to_box(p, w, h)); }

    // Edge line i (0 to 3), or diagonal 4 (corner 3 to 1) or 5 (2 to 0): its
    // first corner and unit direction. Edges run 0 to 1, 2 to 1, 3 to 2 and
    // 3 to 0; a degenerate one has a zero direction.
    nelvo::math::Line edge_line(unsigned i) const;

    // The line through p toward the vanishing point of an opposite-edge pair
    // of this quad (pair 0: edges 0 and 2; pair 1: edges 1 and 3), or
    // parallel to the pair's first edge line when its edges are parallel.
    nelvo::math::Line vanishing_line(unsigned pair, const Point& p) const;

    // Replaces the quad by the one three times as large about the same
    // centre, in perspective. False, corners unchanged, when the quad would
    // turn over or a line crossing is missing.
    bool triple();
    // Grows the quad from extents a to extents b (see Extents) and cuts the
    // wanted quad out of it. False, corners unchanged, on failure.
    bool fit(Extents a, const Extents& b);
    // Scales the quad by (sx, sy) keeping the anchor's level point, with q
    // the anchor in box units of the new picture.
    bool rescale(float sx, float sy, const Point& q);

    bool set_scale(float scale);
    bool set_angle(float angle);
    void set_rect(const Point& size, const Point& anchor);

    // The editor's handles: T moves by a, F by b along edge line i.
    void move_edge(unsigned i, float a, float b);
    void stretch_edge(unsigned i, float d) { move_edge(i, d, -d); }
    void slide_edge(unsigned i, float d) { move_edge(i, d, d); }

    void write(nelvo::io::OStream& stream) const;
    // Reads versions 0 to 5; older records take the default size, anchor and
    // no mirroring.
    void read(nelvo::io::IStream& stream);

    float brightness = 0;
    float contrast = 0;
    float saturation = 0;
    float hue = 0;
    float alpha = 0;
    bool tinted = false;
    std::array<std::int32_t, 3> tint{0, 0, 0};
    bool mirror_x = false;
    bool mirror_y = false;

    float angle() const { return m_angle; }
    float scale() const { return m_scale; }
    const Point& size() const { return m_size; }
    const Point& anchor() const { return m_anchor; }
    const std::array<Point, 4>& corners() const { return m_corners; }

private:
    Quad quad() const;

    float m_angle = 0;
    float m_scale = 1;
    std::array<Point, 4> m_corners;
    Point m_size;
    Point m_anchor;
};

// The placement of one object picture in a level.
class AnimationKey {
public:
    static constexpr std::uint8_t version = 1;

    AnimationKey() = default;
    AnimationKey(std::uint32_t window_index, std::int32_t plane_index, const Point& position,
                 std::int32_t level, bool visible)
        : window_index(window_index), plane_index(plane_index), position(position), level(level),
          visible(visible)
    {
    }

    void set_window_index(std::uint32_t index) { window_index = index; }
    std::string& lighting_image() { return m_lighting_image; }
    const std::string& lighting_image() const { return m_lighting_image; }

    void write(nelvo::io::OStream& stream) const;
    void read(nelvo::io::IStream& stream);

    std::uint32_t window_index = 0;
    std::int32_t plane_index = -1;
    Point position;
    std::int32_t level = 0;
    bool visible = false;
    ObjDrawingParams object_quad;
    ObjDrawingParams shadow_quad;

private:
    std::string m_lighting_image;
};

// Equal in every field: the same picture drawn at the same place the same
// way.
bool operator==(const ObjDrawingParams& a, const ObjDrawingParams& b);
inline bool operator!=(const ObjDrawingParams& a, const ObjDrawingParams& b) { return !(a == b); }
bool operator==(const AnimationKey& a, const AnimationKey& b);
inline bool operator!=(const AnimationKey& a, const AnimationKey& b) { return !(a == b); }

} // namespace nelvo::brannoc::logic
