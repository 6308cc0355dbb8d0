// The memory image's blits: normal mode with its fast, white, grey and
// coloured paths, and additive mode with saturating sums. A source of 32-bit
// pixels goes through the row kernels (BlendRows.h); a palette source, or a
// picture blitted onto itself, pixel by pixel with the same rules.
#include "engine/images/BlendRows.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace Vivra {

namespace {

// What a blit draws, after the entry checks: the destination's pixels and
// the source rectangle cut to the destination.
struct BlitJob {
    MemoryImage* source = nullptr;
    uint32_t* dest = nullptr;
    size_t destStride = 0;
    size_t sourceStride = 0;
    int32_t x = 0;  // destination of the rectangle's top-left pixel
    int32_t y = 0;
    IntRect rect;   // inside the source; rect's size fits the destination at (x, y)
    const uint32_t* sourcePixels = nullptr;  // null in palette form
    const uint32_t* palette = nullptr;
    const uint8_t* indices = nullptr;

    size_t SourceIndex(int32_t row) const
    {
        return size_t(rect.y + row) * sourceStride + size_t(rect.x);
    }
    uint32_t* DestRow(int32_t row) const { return dest + size_t(y + row) * destStride + size_t(x); }
};

// Marks the source drawn, then checks everything once: a memory image as
// source, a source rectangle inside it, a destination that keeps part of the
// rectangle, and pixels on both sides. False: nothing to draw, no notice.
bool PrepareBlit(MemoryImage& dest, Image* source, int32_t x, int32_t y, const IntRect& sourceRect, BlitJob& job)
{
    if (!source)
        return false;
    source->drawn = true;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || !SourceRectInside(*src, sourceRect))
        return false;
    const IntRect cut =
        IntRect(x, y, sourceRect.width, sourceRect.height).Intersection(IntRect(0, 0, dest.Width(), dest.Height()));
    if (cut.width <= 0 || cut.height <= 0)
        return false;

    // The destination first: when it is the source in palette form, taking
    // its pixels gives the palette up, and the source is then read as pixels.
    job.dest = dest.Pixels();
    if (!job.dest)
        return false;
    if (src->palette && src->paletteIndices) {
        job.palette = src->palette.get();
        job.indices = src->paletteIndices.get();
    } else {
        job.sourcePixels = src->Pixels();
        if (!job.sourcePixels)
            return false;
    }
    job.source = src;
    job.destStride = size_t(dest.Width());
    job.sourceStride = size_t(src->Width());
    job.x = cut.x;
    job.y = cut.y;
    job.rect = IntRect(int32_t(sourceRect.x + (int64_t(cut.x) - x)), int32_t(sourceRect.y + (int64_t(cut.y) - y)),
                       cut.width, cut.height);
    return true;
}

template <class Visit>
void WithSource(const BlitJob& job, Visit visit)
{
    if (job.sourcePixels)
        visit(compose::DirectSource{job.sourcePixels});
    else
        visit(compose::PaletteSource{job.palette, job.indices});
}

// Opaque destination, white colour: the source's run-length table says for
// each run whether to copy, skip or blend it.
template <class Source>
void FastRows(const BlitJob& job, Source src, const uint8_t* runs)
{
    const int32_t w = job.rect.width;
    for (int32_t row = 0; row < job.rect.height; ++row) {
        const size_t s0 = job.SourceIndex(row);
        uint32_t* d = job.DestRow(row);
        int32_t pos = 0;
        while (pos < w) {
            const int32_t n = std::min<int32_t>(std::max<int32_t>(runs[s0 + size_t(pos)], 1), w - pos);
            const uint32_t sa = src(s0 + size_t(pos)) >> 24;
            if (sa == 255) {
                if constexpr (std::is_same_v<Source, compose::DirectSource>) {
                    // memmove: a picture may be blitted onto itself.
                    std::memmove(d + pos, src.pixels + s0 + size_t(pos), size_t(n) * sizeof(uint32_t));
                } else {
                    for (int32_t i = pos; i < pos + n; ++i)
                        d[i] = src(s0 + size_t(i));
                }
            } else if (sa != 0) {
                for (int32_t i = pos; i < pos + n; ++i) {
                    const uint32_t s = src(s0 + size_t(i));
                    d[i] = compose::BlendWhite(d[i], s, s >> 24, 255u);
                }
            }
            pos += n;
        }
    }
}

// The other normal and additive paths pixel by pixel, for sources the row
// kernels do not take.
template <blend::TintForm form, class Source>
void BlendRows(const BlitJob& job, Source src, const blend::Tint& c)
{
    for (int32_t row = 0; row < job.rect.height; ++row) {
        const size_t s0 = job.SourceIndex(row);
        uint32_t* d = job.DestRow(row);
        for (int32_t i = 0; i < job.rect.width; ++i)
            blend::BlendPixel<form>(d[i], src(s0 + size_t(i)), c);
    }
}

template <class Source>
void AddRows(const BlitJob& job, Source src, blend::Add form, const blend::AddTint& k)
{
    for (int32_t row = 0; row < job.rect.height; ++row) {
        const size_t s0 = job.SourceIndex(row);
        uint32_t* d = job.DestRow(row);
        for (int32_t i = 0; i < job.rect.width; ++i)
            d[i] = blend::AddPixel(d[i], src(s0 + size_t(i)), form, k);
    }
}

// A source of 32-bit pixels that is not the destination goes through the
// row kernels; a palette source, or a picture blitted onto itself, pixel
// by pixel.
bool RowKernelsTake(const BlitJob& job)
{
    return job.sourcePixels && job.sourcePixels != job.dest;
}

template <class Row>
void KernelRows(const BlitJob& job, Row row)
{
    for (int32_t r = 0; r < job.rect.height; ++r)
        row(job.DestRow(r), job.sourcePixels + job.SourceIndex(r), size_t(job.rect.width));
}

} // namespace

void MemoryImage::Blit(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color,
                       int32_t drawMode)
{
    if (drawMode == DRAWMODE_NORMAL)
        NormalBlit(source, x, y, sourceRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveBlit(source, x, y, sourceRect, color);
}

void MemoryImage::BlitAt(Image* source, float x, float y, const IntRect& sourceRect, const IntRect& clip,
                         const Color& color, int32_t drawMode)
{
    if (!source)
        return;
    source->drawn = true;
    BlitRotated(source, x, y, sourceRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::NormalBlit(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color)
{
    BlitJob job;
    if (!PrepareBlit(*this, source, x, y, sourceRect, job))
        return;
    const Color c = color.Clamped();
    const bool white = c == Color::White;
    const bool kernels = RowKernelsTake(job);
    const blend::Tint tint{uint32_t(c.r), uint32_t(c.g), uint32_t(c.b), uint32_t(c.a)};
    if (white && !hasTranslucent && !hasTransparent) {
        if (kernels) {
            KernelRows(job, blend::FastRow<blend::Active>);
        } else {
            const uint8_t* runs = job.source->RunLengthAlphaTable();
            WithSource(job, [&](auto src) { FastRows(job, src, runs); });
        }
    } else if (white) {
        if (kernels)
            KernelRows(job, blend::WhiteRow<blend::Fastest>);
        else
            WithSource(job, [&](auto src) { BlendRows<blend::TintForm::White>(job, src, tint); });
    } else if (c.r == c.g && c.g == c.b) {
        if (kernels)
            KernelRows(job, [&](uint32_t* d, const uint32_t* s, size_t n) { blend::GreyRow<blend::Fastest>(d, s, n, tint); });
        else
            WithSource(job, [&](auto src) { BlendRows<blend::TintForm::Grey>(job, src, tint); });
    } else {
        if (kernels)
            KernelRows(job,
                       [&](uint32_t* d, const uint32_t* s, size_t n) { blend::ColouredRow<blend::Fastest>(d, s, n, tint); });
        else
            WithSource(job, [&](auto src) { BlendRows<blend::TintForm::Coloured>(job, src, tint); });
    }
    NotifyBitsChanged();
}

void MemoryImage::AdditiveBlit(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color)
{
    BlitJob job;
    if (!PrepareBlit(*this, source, x, y, sourceRect, job))
        return;
    const Color c = color.Clamped();
    const bool white = c == Color::White;
    const bool translucent = job.source->hasTranslucent;
    const blend::Add form = white ? (translucent ? blend::Add::WhiteTranslucent : blend::Add::White)
                                  : (translucent ? blend::Add::TintedTranslucent : blend::Add::Tinted);
    const blend::AddTint k{uint32_t(c.r * c.a / 255), uint32_t(c.g * c.a / 255), uint32_t(c.b * c.a / 255)};
    if (RowKernelsTake(job))
        KernelRows(job, [&](uint32_t* d, const uint32_t* s, size_t n) { blend::AddRow<blend::Active>(d, s, n, form, k); });
    else
        WithSource(job, [&](auto src) { AddRows(job, src, form, k); });
    NotifyBitsChanged();
}

} // namespace Vivra
