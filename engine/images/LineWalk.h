#pragma once
// The pixel walks that the memory image and the surface image share: the
// Bresenham line, the anti-aliased line's 16.16 walk, and the cut of
// coverage spans. Each hands pixels to a callback, so every pixel format
// keeps its own arithmetic. Internal to engine/images.
#include "engine/graphics/Truncate.h"
#include "engine/images/Image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace Vivra {
namespace walk {

// Steps a Bresenham line and hands every pixel (x, y) to plot. The ends lie
// inside the image (LineFits), so every pixel does: the major coordinate
// never passes the far end, and the minor one stops at the end points' box.
// withStartFraction: the error starts with the start point's sub-pixel minor
// position (the normal line; the additive line only on some layouts).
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

// How the anti-aliased walk treats a slope whose sign runs against the
// integer ends (the exact minor difference opposes the integer one).
enum class SlopeRule {
    ClampNegative,  // the slope counts as 0: the line keeps its row or column
    Signed,         // the accumulator goes below 0 and never steps the minor axis
};

// The anti-aliased line's walk: integer ends, downward, 16.16 accumulator
// e. Hands plot(x, y, w8) the main pixel (w8 = 255 − the fraction byte) and
// each companion (its complement); the caller tests the image bounds.
template <SlopeRule rule, class Plot>
void SmoothLine(double x1, double y1, double x2, double y2, Plot plot)
{
    int32_t ix1 = TruncToInt32(x1), iy1 = TruncToInt32(y1), ix2 = TruncToInt32(x2), iy2 = TruncToInt32(y2);
    if (iy1 > iy2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(ix1, ix2);
        std::swap(iy1, iy2);
    }
    int64_t dx = int64_t(ix2) - ix1;
    double dX = x2 - x1;
    int32_t xDir = 1;
    if (dx < 0) {
        dx = -dx;
        dX = -dX;
        xDir = -1;
    }
    const int64_t dy = int64_t(iy2) - iy1;
    const double dY = y2 - y1;
    const bool xMajor = dx >= dy;
    const int64_t steps = (xMajor ? dx : dy) - 1;

    // 64 bits: a signed accumulator may fall for the whole line.
    int64_t err = int64_t(std::fabs(x1 - double(ix1)) * std::fabs(y1 - double(iy1)) * 65536.0);
    int64_t adj = 0;
    if (steps > 0) {
        const double slope = xMajor ? dY / dX : dX / dY;
        if (rule == SlopeRule::Signed)
            adj = TruncToInt32(slope * 65536.0);
        else if (slope > 0)
            adj = int64_t(slope * 65536.0);
    }
    // The low byte of e >> 8 is the same for an arithmetic and a logical
    // shift, so a negative e needs no signed shift.
    const auto weight = [&] { return 255u - uint32_t((uint64_t(err) >> 8) & 0xFFu); };

    int32_t x = ix1, y = iy1;
    plot(x, y, weight());
    for (int64_t i = 0; i < steps; ++i) {
        err += adj;
        const bool stepMinor = err >= 65536;
        if (stepMinor)
            err &= 0xFFFF;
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

// Cuts each span to width × height and hands fill(y, left, right, k) the
// pixels [left, right) of row y with their first coverage byte k. A span
// whose coverage bytes are not all inside the buffer is skipped.
template <class Fill>
void CoveredSpans(const Span* spans, int32_t count, int32_t width, int32_t height, const uint8_t* coverage,
                  size_t coverageSize, int32_t coverageX, int32_t coverageY, int32_t coverageRowLength, Fill fill)
{
    if (!coverage)
        coverageSize = 0;
    for (int32_t s = 0; spans && s < count; ++s) {
        const Span& span = spans[s];
        if (span.count <= 0 || span.y < 0 || span.y >= height)
            continue;
        const int64_t left = std::max<int64_t>(span.x, 0);
        const int64_t right = std::min<int64_t>(int64_t(span.x) + span.count, width);
        if (right <= left)
            continue;
        // 128 bits hold any product of 32-bit differences.
        const __int128 first = __int128(int64_t(span.y) - coverageY) * coverageRowLength + (left - coverageX);
        const __int128 last = first + (right - left) - 1;
        if (first < 0 || last >= __int128(coverageSize))
            continue;
        fill(span.y, int32_t(left), int32_t(right), coverage + size_t(first));
    }
}

} // namespace walk
} // namespace Vivra
