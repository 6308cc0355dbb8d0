// The parts of the 3D device that need no device: piece sizes, pieces of an
// image and the part under a position, texture format codes, vertex lists
// and the polygon clipper.
#include "engine/display/D3DInterface.h"
#include "engine/display/D3DVertex.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace d3d_pieces_test {

using namespace Vivra;
using platform::D3DTLVERTEX;

namespace {

// Device limits for one test; the defaults come back afterwards.
class Limits : public ::testing::Test {
protected:
    // The limits are static members of D3DInterface, so they must be set before the sizes are
    // computed.
    void Set(int32_t minimum, int32_t maximum, int32_t aspect)
    {
        D3DInterface::minTextureWidth = D3DInterface::minTextureHeight = minimum;
        D3DInterface::maxTextureWidth = D3DInterface::maxTextureHeight = maximum;
        D3DInterface::maxTextureAspect = aspect;
    }
    // The limits outlive the test, so 64, 64 and 1 are put back here even when an ASSERT has left
    // the body early.
    void TearDown() override { Set(64, 64, 1); }

    // Works under the limits set last. The image and its services end with this call, so callers
    // read only the sizes and positions kept in the TextureData.
    std::unique_ptr<TextureData> Pieces(int32_t width, int32_t height)
    {
        BasicImageServices services;
        MemoryImage image(services);
        image.Allocate(width, height);
        auto data = std::make_unique<TextureData>();
        data->ComputePieces(image);
        return data;
    }
};

D3DTLVERTEX V(float x, float y, uint32_t colour = 0xFFFFFFFF, float u = 0, float v = 0)
{
    return D3DTLVERTEX{x, y, 0, 1, colour, 0, u, v};
}

std::vector<std::pair<float, float>> Points(const D3DVertexList& list)
{
    std::vector<std::pair<float, float>> out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out.emplace_back(list[i].sx, list[i].sy);
    return out;
}

TEST(PieceSizeTest, TableExamples)
{
    // The size is not simply the nearest power of two. 191 gives 128 and 192 gives 256, but 400
    // gives 128, where three pieces cover 384 and leave 16, and 600 gives 64, where nine cover 576
    // and leave 24.
    const std::pair<int32_t, int32_t> examples[] = {{100, 128}, {129, 128}, {191, 128}, {192, 256}, {400, 128},
                                                    {480, 512}, {600, 64},  {640, 512}, {800, 256}, {1000, 1024}};
    for (const auto& e : examples)
        EXPECT_EQ(PieceSizeFor(e.first), e.second) << e.first;
}

TEST_F(Limits, BestDimensionsUnderTheLimits)
{
    struct Case {
        const char* name;
        int32_t minimum, maximum, aspect;
        int32_t width, height;
        bool edge;
        uint32_t hints;
        int32_t wantWidth, wantHeight;
    };
    // With aspect 1 the height 32 doubles to 64, 128 and 256, until it equals the width. With
    // aspect 2 the width 16 doubles to 32 and 64, where 128 / 64 meets the limit. In the minimum
    // case both 1 and 3 are raised to 16.
    const Case cases[] = {
        {"table", 1, 1024, 65536, 640, 480, false, 0, 512, 512},
        {"edge piece: next power of two", 1, 1024, 65536, 600, 100, true, 0, 1024, 128},
        {"minimum subdivision", 1, 1024, 65536, 600, 100, false, MemoryImage::HINT_MIN_SUBDIVIDE, 1024, 128},
        {"at the maximum", 1, 256, 65536, 600, 256, false, 0, 256, 256},
        {"minimum", 16, 1024, 65536, 1, 3, true, 0, 16, 16},
        {"aspect 1 doubles the height", 1, 1024, 1, 256, 32, true, 0, 256, 256},
        {"aspect 2 doubles the width", 1, 1024, 2, 16, 128, true, 0, 64, 128},
        {"limits of a device without any", 64, 64, 1, 100, 300, false, 0, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.minimum, c.maximum, c.aspect);
        int32_t w = c.width, h = c.height;
        GetBestTextureDimensions(w, h, c.edge, c.hints);
        EXPECT_EQ(w, c.wantWidth);
        EXPECT_EQ(h, c.wantHeight);
    }
}

TEST_F(Limits, PiecesOfAnImage)
{
    Set(1, 1024, 8);
    // Across, one 512-texel piece leaves 128, so the second piece is 128 wide. Down, 480 is
    // rounded up to 512. The 128 × 512 piece has a ratio of 4, within the aspect limit of 8.
    const auto screenData = Pieces(640, 480);
    const TextureData& screen = *screenData;
    EXPECT_EQ(screen.pieceWidth, 512);
    EXPECT_EQ(screen.pieceHeight, 512);
    ASSERT_EQ(screen.piecesAcross, 2);
    ASSERT_EQ(screen.piecesDown, 1);
    EXPECT_EQ(screen.pieces[0].width, 512);
    EXPECT_EQ(screen.pieces[1].width, 128);
    EXPECT_EQ(screen.pieces[0].height, 512);
    EXPECT_EQ(screen.pieces[1].height, 512);
    EXPECT_FLOAT_EQ(screen.maxU, 1.25f);
    EXPECT_FLOAT_EQ(screen.maxV, 0.9375f);

    // A 600-pixel side: nine 64-texel pieces and one of 32.
    Set(1, 1024, 65536);
    const auto stripData = Pieces(600, 64);
    const TextureData& strip = *stripData;
    ASSERT_EQ(strip.piecesAcross, 10);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(strip.pieces[size_t(i)].width, 64);
    EXPECT_EQ(strip.pieces[9].width, 32);

    // A device without limits of its own: 64 × 64 everywhere, edges too.
    Set(64, 64, 1);
    // Two pieces are needed each way. The remainders of 36 and 6 would fit smaller pieces, but the
    // minimum of 64 holds them up.
    const auto smallData = Pieces(100, 70);
    const TextureData& small = *smallData;
    ASSERT_EQ(small.pieces.size(), 4u);
    for (const TexturePiece& p : small.pieces) {
        EXPECT_EQ(p.width, 64);
        EXPECT_EQ(p.height, 64);
    }
}

TEST_F(Limits, PartUnderAPosition)
{
    Set(1, 1024, 8);
    const auto data = Pieces(640, 480);
    TextureRect r;
    // Width and height go in as the wanted size and come back as the part that lies in the piece.
    // From (0, 0) the width stops at the piece's edge, 512, while the height keeps 480, so bottom
    // is 480 / 512.
    int32_t w = 640, h = 480;
    data->GetPieceAt(0, 0, w, h, r);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 480);
    EXPECT_FLOAT_EQ(r.right, 1.0f);
    EXPECT_FLOAT_EQ(r.bottom, 0.9375f);
    w = 100;
    h = 10;
    // Position 520 is 8 texels into the second piece, which starts at 512 and is 128 wide. The
    // rectangle is in fractions of that piece: left 8 / 128, right (8 + 100) / 128.
    data->GetPieceAt(520, 40, w, h, r);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 10);
    EXPECT_FLOAT_EQ(r.left, 8.0f / 128.0f);
    EXPECT_FLOAT_EQ(r.top, 40.0f / 512.0f);
    EXPECT_FLOAT_EQ(r.right, 108.0f / 128.0f);
    w = h = 1;
    // The last column is 639, so 640 is already outside, as is -1. Both give null and not the
    // nearest piece.
    EXPECT_EQ(data->GetPieceAt(640, 0, w, h, r), nullptr);
    EXPECT_EQ(data->GetPieceAt(-1, 0, w, h, r), nullptr);
}

TEST(TextureFormatTest, CodesAndPixelFormats)
{
    for (int32_t code : {1, 2, 4, 8})
        EXPECT_EQ(ClassifyTextureFormat(MakeTextureFormat(code)), code);
    platform::DDPIXELFORMAT odd = MakeTextureFormat(TEXTURE_FORMAT_R5G6B5);
    // A five-bit green mask among the R5G6B5 masks fits no code, so the answer is 0 rather than
    // the closest format.
    odd.dwGBitMask = 0x03E0;
    EXPECT_EQ(ClassifyTextureFormat(odd), 0);
    odd = MakeTextureFormat(TEXTURE_FORMAT_A8R8G8B8);
    odd.dwFlags &= ~platform::DDPF_ALPHAPIXELS;
    EXPECT_EQ(ClassifyTextureFormat(odd), 0);
    EXPECT_EQ(D3DInterface::VertexColor(Color(0x12, 0x34, 0x56, 0x78)), 0x78123456u);
}

TEST(D3DVertexListTest, InlineRoomThenTheHeap)
{
    D3DVertexList list;
    for (int i = 0; i < 100; ++i)
        list.Add(V(float(i), 0));
    EXPECT_FALSE(list.OnHeap());
    EXPECT_EQ(list.Capacity(), 100);
    // The 101st vertex is the first that the inline room cannot hold. Capacity doubles to 200, and
    // the 201st vertex, added in the loop below, doubles it again to 400.
    list.Add(V(100, 0));
    EXPECT_TRUE(list.OnHeap());
    EXPECT_EQ(list.Capacity(), 200);
    for (int i = 101; i < 250; ++i)
        list.Add(V(float(i), 0));
    EXPECT_EQ(list.Capacity(), 400);
    ASSERT_EQ(list.Count(), 250);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(list[i].sx, float(i));
    D3DVertexList copy;
    copy.CopyFrom(list);
    EXPECT_EQ(copy.Count(), 250);
    EXPECT_EQ(copy[249].sx, 249.0f);
}

TEST(D3DClipTest, StagesOfTheClipper)
{
    using Pts = std::vector<std::pair<float, float>>;
    struct Case {
        const char* name;
        bool maximum;
        int32_t component;
        float bound;
        std::vector<D3DTLVERTEX> input;
        Pts output;
    };
    // Components 0 and 1 are sx and sy. In the first case the output begins with (5, 0), the cut
    // on the closing edge from (10, 0) to (0, 0). One vertex gives nothing even though its 9 is
    // inside the bound of 5.
    const Case cases[] = {
        {"square cut at x ≥ 5", false, 0, 5, {V(0, 0), V(0, 10), V(10, 10), V(10, 0)},
         {{5, 0}, {5, 10}, {10, 10}, {10, 0}}},
        {"square cut at y < 4", true, 1, 4, {V(0, 0), V(0, 10), V(10, 10), V(10, 0)},
         {{0, 0}, {0, 4}, {10, 4}, {10, 0}}},
        {"wholly inside", false, 0, -1, {V(0, 0), V(0, 10), V(10, 0)}, {{0, 0}, {0, 10}, {10, 0}}},
        {"wholly outside", true, 0, 0, {V(0, 0), V(0, 10), V(10, 0)}, {}},
        // A vertex exactly on a maximum bound is outside: the edges into and
        // out of it are cut at the bound, which puts both cuts where it was.
        {"on the maximum", true, 0, 10, {V(0, 0), V(10, 0), V(0, 10)}, {{0, 0}, {10, 0}, {10, 0}, {0, 10}}},
        {"on the minimum is inside", false, 0, 0, {V(0, 0), V(10, 0), V(0, 10)}, {{0, 0}, {10, 0}, {0, 10}}},
        {"one vertex", false, 0, 5, {V(9, 9)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DVertexList in, out;
        for (const D3DTLVERTEX& v : c.input)
            in.Add(v);
        if (c.maximum)
            ClipPolygonToMax(c.component, c.bound, in, out);
        else
            ClipPolygonToMin(c.component, c.bound, in, out);
        EXPECT_EQ(Points(out), c.output);
    }
}

TEST(D3DClipTest, InterpolationAndTheUnitSquare)
{
    // Colours are interpolated per channel and truncated; z, rhw and
    // specular stay the first vertex's.
    D3DTLVERTEX a{0, 0, 0.25f, 0.5f, 0xFF000000, 7, 0, 0};
    const D3DTLVERTEX b{10, 20, 0.75f, 1, 0x00FF0A05, 9, 1, 2};
    const D3DTLVERTEX m = InterpolateD3DVertex(a, b, 0.3f);
    EXPECT_FLOAT_EQ(m.sx, 3);
    EXPECT_FLOAT_EQ(m.sy, 6);
    EXPECT_FLOAT_EQ(m.tu, 0.3f);
    EXPECT_FLOAT_EQ(m.tv, 0.6f);
    EXPECT_EQ(m.sz, 0.25f);
    EXPECT_EQ(m.rhw, 0.5f);
    EXPECT_EQ(m.specular, 7u);
    // alpha 255 − 76.5 → 178, red 76.5 → 76, green 3, blue 1.5 → 1.
    EXPECT_EQ(m.color, 0xB24C0301u);
    a.color = b.color;
    EXPECT_EQ(InterpolateD3DVertex(a, b, 0.3f).color, b.color);
    // Index 2 reads sz and 4 reads tv; 5 is past the last component and gives 0.
    EXPECT_EQ(D3DVertexComponent(b, 2), 0.75f);
    EXPECT_EQ(D3DVertexComponent(b, 4), 2.0f);
    EXPECT_EQ(D3DVertexComponent(b, 5), 0.0f);

    // A triangle reaching u = 2 keeps the part with u < 1.
    D3DVertexList triangle;
    // Only the corner with u = 2 is outside. Both edges at it are cut halfway, at (10, 0) and (10,
    // 5), so two vertices replace one and the count becomes 4. The corners with u = 0 or v = 0
    // stay, since minimum bounds are inclusive.
    triangle.Add(V(0, 0, 0xFFFFFFFF, 0, 0));
    triangle.Add(V(20, 0, 0xFFFFFFFF, 2, 0));
    triangle.Add(V(0, 10, 0xFFFFFFFF, 0, 0.5f));
    ClipPolygonToUnitUV(triangle);
    ASSERT_EQ(triangle.Count(), 4);
    float maxU = 0;
    for (int32_t i = 0; i < triangle.Count(); ++i)
        maxU = std::max(maxU, triangle[i].tu);
    EXPECT_FLOAT_EQ(maxU, 1.0f);
}

} // namespace

} // namespace d3d_pieces_test
