#pragma once
// The exact-coverage textured triangle fill of the warped object pictures:
// every destination pixel receives exactly the part of the triangle that
// covers it, sampled over exactly the area of the picture that the pixel maps
// to (a box filter, without aliasing at any scale). Slow and exact: it runs
// once per picture build, never per frame.
#include "engine/images/MemoryImage.h"
#include "logic/planes.h"

#include <vector>

namespace nelvo::brannoc::gui {

using nelvo::brannoc::logic::Point;

// A destination position in pixels and its texture coordinates (0 to 1 over
// the picture).
struct TexturedPoint {
    float x = 0, y = 0;
    float u = 0, v = 0;
};

// A convex polygon, its points in order.
using Polygon = std::vector<Point>;

// The area by Heron's formula over the fan triangles (Q0, Qk, Qk+1); 0 for
// fewer than three points.
float polygon_area(const Polygon& polygon);

// The area of the convex polygon inside the cell [x, x + 1] × [y, y + 1].
float cell_coverage(float x, float y, Polygon polygon);

// Adds the triangle to dest, sampling texture where its texture coordinates
// lie inside 0..1; the part outside the picture is cut away first. The
// destination's pixels are added to, channel by channel, each capped at 255:
// triangles that share an edge add up to full coverage along it.
void fill_textured_triangle(Vivra::MemoryImage& dest, Vivra::MemoryImage& texture, const TexturedPoint& a,
                            const TexturedPoint& b, const TexturedPoint& c);

// The fill without the cut: texture coordinates outside 0..1 read no texels
// there.
void fill_triangle_coverage(Vivra::MemoryImage& dest, Vivra::MemoryImage& texture, const TexturedPoint& a,
                            const TexturedPoint& b, const TexturedPoint& c);

} // namespace nelvo::brannoc::gui
