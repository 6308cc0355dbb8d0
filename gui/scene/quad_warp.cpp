#include "gui/scene/quad_warp.h"

#include "gui/scene/coverage_fill.h"
#include "gui/scene/log_channels.h"
#include "nelvo/math/line.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace nelvo::brannoc::gui {

namespace {

using nelvo::math::length_squared;
using nelvo::math::Line;

// A piece whose texture share the refinement halves more often than this
// is below a float's resolution of the texture: further cuts change nothing.
constexpr int max_refinement_level = 64;
// Opposite edges and diagonals of a rectangle agree this closely.
constexpr float rectangle_tolerance = 0.1f;

Point vertex_position(const TexturedVertex& v) { return Point(v.x, v.y); }

float distance(const Point& a, const Point& b) { return std::sqrt(length_squared(b - a)); }

nelvo::brannoc::logic::Quad as_logic(const TexturedQuad& q)
{
    nelvo::brannoc::logic::Quad out;
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = Vivra::TriVertex{q.vertices[i].x, q.vertices[i].y, q.vertices[i].u, q.vertices[i].v, 0};
    return out;
}

float longest_edge(const TexturedQuad& q)
{
    nelvo::brannoc::logic::Quad l = as_logic(q);
    return std::sqrt(length_squared(nelvo::brannoc::logic::quad_edge(l, nelvo::brannoc::logic::quad_longest_edge(l))));
}

// The two edges a cut of the direction crosses, each from its start to its
// end as the texture weights run: direction 1 crosses 0 → 1 and 3 → 2,
// direction 0 crosses 1 → 2 and 0 → 3.
struct CutEdges {
    std::size_t first_from, first_to, second_from, second_to;
};

CutEdges cut_edges(int direction)
{
    return direction == 1 ? CutEdges{0, 1, 3, 2} : CutEdges{1, 2, 0, 3};
}

// The points where the cut line through p (toward the vanishing point of the
// uncut edges of the parameters' quad) meets the lines of the cut edges.
bool cut_points(WarpContext& context, const TexturedQuad& q, int direction, const Point& p, Point& p1, Point& p2)
{
    context.count_cut();
    Line cut = context.params().vanishing_line(static_cast<unsigned>(direction), p);
    // The edge lines run from the edge's first vertex: 0 → 1 and 2 → 3, or
    // 1 → 2 and 3 → 0.
    const std::size_t a = direction == 1 ? 0 : 1;
    const std::size_t b = a + 2;
    Line first = Line::through(vertex_position(q.vertices[a]), vertex_position(q.vertices[a + 1]));
    Line second = Line::through(vertex_position(q.vertices[b]), vertex_position(q.vertices[(b + 1) % 4]));
    return nelvo::math::intersect_lines(cut, first, p1) && nelvo::math::intersect_lines(cut, second, p2);
}

TexturedVertex between(const TexturedVertex& from, const TexturedVertex& to, const Point& at, float weight)
{
    return TexturedVertex{at.x, at.y, from.u + weight * (to.u - from.u), from.v + weight * (to.v - from.v), 0};
}

// The whole quad's two pieces at a cut through p1 and p2 with the texture
// weight w along the cut edges.
std::array<TexturedQuad, 2> pieces(const TexturedQuad& q, int direction, const Point& p1, const Point& p2, float w)
{
    const auto& v = q.vertices;
    const CutEdges e = cut_edges(direction);
    TexturedVertex a = between(v[e.first_from], v[e.first_to], p1, w);
    TexturedVertex b = between(v[e.second_from], v[e.second_to], p2, w);
    if (direction == 1)
        return {TexturedQuad{{a, v[1], v[2], b}, direction}, TexturedQuad{{v[0], a, b, v[3]}, direction}};
    return {TexturedQuad{{v[0], v[1], a, b}, direction}, TexturedQuad{{b, a, v[2], v[3]}, direction}};
}

// The extents (pixels) of piece 0 and piece 1 of a cut through p1 and p2.
std::array<float, 2> extents(const TexturedQuad& q, int direction, const Point& p1, const Point& p2)
{
    const auto& v = q.vertices;
    if (direction == 1)
        return {std::max(distance(vertex_position(v[1]), p1), distance(vertex_position(v[2]), p2)),
                std::max(distance(vertex_position(v[0]), p1), distance(vertex_position(v[3]), p2))};
    return {std::max(distance(vertex_position(v[1]), p1), distance(vertex_position(v[0]), p2)),
            std::max(distance(vertex_position(v[2]), p1), distance(vertex_position(v[3]), p2))};
}

Point centre(const TexturedQuad& q) { return nelvo::brannoc::logic::quad_centre(as_logic(q)); }

bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

} // namespace

RotationFrame::RotationFrame(float angle, float width, float height)
    : angle(angle), cos(std::cos(angle)), sin(std::sin(angle)), width(width), height(height),
      box_width(std::fabs(cos) * width + std::fabs(sin) * height),
      box_height(std::fabs(sin) * width + std::fabs(cos) * height)
{
}

Point RotationFrame::to_picture(float u, float v) const
{
    float x = (u - 0.5f) * box_width;
    float y = (v - 0.5f) * box_height;
    return Point((x * cos - y * sin) / width + 0.5f, (x * sin + y * cos) / height + 0.5f);
}

WarpContext::WarpContext(const ObjDrawingParams& params) : m_params(params)
{
    TexturedQuad whole;
    const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    for (unsigned i = 0; i < 4; ++i)
        whole.vertices[i] = TexturedVertex{params.corner(i).x, params.corner(i).y, u[i], v[i], 0};
    insert(whole);
}

void WarpContext::insert(const TexturedQuad& quad)
{
    float key = longest_edge(quad);
    if (std::isfinite(key))
        m_queue.emplace(key, quad);
}

bool is_rectangle(const std::array<Point, 4>& c)
{
    auto same = [](float a, float b) { return std::fabs(a - b) < rectangle_tolerance; };
    return same(distance(c[0], c[1]), distance(c[2], c[3])) && same(distance(c[1], c[2]), distance(c[3], c[0])) &&
           same(distance(c[0], c[2]), distance(c[1], c[3]));
}

void subdivide_quads(WarpContext& context)
{
    context.reset_cuts();
    auto& queue = context.queue();
    if (queue.size() >= WarpContext::max_quads)
        return;
    while (context.cuts() < WarpContext::max_cuts && !queue.empty()) {
        auto largest = std::prev(queue.end());
        if (largest->first <= WarpContext::max_edge)
            return;
        TexturedQuad quad = largest->second;
        queue.erase(largest);
        if (!split_quad(context, quad)) {
            // A piece the cut lines cannot cross is drawn as it is; cutting
            // the next largest would meet it again.
            context.insert(quad);
            return;
        }
        if (queue.size() >= WarpContext::max_quads)
            return;
    }
}

bool split_quad(WarpContext& context, const TexturedQuad& quad)
{
    const unsigned k = nelvo::brannoc::logic::quad_longest_edge(as_logic(quad));
    const int direction = k % 2 == 0 ? 1 : 0;

    Point p1, p2;
    if (!cut_points(context, quad, direction, centre(quad), p1, p2) || !finite(p1) || !finite(p2))
        return false;
    std::array<TexturedQuad, 2> result = pieces(quad, direction, p1, p2, 0.5f);
    std::array<float, 2> extent = extents(quad, direction, p1, p2);

    const bool long0 = extent[0] > WarpContext::max_edge, long1 = extent[1] > WarpContext::max_edge;
    if (long0 != long1) {
        // One piece would be short: move the cut toward the long side's end,
        // halving that side's texture share, until the short piece is long
        // enough.
        const int s = extent[0] <= extent[1] ? 1 : 0;
        const bool share_halves = (direction == 1 && s == 1) || (direction == 0 && s == 0);
        float half_power = 0.5f;
        for (int n = 2; n <= max_refinement_level && context.cuts() < WarpContext::max_cuts; ++n) {
            const TexturedQuad& longer = result[static_cast<std::size_t>(s)];
            Point q1, q2;
            if (!cut_points(context, quad, direction, centre(longer), q1, q2) || !finite(q1) || !finite(q2))
                break;
            half_power *= 0.5f;
            p1 = q1;
            p2 = q2;
            result = pieces(quad, direction, p1, p2, share_halves ? half_power : 1 - half_power);
            extent = extents(quad, direction, p1, p2);
            if (extent[static_cast<std::size_t>(1 - s)] > WarpContext::max_edge)
                break;
        }
    }
    context.insert(result[0]);
    context.insert(result[1]);
    return true;
}

WarpedImage render_warped_image(WarpContext& context, const WarpSource& source)
{
    const ObjDrawingParams& params = context.params();
    float min_x = params.corner(0).x, max_x = min_x, min_y = params.corner(0).y, max_y = min_y;
    bool finite_corners = true;
    for (unsigned i = 0; i < 4; ++i) {
        const Point& c = params.corner(i);
        finite_corners = finite_corners && finite(c);
        min_x = std::fmin(min_x, c.x);
        max_x = std::fmax(max_x, c.x);
        min_y = std::fmin(min_y, c.y);
        max_y = std::fmax(max_y, c.y);
    }
    // The corners come from the level's companion file: a damaged one must
    // not size an image.
    if (!finite_corners || !(max_x - min_x <= max_warped_side) || !(max_y - min_y <= max_warped_side)) {
        obj_renderer_log_warning << "Presentation '" << std::string(source.name)
                                 << "': the quad's corners give no drawable image" << std::endl;
        return {};
    }
    const std::int32_t built_width = source.built.Width(), built_height = source.built.Height();
    if (built_width <= 0 || built_height <= 0 || !(source.width > 0) || !(source.height > 0))
        return {};

    WarpedImage out;
    out.image = std::make_shared<Vivra::MemoryImage>();
    out.image->Allocate(static_cast<std::int32_t>(max_x - min_x) + 1, static_cast<std::int32_t>(max_y - min_y) + 1);
    out.image->ClearPixels();
    out.offset = params.map_point(Point(source.junction.x / source.width, source.junction.y / source.height),
                                  source.width, source.height) -
                 Point(min_x, min_y);

    const RotationFrame frame(params.angle(), static_cast<float>(built_width), static_cast<float>(built_height));
    for (const auto& entry : context.queue()) {
        std::array<TexturedPoint, 4> p;
        for (std::size_t i = 0; i < 4; ++i) {
            const TexturedVertex& v = entry.second.vertices[i];
            Point t = frame.to_picture(v.u, v.v);
            p[i] = TexturedPoint{v.x - min_x, v.y - min_y, t.x, t.y};
        }
        fill_textured_triangle(*out.image, source.built, p[0], p[1], p[3]);
        fill_textured_triangle(*out.image, source.built, p[1], p[2], p[3]);
    }
    return out;
}

WarpedImage warp_image(const WarpSource& source)
{
    WarpContext context(source.params);
    if (!is_rectangle(source.params.corners()))
        subdivide_quads(context);
    return render_warped_image(context, source);
}

} // namespace nelvo::brannoc::gui
