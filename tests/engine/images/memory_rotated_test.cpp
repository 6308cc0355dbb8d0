// The memory image's rotated blit: the span limits at whole-number
// positions, the turn direction, the normal and additive arithmetic worked
// by hand, and wild positions, centres and angles.
#include "engine/images/BlitHelpers.h"
#include "engine/images/MemoryImage.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace memory_rotated_test {

namespace {

using images_test::MakeImage;
using images_test::Picture;
using images_test::PictureMaker;
using images_test::PixelsOf;
using Vivra::BasicImageServices;
using Vivra::Color;
using Vivra::IntRect;
using Vivra::MemoryImage;

constexpr double kPi = 3.14159265358979323846;

class MemoryRotatedTest : public ::testing::Test {
protected:
    BasicImageServices services;

    std::unique_ptr<MemoryImage> Filled(int32_t w, int32_t h, uint32_t argb)
    {
        return MakeImage(services, PictureMaker::Solid(w, h, argb));
    }
    std::unique_ptr<MemoryImage> Exact(const Picture& p) { return images_test::MakeExactImage(services, p); }
};

// An opaque pixel at a whole-number source position has A = 254 (weight
// 65534 × 255 >> 16): each channel becomes ⌊v × 254 / 256⌋, alpha 255.
uint32_t Darkened(uint32_t p)
{
    auto ch = [&](int shift) { return (((p >> shift) & 0xFFu) * 254u / 256u) << shift; };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

TEST_F(MemoryRotatedTest, BlitAtLeavesOutFirstColumnLastColumnAndLastRow)
{
    Picture p = PictureMaker::Solid(6, 5, 0);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            p.at(x, y) = 0xFF000000u | uint32_t(x * 40 + 15) << 16 | uint32_t(y * 60) << 8 | 0xFFu;
    // 255 → 253 by hand: ⌊255 × 254 / 256⌋ = ⌊253.0⌋.
    ASSERT_EQ(Darkened(0xFFFFFFFF), 0xFFFDFDFDu);
    auto src = MakeImage(services, p);
    for (uint32_t under : {0x00000000u, 0xFF204060u}) {
        auto dest = Filled(24, 20, under);
        dest->BlitAt(src.get(), 10.0f, 10.0f, IntRect(0, 0, 6, 5), IntRect(0, 0, 24, 20), Color::White, 0);
        for (int32_t y = 0; y < 20; ++y) {
            for (int32_t x = 0; x < 24; ++x) {
                const bool drawn = x >= 11 && x <= 14 && y >= 10 && y <= 13;
                const uint32_t expected = drawn ? Darkened(p.at(x - 10, y - 10)) : under;
                EXPECT_EQ(dest->Pixels()[y * 24 + x], expected) << x << "," << y << " over " << under;
            }
        }
    }
}

TEST_F(MemoryRotatedTest, QuarterTurnAboutTheCentrePutsTheTopEdgeOnTheLeft)
{
    // Rows 0-1 red, below them columns 0-1 green and the rest blue.
    Picture p = PictureMaker::Solid(5, 5, 0);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            p.at(x, y) = y <= 1 ? 0xFFFF0000u : x <= 1 ? 0xFF00FF00u : 0xFF0000FFu;
    auto src = MakeImage(services, p);
    auto dest = Filled(30, 30, 0);
    dest->BlitRotated(src.get(), 10.0f, 10.0f, IntRect(0, 0, 5, 5), IntRect(0, 0, 30, 30), Color::White, 0,
                      kPi / 2, 2.5f, 2.5f);
    // The box is {10, 10, 5, 5}; pixel (X, Y) samples source column 15 − Y,
    // row X − 10: the top rows go left, the left columns to the bottom. The
    // span limits keep columns 11-13 (rows 1-3) and rows 12-14 (columns 3-1).
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            const uint32_t got = dest->Pixels()[y * 30 + x];
            if (x >= 11 && x <= 13 && y >= 12 && y <= 14) {
                const uint32_t want = p.at(15 - y, x - 10);
                for (int shift : {0, 8, 16}) {
                    const bool on = ((want >> shift) & 0xFFu) != 0;
                    const uint32_t c = (got >> shift) & 0xFFu;
                    EXPECT_TRUE(on ? c > 200 : c < 10) << x << "," << y << " channel " << shift;
                }
            } else {
                EXPECT_EQ(got, 0u) << x << "," << y;
            }
        }
    }
}

struct LayCase {
    const char* what;
    uint32_t source;  // drawn alone, at a whole-number position
    uint32_t under;
    Color color;
    int32_t mode;
    uint32_t expected;
};

// Worked by hand. A whole-number sample has weight 65534 on its own pixel
// and 0 elsewhere, so ck = ⌊65534 × sa / 65536⌋ (254 for sa = 255, 127 for
// sa = 128).
const LayCase kLayCases[] = {
    // A = 127; S = ⌊200·127/256⌋ = 99, ⌊100·127/256⌋ = 49, ⌊50·127/256⌋ = 24.
    // Over alpha 0: D = 256 − ⌊256·129/256⌋ = 127; channels ⌊256·S/127⌋ =
    // 199, 98, 48; alpha byte D − 1 = 126.
    {"translucent over alpha 0", 0x80C86432, 0x00102030, Color::White, 0, 0x7EC76230},
    // Over opaque: D = 256 − ⌊1·129/256⌋ = 256; red (⌊16·255/256⌋·129 +
    // 256·99)/256 = (15·129 + 25344)/256 = 106, green (31·129 + 12544)/256 =
    // 64, blue (47·129 + 6144)/256 = 47; alpha 255.
    {"translucent over opaque", 0x80C86432, 0xFF102030, Color::White, 0, 0xFF6A402F},
    // Opaque: A = 254 > 250, S written with alpha 255 whatever was under.
    {"opaque over translucent", 0xFFC86432, 0x40102030, Color::White, 0, 0xFFC66331},
    // Tinted (128, 64, 255, 128): ck = ⌊254·128/256⌋ = 127; S_R =
    // ⌊200·127·129/65536⌋ = 49, S_G = ⌊⌊100·127/256⌋·65/256⌋ = ⌊49·65/256⌋ =
    // 12, S_B = ⌊24·256/256⌋ = 24. Over alpha 0, D = 127: 98, 24, 48.
    {"tinted over alpha 0", 0xFFC86432, 0x00000000, Color(128, 64, 255, 128), 0, 0x7E621830},
    // Additive, white: adds ⌊200·254/256⌋ = 198, 99, 49 and saturates;
    // the destination keeps its alpha.
    {"additive white", 0xFFC86432, 0x40A0A0A0, Color::White, 1, 0x40FFFFD1},
    {"mode 2 is additive", 0xFFC86432, 0x40A0A0A0, Color::White, 2, 0x40FFFFD1},
    // Additive, tinted (128, 255, 64): k = 128, 255, 64. Red ⌊198·128/256⌋ =
    // 99, green ⌊100·254·255/65536⌋ = 98, blue ⌊50·254·64/65536⌋ = 12.
    {"additive tinted", 0xFFC86432, 0x40101010, Color(128, 255, 64), 1, 0x4073721C},
    // Additive translucent: ck = 127, adds ⌊200·127/256⌋ = 99, 49, 24.
    {"additive translucent", 0x80C86432, 0x00101010, Color::White, 1, 0x00734128},
    // A transparent sample (A = 0) leaves the pixel.
    {"transparent", 0x00C86432, 0x12345678, Color::White, 0, 0x12345678},
};

TEST_F(MemoryRotatedTest, LaysTheSampleOnAsWorkedByHand)
{
    for (const LayCase& c : kLayCases) {
        // A 3 × 2 source draws only its pixel (1, 0); the others have weight 0.
        Picture p = PictureMaker::Solid(3, 2, 0xFFFFFFFF);
        p.at(1, 0) = c.source;
        auto src = MakeImage(services, p);
        auto dest = Filled(4, 3, c.under);
        dest->BlitAt(src.get(), 0.0f, 1.0f, IntRect(0, 0, 3, 2), IntRect(0, 0, 4, 3), c.color, c.mode);
        std::vector<uint32_t> expected(12, c.under);
        expected[1 * 4 + 1] = c.expected;
        EXPECT_EQ(PixelsOf(*dest), expected) << c.what;
    }
}

TEST_F(MemoryRotatedTest, PaletteSourceDrawsAsItsPixels)
{
    PictureMaker maker;
    const Picture p = maker.AlphaCheckerboard(9, 7, 2);
    auto direct = MakeImage(services, p);
    auto paletted = MakeImage(services, p);
    ASSERT_TRUE(paletted->Palettize());
    auto a = Filled(20, 20, 0xFF336699);
    auto b = Filled(20, 20, 0xFF336699);
    for (int32_t mode : {0, 1}) {
        a->BlitRotated(direct.get(), 3.3f, 4.7f, IntRect(1, 1, 8, 6), IntRect(0, 0, 20, 20), Color(200, 90, 40, 180),
                       mode, 0.7, 4.0f, 3.0f);
        b->BlitRotated(paletted.get(), 3.3f, 4.7f, IntRect(1, 1, 8, 6), IntRect(0, 0, 20, 20), Color(200, 90, 40, 180),
                       mode, 0.7, 4.0f, 3.0f);
    }
    EXPECT_EQ(PixelsOf(*a), PixelsOf(*b));
    EXPECT_NE(PixelsOf(*a), PixelsOf(*Filled(20, 20, 0xFF336699)));
}

TEST_F(MemoryRotatedTest, BoundsOfAQuarterTurn)
{
    Vivra::DoubleRect box;
    ASSERT_TRUE(Vivra::ComputeRotatedBounds(10.0f, 10.0f, IntRect(0, 0, 6, 4), IntRect(0, 0, 100, 100), kPi / 2, box,
                                            3.0f, 2.0f));
    // Corners about (3, 2) turned a quarter: x spans 13 − 2 .. 13 + 2, y
    // spans 12 − 3 .. 12 + 3.
    EXPECT_NEAR(box.x, 11.0, 1e-5);
    EXPECT_NEAR(box.y, 9.0, 1e-5);
    EXPECT_NEAR(box.width, 4.0, 1e-5);
    EXPECT_NEAR(box.height, 6.0, 1e-5);
    // Cut to the clip; outside it, nothing.
    ASSERT_TRUE(Vivra::ComputeRotatedBounds(10.0f, 10.0f, IntRect(0, 0, 6, 4), IntRect(12, 0, 100, 10), kPi / 2,
                                            box, 3.0f, 2.0f));
    EXPECT_NEAR(box.x, 12.0, 1e-5);
    EXPECT_NEAR(box.height, 1.0, 1e-5);
    EXPECT_FALSE(Vivra::ComputeRotatedBounds(10.0f, 10.0f, IntRect(0, 0, 6, 4), IntRect(50, 50, 10, 10), kPi / 2,
                                             box, 3.0f, 2.0f));
    EXPECT_FALSE(Vivra::ComputeRotatedBounds(10.0f, 10.0f, IntRect(0, 0, 6, 4), IntRect(0, 0, 100, 100),
                                             std::numeric_limits<double>::quiet_NaN(), box, 3.0f, 2.0f));
}

TEST_F(MemoryRotatedTest, EntryChecks)
{
    auto src = Filled(8, 8, 0xFFFFFFFF);
    auto dest = Filled(8, 8, 0);
    const int32_t before = dest->changeCount;
    Vivra::Image plain;
    dest->BlitRotated(&plain, 0, 0, IntRect(0, 0, 0, 0), IntRect(0, 0, 8, 8), Color::White, 0, 0.5, 0, 0);
    EXPECT_TRUE(plain.drawn);
    dest->BlitRotated(nullptr, 0, 0, IntRect(0, 0, 1, 1), IntRect(0, 0, 8, 8), Color::White, 0, 0.5, 0, 0);
    // A source rectangle past the image's edge draws nothing.
    dest->BlitRotated(src.get(), 0, 0, IntRect(4, 4, 5, 4), IntRect(0, 0, 8, 8), Color::White, 0, 0.5, 0, 0);
    // A clip wholly outside the destination.
    dest->BlitRotated(src.get(), 0, 0, IntRect(0, 0, 8, 8), IntRect(20, 20, 8, 8), Color::White, 0, 0.5, 0, 0);
    EXPECT_EQ(dest->changeCount, before);
    EXPECT_EQ(PixelsOf(*dest), std::vector<uint32_t>(64, 0u));
    EXPECT_TRUE(src->drawn);

    // A side of 32768 draws nothing, even where the box is fine.
    auto wide = std::make_unique<MemoryImage>(services);
    wide->Allocate(32768, 2);
    dest->BlitRotated(wide.get(), 0, 0, IntRect(0, 0, 32768, 2), IntRect(0, 0, 8, 8), Color::White, 0, 0.0, 0, 0);
    EXPECT_EQ(dest->changeCount, before);
    // A colour beyond 255 is clamped: the same as white.
    auto a = Filled(8, 8, 0);
    auto b = Filled(8, 8, 0);
    a->BlitRotated(src.get(), 1.5f, 1.5f, IntRect(0, 0, 4, 4), IntRect(0, 0, 8, 8), Color(300, 999, 256, 1000), 0,
                   0.3, 2, 2);
    b->BlitRotated(src.get(), 1.5f, 1.5f, IntRect(0, 0, 4, 4), IntRect(0, 0, 8, 8), Color::White, 0, 0.3, 2, 2);
    EXPECT_EQ(PixelsOf(*a), PixelsOf(*b));
}

TEST_F(MemoryRotatedTest, WildPositionsCentresAndAnglesStayInside)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nanf = std::numeric_limits<float>::quiet_NaN();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Wild {
        float x, y;
        double angle;
        float cx, cy;
    };
    const Wild cases[] = {
        {3, 3, 0.4, 1e9f, 1e9f},     {3, 3, 0.4, -1e9f, 5},      {3, 3, nan, 1, 1},
        {3, 3, 1e300, 1, 1},         {1e30f, -1e30f, 0.1, 0, 0}, {nanf, 2, 0.0, 0, 0},
        {inf, 2, 0.0, 0, 0},         {2, 2, -inf, 0, 0},         {-2.5f, -3.5f, 3.0, 0, 0},
        {2147483520.f, 3, 0.0, 0, 0}, {-2147483648.f, 3, kPi, 0, 0}, {4, 4, kPi, 1e-30f, inf},
    };
    PictureMaker maker;
    const Picture p = maker.AlphaCheckerboard(16, 16, 3);
    auto src = Exact(p);
    for (const Wild& w : cases) {
        for (int32_t mode : {0, 1}) {
            // The source rectangle at the image's far corner, the last pixel
            // its allocation's last word.
            for (const IntRect rect : {IntRect(14, 14, 2, 2), IntRect(9, 11, 7, 5), IntRect(0, 0, 16, 16)}) {
                auto dest = Filled(12, 12, 0x5A5A5A5A);
                dest->BlitRotated(src.get(), w.x, w.y, rect, IntRect(2, 3, 6, 5), Color(90, 200, 30, 100), mode,
                                  w.angle, w.cx, w.cy);
                for (int32_t y = 0; y < 12; ++y) {
                    for (int32_t x = 0; x < 12; ++x) {
                        if (x < 2 || x >= 8 || y < 3 || y >= 8) {
                            ASSERT_EQ(dest->Pixels()[y * 12 + x], 0x5A5A5A5Au) << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

// Many turns of a source rectangle at the image's far corner: every pixel
// drawn lies inside the clip, and no read leaves the allocation (shown under
// AddressSanitizer).
TEST_F(MemoryRotatedTest, SeededTurnsKeepInsideTheClip)
{
    PictureMaker maker(777);
    const Picture p = maker.Sprite(13, 11);
    auto src = Exact(p);
    int drawn = 0;
    for (int i = 0; i < 400; ++i) {
        const int32_t w = 1 + int32_t(maker.Next() % 13), h = 1 + int32_t(maker.Next() % 11);
        const IntRect rect(13 - w, 11 - h, w, h);
        // One draw per statement: argument order is the compiler's to choose.
        const int32_t clipX = int32_t(maker.Next() % 10) - 3;
        const int32_t clipY = int32_t(maker.Next() % 10) - 3;
        const int32_t clipW = int32_t(maker.Next() % 16);
        const int32_t clipH = int32_t(maker.Next() % 16);
        const IntRect clip(clipX, clipY, clipW, clipH);
        const float x = float(int32_t(maker.Next() % 256) - 64) / 16.0f;
        const float y = float(int32_t(maker.Next() % 256) - 64) / 16.0f;
        const double angle = double(maker.Next()) / 1000.0 - 16.0;
        const float cx = float(int32_t(maker.Next() % 64) - 16) / 4.0f, cy = float(int32_t(maker.Next() % 64) - 16) / 4.0f;
        auto dest = Filled(14, 12, 0x5A5A5A5A);
        dest->BlitRotated(src.get(), x, y, rect, clip, Color::White, int32_t(maker.Next() % 2), angle, cx, cy);
        const IntRect inside = clip.Intersection(IntRect(0, 0, 14, 12));
        drawn += PixelsOf(*dest) != std::vector<uint32_t>(14 * 12, 0x5A5A5A5Au);
        for (int32_t py = 0; py < 12; ++py)
            for (int32_t px = 0; px < 14; ++px) {
                if (px < inside.x || px >= inside.x + inside.width || py < inside.y || py >= inside.y + inside.height) {
                    ASSERT_EQ(dest->Pixels()[py * 14 + px], 0x5A5A5A5Au) << "case " << i;
                }
            }
    }
    EXPECT_GT(drawn, 20);  // the sweep is not vacuous
}

// An unturned draw at fractional positions (how scene objects are drawn)
// lays what the same draw lays when the image draws onto itself, where every
// tap is read afresh: a sprite on the left of a sheet, drawn into the
// sheet's right half, and from a copy of the sheet into a copy of it.
TEST_F(MemoryRotatedTest, UnturnedAtFractionalPositionsLaysWhatTheSelfDrawLays)
{
    PictureMaker maker(4242);
    Picture sheet = PictureMaker::Solid(40, 12, 0x80406080);
    const Picture sprite = maker.Sprite(13, 11);
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 13; ++x)
            sheet.at(x, y) = sprite.at(x, y);
    // Opaque and transparent pixels under the right half too.
    for (int32_t x = 20; x < 40; ++x)
        sheet.at(x, 5) = x % 2 ? 0xFF102030u : 0x00000000u;
    const IntRect right(20, 0, 20, 12);
    const float fractions[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.999f, 0.0001f};
    const Color colors[] = {Color::White, Color(200, 90, 40, 180), Color(255, 255, 255, 100)};
    int differs = 0;
    for (float fx : fractions) {
        for (float fy : fractions) {
            for (const Color& color : colors) {
                for (int32_t mode : {0, 1}) {
                    const float x = 22.0f + fx, y = -1.0f + fy;
                    auto self = MakeImage(services, sheet);
                    self->BlitAt(self.get(), x, y, IntRect(0, 0, 13, 11), right, color, mode);
                    auto from = MakeImage(services, sheet);
                    auto into = MakeImage(services, sheet);
                    into->BlitAt(from.get(), x, y, IntRect(0, 0, 13, 11), right, color, mode);
                    ASSERT_EQ(PixelsOf(*into), PixelsOf(*self))
                        << fx << "," << fy << " colour " << color.r << " mode " << mode;
                    differs += PixelsOf(*into) != PixelsOf(*MakeImage(services, sheet));
                }
            }
        }
    }
    EXPECT_EQ(differs, 6 * 6 * 3 * 2);  // every draw lays something

    // The source rectangle at the far corner of an exact allocation: no read
    // past its end (shown under AddressSanitizer), nothing outside the clip.
    auto src = Exact(maker.Sprite(13, 11));
    for (float fx : fractions) {
        for (const IntRect rect : {IntRect(12, 10, 1, 1), IntRect(11, 9, 2, 2), IntRect(6, 4, 7, 7)}) {
            auto dest = Filled(14, 12, 0x5A5A5A5A);
            dest->BlitAt(src.get(), 2.0f + fx, 1.0f + fx, rect, IntRect(1, 1, 12, 10), Color::White, 0);
            for (int32_t py = 0; py < 12; ++py)
                for (int32_t px = 0; px < 14; ++px)
                    if (px < 1 || px >= 13 || py < 1 || py >= 11) {
                        ASSERT_EQ(dest->Pixels()[py * 14 + px], 0x5A5A5A5Au) << fx;
                    }
        }
    }
}

// Runs of opaque, transparent and translucent taps along wide rows, cut by
// clips at any column: four pixels a step or one by one, an unturned draw
// lays what the self draw lays, and nothing outside the clip.
TEST_F(MemoryRotatedTest, UnturnedRowsOfRunsAndCutsLayWhatTheSelfDrawLays)
{
    PictureMaker maker(777);
    const Picture cells = maker.AlphaCheckerboard(34, 10, 5);
    Picture bands = PictureMaker::Solid(34, 10, 0);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 34; ++x)  // 9 opaque, 8 transparent, 9 opaque, 8 translucent columns
            bands.at(x, y) = (x < 9 || (x >= 17 && x < 26) ? 0xFF000000u
                              : x < 17                      ? 0u
                                                            : maker.TranslucentAlpha() << 24) |
                             maker.Colour();
    struct Case {
        const Picture* picture;
        IntRect clip;
    };
    const Case cases[] = {
        {&cells, IntRect(40, 0, 40, 12)},
        {&cells, IntRect(43, 1, 29, 9)},   // the rows start and end between steps of four
        {&bands, IntRect(40, 0, 40, 12)},
        {&bands, IntRect(45, 2, 22, 7)},
    };
    const float fractions[] = {0.0f, 0.3f, 0.5f, 0.999f};
    for (const Case& c : cases) {
        Picture sheet = PictureMaker::Solid(80, 12, 0xC0806040u);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 34; ++x)
                sheet.at(x, y) = c.picture->at(x, y);
        for (int32_t x = 40; x < 80; x += 3)
            sheet.at(x, 4) = 0x00000000u;  // transparent pixels under some taps
        for (float fx : fractions) {
            for (float fy : fractions) {
                const float x = 41.0f + fx, y = 0.0f + fy;
                auto self = MakeImage(services, sheet);
                self->BlitAt(self.get(), x, y, IntRect(0, 0, 34, 10), c.clip, Color::White, 0);
                auto from = MakeImage(services, sheet);
                auto into = MakeImage(services, sheet);
                into->BlitAt(from.get(), x, y, IntRect(0, 0, 34, 10), c.clip, Color::White, 0);
                ASSERT_EQ(PixelsOf(*into), PixelsOf(*self)) << fx << "," << fy << " clip x " << c.clip.x;
                const std::vector<uint32_t> before = PixelsOf(*MakeImage(services, sheet));
                const std::vector<uint32_t> after = PixelsOf(*into);
                int changed = 0;
                for (int32_t py = 0; py < 12; ++py) {
                    for (int32_t px = 0; px < 80; ++px) {
                        const size_t at = size_t(py) * 80 + size_t(px);
                        const bool inside = px >= c.clip.x && px < c.clip.x + c.clip.width &&
                                            py >= c.clip.y && py < c.clip.y + c.clip.height;
                        if (!inside) {
                            ASSERT_EQ(after[at], before[at]) << px << "," << py;
                        }
                        changed += after[at] != before[at];
                    }
                }
                EXPECT_GT(changed, 50) << fx << "," << fy;  // not vacuous
            }
        }
    }
}

} // namespace

} // namespace memory_rotated_test
