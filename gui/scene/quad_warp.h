#pragma once
// Mapping an object picture onto the free quad of its drawing parameters.
// A rectangle (rotated, scaled or both) maps exactly as two affine triangles.
// Any other quad, a perspective view of the picture, is first cut into small
// quads along perspective-correct lines (through the quad's vanishing
// points), each small enough that the affine mapping of its two triangles
// looks right; the triangles are drawn by the exact-coverage fill.
//
// Every warp has a context of its own (the quad queue, the copy of the
// parameters, the cut counter): two warps never share state, so pictures can
// be built on a loading thread while nothing else warps on it.
#include "engine/images/MemoryImage.h"
#include "logic/obj_drawing_params.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

namespace nelvo::brannoc::gui {

using nelvo::brannoc::logic::ObjDrawingParams;
using nelvo::brannoc::logic::Point;

// A quad corner: its position relative to the object's position and its
// texture coordinates over the picture's rotated bounding box (0 to 1).
struct TexturedVertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    float spare = 0;
};

// Four corners in the drawing parameters' order (top-left, top-right,
// bottom-right, bottom-left); edge i runs from vertex i to vertex i + 1.
struct TexturedQuad {
    std::array<TexturedVertex, 4> vertices;
    // Of the last cut: 1 crosses edges 0 and 2 (a left and a right piece),
    // 0 crosses edges 1 and 3 (a top and a bottom piece).
    int direction = 0;
};

// The picture (w × h) rotated by angle, and the size W' × H' of its rotated
// bounding box.
struct RotationFrame {
    RotationFrame(float angle, float width, float height);

    // Texture coordinates over the bounding box turned back into the
    // picture's own frame: parts of the box outside the picture fall outside
    // 0..1.
    Point to_picture(float u, float v) const;

    float angle, cos, sin;
    float width, height;
    float box_width, box_height;
};

// The pieces still to cut or draw, by the length of their longest edge.
class WarpContext {
public:
    static constexpr std::size_t max_quads = 512;
    static constexpr std::uint32_t max_cuts = 1000000;
    // Pieces are cut until no edge is longer than this (pixels).
    static constexpr float max_edge = 20;

    // The queue holds the whole quad: the parameters' corners with the
    // texture's corners.
    explicit WarpContext(const ObjDrawingParams& params);

    const ObjDrawingParams& params() const { return m_params; }
    const std::multimap<float, TexturedQuad>& queue() const { return m_queue; }
    std::multimap<float, TexturedQuad>& queue() { return m_queue; }
    std::uint32_t cuts() const { return m_cuts; }

    // Keyed by its longest edge; a piece whose length is not a finite number
    // (the cut lines of a degenerate quad) cannot be drawn and is dropped.
    void insert(const TexturedQuad& quad);
    // Counts one cut line.
    void count_cut() { ++m_cuts; }
    void reset_cuts() { m_cuts = 0; }

private:
    ObjDrawingParams m_params;
    std::multimap<float, TexturedQuad> m_queue;
    std::uint32_t m_cuts = 0;
};

// Opposite edges and both diagonals each equal within 0.1 pixel.
bool is_rectangle(const std::array<Point, 4>& corners);

// Cuts the pieces of the context until every edge is 20 pixels or less, the
// queue holds 512 pieces, or a million cut lines were drawn.
void subdivide_quads(WarpContext& context);
// Cuts one piece in two (inserting the pieces): across its longest edge and
// its opposite, along the line toward the vanishing point of the other two
// edges; false, with nothing inserted, when the cut line meets the edges
// nowhere (a degenerate piece).
bool split_quad(WarpContext& context, const TexturedQuad& quad);

// What the warp reads of a presentation's cache.
struct WarpSource {
    const ObjDrawingParams& params;
    // The colour-adjusted picture, possibly shrunk.
    Vivra::MemoryImage& built;
    // The picture's size before shrinking, and the presentation's junction
    // point in its pixels.
    float width, height;
    Point junction;
    // The presentation, for the warning when no image can be made.
    std::string_view name;
};

struct WarpedImage {
    // Empty when no image could be made.
    std::shared_ptr<Vivra::MemoryImage> image;
    // Where the object's position falls inside the image.
    Point offset;
};

// The quad's bounding box is this many pixels at most on a side.
constexpr float max_warped_side = 8192;

// A new image of the quad's bounding box (one pixel larger than its
// truncated size) with the picture drawn into every piece of the context.
// No image, and a warning, when a corner is not a finite number or a side of
// the box exceeds max_warped_side.
WarpedImage render_warped_image(WarpContext& context, const WarpSource& source);

// The whole warp: a context, its subdivision when the quad is not a
// rectangle, and the image.
WarpedImage warp_image(const WarpSource& source);

} // namespace nelvo::brannoc::gui
