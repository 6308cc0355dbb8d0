#include "raster_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace clip_polygon_test {

namespace {

using Vivra::ClipPolygonToRect;
using Vivra::TriVertex;

struct Clipped {
    int count = 0;
    std::vector<const TriVertex*> list;  // up to the closing null, excluded
};

Clipped Clip(const TriVertex& a, const TriVertex& b, const TriVertex& c, float left, float right, float top,
             float bottom)
{
    const TriVertex* out[Vivra::kClipListSize];
    Clipped result;
    result.count = ClipPolygonToRect(&a, &b, &c, left, right, top, bottom, out);
    for (int i = 0; out[i]; ++i)
        result.list.push_back(out[i]);
    return result;
}

bool Same(const TriVertex& a, const TriVertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ClipPolygon, InsideOutsideAndEmptyBounds)
{
    const TriVertex a{1, 1, 0, 0, 0}, b{9, 2, 0, 0, 0}, c{4, 9, 0, 0, 0};
    // Inside: the input pointers in their order, no pool record used.
    const Clipped inside = Clip(a, b, c, 0, 10, 0, 10);
    ASSERT_EQ(inside.count, 3);
    EXPECT_EQ(inside.list, (std::vector<const TriVertex*>{&a, &b, &c}));
    EXPECT_EQ(Vivra::ClipPoolUseCount(), 0);

    struct Bounds {
        float left, right, top, bottom;
    };
    const Bounds away[] = {
        {10, 20, 0, 10},   // all left of the bounds
        {-20, 0.5f, 0, 10},  // all right
        {0, 10, 9.5f, 20},  // all above
        {0, 10, -10, 0.5f},  // all below
        {5, 4, 0, 10},     // right < left
        {0, 10, 6, 5},     // bottom < top
    };
    for (const Bounds& bounds : away) {
        const Clipped clipped = Clip(a, b, c, bounds.left, bounds.right, bounds.top, bounds.bottom);
        EXPECT_EQ(clipped.count, 0) << bounds.left << " " << bounds.right << " " << bounds.top;
        EXPECT_TRUE(clipped.list.empty());
    }
}

TEST(ClipPolygon, VertexOnABound)
{
    // p lies on the left bound: inside, kept unchanged; the edge from it to
    // the outside vertex q is cut at t = 1, right on p.
    const TriVertex p{0, 5, 0.25f, 0.5f, 0xFF102030}, q{-5, 0, 0, 0, 0}, r{5, 5, 1, 1, 0xFFFFFFFF};
    const Clipped clipped = Clip(p, q, r, 0, 10, 0, 10);
    ASSERT_EQ(clipped.count, 4);
    EXPECT_EQ(clipped.list[0], &p);
    EXPECT_TRUE(Same(*clipped.list[1], p));
    EXPECT_EQ(clipped.list[3], &r);
    EXPECT_FLOAT_EQ(clipped.list[2]->x, 0.0f);

    // Every vertex on a bound: nothing is cut.
    const TriVertex d{0, 0, 0, 0, 0}, e{10, 0, 0, 0, 0}, f{0, 10, 0, 0, 0};
    const Clipped corners = Clip(d, e, f, 0, 10, 0, 10);
    EXPECT_EQ(corners.list, (std::vector<const TriVertex*>{&d, &e, &f}));
    EXPECT_EQ(Vivra::ClipPoolUseCount(), 0);
}

TEST(ClipPolygon, LeftCutGivesFourVertices)
{
    const TriVertex a{-2, 5, 0, 0.5f, 0}, b{4, 0, 1, 0, 0}, c{4, 10, 1, 1, 0};
    const Clipped clipped = Clip(a, b, c, 0, 10, 0, 10);
    ASSERT_EQ(clipped.count, 4);
    // a→b (out→in): crossing, b; b→c: c; c→a (in→out): crossing.
    EXPECT_EQ(clipped.list[1], &b);
    EXPECT_EQ(clipped.list[2], &c);
    EXPECT_NEAR(clipped.list[0]->x, 0.0f, 1e-5f);
    EXPECT_NEAR(clipped.list[3]->x, 0.0f, 1e-5f);
    // t = 1/3 along each cut edge.
    EXPECT_NEAR(clipped.list[0]->y, 5.0f - 5.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(clipped.list[0]->u, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(clipped.list[3]->y, 5.0f + 5.0f / 3.0f, 1e-5f);
    EXPECT_EQ(Vivra::ClipPoolUseCount(), 2);
}

TEST(ClipPolygon, EnclosingTriangleLiesOnTheBounds)
{
    const TriVertex a{-100, -100, 0, 0, 0}, b{300, -100, 0, 0, 0}, c{-100, 300, 0, 0, 0};
    const Clipped clipped = Clip(a, b, c, 0, 10, 0, 10);
    ASSERT_GE(clipped.count, 4);
    for (const TriVertex* v : clipped.list) {
        const bool onX = std::abs(v->x - 0) < 1e-4f || std::abs(v->x - 10) < 1e-4f;
        const bool onY = std::abs(v->y - 0) < 1e-4f || std::abs(v->y - 10) < 1e-4f;
        EXPECT_TRUE(onX || onY) << v->x << ", " << v->y;
        EXPECT_GE(v->x, -1e-4f);
        EXPECT_LE(v->x, 10 + 1e-4f);
        EXPECT_GE(v->y, -1e-4f);
        EXPECT_LE(v->y, 10 + 1e-4f);
    }
}

TEST(ClipPolygon, ColourAtTheMidpoint)
{
    // Opaque black outside, opaque white inside, the bound halfway.
    const TriVertex black{-10, 0, 0, 0, 0xFF000000}, w1{10, -5, 0, 0, 0xFFFFFFFF}, w2{10, 5, 0, 0, 0xFFFFFFFF};
    const Clipped clipped = Clip(black, w1, w2, 0, 20, -10, 10);
    ASSERT_EQ(clipped.count, 4);
    EXPECT_EQ(clipped.list[0]->color, 0xFF7F7F7Fu);
    EXPECT_EQ(clipped.list[3]->color, 0xFF7F7F7Fu);
    EXPECT_FLOAT_EQ(clipped.list[0]->x, 0.0f);
    EXPECT_FLOAT_EQ(clipped.list[0]->y, -2.5f);
}

TEST(ClipPolygon, SharedEdgeIsCutAlikeFromBothSides)
{
    // p and q share an edge that the left bound cuts; the two triangles walk
    // it in opposite directions.
    const TriVertex p{-3.1f, 1.7f, 0.1f, 0.9f, 0xFF8040C0}, q{6.3f, 8.9f, 0.7f, 0.3f, 0x40C08020};
    const TriVertex r{7.7f, -1.3f, 0.5f, 0.5f, 0}, s{-2.9f, 9.6f, 0.2f, 0.2f, 0xFFFFFFFF};
    const Clipped one = Clip(p, q, r, 0.5f, 20, -5, 20);
    std::vector<TriVertex> cutsOne;
    for (const TriVertex* v : one.list)
        cutsOne.push_back(*v);
    const Clipped two = Clip(q, p, s, 0.5f, 20, -5, 20);
    // The crossing on p–q is the vertex at the bound that lies on that line.
    auto onPQ = [&](const TriVertex& v) {
        const float cross = (q.x - p.x) * (v.y - p.y) - (q.y - p.y) * (v.x - p.x);
        return std::abs(cross) < 1e-3f && v.x < 1.0f;
    };
    const TriVertex* fromOne = nullptr;
    for (const TriVertex& v : cutsOne)
        if (onPQ(v))
            fromOne = &v;
    const TriVertex* fromTwo = nullptr;
    for (const TriVertex* v : two.list)
        if (onPQ(*v))
            fromTwo = v;
    ASSERT_NE(fromOne, nullptr);
    ASSERT_NE(fromTwo, nullptr);
    EXPECT_TRUE(Same(*fromOne, *fromTwo));
}

} // namespace

} // namespace clip_polygon_test
