/*
 * Tests what the base image class does by itself: breaking outlines and spans into rectangle
 * fills, cutting a picture into cels, copying layout and animation, and preparing animation
 * timing. A recording subclass overrides the one fill method, so the base drawing methods run
 * unchanged and their output arrives as a list of calls. Expected lists are compared in order,
 * which makes the order of the fills part of what is tested. The last test sends each kind of
 * drawing call to the shared null image and checks that it and the source stay untouched.
 */
#include "engine/images/Image.h"

#include <gtest/gtest.h>

#include <vector>

namespace image_test {


namespace {

using Vivra::Color;
using Vivra::Image;
using Vivra::ImageAnimation;
using Vivra::IntRect;
using Vivra::Span;

struct FillCall {
    IntRect rect;
    Color color;
    int mode;
};

// Holds no pixels, just a size and a log. It works because DrawRect and FillSpans in the base
// class go through the virtual FillRect.
class RecordingImage : public Image {
public:
    RecordingImage(int w = 0, int h = 0)
    {
        width = w;
        height = h;
    }
    void FillRect(const IntRect& rect, const Color& color, int32_t drawMode) override
    {
        calls.push_back({rect, color, drawMode});
    }
    std::vector<FillCall> calls;
};

// Keeps call order and drops colour and mode, which tests check separately where they matter.
std::vector<IntRect> Rects(const RecordingImage& image)
{
    std::vector<IntRect> rects;
    for (const FillCall& call : image.calls)
        rects.push_back(call.rect);
    return rects;
}

TEST(Image, DrawRectIsFourFills)
{
    RecordingImage image;
    const Color color(1, 2, 3, 4);
    image.DrawRect(IntRect(10, 20, 5, 3), color, Vivra::DRAWMODE_ADDITIVE);
    // The outline reaches one pixel past the given size: x runs from 10 to 10 + 5 = 15 and y from
    // 20 to 20 + 3 = 23. The side columns start at 21 and are 2 high, so no corner is filled
    // twice, which would show in additive mode.
    EXPECT_EQ(Rects(image), (std::vector<IntRect>{{10, 20, 6, 1}, {10, 23, 6, 1}, {10, 21, 1, 2}, {15, 21, 1, 2}}));
    for (const FillCall& call : image.calls) {
        EXPECT_EQ(call.color, color);
        EXPECT_EQ(call.mode, 1);
    }

    RecordingImage flat;
    flat.DrawRect(IntRect(0, 0, 4, 1), color, 0);
    // With a height of 1 the top and bottom rows touch and the sides shrink to height 0, yet they
    // are still passed on as fills.
    EXPECT_EQ(Rects(flat), (std::vector<IntRect>{{0, 0, 5, 1}, {0, 1, 5, 1}, {0, 1, 1, 0}, {4, 1, 1, 0}}));
}

TEST(Image, FillSpansIsOneFillPerSpan)
{
    RecordingImage image;
    // A span lists y, x and width, so {4, 1, 3} becomes the rectangle (1, 4, 3, 1). Negative
    // positions and zero widths go through unfiltered; clipping is left to the fill.
    const Span spans[] = {{4, 1, 3}, {5, 0, 7}, {9, -2, 0}};
    image.FillSpans(spans, 3, Color::White, 2);
    EXPECT_EQ(Rects(image), (std::vector<IntRect>{{1, 4, 3, 1}, {0, 5, 7, 1}, {-2, 9, 0, 1}}));
    image.calls.clear();
    image.FillSpans(spans, 0, Color::White, 0);
    // A negative count has to behave like an empty list.
    image.FillSpans(spans, -1, Color::White, 0);
    EXPECT_TRUE(image.calls.empty());
}

TEST(Image, Cels)
{
    RecordingImage image(100, 60);
    // Rows come first, then columns: 100 / 4 gives a cel width of 25 and 60 / 3 a height of 20.
    // Cel 5 is then column 5 % 4 = 1 and row 5 / 4 = 1, which puts it at (25, 20).
    image.SetCelLayout(3, 4);
    EXPECT_EQ(image.CelWidth(), 25);
    EXPECT_EQ(image.CelHeight(), 20);
    EXPECT_EQ(image.CelRect(5), IntRect(25, 20, 25, 20));
    EXPECT_EQ(image.CelRect(12), IntRect(0, 60, 25, 20));  // past the last cel: below the picture

    RecordingImage narrow(10, 6);
    narrow.SetCelLayout(1, 3);
    // 10 / 3 rounds down to 3, so the last pixel column belongs to no cel.
    EXPECT_EQ(narrow.CelWidth(), 3);

    // A layout of 0 is kept at one row or column.
    image.SetCelLayout(0, 0);
    EXPECT_EQ(image.NumCols(), 1);
    EXPECT_EQ(image.NumRows(), 1);
    EXPECT_EQ(image.CelWidth(), 100);
    EXPECT_EQ(image.CelHeight(), 60);
}

TEST(Image, CopyTakesLayoutAndAnimationButNotPathOrDrawn)
{
    RecordingImage source(40, 20);
    source.SetCelLayout(2, 4);
    source.filePath = "images/door";
    source.drawn = true;
    source.animation = std::make_unique<ImageAnimation>();
    source.animation->type = ImageAnimation::LOOP;
    source.animation->frameMap = {3, 1};

    // Copying into a plain Image takes just the base part; the recorded calls do not come along.
    const Image copy(source);
    EXPECT_EQ(copy.Width(), 40);
    EXPECT_EQ(copy.Height(), 20);
    EXPECT_EQ(copy.NumRows(), 2);
    EXPECT_EQ(copy.NumCols(), 4);
    EXPECT_TRUE(copy.filePath.empty());
    EXPECT_FALSE(copy.drawn);
    ASSERT_TRUE(copy.animation);
    // The copy must own a separate animation, so that changing or destroying one image leaves the
    // other's intact.
    EXPECT_NE(copy.animation.get(), source.animation.get());
    EXPECT_EQ(copy.animation->frameMap, (std::vector<int32_t>{3, 1}));

    RecordingImage target(40, 20);
    target.animation = std::make_unique<ImageAnimation>();
    // A source without an animation clears the one the target had, rather than leaving it in
    // place.
    target.CopyCelLayout(RecordingImage(8, 8));
    EXPECT_FALSE(target.animation);
    target.CopyCelLayout(source);
    EXPECT_EQ(target.NumCols(), 4);
    ASSERT_TRUE(target.animation);
    EXPECT_EQ(target.animation->type, ImageAnimation::LOOP);
}

TEST(ImageAnimation, SetUp)
{
    ImageAnimation pingPong;
    pingPong.type = ImageAnimation::PING_PONG;
    pingPong.frameDelay = 0;
    // The delay of 0 is raised to 1, so the total cannot be zero. Four cels play forward and then
    // back without repeating either end, giving 4 + 2 = 6 frames of delay 1.
    pingPong.SetUp(4, 0, 0);
    EXPECT_EQ(pingPong.frameDelay, 1);
    EXPECT_EQ(pingPong.frameMap, (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(pingPong.frameCount, 6);
    EXPECT_EQ(pingPong.totalDuration, 6);
    EXPECT_TRUE(pingPong.perFrameDelays.empty());

    ImageAnimation loop;
    loop.type = ImageAnimation::LOOP;
    loop.frameDelay = 10;
    // The second and third arguments replace the delay of the first and last frame; the middle one
    // keeps 10, so the total is 50 + 10 + 80 = 140.
    loop.SetUp(3, 50, 80);
    EXPECT_EQ(loop.perFrameDelays, (std::vector<int32_t>{50, 10, 80}));
    EXPECT_EQ(loop.totalDuration, 140);
    EXPECT_EQ(loop.frameCount, 3);

    // A frame map given by the loader sets the frame count; a short
    // per-frame list is padded with the frame delay.
    ImageAnimation mapped;
    mapped.type = ImageAnimation::ONCE;
    mapped.frameDelay = 5;
    mapped.frameMap = {2, 0, 1};
    mapped.perFrameDelays = {7};
    // The cel count of -1 is overridden by the three entries of the map, and the total is 7 + 5 +
    // 5 = 17.
    mapped.SetUp(-1, 0, 0);
    EXPECT_EQ(mapped.frameCount, 3);
    EXPECT_EQ(mapped.perFrameDelays, (std::vector<int32_t>{7, 5, 5}));
    EXPECT_EQ(mapped.totalDuration, 17);
}

TEST(Image, NullImageDrawsNothing)
{
    Image& image = Vivra::nullImage;
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    const Color color(1, 2, 3);
    const IntRect rect(0, 0, 10, 10);
    const Vivra::PolygonPoint points[] = {{0, 0}, {5, 0}, {0, 5}};
    // False tells the caller that no accelerated fill took place.
    EXPECT_FALSE(image.FillPolygonAccelerated(points, 3, &rect, color, 0, 0, 0));
    // A recording source, so that any fill sent to it or any change of its drawn flag would be
    // seen at the end.
    RecordingImage source(4, 4);
    image.FillRect(rect, color, 0);
    image.DrawRect(rect, color, 0);
    image.ClearRect(rect);
    image.DrawLine(0, 0, 5, 5, color, 0);
    image.DrawLineSmooth(0, 0, 5, 5, color, 0);
    const Span span{0, 0, 4};
    image.FillSpans(&span, 1, color, 0);
    const uint8_t coverage[4] = {255, 255, 255, 255};
    image.FillSpansWithCoverage(&span, 1, color, 0, coverage, sizeof coverage, 0, 0, 4);
    image.Blit(&source, 0, 0, rect, color, 0);
    image.BlitAt(&source, 0.5f, 0.5f, rect, rect, color, 0);
    image.BlitRotated(&source, 0, 0, rect, rect, color, 0, 1.0, 2, 2);
    image.StretchBlit(&source, rect, rect, rect, color, 0, true);
    image.BlitTransformed(&source, 0, 0, Vivra::Matrix3x3(), rect, color, 0, rect, false);
    const Vivra::TriVertex triangle[3] = {{0, 0, 0, 0, 0}, {4, 0, 1, 0, 0}, {0, 4, 0, 1, 0}};
    image.BlitTexturedTriangles(&source, triangle, 1, rect, color, 0, 0, 0, false);
    image.BlitMirrored(&source, 0, 0, rect, color, 0);
    image.StretchBlitMirrored(&source, rect, rect, rect, color, 0, false);
    EXPECT_EQ(image.Width(), 0);
    // Being passed as a source to the null image must not count as having been drawn.
    EXPECT_FALSE(source.drawn);
    EXPECT_TRUE(source.calls.empty());
}

} // namespace

} // namespace image_test
