#include "gui/coverage_fill.h"

#include "picture_support.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace coverage_fill_test {


using nelvo::brannoc::gui::cell_coverage;
using nelvo::brannoc::gui::fill_textured_triangle;
using nelvo::brannoc::gui::fill_triangle_coverage;
using nelvo::brannoc::gui::Point;
using nelvo::brannoc::gui::Polygon;
using nelvo::brannoc::gui::polygon_area;
using nelvo::brannoc::gui::TexturedPoint;
using view_test::pixel;
using view_test::solid;
using view_test::untouched;

namespace {

constexpr std::uint32_t white = 0xFFFFFFFFu;

std::uint32_t grey(std::uint32_t level) { return view_test::argb(level, level, level, level); }

} // namespace

TEST(CellCoverage, AreasOfPolygonsInsideCells)
{
    // The right triangle with legs 0.5 at the cell's middle.
    EXPECT_NEAR(cell_coverage(0, 0, Polygon{Point(0.5f, 0.5f), Point(1, 0.5f), Point(0.5f, 1)}), 0.125f, 1e-6f);
    // A triangle over four cells: one full, two halves, one untouched.
    const Polygon big{Point(0, 0), Point(2, 0), Point(0, 2)};
    EXPECT_NEAR(cell_coverage(0, 0, big), 1, 1e-6f);
    EXPECT_NEAR(cell_coverage(1, 0, big), 0.5f, 1e-6f);
    EXPECT_NEAR(cell_coverage(0, 1, big), 0.5f, 1e-6f);
    EXPECT_EQ(cell_coverage(1, 1, big), 0);
    // A diamond through the cell's edge midpoints covers half of it.
    EXPECT_NEAR(cell_coverage(3, 3, Polygon{Point(3.5f, 3), Point(4, 3.5f), Point(3.5f, 4), Point(3, 3.5f)}), 0.5f,
                1e-6f);
    EXPECT_EQ(cell_coverage(0, 0, Polygon{Point(0, 0), Point(1, 1)}), 0);

    EXPECT_NEAR(polygon_area(Polygon{Point(0, 0), Point(3, 0), Point(3, 2), Point(0, 2)}), 6, 1e-5f);
    EXPECT_EQ(polygon_area(Polygon{Point(0, 0), Point(1, 1), Point(2, 2)}), 0);
}

TEST(FillTriangleCoverage, PixelRangeStartsAtZeroAndStopsAtTheImage)
{
    auto dest = solid(4, 4, 0);
    auto texture = solid(2, 2, white);
    // Far beyond the image on every side: every pixel is wholly inside.
    fill_triangle_coverage(*dest, *texture, TexturedPoint{-10, -10, 0.25f, 0.25f},
                           TexturedPoint{30, -10, 0.75f, 0.25f}, TexturedPoint{-10, 30, 0.25f, 0.75f});
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 4; ++x)
            EXPECT_GE(pixel(*dest, x, y), grey(254)) << x << ", " << y;
}

TEST(FillTexturedTriangle, TwoTrianglesSharingAnEdge)
{
    // A square from (0.5, 0.5) to (8.5, 8.5) over the middle of an opaque
    // white picture of one texel, so that every pixel's footprint lies
    // inside that texel and its average is exact.
    auto dest = solid(10, 10, 0);
    auto texture = solid(1, 1, white);
    TexturedPoint p0{0.5f, 0.5f, 0.25f, 0.25f}, p1{8.5f, 0.5f, 0.75f, 0.25f}, p2{8.5f, 8.5f, 0.75f, 0.75f},
        p3{0.5f, 8.5f, 0.25f, 0.75f};
    fill_textured_triangle(*dest, *texture, p0, p1, p3);
    fill_textured_triangle(*dest, *texture, p1, p2, p3);
    for (std::int32_t y = 1; y < 8; ++y) {
        for (std::int32_t x = 1; x < 8; ++x) {
            // The shared edge x + y = 9 halves the pixels with x + y = 8:
            // 127.5 truncated to 127, then 127 + 127.5 truncated to 254.
            if (x + y == 8)
                EXPECT_EQ(pixel(*dest, x, y), grey(254)) << x << ", " << y;
            else
                EXPECT_EQ(pixel(*dest, x, y), white) << x << ", " << y;
        }
    }
    // The outer border covers half a pixel (a quarter in the corners): 127.5
    // and 63.75, truncated.
    EXPECT_EQ(pixel(*dest, 4, 0), grey(127));
    EXPECT_EQ(pixel(*dest, 0, 4), grey(127));
    EXPECT_EQ(pixel(*dest, 8, 3), grey(127));
    EXPECT_EQ(pixel(*dest, 3, 8), grey(127));
    EXPECT_EQ(pixel(*dest, 0, 0), grey(63));
    EXPECT_EQ(pixel(*dest, 8, 8), grey(63));
    EXPECT_EQ(pixel(*dest, 9, 9), 0u);
}

TEST(FillTexturedTriangle, FootprintsAverageTheTexelsTheyCover)
{
    // A 2 × 1 picture, black and white, shrunk onto one pixel: the average.
    auto dest = solid(1, 1, 0);
    auto texture = solid(2, 1, white);
    texture->Pixels()[0] = 0xFF000000u;
    fill_textured_triangle(*dest, *texture, TexturedPoint{0, 0, 0, 0}, TexturedPoint{1, 0, 1, 0},
                           TexturedPoint{0, 1, 0, 1});
    fill_textured_triangle(*dest, *texture, TexturedPoint{1, 0, 1, 0}, TexturedPoint{1, 1, 1, 1},
                           TexturedPoint{0, 1, 0, 1});
    // Each half pixel averages alpha 255 and colour 127.5 and adds half of
    // it, truncated one by one: alpha 127 then 254, colour 63 then 126.
    EXPECT_EQ(pixel(*dest, 0, 0), view_test::argb(254, 126, 126, 126));
}

TEST(FillTexturedTriangle, OnlyThePartInsideThePictureIsFilled)
{
    auto texture = solid(4, 4, white);
    // Wholly outside 0..1: nothing.
    auto dest = solid(8, 4, 0);
    fill_textured_triangle(*dest, *texture, TexturedPoint{0, 0, 1.5f, 0}, TexturedPoint{8, 0, 2, 0},
                           TexturedPoint{0, 4, 1.5f, 1});
    EXPECT_TRUE(untouched(*dest));
    fill_textured_triangle(*dest, *texture, TexturedPoint{0, 0, 0, -2}, TexturedPoint{8, 0, 1, -2},
                           TexturedPoint{0, 4, 0, -0.1f});
    EXPECT_TRUE(untouched(*dest));

    // u runs from -1 at x = 0 to 1 at x = 8: the cut at u = 0 falls at x = 4,
    // where the new corners are placed.
    TexturedPoint p0{0, 0, -1, 0}, p1{8, 0, 1, 0}, p2{8, 4, 1, 1}, p3{0, 4, -1, 1};
    fill_textured_triangle(*dest, *texture, p0, p1, p3);
    fill_textured_triangle(*dest, *texture, p1, p2, p3);
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            if (x < 4) {
                EXPECT_EQ(pixel(*dest, x, y), 0u) << x << ", " << y;
            } else {
                // Filled; pixels on the shared diagonal may lose a little to
                // the two truncations.
                const std::uint32_t p = pixel(*dest, x, y);
                EXPECT_GE(p >> 24, 253u) << x << ", " << y;
                EXPECT_EQ(p & 0xFFFFFFu, (p >> 24) * 0x010101u) << x << ", " << y;
            }
        }
    }
}

TEST(FillTexturedTriangle, SliverThinnerThanATenthOfAPixelMakesNoTriangle)
{
    // Inside u ≥ 0 lies only the strip x ≥ 9.95: its corners merge with their
    // neighbours and fewer than three points are left.
    auto dest = solid(12, 6, 0);
    auto texture = solid(4, 4, white);
    const float slope = 1 / 10.05f;
    fill_textured_triangle(*dest, *texture, TexturedPoint{0, 0, -9.95f * slope, 0},
                           TexturedPoint{10, 0, 0.05f * slope, 0}, TexturedPoint{10, 5, 0.05f * slope, 0.5f});
    EXPECT_TRUE(untouched(*dest));
}

TEST(FillTriangleCoverage, DegenerateTrianglesAddNothing)
{
    auto dest = solid(4, 4, 0);
    auto texture = solid(2, 2, white);
    // All three corners on one line, and a mapping without texture area.
    fill_triangle_coverage(*dest, *texture, TexturedPoint{0, 0, 0, 0}, TexturedPoint{2, 2, 1, 0},
                           TexturedPoint{4, 4, 0, 1});
    fill_triangle_coverage(*dest, *texture, TexturedPoint{0, 0, 0.5f, 0.5f}, TexturedPoint{4, 0, 0.5f, 0.5f},
                           TexturedPoint{0, 4, 0.5f, 0.5f});
    EXPECT_TRUE(untouched(*dest));
}

} // namespace coverage_fill_test
