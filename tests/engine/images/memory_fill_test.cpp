// The memory image's fills, coverage spans and lines. Expected pixels are
// worked out by hand from the blending rules; the arithmetic is in comments.
#include "engine/images/MemoryImage.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace memory_fill_test {

namespace {

using images_test::PixelsOf;
using Vivra::BasicImageServices;
using Vivra::Color;
using Vivra::IntRect;
using Vivra::MemoryImage;
using Vivra::Span;

using Point = std::pair<int32_t, int32_t>;

class MemoryFillTest : public ::testing::Test {
protected:
    BasicImageServices services;

    std::unique_ptr<MemoryImage> Filled(int32_t w, int32_t h, uint32_t argb)
    {
        return images_test::MakeImage(services, images_test::PictureMaker::Solid(w, h, argb));
    }

    // Every pixel that differs from background, by (x, y).
    static std::map<Point, uint32_t> Changed(MemoryImage& image, uint32_t background)
    {
        std::map<Point, uint32_t> out;
        const uint32_t* px = image.Pixels();
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x)
                if (px[y * image.Width() + x] != background)
                    out[{x, y}] = px[y * image.Width() + x];
        return out;
    }

    static std::map<Point, uint32_t> All(const std::vector<Point>& points, uint32_t value)
    {
        std::map<Point, uint32_t> out;
        for (const Point& p : points)
            out[p] = value;
        return out;
    }

    static void ExpectGuard(MemoryImage& image)
    {
        EXPECT_EQ(image.pixels[image.PixelCount()], MemoryImage::kGuardWord);
    }
};

TEST_F(MemoryFillTest, FillRectBlendsTranslucentColours)
{
    // (200, 100, 50, 128) over alpha 0: q = 255·128/255 = 128, A = 128,
    // w = 255·128/128 = 255; red (0 + 200·255)/256 = 199, green 25500/256 = 99,
    // blue 12750/256 = 49. Over opaque black: A = 255, w = 128; 100, 50, 25.
    // Over alpha 100: q = 155·128/255 = 77, A = 177, w = 32640/177 = 184;
    // red (16·72 + 200·184)/256 = 148, green (32·72 + 100·184)/256 = 80,
    // blue (48·72 + 50·184)/256 = 49 (one floor, unlike the blits' blue).
    struct Case {
        uint32_t under;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x00000000, 0x80C76331},
        {0xFF000000, 0xFF643219},
        {0x64102030, 0xB1945031},
    };
    for (const Case& c : cases) {
        for (int32_t mode : {0, 1}) {  // an additive fill is a normal one
            auto image = Filled(3, 2, c.under);
            image->FillRect(IntRect(1, 0, 2, 2), Color(200, 100, 50, 128), mode);
            const std::vector<uint32_t> expected = {c.under, c.expected, c.expected,
                                                    c.under, c.expected, c.expected};
            EXPECT_EQ(PixelsOf(*image), expected) << std::hex << c.under << " mode " << mode;
        }
    }
}

TEST_F(MemoryFillTest, FillRectOpaqueAlphaZeroAndNotice)
{
    auto image = Filled(4, 3, 0x11223344);
    const int32_t before = image->changeCount;
    image->FillRect(IntRect(1, 1, 2, 1), Color(1, 2, 3), 0);
    EXPECT_EQ(Changed(*image, 0x11223344), All({{1, 1}, {2, 1}}, 0xFF010203));
    EXPECT_EQ(image->changeCount, before + 1);

    image->FillRect(IntRect(0, 0, 4, 3), Color(9, 9, 9, 0), 0);  // alpha 0 leaves every pixel
    EXPECT_EQ(Changed(*image, 0x11223344), All({{1, 1}, {2, 1}}, 0xFF010203));
}

TEST_F(MemoryFillTest, FillRectCutsToTheImage)
{
    const IntRect rects[] = {
        {-2, -2, 4, 3}, {3, 2, 100, 100}, {-5, 1, 100, 1}, {INT32_MAX - 1, 0, 10, 10},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {10, 10, 2, 2}, {1, 1, -3, 2},
    };
    const std::map<Point, uint32_t> expected[] = {
        All({{0, 0}, {1, 0}}, 0xFFFFFFFF),
        All({{3, 2}}, 0xFFFFFFFF),
        All({{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 0xFFFFFFFF),
        {},
        {},
        {},
        {},
    };
    for (size_t i = 0; i < std::size(rects); ++i) {
        auto image = Filled(4, 3, 0);
        image->FillRect(rects[i], Color::White, 0);
        EXPECT_EQ(Changed(*image, 0), expected[i]) << "case " << i;
        ExpectGuard(*image);
    }
}

TEST_F(MemoryFillTest, SpansMeetTheirOwnCoverageBytes)
{
    // Coverage origin (1, 2), rows of 8 bytes: the span in row 3 from column
    // 2 reads bytes 9, 10, 11, 12.
    std::vector<uint8_t> coverage(24, 0xEE);
    coverage[9] = 255;   // e = 128·256 >> 8 = 128
    coverage[10] = 0;    // e = 128 >> 8 = 0: the pixel stays
    coverage[11] = 127;  // e = 128·128 >> 8 = 64
    coverage[12] = 255;
    // e = 64 over opaque black: w = 64; 200·64/256 = 50, 25, 12.
    const Span spans[] = {{3, 2, 4}, {0, 0, 0}, {1, 0, -4}};
    auto image = Filled(8, 5, 0xFF000000);
    image->FillSpansWithCoverage(spans, 3, Color(200, 100, 50, 128), 0, coverage.data(), coverage.size(), 1, 2, 8);
    const std::map<Point, uint32_t> expected = {
        {{2, 3}, 0xFF643219}, {{4, 3}, 0xFF32190C}, {{5, 3}, 0xFF643219}};
    EXPECT_EQ(Changed(*image, 0xFF000000), expected);

    // Over alpha 0 the weight is 255 whatever e is; the alpha becomes e.
    auto clear = Filled(8, 5, 0);
    clear->FillSpansWithCoverage(spans, 1, Color(200, 100, 50, 128), 0, coverage.data(), coverage.size(), 1, 2, 8);
    EXPECT_EQ(Changed(*clear, 0),
              (std::map<Point, uint32_t>{{{2, 3}, 0x80C76331}, {{4, 3}, 0x40C76331}, {{5, 3}, 0x80C76331}}));
}

TEST_F(MemoryFillTest, SpansAreCutToTheImageAndTheirCoverage)
{
    std::vector<uint8_t> coverage(11, 255);  // origin (0, 0), rows of 4, one byte short
    const Span spans[] = {
        {0, -2, 4},        // columns 0, 1 drawn, reading bytes 0, 1
        {1, 3, 10},        // column 3 only
        {-1, 0, 4},        // row above the image
        {3, 0, 4},         // row below
        {2, 2, 3},         // columns 2, 3: bytes 10, 11, past the buffer: skipped
        {0, INT32_MAX, 5}, // far right, no overflow
    };
    auto image = Filled(4, 3, 0xFF000000);
    image->FillSpansWithCoverage(spans, int32_t(std::size(spans)), Color(10, 20, 30), 0, coverage.data(),
                                 coverage.size(), 0, 0, 4);
    // e = 255 over opaque black: (c · 255)/256.
    EXPECT_EQ(Changed(*image, 0xFF000000), All({{0, 0}, {1, 0}, {3, 1}}, 0xFF09131D));
    ExpectGuard(*image);

    // The same spans read from a coverage map whose origin lies elsewhere:
    // every span's bytes are before the buffer.
    auto other = Filled(4, 3, 0xFF000000);
    other->FillSpansWithCoverage(spans, int32_t(std::size(spans)), Color(10, 20, 30), 0, coverage.data(),
                                 coverage.size(), 0, 5, INT32_MAX);
    EXPECT_TRUE(Changed(*other, 0xFF000000).empty());
    other->FillSpansWithCoverage(spans, 2, Color(10, 20, 30), 0, nullptr, 100, 0, 0, 4);
    EXPECT_TRUE(Changed(*other, 0xFF000000).empty());
}

TEST_F(MemoryFillTest, AxisLinesAreRectangleFills)
{
    // (3.7, 5.2)-(10.2, 5.2): x from 3 to 10, row 5, the colour as packed.
    auto image = Filled(12, 8, 0);
    image->DrawLine(3.7, 5.2, 10.2, 5.2, Color(1, 2, 3), 0);
    std::vector<Point> row;
    for (int32_t x = 3; x <= 10; ++x)
        row.push_back({x, 5});
    EXPECT_EQ(Changed(*image, 0), All(row, 0xFF010203));

    auto column = Filled(12, 8, 0);
    column->DrawLineSmooth(2.9, 6.5, 2.9, 4.0, Color(1, 2, 3), 1);  // mode 1 is a fill too
    EXPECT_EQ(Changed(*column, 0), All({{2, 4}, {2, 5}, {2, 6}}, 0xFF010203));

    // A row mostly outside is cut by the fill.
    auto cut = Filled(4, 3, 0);
    cut->DrawLine(-1000.5, 1.0, 1e9, 1.0, Color(1, 2, 3), 0);
    EXPECT_EQ(Changed(*cut, 0), All({{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 0xFF010203));
}

TEST_F(MemoryFillTest, BresenhamPixels)
{
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        int32_t mode;
        std::vector<Point> pixels;
    };
    const Case cases[] = {
        // dx 6, dy 2: incr1 4, incr2 −8, err −2, 2, −6, −2, 2, −6, −2.
        {"x-major, both ends", 0, 0, 6, 2, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {"reversed ends", 6, 2, 0, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {"y-major", 0, 0, 2, 6, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}}},
        // |dx| = |dy| is stepped along y: from (2.5, 0) down, x 2, 1, then 0
        // < 0.5 leaves the box. Stepped along x it would start at (0, 2).
        {"tie goes to y", 0.5, 2.0, 2.5, 0.0, 0, {{2, 0}, {1, 1}}},
        // Normal: incr1 2, f = 0.75, err = (int)(1.5 − 2) = 0: y steps at x = 2.
        {"start fraction", 0, 0.75, 4, 1.75, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        // Additive: err = −2 without the fraction: y steps at x = 3.
        {"additive start", 0, 0.75, 4, 1.75, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
    };
    for (const Case& c : cases) {
        auto image = Filled(8, 8, 0xFF000000);
        image->DrawLine(c.x1, c.y1, c.x2, c.y2, Color::White, c.mode);
        // Opaque white: 255·255 + 127 >> 8 = 254 (normal); additive saturates.
        EXPECT_EQ(Changed(*image, 0xFF000000), All(c.pixels, c.mode == 0 ? 0xFFFEFEFE : 0xFFFFFFFF)) << c.what;
    }
}

TEST_F(MemoryFillTest, LinePixelValues)
{
    struct Case {
        const char* what;
        uint32_t under;
        Color color;
        int32_t mode;
        uint32_t expected;
    };
    const Case cases[] = {
        // red: c1 = (255·128 + 128) >> 8 = 128, c2 = (128·255 + 127) >> 8 = 127,
        // plus (255·128 + 127) >> 8 = 127: 254; green and blue 0 + 127.
        {"blended over white", 0xFFFFFFFF, Color(255, 0, 0, 128), 0, 0xFFFE7F7F},
        // Over alpha 0 the line still writes alpha 255: c2 alone.
        {"blended over nothing", 0x00000000, Color(255, 0, 0, 128), 0, 0xFF7F0000},
        // k = c·255/255; 192 + 100 and 192 + 200 saturate, 192 + 50 = 242.
        {"additive saturates", 0x80C0C0C0, Color(100, 200, 50), 1, 0xFFFFFFF2},
        // k = 100·128/255 = 50, 200·128/255 = 100, 50·128/255 = 25.
        {"additive translucent", 0x00102030, Color(100, 200, 50, 128), 1, 0xFF428449},
    };
    for (const Case& c : cases) {
        auto image = Filled(4, 4, c.under);
        image->DrawLine(0, 0, 3, 3, c.color, c.mode);
        EXPECT_EQ(Changed(*image, c.under), All({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, c.expected)) << c.what;
    }
}

TEST_F(MemoryFillTest, SmoothLine)
{
    // (0, 0)-(4, 2) in opaque white over black: x-major, adj = 32768, err 0.
    // Weights: (0,0) 255; (1,0) 127 with its companion (1,1) 128; (2,1) 255
    // (companion weight 0 skipped); (3,1) 127, (3,2) 128; end (4,2) 127.
    // Over opaque black, weight e gives 255·e/256: 254, 126, 127.
    auto image = Filled(6, 4, 0xFF000000);
    image->DrawLineSmooth(0, 0, 4, 2, Color::White, 0);
    const std::map<Point, uint32_t> expected = {
        {{0, 0}, 0xFFFEFEFE}, {{1, 0}, 0xFF7E7E7E}, {{1, 1}, 0xFF7F7F7F}, {{2, 1}, 0xFFFEFEFE},
        {{3, 1}, 0xFF7E7E7E}, {{3, 2}, 0xFF7F7F7F}, {{4, 2}, 0xFF7E7E7E}};
    EXPECT_EQ(Changed(*image, 0xFF000000), expected);
}

TEST_F(MemoryFillTest, SmoothLineInOnePixelDrawsItTwice)
{
    // err = 0.25 · 0.5 · 65536 = 8192, weight 255 − 32 = 223 both times.
    // First: w = 223, red 200·223/256 = 174, green 87, blue 43. Second:
    // red (174·33 + 44600)/256 = 196, green (87·33 + 22300)/256 = 98,
    // blue (43·33 + 11150)/256 = 49.
    auto image = Filled(5, 5, 0xFF000000);
    image->DrawLineSmooth(2.25, 3.5, 2.75, 3.25, Color(200, 100, 50), 0);
    EXPECT_EQ(Changed(*image, 0xFF000000), (std::map<Point, uint32_t>{{{2, 3}, 0xFFC46231}}));
}

TEST_F(MemoryFillTest, SmoothLineWithBackwardSlopeKeepsItsRow)
{
    // Integer rows equal while the exact y falls: the slope counts as 0, so
    // the line stays in row 3 and its companions in row 4.
    auto image = Filled(8, 6, 0xFF000000);
    image->DrawLineSmooth(0.5, 3.9, 6.5, 3.1, Color::White, 0);
    for (const auto& [point, value] : Changed(*image, 0xFF000000))
        EXPECT_TRUE(point.second == 3 || point.second == 4) << point.first << "," << point.second;
    for (int32_t x = 0; x <= 6; ++x)
        EXPECT_NE(image->Pixels()[3 * 8 + x], 0xFF000000u) << x;
}

TEST_F(MemoryFillTest, SlantedLineModesAndNotices)
{
    struct Case {
        bool smooth;
        int32_t mode;
        bool draws;
    };
    const Case cases[] = {{false, 0, true}, {false, 1, true}, {false, 2, false},
                          {true, 0, true},  {true, 1, false}, {true, 2, false}};
    for (const Case& c : cases) {
        auto image = Filled(6, 6, 0xFF000000);
        const int32_t before = image->changeCount;
        if (c.smooth)
            image->DrawLineSmooth(0, 0, 5, 3, Color::White, c.mode);
        else
            image->DrawLine(0, 0, 5, 3, Color::White, c.mode);
        EXPECT_EQ(!Changed(*image, 0xFF000000).empty(), c.draws) << c.smooth << " mode " << c.mode;
        EXPECT_EQ(image->changeCount, before + 1) << c.smooth << " mode " << c.mode;
    }
}

TEST_F(MemoryFillTest, SlantedLinesOutsideOrNotFiniteDrawNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double ends[][4] = {
        {-0.5, 0, 3, 3}, {0, 0, 4, 3}, {0, 0, 3, 3.01}, {0, -1, 3, 3}, {nan, 0, 3, 3},
        {0, 0, inf, 3},  {-inf, 1, 2, 2}, {1e300, 0, -1e300, 3},
    };
    for (const auto& e : ends) {
        for (int32_t mode : {0, 1}) {
            for (bool smooth : {false, true}) {
                auto image = Filled(4, 4, 0);
                if (smooth)
                    image->DrawLineSmooth(e[0], e[1], e[2], e[3], Color::White, mode);
                else
                    image->DrawLine(e[0], e[1], e[2], e[3], Color::White, mode);
                EXPECT_TRUE(Changed(*image, 0).empty()) << e[0] << "," << e[1] << " " << e[2] << "," << e[3];
                ExpectGuard(*image);
            }
        }
    }
    // The routines behind the slots check as well.
    auto image = Filled(4, 4, 0);
    image->NormalDrawLine(0, 0, 9, 2, Color::White);
    image->AdditiveDrawLine(0, 0, 9, 2, Color::White);
    image->NormalDrawLineSmooth(0, 0, 9, 2, Color::White);
    EXPECT_TRUE(Changed(*image, 0).empty());
}

TEST_F(MemoryFillTest, SmoothLineNeverLeavesTheImage)
{
    // Going left from (1.99, 0.99) to (0, 5): adj = 1.99/4.01 · 65536 and the
    // start error 0.99 · 0.99 · 65536 step x three times over a one-column
    // difference, to x = −1 from row 3 on. Those pixels (and the companions
    // left of column 0) are not drawn; in a 3-wide image they would land on
    // the row above.
    auto image = Filled(3, 6, 0xFF000000);
    image->DrawLineSmooth(1.99, 0.99, 0.0, 5.0, Color::White, 0);
    std::vector<Point> changed;
    for (const auto& [point, value] : Changed(*image, 0xFF000000))
        changed.push_back(point);
    EXPECT_EQ(changed, (std::vector<Point>{{0, 1}, {0, 2}, {0, 5}, {1, 0}}));
    ExpectGuard(*image);
}

} // namespace

} // namespace memory_fill_test
