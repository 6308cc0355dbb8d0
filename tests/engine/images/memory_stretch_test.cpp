// The memory image's stretched blit: the clip-and-map of the rectangles,
// the quick and smooth stretches worked by hand, and a seeded sweep of
// shrinking and enlarging that must read only the source window and write
// only inside the clip.
#include "engine/images/BlitHelpers.h"
#include "engine/images/MemoryImage.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace memory_stretch_test {

namespace {

using images_test::MakeImage;
using images_test::Picture;
using images_test::PictureMaker;
using images_test::PixelsOf;
using Vivra::BasicImageServices;
using Vivra::Color;
using Vivra::DoubleRect;
using Vivra::IntRect;
using Vivra::MemoryImage;

class MemoryStretchTest : public ::testing::Test {
protected:
    BasicImageServices services;

    std::unique_ptr<MemoryImage> Filled(int32_t w, int32_t h, uint32_t argb)
    {
        return MakeImage(services, PictureMaker::Solid(w, h, argb));
    }
    std::unique_ptr<MemoryImage> Exact(const Picture& p) { return images_test::MakeExactImage(services, p); }
};

struct MapCase {
    const char* what;
    IntRect dest, source, clip;
    bool mirrored;
    bool answer;
    DoubleRect srcF;
    IntRect destI;
};

const MapCase kMapCases[] = {
    {"right half", {0, 0, 100, 100}, {0, 0, 50, 50}, {50, 0, 50, 100}, false, true, {25, 0, 25, 50}, {50, 0, 50, 100}},
    {"right half mirrored", {0, 0, 100, 100}, {0, 0, 50, 50}, {50, 0, 50, 100}, true, true, {0, 0, 25, 50},
     {50, 0, 50, 100}},
    // Cut on every side: destI {10, 20, 30, 40}; sx = 2, sy = 0.5.
    {"cut all round", {5, 10, 40, 80}, {7, 3, 80, 40}, {10, 20, 30, 40}, false, true, {17, 8, 60, 20},
     {10, 20, 30, 40}},
    // Mirrored: the 5 columns cut on the right are taken from the left.
    {"cut all round mirrored", {5, 10, 40, 80}, {7, 3, 80, 40}, {10, 20, 30, 40}, true, true, {17, 8, 60, 20},
     {10, 20, 30, 40}},
    {"mirrored cut right", {0, 0, 40, 10}, {0, 0, 20, 5}, {0, 0, 30, 10}, true, true, {5, 0, 15, 5}, {0, 0, 30, 10}},
    {"clip touching", {0, 0, 100, 100}, {0, 0, 50, 50}, {100, 0, 10, 100}, false, false, {}, {100, 0, 0, 100}},
    {"clip apart", {0, 0, 10, 10}, {0, 0, 5, 5}, {20, 20, 5, 5}, false, false, {}, {}},
    {"empty destination", {0, 0, 0, 10}, {0, 0, 5, 5}, {0, 0, 50, 50}, false, false, {}, {0, 0, 0, 10}},
};

TEST_F(MemoryStretchTest, MapsTheClippedDestinationOntoTheSource)
{
    for (const MapCase& c : kMapCases) {
        DoubleRect srcF;
        IntRect destI;
        const bool answer = c.mirrored ? Vivra::MapStretchRectsMirrored(c.source, c.clip, c.dest, srcF, destI)
                                       : Vivra::MapStretchRects(c.source, c.clip, c.dest, srcF, destI);
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(destI, c.destI) << c.what;
        if (c.answer) {
            EXPECT_DOUBLE_EQ(srcF.x, c.srcF.x) << c.what;
            EXPECT_DOUBLE_EQ(srcF.y, c.srcF.y) << c.what;
            EXPECT_DOUBLE_EQ(srcF.width, c.srcF.width) << c.what;
            EXPECT_DOUBLE_EQ(srcF.height, c.srcF.height) << c.what;
        }
    }
}

TEST_F(MemoryStretchTest, SmoothAtEqualSizeDarkensOpaquePixelsByOne)
{
    // S equals the channel and a = 255: ⌊S × 255 / 256⌋ + ⌊d / 256⌋, so 255
    // becomes 254, 128 becomes 127, 0 stays 0; alpha 255.
    const Picture p{3, 2, {0xFFFF8000, 0xFF00FF80, 0xFF80FF00, 0xFF000000, 0xFFFFFFFF, 0xFF0180FF}};
    const uint32_t want[6] = {0xFFFE7F00, 0xFF00FE7F, 0xFF7FFE00, 0xFF000000, 0xFFFEFEFE, 0xFF007FFE};
    auto src = MakeImage(services, p);
    for (uint32_t under : {0x00000000u, 0xFF00FF00u, 0x80123456u}) {
        auto dest = Filled(6, 5, under);
        dest->StretchBlit(src.get(), IntRect(2, 1, 3, 2), IntRect(0, 0, 3, 2), IntRect(0, 0, 6, 5), Color(1, 2, 3, 4),
                          1, false);
        EXPECT_TRUE(src->drawn);
        std::vector<uint32_t> expected(30, under);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                expected[size_t((y + 1) * 6 + x + 2)] = want[y * 3 + x];
        EXPECT_EQ(PixelsOf(*dest), expected) << std::hex << under;
    }
}

TEST_F(MemoryStretchTest, SmoothEnlargesOnePixelToSixteenEqualOnes)
{
    auto src = MakeImage(services, PictureMaker::Solid(1, 1, 0xFF804020));
    auto dest = Filled(4, 4, 0x11223344);
    dest->StretchBlit(src.get(), IntRect(0, 0, 4, 4), IntRect(0, 0, 1, 1), IntRect(0, 0, 4, 4), Color::White, 0,
                      false);
    // 0x80 → 127, 0x40 → 63, 0x20 → 31 (as at equal size).
    EXPECT_EQ(PixelsOf(*dest), std::vector<uint32_t>(16, 0xFF7F3F1Fu));
}

TEST_F(MemoryStretchTest, SmoothAlphaZeroLeavesAndFullAlphaReplaces)
{
    const Picture p{2, 1, {0x00FFFFFF, 0xFFC86432}};
    auto src = MakeImage(services, p);
    auto dest = Filled(2, 1, 0x80123456);
    dest->StretchBlit(src.get(), IntRect(0, 0, 2, 1), IntRect(0, 0, 2, 1), IntRect(0, 0, 2, 1), Color::White, 0,
                      false);
    // 200 → 199, 100 → 99, 50 → 49, whatever the destination held.
    EXPECT_EQ(PixelsOf(*dest), (std::vector<uint32_t>{0x80123456, 0xFFC76331}));
}

TEST_F(MemoryStretchTest, SmoothEnlargingReadsNoColumnPastTheWindow)
{
    // Ten pixels, the last one its allocation's last word, enlarged to 11:
    // step 9/10, so output column 10 samples source column 9 alone.
    Picture p = PictureMaker::Solid(10, 1, 0);
    for (int32_t x = 0; x < 10; ++x)
        p.at(x, 0) = 0xFF000000u | uint32_t(x * 25) << 16;
    auto src = Exact(p);
    auto dest = Filled(11, 1, 0);
    dest->StretchBlit(src.get(), IntRect(0, 0, 11, 1), IntRect(0, 0, 10, 1), IntRect(0, 0, 11, 1), Color::White, 0,
                      false);
    // Column 0 samples source 0 alone; column 10 source 9: 225 → ⌊225 × 255 / 256⌋ = 224.
    EXPECT_EQ(dest->Pixels()[0], 0xFF000000u);
    EXPECT_EQ(dest->Pixels()[10], 0xFFE00000u);
    // Column 5: pos 4.5, f = ⌊0.5 × 257⌋ = 128: 100 × 128 + 125 × 129 = 28925,
    // × 256 >> 16 = 112, then ⌊112 × 255 / 256⌋ = 111.
    EXPECT_EQ(dest->Pixels()[5], 0xFF6F0000u);
    for (int32_t x = 1; x < 11; ++x)
        EXPECT_GE(dest->Pixels()[x], dest->Pixels()[x - 1]) << x;
}

TEST_F(MemoryStretchTest, QuickStretchSamplesNearestWithTheWhiteBlend)
{
    // Opaque over opaque: w = 255, so a channel c becomes ⌊(d + 255·c)/256⌋:
    // 128 → 127 over 0.
    const Picture p{2, 1, {0xFF800000, 0xFF000080}};
    auto src = MakeImage(services, p);
    auto dest = Filled(4, 1, 0xFF000000);
    dest->StretchBlit(src.get(), IntRect(0, 0, 4, 1), IntRect(0, 0, 2, 1), IntRect(0, 0, 4, 1), Color::White, 1,
                      true);
    EXPECT_EQ(PixelsOf(*dest), (std::vector<uint32_t>{0xFF7F0000, 0xFF7F0000, 0xFF00007F, 0xFF00007F}));

    // The blit's white path: sa = 128 over (1, 200, 3) gives (1, 101, 1).
    auto half = MakeImage(services, PictureMaker::Solid(1, 1, 0x80010301));
    auto under = Filled(3, 1, 0xFF01C803);
    under->StretchBlit(half.get(), IntRect(0, 0, 3, 1), IntRect(0, 0, 1, 1), IntRect(0, 0, 3, 1), Color::White, 0,
                       true);
    EXPECT_EQ(PixelsOf(*under), std::vector<uint32_t>(3, 0xFF016501u));
}

TEST_F(MemoryStretchTest, QuickStretchDrawsOnlyWithOpaqueWhite)
{
    auto src = MakeImage(services, PictureMaker::Solid(2, 2, 0xFFFFFFFF));
    for (const Color c : {Color(255, 255, 255, 254), Color(0, 0, 0, 255), Color(255, 255, 254)}) {
        auto dest = Filled(4, 4, 0x12345678);
        const int32_t before = dest->changeCount;
        dest->StretchBlit(src.get(), IntRect(0, 0, 4, 4), IntRect(0, 0, 2, 2), IntRect(0, 0, 4, 4), c, 0, true);
        EXPECT_EQ(PixelsOf(*dest), std::vector<uint32_t>(16, 0x12345678u));
        EXPECT_EQ(dest->changeCount, before + 1);
    }
    // A colour beyond 255 is clamped to white first, and draws.
    auto dest = Filled(4, 4, 0x12345678);
    dest->StretchBlit(src.get(), IntRect(0, 0, 4, 4), IntRect(0, 0, 2, 2), IntRect(0, 0, 4, 4),
                      Color(300, 256, 999, 1000), 0, true);
    EXPECT_EQ(dest->Pixels()[5], 0xFFFEFEFEu);
}

TEST_F(MemoryStretchTest, EntryChecks)
{
    auto src = MakeImage(services, PictureMaker::Solid(4, 4, 0xFFFFFFFF));
    auto dest = Filled(8, 8, 0x12345678);
    const int32_t before = dest->changeCount;
    Vivra::Image plain;
    for (bool quick : {false, true}) {
        // A source rectangle outside its image; a clip outside the image; an
        // empty destination rectangle.
        dest->StretchBlit(src.get(), IntRect(0, 0, 8, 8), IntRect(2, 2, 4, 4), IntRect(0, 0, 8, 8), Color::White, 0,
                          quick);
        dest->StretchBlit(src.get(), IntRect(0, 0, 8, 8), IntRect(0, 0, 4, 4), IntRect(8, 0, 8, 8), Color::White, 0,
                          quick);
        dest->StretchBlit(src.get(), IntRect(0, 0, 0, 8), IntRect(0, 0, 4, 4), IntRect(0, 0, 8, 8), Color::White, 0,
                          quick);
        dest->StretchBlit(nullptr, IntRect(0, 0, 8, 8), IntRect(0, 0, 4, 4), IntRect(0, 0, 8, 8), Color::White, 0,
                          quick);
        // destI outside the image, given directly.
        dest->SmoothStretchBlit(src.get(), IntRect(6, 6, 4, 4), DoubleRect(0, 0, 4, 4), Color::White, 0);
        dest->QuickStretchBlit(src.get(), IntRect(-1, 0, 4, 4), DoubleRect(0, 0, 4, 4), Color::White, 0);
    }
    EXPECT_EQ(dest->changeCount, before);
    // The smooth stretch of a source that is not a memory image returns at
    // once; the quick one gives the notice.
    dest->StretchBlit(&plain, IntRect(0, 0, 8, 8), IntRect(0, 0, 0, 0), IntRect(0, 0, 8, 8), Color::White, 0, false);
    EXPECT_EQ(dest->changeCount, before);
    dest->QuickStretchBlit(&plain, IntRect(0, 0, 8, 8), DoubleRect(0, 0, 4, 4), Color::White, 0);
    EXPECT_EQ(dest->changeCount, before + 1);
    EXPECT_EQ(PixelsOf(*dest), std::vector<uint32_t>(64, 0x12345678u));
    // srcF that is not finite, or past any image, gives no window.
    const double nan = std::nan("");
    dest->SmoothStretchBlit(src.get(), IntRect(0, 0, 4, 4), DoubleRect(nan, 0, 4, 4), Color::White, 0);
    dest->SmoothStretchBlit(src.get(), IntRect(0, 0, 4, 4), DoubleRect(1e300, 0, 4, 4), Color::White, 0);
    EXPECT_EQ(PixelsOf(*dest), std::vector<uint32_t>(64, 0x12345678u));
}

TEST_F(MemoryStretchTest, PaletteSourceSmoothStretchesAsItsPixels)
{
    PictureMaker maker;
    const Picture p = maker.Sprite(9, 7);
    auto direct = MakeImage(services, p);
    auto paletted = MakeImage(services, p);
    ASSERT_TRUE(paletted->Palettize());
    auto a = Filled(30, 20, 0xFF336699);
    auto b = Filled(30, 20, 0xFF336699);
    a->StretchBlit(direct.get(), IntRect(1, 2, 25, 13), IntRect(1, 1, 8, 6), IntRect(0, 0, 30, 20), Color::White, 0,
                   false);
    b->StretchBlit(paletted.get(), IntRect(1, 2, 25, 13), IntRect(1, 1, 8, 6), IntRect(0, 0, 30, 20), Color::White, 0,
                   false);
    EXPECT_EQ(PixelsOf(*a), PixelsOf(*b));
    EXPECT_NE(PixelsOf(*a), PixelsOf(*Filled(30, 20, 0xFF336699)));
}

// Seeded stretches from ×0.37 to ×11, windows at the source's right and
// bottom edges (the source's last pixel its allocation's last word), clips
// cutting any side. Pixels outside the source rectangle are opaque red and
// those inside have no red, so a sample taken outside shows as red; pixels
// outside the clip must stay as they were.
TEST_F(MemoryStretchTest, SeededStretchesReadOnlyTheWindowAndWriteOnlyTheClip)
{
    PictureMaker maker(4242);
    int drawn = 0;
    for (int i = 0; i < 600; ++i) {
        const int32_t sw = 1 + int32_t(maker.Next() % 20), sh = 1 + int32_t(maker.Next() % 20);
        const int32_t rw = 1 + int32_t(maker.Next() % uint32_t(sw)), rh = 1 + int32_t(maker.Next() % uint32_t(sh));
        // Mostly at the right and bottom edges.
        const bool atEdge = maker.Next() % 4 != 0;
        const int32_t rx = atEdge ? sw - rw : int32_t(maker.Next() % uint32_t(sw - rw + 1));
        const int32_t ry = atEdge ? sh - rh : int32_t(maker.Next() % uint32_t(sh - rh + 1));
        Picture p = PictureMaker::Solid(sw, sh, 0xFFFF0000);
        for (int32_t y = ry; y < ry + rh; ++y)
            for (int32_t x = rx; x < rx + rw; ++x) {
                // One draw per statement: the order of a call's arguments or
                // of an operator's operands is the compiler's to choose.
                const uint32_t alpha = maker.Next() % 3 == 0 ? maker.TranslucentAlpha() << 24 : 0xFF000000u;
                p.at(x, y) = alpha | (maker.Colour() & 0x00FFFFu);
            }
        auto src = Exact(p);
        if (maker.Next() % 3 == 0)
            src->Palettize();

        const double fx = 0.37 + double(maker.Next() % 1064) / 100.0;  // ×0.37 … ×11
        const double fy = 0.37 + double(maker.Next() % 1064) / 100.0;
        const int32_t dw = std::max(1, int32_t(rw * fx)), dh = std::max(1, int32_t(rh * fy));
        const int32_t W = 48, H = 40;
        // Drawn last to first, the order in which the sweep's cases were
        // first chosen.
        const int32_t dy = int32_t(maker.Next() % 30) - 10;
        const int32_t dx = int32_t(maker.Next() % 40) - 12;
        const IntRect destRect(dx, dy, dw, dh);
        const int32_t ch = int32_t(maker.Next() % 50);
        const int32_t cw = int32_t(maker.Next() % 60);
        const int32_t cy = int32_t(maker.Next() % 50) - 10;
        const int32_t cx = int32_t(maker.Next() % 60) - 10;
        const IntRect clip(cx, cy, cw, ch);
        const bool quick = maker.Next() % 2 == 0;
        auto dest = Filled(W, H, 0x00000000);
        dest->StretchBlit(src.get(), destRect, IntRect(rx, ry, rw, rh), clip, Color::White, 0, quick);

        const IntRect inside = destRect.Intersection(clip).Intersection(IntRect(0, 0, W, H));
        const uint32_t* px = dest->Pixels();
        bool any = false;
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                const uint32_t d = px[y * W + x];
                const bool in = x >= inside.x && x < inside.x + inside.width && y >= inside.y &&
                                y < inside.y + inside.height;
                if (!in) {
                    ASSERT_EQ(d, 0u) << "case " << i << " at " << x << "," << y;
                } else {
                    // A full-weight red sample gives well over 2.
                    ASSERT_LE((d >> 16) & 0xFFu, 2u) << "case " << i << " at " << x << "," << y;
                    any = any || d != 0;
                }
            }
        }
        drawn += any;
    }
    EXPECT_GT(drawn, 200);  // the sweep is not vacuous
}

} // namespace

} // namespace memory_stretch_test
