#include "engine/graphics/Graphics.h"

#include "support/recording_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace framed_test {

namespace {

using testing_support::RecordingImage;
using Vivra::Graphics;
using Vivra::IntRect;
using Calls = std::vector<std::string>;

std::string BlitCall(int x, int y, int sx, int sy, int sw, int sh)
{
    return "Blit img @" + std::to_string(x) + "," + std::to_string(y) + " (" + std::to_string(sx) + "," +
           std::to_string(sy) + "," + std::to_string(sw) + "," + std::to_string(sh) + ") #255,255,255,255 m0";
}

// A 30 × 30 source has 10 × 10 corners and a 10 × 10 middle. Into a rectangle
// 40 high there are two rows of side tiles; 8 columns of tiles fill the 80
// pixels between the corners of a width of 100, and reach 5 pixels past the
// 75 of a width of 95, where the clip cuts the last one to 5 pixels.
Calls FramedCalls(int width)
{
    const int right = width - 10;
    auto tile = [&](int x) { return x + 10 <= right ? 10 : right - x; };
    Calls calls = {BlitCall(0, 0, 0, 0, 10, 10), BlitCall(right, 0, 20, 0, 10, 10),
                   BlitCall(0, 30, 0, 20, 10, 10), BlitCall(right, 30, 20, 20, 10, 10)};
    for (int i = 0; i < 8; ++i) {
        const int x = 10 + 10 * i;
        calls.push_back(BlitCall(x, 0, 10, 0, tile(x), 10));
        calls.push_back(BlitCall(x, 30, 10, 20, tile(x), 10));
    }
    for (int y : {10, 20}) {
        calls.push_back(BlitCall(0, y, 0, 10, 10, 10));
        calls.push_back(BlitCall(right, y, 20, 10, 10, 10));
    }
    for (int i = 0; i < 8; ++i)
        for (int y : {10, 20})
            calls.push_back(BlitCall(10 + 10 * i, y, 10, 10, tile(10 + 10 * i), 10));
    return calls;
}

TEST(DrawImageFramed, CornersEdgesAndMiddleTiles)
{
    for (int width : {100, 95}) {
        RecordingImage target(200, 200, "target");
        RecordingImage source(30, 30);
        Graphics g(&target);
        g.DrawImageFramed(IntRect(0, 0, width, 40), &source);
        EXPECT_EQ(target.calls, FramedCalls(width)) << width;
        EXPECT_EQ(target.calls.size(), 40u);
    }
}

TEST(DrawImageFramed, TakesTheContextsTranslationAndAPartOfTheImage)
{
    // The source (3, 6, 30, 30) of a larger picture, drawn translated by (5, 7).
    RecordingImage target(200, 200, "target");
    RecordingImage source(40, 40);
    Graphics g(&target);
    g.Translate(5, 7);
    g.DrawImageFramed(IntRect(3, 6, 30, 30), IntRect(0, 0, 30, 30), &source);
    EXPECT_EQ(target.calls, (Calls{BlitCall(5, 7, 3, 6, 10, 10), BlitCall(25, 7, 23, 6, 10, 10),
                                   BlitCall(5, 27, 3, 26, 10, 10), BlitCall(25, 27, 23, 26, 10, 10),
                                   BlitCall(15, 7, 13, 6, 10, 10), BlitCall(15, 27, 13, 26, 10, 10),
                                   BlitCall(5, 17, 3, 16, 10, 10), BlitCall(25, 17, 23, 16, 10, 10),
                                   BlitCall(15, 17, 13, 16, 10, 10)}));
}

TEST(DrawImageFramed, NarrowAndEmptySources)
{
    // Two pixels wide: corners and sides of width 0 draw nothing; the middle
    // column is 2 wide, 5 tiles across 10 pixels.
    RecordingImage target(200, 200, "target");
    RecordingImage source(2, 30);
    Graphics g(&target);
    g.DrawImageFramed(IntRect(0, 0, 10, 40), &source);
    Calls expected;
    for (int x = 0; x < 10; x += 2) {
        expected.push_back(BlitCall(x, 0, 0, 0, 2, 10));
        expected.push_back(BlitCall(x, 30, 0, 20, 2, 10));
    }
    for (int x = 0; x < 10; x += 2)
        for (int y : {10, 20})
            expected.push_back(BlitCall(x, y, 0, 10, 2, 10));
    EXPECT_EQ(target.calls, expected);

    target.calls.clear();
    g.DrawImageFramed(IntRect(0, 0, 0, 30), IntRect(0, 0, 10, 40), &source);
    g.DrawImageFramed(IntRect(0, 0, 2, -1), IntRect(0, 0, 10, 40), &source);
    g.DrawImageFramed(IntRect(0, 0, 30, 30), IntRect(0, 0, 15, 15), nullptr);
    EXPECT_TRUE(target.calls.empty());

    // A destination narrower than the two corners: the corners overlap and
    // there are no tiles.
    RecordingImage square(30, 30);
    g.DrawImageFramed(IntRect(0, 0, 15, 15), &square);
    EXPECT_EQ(target.calls, (Calls{BlitCall(0, 0, 0, 0, 10, 10), BlitCall(5, 0, 20, 0, 10, 10),
                                   BlitCall(0, 5, 0, 20, 10, 10), BlitCall(5, 5, 20, 20, 10, 10)}));
}

} // namespace

} // namespace framed_test
