// The memory image's rotated blit: the bounding box of the turned source
// rectangle, the columns of each row whose samples stay inside the source,
// and a bilinear sample per pixel in 16.16 fixed point, laid on in normal or
// additive mode.
#include "engine/graphics/Truncate.h"
#include "engine/images/BlitHelpers.h"
#include "engine/images/Compose.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Vivra {

bool ComputeRotatedBounds(float x, float y, const IntRect& sourceRect, const IntRect& clip, double angle,
                          DoubleRect& box, float centerX, float centerY)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double w = sourceRect.width;
    const double h = sourceRect.height;
    const double corners[4][2] = {{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}};
    // A NaN corner never wins a comparison, so it leaves the box empty.
    double minX = 1e7, minY = 1e7, maxX = -1e7, maxY = -1e7;
    for (const auto& p : corners) {
        const float X = float((p[0] - centerX) * c + (p[1] - centerY) * s + centerX + x);
        const float Y = float((p[1] - centerY) * c - (p[0] - centerX) * s + centerY + y);
        if (X < minX)
            minX = X;
        if (X > maxX)
            maxX = X;
        if (Y < minY)
            minY = Y;
        if (Y > maxY)
            maxY = Y;
    }
    box = DoubleRect(minX, minY, maxX - minX, maxY - minY)
              .Intersection(DoubleRect(clip.x, clip.y, clip.width, clip.height));
    return box.width > 0.0 && box.height > 0.0;
}

namespace {

// Narrows the columns [first, last] of a row to those whose sample on one
// axis (16.16 position pos at the row's first pixel, step per column) and
// its next neighbour lie inside 0 .. extent − 1. False: the row draws
// nothing. Everything is 64-bit, so no position, however wild, overflows.
bool LimitAxis(int64_t pos, int64_t step, int64_t extent, bool uAxis, int64_t& first, int64_t& last)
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

enum class Lay { NormalWhite, NormalTinted, AddWhite, AddTinted };

struct RotatedJob {
    uint32_t* dest = nullptr;
    size_t destStride = 0;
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
    Color color;
};

inline uint32_t Ch(uint32_t p, int shift) { return (p >> shift) & 0xFFu; }

template <Lay lay, class Source>
void RotatedRows(const RotatedJob& job, Source src)
{
    const uint8_t* T = ImageServices::SaturationTable();
    const uint32_t a = uint32_t(job.color.a);
    const uint32_t r1 = uint32_t(job.color.r) + 1, g1 = uint32_t(job.color.g) + 1, b1 = uint32_t(job.color.b) + 1;
    const uint32_t kR = uint32_t(job.color.r) * a / 255u, kG = uint32_t(job.color.g) * a / 255u,
                   kB = uint32_t(job.color.b) * a / 255u;
    const size_t stride = job.sourceStride;

    const int32_t X0 = TruncToInt32(job.box.x);
    const int32_t Y0 = TruncToInt32(job.box.y);
    const int64_t L = TruncToInt32(job.box.width - 1.0);
    const int64_t SU = TruncToInt32(job.cos * 65536.0);
    const int64_t SV = TruncToInt32(job.sin * 65536.0);
    // The box lies inside the destination; the columns are checked once more
    // so that no rounding can ever carry a row past it.
    if (X0 < 0 || int64_t(X0) + L >= int64_t(job.destStride))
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
        U += first * SU;
        V += first * SV;
        uint32_t* d = job.dest + size_t(Y) * job.destStride + size_t(X0);
        for (int64_t i = first; i <= last; ++i, U += SU, V += SV) {
            const size_t at = job.sourceBase + size_t(V >> 16) * stride + size_t(U >> 16);
            const uint32_t p[4] = {src(at), src(at + 1), src(at + stride), src(at + stride + 1)};
            const uint32_t fu = (uint32_t(U) & 0xFFFEu) + 1u;
            const uint32_t fv = (uint32_t(V) & 0xFFFEu) + 1u;
            const uint32_t weight[4] = {((65536u - fu) * (65536u - fv)) >> 16, (fu * (65536u - fv)) >> 16,
                                        ((65536u - fu) * fv) >> 16, (fu * fv) >> 16};
            uint32_t ck[4];
            uint32_t A = 0;
            for (int k = 0; k < 4; ++k) {
                ck[k] = (weight[k] * (p[k] >> 24)) >> 16;
                if constexpr (lay == Lay::NormalTinted)
                    ck[k] = (ck[k] * a) >> 8;
                A += ck[k];
            }
            if (A == 0)
                continue;
            uint32_t sumR = 0, sumG = 0, sumB = 0;
            for (int k = 0; k < 4; ++k) {
                sumR += Ch(p[k], 16) * ck[k];
                sumG += Ch(p[k], 8) * ck[k];
                sumB += Ch(p[k], 0) * ck[k];
            }
            uint32_t& pixel = d[i];
            const uint32_t dp = pixel;
            if constexpr (lay == Lay::NormalWhite || lay == Lay::NormalTinted) {
                uint32_t SR, SG, SB;
                if constexpr (lay == Lay::NormalWhite) {
                    SR = sumR >> 8, SG = sumG >> 8, SB = sumB >> 8;
                } else {
                    SR = (sumR * r1) >> 16;
                    SG = ((sumG >> 8) * g1) >> 8;
                    SB = ((sumB >> 8) * b1) >> 8;
                }
                if (A > 250) {
                    pixel = 0xFF000000u | (SR << 16) | (SG << 8) | SB;
                } else {
                    const uint32_t da = dp >> 24;
                    const uint32_t D = 256u - (((256u - da) * (256u - A)) >> 8);
                    const uint32_t keep = 256u - A;
                    const uint32_t R = (((Ch(dp, 16) * da) >> 8) * keep + 256u * SR) / D;
                    const uint32_t G = (((Ch(dp, 8) * da) >> 8) * keep + 256u * SG) / D;
                    const uint32_t B = (((Ch(dp, 0) * da) >> 8) * keep + 256u * SB) / D;
                    pixel = ((D - 1u) << 24) | (R << 16) | (G << 8) | B;
                }
            } else {
                uint32_t addR, addG, addB;
                if constexpr (lay == Lay::AddWhite) {
                    addR = sumR >> 8, addG = sumG >> 8, addB = sumB >> 8;
                } else {
                    addR = ((sumR >> 8) * kR) >> 8;
                    addG = (sumG * kG) >> 16;
                    addB = (sumB * kB) >> 16;
                }
                pixel = (dp & 0xFF000000u) | (uint32_t(T[Ch(dp, 16) + addR]) << 16) |
                        (uint32_t(T[Ch(dp, 8) + addG]) << 8) | uint32_t(T[Ch(dp, 0) + addB]);
            }
        }
    }
}

} // namespace

void MemoryImage::BlitRotated(Image* source, float x, float y, const IntRect& sourceRect, const IntRect& clip,
                              const Color& color, int32_t drawMode, double angle, float centerX, float centerY)
{
    if (!source)
        return;
    source->drawn = true;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || !SourceRectInside(*src, sourceRect) || sourceRect.width >= kMaxRotatedSide ||
        sourceRect.height >= kMaxRotatedSide)
        return;
    RotatedJob job;
    const IntRect area = clip.Intersection(IntRect(0, 0, width, height));
    if (!ComputeRotatedBounds(x, y, sourceRect, area, angle, job.box, centerX, centerY))
        return;

    // The destination first: when it is the source in palette form, taking
    // its pixels gives the palette up, and the source is then read as pixels.
    job.dest = Pixels();
    if (!job.dest)
        return;
    const uint32_t* sourcePixels = nullptr;
    if (!(src->palette && src->paletteIndices)) {
        sourcePixels = src->Pixels();
        if (!sourcePixels)
            return;
    }
    job.destStride = size_t(width);
    job.destHeight = height;
    job.sourceStride = size_t(src->Width());
    job.sourceBase = size_t(sourceRect.y) * job.sourceStride + size_t(sourceRect.x);
    job.sourceW = sourceRect.width;
    job.sourceH = sourceRect.height;
    job.cos = std::cos(angle);
    job.sin = std::sin(angle);
    job.x = x;
    job.y = y;
    job.centerX = centerX;
    job.centerY = centerY;
    job.color = color.Clamped();

    const bool white = job.color == Color::White;
    auto run = [&](auto source) {
        if (drawMode == DRAWMODE_NORMAL && white)
            RotatedRows<Lay::NormalWhite>(job, source);
        else if (drawMode == DRAWMODE_NORMAL)
            RotatedRows<Lay::NormalTinted>(job, source);
        else if (white)
            RotatedRows<Lay::AddWhite>(job, source);
        else
            RotatedRows<Lay::AddTinted>(job, source);
    };
    if (sourcePixels)
        run(compose::DirectSource{sourcePixels});
    else
        run(compose::PaletteSource{src->palette.get(), src->paletteIndices.get()});
    NotifyBitsChanged();
}

} // namespace Vivra
