// The colour stage (draw colour and vertex colour factors) and the write
// stage (skip test, opaque write, blends of each format group) of the
// nearest-texel routines: kinds 2, 4, 6 (tinted) and 8, 10, 12, 14 (blended).
// Expected pixels are worked out by hand from the blend rules.
#include "engine/raster/ColorStage.h"
#include "engine/raster/WriteStage.h"
#include "raster_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace color_blend_test {

namespace {

using namespace raster_test;
using Vivra::Color;
using Vivra::FillColor;
using Vivra::FillTexture;
using Vivra::FillVertex;
using Vivra::IntRect;
using Vivra::TriangleFillTable;
using Vivra::TriVertex;

constexpr int kFormatCodes[4] = {0x8888, 0x888, 0x565, 0x555};
const Color kWhite(255, 255, 255, 255);

// Rows drawn straight through the write policy with a premultiplied colour
// (the kinds that hand one over come later) carry this kind.
constexpr int kPremultiplied = -1;

struct Row {
    const char* name;
    int kind;           // the textured kind FillTriangleFan is made to select, or kPremultiplied
    int group;          // format group 0 to 3
    uint32_t texel;     // the one texel; for kPremultiplied the source terms 0x00RRGGBB
    Color draw;         // the draw colour: white unless the kind modulates
    uint32_t vertex;    // every vertex's colour (kinds 4, 6, 12, 14)
    uint32_t dest;      // every destination pixel before (16-bit groups: low half)
    uint32_t expected;  // the pixels the triangle covers, after
    uint32_t alpha = 0;    // kPremultiplied: α
    bool outside = false;  // the texel is read past the texture's end
};

// clang-format off
const Row kRows[] = {
    // Tinting by the draw colour (kind 2).
    {"white alpha 250 is opaque and still tints", 2, 0, 0xFFFFFFFF, Color(255, 255, 255, 250), 0, 0x00000000, 0xFFFEFEFE},
    {"red 255 green 128 blue 0", 2, 0, 0xFFFFFFFF, Color(255, 128, 0, 255), 0, 0x12345678, 0xFFFE7F00},
    {"draw alpha 241: alpha 240, opaque", 2, 0, 0xFFFFFFFF, Color(255, 255, 255, 241), 0, 0xFF000000, 0xFFFEFEFE},
    {"draw alpha 240: alpha 239, blended", 2, 0, 0xFFFFFFFF, Color(255, 255, 255, 240), 0, 0xFF000000, 0xFFEDEDED},
    {"draw alpha 0 still rewrites", 2, 0, 0xFFFFFFFF, Color(255, 255, 255, 0), 0, 0xFF808080, 0xFE7F7F7F},
    {"texel alpha does not count; N = 127", 2, 0, 0x00808080, Color(255, 255, 255, 128), 0, 0x00000000, 0x7E7E7E7E},
    {"group 1 over transparent black", 2, 1, 0xFFFFFFFF, Color(255, 255, 255, 128), 0, 0x00000000, 0xFF7E7E7E},
    {"group 1 over opaque black", 2, 1, 0xFFFFFFFF, Color(255, 255, 255, 128), 0, 0xFF000000, 0xFF7E7E7E},
    {"5-6-5 alpha 127 over black", 2, 2, 0xFFFFFFFF, Color(255, 255, 255, 128), 0, 0x0000, 0x7BEF},
    {"5-6-5 draw alpha 0 over white", 2, 2, 0xFFFFFFFF, Color(255, 255, 255, 0), 0, 0xFFFF, 0xF7BE},
    {"5-5-5 draw alpha 0 over white", 2, 3, 0xFFFFFFFF, Color(255, 255, 255, 0), 0, 0x7FFF, 0x7BDE},
    {"5-5-5 blue 254 opaque", 2, 3, 0xFFFFFFFF, Color(255, 255, 254, 255), 0, 0x0000, 0x7FFF},
    // Vertex colours (kind 4), and both (kind 6).
    {"vertex colours tint", 4, 0, 0xFF80FF40, kWhite, 0xFFC86432, 0x00000000, 0xFF64630C},
    {"vertex colours scaled by the draw colour", 6, 0, 0xFFFFFFFF, Color(255, 255, 255, 128), 0xFFFFFFFF, 0xFF000000, 0xFF7C7C7C},
    // A texel past the texture is tinted black by the kinds without a skip test.
    {"outside, kind 2 opaque", 2, 0, 0xFFFFFFFF, Color(200, 100, 50, 255), 0, 0x12345678, 0xFF000000, 0, true},
    {"outside, kind 4 blends black", 4, 2, 0xFFFFFFFF, kWhite, 0x80FFFFFF, 0xFFFF, 0x7BEF, 0, true},
    {"outside, kind 6 blends black", 6, 1, 0xFFFFFFFF, Color(255, 255, 255, 128), 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0, true},
    // ... and left alone by the blending kinds.
    {"outside, kind 10 untouched", 10, 0, 0xFFFFFFFF, Color(9, 9, 9, 9), 0, 0x12345678, 0x12345678, 0, true},
    {"outside, kind 12 untouched", 12, 3, 0xFFFFFFFF, kWhite, 0xFFFFFFFF, 0x1234, 0x1234, 0, true},

    // The skip threshold: fetched alpha 8 untouched, 9 blends.
    {"fetched alpha 8", 8, 0, 0x08FFFFFF, kWhite, 0, 0xFF102030, 0xFF102030},
    {"fetched alpha 8, kind 14", 14, 3, 0x08FFFFFF, Color(1, 2, 3, 4), 0xFFFFFFFF, 0x7FFF, 0x7FFF},
    {"fetched alpha 9: white over half-alpha grey", 8, 0, 0x09FFFFFF, kWhite, 0, 0x80808080, 0x84868686},
    // The opaque threshold.
    {"alpha 240 opaque over anything", 8, 0, 0xF0ABCDEF, kWhite, 0, 0x00000000, 0xFFABCDEF},
    {"alpha 240 opaque over translucent white", 8, 0, 0xF0ABCDEF, kWhite, 0, 0x80FFFFFF, 0xFFABCDEF},
    {"alpha 239 white over white, group 0", 8, 0, 0xEFFFFFFF, kWhite, 0, 0xFFFFFFFF, 0xFFFEFEFE},
    {"alpha 239 white over white, group 1", 8, 1, 0xEFFFFFFF, kWhite, 0, 0xFFFFFFFF, 0xFFFDFDFD},
    {"alpha 239 white over black, group 0", 8, 0, 0xEFFFFFFF, kWhite, 0, 0xFF000000, 0xFFEEEEEE},
    {"alpha 239 white over black, group 1", 8, 1, 0xEFFFFFFF, kWhite, 0, 0xFF000000, 0xFFEEEEEE},
    {"5-6-5 alpha 240 white", 8, 2, 0xF0FFFFFF, kWhite, 0, 0x1234, 0xFFFF},
    {"5-5-5 alpha 240 white", 8, 3, 0xF0FFFFFF, kWhite, 0, 0xFFFF, 0x7FFF},
    // Grey 200 at alpha 128 over grey 100.
    {"grey over grey, group 0", 8, 0, 0x80C8C8C8, kWhite, 0, 0xFF646464, 0xFF959595},
    {"grey over grey, group 1 ignores alpha 0", 8, 1, 0x80C8C8C8, kWhite, 0, 0x00646464, 0xFF959595},
    {"grey over 0x632C, 5-6-5", 8, 2, 0x80C8C8C8, kWhite, 0, 0x632C, 0x8C91},
    {"grey over 0x318C, 5-5-5", 8, 3, 0x80C8C8C8, kWhite, 0, 0x318C, 0x4631},
    // Group 0 over destinations with an alpha of their own.
    {"grey 201 over transparent", 8, 0, 0x80C9C9C9, kWhite, 0, 0x00000000, 0x7FC8C8C8},
    {"black over transparent white", 8, 0, 0x80000000, kWhite, 0, 0x00FFFFFF, 0x7F000000},
    {"blue over half-transparent red, N = 192", 8, 0, 0x800000FF, kWhite, 0, 0x80FF0000, 0xBF5400A9},
    // α = 0 from the factors still rewrites; α = 1 over alpha 1 keeps it.
    {"alpha 0 over opaque white", 10, 0, 0xFFFFFFFF, Color(255, 255, 255, 0), 0, 0xFFFFFFFF, 0xFEFEFEFE},
    {"alpha 0 over alpha 128 white", 10, 0, 0xFFFFFFFF, Color(255, 255, 255, 0), 0, 0x80FFFFFF, 0x7FFEFEFE},
    {"alpha 1 over alpha 1, N = 2", 10, 0, 0xFFFFFFFF, Color(90, 180, 45, 2), 0, 0x01000000, 0x01000000},
    {"alpha 0 just above N = 0: da 1", 10, 0, 0xFFFFFFFF, Color(255, 255, 255, 0), 0, 0x01FFFFFF, 0x00000000},
    {"group 1 ignores the top byte", 10, 1, 0xFFFFFFFF, Color(0, 0, 0, 0), 0, 0x12FFFFFF, 0xFFFEFEFE},
    {"5-6-5 alpha 0 black", 10, 2, 0xFFFFFFFF, Color(0, 0, 0, 0), 0, 0xFFFF, 0xF7BE},
    {"5-5-5 alpha 0 black", 10, 3, 0xFFFFFFFF, Color(0, 0, 0, 0), 0, 0x7FFF, 0x7BDE},
    {"5-6-5 black alpha 128", 8, 2, 0x80000000, kWhite, 0, 0xFFFF, 0x73AE},
    {"5-5-5 black alpha 128 drops bit 15", 8, 3, 0x80000000, kWhite, 0, 0xFFFF, 0x39CE},

    // The premultiplied form, through the write policy.
    {"premultiplied grey over grey", kPremultiplied, 0, 0x646464, kWhite, 0, 0xFF646464, 0xFF959595, 128},
    {"premultiplied grey over transparent", kPremultiplied, 0, 0x646464, kWhite, 0, 0x00000000, 0x7FC8C8C8, 128},
    {"premultiplied over alpha 0", kPremultiplied, 0, 0x320063, kWhite, 0, 0x00000000, 0x638000FD, 100},
    {"premultiplied over opaque, group 0", kPremultiplied, 0, 0x402010, kWhite, 0, 0xFFC86432, 0xFFA35128, 128},
    {"premultiplied over opaque, group 1", kPremultiplied, 1, 0x402010, kWhite, 0, 0x00C86432, 0xFFA35128, 128},
    {"premultiplied over alpha 128, N = 160", kPremultiplied, 0, 0x201008, kWhite, 0, 0x80C86432, 0x9FAB552A, 64},
    {"source term equal to alpha over alpha 0: limited to 255", kPremultiplied, 0, 0x070707, kWhite, 0, 0x00000000, 0x06FFFFFF, 7},
    {"premultiplied 125 over white, 5-6-5", kPremultiplied, 2, 0x7D7D7D, kWhite, 0, 0xFFFF, 0xF7DE, 127},
    {"premultiplied 125 over 0x7FFF, 5-5-5", kPremultiplied, 3, 0x7D7D7D, kWhite, 0, 0x7FFF, 0x7BDE, 127},
    {"premultiplied 125 over 0xFFFF, 5-5-5", kPremultiplied, 3, 0x7D7D7D, kWhite, 0, 0xFFFF, 0x7BDE, 127},
    {"alpha 239 stops a step short of full", kPremultiplied, 2, 0xEEEEEE, kWhite, 0, 0xFFFF, 0xF7DE, 239},
    {"tinted bilinear texel over black, 5-6-5", kPremultiplied, 2, 0x591906, kWhite, 0, 0x0000, 0x58C0, 100},
    {"tinted bilinear texel over black, 5-5-5", kPremultiplied, 3, 0x591906, kWhite, 0, 0x0000, 0x2C60, 100},
    {"tinted bilinear texel over white, 5-6-5", kPremultiplied, 2, 0x591906, kWhite, 0, 0xFFFF, 0xED72, 100},
    {"tinted bilinear texel over white, 5-5-5", kPremultiplied, 3, 0x591906, kWhite, 0, 0x7FFF, 0x76B2, 100},
};
// clang-format on

// Draws the row's triangle, covering pixels (0, 0), (1, 0) and (0, 1) of a
// 4 × 4 destination, through FillTriangleFan with texture hints that make it
// select the row's kind; the covered pixels must all hold the expected value
// and every other pixel must be as it was.
template <class P>
void DrawThroughFan(const Row& row, Vivra::BasicImageServices& services)
{
    Canvas<P> canvas(4, 4);
    canvas.Fill(P(row.dest));
    auto texture = MakeTexture(services, {row.texel}, 1, 1);
    // The texel's own alpha must not pick the kind: the row names it.
    texture->SetTransparencyHints(false, (row.kind & 8) != 0);
    const bool vertexColors = (row.kind & 4) != 0;
    const float u = row.outside ? 3.5f : 0.5f;
    const TriVertex tri[3] = {{0, 0, u, 0.5f, row.vertex}, {2, 0, u, 0.5f, row.vertex}, {0, 2, u, 0.5f, row.vertex}};
    Vivra::FillTriangleFan(tri, 3, texture.get(), row.draw, 0, IntRect(0, 0, 4, 4), canvas.Origin(), canvas.Pitch(),
                           kFormatCodes[row.group], false, vertexColors);

    const uint32_t index = Vivra::FillIndex(false, row.draw != kWhite, vertexColors,
                                            texture->hasTranslucent || texture->hasTransparent, true,
                                            kFormatCodes[row.group]);
    ASSERT_EQ(index, uint32_t(16 + row.kind + 32 * row.group)) << "the row does not reach its kind";
    for (int y = -canvas.Guard(); y < 4 + canvas.Guard(); ++y)
        for (int x = -canvas.Guard(); x < 4 + canvas.Guard(); ++x) {
            const bool covered = (x == 0 && y == 0) || (x == 1 && y == 0) || (x == 0 && y == 1);
            EXPECT_EQ(uint32_t(canvas.At(x, y)), covered ? row.expected : uint32_t(P(row.dest))) << x << ", " << y;
        }
}

template <class Group>
uint32_t WritePremultiplied(const Row& row)
{
    using namespace Vivra::Raster;
    unsigned char pixel[4];
    if (Group::kPixelBytes == 4)
        Store32(pixel, row.dest);
    else
        Store16(pixel, uint16_t(row.dest));
    WriteColor<Group, PremultipliedColor>(pixel, row.texel, row.alpha);
    return Group::kPixelBytes == 4 ? Load32(pixel) : Load16(pixel);
}

TEST(ColorBlend, WorkedExamples)
{
    FilledTable table;
    Vivra::BasicImageServices services;
    using namespace Vivra::Raster;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        if (row.kind == kPremultiplied) {
            const uint32_t written = row.group == 0   ? WritePremultiplied<Write8888>(row)
                                     : row.group == 1 ? WritePremultiplied<Write888>(row)
                                     : row.group == 2 ? WritePremultiplied<Write565>(row)
                                                      : WritePremultiplied<Write555>(row);
            EXPECT_EQ(written, row.expected);
        } else if (row.group < 2) {
            DrawThroughFan<uint32_t>(row, services);
        } else {
            DrawThroughFan<uint16_t>(row, services);
        }
    }
}

// One triangle drawn straight from the table into a canvas of pixel type P.
template <class P>
void DrawEntry(int entry, Canvas<P>& canvas, const FillVertex (&tri)[3], const FillTexture& texture,
               const FillColor& color)
{
    TriangleFillTable[entry](tri, canvas.Origin(), canvas.Pitch(), &texture, &color,
                             IntRect(0, 0, canvas.Width(), canvas.Height()));
}

FillVertex Colored(double x, double y, double u, double v, uint32_t argb)
{
    FillVertex f = Fixed(x, y, u, v);
    f.a = int32_t((argb >> 24) << 16);
    f.r = int32_t(((argb >> 16) & 0xFF) << 16);
    f.g = int32_t(((argb >> 8) & 0xFF) << 16);
    f.b = int32_t((argb & 0xFF) << 16);
    return f;
}

// With every texel opaque and inside the texture and alpha factors of 255,
// the blending kinds write exactly what their twins without the blend bit
// write: the two differ only in the write stage.
template <class P>
void CheckTwins(int group, std::mt19937& random)
{
    auto byte = [&] { return uint32_t(random() & 0xFF); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    bool anyWritten = false;
    for (int round = 0; round < 40; ++round) {
        std::vector<uint32_t> texels(16);
        for (uint32_t& t : texels)
            t = 0xFF000000u | (uint32_t(random()) & 0xFFFFFF);
        const FillTexture texture{texels.data(), 4, 16};
        const FillColor color{255, int32_t(byte()), int32_t(byte()), int32_t(byte())};

        // A triangle of some area, so that no gradient is wild enough to
        // step a texel coordinate out of the texture; u and v keep half a
        // texel from every border.
        FillVertex tri[3];
        double area = 0;
        do {
            double p[3][2];
            for (auto& q : p) {
                q[0] = real(-2, 18);
                q[1] = real(-2, 18);
            }
            area = std::abs((p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]));
            for (int i = 0; i < 3; ++i)
                tri[i] = Colored(p[i][0], p[i][1], real(0.5, 3.5), real(0.5, 3.5),
                                 0xFF000000u | (uint32_t(random()) & 0xFFFFFF));
        } while (area < 16);

        Canvas<P> dest(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                dest.Set(x, y, P(random()));
        for (int kind : {0, 2, 4, 6}) {
            SCOPED_TRACE(kind);
            Canvas<P> plain = dest;
            Canvas<P> blended = dest;
            DrawEntry(32 * group + 16 + kind, plain, tri, texture, color);
            DrawEntry(32 * group + 16 + kind + 8, blended, tri, texture, color);
            EXPECT_EQ(plain.Data(), blended.Data()) << "round " << round;
            anyWritten = anyWritten || plain.Data() != dest.Data();
        }
    }
    EXPECT_TRUE(anyWritten);
}

TEST(ColorBlend, BlendingKindsMatchTheirTwinsOnOpaqueTexels)
{
    FilledTable table;
    std::mt19937 random(26);
    for (int group = 0; group < 4; ++group) {
        SCOPED_TRACE(group);
        if (group < 2)
            CheckTwins<uint32_t>(group, random);
        else
            CheckTwins<uint16_t>(group, random);
    }
}

// Factor sets for the skip test: draw colour and vertex colour records,
// some in range and one whose interpolated alpha lies below 0 (a factor
// of 0xFFFF).
struct Factors {
    FillColor draw;
    int32_t vertexAlpha;  // 8.16
    uint32_t vertexRgb;
    bool inRange;
};
const Factors kFactorSets[] = {
    {{255, 255, 255, 255}, 255 << 16, 0xFFFFFF, true},
    {{0, 0, 0, 0}, 0, 0x000000, true},
    {{4, 1, 2, 3}, 1 << 16, 0x010203, true},
    {{200, 255, 0, 128}, 200 << 16, 0xFF0080, true},
    {{255, 255, 255, 255}, -(1 << 16), 0xFFFFFF, false},
};

template <class P>
void CheckSkip(int group)
{
    const FillVertex shape[3] = {Fixed(0, 0, 0.5, 0.5), Fixed(6, 0, 0.5, 0.5), Fixed(0, 6, 0.5, 0.5)};
    const PixelSet covered = [&] {
        PixelSet set;
        for (const Pixel& p : Block(0, 0, 6, 6))
            if (p.first + p.second < 6)
                set.insert(p);
        return set;
    }();
    for (int kind : {8, 10, 12, 14}) {
        for (const Factors& f : kFactorSets) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", draw alpha " << f.draw.a);
            FillVertex tri[3];
            for (int i = 0; i < 3; ++i) {
                tri[i] = shape[i];
                tri[i].a = f.vertexAlpha;
                tri[i].r = int32_t(((f.vertexRgb >> 16) & 0xFF) << 16);
                tri[i].g = int32_t(((f.vertexRgb >> 8) & 0xFF) << 16);
                tri[i].b = int32_t((f.vertexRgb & 0xFF) << 16);
            }
            const int entry = 32 * group + 16 + kind;

            // Fetched alpha 8: exactly as it was, whatever the factors.
            Canvas<P> canvas(8, 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    canvas.Set(x, y, P(0x9E3779B9u * uint32_t(y * 8 + x + 1)));
            const std::vector<P> before = canvas.Data();
            const uint32_t faint = 0x08FFFFFF;
            DrawEntry(entry, canvas, tri, FillTexture{&faint, 1, 1}, f.draw);
            EXPECT_EQ(canvas.Data(), before);

            // A texel past the texture reads 0: left alone.
            const FillVertex outsideShape[3] = {Fixed(0, 0, 3.5, 0.5), Fixed(6, 0, 3.5, 0.5),
                                                Fixed(0, 6, 3.5, 0.5)};
            FillVertex outside[3];
            for (int i = 0; i < 3; ++i) {
                outside[i] = tri[i];
                outside[i].u = outsideShape[i].u;
            }
            const uint32_t white = 0xFFFFFFFF;
            DrawEntry(entry, canvas, outside, FillTexture{&white, 1, 1}, f.draw);
            EXPECT_EQ(canvas.Data(), before);

            // Fetched alpha 9 blends: over white every blend changes the
            // pixel (no field of a blended pixel is full), even at α = 0.
            if (f.inRange) {
                canvas.Fill(P(0xFFFFFFFFu));
                const uint32_t nine = 0x09FFFFFF;
                DrawEntry(entry, canvas, tri, FillTexture{&nine, 1, 1}, f.draw);
                PixelSet changed;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        if (canvas.At(x, y) != P(0xFFFFFFFFu))
                            changed.insert({x, y});
                EXPECT_EQ(changed, covered);
            }
        }
    }

    // Kinds 2, 4 and 6 have no skip test: a texel past the texture is blended
    // as black, exactly as a black texel inside it (their texel alpha takes
    // no part).
    for (int kind : {2, 4, 6}) {
        SCOPED_TRACE(kind);
        FillVertex inside[3];
        FillVertex outside[3];
        for (int i = 0; i < 3; ++i) {
            inside[i] = shape[i];
            inside[i].a = 128 << 16;
            inside[i].r = inside[i].g = inside[i].b = 255 << 16;
            outside[i] = inside[i];
            outside[i].u = Fixed(0, 0, 3.5).u;
        }
        const FillColor color{128, 255, 255, 255};
        Canvas<P> viaOutside(8, 8);
        Canvas<P> viaBlack(8, 8);
        viaOutside.Fill(P(0xFFFFFFFFu));
        viaBlack.Fill(P(0xFFFFFFFFu));
        const uint32_t black = 0xFF000000;
        const uint32_t white = 0xFFFFFFFF;
        DrawEntry(32 * group + 16 + kind, viaOutside, outside, FillTexture{&white, 1, 1}, color);
        DrawEntry(32 * group + 16 + kind, viaBlack, inside, FillTexture{&black, 1, 1}, color);
        EXPECT_EQ(viaOutside.Data(), viaBlack.Data());
        EXPECT_NE(viaOutside.At(0, 0), P(0xFFFFFFFFu));
    }
}

TEST(ColorBlend, SkipTest)
{
    FilledTable table;
    for (int group = 0; group < 4; ++group) {
        SCOPED_TRACE(group);
        if (group < 2)
            CheckSkip<uint32_t>(group);
        else
            CheckSkip<uint16_t>(group);
    }
}

// α = 0 over a pixel of alpha 0 in group 0 would divide by N = 0: such
// pixels stay exactly as they were, in every kind with colour factors.
TEST(ColorBlend, AlphaZeroOverTransparentLeavesThePixel)
{
    FilledTable table;
    Vivra::BasicImageServices services;
    for (int kind : {2, 4, 6, 10, 12, 14}) {
        for (int32_t alpha : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", alpha " << alpha);
            const bool vertexColors = (kind & 4) != 0;
            const bool drawAlpha = (kind & 2) != 0;
            const Color draw = drawAlpha ? Color(200, 100, 50, alpha) : kWhite;
            const uint32_t vertex = drawAlpha ? 0xFFFFFFFF : uint32_t(alpha) << 24 | 0xC08040;
            auto texture = MakeTexture(services, {0xFFFFFFFF}, 1, 1);
            texture->SetTransparencyHints(false, (kind & 8) != 0);
            const TriVertex tri[3] = {{0, 0, 0.5f, 0.5f, vertex}, {4, 0, 0.5f, 0.5f, vertex}, {0, 4, 0.5f, 0.5f, vertex}};

            Canvas<uint32_t> canvas(4, 4);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    canvas.Set(x, y, 0x00FFFFFFu & (0x9E3779B9u * uint32_t(y * 4 + x + 1)));
            const std::vector<uint32_t> before = canvas.Data();
            Vivra::FillTriangleFan(tri, 3, texture.get(), draw, 0, IntRect(0, 0, 4, 4), canvas.Origin(),
                                   canvas.Pitch(), 0x8888, false, vertexColors);
            EXPECT_EQ(canvas.Data(), before);

            // One step of destination alpha, and the pixel is rewritten.
            canvas.Fill(0x01FFFFFFu);
            Vivra::FillTriangleFan(tri, 3, texture.get(), draw, 0, IntRect(0, 0, 4, 4), canvas.Origin(),
                                   canvas.Pitch(), 0x8888, false, vertexColors);
            EXPECT_EQ(canvas.At(0, 0), 0x00000000u);
        }
    }
}

// The records each fan triangle was handed, and whether the routine left
// them as it found them.
std::vector<FillVertex> g_blendHanded;
bool g_blendRecordsKept = true;
Vivra::TriangleFillFunc g_blendRealRoutine = nullptr;

void BlendRecordingRoutine(const FillVertex* vertices, void* dest, uint32_t pitch, const FillTexture* texture,
                      const FillColor* color, const IntRect& clip)
{
    FillVertex before[3];
    std::memcpy(before, vertices, sizeof before);
    g_blendHanded.insert(g_blendHanded.end(), vertices, vertices + 3);
    g_blendRealRoutine(vertices, dest, pitch, texture, color, clip);
    g_blendRecordsKept = g_blendRecordsKept && std::memcmp(before, vertices, sizeof before) == 0;
}

TEST(ColorBlend, KindSixFanSeesEachVertexColourOnce)
{
    FilledTable table;
    Vivra::BasicImageServices services;
    auto texture = MakeTexture(services, {0xFFFFFFFF}, 1, 1);
    const Color draw(255, 255, 255, 128);
    const IntRect clip(0, 0, 12, 12);

    // A triangle well past three sides of the clip rectangle: clipped to
    // a polygon of more than three vertices, filled as several triangles.
    auto triangle = [](uint32_t c0, uint32_t c1, uint32_t c2) {
        return std::vector<TriVertex>{{-5, -3, 0.5f, 0.5f, c0}, {20, -1, 0.5f, 0.5f, c1}, {-2, 20, 0.5f, 0.5f, c2}};
    };
    {
        const TriVertex* polygon[Vivra::kClipListSize];
        const std::vector<TriVertex> t = triangle(0, 0, 0);
        ASSERT_GE(Vivra::ClipPolygonToRect(&t[0], &t[1], &t[2], 0, 11, 0, 11, polygon), 5);
    }

    const auto saved = TriangleFillTable;
    g_blendRealRoutine = TriangleFillTable[22];
    TriangleFillTable[22] = &BlendRecordingRoutine;

    // Opaque white vertices scaled by the draw colour once give Ka = 127,
    // Kr = Kg = Kb = 254, α = 126: white texels over black become 124 in
    // every triangle of the fan.
    {
        const std::vector<TriVertex> white = triangle(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
        const std::vector<TriVertex> copy = white;
        Canvas<uint32_t> canvas(12, 12);
        canvas.Fill(0xFF000000u);
        g_blendHanded.clear();
        Vivra::FillTriangleFan(white.data(), 3, texture.get(), draw, 0, clip, canvas.Origin(), canvas.Pitch(),
                               0x8888, false, true);
        EXPECT_GE(g_blendHanded.size(), 9u);
        EXPECT_EQ(std::memcmp(white.data(), copy.data(), sizeof(TriVertex) * 3), 0);
        // Each pixel is either outside the polygon or blended exactly so.
        int tinted = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const uint32_t p = canvas.At(x, y);
                EXPECT_TRUE(p == 0xFF000000u || p == 0xFF7C7C7Cu) << x << ", " << y << ": " << std::hex << p;
                tinted += p == 0xFF7C7C7Cu;
            }
        EXPECT_GE(tinted, 80);
    }

    // Distinct colours: each vertex arrives with one colour in every
    // triangle, the caller's vertices are untouched, and drawing twice onto
    // copies of one destination gives the same bytes.
    const std::vector<TriVertex> colored = triangle(0xF0FF2010, 0x80109040, 0xFF30C0FF);
    const std::vector<TriVertex> copy = colored;
    Canvas<uint32_t> first(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            first.Set(x, y, 0x9E3779B9u * uint32_t(y * 12 + x + 1));
    Canvas<uint32_t> second = first;
    g_blendHanded.clear();
    g_blendRecordsKept = true;
    Vivra::FillTriangleFan(colored.data(), 3, texture.get(), Color(200, 150, 100, 180), 0, clip, first.Origin(),
                           first.Pitch(), 0x8888, false, true);
    Vivra::FillTriangleFan(colored.data(), 3, texture.get(), Color(200, 150, 100, 180), 0, clip, second.Origin(),
                           second.Pitch(), 0x8888, false, true);
    TriangleFillTable = saved;

    EXPECT_TRUE(g_blendRecordsKept);
    EXPECT_EQ(std::memcmp(colored.data(), copy.data(), sizeof(TriVertex) * 3), 0);
    EXPECT_EQ(first.Data(), second.Data());
    std::map<std::pair<int32_t, int32_t>, std::tuple<int32_t, int32_t, int32_t, int32_t>> colourAt;
    for (const FillVertex& v : g_blendHanded) {
        const auto colour = std::make_tuple(v.a, v.r, v.g, v.b);
        const auto [it, added] = colourAt.emplace(std::make_pair(v.x, v.y), colour);
        EXPECT_EQ(it->second, colour) << "vertex at " << v.x << ", " << v.y;
    }
    EXPECT_GE(colourAt.size(), 5u);
}

} // namespace

} // namespace color_blend_test
