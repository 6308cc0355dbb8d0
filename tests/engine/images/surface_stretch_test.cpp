// The rotated blit and the quick and smooth stretches into surfaces of the
// five test layouts. Expected values come from the fixed-point rules by
// hand: at angle 0 and whole-number positions the one tap that counts has
// weight ((0xFFFF × 0xFFFF) >> 16) × 255 >> 16 = 254.
#include "surface_draw_support.h"

#include "engine/images/BlitHelpers.h"
#include "engine/images/RotatedWalk.h"

#include <algorithm>
#include <random>

namespace surface_stretch_test {

using namespace dd_image_test;
using Vivra::Color;
using Vivra::DoubleRect;
using Vivra::IntRect;
using Vivra::MemoryImage;

namespace {

// Opaque white at weight 254 over black, per layout: 253 per 8-bit channel;
// the 16-bit forms round up to full fields.
uint32_t RotatedWhite(const Layout& layout) { return layout.bits == 32 ? 0x00FDFDFDu : (layout.red | layout.green | layout.blue); }

std::vector<uint32_t> Expected4x3(uint32_t drawn)
{
    // Destination (2, 0) carries source column 0: columns 3 and 4 of rows 0
    // and 1 are drawn.
    std::vector<uint32_t> v(6 * 3, 0u);
    for (int y : {0, 1})
        for (int x : {3, 4})
            v[size_t(y) * 6 + size_t(x)] = drawn;
    return v;
}

} // namespace

TEST_F(SurfaceDrawTest, RotatedAtAngleZeroLeavesOutTheEdges)
{
    for (const Layout& layout : kFiveLayouts) {
        for (bool palette : {false, true}) {
            SCOPED_TRACE(std::string(layout.name) + (palette ? " palette" : " pixels"));
            Start(layout);
            MemoryImage source(app);
            const std::vector<uint32_t> white(12, 0xFFFFFFFF);
            source.SetPixels(white.data(), 4, 3, true);
            if (palette) {
                ASSERT_TRUE(source.Palettize());
            }
            auto image = Canvas(6, 3);
            image->SurfaceBlitRotated(&source, 2.0f, 0.0f, IntRect(0, 0, 4, 3), IntRect(0, 0, 6, 3), Color::White, 0,
                                      0.0, 0.0f, 0.0f);
            EXPECT_EQ(Values(*image), Expected4x3(RotatedWhite(layout)));

            // Mode 2 adds: 252 per 8-bit channel over black; a 5-bit red is
            // ((Σ c·W >> 27) × 255) >> 8 = 30, green and blue full.
            auto added = Canvas(6, 3);
            added->SurfaceBlitRotated(&source, 2.0f, 0.0f, IntRect(0, 0, 4, 3), IntRect(0, 0, 6, 3), Color::White, 2,
                                      0.0, 0.0f, 0.0f);
            const uint32_t sum = layout.bits == 32
                                     ? 0x00FCFCFCu
                                     : (30u << __builtin_ctz(layout.red)) | layout.green | layout.blue;
            EXPECT_EQ(Values(*added), Expected4x3(sum));

            // A colour of alpha 0 changes nothing visible.
            auto faint = Canvas(6, 3);
            faint->SurfaceBlitRotated(&source, 2.0f, 0.0f, IntRect(0, 0, 4, 3), IntRect(0, 0, 6, 3),
                                      Color(255, 0, 0, 0), 0, 0.0, 0.0f, 0.0f);
            EXPECT_EQ(Values(*faint), std::vector<uint32_t>(18, 0u));
        }
    }
}

TEST_F(SurfaceDrawTest, RotatedUnderAColour)
{
    // (255, 128, 0) opaque over 0x101010 at weight 254. Normal: the weight
    // is scaled by the alpha to 253, each sum × (c + 1) >> 8; the
    // destination keeps 3/256 (0). Additive: c' = (255, 128, 0) on the
    // unscaled sums, saturating.
    struct Case {
        Layout layout;
        int32_t mode;
        uint32_t background;
        uint32_t expected;
    };
    const Case cases[] = {
        {k888, 0, 0x101010, 0x00FC7E00}, {kBGR, 0, 0x101010, 0x00007EFC}, {k565, 0, 0x0000, 0xFBE0},
        {k888, 1, 0x101010, 0x00FF8E10}, {kBGR, 2, 0x101010, 0x00108EFF}, {k565, 1, 0x0000, 0xF3E0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout.name) + " mode " + std::to_string(c.mode));
        Start(c.layout);
        MemoryImage source(app);
        const std::vector<uint32_t> white(6, 0xFFFFFFFF);
        source.SetPixels(white.data(), 3, 2, true);
        auto image = Canvas(5, 2);
        PokeAll(*image, c.background);
        // Only source column 1 of row 0 is drawn, at (2, 0).
        image->SurfaceBlitRotated(&source, 1.0f, 0.0f, IntRect(0, 0, 3, 2), IntRect(0, 0, 5, 2), Color(255, 128, 0),
                                  c.mode, 0.0, 0.0f, 0.0f);
        EXPECT_EQ(At(*image, 2, 0), c.expected);
        EXPECT_EQ(At(*image, 1, 0), c.background);
        EXPECT_EQ(At(*image, 3, 0), c.background);
        EXPECT_EQ(At(*image, 2, 1), c.background);
    }
}

TEST_F(SurfaceDrawTest, RotatedFormsAgreeForPaletteAndPixels)
{
    // A turned picture of a few colours, in every mode and colour form:
    // the palette source must give the very bytes of its 32-bit form.
    std::vector<uint32_t> px(8 * 6);
    const uint32_t colours[4] = {0xFF102030, 0x80FF8040, 0xFFFFFFFF, 0x00000000};
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = colours[(i * 7 + i / 8) % 4];
    for (const Layout& layout : kFiveLayouts) {
        Start(layout);
        for (const Color& color : {Color::White, Color(200, 100, 50, 160)}) {
            for (int32_t mode : {0, 1}) {
                SCOPED_TRACE(std::string(layout.name) + " mode " + std::to_string(mode));
                MemoryImage plain(app);
                plain.SetPixels(px.data(), 8, 6, true);
                MemoryImage indexed(app);
                indexed.SetPixels(px.data(), 8, 6, true);
                ASSERT_TRUE(indexed.Palettize());
                auto a = Canvas(12, 12);
                auto b = Canvas(12, 12);
                PokeAll(*a, layout.bits == 16 ? 0x4208u : 0x00406080u);
                PokeAll(*b, layout.bits == 16 ? 0x4208u : 0x00406080u);
                a->SurfaceBlitRotated(&plain, 3.3f, 2.7f, IntRect(0, 0, 8, 6), IntRect(0, 0, 12, 12), color, mode,
                                      0.6, 4.0f, 3.0f);
                b->SurfaceBlitRotated(&indexed, 3.3f, 2.7f, IntRect(0, 0, 8, 6), IntRect(0, 0, 12, 12), color, mode,
                                      0.6, 4.0f, 3.0f);
                const std::vector<uint32_t> va = Values(*a);
                EXPECT_EQ(va, Values(*b));
                EXPECT_NE(va, std::vector<uint32_t>(144, layout.bits == 16 ? 0x4208u : 0x00406080u));
            }
        }
    }
}

TEST_F(SurfaceDrawTest, UnturnedDrawsTakeTheWalksTapsOnTheRgbLayout)
{
    // A picture neither turned nor scaled, at whole and fractional places,
    // white, normal mode, on the red-green-blue layout (drawn a row at a
    // time): every pixel as the walk's taps and weights give it, summed as
    // the rotated blit sums them, (Σ c·W + d × (256 − coverage)) >> 8 per
    // channel, nothing outside the walk's rows and columns touched.
    std::mt19937 engine(20261216);
    const auto random = [&engine] { return uint32_t(engine()); };
    const int32_t w = 23, h = 9, dw = 40, dh = 16;
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    uint32_t kind = 0;
    for (uint32_t& p : px) {
        if (random() % 4 == 0)
            kind = random() % 3;
        const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : random() & 0xFFu;
        p = a << 24 | (random() & 0xFFFFFFu);
    }
    Start(k888);
    MemoryImage source(app);
    source.SetPixels(px.data(), w, h, true);
    std::vector<uint32_t> ground(size_t(dw) * size_t(dh));
    for (uint32_t& d : ground)
        d = random() & 0xFFFFFFu;
    const IntRect part(2, 1, 19, 7);
    const std::pair<float, float> places[] = {{5.0f, 3.0f}, {5.3f, 2.7f}, {7.99f, 4.01f}, {-3.5f, -2.25f},
                                              {30.6f, 12.2f}};
    for (const auto& [x, y] : places) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        auto image = Canvas(dw, dh);
        for (int32_t j = 0; j < dh; ++j)
            for (int32_t i = 0; i < dw; ++i)
                Poke(*image, i, j, ground[size_t(j) * size_t(dw) + size_t(i)]);
        image->SurfaceBlitRotated(&source, x, y, part, IntRect(0, 0, dw, dh), Color::White, 0, 0.0, 0.0f, 0.0f);

        std::vector<uint32_t> expected = ground;
        Vivra::walk::RotatedJob job;
        ASSERT_TRUE(Vivra::ComputeRotatedBounds(x, y, part, IntRect(0, 0, dw, dh), 0.0, job.box, 0.0f, 0.0f));
        job.destWidth = dw;
        job.destHeight = dh;
        job.sourceStride = size_t(w);
        job.sourceBase = size_t(part.y) * size_t(w) + size_t(part.x);
        job.sourceW = part.width;
        job.sourceH = part.height;
        job.cos = 1.0;
        job.x = x;
        job.y = y;
        int drawn = 0;
        Vivra::walk::RotatedRows(job, [&](size_t at) { return px[at]; },
                                 [&](int64_t row, int64_t column, const Vivra::walk::Taps& t) {
                                     uint32_t& d = expected[size_t(row) * size_t(dw) + size_t(column)];
                                     uint32_t rb = (d & 0xFF00FFu) * (256u - t.coverage);
                                     uint32_t g = (d & 0xFF00u) * (256u - t.coverage);
                                     for (int k = 0; k < 4; ++k) {
                                         rb += (t.p[k] & 0xFF00FFu) * t.w[k];
                                         g += (t.p[k] & 0xFF00u) * t.w[k];
                                     }
                                     d = ((rb >> 8) & 0xFF00FFu) | ((g >> 8) & 0xFF00u);
                                     ++drawn;
                                 });
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(Values(*image), expected);
    }
}

TEST_F(SurfaceDrawTest, QuickStretchSamplesEveryHalfStep)
{
    const uint32_t ab[2] = {0xFF0000AA, 0xFF0000BB};
    for (const Layout& layout : {k888, kBGR}) {
        SCOPED_TRACE(layout.name);
        Start(layout);
        for (bool palette : {false, true}) {
            MemoryImage source(app);
            source.SetPixels(ab, 2, 1, true);
            if (palette) {
                ASSERT_TRUE(source.Palettize());
            }
            // Over black: the entry whole (alpha on top).
            const uint32_t a = layout.blue == 0xFF ? 0xFF0000AAu : 0xFFAA0000u;
            const uint32_t b = layout.blue == 0xFF ? 0xFF0000BBu : 0xFFBB0000u;
            auto image = Canvas(6, 1);
            image->SurfaceStretchBlit(&source, IntRect(1, 0, 4, 1), IntRect(0, 0, 2, 1), IntRect(0, 0, 6, 1),
                                      Color::White, 0, true);
            EXPECT_EQ(Values(*image), (std::vector<uint32_t>{0, a, a, b, b, 0}));
            auto mirrored = Canvas(6, 1);
            mirrored->SurfaceStretchBlitMirrored(&source, IntRect(1, 0, 4, 1), IntRect(0, 0, 2, 1),
                                                 IntRect(0, 0, 6, 1), Color::White, 0);
            EXPECT_EQ(Values(*mirrored), (std::vector<uint32_t>{0, b, b, a, a, 0}));
        }
    }
}

TEST_F(SurfaceDrawTest, QuickStretchFormsSkipWhatTheyMust)
{
    // Transparent black, opaque black, half-transparent orange.
    const uint32_t px[3] = {0x00000000, 0xFF000000, 0x80FF8000};
    Start(k888);
    MemoryImage source(app);
    source.SetPixels(px, 3, 1, true);
    const auto stretch = [&](const Color& color, int32_t mode) {
        auto image = Canvas(3, 1);
        PokeAll(*image, 0xFF808080u);
        image->SurfaceStretchBlit(&source, IntRect(0, 0, 3, 1), IntRect(0, 0, 3, 1), IntRect(0, 0, 3, 1), color, mode,
                                  true);
        return Values(*image);
    };
    // Additive (any mode but 0): only the entry 0 is skipped; opaque black
    // adds nothing but clears the top byte. Orange's entry
    // ((c × 129) >> 8) is 0x80804000: red 0x80 + 0x80 saturates.
    EXPECT_EQ(stretch(Color::White, 1), (std::vector<uint32_t>{0xFF808080u, 0x00808080u, 0x00FFC080u}));
    EXPECT_EQ(stretch(Color::White, 2), stretch(Color::White, 1));
    // Colour alpha 0: a' = 0 everywhere, nothing changes.
    EXPECT_EQ(stretch(Color(255, 0, 0, 0), 0), std::vector<uint32_t>(3, 0xFF808080u));
    // Normal white: alpha 0 skipped; the rest keep (256 − a) and add n.
    // 0x80 × 128 >> 8 = 0x40 per channel, + 0x80804000 whole.
    EXPECT_EQ(stretch(Color::White, 0), (std::vector<uint32_t>{0xFF808080u, 0xFF000000u, 0x80C08040u}));
}

TEST_F(SurfaceDrawTest, QuickStretchUnderAColour)
{
    // Orange's entry is 0x80804000, opaque black's 0xFF000000; the colour
    // (255, 128, 0, 128) gives c' = (128, 64, 0).
    const uint32_t px[3] = {0x00000000, 0xFF000000, 0x80FF8000};
    Start(k888);
    MemoryImage source(app);
    source.SetPixels(px, 3, 1, true);
    const auto stretch = [&](int32_t mode) {
        auto image = Canvas(3, 1);
        PokeAll(*image, 0xFF808080u);
        image->SurfaceStretchBlit(&source, IntRect(0, 0, 3, 1), IntRect(0, 0, 3, 1), IntRect(0, 0, 3, 1),
                                  Color(255, 128, 0, 128), mode, true);
        return Values(*image);
    };
    // Normal: a' = a × 128 / 255 (128 for black, 64 for orange); each channel
    // (n × c' + d × (256 − a')) >> 8.
    EXPECT_EQ(stretch(0), (std::vector<uint32_t>{0xFF808080u, 0x00404040u, 0x00A07060u}));
    // Additive: table[(n × c') >> 8 + d].
    EXPECT_EQ(stretch(1), (std::vector<uint32_t>{0xFF808080u, 0x00808080u, 0x00C09080u}));
}

TEST_F(SurfaceDrawTest, QuickStretchTakesDirectDrawWhenItMay)
{
    const uint32_t px[2] = {0xFF123456, 0xFF654321};
    for (bool failBlt : {false, true}) {
        SCOPED_TRACE(failBlt ? "refused" : "stretched by DirectDraw");
        Start(k888);
        Vivra::DDImage source(display);
        source.SetPixels(px, 2, 1, true);
        ASSERT_TRUE(source.CreateSurface());
        auto image = Canvas(4, 1);
        if (failBlt)
            FailDDrawCall("Blt", DDERR_GENERIC);
        image->SurfaceStretchBlit(&source, IntRect(0, 0, 4, 1), IntRect(0, 0, 2, 1), IntRect(0, 0, 4, 1),
                                  Color::White, 0, true);
        const std::vector<uint32_t> v = Values(*image);
        // DirectDraw copies the uploaded values (top byte 0); the nearest
        // sample adds the native entries whole.
        const uint32_t top = failBlt ? 0xFF000000u : 0u;
        EXPECT_EQ(v, (std::vector<uint32_t>{top | 0x123456, top | 0x123456, top | 0x654321, top | 0x654321}));
    }
}

TEST_F(SurfaceDrawTest, SmoothStretchResamplesThenBlits)
{
    Start(k888);
    std::vector<uint32_t> px(5 * 4);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | uint32_t(i * 0x0B1D27u & 0xFFFFFFu);
    MemoryImage source(app);
    source.SetPixels(px.data(), 5, 4, true);
    auto image = Canvas(12, 10);
    PokeAll(*image, 0x00204060u);
    const IntRect dest(1, 2, 9, 7);
    image->SurfaceStretchBlit(&source, dest, IntRect(0, 0, 5, 4), IntRect(0, 0, 12, 10), Color::White, 0, false);

    // The same by hand: the memory resampler into a temporary picture, then
    // the surface image's own blit.
    auto expected = Canvas(12, 10);
    PokeAll(*expected, 0x00204060u);
    MemoryImage resampled(app);
    resampled.Allocate(9, 7);
    DoubleRect F;
    IntRect D;
    ASSERT_TRUE(Vivra::MapStretchRects(IntRect(0, 0, 5, 4), IntRect(0, 0, 12, 10), dest, F, D));
    resampled.SmoothStretchBlit(&source, IntRect(0, 0, 9, 7), F, Color::White, 0);
    expected->Blit(&resampled, 1, 2, IntRect(0, 0, 9, 7), Color::White, 0);
    EXPECT_EQ(Values(*image), Values(*expected));

    // An equal-size stretch of white stores 254.
    MemoryImage white(app);
    const std::vector<uint32_t> w(4, 0xFFFFFFFF);
    white.SetPixels(w.data(), 2, 2, true);
    auto same = Canvas(2, 2);
    same->SurfaceStretchBlit(&white, IntRect(0, 0, 2, 2), IntRect(0, 0, 2, 2), IntRect(0, 0, 2, 2), Color::White, 0,
                             false);
    for (uint32_t v : Values(*same))
        EXPECT_EQ(v & 0xFFFFFFu, 0xFEFEFEu);
}

TEST_F(SurfaceDrawTest, TwentyFourBitSurfacesDrawNothing)
{
    Start(k888);
    MemoryImage source(app);
    const std::vector<uint32_t> white(4, 0xFFFFFFFF);
    source.SetPixels(white.data(), 2, 2, true);
    auto image = Adopted24(4, 4);
    image->SurfaceBlitRotated(&source, 1.0f, 1.0f, IntRect(0, 0, 2, 2), IntRect(0, 0, 4, 4), Color::White, 0, 0.0,
                              0.0f, 0.0f);
    image->SurfaceStretchBlit(&source, IntRect(0, 0, 4, 4), IntRect(0, 0, 2, 2), IntRect(0, 0, 4, 4), Color::White, 1,
                              true);
    image->SurfaceStretchBlitMirrored(&source, IntRect(0, 0, 4, 4), IntRect(0, 0, 2, 2), IntRect(0, 0, 4, 4),
                                      Color::White, 0);
    image->SurfaceBlit(&source, 0, 0, IntRect(0, 0, 2, 2), Color(1, 2, 3, 4));
    ASSERT_TRUE(image->LockSurface());
    const auto* first = static_cast<const uint8_t*>(image->lockedDesc.lpSurface);
    for (int y = 0; y < 4; ++y)
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(first[size_t(y) * size_t(image->lockedDesc.lPitch) + size_t(i)], 0) << y << " " << i;
    image->UnlockSurface();
}

} // namespace surface_stretch_test
