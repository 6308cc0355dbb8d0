// The two blits through the rasteriser: the vertices and the vertex-colour
// flag they hand over, and the identity quad and format code through the
// real fill routines.
#include "engine/images/BlitHelpers.h"
#include "engine/images/MemoryImage.h"
#include "engine/raster/TriangleFill.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace memory_transformed_test {

namespace {

using images_test::MakeImage;
using images_test::Picture;
using images_test::PictureMaker;
using images_test::PixelsOf;
using Vivra::BasicImageServices;
using Vivra::Color;
using Vivra::IntRect;
using Vivra::Matrix3x3;
using Vivra::MemoryImage;
using Vivra::TriVertex;

class MemoryTransformedTest : public ::testing::Test {
protected:
    void SetUp() override { Vivra::InitTriangleFillTable(); }

    BasicImageServices services;
};

void ExpectVertex(const TriVertex& v, float x, float y, float u, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, w);
    EXPECT_EQ(v.color, 0xFFFFFFFFu);
}

TEST_F(MemoryTransformedTest, MatrixCornersInStripOrder)
{
    // Identity at (w/2, h/2) = (4, 3): corners at −0.5 and w − 0.5, h − 0.5;
    // u from 4/16 to 12/16, v from 2/12 to 8/12.
    const Matrix3x3 identity;
    const auto quad = Vivra::MatrixBlitVertices(16, 12, 4.0f, 3.0f, identity, IntRect(4, 2, 8, 6));
    ExpectVertex(quad[0], -0.5f, -0.5f, 0.25f, 2.0f / 12.0f);
    ExpectVertex(quad[1], 7.5f, -0.5f, 0.75f, 2.0f / 12.0f);
    ExpectVertex(quad[2], -0.5f, 5.5f, 0.25f, 8.0f / 12.0f);
    ExpectVertex(quad[3], 7.5f, 5.5f, 0.75f, 8.0f / 12.0f);

    // X = 2·px + 3, Y = py − 1 (the third row is not read), then + (10, 20)
    // − 0.5: the corner (−2, −1) of a 4 × 2 rectangle goes to (8.5, 17.5).
    Matrix3x3 m;
    m.Assign(2, 0, 3, 0, 1, -1, 7, 7, 7);
    const auto moved = Vivra::MatrixBlitVertices(4, 2, 10.0f, 20.0f, m, IntRect(0, 0, 4, 2));
    ExpectVertex(moved[0], 8.5f, 17.5f, 0.0f, 0.0f);
    ExpectVertex(moved[3], 16.5f, 19.5f, 1.0f, 1.0f);
}

TEST_F(MemoryTransformedTest, TriangleVerticesAndTheVertexColourFlag)
{
    TriVertex tri[3] = {{1, 2, 0.1f, 0.2f, 0}, {3, 4, 0.3f, 0.4f, 0}, {5, 6, 0.5f, 0.6f, 0}};
    TriVertex out[3];
    EXPECT_FALSE(Vivra::TexturedTriangleVertices(tri, 10.0f, -1.0f, out));
    EXPECT_FLOAT_EQ(out[2].x, 15.0f);
    EXPECT_FLOAT_EQ(out[2].y, 5.0f);
    EXPECT_FLOAT_EQ(out[2].u, 0.5f);
    EXPECT_FLOAT_EQ(out[2].v, 0.6f);
    for (int i = 0; i < 3; ++i) {
        TriVertex coloured[3] = {tri[0], tri[1], tri[2]};
        coloured[i].color = 0x01000000u;  // alpha alone counts
        EXPECT_TRUE(Vivra::TexturedTriangleVertices(coloured, 0, 0, out)) << i;
        EXPECT_EQ(out[i].color, 0x01000000u);
    }
}

Picture Texels8x8()
{
    Picture p = PictureMaker::Solid(8, 8, 0);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            p.at(x, y) = 0xFF000000u | uint32_t(x * 30 + 5) << 16 | uint32_t(y * 30 + 7) << 8 | 0x42u;
    return p;
}

TEST_F(MemoryTransformedTest, IdentityQuadPutsEachTexelOnItsPixel)
{
    const Picture p = Texels8x8();
    auto src = MakeImage(services, p);
    auto dest = MakeImage(services, PictureMaker::Solid(16, 16, 0x5A5A5A5A));
    const int32_t before = dest->changeCount;
    dest->BlitTransformed(src.get(), 4.0f, 4.0f, Matrix3x3(), IntRect(0, 0, 16, 16), Color::White, 0,
                          IntRect(0, 0, 8, 8), false);
    EXPECT_TRUE(src->drawn);
    EXPECT_GT(dest->changeCount, before);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(dest->Pixels()[y * 16 + x], x < 8 && y < 8 ? p.at(x, y) : 0x5A5A5A5Au) << x << "," << y;
}

TEST_F(MemoryTransformedTest, ClipIsCutToTheDestination)
{
    // A clip reaching past the image: the quad at (13, 13) covers pixels
    // 9 … 16. The clip becomes {0, 0, 12, 12}, whose right and bottom edges
    // the clipper puts on the centres of column and row 11, so pixels 9 and
    // 10 are written and nothing past the image.
    const Picture p = Texels8x8();
    auto src = MakeImage(services, p);
    auto dest = MakeImage(services, PictureMaker::Solid(12, 12, 0x5A5A5A5A));
    dest->BlitTransformed(src.get(), 13.0f, 13.0f, Matrix3x3(), IntRect(-5, -5, 100, 100), Color::White, 0,
                          IntRect(0, 0, 8, 8), false);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            EXPECT_EQ(dest->Pixels()[y * 12 + x], x >= 9 && x <= 10 && y >= 9 && y <= 10 ? p.at(x - 9, y - 9) : 0x5A5A5A5Au) << x << "," << y;
}

TEST_F(MemoryTransformedTest, TrianglesThroughTheRasteriser)
{
    // Two triangles of the identity quad, moved by (4, 4) − 0.5 to cover
    // pixels 0 … 7; vertex colours 0, so texels land as they are.
    const Picture p = Texels8x8();
    auto src = MakeImage(services, p);
    auto dest = MakeImage(services, PictureMaker::Solid(16, 16, 0x5A5A5A5A));
    const TriVertex tris[6] = {{-4, -4, 0, 0, 0}, {4, -4, 1, 0, 0}, {-4, 4, 0, 1, 0},
                               {4, -4, 1, 0, 0},  {4, 4, 1, 1, 0},  {-4, 4, 0, 1, 0}};
    dest->BlitTexturedTriangles(src.get(), tris, 2, IntRect(0, 0, 16, 16), Color::White, 0, 3.5f, 3.5f, false);
    EXPECT_TRUE(src->drawn);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(dest->Pixels()[y * 16 + x], x < 8 && y < 8 ? p.at(x, y) : 0x5A5A5A5Au) << x << "," << y;

    // A count of 0 draws nothing.
    auto untouched = MakeImage(services, PictureMaker::Solid(16, 16, 0x5A5A5A5A));
    untouched->BlitTexturedTriangles(src.get(), tris, 0, IntRect(0, 0, 16, 16), Color::White, 0, 3.5f, 3.5f, false);
    EXPECT_EQ(PixelsOf(*untouched), std::vector<uint32_t>(256, 0x5A5A5A5Au));
}

TEST_F(MemoryTransformedTest, FormatCodeFollowsTheForcedHints)
{
    // A translucent texture blends. Over a destination whose hints say
    // opaque (0x888) every written pixel gets alpha 255; otherwise (0x8888)
    // the destination's alpha takes part and stays below 255.
    const Picture half = PictureMaker::Solid(8, 8, 0x80FF0000);
    auto src = MakeImage(services, half);
    for (bool forced : {true, false}) {
        auto dest = MakeImage(services, PictureMaker::Solid(16, 16, 0x40102030));
        if (forced)
            dest->SetTransparencyHints(false, false);
        EXPECT_EQ(Vivra::MemoryImageFormatCode(*dest), forced ? Vivra::kFormatRGB888 : Vivra::kFormatARGB8888);
        dest->BlitTransformed(src.get(), 4.0f, 4.0f, Matrix3x3(), IntRect(0, 0, 16, 16), Color::White, 0,
                              IntRect(0, 0, 8, 8), false);
        const uint32_t alpha = dest->Pixels()[3 * 16 + 3] >> 24;
        if (forced)
            EXPECT_EQ(alpha, 255u);
        else
            EXPECT_LT(alpha, 255u);
        EXPECT_EQ(dest->Pixels()[12 * 16 + 12], 0x40102030u);
    }
}

TEST_F(MemoryTransformedTest, EntryChecks)
{
    auto src = MakeImage(services, Texels8x8());
    auto dest = MakeImage(services, PictureMaker::Solid(16, 16, 0x5A5A5A5A));
    const std::vector<uint32_t> before = PixelsOf(*dest);
    int32_t count = dest->changeCount;
    // A source that is not a memory image draws nothing but gives the notice.
    Vivra::Image plain;
    dest->BlitTransformed(&plain, 4, 4, Matrix3x3(), IntRect(0, 0, 16, 16), Color::White, 0, IntRect(0, 0, 0, 0),
                          false);
    EXPECT_TRUE(plain.drawn);
    EXPECT_EQ(dest->changeCount, count + 1);
    count = dest->changeCount;
    // A source rectangle outside its image draws nothing, without notice.
    dest->BlitTransformed(src.get(), 4, 4, Matrix3x3(), IntRect(0, 0, 16, 16), Color::White, 0, IntRect(4, 4, 8, 8),
                          false);
    EXPECT_EQ(dest->changeCount, count);
    EXPECT_EQ(PixelsOf(*dest), before);
    // A texture that is not a memory image goes to the rasteriser as no
    // texture (an untextured fill), and is marked drawn.
    Vivra::Image other;
    const TriVertex tri[3] = {{0, 0, 0, 0, 0xFF00FF00u}, {6, 0, 1, 0, 0xFF00FF00u}, {0, 6, 0, 1, 0xFF00FF00u}};
    dest->BlitTexturedTriangles(&other, tri, 1, IntRect(0, 0, 16, 16), Color::White, 0, 0, 0, false);
    EXPECT_TRUE(other.drawn);
    EXPECT_EQ(dest->Pixels()[10 * 16 + 10], 0x5A5A5A5Au);
}

} // namespace

} // namespace memory_transformed_test
