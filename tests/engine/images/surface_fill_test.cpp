// Fills, lines and coverage spans drawn straight into surfaces of the five
// test layouts. Every expected value is worked out by hand from the packing
// rules of each form.
#include "surface_draw_support.h"

#include <set>
#include <utility>

namespace surface_fill_test {

using namespace dd_image_test;
using Vivra::Color;
using Vivra::IntRect;

namespace {

struct FillGolden {
    Layout layout;
    uint32_t white;       // opaque white
    uint32_t mid;         // opaque (0x80, 0x40, 0x20)
    uint32_t redHalf;     // red at alpha 128 over black
    uint32_t redOverWhite;  // red at alpha 128 over a white value with every bit set
};

// 16 bits: (c + 1) × M >> 8 and +0x80; 32 bits: c × M >> 8 and +0x7F; the
// 16-bit destination term rounds with + M.
const FillGolden kFills[] = {
    {k565, 0xFFFF, 0x79E3, 0x7800, 0xF3EF},
    {k555, 0x7FFF, 0x3CE3, 0x3C00, 0x79EF},
    {k888, 0x00FEFEFE, 0x007F3F1F, 0x007F0000, 0x00FE7F7F},
    {kBGR16, 0xFFFF, 0x19EF, 0x000F, 0x7BFE},
    {kBGR, 0x00FEFEFE, 0x001F3F7F, 0x0000007F, 0x007F7FFE},
};

} // namespace

TEST_F(SurfaceDrawTest, FillsPackEachLayoutWithItsOwnRounding)
{
    for (const FillGolden& g : kFills) {
        SCOPED_TRACE(g.layout.name);
        Start(g.layout);
        auto image = Canvas(4, 3);
        image->SurfaceFillRect(IntRect(0, 0, 2, 3), Color(255, 255, 255));
        image->SurfaceFillRect(IntRect(2, 0, 1, 1), Color(0x80, 0x40, 0x20));
        image->SurfaceFillRect(IntRect(2, 1, 1, 1), Color(255, 0, 0, 128));
        Poke(*image, 3, 2, g.layout.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu);
        image->SurfaceFillRect(IntRect(3, 2, 1, 1), Color(255, 0, 0, 128));
        const std::vector<uint32_t> v = Values(*image);
        EXPECT_EQ(v[0], g.white);
        EXPECT_EQ(v[4 + 1], g.white);
        EXPECT_EQ(v[2], g.mid);
        EXPECT_EQ(v[4 + 2], g.redHalf);
        // The bits outside red, green and blue come out 0.
        EXPECT_EQ(v[8 + 3], g.redOverWhite);
        EXPECT_EQ(v[3], 0u);
        EXPECT_EQ(v[8 + 2], 0u);
    }
}

TEST_F(SurfaceDrawTest, AdditiveFillSaturatesPerChannel)
{
    struct Case {
        Layout layout;
        uint32_t start;
        Color color;
        uint32_t expected;
    };
    // Addends (c × a / 255) >> (8 − bits): (100, 50, 25) gives 12, 12, 3 on
    // 5-6-5 and at alpha 128 6, 6, 1.
    const Case cases[] = {
        {k565, 0xFFFF, Color(255, 255, 255), 0xFFFF},
        {k565, 0x0000, Color(100, 50, 25), 0x6183},
        {k565, 0x0000, Color(100, 50, 25, 128), 0x30C1},
        {k565, 0xF800, Color(100, 50, 25), 0xF983},
        {k555, 0x0000, Color(100, 50, 25), 0x30C3},
        {kBGR16, 0x0000, Color(100, 50, 25), 0x198C},
        {k888, 0xFFF00010, Color(100, 50, 25), 0x00FF3229},
        {kBGR, 0x00000000, Color(100, 50, 25, 128), 0x000C1932},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        Start(c.layout);
        auto image = Canvas(2, 2);
        PokeAll(*image, c.start);
        image->SurfaceFillRectAdditive(IntRect(1, 1, 1, 1), c.color);
        const std::vector<uint32_t> v = Values(*image);
        EXPECT_EQ(v[3], c.expected);
        EXPECT_EQ(v[0], c.start);
    }
}

namespace {

using Pixel = std::pair<int32_t, int32_t>;

std::set<Pixel> Lit(const std::vector<uint32_t>& values, int32_t width)
{
    std::set<Pixel> lit;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != 0)
            lit.insert({int32_t(i % size_t(width)), int32_t(i / size_t(width))});
    return lit;
}

} // namespace

TEST_F(SurfaceDrawTest, LineWalksFromTheTruncatedStart)
{
    // x-major: 2 × 3 < 10; error −1 with the start's half pixel.
    const std::set<Pixel> expected{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2},
                                   {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}};
    for (const Layout& layout : kFiveLayouts) {
        SCOPED_TRACE(layout.name);
        Start(layout);
        auto image = Canvas(12, 5);
        image->SurfaceDrawLine(0.5, 0.5, 10.5, 3.5, Color(255, 255, 255));
        const std::vector<uint32_t> v = Values(*image);
        EXPECT_EQ(Lit(v, 12), expected);
        // (c × M + M / 2) >> 8: white is 0xF7DE on 5-6-5 and 254 at 32 bits.
        const uint32_t white = layout.bits == 32 ? 0x00FEFEFEu
                               : layout.green == 0x03E0 ? 0x7BDEu
                                                        : 0xF7DEu;
        EXPECT_EQ(v[0], white);
        // Swapped ends walk the same pixels.
        auto back = Canvas(12, 5);
        back->SurfaceDrawLine(10.5, 3.5, 0.5, 0.5, Color(255, 255, 255));
        EXPECT_EQ(Lit(Values(*back), 12), expected);
    }
}

TEST_F(SurfaceDrawTest, TranslucentLineRoundsWithHalfTheMask)
{
    Start(k565);
    {  // Images go before their display.
        auto image = Canvas(4, 4);
        PokeAll(*image, 0xFFFF);
        image->SurfaceDrawLine(0.0, 0.0, 3.0, 1.0, Color(255, 0, 0, 128));
        // Source 0x7800; destination terms 0x7800 + 0x3E0 + 0xF.
        EXPECT_EQ(At(*image, 0, 0), 0xF3EFu);
    }
    Start(k888);
    auto wide = Canvas(4, 4);
    wide->SurfaceDrawLine(0.0, 0.0, 3.0, 1.0, Color(255, 0, 0, 128));
    // (128 × 0xFF0000 + 0x7F8000) >> 8 is 0x7FFF80: 0x7F in red.
    EXPECT_EQ(At(*wide, 0, 0), 0x007F0000u);
}

TEST_F(SurfaceDrawTest, AdditiveLineStartsItsErrorPerWidth)
{
    // From (0.9, 0.9) the 16-bit form counts the start fraction (error 1),
    // the 32-bit one starts at −4 and steps later.
    const std::set<Pixel> with{{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2},
                               {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}};
    const std::set<Pixel> without{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1},
                                  {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}};
    for (const Layout& layout : kFiveLayouts) {
        SCOPED_TRACE(layout.name);
        Start(layout);
        auto image = Canvas(12, 5);
        image->SurfaceDrawLineAdditive(0.9, 0.9, 10.9, 3.9, Color(255, 255, 255));
        const std::vector<uint32_t> v = Values(*image);
        EXPECT_EQ(Lit(v, 12), layout.bits == 16 ? with : without);
        EXPECT_EQ(v[0], layout.bits == 16 ? (layout.red | layout.green | layout.blue) : 0x00FFFFFFu);
    }
}

TEST_F(SurfaceDrawTest, SmoothLineBlendsAndStaysInside)
{
    Start(k565);
    {  // Images go before their display.
        auto image = Canvas(8, 7);
        image->SurfaceDrawLineSmooth(1.5, 0.5, 0.2, 5.5, Color(255, 255, 255));
        std::vector<uint32_t> v = Values(*image);
        // Start weight 255 − (16384 >> 8) = 191 in the spread form.
        const auto at = [&](int x, int y) { return v[size_t(y) * 8 + size_t(x)]; };
        EXPECT_EQ(at(1, 0), 0xAD95u);
        // Weights 125 and 130 at row 1: main pixel and its companion on the left.
        EXPECT_EQ(at(1, 1), 0x73AEu);
        EXPECT_EQ(at(0, 1), 0x7BEFu);
        // From row 3 the line runs along column 0; nothing left of it.
        EXPECT_NE(at(0, 3), 0u);
        EXPECT_NE(at(0, 5), 0u);
        EXPECT_EQ(at(1, 3), 0u);
    }

    for (const Layout& layout : kFiveLayouts) {
        SCOPED_TRACE(layout.name);
        Start(layout);
        auto last = Canvas(8, 4);
        // Ends on the last row: no companion below it.
        last->SurfaceDrawLineSmooth(0.5, 2.5, 7.5, 3.5, Color(255, 255, 255));
        auto left = Canvas(8, 7);
        left->SurfaceDrawLineSmooth(1.5, 0.5, 0.2, 5.5, Color(255, 255, 255));
        Values(*last);
        Values(*left);
        auto start = Canvas(4, 4);
        start->SurfaceDrawLineSmooth(0.0, 0.0, 3.0, 2.0, Color(255, 255, 255));
        // Opaque white at full weight: 254 × 255 >> 8 = 253 per 8-bit channel.
        if (layout.bits == 32) {
            EXPECT_EQ(At(*start, 0, 0), 0x00FDFDFDu);
        }
    }
}

TEST_F(SurfaceDrawTest, CoverageSpansNeverReachFullAlpha)
{
    for (const Layout& layout : kFiveLayouts) {
        SCOPED_TRACE(layout.name);
        Start(layout);
        auto image = Canvas(4, 2);
        const uint8_t coverage[8] = {255, 0, 128, 255, 255, 255, 255, 255};
        const Vivra::Span spans[] = {{0, 0, 3}, {1, 1, 2}};
        image->SurfaceFillSpansWithCoverage(spans, 2, Color(255, 255, 255), coverage, sizeof coverage, 0, 0, 4);
        const std::vector<uint32_t> v = Values(*image);
        if (layout.bits == 32) {
            // P = 0xFEFEFE; α = 255: 0xFE × 255 >> 8 = 0xFD per channel.
            EXPECT_EQ(v[0], 0x00FDFDFDu);
            EXPECT_EQ(v[1], 0u);  // byte 0: α = 255 >> 8 = 0
            EXPECT_EQ(v[2], 0x007F7F7Fu);  // α = 129 × 255 >> 8 = 128
        } else if (layout.green == 0x07E0) {
            // P = 0xF7DE; per channel (P & M) × 255 >> 8: 0xE800, 0x7A0, 0x1D.
            EXPECT_EQ(v[0], 0xEFBDu);
            EXPECT_EQ(v[1], 0u);
        }
        EXPECT_EQ(v[4 + 0], 0u);
        EXPECT_NE(v[4 + 1], 0u);
        EXPECT_EQ(v[4 + 3], 0u);

        // A white destination under black keeps 1/256 of each channel: the
        // 8-bit and 5-bit channels round that down to 0.
        PokeAll(*image, 0xFFFFFFFFu);
        image->SurfaceFillSpansWithCoverage(spans, 1, Color(0, 0, 0), coverage, sizeof coverage, 0, 0, 4);
        EXPECT_EQ(At(*image, 0, 0), 0u);
    }
}

TEST_F(SurfaceDrawTest, OnlyTheSmoothLineAndSpansDrawIntoTheDisplayTarget)
{
    Start(k888);
    auto image = Canvas(4, 4);
    image->displayTarget = true;
    image->SurfaceFillRect(IntRect(0, 0, 4, 4), Color(255, 255, 255));
    image->SurfaceFillRectAdditive(IntRect(0, 0, 4, 4), Color(255, 255, 255));
    image->SurfaceDrawLine(0, 0, 3, 1, Color(255, 255, 255));
    image->SurfaceDrawLineAdditive(0, 0, 3, 1, Color(255, 255, 255));
    image->SurfaceDrawLineSmoothAdditive(0, 0, 3, 1, Color(255, 255, 255));
    image->displayTarget = false;
    EXPECT_EQ(Values(*image), std::vector<uint32_t>(16, 0u));
    image->displayTarget = true;
    image->SurfaceDrawLineSmooth(0, 0, 3, 1, Color(255, 255, 255));
    const uint8_t coverage[4] = {255, 255, 255, 255};
    const Vivra::Span span{3, 0, 4};
    image->SurfaceFillSpansWithCoverage(&span, 1, Color(255, 255, 255), coverage, 4, 0, 3, 4);
    image->displayTarget = false;
    EXPECT_EQ(At(*image, 0, 0), 0x00FDFDFDu);
    EXPECT_EQ(At(*image, 2, 3), 0x00FDFDFDu);
}

TEST_F(SurfaceDrawTest, UnsupportedSurfacesAreLeftAlone)
{
    Start(k888);
    auto image = Adopted24(4, 4);
    ASSERT_NE(image->surface, nullptr);
    image->SurfaceFillRect(IntRect(0, 0, 4, 4), Color(255, 255, 255));
    image->SurfaceDrawLineSmooth(0, 0, 3, 1, Color(255, 255, 255));
    ASSERT_TRUE(image->LockSurface());
    const auto* first = static_cast<const uint8_t*>(image->lockedDesc.lpSurface);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(first[i], 0) << i;
    image->UnlockSurface();
}

} // namespace surface_fill_test
