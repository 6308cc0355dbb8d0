// The memory image's fills and lines: rectangle fill, coverage spans, the
// Bresenham lines (normal and additive) and the anti-aliased line.
#include "engine/graphics/Truncate.h"
#include "engine/images/BlitHelpers.h"
#include "engine/images/Compose.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vivra {

bool LineFits(double x1, double y1, double x2, double y2, int32_t width, int32_t height)
{
    const auto inside = [](double v, int32_t size) { return v >= 0.0 && v <= double(size) - 1.0; };
    return inside(x1, width) && inside(x2, width) && inside(y1, height) && inside(y2, height);
}

bool AxisLineRect(double x1, double y1, double x2, double y2, IntRect& rect)
{
    if (y1 == y2) {
        const int32_t left = TruncToInt32(std::min(x1, x2));
        const int32_t right = TruncToInt32(std::max(x1, x2));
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

namespace {

// Steps a Bresenham line and hands every pixel (x, y) to plot. The ends lie
// inside the image (LineFits), so every pixel does: the major coordinate never
// passes the far end, and the minor one stops at the end points' box.
// withStartFraction: the normal line starts its error with the start point's
// sub-pixel minor position, the additive one does not.
template <class Plot>
void Bresenham(double x1, double y1, double x2, double y2, bool withStartFraction, Plot plot)
{
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    const bool xMajor = std::fabs(x2 - x1) > std::fabs(y2 - y1);

    double startMajor = xMajor ? x1 : y1, startMinor = xMajor ? y1 : x1;
    double endMajor = xMajor ? x2 : y2;
    double dMajor = endMajor - startMajor;
    double dMinor = (xMajor ? y2 : x2) - startMinor;
    if (dMajor < 0) {
        startMajor = xMajor ? x2 : y2;
        startMinor = xMajor ? y2 : x2;
        endMajor = xMajor ? x1 : y1;
        dMajor = -dMajor;
        dMinor = -dMinor;
    }
    int64_t minorStep = 1;
    if (dMinor < 0) {
        dMinor = -dMinor;
        minorStep = -1;
    }

    // The ends are inside the image, so these fit 64 bits with room to spare.
    const int64_t incr1 = int64_t(2.0 * dMinor);
    const int64_t incr2 = int64_t(2.0 * (dMinor - dMajor));
    const int64_t base = int64_t(2.0 * dMinor - dMajor);
    const double fraction = startMinor - double(int64_t(startMinor));
    int64_t err = withStartFraction ? int64_t(fraction * double(incr1) + double(base)) : base;

    const auto outsideBox = [&](int64_t major, int64_t minor) {
        const double x = double(xMajor ? major : minor);
        const double y = double(xMajor ? minor : major);
        return x < minX || x > maxX || y < minY || y > maxY;
    };
    const auto put = [&](int64_t major, int64_t minor) {
        if (xMajor)
            plot(int32_t(major), int32_t(minor));
        else
            plot(int32_t(minor), int32_t(major));
    };

    int64_t minor = int64_t(startMinor);
    put(int64_t(startMajor), minor);
    for (int64_t major = int64_t(startMajor + 1.0); double(major) <= endMajor; ++major) {
        if (err > 0) {
            minor += minorStep;
            err += incr2;
            if (outsideBox(major, minor))
                break;
        } else {
            err += incr1;
        }
        put(major, minor);
    }
}

} // namespace

void MemoryImage::FillRect(const IntRect& rect, const Color& color, int32_t /*drawMode*/)
{
    uint32_t* px = Pixels();
    if (!px)
        return;
    const Color c = color.Clamped();
    const IntRect r = rect.Intersection(IntRect(0, 0, width, height));
    if (r.width > 0 && r.height > 0 && c.a > 0) {
        const size_t stride = size_t(width);
        if (c.a == 255) {
            const uint32_t packed = c.ToInt();
            for (int32_t y = r.y; y < r.y + r.height; ++y)
                std::fill_n(px + size_t(y) * stride + size_t(r.x), size_t(r.width), packed);
        } else {
            const uint32_t e = uint32_t(c.a);
            for (int32_t y = r.y; y < r.y + r.height; ++y) {
                uint32_t* row = px + size_t(y) * stride + size_t(r.x);
                for (int32_t i = 0; i < r.width; ++i)
                    row[i] = compose::Over(row[i], uint32_t(c.r), uint32_t(c.g), uint32_t(c.b), e);
            }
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
    if (!coverage)
        coverageSize = 0;
    const uint32_t alpha = uint32_t(c.a);
    for (int32_t s = 0; spans && s < count; ++s) {
        const Span& span = spans[s];
        if (span.count <= 0 || span.y < 0 || span.y >= height)
            continue;
        const int64_t left = std::max<int64_t>(span.x, 0);
        const int64_t right = std::min<int64_t>(int64_t(span.x) + span.count, width);
        if (right <= left)
            continue;
        // The coverage bytes of the pixels that are drawn must all lie in the
        // buffer; 128 bits hold any product of 32-bit differences.
        const __int128 first = __int128(int64_t(span.y) - coverageY) * coverageRowLength + (left - coverageX);
        const __int128 last = first + (right - left) - 1;
        if (first < 0 || last >= __int128(coverageSize))
            continue;
        const uint8_t* k = coverage + size_t(first);
        uint32_t* row = px + size_t(span.y) * size_t(width);
        for (int64_t x = left; x < right; ++x, ++k) {
            const uint32_t e = (alpha * (uint32_t(*k) + 1u)) >> 8;
            if (e != 0)
                row[x] = compose::Over(row[x], uint32_t(c.r), uint32_t(c.g), uint32_t(c.b), e);
        }
    }
    NotifyBitsChanged();
}

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode)
{
    IntRect rect;
    if (AxisLineRect(x1, y1, x2, y2, rect)) {
        FillRect(rect, color, drawMode);
        return;
    }
    if (!Pixels())
        return;
    if (drawMode == DRAWMODE_NORMAL)
        NormalDrawLine(x1, y1, x2, y2, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveDrawLine(x1, y1, x2, y2, color);
    NotifyBitsChanged();
}

void MemoryImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                                 int32_t drawMode)
{
    IntRect rect;
    if (AxisLineRect(x1, y1, x2, y2, rect)) {
        FillRect(rect, color, drawMode);
        return;
    }
    if (!Pixels())
        return;
    if (drawMode == DRAWMODE_NORMAL)
        NormalDrawLineSmooth(x1, y1, x2, y2, color);
    NotifyBitsChanged();
}

void MemoryImage::NormalDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    uint32_t* px = Pixels();
    if (!px || !LineFits(x1, y1, x2, y2, width, height))
        return;
    const Color c = color.Clamped();
    const size_t stride = size_t(width);
    if (c.a == 255) {
        // 255 × 255 / 256 rounds to 254: an opaque white line is 0xFFFEFEFE.
        const auto scale = [](int32_t v) { return (uint32_t(v) * 255u + 127u) >> 8; };
        const uint32_t value = 0xFF000000u | (scale(c.r) << 16) | (scale(c.g) << 8) | scale(c.b);
        Bresenham(x1, y1, x2, y2, true, [&](int32_t x, int32_t y) { px[size_t(y) * stride + size_t(x)] = value; });
        return;
    }
    const uint32_t a = uint32_t(c.a);
    const uint32_t inv = 256u - a;
    const auto scale = [a](int32_t v) { return (((uint32_t(v) * a + 128u) >> 8) * 255u + 127u) >> 8; };
    const uint32_t r = scale(c.r), g = scale(c.g), b = scale(c.b);
    Bresenham(x1, y1, x2, y2, true, [&](int32_t x, int32_t y) {
        uint32_t& d = px[size_t(y) * stride + size_t(x)];
        const uint32_t dr = r + ((((d >> 16) & 0xFFu) * inv + 127u) >> 8);
        const uint32_t dg = g + ((((d >> 8) & 0xFFu) * inv + 127u) >> 8);
        const uint32_t db = b + (((d & 0xFFu) * inv + 127u) >> 8);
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
    const uint32_t kr = uint32_t(c.r * c.a / 255), kg = uint32_t(c.g * c.a / 255), kb = uint32_t(c.b * c.a / 255);
    const size_t stride = size_t(width);
    Bresenham(x1, y1, x2, y2, false, [&](int32_t x, int32_t y) {
        uint32_t& d = px[size_t(y) * stride + size_t(x)];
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

    int32_t ix1 = int32_t(x1), iy1 = int32_t(y1), ix2 = int32_t(x2), iy2 = int32_t(y2);
    if (iy1 > iy2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(ix1, ix2);
        std::swap(iy1, iy2);
    }
    int32_t dx = ix2 - ix1;
    double dX = x2 - x1;
    int32_t xDir = 1;
    if (dx < 0) {
        dx = -dx;
        dX = -dX;
        xDir = -1;
    }
    const int32_t dy = iy2 - iy1;
    const double dY = y2 - y1;
    const bool xMajor = dx >= dy;
    const int32_t steps = (xMajor ? dx : dy) - 1;

    uint32_t err = uint32_t(std::fabs(x1 - double(ix1)) * std::fabs(y1 - double(iy1)) * 65536.0);
    // Only needed when there are steps, and then the divisor exceeds 1. An end
    // pair whose exact minor difference runs against the integer one gives a
    // negative slope: it counts as 0 and the line keeps its row or column.
    uint32_t adj = 0;
    if (steps > 0) {
        const double slope = xMajor ? dY / dX : dX / dY;
        if (slope > 0)
            adj = uint32_t(slope * 65536.0);
    }

    const uint32_t opaque = c.a == 255;
    const uint32_t alphaPlus1 = uint32_t(c.a) + 1u;
    // The far end's minor coordinate can be passed by one step when the ends'
    // fractions add up, so every pixel, not only the companion, is tested.
    const auto plot = [&](int32_t x, int32_t y, uint32_t w8) {
        const uint32_t e = opaque ? w8 : (w8 * alphaPlus1) >> 8;
        if (e == 0 || x < 0 || x >= width || y < 0 || y >= height)
            return;
        uint32_t& d = px[size_t(y) * size_t(width) + size_t(x)];
        d = compose::Over(d, uint32_t(c.r), uint32_t(c.g), uint32_t(c.b), e);
    };
    const auto weight = [&] { return 255u - ((err >> 8) & 0xFFu); };

    int32_t x = ix1, y = iy1;
    plot(x, y, weight());
    for (int32_t i = 0; i < steps; ++i) {
        err += adj;
        const bool stepMinor = err >= 65536u;
        if (stepMinor)
            err &= 0xFFFFu;
        if (xMajor) {
            if (stepMinor)
                ++y;
            x += xDir;
        } else {
            if (stepMinor)
                x += xDir;
            ++y;
        }
        const uint32_t w8 = weight();
        plot(x, y, w8);
        if (xMajor)
            plot(x, y + 1, 255u - w8);
        else
            plot(x + xDir, y, 255u - w8);
    }
    plot(ix2, iy2, weight());
}

} // namespace Vivra
