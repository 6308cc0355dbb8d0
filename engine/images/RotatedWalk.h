#pragma once
// The rotated blit's walk, shared by the memory image and the surface image:
// per destination row of the box, the rotation once in floating point, the
// columns whose bilinear samples stay inside the source rectangle, then
// 16.16 steps with the four taps and their alpha-scaled weights. The pixel
// arithmetic is the caller's. Internal to engine/images.
#include "engine/graphics/Truncate.h"
#include "engine/images/Color.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Vivra {
namespace walk {

// Narrows the columns [first, last] of a row to those whose sample on one
// axis (16.16 position pos at the row's first pixel, step per column) and
// its next neighbour lie inside 0 .. extent − 1. False: the row draws
// nothing. Everything is 64-bit, so no position, however wild, overflows.
inline bool LimitAxis(int64_t pos, int64_t step, int64_t extent, bool uAxis, int64_t& first, int64_t& last)
{
    const int64_t span = extent << 16;
    if (step >= 1) {
        if ((pos >> 16) >= extent - 1)
            return false;
        const int64_t q = (65536 - pos) / step;
        if (q > 0)
            first = std::max(first, q);
        last = std::min(last, (span - pos - 0x17FFF) / step);
    } else if (step <= -1) {
        if ((pos >> 16) < 0)
            return false;
        const int64_t q = (span - pos - 0x27FFF) / step;
        if (q >= 0)
            first = std::max(first, q);
        last = std::min(last, ((uAxis ? 0x7FFF : 0) - pos) / step);
    } else if (!(pos >= 0 && pos < span - 65536)) {
        return false;
    }
    return true;
}

struct RotatedJob {
    int64_t destWidth = 0;
    int64_t destHeight = 0;
    size_t sourceStride = 0;
    size_t sourceBase = 0;  // index of the source rectangle's top-left pixel
    int32_t sourceW = 0;
    int32_t sourceH = 0;
    DoubleRect box;
    double cos = 0.0;
    double sin = 0.0;
    double x = 0.0;
    double y = 0.0;
    double centerX = 0.0;
    double centerY = 0.0;
    // Normal mode under a colour: every weight is scaled by this alpha too.
    bool scaleByAlpha = false;
    uint32_t alpha = 255;
    // The destination is the source itself: a pixel laid on may be one a
    // later sample reads, so every tap is read afresh.
    bool sourceIsDest = false;
};

// The four taps of one destination pixel: p00, p10, p01, p11 and their
// weights (bilinear × the tap's alpha, × the colour's alpha when asked);
// coverage is their sum, at most 255.
struct Taps {
    uint32_t p[4];
    uint32_t w[4];
    uint32_t coverage;
};

// The bilinear shares of the four taps for the 16.16 fractions fu, fv.
inline void Bilinear(uint32_t fu, uint32_t fv, uint32_t out[4])
{
    out[0] = ((65536u - fu) * (65536u - fv)) >> 16;
    out[1] = (fu * (65536u - fv)) >> 16;
    out[2] = ((65536u - fu) * fv) >> 16;
    out[3] = (fu * fv) >> 16;
}

// The weight of one tap: its bilinear share × its alpha (× the colour's
// alpha when asked).
inline uint32_t TapWeight(uint32_t share, uint32_t p, bool scaleByAlpha, uint32_t alpha)
{
    const uint32_t w = (share * (p >> 24)) >> 16;
    return scaleByAlpha ? (w * alpha) >> 8 : w;
}

// The weights of the four taps and their sum. Written out tap by tap, so
// that the taps stay in registers rather than in an indexed array.
inline void WeighTaps(Taps& t, const uint32_t bilinear[4], bool scaleByAlpha, uint32_t alpha)
{
    t.w[0] = TapWeight(bilinear[0], t.p[0], scaleByAlpha, alpha);
    t.w[1] = TapWeight(bilinear[1], t.p[1], scaleByAlpha, alpha);
    t.w[2] = TapWeight(bilinear[2], t.p[2], scaleByAlpha, alpha);
    t.w[3] = TapWeight(bilinear[3], t.p[3], scaleByAlpha, alpha);
    t.coverage = t.w[0] + t.w[1] + t.w[2] + t.w[3];
}

// One row of the box: its destination row Y, the first and last offsets
// from the box's left column X0 whose samples lie inside the source, and
// the 16.16 source position (U, V) at the first of them.
struct RowSpan {
    int64_t Y;
    int64_t first;
    int64_t last;
    int64_t U;
    int64_t V;
};

// The rows of the box, in order; for each, row(span) when the row draws
// something. Stops at the first row below the destination.
template <class Row>
void ForEachRow(const RotatedJob& job, Row row)
{
    const int32_t X0 = TruncToInt32(job.box.x);
    const int32_t Y0 = TruncToInt32(job.box.y);
    const int64_t L = TruncToInt32(job.box.width - 1.0);
    const int64_t SU = TruncToInt32(job.cos * 65536.0);
    const int64_t SV = TruncToInt32(job.sin * 65536.0);
    // The box lies inside the destination; the columns are checked once more
    // so that no rounding can ever carry a row past it.
    if (X0 < 0 || int64_t(X0) + L >= job.destWidth)
        return;
    for (int64_t r = 0; double(r) < job.box.height; ++r) {
        const int64_t Y = int64_t(Y0) + r;
        if (Y < 0 || Y >= job.destHeight)
            break;
        const double dx = double(X0) - job.centerX - job.x;
        const double dy = double(Y) - job.centerY - job.y;
        const double u = dx * job.cos - dy * job.sin + job.centerX;
        const double v = dx * job.sin + dy * job.cos + job.centerY;
        int64_t U = TruncToInt32(u * 65536.0);
        int64_t V = TruncToInt32(v * 65536.0);

        int64_t first = 0, last = L;
        if (!LimitAxis(U, SU, job.sourceW, true, first, last) || !LimitAxis(V, SV, job.sourceH, false, first, last) ||
            first > last)
            continue;
        row(RowSpan{Y, first, last, U + first * SU, V + first * SV});
    }
}

// Whether the job is unturned: whole source pixels along each row, none
// across it, the source not the destination. Every pixel of such a row has
// the same bilinear fractions, and a pixel's right taps are the next one's
// left taps.
inline bool Unturned(const RotatedJob& job)
{
    return TruncToInt32(job.cos * 65536.0) == 65536 && TruncToInt32(job.sin * 65536.0) == 0 && !job.sourceIsDest;
}

// The taps of one unturned pixel, left, right, left below and right below,
// weighed with the row's shares: four opaque ones take the row's opaque
// weights (WeighTaps of four opaque taps), four transparent ones weigh
// nothing, any others are weighed one by one. Every field is written on
// each path, one by one: a whole-struct initialiser a pixel becomes a call
// to memset in the sanitizer builds.
[[gnu::always_inline]] inline void UnturnedTaps(Taps& t, uint32_t left, uint32_t right, uint32_t leftBelow,
                                                uint32_t rightBelow, const Taps& opaque, const uint32_t* shares,
                                                bool scaleByAlpha, uint32_t alpha)
{
    t.p[0] = left;
    t.p[1] = right;
    t.p[2] = leftBelow;
    t.p[3] = rightBelow;
    if (((left & right & leftBelow & rightBelow) >> 24) == 0xFFu) {
        t.w[0] = opaque.w[0];
        t.w[1] = opaque.w[1];
        t.w[2] = opaque.w[2];
        t.w[3] = opaque.w[3];
        t.coverage = opaque.coverage;
    } else if (((left | right | leftBelow | rightBelow) >> 24) != 0) {
        WeighTaps(t, shares, scaleByAlpha, alpha);
    } else {
        t.w[0] = t.w[1] = t.w[2] = t.w[3] = 0;
        t.coverage = 0;
    }
}

// The bilinear shares of an unturned row that starts at the 16.16 source
// position (U, V).
inline void UnturnedShares(int64_t U, int64_t V, uint32_t out[4])
{
    Bilinear((uint32_t(U) & 0xFFFEu) + 1u, (uint32_t(V) & 0xFFFEu) + 1u, out);
}

// Calls pixel(row, column, taps) for every destination pixel the box's rows
// draw; row and column lie inside destWidth × destHeight.
template <class Source, class Pixel>
void RotatedRows(const RotatedJob& job, Source src, Pixel pixel)
{
    const size_t stride = job.sourceStride;
    const size_t base = job.sourceBase;
    const bool scaleByAlpha = job.scaleByAlpha;
    const uint32_t alpha = job.alpha;
    const int64_t X0 = TruncToInt32(job.box.x);
    const int64_t SU = TruncToInt32(job.cos * 65536.0);
    const int64_t SV = TruncToInt32(job.sin * 65536.0);
    // Unturned, each source pixel is read once and the shares are worked out
    // once a row. Objects drawn at fractional positions take this way,
    // nearly every pixel of a scene.
    const bool unturned = Unturned(job);
    ForEachRow(job, [&](const RowSpan& span) {
        int64_t U = span.U;
        int64_t V = span.V;
        // One call of pixel in the loop, so that it is inlined there.
        uint32_t bilinear[4] = {0, 0, 0, 0};
        Taps opaque{{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}, {}, 0};
        size_t at = base + size_t(V >> 16) * stride + size_t(U >> 16);
        uint32_t left = 0, leftBelow = 0;
        if (unturned) {
            UnturnedShares(U, V, bilinear);
            // Four opaque taps, the inside of most pictures, weigh the same
            // all along the row.
            WeighTaps(opaque, bilinear, scaleByAlpha, alpha);
            left = src(at);
            leftBelow = src(at + stride);
        }
        // Every field of the taps is written on each path, one by one: a
        // whole-struct initialiser a pixel becomes a call to memset in the
        // sanitizer builds.
        for (int64_t i = span.first; i <= span.last; ++i, U += SU, V += SV) {
            Taps t;
            if (unturned) {
                const uint32_t right = src(at + 1), rightBelow = src(at + stride + 1);
                UnturnedTaps(t, left, right, leftBelow, rightBelow, opaque, bilinear, scaleByAlpha, alpha);
                left = right;
                leftBelow = rightBelow;
                ++at;
            } else {
                at = base + size_t(V >> 16) * stride + size_t(U >> 16);
                t.p[0] = src(at);
                t.p[1] = src(at + 1);
                t.p[2] = src(at + stride);
                t.p[3] = src(at + stride + 1);
                const uint32_t fu = (uint32_t(U) & 0xFFFEu) + 1u;
                const uint32_t fv = (uint32_t(V) & 0xFFFEu) + 1u;
                Bilinear(fu, fv, bilinear);
                WeighTaps(t, bilinear, scaleByAlpha, alpha);
            }
            pixel(span.Y, X0 + i, t);
        }
    });
}

// An unturned job over a direct source (job.sourceIsDest false, Unturned
// true): row(Y, column, count, above, below, shares) for each row that
// draws, count destination pixels from column on, each sampling above[i],
// above[i + 1], below[i] and below[i + 1] (so both hold count + 1 source
// pixels) with the row's bilinear shares.
template <class Row>
void UnturnedRows(const RotatedJob& job, const uint32_t* pixels, Row row)
{
    const int64_t X0 = TruncToInt32(job.box.x);
    ForEachRow(job, [&](const RowSpan& span) {
        uint32_t shares[4];
        UnturnedShares(span.U, span.V, shares);
        const uint32_t* above =
            pixels + job.sourceBase + size_t(span.V >> 16) * job.sourceStride + size_t(span.U >> 16);
        row(span.Y, X0 + span.first, size_t(span.last - span.first + 1), above, above + job.sourceStride, shares);
    });
}

} // namespace walk
} // namespace Vivra
