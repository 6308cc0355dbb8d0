// The memory image's fills and lines: rectangle fill, coverage spans, the
// Bresenham lines (normal and additive) and the anti-aliased line.
#include "engine/graphics/Truncate.h"
#include "engine/images/BlendRows.h"
#include "engine/images/BlitHelpers.h"
#include "engine/images/Compose.h"
#include "engine/images/LineWalk.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vivra {

// Draws solid shapes straight into a memory image's 32-bit pixels: rectangles, spans weighted by a
// coverage map, and plain or anti-aliased lines. Both public line calls go through DrawLineOn,
// which turns a horizontal or vertical line into a rectangle fill and hands a slanted one to the
// walker for its draw mode. The slanted walkers draw only when both ends lie from 0 to size - 1 on
// each axis, so a line reaching outside is dropped whole, and a NaN coordinate fails the same
// test. The walkers send no change notice themselves; DrawLineOn does it after them.
bool LineFits(double x1, double y1, double x2, double y2, int32_t width, int32_t height)
{
    const auto inside = [](double v, int32_t size) { return v >= 0.0 && v <= double(size) - 1.0; };
    return inside(x1, width) && inside(x2, width) && inside(y1, height) && inside(y2, height);
}

// Gives the one-pixel-thick rectangle of a horizontal or vertical line, both ends included; for a
// slanted line it returns false and leaves rect alone. From (2.7, 5) to (6.2, 5) the ends truncate
// to 2 and 6, so the rectangle starts at 2, 5 wide and 1 high. Two equal ends are taken by the
// first test and give a single pixel.
bool AxisLineRect(double x1, double y1, double x2, double y2, IntRect& rect)
{
    if (y1 == y2) {
        const int32_t left = TruncToInt32(std::min(x1, x2));
        const int32_t right = TruncToInt32(std::max(x1, x2));
        // Subtracted in 64 bits, since ends far apart could overflow an int32_t.
        rect = IntRect(left, TruncToInt32(y1), WrapToInt32(int64_t(right) - left + 1),
                       TruncToInt32(y2 - y1 + 1.0));
        return true;
    }
    if (x1 == x2) {
        const int32_t top = TruncToInt32(std::min(y1, y2));
        const int32_t bottom = TruncToInt32(std::max(y1, y2));
        rect = IntRect(TruncToInt32(x1), top, TruncToInt32(x2 - x1 + 1.0),
                       WrapToInt32(int64_t(bottom) - top + 1));
        return true;
    }
    return false;
}

// The draw mode plays no part here. The change is announced even when the cut rectangle is empty
// or alpha is 0; an image without pixels returns with no notice.
void MemoryImage::FillRect(const IntRect& rect, const Color& color, int32_t /*drawMode*/)
{
    uint32_t* px = Pixels();
    if (!px)
        return;
    const Color c = color.Clamped();
    const IntRect r = rect.Intersection(IntRect(0, 0, width, height));
    if (r.width > 0 && r.height > 0 && c.a > 0) {
        const size_t stride = size_t(width);
        for (int32_t y = r.y; y < r.y + r.height; ++y) {
            uint32_t* row = px + size_t(y) * stride + size_t(r.x);
            if (c.a == 255)
                blend::FillRow<blend::Active>(row, size_t(r.width), c.ToInt());
            else
                blend::OverRow<blend::Active>(row, size_t(r.width), uint32_t(c.r), uint32_t(c.g), uint32_t(c.b),
                                       uint32_t(c.a));
        }
    }
    NotifyBitsChanged();
}

void MemoryImage::FillSpansWithCoverage(const Span* spans, int32_t count, const Color& color, int32_t /*drawMode*/,
                                        const uint8_t* coverage, size_t coverageSize, int32_t coverageX,
                                        int32_t coverageY, int32_t coverageRowLength)
{
    uint32_t* px = Pixels();
    if (!px)
        return;
    const Color c = color.Clamped();
    const uint32_t alpha = uint32_t(c.a);
    // k moves on with x, one coverage byte a pixel. The writes are not checked here, so they
    // depend on the walk keeping rows and columns inside the width and height it is given.
    walk::CoveredSpans(spans, count, width, height, coverage, coverageSize, coverageX, coverageY, coverageRowLength,
                       [&](int32_t y, int32_t left, int32_t right, const uint8_t* k) {
                           uint32_t* row = px + size_t(y) * size_t(width);
                           for (int32_t x = left; x < right; ++x, ++k) {
                               // Adding 1 lets full coverage keep the alpha whole: 255 × 256 >> 8
                               // is 255. Coverage 0 always gives 0 and the pixel is skipped; alpha
                               // 128 at coverage 127 gives 64.
                               const uint32_t e = (alpha * (uint32_t(*k) + 1u)) >> 8;
                               if (e != 0)
                                   row[x] = compose::Over(row[x], uint32_t(c.r), uint32_t(c.g), uint32_t(c.b), e);
                           }
                       });
    NotifyBitsChanged();
}

namespace {

// A horizontal or vertical line is a rectangle fill in any mode; a slanted
// one is walked by walkSlanted on an image that has pixels, and the change
// is announced even when the mode draws nothing.
template <class WalkSlanted>
void DrawLineOn(MemoryImage& image, double x1, double y1, double x2, double y2, const Color& color,
                int32_t drawMode, WalkSlanted walkSlanted)
{
    IntRect rect;
    // FillRect cuts to the image, so an axis line partly outside still shows its inside part,
    // unlike a slanted one. It also sends the notice, hence the return without a second.
    if (AxisLineRect(x1, y1, x2, y2, rect)) {
        image.FillRect(rect, color, drawMode);
        return;
    }
    if (!image.Pixels())
        return;
    walkSlanted();
    image.NotifyBitsChanged();
}

} // namespace

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode)
{
    DrawLineOn(*this, x1, y1, x2, y2, color, drawMode, [&] {
        if (drawMode == DRAWMODE_NORMAL)
            NormalDrawLine(x1, y1, x2, y2, color);
        else if (drawMode == DRAWMODE_ADDITIVE)
            AdditiveDrawLine(x1, y1, x2, y2, color);
    });
}

void MemoryImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                                 int32_t drawMode)
{
    DrawLineOn(*this, x1, y1, x2, y2, color, drawMode, [&] {
        // Only the normal mode has a smooth walk: a slanted line in additive mode changes no
        // pixel.
        if (drawMode == DRAWMODE_NORMAL)
            NormalDrawLineSmooth(x1, y1, x2, y2, color);
    });
}

void MemoryImage::NormalDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    // Both ends must fit before the walk, because the plotting below indexes pixels without a
    // bounds test.
    uint32_t* px = Pixels();
    if (!px || !LineFits(x1, y1, x2, y2, width, height))
        return;
    const Color c = color.Clamped();
    const size_t stride = size_t(width);
    if (c.a == 255) {
        // 255 × 255 / 256 rounds to 254: an opaque white line is 0xFFFEFEFE.
        const auto scale = [](int32_t v) { return (uint32_t(v) * 255u + 127u) >> 8; };
        const uint32_t value = 0xFF000000u | (scale(c.r) << 16) | (scale(c.g) << 8) | scale(c.b);
        walk::Bresenham(x1, y1, x2, y2, true, [&](int32_t x, int32_t y) { px[size_t(y) * stride + size_t(x)] = value; });
        return;
    }
    const uint32_t a = uint32_t(c.a);
    const uint32_t inv = 256u - a;
    // The colour's share is the same for every pixel, so it is worked out once. At alpha 128 a
    // channel of 255 becomes 128, then 127; an old 255 adds (255 × 128 + 127) >> 8 = 127, making
    // 254. The two shares never pass 255 together, so the channels are packed without a clamp.
    const auto scale = [a](int32_t v) { return (((uint32_t(v) * a + 128u) >> 8) * 255u + 127u) >> 8; };
    const uint32_t r = scale(c.r), g = scale(c.g), b = scale(c.b);
    walk::Bresenham(x1, y1, x2, y2, true, [&](int32_t x, int32_t y) {
        uint32_t& d = px[size_t(y) * stride + size_t(x)];
        const uint32_t dr = r + ((((d >> 16) & 0xFFu) * inv + 127u) >> 8);
        const uint32_t dg = g + ((((d >> 8) & 0xFFu) * inv + 127u) >> 8);
        const uint32_t db = b + (((d & 0xFFu) * inv + 127u) >> 8);
        // The old alpha is not read: a touched pixel ends up opaque.
        d = 0xFF000000u | (dr << 16) | (dg << 8) | db;
    });
}

void MemoryImage::AdditiveDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    uint32_t* px = Pixels();
    if (!px || !LineFits(x1, y1, x2, y2, width, height))
        return;
    const Color c = color.Clamped();
    const uint8_t* sat = ImageServices::SaturationTable();
    // Alpha is folded into the colour before the walk: 200 at alpha 128 adds 100.
    const uint32_t kr = uint32_t(c.r * c.a / 255), kg = uint32_t(c.g * c.a / 255), kb = uint32_t(c.b * c.a / 255);
    const size_t stride = size_t(width);
    walk::Bresenham(x1, y1, x2, y2, false, [&](int32_t x, int32_t y) {
        uint32_t& d = px[size_t(y) * stride + size_t(x)];
        // Each index is a sum of two bytes, so the table must answer up to 510.
        d = 0xFF000000u | (uint32_t(sat[((d >> 16) & 0xFFu) + kr]) << 16) |
            (uint32_t(sat[((d >> 8) & 0xFFu) + kg]) << 8) | uint32_t(sat[(d & 0xFFu) + kb]);
    });
}

void MemoryImage::NormalDrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color)
{
    uint32_t* px = Pixels();
    if (!px || !LineFits(x1, y1, x2, y2, width, height))
        return;
    const Color c = color.Clamped();

    const uint32_t opaque = c.a == 255;
    const uint32_t alphaPlus1 = uint32_t(c.a) + 1u;
    // The far end's minor coordinate can be passed by one step when the ends'
    // fractions add up, so every pixel, not only the companion, is tested.
    const auto plot = [&](int32_t x, int32_t y, uint32_t w8) {
        // w8 is the pixel's share of the line, scaled by the colour's alpha: 128 at alpha 127
        // gives 64. At alpha 255 the product would return w8 itself, so it is skipped.
        const uint32_t e = opaque ? w8 : (w8 * alphaPlus1) >> 8;
        if (e == 0 || x < 0 || x >= width || y < 0 || y >= height)
            return;
        uint32_t& d = px[size_t(y) * size_t(width) + size_t(x)];
        d = compose::Over(d, uint32_t(c.r), uint32_t(c.g), uint32_t(c.b), e);
    };
    walk::SmoothLine<walk::SlopeRule::ClampNegative>(x1, y1, x2, y2, plot);
}

} // namespace Vivra
