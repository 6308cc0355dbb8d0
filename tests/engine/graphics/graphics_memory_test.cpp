// The drawing context on a memory image: translated and clipped fills, lines
// and images land on exactly the expected pixels and nowhere else.
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace graphics_memory_test {

namespace {

using Vivra::BasicImageServices;
using Vivra::Color;
using Vivra::Graphics;
using Vivra::IntRect;
using Vivra::MemoryImage;

using Point = std::pair<int32_t, int32_t>;
constexpr uint32_t kGround = 0xFF404040;

class GraphicsMemoryTest : public ::testing::Test {
protected:
    BasicImageServices services;
    MemoryImage target{services};

    void SetUp() override
    {
        std::vector<uint32_t> ground(16 * 12, kGround);
        target.SetPixels(ground.data(), 16, 12, true);
    }

    // Translated by (3, 2) and clipped to columns 3..8, rows 2..6.
    static void Prepare(Graphics& g)
    {
        g.Translate(3, 2);
        g.IntersectClip(0, 0, 6, 5);
        g.SetColor(Color(255, 0, 0));
    }

    std::map<Point, uint32_t> Changed()
    {
        std::map<Point, uint32_t> out;
        const uint32_t* px = target.Pixels();
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 16; ++x)
                if (px[y * 16 + x] != kGround)
                    out[{x, y}] = px[y * 16 + x];
        return out;
    }

    static std::map<Point, uint32_t> All(const std::vector<Point>& points, uint32_t value)
    {
        std::map<Point, uint32_t> out;
        for (const Point& p : points)
            out[p] = value;
        return out;
    }
};

TEST_F(GraphicsMemoryTest, FillRect)
{
    Graphics g(&target);
    Prepare(g);
    g.FillRect(-1, -1, 4, 4);  // (2, 1)-(5, 4) in the target, cut to (3, 2)-(5, 4)
    EXPECT_EQ(Changed(), All({{3, 2}, {4, 2}, {5, 2}, {3, 3}, {4, 3}, {5, 3}, {3, 4}, {4, 4}, {5, 4}}, 0xFFFF0000));
}

TEST_F(GraphicsMemoryTest, Lines)
{
    Graphics g(&target);
    Prepare(g);
    g.DrawLine(-5, 3, 20, 3);  // row 5, cut to columns 3..8: a fill with the colour as is
    EXPECT_EQ(Changed(), All({{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}}, 0xFFFF0000));

    SetUp();
    // (3, 2)-(7, 4): dx 4, dy 2, err 0, 4, 0, 4.
    g.DrawLine(0, 0, 4, 2);
    EXPECT_EQ(Changed(), All({{3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}}, 0xFFFE0000));

    SetUp();
    // (0, 1)-(12, 7) clipped to (3, 2.5)-(8, 5): incr1 5, incr2 −5, err
    // (int)(0.5 · 5 + 0) = 2, then −3, 2, −3, 2, −3.
    g.DrawLine(-3, -1, 9, 5);
    EXPECT_EQ(Changed(), All({{3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 4}, {8, 5}}, 0xFFFE0000));
}

TEST_F(GraphicsMemoryTest, DrawImage)
{
    // A 4 × 4 opaque picture, pixel (x, y) = 0xFF0000yx: copied as it is.
    MemoryImage picture(services);
    std::vector<uint32_t> px(16);
    for (uint32_t i = 0; i < 16; ++i)
        px[i] = 0xFF000000u | (i / 4) << 4 | (i % 4);
    picture.SetPixels(px.data(), 4, 4, true);

    Graphics g(&target);
    Prepare(g);
    g.DrawImage(&picture, 4, 3);  // at (7, 5): columns 7, 8 and rows 5, 6 stay
    EXPECT_EQ(Changed(), (std::map<Point, uint32_t>{
                             {{7, 5}, 0xFF000000}, {{8, 5}, 0xFF000001}, {{7, 6}, 0xFF000010}, {{8, 6}, 0xFF000011}}));
    EXPECT_TRUE(picture.drawn);

    SetUp();
    g.DrawImage(&picture, -2, -2);  // at (1, 0): columns 3, 4 and rows 2, 3 stay
    EXPECT_EQ(Changed(), (std::map<Point, uint32_t>{
                             {{3, 2}, 0xFF000022}, {{4, 2}, 0xFF000023}, {{3, 3}, 0xFF000032}, {{4, 3}, 0xFF000033}}));

    SetUp();
    g.DrawImage(&picture, 1, 1, IntRect(1, 1, 3, 2));  // at (4, 3), all inside
    EXPECT_EQ(Changed(), (std::map<Point, uint32_t>{{{4, 3}, 0xFF000011},
                                                   {{5, 3}, 0xFF000012},
                                                   {{6, 3}, 0xFF000013},
                                                   {{4, 4}, 0xFF000021},
                                                   {{5, 4}, 0xFF000022},
                                                   {{6, 4}, 0xFF000023}}));
}

} // namespace

} // namespace graphics_memory_test
