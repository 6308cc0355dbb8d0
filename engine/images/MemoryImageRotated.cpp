// The memory image's rotated blit: the bounding box of the turned source
// rectangle, the columns of each row whose samples stay inside the source,
// and a bilinear sample per pixel in 16.16 fixed point, laid on in normal or
// additive mode.
#include "engine/graphics/Truncate.h"
#include "engine/images/BlitHelpers.h"
#include "engine/images/Compose.h"
#include "engine/images/MemoryImage.h"
#include "engine/images/RotatedWalk.h"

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

enum class Lay { NormalWhite, NormalTinted, AddWhite, AddTinted };

struct RotatedTarget {
    uint32_t* dest = nullptr;
    size_t stride = 0;
    Color color;
};

inline uint32_t Ch(uint32_t p, int shift) { return (p >> shift) & 0xFFu; }

template <Lay lay, class Source>
void RotatedRows(const walk::RotatedJob& job, const RotatedTarget& target, Source src)
{
    const uint8_t* T = ImageServices::SaturationTable();
    const Color color = target.color;
    const uint32_t a = uint32_t(color.a);
    const uint32_t r1 = uint32_t(color.r) + 1, g1 = uint32_t(color.g) + 1, b1 = uint32_t(color.b) + 1;
    const uint32_t kR = uint32_t(color.r) * a / 255u, kG = uint32_t(color.g) * a / 255u,
                   kB = uint32_t(color.b) * a / 255u;
    uint32_t* const dest = target.dest;
    const size_t stride = target.stride;
    // By value: nothing the pixel works with is read back through a pointer.
    walk::RotatedRows(job, src, [=](int64_t row, int64_t column, const walk::Taps& t) {
        const uint32_t A = t.coverage;
        if (A == 0)
            return;
        // Tap by tap, not in a loop over an array: the taps stay in registers.
        const uint32_t sumR = Ch(t.p[0], 16) * t.w[0] + Ch(t.p[1], 16) * t.w[1] + Ch(t.p[2], 16) * t.w[2] +
                              Ch(t.p[3], 16) * t.w[3];
        const uint32_t sumG =
            Ch(t.p[0], 8) * t.w[0] + Ch(t.p[1], 8) * t.w[1] + Ch(t.p[2], 8) * t.w[2] + Ch(t.p[3], 8) * t.w[3];
        const uint32_t sumB =
            Ch(t.p[0], 0) * t.w[0] + Ch(t.p[1], 0) * t.w[1] + Ch(t.p[2], 0) * t.w[2] + Ch(t.p[3], 0) * t.w[3];
        uint32_t& pixel = dest[size_t(row) * stride + size_t(column)];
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
                // Covered: what was under does not show, so it is not read.
                pixel = 0xFF000000u | (SR << 16) | (SG << 8) | SB;
            } else {
                const uint32_t dp = pixel;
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
            const uint32_t dp = pixel;
            pixel = (dp & 0xFF000000u) | (uint32_t(T[Ch(dp, 16) + addR]) << 16) |
                    (uint32_t(T[Ch(dp, 8) + addG]) << 8) | uint32_t(T[Ch(dp, 0) + addB]);
        }
    });
}

} // namespace

MemoryImage* BeginRotated(Image* source, const IntRect& sourceRect, const Image& target, const IntRect& clip,
                          float x, float y, double angle, float centerX, float centerY, walk::RotatedJob& job)
{
    if (!source)
        return nullptr;
    source->drawn = true;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || !SourceRectInside(*src, sourceRect) || sourceRect.width >= kMaxRotatedSide ||
        sourceRect.height >= kMaxRotatedSide)
        return nullptr;
    const IntRect area = clip.Intersection(IntRect(0, 0, target.Width(), target.Height()));
    if (!ComputeRotatedBounds(x, y, sourceRect, area, angle, job.box, centerX, centerY))
        return nullptr;
    job.destWidth = target.Width();
    job.destHeight = target.Height();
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
    return src;
}

void MemoryImage::BlitRotated(Image* source, float x, float y, const IntRect& sourceRect, const IntRect& clip,
                              const Color& color, int32_t drawMode, double angle, float centerX, float centerY)
{
    walk::RotatedJob job;
    auto* src = BeginRotated(source, sourceRect, *this, clip, x, y, angle, centerX, centerY, job);
    if (!src)
        return;
    RotatedTarget target;

    // The destination first: when it is the source in palette form, taking
    // its pixels gives the palette up, and the source is then read as pixels.
    target.dest = Pixels();
    if (!target.dest)
        return;
    const uint32_t* sourcePixels = nullptr;
    if (!SourcePixels(*src, sourcePixels))
        return;
    target.stride = size_t(width);
    target.color = color.Clamped();
    const bool white = target.color == Color::White;
    job.scaleByAlpha = drawMode == DRAWMODE_NORMAL && !white;
    job.alpha = uint32_t(target.color.a);
    job.sourceIsDest = src == this;
    auto run = [&](auto source) {
        if (drawMode == DRAWMODE_NORMAL && white)
            RotatedRows<Lay::NormalWhite>(job, target, source);
        else if (drawMode == DRAWMODE_NORMAL)
            RotatedRows<Lay::NormalTinted>(job, target, source);
        else if (white)
            RotatedRows<Lay::AddWhite>(job, target, source);
        else
            RotatedRows<Lay::AddTinted>(job, target, source);
    };
    if (sourcePixels)
        run(compose::DirectSource{sourcePixels});
    else
        run(compose::PaletteSource{src->palette.get(), src->paletteIndices.get()});
    NotifyBitsChanged();
}

} // namespace Vivra
