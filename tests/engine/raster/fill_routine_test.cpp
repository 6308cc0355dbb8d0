// The shared fill skeleton and the plain textured routines, called straight
// from the table with fixed-point records.
#include "raster_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace fill_routine_test {

namespace {

using namespace raster_test;
using Vivra::FillVertex;
using Vivra::IntRect;
using Vivra::TriangleFillTable;

class FillRoutine : public ::testing::Test {
protected:
    FilledTable table;
};

// Draws one triangle with the group-0 plain routine into a 32 × 32 canvas.
PixelSet Draw(const FillVertex (&tri)[3], const IntRect& clip = IntRect(0, 0, 32, 32))
{
    Canvas<uint32_t> canvas(32, 32);
    const uint32_t texel = 0xFF123456;
    const Vivra::FillTexture texture{&texel, 1, 1};
    const Vivra::FillColor color{255, 255, 255, 255};
    const FillVertex before[3] = {tri[0], tri[1], tri[2]};
    TriangleFillTable[16](tri, canvas.Origin(), canvas.Pitch(), &texture, &color, clip);
    // The records are handed on to the next triangle of a fan: unchanged.
    EXPECT_EQ(std::memcmp(before, tri, sizeof before), 0);
    return canvas.Written();
}

PixelSet Where(int x0, int y0, int x1, int y1, bool (*keep)(int, int))
{
    PixelSet set;
    for (const Pixel& p : Block(x0, y0, x1, y1))
        if (keep(p.first, p.second))
            set.insert(p);
    return set;
}

TEST_F(FillRoutine, Coverage)
{
    // Below and right of the diagonal x + y = 8 belongs to the second triangle.
    const PixelSet upperLeft = Where(0, 0, 8, 8, [](int c, int r) { return c + r < 8; });
    const PixelSet lowerRight = Where(0, 0, 8, 8, [](int c, int r) { return c + r >= 8; });
    struct Case {
        std::string name;
        FillVertex tri[3];
        PixelSet expected;
    };
    const Case cases[] = {
        // top row and left column on centres are drawn, the bottom vertex's
        // row and the hypotenuse's centres are not; long edge on the left
        {"top and left inclusive", {Fixed(0, 0), Fixed(8, 0), Fixed(0, 8)}, upperLeft},
        // long edge on the right: the hypotenuse is now the left edge
        {"bottom and right exclusive", {Fixed(0, 8), Fixed(8, 0), Fixed(8, 8)}, lowerRight},
        // equal top heights: either order gives the same triangle
        {"equal top y, swapped", {Fixed(8, 0), Fixed(0, 0), Fixed(0, 8)}, upperLeft},
        {"no centre on any edge", {Fixed(0.5, 0.5), Fixed(8.5, 0.5), Fixed(0.5, 8.5)},
         Where(1, 1, 9, 9, [](int c, int r) { return c + r < 9; })},
        {"sliver crossing one row", {Fixed(0.5, 0.9), Fixed(20.5, 0.9), Fixed(20.5, 1.1)}, Block(11, 1, 21, 2)},
        {"less than a pixel tall", {Fixed(0, 0.2), Fixed(10, 0.5), Fixed(0, 0.8)}, {}},
        {"less than a pixel wide", {Fixed(0.2, 0), Fixed(0.8, 5), Fixed(0.3, 10)}, {}},
        {"all in one row band", {Fixed(0, 3.1), Fixed(20, 3.9), Fixed(10, 3.5)}, {}},
        {"middle on the long edge", {Fixed(0, 0), Fixed(4, 4), Fixed(8, 8)}, {}},
        {"middle on a long edge, shallow", {Fixed(0, 0), Fixed(16, 1), Fixed(32, 2)}, {}},
        // a triangle far larger than the clip rectangle stays inside it
        {"span clamp", {Fixed(-10, -10), Fixed(100, -10), Fixed(-10, 100)}, Block(0, 0, 32, 32)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Draw(c.tri), c.expected) << c.name;

    // Rows and columns are kept inside the clip rectangle.
    const FillVertex big[3] = {Fixed(-10, -10), Fixed(100, -10), Fixed(-10, 100)};
    EXPECT_EQ(Draw(big, IntRect(2, 3, 5, 4)), Block(2, 3, 7, 7));
    // A sliver whose slope overflows: spans anywhere on its one row, but
    // never outside the clip rectangle.
    FillVertex sliver[3] = {Fixed(0, 4.99), Fixed(0, 5.0), Fixed(0, 5.01)};
    sliver[1].x = 0x7FFF0000;
    sliver[2].x = -0x7FFF0000;
    for (const Pixel& p : Draw(sliver, IntRect(4, 4, 8, 8))) {
        EXPECT_GE(p.first, 4);
        EXPECT_LT(p.first, 12);
        EXPECT_EQ(p.second, 5);
    }
}

TEST_F(FillRoutine, PlainWriteOfEachGroup)
{
    struct Case {
        uint32_t texel;
        uint32_t group0;
        uint16_t group2;
        uint16_t group3;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, 0x7FFF},
        {0x12345678, 0xFF345678, 0x32AF, 0x194F},  // the alpha is dropped
        {0x00000000, 0xFF000000, 0x0000, 0x0000},
        {0xFF070307, 0xFF070307, 0x0000, 0x0000},  // low bits fall away
    };
    const FillVertex tri[3] = {Fixed(0, 0), Fixed(2, 0), Fixed(0, 2)};
    const Vivra::FillColor color{255, 255, 255, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texel);
        const Vivra::FillTexture texture{&c.texel, 1, 1};
        Canvas<uint32_t> wide(4, 4);
        Canvas<uint16_t> c565(4, 4);
        Canvas<uint16_t> c555(4, 4);
        TriangleFillTable[16](tri, wide.Origin(), wide.Pitch(), &texture, &color, IntRect(0, 0, 4, 4));
        TriangleFillTable[80](tri, c565.Origin(), c565.Pitch(), &texture, &color, IntRect(0, 0, 4, 4));
        TriangleFillTable[112](tri, c555.Origin(), c555.Pitch(), &texture, &color, IntRect(0, 0, 4, 4));
        EXPECT_EQ(wide.At(0, 0), c.group0);
        EXPECT_EQ(c565.At(0, 0), c.group2);
        EXPECT_EQ(c555.At(0, 0), c.group3);
        EXPECT_EQ(wide.Written(), (PixelSet{{0, 0}, {1, 0}, {0, 1}}));
    }
}

TEST_F(FillRoutine, PitchIsRoundedDownToWholePixels)
{
    struct Case {
        int entry;
        uint32_t pitch;
        uint32_t stride;
        uint32_t bytes;
    };
    const Case cases[] = {{80, 21, 20, 2}, {112, 21, 20, 2}, {16, 99, 96, 4}};
    const uint32_t texel = 0xFFFFFFFF;
    const Vivra::FillTexture texture{&texel, 1, 1};
    const Vivra::FillColor color{255, 255, 255, 255};
    const FillVertex tri[3] = {Fixed(0, 0), Fixed(4, 0), Fixed(0, 4)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        std::vector<uint32_t> storage(128, 0);  // aligned, 512 bytes
        unsigned char* bytes = reinterpret_cast<unsigned char*>(storage.data());
        TriangleFillTable[c.entry](tri, bytes, c.pitch, &texture, &color, IntRect(0, 0, 4, 4));
        std::set<uint32_t> expected;
        for (uint32_t r = 0; r < 4; ++r)
            for (uint32_t col = 0; col + r < 4; ++col)
                for (uint32_t b = 0; b < c.bytes; ++b)
                    expected.insert(r * c.stride + col * c.bytes + b);
        std::set<uint32_t> written;
        for (uint32_t i = 0; i < 512; ++i)
            if (bytes[i] != 0)
                written.insert(i);
        EXPECT_EQ(written, expected);
    }
}

} // namespace

} // namespace fill_routine_test
