// The surface image's blits into its locked surface: the normal blit (the
// volatile per-pixel path, DirectDraw's blit or the native-table copy, and
// the run-length blend), the additive and multiply blits, and the mirrored
// normal and additive blits. Sources are read through their native tables,
// which hold each colour premultiplied and packed in the display's layout.
#include "engine/display/DDInterface.h"
#include "engine/images/DDImage.h"
#include "engine/images/NativeRows.h"
#include "engine/images/SurfaceBlit.h"

#include <algorithm>

namespace Vivra {

namespace surface {

bool NativeTableOf(MemoryImage& source, const PixelFormat& format, NativeSource& out)
{
    const uint32_t* table = source.NativeAlphaTable(format);
    if (table && source.NativeFormat() != format) {
        // Built for another layout (a display since remade): rebuilt from
        // the picture, never read in the wrong layout.
        source.MemoryImage::DropNativeData();
        table = source.NativeAlphaTable(format);
    }
    if (!table)
        return false;
    out.table = table;
    out.indices = nullptr;
    if (source.NativeFromPalette()) {
        out.indices = source.paletteIndices.get();
        if (!out.indices)
            return false;
    }
    return true;
}

bool BlitPlace::Prepare(MemoryImage& source, const IntRect& sourceRect, int32_t destX, int32_t destY,
                        int32_t destWidth, int32_t destHeight)
{
    if (!SourceRectInside(source, sourceRect) || destX < 0 || destY < 0 ||
        int64_t(destX) + sourceRect.width > destWidth || int64_t(destY) + sourceRect.height > destHeight)
        return false;
    x = destX;
    y = destY;
    from = sourceRect;
    sourceStride = size_t(source.Width());
    return true;
}

} // namespace surface

namespace {

using surface::BlitPlace;
using surface::NativeSource;
using surface::Policy;
using surface::Target;
using surface::WithPixelType;
using surface::Tint;

// The destination column of source column i: left to right, or mirrored.
template <bool mirrored>
inline int32_t Column(const BlitPlace& place, int32_t i)
{
    return mirrored ? place.x + place.from.width - 1 - i : place.x + i;
}

// The 32-bit rows (NativeRows.h) of a blit onto the red-green-blue layout:
// draw(destination row, entries, count) for each row of place. A source
// whose native table does not exist yet has it made here, each row drawn
// as soon as its entries are made, while they are still in the cache. False
// when the rows do not serve (another layout, a palette source, no table):
// nothing was drawn.
template <class DrawRow>
bool DrawRows(MemoryImage& source, const PixelFormat& format, const Target& t, const BlitPlace& place,
              DrawRow draw)
{
    if (t.policy != surface::Policy::Rgb32)
        return false;
    const auto drawRow = [&](int32_t row, const uint32_t* entries) {
        draw(t.Row<uint32_t>(place.y + row) + place.x, entries, size_t(place.from.width));
    };
    if (!source.nativeAlphaTable && !source.palette) {
        source.NativeAlphaTableByRow(format, [&](int32_t y, const uint32_t* entries) {
            if (y >= place.from.y && y - place.from.y < place.from.height)
                drawRow(y - place.from.y, entries + place.from.x);
        });
        return true;
    }
    NativeSource native;
    if (!surface::NativeTableOf(source, format, native) || native.indices)
        return false;
    for (int32_t row = 0; row < place.from.height; ++row)
        drawRow(row, native.table + place.SourceIndex(row));
    return true;
}

// The white normal blit onto the red-green-blue layout of a picture that
// has 32-bit pixels and no native table yet: the table is made row by row,
// each row the blit draws made and drawn in one pass, without reading its
// entries back. False when it does not serve: nothing was drawn.
bool FirstOverRows(MemoryImage& source, const PixelFormat& format, const Target& t, const BlitPlace& place)
{
    if (t.policy != surface::Policy::Rgb32 || source.nativeAlphaTable || source.palette)
        return false;
    const size_t x0 = size_t(place.from.x), w = size_t(place.from.width), stride = place.sourceStride;
    return source.MakeNative32Table(format, [&](int32_t y, const uint32_t* px, uint32_t* row) {
        const int32_t r = y - place.from.y;
        if (r < 0 || r >= place.from.height) {
            blend::NativeEntryRow<blend::Active>(row, px, stride);
            return;
        }
        blend::NativeEntryRow<blend::Active>(row, px, x0);
        blend::NativeEntryOverRow<blend::Active>(row + x0, px + x0, t.Row<uint32_t>(place.y + r) + place.x, w);
        blend::NativeEntryRow<blend::Active>(row + x0 + w, px + x0 + w, stride - x0 - w);
    }) != nullptr;
}

// The copy of a picture without translucent pixels onto the red-green-blue
// layout, straight from its pixels while it has no native table: there
// each entry is its pixel (a channel c × 256 >> 8 is c, the alpha is kept,
// and a transparent pixel's entry is 0 as its top byte is), so a first
// blit makes no table and costs what the next ones do. Only where the
// transparency analysis is the picture's own, not hints a caller forced.
template <class CopyRow>
bool CopyFromPixels(MemoryImage& source, const PixelFormat& format, const Target& t, const BlitPlace& place,
                    CopyRow copy)
{
    if (t.policy != surface::Policy::Rgb32 || !blend::IsNative32(format) || source.hintsForced ||
        source.bitsChanged || source.hasTranslucent || source.nativeAlphaTable || source.palette || !source.pixels)
        return false;
    const uint32_t* px = source.pixels.get();
    for (int32_t row = 0; row < place.from.height; ++row)
        copy(t.Row<uint32_t>(place.y + row) + place.x, px + place.SourceIndex(row), size_t(place.from.width));
    return true;
}

// The run-length blend: per row the source's alpha runs are copied (or
// coloured), skipped, or blended pixel by pixel with their own alpha.
template <class P, bool mirrored, class Form>
void BlendRuns(const Target& t, const BlitPlace& place, NativeSource native, const uint8_t* runs, const Form& form)
{
    const int32_t w = place.from.width;
    for (int32_t row = 0; row < place.from.height; ++row) {
        const size_t s0 = place.SourceIndex(row);
        P* d = t.Row<P>(place.y + row);
        int32_t pos = 0;
        while (pos < w) {
            const int32_t run = std::min<int32_t>(std::max<int32_t>(runs[s0 + size_t(pos)], 1), w - pos);
            const uint32_t alpha = native(s0 + size_t(pos)) >> 24;
            if (alpha == 255) {
                for (int32_t i = pos; i < pos + run; ++i) {
                    P& pixel = d[Column<mirrored>(place, i)];
                    pixel = P(form.Opaque(pixel, native(s0 + size_t(i))));
                }
            } else if (alpha != 0) {
                for (int32_t i = pos; i < pos + run; ++i) {
                    P& pixel = d[Column<mirrored>(place, i)];
                    const uint32_t n = native(s0 + size_t(i));
                    pixel = P(form.Translucent(pixel, n, n >> 24));
                }
            }
            pos += run;
        }
    }
}

// Runs of the additive run-length table: those whose native colour is 0
// are skipped, the others go through op pixel by pixel.
template <class P, bool mirrored, class Op>
void NonBlackRuns(const Target& t, const BlitPlace& place, NativeSource native, const uint8_t* runs, Op op)
{
    const int32_t w = place.from.width;
    for (int32_t row = 0; row < place.from.height; ++row) {
        const size_t s0 = place.SourceIndex(row);
        P* d = t.Row<P>(place.y + row);
        int32_t pos = 0;
        while (pos < w) {
            const int32_t run = std::min<int32_t>(std::max<int32_t>(runs[s0 + size_t(pos)], 1), w - pos);
            if ((native(s0 + size_t(pos)) & 0xFFFFFFu) != 0) {
                for (int32_t i = pos; i < pos + run; ++i) {
                    P& pixel = d[Column<mirrored>(place, i)];
                    pixel = P(op(pixel, native(s0 + size_t(i))));
                }
            }
            pos += run;
        }
    }
}

// White colour: opaque runs are the native entries themselves; translucent
// pixels keep (256 − alpha) of the destination and add the entry.
struct WhiteForm {
    const Target& t;
    uint32_t Opaque(uint32_t, uint32_t n) const { return n; }
    uint32_t Translucent(uint32_t d, uint32_t n, uint32_t alpha) const
    {
        const uint32_t inv = 256u - alpha;
        if (t.bitCount == 32)
            return blend::Keep32(d, inv) + n;
        if (t.policy == Policy::Rgb565 || t.policy == Policy::Rgb555) {
            const uint32_t k = t.policy == Policy::Rgb565 ? surface::kSpread565 : surface::kSpread555;
            return surface::Fold(((surface::Spread(d, k) * (inv >> 3)) >> 5) & k) + n;
        }
        uint32_t out = 0;
        for (const surface::Channel& c : t.ch)
            out += (((d & c.mask) * inv) >> 8) & c.mask;
        return out + n;
    }
};

// Any other colour: c'_M scales each channel of the entry, a = alpha × ca
// / 255 the blend; grey on 5-6-5 and 5-5-5 in the spread form, red and blue
// together at 32 bits in red-green-blue order.
struct ColourForm {
    const Target& t;
    Tint tint;
    uint32_t ca;
    bool spread;  // grey on 5-6-5 or 5-5-5
    uint32_t k;   // the spread mask
    uint32_t grey;  // c' >> 3

    ColourForm(const Target& target, const Color& color)
        : t(target), tint(surface::TintOf(color)), ca(uint32_t(color.a))
    {
        const bool isGrey = tint.c[0] == tint.c[1] && tint.c[1] == tint.c[2];
        spread = isGrey && (t.policy == Policy::Rgb565 || t.policy == Policy::Rgb555);
        k = t.policy == Policy::Rgb555 ? surface::kSpread555 : surface::kSpread565;
        grey = tint.c[0] >> 3;
    }
    uint32_t Opaque(uint32_t d, uint32_t n) const
    {
        if (ca != 255)
            return Translucent(d, n, 255);
        if (spread)
            return surface::Fold(((surface::SpreadNative(n, k) * grey) >> 5) & k);
        if (t.policy == Policy::Rgb32)
            return blend::Tinted32(n, tint.c);
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c)
            out += (((n & t.ch[c].mask) * tint.c[c]) >> 8) & t.ch[c].mask;
        return out;
    }
    uint32_t Translucent(uint32_t d, uint32_t n, uint32_t alpha) const
    {
        const uint32_t inv = 256u - alpha * ca / 255u;
        if (spread)
            return surface::Fold(
                ((surface::SpreadNative(n, k) * grey + surface::Spread(d, k) * (inv >> 3)) >> 5) & k);
        if (t.policy == Policy::Rgb32)
            return blend::TintOver32(d, n, inv, tint.c);
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t m = t.ch[c].mask;
            out += (((d & m) * inv + (n & m) * tint.c[c]) >> 8) & m;
        }
        return out;
    }
};

// The volatile path: 32-bit source pixels laid on with their own alpha,
// without any cache.
template <class P, class Source>
void VolatileRows(const Target& t, const BlitPlace& place, Source src)
{
    const bool fast565 = t.policy == Policy::Rgb565 && t.rgbOrder;
    const bool fast555 = t.policy == Policy::Rgb555 && t.rgbOrder;
    for (int32_t row = 0; row < place.from.height; ++row) {
        const size_t s0 = place.SourceIndex(row);
        P* d = t.Row<P>(place.y + row) + place.x;
        for (int32_t i = 0; i < place.from.width; ++i) {
            const uint32_t s = src(s0 + size_t(i));
            const uint32_t sa = s >> 24;
            const uint32_t dp = d[i];
            uint32_t out = 0;
            if constexpr (sizeof(P) == 2) {
                if (fast565 || fast555) {
                    const uint32_t k = fast565 ? surface::kSpread565 : surface::kSpread555;
                    const uint32_t S = fast565 ? ((s & 0xFC00u) << 11) + ((s >> 3) & 0x1Fu) + ((s >> 8) & 0xF800u)
                                               : ((s >> 3) & 0x1Fu) + ((s >> 9) & 0x7C00u) + ((s & 0xF800u) << 10);
                    const uint32_t D = surface::Spread(dp, k);
                    // Unsigned wrap-around: S − D may "go negative".
                    out = surface::Fold(((((S - D) * (s >> 27)) >> 5) + D) & k);
                } else {
                    for (int c = 0; c < 3; ++c) {
                        const uint32_t m = t.ch[c].mask;
                        const uint32_t v = (s >> (16 - 8 * c)) & 0xFFu;
                        out += (((dp & m) * (256u - sa) + ((v * sa * m) >> 8) + (m >> 1)) >> 8) & m;
                    }
                }
            } else if (t.policy == Policy::Rgb32) {
                const uint32_t rb = ((((s & 0xFF00FFu) - (dp & 0xFF00FFu)) * sa) >> 8) + (dp & 0xFF00FFu);
                const uint32_t g = ((((s & 0xFF00u) - (dp & 0xFF00u)) * sa) >> 8) + (dp & 0xFF00u);
                out = (rb & 0xFF00FFu) | (g & 0xFF00u);
            } else {
                for (int c = 0; c < 3; ++c) {
                    const uint32_t m = t.ch[c].mask;
                    const uint32_t v = (s >> (16 - 8 * c)) & 0xFFu;
                    out += (((dp & m) * (256u - sa) + ((v * sa) >> 8) * m + (m >> 1)) >> 8) & m;
                }
            }
            d[i] = P(out);
        }
    }
}

// The normal blit's paths after the shortcut, for a plain or mirrored
// destination. Returns without drawing when the surface cannot be drawn.
template <bool mirrored>
void BlendBlit(DDImage& image, MemoryImage& source, const BlitPlace& place, const Color& color)
{
    const PixelFormat& format = image.display->pixelFormat;
    SurfaceLock lock(image);
    Target t;
    if (!surface::Begin(image, lock, t))
        return;
    // Each entry's own alpha classes it: the rows need no run-length table.
    if (!mirrored && color == Color::White && FirstOverRows(source, format, t, place))
        return;
    if (!mirrored && color == Color::White &&
        DrawRows(source, format, t, place, [](uint32_t* d, const uint32_t* n, size_t count) {
            blend::NativeOverRow<blend::Active>(d, n, count);
        }))
        return;
    const surface::Tint tint = surface::TintOf(color);
    const uint32_t ca = uint32_t(color.a);
    if (!mirrored && color != Color::White &&
        DrawRows(source, format, t, place, [&](uint32_t* d, const uint32_t* n, size_t count) {
            blend::NativeTintRow<blend::Active>(d, n, count, tint.c, ca);
        }))
        return;
    NativeSource native;
    if (!surface::NativeTableOf(source, format, native))
        return;
    const uint8_t* runs = source.RunLengthAlphaTable();
    WithPixelType(t, [&](auto* type) {
        using P = std::remove_pointer_t<decltype(type)>;
        if (color == Color::White)
            BlendRuns<P, mirrored>(t, place, native, runs, WhiteForm{t});
        else
            BlendRuns<P, mirrored>(t, place, native, runs, ColourForm(t, color));
    });
}

enum class Combine { Add, Multiply };

template <Combine combine, bool mirrored>
void CombineBlit(DDImage& image, MemoryImage& source, const BlitPlace& place, const Color& color)
{
    const PixelFormat& format = image.display->pixelFormat;
    SurfaceLock lock(image);
    Target t;
    if (!surface::Begin(image, lock, t))
        return;
    const Tint tint = surface::TintOf(color);
    const bool white = color == Color::White;
    if (combine == Combine::Add && !mirrored &&
        DrawRows(source, format, t, place, [&](uint32_t* d, const uint32_t* n, size_t count) {
            blend::NativeAddRow<blend::Active>(d, n, count, white ? nullptr : tint.c);
        }))
        return;
    NativeSource native;
    if (!surface::NativeTableOf(source, format, native))
        return;
    const uint8_t* runs = source.RunLengthAdditiveTable(image.display->pixelFormat);
    WithPixelType(t, [&](auto* type) {
        using P = std::remove_pointer_t<decltype(type)>;
        if constexpr (combine == Combine::Multiply) {
            // The colour is not applied.
            NonBlackRuns<P, mirrored>(t, place, native, runs, [&](uint32_t d, uint32_t n) {
                uint32_t out = 0;
                for (const surface::Channel& c : t.ch)
                    out |= ((c.Value(d) * c.Value(n)) >> c.bits) << c.shift;
                return out;
            });
        } else if (white) {
            NonBlackRuns<P, mirrored>(t, place, native, runs,
                                      [&](uint32_t d, uint32_t n) { return surface::AddNative<true>(t, d, n, tint); });
        } else {
            NonBlackRuns<P, mirrored>(t, place, native, runs,
                                      [&](uint32_t d, uint32_t n) { return surface::AddNative<false>(t, d, n, tint); });
        }
    });
}

// Marks the source drawn; its memory image when it is one and the blit
// lands wholly inside the destination, else null.
MemoryImage* BlitSource(Image* source, const IntRect& sourceRect, int32_t x, int32_t y, const DDImage& dest,
                        BlitPlace& place)
{
    if (!source)
        return nullptr;
    source->drawn = true;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || !place.Prepare(*src, sourceRect, x, y, dest.Width(), dest.Height()))
        return nullptr;
    return src;
}

} // namespace

void DDImage::SurfaceBlit(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color)
{
    BlitPlace place;
    MemoryImage* src = BlitSource(source, sourceRect, x, y, *this, place);
    if (!src)
        return;
    const Color c = color.Clamped();
    const bool white = c == Color::White;
    src->CommitPixels();
    auto* surfaceSource = dynamic_cast<DDImage*>(source);
    const bool sourceHasSurface = surfaceSource && surfaceSource->surface;

    if (src->isVolatile && !sourceHasSurface && !displayTarget && white) {
        const uint32_t* pixelsOf = nullptr;
        if (!SourcePixels(*src, pixelsOf))
            return;
        GetSurface();
        SurfaceLock lock(*this);
        Target t;
        if (!surface::Begin(*this, lock, t))
            return;
        WithPixelType(t, [&](auto* type) {
            using P = std::remove_pointer_t<decltype(type)>;
            if (pixelsOf)
                VolatileRows<P>(t, place, compose::DirectSource{pixelsOf});
            else
                VolatileRows<P>(t, place, compose::PaletteSource{src->palette.get(), src->paletteIndices.get()});
        });
        return;
    }

    if (!src->hasTranslucent && white) {
        // DirectDraw copies surface to surface, except from video memory
        // into system memory. A refused blit takes the copy below.
        if (sourceHasSurface && !(!videoMemory && surfaceSource->videoMemory) && GetSurface()) {
            const platform::RECT to{x, y, x + sourceRect.width, y + sourceRect.height};
            const platform::RECT from{sourceRect.x, sourceRect.y, sourceRect.x + sourceRect.width,
                                      sourceRect.y + sourceRect.height};
            if (HardwareBlit(*surfaceSource, to, from) != HardwareBlitResult::BlitFailed)
                return;
        }
        if (displayTarget)
            return;
        const bool keyed = src->hasTransparent;
        GetSurface();
        SurfaceLock lock(*this);
        Target t;
        if (!surface::Begin(*this, lock, t))
            return;
        const auto copyRow = [keyed](uint32_t* d, const uint32_t* n, size_t count) {
            blend::NativeCopyRow<blend::Active>(d, n, count, keyed);
        };
        // A source with a surface of its own may hold the picture ahead of its pixels.
        if ((!sourceHasSurface && CopyFromPixels(*src, display->pixelFormat, t, place, copyRow)) ||
            DrawRows(*src, display->pixelFormat, t, place, copyRow))
            return;
        NativeSource native;
        if (!surface::NativeTableOf(*src, display->pixelFormat, native))
            return;
        WithPixelType(t, [&](auto* type) {
            using P = std::remove_pointer_t<decltype(type)>;
            for (int32_t row = 0; row < place.from.height; ++row) {
                const size_t s0 = place.SourceIndex(row);
                P* d = t.Row<P>(place.y + row) + place.x;
                for (int32_t i = 0; i < place.from.width; ++i) {
                    const uint32_t n = native(s0 + size_t(i));
                    if (!keyed || (n >> 24) != 0)
                        d[i] = P(n);
                }
            }
        });
        return;
    }

    if (displayTarget)
        return;
    GetSurface();
    BlendBlit<false>(*this, *src, place, c);
}

void DDImage::SurfaceBlitAdditive(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color)
{
    BlitPlace place;
    MemoryImage* src = BlitSource(source, sourceRect, x, y, *this, place);
    if (!src || displayTarget)
        return;
    GetSurface();
    CombineBlit<Combine::Add, false>(*this, *src, place, color.Clamped());
}

void DDImage::SurfaceBlitMultiply(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color)
{
    BlitPlace place;
    MemoryImage* src = BlitSource(source, sourceRect, x, y, *this, place);
    if (!src || displayTarget)
        return;
    GetSurface();
    CombineBlit<Combine::Multiply, false>(*this, *src, place, color.Clamped());
}

void DDImage::SurfaceBlitMirrored(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color)
{
    BlitPlace place;
    MemoryImage* src = BlitSource(source, sourceRect, x, y, *this, place);
    if (!src)
        return;
    src->CommitPixels();
    if (displayTarget)
        return;
    GetSurface();
    BlendBlit<true>(*this, *src, place, color.Clamped());
}

void DDImage::SurfaceBlitMirroredAdditive(Image* source, int32_t x, int32_t y, const IntRect& sourceRect,
                                          const Color& color)
{
    BlitPlace place;
    MemoryImage* src = BlitSource(source, sourceRect, x, y, *this, place);
    if (!src || displayTarget)
        return;
    GetSurface();
    CombineBlit<Combine::Add, true>(*this, *src, place, color.Clamped());
}

} // namespace Vivra
