/*
 * Supplies the base picture's behaviour: cel grid, animation timing and the default drawing slots.
 * Nearly all slots are empty; DrawRect and FillSpans instead break their shape into calls of the
 * virtual FillRect, so a derived class that overrides FillRect gets both without more work. An
 * animation's frame map and durations are filled in by SetUp, and its record belongs to a single
 * image, which is why copying a picture or its layout duplicates it.
 */
#include "engine/images/Image.h"

#include <algorithm>

namespace Vivra {

Image nullImage;

void ImageAnimation::SetUp(int32_t celCount, int32_t beginDelay, int32_t endDelay)
{
    frameCount = celCount > 0 ? celCount : 1;
    if (frameDelay <= 0)
        frameDelay = 1;

    // Plays the cels forwards, then back without repeating either end: 4 cels give 0 1 2 3 2 1,
    // which is 4 * 2 - 2 = 6 entries. A map the loader supplied is replaced.
    if (type == PING_PONG && frameCount > 1) {
        frameMap.clear();
        frameMap.reserve(size_t(frameCount) * 2 - 2);
        for (int32_t i = 0; i < frameCount; ++i)
            frameMap.push_back(i);
        for (int32_t i = frameCount - 2; i >= 1; --i)
            frameMap.push_back(i);
    }
    // From here on frameCount counts the steps shown, not the cels, so the delays below are
    // indexed by position in the map.
    if (!frameMap.empty())
        frameCount = int32_t(frameMap.size());

    // The zeros put in here and below mean "not set" and become frameDelay further down. With a
    // single frame both delays address entry 0, and endDelay wins.
    if (beginDelay > 0) {
        if (perFrameDelays.empty())
            perFrameDelays.resize(1, 0);
        perFrameDelays[0] = beginDelay;
    }
    if (endDelay > 0) {
        if (perFrameDelays.size() < size_t(frameCount))
            perFrameDelays.resize(size_t(frameCount), 0);
        perFrameDelays[size_t(frameCount) - 1] = endDelay;
    }

    // With frameDelay 10, four frames, beginDelay 50 and endDelay 30, the list becomes 50 10 10 30
    // and the total 100. The sum runs in 64 bits and is capped, so long delays can't wrap it
    // negative.
    if (!perFrameDelays.empty()) {
        perFrameDelays.resize(size_t(frameCount), 0);
        int64_t total = 0;
        for (int32_t& delay : perFrameDelays) {
            if (delay <= 0)
                delay = frameDelay;
            total += delay;
        }
        totalDuration = int32_t(std::min<int64_t>(total, INT32_MAX));
    } else {
        totalDuration = int32_t(std::min<int64_t>(int64_t(frameCount) * frameDelay, INT32_MAX));
    }

    if (!frameMap.empty())
        frameMap.resize(size_t(frameCount));
}

Image::Image(const Image& other)
    : animation(other.animation ? std::make_unique<ImageAnimation>(*other.animation) : nullptr),
      width(other.width), height(other.height), numRows(other.numRows), numCols(other.numCols)
{
}

Image::~Image() = default;

bool Image::FillPolygonAccelerated(const PolygonPoint*, int32_t, const IntRect*, const Color&, int32_t,
                                   int32_t, int32_t)
{
    return false;
}

void Image::FillRect(const IntRect&, const Color&, int32_t) {}

void Image::DrawRect(const IntRect& rect, const Color& color, int32_t drawMode)
{
    // For a 10 × 5 rectangle at (0, 0), rows 0 and 5 are 11 pixels wide, and columns 0 and 10 fill
    // only rows 1 to 4. Leaving the corners to the rows matters because a blended or additive
    // colour would show twice there.
    const int32_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    FillRect(IntRect(x, y, w + 1, 1), color, drawMode);
    FillRect(IntRect(x, y + h, w + 1, 1), color, drawMode);
    FillRect(IntRect(x, y + 1, 1, h - 1), color, drawMode);
    FillRect(IntRect(x + w, y + 1, 1, h - 1), color, drawMode);
}

void Image::ClearRect(const IntRect&) {}
void Image::DrawLine(double, double, double, double, const Color&, int32_t) {}
void Image::DrawLineSmooth(double, double, double, double, const Color&, int32_t) {}

void Image::FillSpans(const Span* spans, int32_t count, const Color& color, int32_t drawMode)
{
    for (int32_t i = 0; i < count; ++i)
        FillRect(IntRect(spans[i].x, spans[i].y, spans[i].count, 1), color, drawMode);
}

void Image::FillSpansWithCoverage(const Span*, int32_t, const Color&, int32_t, const uint8_t*, size_t, int32_t,
                                  int32_t, int32_t)
{
}
void Image::Blit(Image*, int32_t, int32_t, const IntRect&, const Color&, int32_t) {}
void Image::BlitAt(Image*, float, float, const IntRect&, const IntRect&, const Color&, int32_t) {}
void Image::BlitRotated(Image*, float, float, const IntRect&, const IntRect&, const Color&, int32_t, double, float,
                        float)
{
}
void Image::StretchBlit(Image*, const IntRect&, const IntRect&, const IntRect&, const Color&, int32_t, bool) {}
void Image::BlitTransformed(Image*, float, float, const Matrix3x3&, const IntRect&, const Color&, int32_t,
                            const IntRect&, bool)
{
}
void Image::BlitTexturedTriangles(Image*, const TriVertex*, int32_t, const IntRect&, const Color&, int32_t, float,
                                  float, bool)
{
}
void Image::BlitMirrored(Image*, int32_t, int32_t, const IntRect&, const Color&, int32_t) {}
void Image::StretchBlitMirrored(Image*, const IntRect&, const IntRect&, const IntRect&, const Color&, int32_t,
                                bool)
{
}

IntRect Image::CelRect(int32_t cel) const
{
    // A 100 × 60 picture with 2 rows and 5 columns has 20 × 30 cels, so cel 7 is column 2, row 1,
    // at (40, 30). Cel sizes round down; pixels left over at the right or bottom belong to no cel.
    const int64_t cw = CelWidth();
    const int64_t ch = CelHeight();
    const int64_t column = cel % numCols;
    const int64_t row = cel / numCols;
    return IntRect(int32_t(column * cw), int32_t(row * ch), int32_t(cw), int32_t(ch));
}

void Image::SetCelLayout(int32_t rows, int32_t cols)
{
    numRows = std::max(rows, 1);
    numCols = std::max(cols, 1);
}

void Image::CopyCelLayout(const Image& other)
{
    SetCelLayout(other.numRows, other.numCols);
    // Copying from itself keeps the present animation record, so pointers to it stay valid;
    // otherwise the old record is freed.
    if (&other == this)
        return;
    animation = other.animation ? std::make_unique<ImageAnimation>(*other.animation) : nullptr;
}

} // namespace Vivra
