// The memory image's blits: each cell of the blend tables on pixels chosen to
// show where a floor is taken, the run copy of the fast path, the entry
// checks, and cross-checks over generated pictures.
#include "engine/images/MemoryImage.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace memory_blit_test {

namespace {

using images_test::MakeImage;
using images_test::Picture;
using images_test::PictureMaker;
using images_test::PixelsOf;
using Vivra::BasicImageServices;
using Vivra::Color;
using Vivra::IntRect;
using Vivra::MemoryImage;

class MemoryBlitTest : public ::testing::Test {
protected:
    BasicImageServices services;

    std::unique_ptr<MemoryImage> Row(const std::vector<uint32_t>& pixels)
    {
        return MakeImage(services, Picture{int32_t(pixels.size()), 1, pixels});
    }
};

enum Dest { FAST, WHITE_FLAGS, AS_IS };

struct BlendCase {
    const char* what;
    Dest dest;  // the destination's transparency flags
    Color color;
    int32_t mode;
    std::vector<uint32_t> source;
    std::vector<uint32_t> under;
    std::vector<uint32_t> expected;
};

// Worked by hand from the blend tables (s source, d destination):
const BlendCase kBlendCases[] = {
    // Fast path, sa = 128 over (1, 200, 3): red (128 + 128)/256 = 1, green
    // (25600 + 384)/256 = 101, blue 384/256 + 128/256 = 1 + 0 (one floor would
    // give 2); alpha 255.
    {"fast translucent", FAST, Color::White, 0, {0x80010301}, {0xFF01C803}, {0xFF016501}},
    // The white path over an opaque pixel: w = e = 128, the same bytes.
    {"white over opaque", WHITE_FLAGS, Color::White, 0, {0x80010301}, {0xFF01C803}, {0xFF016501}},
    // Over alpha 0: w = 255, red (16 + 255·200)/256 = 199, green 99, blue
    // 48/256 + 12750/256 = 49; alpha the source's.
    {"white over alpha 0", WHITE_FLAGS, Color::White, 0, {0x80C86432}, {0x00102030}, {0x80C76331}},
    // Over alpha 100: q = 77, A = 177, w = 184: red (1152 + 36800)/256 = 148,
    // green (2304 + 18400)/256 = 80, blue 3456/256 + 9200/256 = 13 + 35.
    {"white over alpha 100", WHITE_FLAGS, Color::White, 0, {0x80C86432}, {0x64102030}, {0xB1945030}},
    // Grey k = 128, w = 255 over opaque: red ⌊201·128/256⌋ = 100, ·255 + 16
    // → 99; green ⌊101·255·128/256⌋ = 12877, + 32 → 50 (flooring 101·128/256
    // first would give 49); blue ⌊⌊51·128/256⌋·255/256⌋ = 24, + 0.
    {"grey", AS_IS, Color(128, 128, 128), 0, {0xFFC96533}, {0xFF102030}, {0xFF633218}},
    // {255, 255, 255, 128} is grey with k = 255: e = 128, w = 128; red
    // (199·128 + 2048)/256 = 107 (white would give 108), green
    // (12750 + 4096)/256 = 65, blue ⌊49·128/256⌋ + ⌊48·128/256⌋ = 24 + 24.
    {"grey 255 at alpha 128", FAST, Color(255, 255, 255, 128), 0, {0xFFC86432}, {0xFF102030}, {0xFF6B4130}},
    // Coloured (255, 128, 64), w = 255: red (201·255·255 + 4096)/65536 = 199,
    // green (⌊101·255·128/256⌋ + 32)/256 = 50, blue ⌊51·255·64/65536⌋ = 12.
    {"coloured", AS_IS, Color(255, 128, 64), 0, {0xFFC96533}, {0xFF102030}, {0xFFC7320C}},
    // Colour alpha 128, sa = 200 over alpha 100: e = 100, q = 60, A = 160,
    // w = 159: red (8149545 + 397312)/65536 = 130, green (8029 + 3104)/256
    // = 43, blue 518976/65536 + 4656/256 = 7 + 18.
    {"coloured translucent", AS_IS, Color(255, 128, 64, 128), 0, {0xC8C96533}, {0x64102030}, {0xA0822B19}},
    // e = ⌊sa·a/255⌋ = 0 leaves the pixel.
    {"coloured e 0", AS_IS, Color(255, 128, 64, 1), 0, {0x80C96533}, {0x64102030}, {0x64102030}},
    // Additive onto (240, 16, 8) alpha 0x40, which stays.
    // White, no translucent pixels: the alpha-0 pixel adds its channels too.
    {"add white", AS_IS, Color::White, 1, {0x00203040, 0xFF000001}, {0x40F01008, 0x40F01008},
     {0x40FF4048, 0x40F01009}},
    // White, translucent: 33·128/256 = 16, 49·128/256 = 24, 65·128/256 = 32.
    {"add white translucent", AS_IS, Color::White, 1, {0x80213141}, {0x40F01008}, {0x40FF2828}},
    // Tinted (255, 128, 64, 200): k = 200, 100, 50. 33·200/256 = 25,
    // 49·100/256 = 19, 65·50/256 = 12; 255·50/256 = 49.
    {"add tinted", AS_IS, Color(255, 128, 64, 200), 1, {0xFF213141, 0xFF2131FF}, {0x40F01008, 0x40F01008},
     {0x40FF2314, 0x40FF2339}},
    // Tinted, translucent: red ⌊33·200·128/65536⌋ = 12, green ⌊49·100·128/
    // 65536⌋ = 9, blue ⌊⌊65·50/256⌋·128/256⌋ = 6; and for blue 255 at
    // sa = 255: ⌊49·255/256⌋ = 48 where one floor would give 49.
    {"add tinted translucent", AS_IS, Color(255, 128, 64, 200), 1, {0x80213141, 0xFF2131FF},
     {0x40F01008, 0x40F01008}, {0x40FC190E, 0x40FF2338}},
};

TEST_F(MemoryBlitTest, BlendTables)
{
    for (const BlendCase& c : kBlendCases) {
        auto source = Row(c.source);
        auto dest = Row(c.under);
        if (c.dest == FAST)
            dest->SetTransparencyHints(false, false);
        else if (c.dest == WHITE_FLAGS)
            dest->SetTransparencyHints(true, false);
        const int32_t before = dest->changeCount;
        dest->Blit(source.get(), 0, 0, IntRect(0, 0, source->Width(), 1), c.color, c.mode);
        EXPECT_EQ(PixelsOf(*dest), c.expected) << c.what;
        EXPECT_EQ(dest->changeCount, before + 1) << c.what;
        EXPECT_TRUE(source->drawn) << c.what;
    }
}

TEST_F(MemoryBlitTest, FastPathCopiesAndSkipsRunsBitForBit)
{
    // Five opaque pixels, four transparent ones (with colour), a translucent
    // one, then opaque again.
    const std::vector<uint32_t> source = {0xFF000001, 0xFF123456, 0xFFFFFFFF, 0xFF000000, 0xFFABCDEF,
                                          0x00FFFFFF, 0x00000000, 0x00123456, 0x00FFFFFF, 0x80FF0000,
                                          0xFF010203};
    const std::vector<uint32_t> under(source.size(), 0xFF808080);
    auto src = Row(source);
    auto dest = Row(under);
    ASSERT_FALSE(dest->hasTransparent || dest->hasTranslucent);
    dest->Blit(src.get(), 0, 0, IntRect(0, 0, 11, 1), Color::White, 0);
    // The translucent pixel: red (128·128 + 255·128)/256 = 191, green and
    // blue 128·128/256 = 64.
    const std::vector<uint32_t> expected = {0xFF000001, 0xFF123456, 0xFFFFFFFF, 0xFF000000, 0xFFABCDEF,
                                            0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080, 0xFFBF4040,
                                            0xFF010203};
    EXPECT_EQ(PixelsOf(*dest), expected);
}

TEST_F(MemoryBlitTest, OtherModesDrawNothing)
{
    auto src = Row({0xFFFFFFFF});
    auto dest = Row({0xFF000000});
    const int32_t before = dest->changeCount;
    dest->Blit(src.get(), 0, 0, IntRect(0, 0, 1, 1), Color::White, 2);
    dest->Blit(src.get(), 0, 0, IntRect(0, 0, 1, 1), Color::White, -1);
    EXPECT_EQ(PixelsOf(*dest), std::vector<uint32_t>{0xFF000000});
    EXPECT_EQ(dest->changeCount, before);
}

TEST_F(MemoryBlitTest, SourceThatIsNotAMemoryImage)
{
    Vivra::Image plain;
    auto dest = Row({0xFF000000});
    const int32_t before = dest->changeCount;
    dest->Blit(&plain, 0, 0, IntRect(0, 0, 0, 0), Color::White, 0);
    dest->Blit(nullptr, 0, 0, IntRect(0, 0, 1, 1), Color::White, 1);
    EXPECT_TRUE(plain.drawn);
    EXPECT_EQ(dest->changeCount, before);
}

TEST_F(MemoryBlitTest, BlitAtIsTheRotatedBlitAtAngleZero)
{
    struct Rotating : MemoryImage {
        using MemoryImage::MemoryImage;
        std::vector<std::string> calls;
        void BlitRotated(Vivra::Image* source, float x, float y, const IntRect& rect, const IntRect& clip,
                         const Color& color, int32_t mode, double angle, float cx, float cy) override
        {
            calls.push_back(std::to_string(source != nullptr) + " " + std::to_string(x) + "," + std::to_string(y) +
                            " " + std::to_string(rect.width) + " " + std::to_string(clip.height) + " " +
                            std::to_string(color.g) + " m" + std::to_string(mode) + " " + std::to_string(angle) +
                            " " + std::to_string(cx) + "," + std::to_string(cy));
        }
    };
    Rotating dest(services);
    auto src = Row({0xFFFFFFFF, 0xFF000000});
    dest.BlitAt(src.get(), 1.5f, -2.25f, IntRect(0, 0, 2, 1), IntRect(0, 0, 7, 9), Color(1, 2, 3), 1);
    EXPECT_TRUE(src->drawn);
    EXPECT_EQ(dest.calls, std::vector<std::string>{"1 1.500000,-2.250000 2 9 2 m1 0.000000 0.000000,0.000000"});
}

TEST_F(MemoryBlitTest, AdditiveOntoWhiteStaysWhite)
{
    PictureMaker maker;
    Picture opaque = maker.OpaqueRow();
    auto src = MakeImage(services, opaque);
    ASSERT_FALSE(src->hasTranslucent);
    Picture white = PictureMaker::Solid(300, 1, 0x7FFFFFFF);
    auto dest = MakeImage(services, white);
    dest->Blit(src.get(), 0, 0, IntRect(0, 0, 300, 1), Color(10, 200, 30), 1);
    EXPECT_EQ(PixelsOf(*dest), white.pixels);
}

TEST_F(MemoryBlitTest, DestinationIsCutAndTheSourceFollows)
{
    // Source pixels 0xFF0000yx for (x, y); opaque, so the fast path copies.
    Picture p = PictureMaker::Solid(3, 3, 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            p.at(x, y) = 0xFF000000u | uint32_t(y << 4 | x);
    auto src = MakeImage(services, p);

    struct Case {
        int32_t x, y;
        IntRect rect;
        std::vector<uint32_t> expected;  // the 4 × 3 destination, row by row
        bool notice;
    };
    const uint32_t o = 0xFF999999;
    const Case cases[] = {
        // Cut one on the left and top: the source starts at (1, 1).
        {-1, -1, {0, 0, 3, 3}, {0xFF000011, 0xFF000012, o, o, 0xFF000021, 0xFF000022, o, o, o, o, o, o}, true},
        // Cut on the right and bottom.
        {3, 2, {0, 0, 3, 3}, {o, o, o, o, o, o, o, o, o, o, o, 0xFF000000}, true},
        {1, 0, {1, 2, 2, 1}, {o, 0xFF000021, 0xFF000022, o, o, o, o, o, o, o, o, o}, true},
        // Wholly outside the destination: nothing, no notice.
        {4, 0, {0, 0, 3, 3}, {o, o, o, o, o, o, o, o, o, o, o, o}, false},
        {INT32_MIN, INT32_MAX, {0, 0, 3, 3}, {o, o, o, o, o, o, o, o, o, o, o, o}, false},
        // Source rectangles not inside the source: nothing, no notice.
        {0, 0, {2, 0, 2, 1}, {o, o, o, o, o, o, o, o, o, o, o, o}, false},
        {0, 0, {-1, 0, 2, 1}, {o, o, o, o, o, o, o, o, o, o, o, o}, false},
        {0, 0, {0, 0, 0, 1}, {o, o, o, o, o, o, o, o, o, o, o, o}, false},
        {0, 0, {1, 1, INT32_MAX, 1}, {o, o, o, o, o, o, o, o, o, o, o, o}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (int32_t mode : {0, 1}) {
            auto dest = MakeImage(services, PictureMaker::Solid(4, 3, o));
            const int32_t before = dest->changeCount;
            dest->Blit(src.get(), cases[i].x, cases[i].y, cases[i].rect, Color::White, mode);
            if (mode == 0) {
                EXPECT_EQ(PixelsOf(*dest), cases[i].expected) << "case " << i;
            }
            EXPECT_EQ(dest->changeCount, before + (cases[i].notice ? 1 : 0)) << "case " << i << " mode " << mode;
            EXPECT_EQ(dest->pixels[12], MemoryImage::kGuardWord);
        }
    }
}

// The generated pictures with source rectangles that start and end inside
// runs, and a destination of each kind.
struct CrossCase {
    std::string name;
    Picture picture;
    IntRect rect;
};

std::vector<CrossCase> CrossCases()
{
    PictureMaker maker;
    Picture row = maker.OpaqueRow();
    // Under the 300 opaque pixels a second row: 150 transparent, 150 opaque.
    Picture runs = PictureMaker::Solid(300, 2, 0);
    for (int32_t x = 0; x < 300; ++x) {
        runs.at(x, 0) = row.at(x, 0);
        runs.at(x, 1) = x < 150 ? (maker.Colour() & 0xFFFFFFu) : row.at(x, 0);
    }
    return {
        {"sprite", maker.Sprite(40, 30), IntRect(0, 0, 40, 30)},
        {"sprite, inner cut", maker.Sprite(40, 30), IntRect(7, 3, 29, 22)},
        {"checkerboard", maker.AlphaCheckerboard(45, 20, 7), IntRect(3, 2, 39, 17)},
        {"ramp", maker.AlphaRamp(64, 6), IntRect(1, 0, 60, 6)},
        {"300 opaque", row, IntRect(0, 0, 300, 1)},
        {"long runs, cut", runs, IntRect(20, 0, 270, 2)},
    };
}

Picture Background(PictureMaker& maker, int32_t w, int32_t h, bool opaque)
{
    Picture p = PictureMaker::Solid(w, h, 0);
    for (uint32_t& px : p.pixels) {
        const uint32_t kind = maker.Next() % 3;
        const uint32_t alpha = opaque || kind == 1 ? 255u : kind == 0 ? 0u : maker.TranslucentAlpha();
        px = (alpha << 24) | maker.Colour();
    }
    return p;
}

TEST_F(MemoryBlitTest, PaletteFormDrawsLikeThirtyTwoBitForm)
{
    const Color colors[] = {Color::White, Color(200, 200, 200, 150), Color(255, 128, 64), Color(30, 60, 90, 100)};
    for (const CrossCase& c : CrossCases()) {
        for (bool opaqueDest : {true, false}) {
            PictureMaker maker(7);
            const Picture under = Background(maker, c.rect.width + 3, c.rect.height + 2, opaqueDest);
            for (const Color& color : colors) {
                for (int32_t mode : {0, 1}) {
                    auto direct = MakeImage(services, c.picture);
                    auto paletted = MakeImage(services, c.picture);
                    ASSERT_TRUE(paletted->Palettize()) << c.name;
                    auto d1 = MakeImage(services, under);
                    auto d2 = MakeImage(services, under);
                    d1->Blit(direct.get(), 2, 1, c.rect, color, mode);
                    d2->Blit(paletted.get(), 2, 1, c.rect, color, mode);
                    ASSERT_TRUE(paletted->palette) << "the source keeps its palette form";
                    EXPECT_EQ(PixelsOf(*d1), PixelsOf(*d2))
                        << c.name << (opaqueDest ? " opaque" : " mixed") << " mode " << mode << " colour "
                        << color.r << "," << color.g << "," << color.b << "," << color.a;
                    EXPECT_NE(PixelsOf(*d1), under.pixels) << c.name;
                }
            }
        }
    }
}

TEST_F(MemoryBlitTest, WhitePathMatchesFastPathBelowFullAlpha)
{
    for (const CrossCase& c : CrossCases()) {
        PictureMaker maker(11);
        const Picture under = Background(maker, c.rect.width, c.rect.height, true);
        auto src = MakeImage(services, c.picture);
        auto fast = MakeImage(services, under);
        auto white = MakeImage(services, under);
        ASSERT_FALSE(fast->hasTransparent || fast->hasTranslucent);
        white->SetTransparencyHints(true, false);
        fast->Blit(src.get(), 0, 0, c.rect, Color::White, 0);
        white->Blit(src.get(), 0, 0, c.rect, Color::White, 0);
        const std::vector<uint32_t> f = PixelsOf(*fast), w = PixelsOf(*white);
        for (int32_t y = 0; y < c.rect.height; ++y) {
            for (int32_t x = 0; x < c.rect.width; ++x) {
                const size_t i = size_t(y) * size_t(c.rect.width) + size_t(x);
                const uint32_t s = c.picture.at(c.rect.x + x, c.rect.y + y);
                const uint32_t d = under.pixels[i];
                if (s >> 24 != 255) {
                    ASSERT_EQ(f[i], w[i]) << c.name << " at " << x << "," << y;
                    continue;
                }
                // Opaque: the fast path copies; the white path weighs the
                // source 255 against 1: red and green ⌊(d + 255 s)/256⌋,
                // blue ⌊d/256⌋ + ⌊255 s/256⌋ = ⌊255 s/256⌋.
                ASSERT_EQ(f[i], s) << c.name;
                const auto ch = [](uint32_t p, int shift) { return (p >> shift) & 0xFFu; };
                const uint32_t expected = 0xFF000000u | ((ch(d, 16) + 255 * ch(s, 16)) / 256) << 16 |
                                          ((ch(d, 8) + 255 * ch(s, 8)) / 256) << 8 | (255 * ch(s, 0)) / 256;
                ASSERT_EQ(w[i], expected) << c.name << " at " << x << "," << y;
            }
        }
    }
}

} // namespace

} // namespace memory_blit_test
