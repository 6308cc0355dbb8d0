/*
 * Finds the outlines of a picture's opaque regions and measures distances along them. The tracer
 * scans the first cell row by row; an unmarked opaque pixel starts a clockwise boundary walk, and
 * a flood fill then marks the rest of its region. Holes get no contour of their own, as the walk
 * starts only from opaque pixels not yet marked. The measuring methods work on the stored pixels
 * alone, so the picture is not needed after construction.
 */
#include "gui/scene/image_contours.h"

#include "engine/images/MemoryImage.h"
#include "logic/obj_drawing_params.h"

#include <algorithm>
#include <cmath>

namespace nelvo::brannoc::gui {

namespace {

// North, then clockwise; y grows downwards.
constexpr std::int32_t dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// One index is a turn of 45 degrees clockwise, so directions are added modulo 8 and the opposite
// of d is d + 4.
constexpr std::int32_t dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// The length of a step of at most one pixel each way, by (dx + 1, dy + 1).
const float unit_steps[3][3] = {
    {std::sqrt(2.0f), 1.0f, std::sqrt(2.0f)},
    {1.0f, 0.0f, 1.0f},
    {std::sqrt(2.0f), 1.0f, std::sqrt(2.0f)},
};

float step_length(const ImageContours::Pixel& a, const ImageContours::Pixel& b)
{
    // The differences are taken in 64 bits so that distant coordinates cannot overflow. For
    // neighbours they are shifted by 1 into table indices: (3, 4) to (4, 5) reads
    // unit_steps[2][2], the square root of 2.
    const std::int64_t x = static_cast<std::int64_t>(b.x) - a.x;
    const std::int64_t y = static_cast<std::int64_t>(b.y) - a.y;
    if (x >= -1 && x <= 1 && y >= -1 && y <= 1)
        return unit_steps[x + 1][y + 1];
    return static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y)));
}

} // namespace

ImageContours::ImageContours(Vivra::MemoryImage* image, const logic::ObjDrawingParams& params)
    : ImageContours(image, params.alpha)
{
}

ImageContours::ImageContours(Vivra::MemoryImage* image, float alpha_adjustment)
{
    if (image == nullptr || image->Width() <= 0 || image->Height() <= 0)
        return;
    m_width = image->CelWidth();
    m_height = image->CelHeight();
    // An adjustment of 0 gives 100 and 1 gives 200; 2 would give 300 and is cut to 255, so that
    // fully opaque pixels still count. At −1 or below every pixel counts as opaque.
    const float threshold = std::min(255.0f, 100.0f * (alpha_adjustment + 1.0f));
    trace(image->Pixels(), image->Width(), threshold);
}

void ImageContours::trace(const std::uint32_t* pixels, std::int32_t row_length, float threshold)
{
    const std::int32_t w = m_width;
    const std::int32_t h = m_height;
    if (pixels == nullptr || w <= 0 || h <= 0)
        return;
    auto inside = [&](std::int32_t x, std::int32_t y) { return x >= 0 && x < w && y >= 0 && y < h; };
    // Does no bounds check, so inside() has to be asked first. The stride is the whole picture's
    // row, while `marked` below is packed to the cell's width.
    auto opaque = [&](std::int32_t x, std::int32_t y) {
        const std::uint32_t alpha = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(row_length) +
                                           static_cast<std::size_t>(x)] >> 24;
        return static_cast<float>(alpha) >= threshold;
    };
    std::vector<bool> marked(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
    auto mark = [&](const Pixel& p) {
        marked[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(p.x)] = true;
    };
    auto is_marked = [&](std::int32_t x, std::int32_t y) {
        return marked[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    };
    // No boundary of a finite picture needs more steps than this; the bound
    // only guards the walk against a cycle that never meets its start.
    const std::uint64_t step_limit = 8ull * static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) + 8;

    for (std::int32_t sy = 0; sy < h; ++sy) {
        for (std::int32_t sx = 0; sx < w; ++sx) {
            if (is_marked(sx, sy) || !opaque(sx, sy))
                continue;
            // This is the first pixel of its region in scan order, so nothing opaque touches it
            // from the row above or from the left, and the search can start at north.
            Contour contour{{sx, sy}};
            mark(contour.front());
            unsigned d = 0;
            unsigned d0 = 0;
            // Neighbours are tried clockwise until an opaque one is found. In a 2 × 2 block the
            // walk goes (0, 0), (1, 0), (1, 1), (0, 1) and stops on meeting the start, which is
            // not stored twice.
            for (std::uint64_t steps = 0; steps < step_limit; ++steps) {
                const Pixel p = contour.back();
                const Pixel q{p.x + dx[d], p.y + dy[d]};
                if (q == contour.front())
                    break;
                if (inside(q.x, q.y) && opaque(q.x, q.y)) {
                    contour.push_back(q);
                    mark(q);
                    // The search resumes just clockwise of the pixel it came from: after a step
                    // east (2) that pixel lies west (6), and 2 + 5 = 7 is north-west. A full turn
                    // back to d0 thus happens only for a lone pixel, since otherwise the previous
                    // pixel is found last.
                    d = (d + 5) % 8;
                    d0 = d;
                } else {
                    d = (d + 1) % 8;
                    if (d == d0)
                        break;
                }
            }
            // The rest of the region, so that it starts no second contour.
            std::vector<Pixel> stack(contour);
            while (!stack.empty()) {
                const Pixel p = stack.back();
                stack.pop_back();
                for (unsigned k = 0; k < 8; ++k) {
                    const Pixel n{p.x + dx[k], p.y + dy[k]};
                    if (inside(n.x, n.y) && opaque(n.x, n.y) && !is_marked(n.x, n.y)) {
                        // Marked when pushed rather than when popped, so that the fill adds no
                        // pixel twice.
                        mark(n);
                        stack.push_back(n);
                    }
                }
            }
            m_contours.push_back(std::move(contour));
        }
    }
}

// The 2 × 2 block traced above has four pixels and so a length of 3.
float ImageContours::length(std::size_t index) const
{
    if (index >= m_contours.size())
        return 0.0f;
    const Contour& contour = m_contours[index];
    float total = 0.0f;
    for (std::size_t k = 1; k < contour.size(); ++k)
        total += step_length(contour[k - 1], contour[k]);
    return total;
}

// Walks the steps from the start until their sum reaches s, which is meant to run from 0 to
// length(). On (0, 0), (1, 0), (1, 1) an s of 1.5 passes the first step and lands halfway along
// the second, at (1, 0.5).
nelvo::math::Vector2<float> ImageContours::point_at(std::size_t index, float s) const
{
    using V = nelvo::math::Vector2<float>;
    if (index >= m_contours.size() || m_contours[index].empty())
        return {};
    const Contour& contour = m_contours[index];
    auto as_vector = [](const Pixel& p) { return V(static_cast<float>(p.x), static_cast<float>(p.y)); };
    float before = 0.0f;
    for (std::size_t k = 1; k < contour.size(); ++k) {
        const float after = before + step_length(contour[k - 1], contour[k]);
        if (after >= s) {
            // A step of length 0 cannot occur between distinct pixels, but
            // the division stays guarded.
            const float u = after > before ? (s - before) / (after - before) : 0.0f;
            return as_vector(contour[k - 1]) * (1.0f - u) + as_vector(contour[k]) * u;
        }
        before = after;
    }
    return as_vector(contour.back());
}

} // namespace nelvo::brannoc::gui
