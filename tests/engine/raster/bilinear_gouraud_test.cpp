// The bilinear kinds (9, 11, 13, 15), the untextured Gouraud fills and the
// reference model that the differential test holds every routine to.
// Expected pixels are worked out by hand from the fetch and blend rules.
#include "raster_support.h"
#include "reference_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace bilinear_gouraud_test {

namespace {

using namespace raster_test;
using raster_reference::ReferenceBilinear;
using raster_reference::ReferenceFill;
using Vivra::FillColor;
using Vivra::FillTexture;
using Vivra::FillVertex;
using Vivra::IntRect;
using Vivra::TriangleFillTable;

// Packs a fill's number as the table has it: the group in the bits from 5 up, 16 for the textured
// half, the kind below. Kind 9 in group 2 is 64 + 16 + 9 = 89, and 89 >> 5 gives the group back.
constexpr int Textured(int kind, int group) { return 32 * group + 16 + kind; }
// The untextured counterpart, without the 16: group 2 without the draw colour is 68, group 0 with
// it is 6.
constexpr int Gouraud(int group, bool drawColor) { return 32 * group + (drawColor ? 6 : 4); }
// Turns a whole channel value into the 8.16 form of the vertex records, with a zero fraction: 255
// becomes 0xFF0000.
constexpr int32_t C8(int channel) { return int32_t(uint32_t(channel) << 16); }

// Alpha comes first in a FillColor, then red, green and blue.
const FillColor kWhiteDraw{255, 255, 255, 255};
// The number of texels counts here as well as their values: cells that reach past the list read 0
// there.
const std::vector<uint32_t> kWhite1{0xFFFFFFFF};
const std::vector<uint32_t> kWhite2x2(4, 0xFFFFFFFF);
// A quarter of the weight falls on the red texel at the midway point: 252 / 4 = 63. The clear
// texels are white, so a blend that forgot to premultiply them would let white into the result.
const std::vector<uint32_t> kRedAmongClear{0xFFFF0000, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF};
// Row 0 clear, row 1 green then clear: the right neighbour of texel (1, 0)
// is texel (0, 1).
const std::vector<uint32_t> kGreenNextRow{0x00000000, 0x00000000, 0xFF00FF00, 0x00000000};
// Three texels wide, so that row -1 has indices -3 to -1, all before the texture's start, and
// contributes nothing.
const std::vector<uint32_t> kWhite3x2(6, 0xFFFFFFFF);

// One fill with the same values at all three vertices. Every gradient is then 0, so the covered
// pixels share one expected value that can be worked out without interpolation.
struct Example {
    const char* name;
    int index;
    // Empty for the Gouraud rows, whose width is 0 too; their fills are given no texels to read.
    std::vector<uint32_t> texels;
    int width;
    int32_t u, v;  // 16.16 at every vertex
    // For kind 11 the alpha scales the other three first. With {128, 255, 128, 64} the factors are
    // (128 × 255) >> 8 = 127, (128 × 128) >> 8 = 64 and (128 × 64) >> 8 = 32. The fetched (180,
    // 100, 50) then becomes 180 × 127 >> 8 = 89, 100 × 64 >> 8 = 25 and 50 × 32 >> 8 = 6.
    FillColor draw;
    // Signed accumulators, so a row can start them just below 0, as the alpha of -1 does.
    int32_t a, r, g, b;  // 8.16 at every vertex
    uint32_t dest;
    // In the pixel format of the index's group, so groups 2 and 3 use the low 16 bits. For 5-6-5,
    // (200, 100, 50) packs as 25 << 11 | 25 << 5 | 6 = 0xCB26.
    uint32_t expected;
};

// The fetch takes half a texel off each coordinate before it splits cell and fraction. So 0x8000
// leaves cell 0 with no fraction, and texel 0 has the full weight.
constexpr int32_t kCentre = 0x8000;    // texel 0's centre
// Less half a texel this is 0.5, so used for both u and v it gives each of the four texels a
// quarter.
constexpr int32_t kMidway = 0x10000;   // between texels 0 and 1

// clang-format off
const std::vector<Example> kExamples = {
    // Kind 9: one texel alone at its centre.
    {"centre of opaque white, group 0", Textured(9, 0), kWhite1, 1, kCentre, kCentre, kWhiteDraw, 0, 0, 0, 0, 0x12345678, 0xFFFDFDFD},
    {"centre of opaque white, group 1", Textured(9, 1), kWhite1, 1, kCentre, kCentre, kWhiteDraw, 0, 0, 0, 0, 0x12345678, 0xFFFDFDFD},
    {"centre of opaque white, 5-6-5", Textured(9, 2), kWhite1, 1, kCentre, kCentre, kWhiteDraw, 0, 0, 0, 0, 0x1234, 0xFFFF},
    {"centre of opaque white, 5-5-5", Textured(9, 3), kWhite1, 1, kCentre, kCentre, kWhiteDraw, 0, 0, 0, 0, 0x1234, 0x7FFF},
    // Midway between four opaque white texels: A = 252, channels 251.
    {"midway, group 0", Textured(9, 0), kWhite2x2, 2, kMidway, kMidway, kWhiteDraw, 0, 0, 0, 0, 0, 0xFFFBFBFB},
    {"midway, group 1", Textured(9, 1), kWhite2x2, 2, kMidway, kMidway, kWhiteDraw, 0, 0, 0, 0, 0, 0xFFFBFBFB},
    {"midway, 5-6-5", Textured(9, 2), kWhite2x2, 2, kMidway, kMidway, kWhiteDraw, 0, 0, 0, 0, 0, 0xFFDF},
    {"midway, 5-5-5", Textured(9, 3), kWhite2x2, 2, kMidway, kMidway, kWhiteDraw, 0, 0, 0, 0, 0, 0x7FFF},
    // One red texel among transparent white ones: A = 63, red 62.
    {"red among clear over white, group 0", Textured(9, 0), kRedAmongClear, 2, kMidway, kMidway, kWhiteDraw, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFDBFBF},
    {"red among clear over white, group 1", Textured(9, 1), kRedAmongClear, 2, kMidway, kMidway, kWhiteDraw, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFDBFBF},
    {"red among clear over black, group 0", Textured(9, 0), kRedAmongClear, 2, kMidway, kMidway, kWhiteDraw, 0, 0, 0, 0, 0xFF000000, 0xFF3E0000},
    {"red among clear over white, 5-6-5", Textured(9, 2), kRedAmongClear, 2, kMidway, kMidway, kWhiteDraw, 0, 0, 0, 0, 0xFFFF, 0xF5F7},
    {"red among clear over black, 5-6-5", Textured(9, 2), kRedAmongClear, 2, kMidway, kMidway, kWhiteDraw, 0, 0, 0, 0, 0x0000, 0x3800},
    {"red among clear over white, 5-5-5", Textured(9, 3), kRedAmongClear, 2, kMidway, kMidway, kWhiteDraw, 0, 0, 0, 0, 0x7FFF, 0x7AF7},
    // The skip threshold: alpha 9 fetches A = 8, alpha 10 fetches A = 9.
    {"alpha 9 at the centre: untouched", Textured(9, 0), {0x09FFFFFF}, 1, kCentre, kCentre, kWhiteDraw, 0, 0, 0, 0, 0x80402010, 0x80402010},
    {"alpha 10 at the centre: blended", Textured(9, 0), {0x0AFFFFFF}, 1, kCentre, kCentre, kWhiteDraw, 0, 0, 0, 0, 0xFF000000, 0xFF080808},
    // The opaque threshold: A = 240 writes the premultiplied colour.
    {"A = 240 writes the premultiplied colour", Textured(9, 0), {0xF180C0FF}, 1, kCentre, kCentre, kWhiteDraw, 0, 0, 0, 0, 0x00000000, 0xFF78B4EF},
    {"A = 239 blends", Textured(9, 0), {0xF0FFFFFF}, 1, kCentre, kCentre, kWhiteDraw, 0, 0, 0, 0, 0xFF000000, 0xFFEEEEEE},
    // Borders of the texture.
    {"midway on the last row: A = 126", Textured(9, 0), kWhite2x2, 2, kMidway, 0x20000, kWhiteDraw, 0, 0, 0, 0, 0xFF000000, 0xFF7D7D7D},
    {"midway on the last texel: A = 63", Textured(9, 0), kWhite2x2, 2, 0x20000, 0x20000, kWhiteDraw, 0, 0, 0, 0, 0xFF000000, 0xFF3E3E3E},
    {"last column's right neighbour is the next row's first texel", Textured(9, 0), kGreenNextRow, 2, 0x20000, kCentre, kWhiteDraw, 0, 0, 0, 0, 0xFF000000, 0xFF007E00},
    {"sample half a texel above row 0: A = 126", Textured(9, 0), kWhite3x2, 3, kMidway, 0, kWhiteDraw, 0, 0, 0, 0, 0xFF000000, 0xFF7D7D7D},
    {"cell in column −1: its right neighbour is the row's first texel", Textured(9, 0), kGreenNextRow, 2, 0, 0x18000, kWhiteDraw, 0, 0, 0, 0, 0xFF000000, 0xFF007E00},
    {"all four texels outside: untouched", Textured(9, 1), kWhite2x2, 2, 0x100000, 0x100000, kWhiteDraw, 0, 0, 0, 0, 0x00ABCDEF, 0x00ABCDEF},

    // Kind 11: premultiplied (180, 100, 50) with A = 200 under the draw
    // colour (alpha 128, red 255, green 128, blue 64): (89, 25, 6), α = 100.
    {"kind 11 over black, 5-6-5", Textured(11, 2), {0xC9E78040}, 1, kCentre, kCentre, {128, 255, 128, 64}, 0, 0, 0, 0, 0x0000, 0x58C0},
    {"kind 11 over black, 5-5-5", Textured(11, 3), {0xC9E78040}, 1, kCentre, kCentre, {128, 255, 128, 64}, 0, 0, 0, 0, 0x0000, 0x2C60},
    {"kind 11 over white, 5-6-5", Textured(11, 2), {0xC9E78040}, 1, kCentre, kCentre, {128, 255, 128, 64}, 0, 0, 0, 0, 0xFFFF, 0xED72},
    {"kind 11 over white, 5-5-5", Textured(11, 3), {0xC9E78040}, 1, kCentre, kCentre, {128, 255, 128, 64}, 0, 0, 0, 0, 0x7FFF, 0x76B2},
    {"kind 11 over opaque black, group 0", Textured(11, 0), {0xC9E78040}, 1, kCentre, kCentre, {128, 255, 128, 64}, 0, 0, 0, 0, 0xFF000000, 0xFF591906},
    {"kind 11 over white of alpha 0, group 1", Textured(11, 1), {0xC9E78040}, 1, kCentre, kCentre, {128, 255, 128, 64}, 0, 0, 0, 0, 0x00FFFFFF, 0xFFF3B3A0},
    {"kind 13: the same through the vertex colours", Textured(13, 2), {0xC9E78040}, 1, kCentre, kCentre, kWhiteDraw, C8(128), C8(255), C8(128), C8(64), 0x0000, 0x58C0},
    // Kinds 11, 13, 15: the skip test is on the fetched alpha.
    {"kind 11, A = 8: untouched", Textured(11, 2), {0x09FFFFFF}, 1, kCentre, kCentre, {0, 255, 255, 255}, 0, 0, 0, 0, 0xFFFF, 0xFFFF},
    {"kind 11, A = 9, Ka = 0: scaled by 31/32", Textured(11, 2), {0x0AFFFFFF}, 1, kCentre, kCentre, {0, 255, 255, 255}, 0, 0, 0, 0, 0xFFFF, 0xF7BE},
    {"kind 13, A = 8: untouched", Textured(13, 3), {0x09FFFFFF}, 1, kCentre, kCentre, kWhiteDraw, 0, 0, 0, 0, 0x7FFF, 0x7FFF},
    {"kind 15, A = 9, Ka = 0: scaled by 31/32", Textured(15, 3), {0x0AFFFFFF}, 1, kCentre, kCentre, {0, 255, 255, 255}, C8(255), C8(255), C8(255), C8(255), 0x7FFF, 0x7BDE},
    // The opaque threshold on α = (Ka × A) >> 8.
    {"kind 11, α = 240: opaque, premultiplied", Textured(11, 0), kWhite1, 1, kCentre, kCentre, {242, 255, 255, 255}, 0, 0, 0, 0, 0x12345678, 0xFFEEEEEE},
    {"kind 11, α = 239: blended", Textured(11, 0), kWhite1, 1, kCentre, kCentre, {241, 255, 255, 255}, 0, 0, 0, 0, 0xFF000000, 0xFFEDEDED},
    {"kind 11, opaque texture stored premultiplied", Textured(11, 0), kWhite1, 1, kCentre, kCentre, {255, 255, 255, 254}, 0, 0, 0, 0, 0x00000000, 0xFFFBFBFA},
    // Kind 15: white vertices, draw alpha 128: Ka = 127, K = 254, α = 126.
    {"kind 15 factors", Textured(15, 0), kWhite1, 1, kCentre, kCentre, {128, 255, 255, 255}, C8(255), C8(255), C8(255), C8(255), 0xFF000000, 0xFF7C7C7C},
    // Group 0, S = α over alpha 0: the quotient 256 is stored as 255.
    {"kind 11, quotient 256 over alpha 0", Textured(11, 0), {0xC8FFFFFF}, 1, kCentre, kCentre, {10, 255, 255, 255}, 0, 0, 0, 0, 0x00000000, 0x06FFFFFF},
    {"kind 13, quotient 256 over alpha 0", Textured(13, 0), {0xC8FFFFFF}, 1, kCentre, kCentre, kWhiteDraw, C8(10), C8(255), C8(255), C8(255), 0x00123456, 0x06FFFFFF},

    // Gouraud fills. Vertex alpha 255: opaque, alpha 255 stored.
    {"Gouraud opaque, group 0", Gouraud(0, false), {}, 0, 0, 0, kWhiteDraw, C8(255), C8(10), C8(20), C8(30), 0x00FFFFFF, 0xFF0A141E},
    {"Gouraud opaque, group 1", Gouraud(1, false), {}, 0, 0, 0, kWhiteDraw, C8(255), C8(10), C8(20), C8(30), 0x00FFFFFF, 0xFF0A141E},
    {"Gouraud opaque, 5-6-5", Gouraud(2, false), {}, 0, 0, 0, kWhiteDraw, C8(255), C8(200), C8(100), C8(50), 0xFFFF, 0xCB26},
    {"Gouraud opaque writes bit 15 as 0, 5-5-5", Gouraud(3, false), {}, 0, 0, 0, kWhiteDraw, C8(255), C8(0), C8(0), C8(0), 0xFFFF, 0x0000},
    // Alpha exactly 240.0 blends with sa = 240.
    {"Gouraud alpha 240 blends, group 0", Gouraud(0, false), {}, 0, 0, 0, kWhiteDraw, C8(240), C8(255), C8(255), C8(255), 0xFF000000, 0xFFEFEFEF},
    {"Gouraud alpha 240 blends, group 1", Gouraud(1, false), {}, 0, 0, 0, kWhiteDraw, C8(240), C8(255), C8(255), C8(255), 0xFF000000, 0xFFEFEFEF},
    {"Gouraud alpha 240 blends, 5-6-5", Gouraud(2, false), {}, 0, 0, 0, kWhiteDraw, C8(240), C8(255), C8(255), C8(255), 0x0000, 0xEF7D},
    {"Gouraud alpha 241 is opaque", Gouraud(0, false), {}, 0, 0, 0, kWhiteDraw, C8(241), C8(255), C8(255), C8(255), 0x00000000, 0xFFFFFFFF},
    // 8 or less leaves the pixel; 8.0 and a step more blends.
    {"Gouraud alpha 8: untouched", Gouraud(2, false), {}, 0, 0, 0, kWhiteDraw, C8(8), C8(255), C8(255), C8(255), 0x1234, 0x1234},
    {"Gouraud alpha 0: untouched", Gouraud(0, true), {}, 0, 0, 0, {255, 9, 9, 9}, C8(0), C8(255), C8(255), C8(255), 0x12345678, 0x12345678},
    {"Gouraud alpha just above 8 blends with sa = 8", Gouraud(1, false), {}, 0, 0, 0, kWhiteDraw, C8(8) + 1, C8(255), C8(255), C8(255), 0xFF000000, 0xFF070707},
    // An alpha accumulator just below 0 counts as opaque.
    {"Gouraud alpha below 0 is opaque", Gouraud(0, false), {}, 0, 0, 0, kWhiteDraw, -1, C8(10), C8(20), C8(30), 0x12345678, 0xFF0A141E},
    // Group 0 over alpha 0 (D = sa, alpha sa − 1) and over alpha 255.
    {"Gouraud over alpha 0, group 0", Gouraud(0, false), {}, 0, 0, 0, kWhiteDraw, C8(128), C8(200), C8(100), C8(50), 0x00000000, 0x7FC86432},
    {"Gouraud over alpha 255, group 0", Gouraud(0, false), {}, 0, 0, 0, kWhiteDraw, C8(128), C8(200), C8(100), C8(50), 0xFF000000, 0xFF643219},
    {"Gouraud blend drops bit 15, 5-5-5", Gouraud(3, false), {}, 0, 0, 0, kWhiteDraw, C8(128), 0, 0, 0, 0xFFFF, 0x39CE},
    {"Gouraud white at alpha 127 over white, 5-6-5", Gouraud(2, false), {}, 0, 0, 0, kWhiteDraw, C8(127), C8(255), C8(255), C8(255), 0xFFFF, 0xF7DE},
    // With the draw colour: vertex alpha 255 × draw alpha 128 = 127.5, sa 127.
    {"Gouraud draw alpha 128, group 0", Gouraud(0, true), {}, 0, 0, 0, {128, 255, 255, 255}, C8(255), C8(255), C8(255), C8(255), 0xFF000000, 0xFF7E7E7E},
    {"Gouraud draw alpha 128, group 1", Gouraud(1, true), {}, 0, 0, 0, {128, 255, 255, 255}, C8(255), C8(255), C8(255), C8(255), 0xFF000000, 0xFF7E7E7E},
    {"Gouraud draw colour 255 gives 254", Gouraud(0, true), {}, 0, 0, 0, {255, 255, 255, 255}, C8(255), C8(255), C8(255), C8(255), 0x00000000, 0xFFFEFEFE},
};
// clang-format on

// Draws the example's triangle, covering pixels (0, 0), (1, 0) and (0, 1)
// of a 4 × 4 canvas, with fill function fill; returns whether the covered
// pixels hold the expected value and every other pixel is as it was.
template <class P, class Fill>
void CheckExample(const Example& e, Fill fill, const char* who)
{
    // The trace tells whether the reference model or the table's routine failed, as both run
    // through here on the same example.
    SCOPED_TRACE(who);
    Canvas<P> canvas(4, 4);
    // P narrows the destination to the pixel size; the comparison below narrows it the same way
    // for the untouched pixels.
    canvas.Fill(P(e.dest));
    FillVertex tri[3] = {Fixed(0, 0), Fixed(2, 0), Fixed(0, 2)};
    // The same attributes go to every vertex, which keeps them constant over the whole triangle.
    for (FillVertex& v : tri) {
        v.u = e.u;
        v.v = e.v;
        v.a = e.a;
        v.r = e.r;
        v.g = e.g;
        v.b = e.b;
    }
    // The texture is described by its width and its texel count, with no height. The end is
    // therefore found by index, which is why a right neighbour in the last column is the next
    // row's first texel.
    const FillTexture texture{e.texels.data(), e.width, uint32_t(e.texels.size())};
    fill(uint32_t(e.index), tri, canvas.Origin(), canvas.Pitch(), texture, e.draw, IntRect(0, 0, 4, 4));
    // Starts and ends in the guard band, so that a write outside the 4 × 4 canvas is seen too.
    for (int y = -canvas.Guard(); y < 4 + canvas.Guard(); ++y)
        for (int x = -canvas.Guard(); x < 4 + canvas.Guard(); ++x) {
            const bool covered = (x == 0 && y == 0) || (x == 1 && y == 0) || (x == 0 && y == 1);
            EXPECT_EQ(uint32_t(canvas.At(x, y)), covered ? e.expected : uint32_t(P(e.dest)))
                << std::hex << "pixel " << x << ", " << y;
        }
}

// Gives a table routine the signature of ReferenceFill, passing the references on as pointers, so
// that CheckExample can take either.
void TableFill(uint32_t index, const FillVertex* v, void* dest, uint32_t pitch, const FillTexture& texture,
               const FillColor& color, const IntRect& clip)
{
    TriangleFillTable[index](v, dest, pitch, &texture, &color, clip);
}

// Checks the model's fetch by itself, before any blending, so a wrong model shows here and not as
// a mismatch in the differential test.
TEST(Bilinear, ReferenceFetchPassesTheWorkedExamples)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> texels;
        int width;
        int32_t u, v;
        // At a texel's centre the fetched alpha is one less than the stored one, and the colour is
        // then scaled by it. The texel 0xF180C0FF gives A = 240, and 128, 192 and 255 times 240 >>
        // 8 are 120, 180 and 239: 0xF078B4EF.
        uint32_t expected;  // A << 24 | premultiplied colour
    };
    // The next row's first texel is reached at u = 2.0: less half a texel that is column 1 with
    // fraction 0.5, whose right neighbour has index 2, the green one. Half its weight gives A =
    // 127 and green 126.
    const Case cases[] = {
        {"centre", kWhite1, 1, kCentre, kCentre, 0xFEFDFDFD},
        {"midway", kWhite2x2, 2, kMidway, kMidway, 0xFCFBFBFB},
        {"red among clear", kRedAmongClear, 2, kMidway, kMidway, 0x3F3E0000},
        {"alpha 9", {0x09FFFFFF}, 1, kCentre, kCentre, 0x08070707},
        {"alpha 241", {0xF180C0FF}, 1, kCentre, kCentre, 0xF078B4EF},
        {"last row", kWhite2x2, 2, kMidway, 0x20000, 0x7E7D7D7D},
        {"last texel", kWhite2x2, 2, 0x20000, 0x20000, 0x3F3E3E3E},
        {"above row 0", kWhite3x2, 3, kMidway, 0, 0x7E7D7D7D},
        {"next row's first texel", kGreenNextRow, 2, 0x20000, kCentre, 0x7F007E00},
        {"left of column 0", kGreenNextRow, 2, 0, 0x18000, 0x7F007E00},
        {"outside", kWhite2x2, 2, 0x100000, 0x100000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FillTexture texture{c.texels.data(), c.width, uint32_t(c.texels.size())};
        EXPECT_EQ(ReferenceBilinear(texture, c.u, c.v), c.expected);
    }
}

// Holds the model and the table's routine to the same hand-worked pixel. The random comparison
// below can only show that the two agree; this is what ties them to right values.
TEST(Bilinear, WorkedExamples)
{
    // Has to be in place before the table is read; the fetch test above calls the model alone and
    // does without it.
    FilledTable table;
    for (const Example& e : kExamples) {
        SCOPED_TRACE(e.name);
        // Ends the test on an empty slot, which would otherwise be called through a null pointer.
        ASSERT_NE(TriangleFillTable[e.index], nullptr);
        // The group is index >> 5: groups 0 and 1 have 32-bit pixels, groups 2 and 3 have 16-bit
        // ones.
        if ((e.index >> 5) < 2) {
            CheckExample<uint32_t>(e, ReferenceFill, "reference");
            CheckExample<uint32_t>(e, TableFill, "routine");
        } else {
            CheckExample<uint16_t>(e, ReferenceFill, "reference");
            CheckExample<uint16_t>(e, TableFill, "routine");
        }
    }
}

// The quotient-256 case over every channel value of a transparent
// destination: each channel is 255, none wraps to 0 or carries.
TEST(Bilinear, QuotientOf256IsStoredAs255)
{
    FilledTable table;
    // Stored alpha 200 is fetched as 199, and with draw alpha 10 that gives α = (10 × 199) >> 8 =
    // 7. Over a clear pixel the stored alpha is one less, hence the 6 in the expected value.
    const uint32_t texel = 0xC8FFFFFF;
    const FillTexture texture{&texel, 1, 1};
    const FillColor draw{10, 255, 255, 255};
    // All four have alpha 0 and differ in the colour beneath it, which must not show in the
    // result. The alternating channels would reveal a carry from one channel into its neighbour.
    for (uint32_t dest : {0x00000000u, 0x00FFFFFFu, 0x00FF00FFu, 0x0000FF00u}) {
        Canvas<uint32_t> canvas(2, 2);
        canvas.Fill(dest);
        // The texture point is the single texel's centre at every vertex, so no neighbour takes
        // part.
        FillVertex tri[3] = {Fixed(0, 0, 0.5, 0.5), Fixed(2, 0, 0.5, 0.5), Fixed(0, 2, 0.5, 0.5)};
        TriangleFillTable[Textured(11, 0)](tri, canvas.Origin(), canvas.Pitch(), &texture, &draw, IntRect(0, 0, 2, 2));
        EXPECT_EQ(canvas.At(0, 0), 0x06FFFFFFu) << std::hex << dest;
    }
}

// ---- The differential test ----------------------------------------------

// A destination of raw bytes with any pitch (odd ones included) and a guard
// band of rows before and after.
struct ByteCanvas {
    int width, height;
    // In bytes, not pixels, and not necessarily a multiple of the pixel size. With 12 pixels of 4
    // bytes and a pitch of 49, row 1 starts at an odd offset from row 0.
    uint32_t pitch;
    std::vector<unsigned char> bytes;
    static constexpr int kGuardRows = 2;

    // Room for the guard rows on both sides and 8 spare bytes after the last. The rows are sized
    // by the pitch, so the padding at the end of a row belongs to the buffer and is compared too.
    ByteCanvas(int w, int h, uint32_t p) : width(w), height(h), pitch(p), bytes(size_t(p) * (h + 2 * kGuardRows) + 8) {}
    // The first pixel of row 0, after the leading guard rows. With a pitch of 49 that is byte 98.
    void* Origin() { return bytes.data() + size_t(pitch) * kGuardRows; }
};

// Picks one style of alpha for the whole texture, so that some rounds are fully opaque and others
// mix clear and opaque texels within a cell. Purely random alphas would seldom give either.
std::vector<uint32_t> RandomTexture(std::mt19937& random, int width, int height)
{
    std::vector<uint32_t> texels(size_t(width) * height);
    const int style = int(random() % 4);
    for (size_t i = 0; i < texels.size(); ++i) {
        const uint32_t rgb = uint32_t(random()) & 0xFFFFFF;
        uint32_t alpha;
        switch (style) {
        case 0: alpha = 255; break;
        // Runs from 0 at the first texel to 255 at the last. A single texel would make the divisor
        // 0, so it is replaced by 1 and the alpha is 0.
        case 1: alpha = uint32_t(i * 255 / (texels.size() > 1 ? texels.size() - 1 : 1)); break;  // a ramp
        case 2: alpha = (random() % 3 == 0) ? 0 : 255; break;  // transparent texels
        default: alpha = uint32_t(random()) & 0xFF; break;
        }
        texels[i] = alpha << 24 | rgb;
    }
    return texels;
}

// Half of the picks go to values where the fills change course: 0, 255, and 8 to 10 around the
// skip threshold. The rest take any value. The fraction is always 0 at a vertex; interpolation
// supplies the others.
int32_t RandomChannel(std::mt19937& random)
{
    const uint32_t pick = random() % 6;
    const uint32_t channel = pick == 0 ? 0 : pick == 1 ? 255 : pick == 2 ? 8 + random() % 3 : random() % 256;
    return C8(int(channel));
}

// Draws random triangles with every routine in the table and with ReferenceFill, on identical
// buffers, and asks for identical bytes. One triangle, texture and draw colour serve all the
// routines of a round, so the records must come through each call unchanged.
TEST(RasterDifferential, EveryRoutineMatchesTheReferenceModel)
{
    FilledTable table;
    // A fixed seed, so that a failure named by its round and index comes back on the next run.
    std::mt19937 random(2718);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    // Handed to the untextured routines, which must get by without a texel to read.
    const FillTexture noTexture{nullptr, 0, 0};
    int routinesChecked = 0;
    int64_t pixelsChanged = 0;

    for (int round = 0; round < 120; ++round) {
        // Sizes start at 1, where every neighbour lies in another row or past the end.
        const int tw = 1 + int(random() % 9);
        const int th = 1 + int(random() % 7);
        const std::vector<uint32_t> texels = RandomTexture(random, tw, th);
        const FillTexture texture{texels.data(), tw, uint32_t(texels.size())};
        const FillColor draw{int32_t(random() % 256), int32_t(random() % 256), int32_t(random() % 256),
                             int32_t(random() % 256)};
        const int width = 12 + int(random() % 10);
        const int height = 10 + int(random() % 10);
        // Begins 0 to 2 pixels in and stops short of the right and bottom edges, so there are
        // pixels on the canvas that a routine must leave alone.
        const IntRect clip(int(random() % 3), int(random() % 3), width - 4, height - 4);

        FillVertex tri[3];
        for (FillVertex& v : tri) {
            // Up to 3 pixels outside the canvas on each side, so that many triangles are cut by
            // the clip.
            v.x = int32_t(real(-3, width + 3) * 65536);
            v.y = int32_t(real(-3, height + 3) * 65536);
            // Reaching a texel or two past every border.
            v.u = int32_t(real(-1.5, tw + 1.5) * 65536);
            v.v = int32_t(real(-1.5, th + 1.5) * 65536);
            v.a = RandomChannel(random);
            v.r = RandomChannel(random);
            v.g = RandomChannel(random);
            v.b = RandomChannel(random);
        }

        for (uint32_t index = 0; index < 128; ++index) {
            // Empty slots are passed over here; the count after the loops makes sure that no more
            // than the known ones are.
            if (!TriangleFillTable[index])
                continue;
            const uint32_t group = index >> 5;
            const uint32_t bytes = group < 2 ? 4 : 2;
            // Adds 0 to 3 bytes to the packed row, so rows of 2-byte and 4-byte pixels also start
            // at addresses that are not multiples of their size.
            const uint32_t pitch = uint32_t(width) * bytes + uint32_t(random() % 4);  // odd pitches too
            ByteCanvas ours(width, height, pitch);
            // Zero and 0xFF bytes are made frequent because clear and opaque destination pixels
            // take their own paths in the group 0 blend. Evenly random bytes would give each of
            // them once in 256.
            for (unsigned char& b : ours.bytes)
                b = (random() % 5 == 0) ? 0 : (random() % 5 == 0) ? 0xFF : uint8_t(random());
            // Copied after the filling, so both draws start from the same bytes.
            ByteCanvas model = ours;
            const std::vector<unsigned char> before = ours.bytes;
            const FillTexture& fillTexture = (index & Vivra::FILL_TEXTURED) ? texture : noTexture;
            // Kept to show that the routine did not write to its input. A changed record would
            // also feed the reference and the rest of the round with other values.
            const FillVertex copy[3] = {tri[0], tri[1], tri[2]};

            TriangleFillTable[index](tri, ours.Origin(), pitch, &fillTexture, &draw, clip);
            ReferenceFill(index, tri, model.Origin(), pitch, fillTexture, draw, clip);
            // Compares the whole buffer: pixels, row padding, guard rows and spare bytes. It stops
            // at the first mismatch, since the message already names the round and the routine.
            ASSERT_EQ(ours.bytes, model.bytes) << "round " << round << ", fill index " << index << ", pitch " << pitch;
            ASSERT_EQ(std::memcmp(copy, tri, sizeof copy), 0) << "the records were written";
            ++routinesChecked;
            // Counts changed bytes, not pixels, against the state before the draw.
            for (size_t i = 0; i < before.size(); ++i)
                pixelsChanged += before[i] != ours.bytes[i];
        }
    }
    // 16 slots are empty, four kinds in each of four groups, so 120 × 112 = 13440 calls are
    // expected. A routine that went missing from the table would be skipped above and noticed
    // here.
    EXPECT_EQ(routinesChecked, 120 * (128 - 16));  // only kinds 1, 3, 5 and 7 are empty
    // Two routines that draw nothing agree as well, so this asks for proof that the rounds really
    // drew.
    EXPECT_GT(pixelsChanged, 100000);
}

// ---- Fans ----------------------------------------------------------------

std::vector<FillVertex> g_handed;
bool g_recordsKept = true;
// Where RecordingRoutine passes the call on; it has to be set before the recorder goes into the
// table.
Vivra::TriangleFillFunc g_realRoutine = nullptr;

// Stands in for a routine in the table: it notes the three records, lets the real routine draw,
// then compares the records with a copy taken before the call. The drawing itself is unchanged, so
// the pixels can be checked in the same run.
void RecordingRoutine(const FillVertex* vertices, void* dest, uint32_t pitch, const FillTexture* texture,
                      const FillColor* color, const IntRect& clip)
{
    FillVertex before[3];
    std::memcpy(before, vertices, sizeof before);
    g_handed.insert(g_handed.end(), vertices, vertices + 3);
    g_realRoutine(vertices, dest, pitch, texture, color, clip);
    // Once false it stays false, so one bad call among many is not hidden by a later good one.
    g_recordsKept = g_recordsKept && std::memcmp(before, vertices, sizeof before) == 0;
}

// Kind 15 and the Gouraud fill with the draw colour, over a triangle that
// clipping turns into a fan of several: each vertex is scaled by the draw
// colour once, the same in every triangle, and the caller's records and the
// bytes of a second draw are the same.
TEST(RasterFan, DrawColourScalesEachVertexOnce)
{
    FilledTable table;
    Vivra::BasicImageServices services;
    auto texture = MakeTexture(services, {0xFFFFFFFF}, 1, 1);
    const IntRect clip(0, 0, 12, 12);
    // Alpha comes last here, unlike in FillColor: this is white at alpha 128.
    const Vivra::Color draw(255, 255, 255, 128);
    // All three corners lie outside the 12 × 12 clip, so clipping cuts every one of them off and
    // leaves a polygon with more corners.
    auto triangle = [](uint32_t c0, uint32_t c1, uint32_t c2) {
        return std::vector<Vivra::TriVertex>{{-5, -3, 0.5f, 0.5f, c0}, {20, -1, 0.5f, 0.5f, c1}, {-2, 20, 0.5f, 0.5f, c2}};
    };
    struct Case {
        int index;
        bool textured;
        // The same values as the rows "kind 15 factors" and "Gouraud draw alpha 128" in the table
        // of examples. For the Gouraud fill, 255 at draw alpha 128 gives sa = 127, and 254 × 127
        // >> 8 = 126, or 0x7E. Scaling a vertex twice would bring the alpha down to about 63 and
        // show as darker pixels.
        uint32_t opaqueWhiteGives;  // over opaque black
    };
    for (const Case c : {Case{Textured(15, 0), true, 0xFF7C7C7C}, Case{Gouraud(0, true), false, 0xFF7E7E7E}}) {
        SCOPED_TRACE(c.index);
        // A copy of the whole table, put back once the draws are done.
        const auto saved = TriangleFillTable;
        // Must come before the slot is replaced. Taken afterwards it would be the recorder, which
        // would then call itself without end.
        g_realRoutine = TriangleFillTable[c.index];
        TriangleFillTable[c.index] = &RecordingRoutine;
        Vivra::MemoryImage* tex = c.textured ? texture.get() : nullptr;

        // Opaque white vertices: one value over the whole polygon.
        {
            const auto white = triangle(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
            Canvas<uint32_t> canvas(12, 12);
            canvas.Fill(0xFF000000u);
            g_handed.clear();
            Vivra::FillTriangleFan(white.data(), 3, tex, draw, 0, clip, canvas.Origin(), canvas.Pitch(), 0x8888,
                                   c.textured, true);
            // Three records to a triangle, so at least three triangles, which is a clipped polygon
            // of five or more corners.
            EXPECT_GE(g_handed.size(), 9u);
            int drawn = 0;
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x) {
                    const uint32_t p = canvas.At(x, y);
                    // Besides the background just one value may occur. A pixel drawn by two
                    // triangles along a shared edge would be blended twice and come out brighter.
                    EXPECT_TRUE(p == 0xFF000000u || p == c.opaqueWhiteGives) << x << ", " << y << std::hex << ": " << p;
                    drawn += p == c.opaqueWhiteGives;
                }
            // Rules out a pass by drawing little or nothing: at least 80 of the 144 pixels must be
            // covered.
            EXPECT_GE(drawn, 80);
        }

        // Distinct colours.
        const auto colored = triangle(0xF0FF2010, 0x80109040, 0xFF30C0FF);
        const auto copy = colored;
        Canvas<uint32_t> first(12, 12);
        // The multiplier is odd, so the 144 products are all different and the blend meets many
        // alphas and colours underneath.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                first.Set(x, y, 0x9E3779B9u * uint32_t(y * 12 + x + 1));
        // Copied before the first draw, so the second starts from the same pixels.
        Canvas<uint32_t> second = first;
        // From here on the records come from the two tinted draws alone, without those of the
        // white one.
        g_handed.clear();
        g_recordsKept = true;
        // No channel is 255, so the scaling changes every channel noticeably.
        const Vivra::Color tint(200, 150, 100, 180);
        Vivra::FillTriangleFan(colored.data(), 3, tex, tint, 0, clip, first.Origin(), first.Pitch(), 0x8888,
                               c.textured, true);
        Vivra::FillTriangleFan(colored.data(), 3, tex, tint, 0, clip, second.Origin(), second.Pitch(), 0x8888,
                               c.textured, true);
        // Takes the recorder out again before the results are checked. The checks since the swap
        // are all EXPECTs; an ASSERT there could return early and leave the recorder in the table.
        TriangleFillTable = saved;

        EXPECT_TRUE(g_recordsKept);
        EXPECT_EQ(std::memcmp(colored.data(), copy.data(), sizeof(Vivra::TriVertex) * 3), 0);
        // The second draw starts from the same vertices and pixels. Scaled colours kept from the
        // first would make it differ.
        EXPECT_EQ(first.Data(), second.Data());
        // Keyed by position, because the triangles of a fan share corners and both draws hand over
        // the same ones.
        std::map<std::pair<int32_t, int32_t>, std::tuple<int32_t, int32_t, int32_t, int32_t>> colourAt;
        for (const FillVertex& v : g_handed) {
            const auto colour = std::make_tuple(v.a, v.r, v.g, v.b);
            // The first record at a position is kept and later ones are held to it. If the fan
            // scaled its shared corner again for each triangle, the second triangle's record would
            // already differ here.
            const auto [it, added] = colourAt.emplace(std::make_pair(v.x, v.y), colour);
            EXPECT_EQ(it->second, colour) << "vertex at " << v.x << ", " << v.y;
        }
        // Repeated corners fall together in the map, so this counts distinct ones and confirms
        // that clipping made more than the three it started from.
        EXPECT_GE(colourAt.size(), 5u);
    }
}

} // namespace

} // namespace bilinear_gouraud_test
