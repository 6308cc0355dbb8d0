#include "gui/scene/quad_warp.h"

#include "gui/picture_support.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace quad_warp_test {

using nelvo::brannoc::gui::is_rectangle;
using nelvo::brannoc::gui::ObjDrawingParams;
using nelvo::brannoc::gui::Point;
using nelvo::brannoc::gui::render_warped_image;
using nelvo::brannoc::gui::RotationFrame;
using nelvo::brannoc::gui::split_quad;
using nelvo::brannoc::gui::subdivide_quads;
using nelvo::brannoc::gui::TexturedQuad;
using nelvo::brannoc::gui::TexturedVertex;
using nelvo::brannoc::gui::warp_image;
using nelvo::brannoc::gui::WarpContext;
using nelvo::brannoc::gui::WarpedImage;
using nelvo::brannoc::gui::WarpSource;
using view_test::argb;
using view_test::checkerboard;
using view_test::pixel;
using view_test::solid;

namespace {

ObjDrawingParams quad(const Point& c0, const Point& c1, const Point& c2, const Point& c3)
{
    ObjDrawingParams p;
    p.corner(0) = c0;
    p.corner(1) = c1;
    p.corner(2) = c2;
    p.corner(3) = c3;
    return p;
}

// The axis-aligned rectangle (left, top)-(right, bottom).
ObjDrawingParams box(float left, float top, float right, float bottom)
{
    return quad(Point(left, top), Point(right, top), Point(right, bottom), Point(left, bottom));
}

WarpSource source_of(const ObjDrawingParams& params, Vivra::MemoryImage& built, const char* name = "test")
{
    const float w = static_cast<float>(built.Width()), h = static_cast<float>(built.Height());
    return WarpSource{params, built, w, h, Point(w / 2, h / 2), name};
}

// The only piece of the queue whose vertex has the given texture u on edge 0.
void expect_vertex(const TexturedVertex& v, float x, float y, float u, float t)
{
    EXPECT_NEAR(v.x, x, 0.01f);
    EXPECT_NEAR(v.y, y, 0.01f);
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, t);
    EXPECT_EQ(v.spare, 0);
}

int channel_difference(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (unsigned shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

// The whole quad, taken out of a fresh context's queue.
TexturedQuad whole_quad(WarpContext& context)
{
    TexturedQuad q = context.queue().begin()->second;
    context.queue().clear();
    return q;
}

} // namespace

TEST(RotationFrame, BoxCoordinatesTurnBackIntoThePicture)
{
    // A 40 × 20 picture turned by 90°: its box is 20 × 40; the box's
    // bottom-left corner is the picture's top-left, its top-right corner the
    // picture's bottom-right.
    RotationFrame f(static_cast<float>(M_PI / 2), 40, 20);
    EXPECT_NEAR(f.box_width, 20, 1e-4f);
    EXPECT_NEAR(f.box_height, 40, 1e-4f);
    Point p = f.to_picture(0, 1);
    EXPECT_NEAR(p.x, 0, 1e-5f);
    EXPECT_NEAR(p.y, 0, 1e-5f);
    p = f.to_picture(1, 0);
    EXPECT_NEAR(p.x, 1, 1e-5f);
    EXPECT_NEAR(p.y, 1, 1e-5f);
    // At angle 0 the box is the picture.
    RotationFrame flat(0, 40, 20);
    p = flat.to_picture(0.25f, 0.75f);
    EXPECT_FLOAT_EQ(p.x, 0.25f);
    EXPECT_FLOAT_EQ(p.y, 0.75f);
}

TEST(QuadWarp, RectangleTest)
{
    EXPECT_TRUE(is_rectangle(box(0, 0, 100, 10).corners()));
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    auto turn = [&](float x, float y) { return Point(x * c - y * s, x * s + y * c); };
    EXPECT_TRUE(is_rectangle(quad(turn(-20, -10), turn(20, -10), turn(20, 10), turn(-20, 10)).corners()));
    EXPECT_FALSE(is_rectangle(quad(Point(0, 0), Point(100, 0), Point(100, 10), Point(0, 10.2f)).corners()));
    // A parallelogram: opposite edges equal, diagonals not.
    EXPECT_FALSE(is_rectangle(quad(Point(0, 0), Point(100, 0), Point(110, 10), Point(10, 10)).corners()));
}

TEST(QuadWarp, RotatedRectangleIsOneQuadWithThePicturesCornersOnItsCorners)
{
    // A 40 × 20 picture, white with a 6 × 6 patch of its own colour in each
    // corner, on the same rectangle turned by 30° about its middle.
    auto picture = solid(40, 20, 0xFFFFFFFFu);
    const std::uint32_t colours[4] = {argb(255, 255, 0, 0), argb(255, 0, 255, 0), argb(255, 0, 0, 255),
                                      argb(255, 255, 255, 0)};
    const int patch_x[4] = {0, 34, 34, 0}, patch_y[4] = {0, 0, 14, 14};
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                picture->Pixels()[(patch_y[k] + y) * 40 + patch_x[k] + x] = colours[k];
    const float c = std::cos(static_cast<float>(M_PI / 6)), s = std::sin(static_cast<float>(M_PI / 6));
    auto turn = [&](float x, float y) { return Point(x * c - y * s, x * s + y * c); };
    const ObjDrawingParams params = quad(turn(-20, -10), turn(20, -10), turn(20, 10), turn(-20, 10));
    ASSERT_TRUE(is_rectangle(params.corners()));

    WarpContext context(params);
    EXPECT_EQ(context.queue().size(), 1u);
    WarpedImage warped = render_warped_image(context, source_of(params, *picture));
    ASSERT_TRUE(warped.image);
    // The box of the turned rectangle: 40 cos 30° + 20 sin 30° = 44.64 wide,
    // 40 sin 30° + 20 cos 30° = 37.32 high.
    const float min_x = turn(-20, 10).x, min_y = turn(-20, -10).y;
    EXPECT_EQ(warped.image->Width(), 45);
    EXPECT_EQ(warped.image->Height(), 38);
    // The junction point (the picture's middle) is the object's position.
    EXPECT_NEAR(warped.offset.x, -min_x, 0.1f);
    EXPECT_NEAR(warped.offset.y, -min_y, 0.1f);

    Vivra::MemoryImage& image = *warped.image;
    // The corners of the box lie outside the picture.
    EXPECT_EQ(pixel(image, 0, 0), 0u);
    EXPECT_EQ(pixel(image, 44, 0), 0u);
    EXPECT_EQ(pixel(image, 0, 37), 0u);
    EXPECT_EQ(pixel(image, 44, 37), 0u);
    // Four pixels in from each corner of the quad, along the diagonal, the
    // whole pixel lies inside that corner's patch (3.6 and 1.8 pixels from
    // the picture's edges, the pixel reaching 0.71 around).
    for (unsigned k = 0; k < 4; ++k) {
        const Point corner = params.corner(k);
        const Point inward = Point(0, 0) - corner;
        const float length = std::sqrt(inward.x * inward.x + inward.y * inward.y);
        const Point at = corner + inward * (4 / length) - Point(min_x, min_y);
        const std::uint32_t got = pixel(image, static_cast<int>(at.x), static_cast<int>(at.y));
        EXPECT_LE(channel_difference(got, colours[k]), 1) << "corner " << k << ": " << std::hex << got;
    }
}

TEST(QuadWarp, SmallQuadsAreNotCut)
{
    WarpContext context(quad(Point(0, 0), Point(15, 0), Point(12, 10), Point(0, 10)));
    subdivide_quads(context);
    EXPECT_EQ(context.cuts(), 0u);
    EXPECT_EQ(context.queue().size(), 1u);
}

TEST(QuadWarp, TrapezoidIsCutParallelToItsParallelEdges)
{
    // Edges 1 and 3 are upright; edge 0 is the longest, so the cut crosses
    // edges 0 and 2, upright through the diagonals' crossing (66.67, 40).
    const ObjDrawingParams params = quad(Point(0, 0), Point(100, 20), Point(100, 60), Point(0, 80));
    WarpContext context(params);
    TexturedQuad whole = whole_quad(context);
    ASSERT_TRUE(split_quad(context, whole));
    EXPECT_EQ(context.cuts(), 1u);
    ASSERT_EQ(context.queue().size(), 2u);
    // Both pieces are longer than 20 pixels: the cut stays at the middle of
    // the texture.
    for (const auto& entry : context.queue()) {
        const TexturedQuad& q = entry.second;
        EXPECT_EQ(q.direction, 1);
        const bool right = q.vertices[1].x == 100;
        const TexturedVertex& a = right ? q.vertices[0] : q.vertices[1];
        const TexturedVertex& b = right ? q.vertices[3] : q.vertices[2];
        expect_vertex(a, 200.0f / 3, 40.0f / 3, 0.5f, 0);
        expect_vertex(b, 200.0f / 3, 200.0f / 3, 0.5f, 1);
    }

    WarpContext all(params);
    subdivide_quads(all);
    EXPECT_GT(all.queue().size(), 2u);
    for (const auto& entry : all.queue()) {
        const auto& v = entry.second.vertices;
        EXPECT_LE(entry.first, 20);
        EXPECT_NEAR(v[1].x, v[2].x, 1e-3f);
        EXPECT_NEAR(v[0].x, v[3].x, 1e-3f);
    }
}

TEST(QuadWarp, StrongPerspectiveMovesTheCutTowardTheLongEnd)
{
    // Trapezoids with upright ends of heights h0 (at x = 0) and h1 (at x = L).
    // The texture's u falls at x = L u h0 / (u h0 + (1 - u) h1): the first cut
    // (u = 1/2) leaves the short end's piece under 20 pixels, so the cut moves
    // to u = 1/4, 1/8, ... until that piece is longer.
    struct Case {
        float h0, h1, length;
        unsigned cuts;
        float u;
    };
    for (const Case& c : {Case{200, 10, 300, 2, 0.25f}, Case{400, 4, 400, 3, 0.125f}}) {
        SCOPED_TRACE(c.h0);
        const ObjDrawingParams params = quad(Point(0, -c.h0 / 2), Point(c.length, -c.h1 / 2),
                                             Point(c.length, c.h1 / 2), Point(0, c.h0 / 2));
        WarpContext context(params);
        TexturedQuad whole = whole_quad(context);
        ASSERT_TRUE(split_quad(context, whole));
        EXPECT_EQ(context.cuts(), c.cuts);
        ASSERT_EQ(context.queue().size(), 2u);
        const float x = c.length * c.u * c.h0 / (c.u * c.h0 + (1 - c.u) * c.h1);
        const float y = -c.h0 / 2 + (c.h0 - c.h1) / 2 * x / c.length;
        for (const auto& entry : context.queue()) {
            const TexturedQuad& q = entry.second;
            const bool short_end = q.vertices[1].x == c.length && q.vertices[0].x != 0;
            const TexturedVertex& a = short_end ? q.vertices[0] : q.vertices[1];
            const TexturedVertex& b = short_end ? q.vertices[3] : q.vertices[2];
            expect_vertex(a, x, y, c.u, 0);
            expect_vertex(b, x, -y, c.u, 1);
        }
        // Everything is cut down to 20 pixels in the end.
        WarpContext all(params);
        subdivide_quads(all);
        for (const auto& entry : all.queue())
            EXPECT_LE(entry.first, 20);
    }
}

TEST(QuadWarp, ImageIsOnePixelLargerThanTheTruncatedBox)
{
    auto picture = solid(4, 4, 0xFFFFFFFFu);
    const ObjDrawingParams params = box(0, 0, 100.5f, 10);
    WarpedImage warped = warp_image(source_of(params, *picture));
    ASSERT_TRUE(warped.image);
    EXPECT_EQ(warped.image->Width(), 101);
    EXPECT_EQ(warped.image->Height(), 11);
}

TEST(QuadWarp, CheckerboardOnItsRectangleTurnedAndEnlarged)
{
    auto source = checkerboard(64, 64, 8);
    auto expect_image = [&](const WarpedImage& warped, int size, auto expected) {
        ASSERT_TRUE(warped.image);
        ASSERT_EQ(warped.image->Width(), size + 1);
        ASSERT_EQ(warped.image->Height(), size + 1);
        int worst = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                worst = std::max(worst, channel_difference(pixel(*warped.image, x, y), expected(x, y)));
        EXPECT_LE(worst, 1);
    };
    auto src = [&](int x, int y) { return pixel(*source, x, y); };

    expect_image(warp_image(source_of(box(-32, -32, 32, 32), *source)), 64, src);
    expect_image(warp_image(source_of(box(-64, -64, 64, 64), *source)), 128,
                 [&](int x, int y) { return src(x / 2, y / 2); });

    // Turned by 90° inside the same box: the picture's point (dx, dy) from
    // the middle lands at (dy, -dx), so pixel (x, y) shows (63 - y, x).
    ObjDrawingParams turned = box(-32, -32, 32, 32);
    turned.set_rect(Point(64, 64), Point(0.5f, 0.5f));
    ASSERT_TRUE(turned.set_angle(static_cast<float>(M_PI / 2)));
    turned.corner(0) = Point(-32, -32);
    turned.corner(1) = Point(32, -32);
    turned.corner(2) = Point(32, 32);
    turned.corner(3) = Point(-32, 32);
    expect_image(warp_image(source_of(turned, *source)), 64, [&](int x, int y) { return src(63 - y, x); });
}

TEST(QuadWarp, CornersThatAreNotNumbersOrTooFarApartMakeNoImage)
{
    auto picture = solid(4, 4, 0xFFFFFFFFu);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    testing_support::TempDir dir;
    {
        testing_support::LogCapture log(dir / "log.txt");
        for (const ObjDrawingParams& params :
             {box(0, 0, nan, 10), box(0, 0, 10, inf), quad(Point(-inf, 0), Point(1, 0), Point(1, 1), Point(0, 1)),
              box(0, 0, 8192.5f, 10), box(-5000, 0, 5000, 10), box(0, 0, 10, 1e30f)}) {
            WarpedImage warped = warp_image(source_of(params, *picture, "broken"));
            EXPECT_FALSE(warped.image);
        }
        // One warning a failed warp, naming the presentation.
        const std::string text = log.text();
        const std::string line = "[Brannoc.ObjRenderer] warning: Presentation 'broken'";
        std::size_t count = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        EXPECT_EQ(count, 6u) << text;
    }
    // The largest box that is allowed.
    WarpContext context(box(0, 0, 8192, 1));
    WarpedImage warped = render_warped_image(context, source_of(box(0, 0, 8192, 1), *picture));
    ASSERT_TRUE(warped.image);
    EXPECT_EQ(warped.image->Width(), 8193);
}

TEST(QuadWarp, RandomQuadsStayInsideTheirImageAndTheirBounds)
{
    // Seeded: x = x · 214013 + 2531011, 15 bits a draw.
    std::uint32_t state = 20261215u;
    auto next = [&]() {
        state = state * 214013u + 2531011u;
        return static_cast<float>((state >> 16) & 0x7FFFu) / 32767.0f;
    };
    auto between = [&](float lo, float hi) { return lo + next() * (hi - lo); };
    auto picture = checkerboard(16, 16, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    for (int round = 0; round < 140; ++round) {
        const int kind = round % 7;
        std::array<Point, 4> c;
        for (Point& p : c)
            p = Point(between(-40, 40), between(-40, 40));
        bool broken = false;
        switch (kind) {
        case 1:  // crossed
            std::swap(c[1], c[2]);
            break;
        case 2:  // degenerate: on one line, or all in one point
            for (Point& p : c)
                p = round % 2 ? Point(between(-40, 40), 0.5f * p.x) : c[0];
            break;
        case 3:  // tiny
            for (Point& p : c)
                p = Point(between(0, 1), between(0, 1));
            break;
        case 4:  // huge
            c[2] = Point(between(1e4f, 1e7f), between(-1e7f, 1e7f));
            broken = true;
            break;
        case 5:  // not a number
            c[round % 4].y = nan;
            broken = true;
            break;
        case 6: {  // strong perspective
            const float tall = between(60, 200), low = between(1, 8), length = between(30, 60);
            c = {Point(0, -tall / 2), Point(length, -low / 2), Point(length, low / 2), Point(0, tall / 2)};
            break;
        }
        default:
            break;
        }
        const ObjDrawingParams params = quad(c[0], c[1], c[2], c[3]);
        SCOPED_TRACE(round);
        WarpContext context(params);
        if (!is_rectangle(params.corners()))
            subdivide_quads(context);
        EXPECT_LE(context.queue().size(), WarpContext::max_quads);
        EXPECT_LE(context.cuts(), WarpContext::max_cuts);
        WarpedImage warped = render_warped_image(context, source_of(params, *picture, "random"));
        if (broken) {
            EXPECT_FALSE(warped.image);
            continue;
        }
        ASSERT_TRUE(warped.image);
        // The pixel array's guard word, after its last pixel, is intact.
        EXPECT_EQ(warped.image->pixels[warped.image->PixelCount()], Vivra::MemoryImage::kGuardWord);
    }
}

TEST(QuadWarpThreads, TwoWarpsAtOnceGiveWhatEachGivesAlone)
{
    // Each warp keeps its queue, parameters and counter to itself: two at
    // once, on two threads, make the images that each makes alone.
    auto first = checkerboard(32, 32, 4);
    auto second = checkerboard(48, 24, 5);
    const ObjDrawingParams a = quad(Point(0, -40), Point(120, -4), Point(120, 4), Point(0, 40));
    const ObjDrawingParams b = quad(Point(-30, -10), Point(50, -20), Point(40, 30), Point(-20, 15));
    auto pixels_of = [](const WarpedImage& w) {
        return std::vector<std::uint32_t>(w.image->Pixels(), w.image->Pixels() + w.image->PixelCount());
    };
    const std::vector<std::uint32_t> alone_a = pixels_of(warp_image(source_of(a, *first)));
    const std::vector<std::uint32_t> alone_b = pixels_of(warp_image(source_of(b, *second)));

    WarpedImage together_a, together_b;
    std::thread other([&] { together_a = warp_image(source_of(a, *first)); });
    together_b = warp_image(source_of(b, *second));
    other.join();
    ASSERT_TRUE(together_a.image);
    ASSERT_TRUE(together_b.image);
    EXPECT_EQ(pixels_of(together_a), alone_a);
    EXPECT_EQ(pixels_of(together_b), alone_b);
}

} // namespace quad_warp_test
