// The memory image's blits: normal mode with its fast, white, grey and
// coloured paths, and additive mode through the saturation table. The
// source may be in palette form or hold 32-bit pixels; the row loops are
// instantiated for each.
#include "engine/images/Compose.h"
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

inline uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFFu; }

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

using compose::BlendWhite;

inline uint32_t BlendGrey(uint32_t d, uint32_t s, uint32_t w, uint32_t k, uint32_t alpha)
{
    const uint32_t inv = 256u - w;
    const uint32_t r = (((Channel(s, 16) * k) >> 8) * w + Channel(d, 16) * inv) >> 8;
    const uint32_t g = (((Channel(s, 8) * w * k) >> 8) + Channel(d, 8) * inv) >> 8;
    const uint32_t b = ((((Channel(s, 0) * k) >> 8) * w) >> 8) + ((Channel(d, 0) * inv) >> 8);
    return Pack(alpha, r, g, b);
}

inline uint32_t BlendColoured(uint32_t d, uint32_t s, uint32_t w, const Color& c, uint32_t alpha)
{
    const uint32_t inv = 256u - w;
    const uint32_t r = (Channel(s, 16) * w * uint32_t(c.r) + 256u * Channel(d, 16) * inv) >> 16;
    const uint32_t g = (((Channel(s, 8) * w * uint32_t(c.g)) >> 8) + Channel(d, 8) * inv) >> 8;
    const uint32_t b = ((Channel(s, 0) * w * uint32_t(c.b)) >> 16) + ((Channel(d, 0) * inv) >> 8);
    return Pack(alpha, r, g, b);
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
                    d[i] = BlendWhite(d[i], s, s >> 24, 255u);
                }
            }
            pos += n;
        }
    }
}

enum class Tint { White, Grey, Coloured };

template <Tint tint, class Source>
void BlendRows(const BlitJob& job, Source src, const Color& c)
{
    const uint32_t a = uint32_t(c.a);
    for (int32_t row = 0; row < job.rect.height; ++row) {
        const size_t s0 = job.SourceIndex(row);
        uint32_t* d = job.DestRow(row);
        for (int32_t i = 0; i < job.rect.width; ++i) {
            const uint32_t s = src(s0 + size_t(i));
            const uint32_t sa = s >> 24;
            const uint32_t e = tint == Tint::White ? sa : sa * a / 255u;
            if (e == 0)
                continue;
            const compose::Weight k = compose::WeightOver(d[i] >> 24, e);
            if constexpr (tint == Tint::White)
                d[i] = BlendWhite(d[i], s, k.weight, k.alpha);
            else if constexpr (tint == Tint::Grey)
                d[i] = BlendGrey(d[i], s, k.weight, uint32_t(c.r), k.alpha);
            else
                d[i] = BlendColoured(d[i], s, k.weight, c, k.alpha);
        }
    }
}

// The four additive variants: white or tinted colour, source with or
// without translucent pixels (by its flag). The destination keeps its alpha.
enum class Add { White, WhiteTranslucent, Tinted, TintedTranslucent };

template <Add variant, class Source>
void AddRows(const BlitJob& job, Source src, const Color& c)
{
    const uint8_t* T = ImageServices::SaturationTable();
    const uint32_t kr = uint32_t(c.r * c.a / 255), kg = uint32_t(c.g * c.a / 255), kb = uint32_t(c.b * c.a / 255);
    for (int32_t row = 0; row < job.rect.height; ++row) {
        const size_t s0 = job.SourceIndex(row);
        uint32_t* d = job.DestRow(row);
        for (int32_t i = 0; i < job.rect.width; ++i) {
            const uint32_t s = src(s0 + size_t(i));
            const uint32_t sa = s >> 24;
            const uint32_t sr = Channel(s, 16), sg = Channel(s, 8), sb = Channel(s, 0);
            uint32_t ar, ag, ab;  // what each channel adds
            if constexpr (variant == Add::White) {
                ar = sr, ag = sg, ab = sb;
            } else if constexpr (variant == Add::WhiteTranslucent) {
                ar = (sr * sa) >> 8, ag = (sg * sa) >> 8, ab = (sb * sa) >> 8;
            } else if constexpr (variant == Add::Tinted) {
                ar = (sr * kr) >> 8, ag = (sg * kg) >> 8, ab = (sb * kb) >> 8;
            } else {
                ar = (sr * kr * sa) >> 16, ag = (sg * kg * sa) >> 16, ab = (((sb * kb) >> 8) * sa) >> 8;
            }
            const uint32_t p = d[i];
            d[i] = (p & 0xFF000000u) | (uint32_t(T[Channel(p, 16) + ar]) << 16) |
                   (uint32_t(T[Channel(p, 8) + ag]) << 8) | uint32_t(T[Channel(p, 0) + ab]);
        }
    }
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
    if (white && !hasTranslucent && !hasTransparent) {
        const uint8_t* runs = job.source->RunLengthAlphaTable();
        WithSource(job, [&](auto src) { FastRows(job, src, runs); });
    } else if (white) {
        WithSource(job, [&](auto src) { BlendRows<Tint::White>(job, src, c); });
    } else if (c.r == c.g && c.g == c.b) {
        WithSource(job, [&](auto src) { BlendRows<Tint::Grey>(job, src, c); });
    } else {
        WithSource(job, [&](auto src) { BlendRows<Tint::Coloured>(job, src, c); });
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
    WithSource(job, [&](auto src) {
        if (white && !translucent)
            AddRows<Add::White>(job, src, c);
        else if (white)
            AddRows<Add::WhiteTranslucent>(job, src, c);
        else if (!translucent)
            AddRows<Add::Tinted>(job, src, c);
        else
            AddRows<Add::TintedTranslucent>(job, src, c);
    });
    NotifyBitsChanged();
}

} // namespace Vivra
