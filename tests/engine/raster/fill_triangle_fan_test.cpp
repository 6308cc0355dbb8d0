// The entry: strips, clipping to the rectangle, texture set-up, the quad of
// the matrix blit in every destination format, and the format codes.
#include "raster_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fill_triangle_fan_test {

namespace {

using namespace raster_test;
using Vivra::Color;
using Vivra::IntRect;
using Vivra::TriVertex;

// Top left, top right, bottom left, bottom right over an 8 × 8 texture.
const TriVertex kFanQuad[4] = {
    {-0.5f, -0.5f, 0.0f, 0.0f, 0xFFFFFFFF},
    {7.5f, -0.5f, 1.0f, 0.0f, 0xFFFFFFFF},
    {-0.5f, 7.5f, 0.0f, 1.0f, 0xFFFFFFFF},
    {7.5f, 7.5f, 1.0f, 1.0f, 0xFFFFFFFF},
};

class FillTriangleFan : public ::testing::Test {
protected:
    FilledTable table;
    Vivra::BasicImageServices services;
    std::unique_ptr<Vivra::MemoryImage> grid = MakeTexture(services, GridTexels(8, 8), 8, 8);

    template <class P>
    PixelSet Draw(Canvas<P>& canvas, const TriVertex* vertices, int count, const IntRect& clip, int formatCode)
    {
        Vivra::FillTriangleFan(vertices, count, grid.get(), Color::White, 0, clip, canvas.Origin(),
                               canvas.Pitch(), formatCode, false, false);
        return canvas.Written();
    }

    // The quad and its two triangles in one destination format; each pixel
    // (c, r) of the block shows texel (c, r).
    template <class P>
    void CheckQuad(int formatCode, P (*stored)(uint32_t))
    {
        SCOPED_TRACE(formatCode);
        const std::vector<uint32_t> texels = GridTexels(8, 8);
        Canvas<P> canvas(16, 16);
        EXPECT_EQ(Draw(canvas, kFanQuad, 4, IntRect(0, 0, 16, 16), formatCode), Block(0, 0, 8, 8));
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                EXPECT_EQ(canvas.At(c, r), stored(texels[size_t(r * 8 + c)])) << c << ", " << r;

        // The strip's triangles alone: (TL, TR, BL), then (TR, BR, BL).
        canvas.Reset();
        const PixelSet first = Draw(canvas, kFanQuad, 3, IntRect(0, 0, 16, 16), formatCode);
        canvas.Reset();
        const TriVertex second[3] = {kFanQuad[1], kFanQuad[3], kFanQuad[2]};
        const PixelSet other = Draw(canvas, second, 3, IntRect(0, 0, 16, 16), formatCode);
        PixelSet both = first;
        for (const Pixel& p : other)
            EXPECT_TRUE(both.insert(p).second) << "drawn twice: " << p.first << ", " << p.second;
        EXPECT_EQ(both, Block(0, 0, 8, 8));
        EXPECT_FALSE(first.empty());
        EXPECT_FALSE(other.empty());

        // Clipped to exactly the block: its last column and row fall on the
        // right and bottom bounds, which the fill rule leaves out.
        canvas.Reset();
        EXPECT_EQ(Draw(canvas, kFanQuad, 4, IntRect(0, 0, 8, 8), formatCode), Block(0, 0, 7, 7));
    }
};

uint32_t Stored32(uint32_t argb) { return As32(argb); }
uint16_t Stored565(uint32_t argb) { return As565(argb); }
uint16_t Stored555(uint32_t argb) { return As555(argb); }

TEST_F(FillTriangleFan, QuadInEveryFormat)
{
    CheckQuad<uint32_t>(0x8888, &Stored32);
    CheckQuad<uint32_t>(0x888, &Stored32);
    CheckQuad<uint16_t>(0x565, &Stored565);
    CheckQuad<uint16_t>(0x555, &Stored555);
}

TEST_F(FillTriangleFan, FiveVertexStripTilesItsBand)
{
    // Five vertices zig-zagging down: three triangles tiling an 8 × 12 band.
    const TriVertex strip[5] = {
        {0, 0, 0, 0, 0}, {8, 0, 0.99f, 0, 0}, {0, 6, 0, 0.5f, 0}, {8, 6, 0.99f, 0.5f, 0}, {0, 12, 0, 0.99f, 0},
    };
    Canvas<uint32_t> canvas(16, 16);
    const PixelSet drawn = Draw(canvas, strip, 5, IntRect(0, 0, 16, 16), 0x8888);
    // The last triangle (v2, v3, v4) covers the lower band left of its
    // diagonal from (8, 6) to (0, 12).
    PixelSet expected = Block(0, 0, 8, 6);
    for (const Pixel& p : Block(0, 6, 8, 12))
        if (3 * p.first + 4 * p.second < 48)
            expected.insert(p);
    EXPECT_EQ(drawn, expected);
}

TEST_F(FillTriangleFan, TexelAddressing)
{
    // 4 × 2 texture; every vertex carries the same u and v.
    const std::vector<uint32_t> texels = {0xFF000010, 0xFF000020, 0xFF000030, 0xFF000040,
                                          0xFF000050, 0xFF000060, 0xFF000070, 0xFF000080};
    auto texture = MakeTexture(services, texels, 4, 2);
    struct Case {
        float u, v;
        uint32_t expected;
    };
    const Case cases[] = {
        {2.99f / 4, 0.25f, 0xFF000030},  // u truncated to column 2
        {1.25f, 0.25f, 0xFF000060},      // past the last column: the next row, no wrap
        {1.25f, 0.75f, 0xFF000000},      // past the last texel: 0, written opaque
        {-0.25f, 0.25f, 0xFF000000},     // negative u: a huge index
        {0.25f, 3.0f, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        const TriVertex tri[3] = {{0, 0, c.u, c.v, 0}, {4, 0, c.u, c.v, 0}, {0, 4, c.u, c.v, 0}};
        for (int format : {0x8888, 0x888}) {
            Canvas<uint32_t> canvas(4, 4);
            Vivra::FillTriangleFan(tri, 3, texture.get(), Color::White, 0, IntRect(0, 0, 4, 4), canvas.Origin(),
                                   canvas.Pitch(), format, false, false);
            EXPECT_EQ(canvas.At(0, 0), c.expected);
            EXPECT_EQ(canvas.At(2, 1), c.expected);
        }
        Canvas<uint16_t> canvas(4, 4);
        Vivra::FillTriangleFan(tri, 3, texture.get(), Color::White, 0, IntRect(0, 0, 4, 4), canvas.Origin(),
                               canvas.Pitch(), 0x565, false, false);
        EXPECT_EQ(canvas.At(1, 1), As565(c.expected));
    }
}

TEST_F(FillTriangleFan, NothingDrawn)
{
    const TriVertex big[3] = {{-20, -20, 0, 0, 0xFFFFFFFF}, {60, -20, 1, 0, 0xFFFFFFFF}, {-20, 60, 0, 1, 0xFFFFFFFF}};
    Canvas<uint32_t> canvas(16, 16);
    // Zero-sized clip rectangles.
    EXPECT_TRUE(Draw(canvas, big, 3, IntRect(0, 0, 0, 16), 0x8888).empty());
    EXPECT_TRUE(Draw(canvas, big, 3, IntRect(0, 0, 16, 0), 0x8888).empty());
    EXPECT_TRUE(Draw(canvas, big, 2, IntRect(0, 0, 16, 16), 0x8888).empty());
    // Untextured without vertex colours: the empty routine, whatever the options.
    for (bool smooth : {false, true}) {
        Vivra::FillTriangleFan(big, 3, nullptr, Color(10, 20, 30), 1, IntRect(0, 0, 16, 16), canvas.Origin(),
                               canvas.Pitch(), 0x8888, smooth, false);
        EXPECT_TRUE(canvas.Written().empty());
    }
    // A vertex that is not a finite number drops its strip triangles only.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        TriVertex withBad[3] = {big[0], big[1], big[2]};
        withBad[1].y = bad;
        EXPECT_TRUE(Draw(canvas, withBad, 3, IntRect(0, 0, 16, 16), 0x8888).empty()) << bad;
        TriVertex quad[4] = {kFanQuad[0], kFanQuad[1], kFanQuad[2], kFanQuad[3]};
        quad[0].x = bad;  // only in the first triangle
        const PixelSet drawn = Draw(canvas, quad, 4, IntRect(0, 0, 16, 16), 0x8888);
        canvas.Reset();
        const TriVertex second[3] = {kFanQuad[1], kFanQuad[3], kFanQuad[2]};
        EXPECT_EQ(drawn, Draw(canvas, second, 3, IntRect(0, 0, 16, 16), 0x8888));
        canvas.Reset();
    }
}

// A surface-like image whose pixels cannot be read.
class UnreadableImage : public Vivra::MemoryImage {
public:
    using MemoryImage::MemoryImage;
    uint32_t* Pixels() override { return nullptr; }
};

TEST_F(FillTriangleFan, TextureSetUp)
{
    // The flags are analysed before anything else, even for too few vertices.
    const std::vector<uint32_t> halfClear = {0x80FFFFFF, 0x00000000};
    Vivra::MemoryImage texture(services);
    texture.SetPixels(halfClear.data(), 2, 1, false);
    EXPECT_FALSE(texture.hasTranslucent);
    Canvas<uint32_t> canvas(4, 4);
    Vivra::FillTriangleFan(kFanQuad, 1, &texture, Color::White, 0, IntRect(0, 0, 4, 4), canvas.Origin(),
                           canvas.Pitch(), 0x8888, false, false);
    EXPECT_TRUE(texture.hasTranslucent);
    EXPECT_TRUE(texture.hasTransparent);

    UnreadableImage unreadable(services);
    const std::vector<uint32_t> opaque(64, 0xFF203040);
    unreadable.SetPixels(opaque.data(), 8, 8, true);
    Vivra::FillTriangleFan(kFanQuad, 4, &unreadable, Color::White, 0, IntRect(0, 0, 4, 4), canvas.Origin(),
                           canvas.Pitch(), 0x8888, false, false);
    EXPECT_TRUE(canvas.Written().empty());
}

TEST(FloatToFixed, DefinedForEveryInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        int32_t out;
    };
    const Case cases[] = {
        {0.0f, 0},         {1.5f, 1},           {-1.5f, -1},          {65536.0f * 3.25f, 212992},
        {2147483520.0f, 2147483520},             {-2147483648.0f, INT32_MIN},
        {2147483648.0f, INT32_MIN},              {-2147483904.0f, INT32_MIN},
        {nan, INT32_MIN},  {inf, INT32_MIN},    {-inf, INT32_MIN},    {3e38f, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vivra::FloatToFixed(c.in), c.out) << c.in;
}

TEST(FormatCode, Cases)
{
    struct SurfaceCase {
        int32_t bits;
        uint32_t red, green, blue;
        std::optional<int32_t> code;
    };
    const SurfaceCase surfaces[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, 0x888},
        {16, 0xF800, 0x7E0, 0x1F, 0x565},
        {16, 0x7C00, 0x3E0, 0x1F, 0x555},
        {16, 0x1F, 0x7E0, 0xF800, std::nullopt},  // blue on top
        {16, 0xF00, 0xF0, 0xF, std::nullopt},     // 4-4-4
        {24, 0xFF0000, 0xFF00, 0xFF, std::nullopt},
        {8, 0, 0, 0, std::nullopt},
    };
    for (const SurfaceCase& c : surfaces)
        EXPECT_EQ(Vivra::SurfaceFormatCode(c.bits, c.red, c.green, c.blue), c.code) << c.bits << " " << c.red;

    struct ImageCase {
        bool forced, transparent, translucent;
        int32_t code;
    };
    const ImageCase images[] = {
        {true, false, false, 0x888},   {true, true, false, 0x8888},  {true, false, true, 0x8888},
        {false, false, false, 0x8888},  // analysed opaque, but not forced
    };
    Vivra::BasicImageServices services;
    for (const ImageCase& c : images) {
        Vivra::MemoryImage image(services);
        const std::vector<uint32_t> opaque(4, 0xFF000000);
        image.SetPixels(opaque.data(), 2, 2, true);
        if (c.forced)
            image.SetTransparencyHints(c.transparent, c.translucent);
        EXPECT_EQ(Vivra::MemoryImageFormatCode(image), c.code);
    }
}

} // namespace

} // namespace fill_triangle_fan_test
