#include "raster_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace fill_table_test {

namespace {

using namespace raster_test;
using Vivra::TriangleFillFunc;
using Vivra::TriangleFillTable;

// Taken during static initialisation, before any test can fill the table.
const bool g_emptyAtStart = std::all_of(TriangleFillTable.begin(), TriangleFillTable.end(),
                                        [](TriangleFillFunc f) { return f == nullptr; });

const Vivra::TriVertex kQuad[4] = {
    {-0.5f, -0.5f, 0.0f, 0.0f, 0xFFFFFFFF},
    {7.5f, -0.5f, 1.0f, 0.0f, 0xFFFFFFFF},
    {-0.5f, 7.5f, 0.0f, 1.0f, 0xFFFFFFFF},
    {7.5f, 7.5f, 1.0f, 1.0f, 0xFFFFFFFF},
};

TEST(FillTable, EmptyUntilInitialisedAndThenFixed)
{
    EXPECT_TRUE(g_emptyAtStart);

    // An empty table draws nothing, but still analyses the texture.
    const auto saved = TriangleFillTable;
    TriangleFillTable.fill(nullptr);
    Vivra::BasicImageServices services;
    auto texture = MakeTexture(services, GridTexels(8, 8), 8, 8);
    Canvas<uint32_t> canvas(16, 16);
    Vivra::FillTriangleFan(kQuad, 4, texture.get(), Vivra::Color::White, 0, Vivra::IntRect(0, 0, 16, 16),
                           canvas.Origin(), canvas.Pitch(), 0x8888, false, false);
    EXPECT_TRUE(canvas.Written().empty());
    TriangleFillTable = saved;

    Vivra::InitTriangleFillTable();
    const auto first = TriangleFillTable;
    Vivra::InitTriangleFillTable();
    EXPECT_EQ(TriangleFillTable, first);
}

TEST(FillTable, EntriesFollowTheSelectionRule)
{
    Vivra::InitTriangleFillTable();
    const TriangleFillFunc empty = TriangleFillTable[0];
    ASSERT_NE(empty, nullptr);
    std::set<TriangleFillFunc> gouraud;
    std::set<TriangleFillFunc> textured;
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        const int base = 32 * g;
        // Untextured: bits 0 and 3 are ignored; without vertex colours the
        // empty routine, with them the group's Gouraud fill, plain (bit 1
        // clear) or scaled by the draw colour.
        for (int k : {0, 1, 2, 3, 8, 9, 10, 11})
            EXPECT_EQ(TriangleFillTable[base + k], empty) << k;
        const TriangleFillFunc plain = TriangleFillTable[base + 4];
        const TriangleFillFunc scaled = TriangleFillTable[base + 6];
        for (int k : {4, 5, 12, 13})
            EXPECT_EQ(TriangleFillTable[base + k], plain) << k;
        for (int k : {6, 7, 14, 15})
            EXPECT_EQ(TriangleFillTable[base + k], scaled) << k;
        gouraud.insert({plain, scaled});
        // Textured: kinds 1, 3, 5 and 7 stay empty, every other kind has a
        // routine of its own within the group.
        for (int k : {1, 3, 5, 7})
            EXPECT_EQ(TriangleFillTable[base + 16 + k], nullptr) << k;
        std::set<TriangleFillFunc> kinds;
        for (int k : {0, 2, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15}) {
            EXPECT_NE(TriangleFillTable[base + 16 + k], nullptr) << k;
            EXPECT_NE(TriangleFillTable[base + 16 + k], empty) << k;
            kinds.insert(TriangleFillTable[base + 16 + k]);
            if (k != 0)
                textured.insert(TriangleFillTable[base + 16 + k]);
        }
        EXPECT_EQ(kinds.size(), 12u);
    }
    // Eight Gouraud routines; every textured kind but 0 has a routine per
    // group, 0 and 1 included.
    EXPECT_EQ(gouraud.size(), 8u);
    EXPECT_FALSE(gouraud.count(empty));
    EXPECT_EQ(textured.size(), 44u);
    // Groups 0 and 1 share the plain routine; 16-bit groups have their own.
    EXPECT_EQ(TriangleFillTable[48], TriangleFillTable[16]);
    EXPECT_NE(TriangleFillTable[80], TriangleFillTable[16]);
    EXPECT_NE(TriangleFillTable[112], TriangleFillTable[16]);
    EXPECT_NE(TriangleFillTable[112], TriangleFillTable[80]);

    // Every index the entry can select has a routine: blend only with a
    // texture, and always when smoothing one.
    for (int group = 0; group < 4; ++group)
        for (int bits = 0; bits < 32; ++bits) {
            const bool smooth = bits & 1, modulate = bits & 2, vertex = bits & 4, blend = bits & 8, tex = bits & 16;
            if ((blend && !tex) || (tex && smooth && !blend))
                continue;
            const int code = group == 0 ? 0x8888 : group == 1 ? 0x888 : group == 2 ? 0x565 : 0x555;
            EXPECT_NE(TriangleFillTable[Vivra::FillIndex(smooth, modulate, vertex, blend, tex, code)], nullptr)
                << group << ", " << bits;
        }

    // The empty routine writes nothing, even for a large triangle.
    Canvas<uint32_t> canvas(8, 8);
    const Vivra::FillVertex tri[3] = {Fixed(0, 0), Fixed(8, 0), Fixed(0, 8)};
    const Vivra::FillTexture texture{nullptr, 0, 0};
    const Vivra::FillColor color{255, 255, 255, 255};
    empty(tri, canvas.Origin(), canvas.Pitch(), &texture, &color, Vivra::IntRect(0, 0, 8, 8));
    EXPECT_TRUE(canvas.Written().empty());
}

// A table of spies, each recording its own index when called.
int g_calledIndex = -1;

template <int I>
void Spy(const Vivra::FillVertex*, void*, uint32_t, const Vivra::FillTexture*, const Vivra::FillColor*,
         const Vivra::IntRect&)
{
    g_calledIndex = I;
}

template <int... I>
std::array<TriangleFillFunc, 128> SpyTable(std::integer_sequence<int, I...>)
{
    return {&Spy<I>...};
}

TEST(FillTable, FillIndexCases)
{
    struct Case {
        bool textured, translucent, transparent, smooth, vertexColors;
        Vivra::Color color;
        int formatCode;
        uint32_t index;
    };
    const Vivra::Color white(255, 255, 255, 255);
    const Case cases[] = {
        // textured, opaque texture, plain: kind 0
        {true, false, false, false, false, white, 0x8888, 16},
        {true, false, false, false, false, white, 0x888, 48},
        {true, false, false, false, false, white, 0x565, 80},
        {true, false, false, false, false, white, 0x555, 112},
        {true, false, false, false, false, white, 0x1234, 16},  // unknown code: group 0
        {true, false, false, false, false, white, 0, 16},
        // any channel of the draw colour off white modulates, alpha included
        {true, false, false, false, false, Vivra::Color(255, 255, 255, 254), 0x8888, 18},
        {true, false, false, false, false, Vivra::Color(0, 255, 255), 0x888, 50},
        {true, false, false, false, false, Vivra::Color(255, 255, 255, 256), 0x8888, 18},  // not clamped
        // vertex colours, and both
        {true, false, false, false, true, white, 0x8888, 20},
        {true, false, false, false, true, Vivra::Color(10, 20, 30), 0x565, 86},
        // translucent or transparent texels blend
        {true, true, false, false, false, white, 0x8888, 24},
        {true, false, true, false, false, white, 0x555, 120},
        // smoothing always blends, even with an opaque texture
        {true, false, false, true, false, white, 0x8888, 25},
        {true, false, false, true, false, Vivra::Color(1, 2, 3), 0x888, 59},
        {true, false, false, true, true, white, 0x565, 93},
        {true, true, true, true, true, Vivra::Color(1, 2, 3), 0x555, 127},
        // untextured: no blend, whatever the smoothing
        {false, false, false, false, false, white, 0x8888, 0},
        {false, false, false, true, false, white, 0x8888, 1},
        {false, false, false, false, true, white, 0x888, 36},
        {false, false, false, true, true, Vivra::Color(9, 9, 9), 0x555, 103},
    };
    const auto saved = TriangleFillTable;
    TriangleFillTable = SpyTable(std::make_integer_sequence<int, 128>());
    Vivra::BasicImageServices services;
    const Vivra::TriVertex tri[3] = {{1, 1, 0, 0, 0xFFFFFFFF}, {6, 1, 1, 0, 0xFFFFFFFF}, {1, 6, 0, 1, 0xFFFFFFFF}};
    Canvas<uint32_t> canvas(8, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const uint32_t alpha = c.transparent ? 0x00000000u : 0xFF000000u;
        auto texture =
            MakeTexture(services, {alpha | 0x123456, c.translucent ? 0x80654321u : 0xFF654321u}, 2, 1);
        g_calledIndex = -1;
        Vivra::FillTriangleFan(tri, 3, c.textured ? texture.get() : nullptr, c.color, 0,
                               Vivra::IntRect(0, 0, 8, 8), canvas.Origin(), canvas.Pitch(), c.formatCode,
                               c.smooth, c.vertexColors);
        EXPECT_EQ(g_calledIndex, int(c.index));
    }
    TriangleFillTable = saved;
}

} // namespace

} // namespace fill_table_test
