// The surface image's fills and lines, drawn straight into its locked 16- or
// 32-bit surface: opaque, translucent and additive rectangles, the Bresenham
// lines, the anti-aliased line and the coverage spans. Every colour is
// packed once per call; each form keeps its own rounding, so a fill, a line
// and a span of one colour can differ in the last bit.
#include "engine/display/DDInterface.h"
#include "engine/images/BlendRows.h"
#include "engine/images/BlitHelpers.h"
#include "engine/images/DDImage.h"
#include "engine/images/LineWalk.h"
#include "engine/images/NativeRows.h"
#include "engine/images/SurfaceTarget.h"

#include <algorithm>

namespace Vivra {

namespace surface {

// Fills t only as far as the checks get: a later channel can fail after an earlier one was stored,
// so t may be used only when this returns true. The lock must agree with the display's pixel
// format, because the shifts, widths and saturation tables come from the display and not from the
// surface.
bool Describe(const SurfaceLock& lock, const DDInterface& display, int32_t width, int32_t height, Target& t)
{
    uint8_t* first = lock.Pixels();
    const int32_t bits = lock.BitCount();
    if (!first || (bits != 16 && bits != 32))
        return false;
    const PixelFormat& f = display.pixelFormat;
    if (f.bitCount != bits || f.redMask != lock.RedMask() || f.greenMask != lock.GreenMask() ||
        f.blueMask != lock.BlueMask())
        return false;
    const size_t bytes = size_t(bits / 8);
    const int32_t pitch = lock.Pitch();
    // Rows are reached by adding the pitch and then read as whole 16- or 32-bit pixels, so both
    // the pitch and the first address must be multiples of the pixel size.
    if (pitch <= 0 || size_t(pitch) % bytes != 0 || reinterpret_cast<uintptr_t>(first) % bytes != 0)
        return false;
    const int32_t* tables[3] = {display.redSaturation.get(), display.greenSaturation.get(),
                                display.blueSaturation.get()};
    const int32_t sizes[3] = {display.redSaturationSize, display.greenSaturationSize, display.blueSaturationSize};
    const uint32_t masks[3] = {f.redMask, f.greenMask, f.blueMask};
    const int32_t widths[3] = {f.redBits, f.greenBits, f.blueBits};
    const int32_t shifts[3] = {f.redShift, f.greenShift, f.blueShift};
    for (int k = 0; k < 3; ++k) {
        // Widths of 1 to 8 keep later shifts in range: AddendsOf shifts by 8 − bits, and the
        // rotated blit by up to 32 − bits, which a width of 0 would turn into a full-word shift.
        if (!tables[k] || sizes[k] < 1 || widths[k] < 1 || widths[k] > 8)
            return false;
        // The table's last index travels with its pointer, so a table of at least one entry is
        // needed for the subtraction not to wrap.
        t.ch[k] = Channel{masks[k], widths[k], shifts[k], tables[k], uint32_t(sizes[k] - 1)};
    }
    t.first = first;
    t.pitch = size_t(pitch);
    t.bitCount = bits;
    t.width = width;
    t.height = height;
    t.rgbOrder = f.StandardOrder();
    // Red and blue are compared as a union, so a 16-bit layout with the two swapped still counts
    // as Rgb565 or Rgb555. Code that places red and blue by constants must also test rgbOrder;
    // Rgb32 has that test built in.
    const uint32_t redBlue = f.redMask | f.blueMask;
    if (bits == 16 && f.greenMask == 0x07E0u && redBlue == 0xF81Fu)
        t.policy = Policy::Rgb565;
    else if (bits == 16 && f.greenMask == 0x03E0u && redBlue == 0x7C1Fu)
        t.policy = Policy::Rgb555;
    else if (bits == 16)
        t.policy = Policy::Other16;
    else if (t.rgbOrder && f.redMask == 0xFF0000u && f.greenMask == 0xFF00u && f.blueMask == 0xFFu)
        t.policy = Policy::Rgb32;
    else
        t.policy = Policy::Other32;
    return true;
}

bool Begin(DDImage& image, const SurfaceLock& lock, Target& t)
{
    // The order matters: the pixels and the display are looked at only once the lock is known to
    // hold.
    return lock.Locked() && Describe(lock, *image.display, image.Width(), image.Height(), t);
}

} // namespace surface

namespace {

using surface::Target;
using surface::WithPixelType;

// k counts red, green, blue as 0, 1, 2, the same order as Target's ch.
uint32_t Channel8(const Color& c, int k) { return uint32_t(k == 0 ? c.r : k == 1 ? c.g : c.b); }

// Σ over the three channels of form(c, M).
template <class Form>
uint32_t Pack(const Target& t, const Color& color, Form form)
{
    uint32_t out = 0;
    // form gets the 8-bit value and the mask in place, so its product is already at the channel's
    // position; the last mask cuts off the fraction that falls below it. For 128 and mask 0xF800,
    // (v × m) >> 8 is 0x7C00, cut to 0x7800, or 15 of 31.
    for (int k = 0; k < 3; ++k)
        out |= form(Channel8(color, k), t.ch[k].mask) & t.ch[k].mask;
    return out;
}

// The additive addends: (c × a / 255) >> (8 − bits), in signed arithmetic.
struct Addends {
    int32_t v[3];
};
Addends AddendsOf(const Target& t, const Color& c)
{
    Addends a{};
    // A channel of 200 at alpha 128 gives 25600 / 255 = 100, and at 5 bits 100 >> 3 = 12. The
    // result is in the channel's own units, not yet shifted to its place.
    for (int k = 0; k < 3; ++k)
        a.v[k] = (int32_t(Channel8(c, k)) * c.a / 255) >> (8 - t.ch[k].bits);
    return a;
}

// Works in channel units: the old value is taken out of the pixel, the addend joined to it, and
// the sum passed through Saturate before it is shifted back, so that one channel's excess is not
// simply carried into its neighbour.
uint32_t AddPixel(const Target& t, uint32_t d, const Addends& add)
{
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k)
        out |= t.ch[k].Saturate(uint32_t(int32_t(t.ch[k].Value(d)) + add.v[k])) << t.ch[k].shift;
    return out;
}

// Σ (((d & M) × inv + round) >> 8) & M: the translucent destination term.
uint32_t KeepTerm(const Target& t, uint32_t d, uint32_t inv, bool roundByMask, bool roundByHalfMask)
{
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const uint32_t m = t.ch[k].mask;
        // roundByMask wins when both flags are set. The choice shows near full cover: a 5-bit 31
        // with inv 255 gives 7905, which is 30 after the shift; adding the mask makes 7936 and
        // keeps 31, while half the mask still gives 30.
        const uint32_t round = roundByMask ? m : roundByHalfMask ? (m >> 1) : 0u;
        // Masking each term keeps it inside its channel, and bits of d outside the three masks are
        // dropped.
        out += (((d & m) * inv + round) >> 8) & m;
    }
    return out;
}

// Σ (((packed & M) × alpha + (d & M) × (256 − alpha)) >> 8) & M: colour
// and pixel mixed channel by channel.
uint32_t MixChannels(const Target& t, uint32_t packed, uint32_t d, uint32_t alpha)
{
    uint32_t out = 0;
    for (int n = 0; n < 3; ++n) {
        const uint32_t m = t.ch[n].mask;
        // With alpha from 0 to 256 the two weights total 256, so a mask of 0xFF0000 peaks at
        // 0xFF000000 and still fits 32 bits. Alpha 0 gives back the pixel's channels, 256 the
        // packed colour.
        out |= (((packed & m) * alpha + (d & m) * (256u - alpha)) >> 8) & m;
    }
    return out;
}

// Gets the surface, locks it and hands draw the described target; nothing
// is drawn when it cannot be locked or described.
template <class Draw>
void OnLockedSurface(DDImage& image, Draw draw)
{
    // The result is not tested here: without a usable surface, Begin refuses and draw is not
    // called. The lock lives to the end of this function, so draw must not keep the target or any
    // row pointer.
    image.GetSurface();
    SurfaceLock lock(image);
    Target t;
    if (surface::Begin(image, lock, t))
        draw(static_cast<const Target&>(t));
}

// OnLockedSurface for a rectangle: draw gets it cut to the image, and is
// not called when nothing is left.
template <class Draw>
void OnLockedRect(DDImage& image, const IntRect& rect, Draw draw)
{
    OnLockedSurface(image, [&](const Target& t) {
        // Cutting to the image first is what lets the row loops index without bounds checks of
        // their own; negative origins and oversized rectangles end here.
        const IntRect r = rect.Intersection(IntRect(0, 0, image.Width(), image.Height()));
        if (r.width > 0 && r.height > 0)
            draw(t, r);
    });
}

// Replaces each pixel of r (inside the target) by pixel(old value).
template <class Pixel>
void MapRect(const Target& t, const IntRect& r, Pixel pixel)
{
    // The pointer argument serves only to carry the pixel type; its value is not used. One loop is
    // thus built for 16-bit and one for 32-bit pixels.
    WithPixelType(t, [&](auto* type) {
        using P = std::remove_pointer_t<decltype(type)>;
        for (int32_t y = r.y; y < r.y + r.height; ++y) {
            P* row = t.Row<P>(y);
            for (int32_t x = r.x; x < r.x + r.width; ++x)
                row[x] = P(pixel(uint32_t(row[x])));
        }
    });
}

} // namespace

// An opaque colour overwrites, any other alpha keeps 256 − a parts of the old pixel and adds a
// colour term worked out once. The term carries its own rounding, which differs between 16 and 32
// bits.
void DDImage::SurfaceFillRect(const IntRect& rect, const Color& color)
{
    if (displayTarget)
        return;
    OnLockedRect(*this, rect, [&](const Target& t, const IntRect& r) {
        const Color c = color.Clamped();
        const uint32_t a = uint32_t(c.a);
        const bool wide = t.bitCount == 32;
        if (a == 255) {
            // An 8-bit channel of 255 packs to 254 at 32 bits.
            const uint32_t value = Pack(t, c, [wide](uint32_t v, uint32_t m) {
                // At 16 bits, v + 1 lets 255 reach the whole mask: (256 × 0xF800) >> 8 = 0xF800.
                return wide ? (v * m) >> 8 : ((v + 1u) * m) >> 8;
            });
            WithPixelType(t, [&](auto* type) {
                using P = std::remove_pointer_t<decltype(type)>;
                for (int32_t y = r.y; y < r.y + r.height; ++y) {
                    if constexpr (sizeof(P) == 4)
                        blend::FillRow<blend::Active>(t.Row<P>(y) + r.x, size_t(r.width), value);
                    else
                        std::fill_n(t.Row<P>(y) + r.x, size_t(r.width), P(value));
                }
            });
            return;
        }
        const uint32_t source = Pack(t, c, [a, wide](uint32_t v, uint32_t m) {
            // For 200 at alpha 128 and a 5-bit blue: (25600 + 128) >> 8 = 100, plus 1 is 101, and
            // (101 × 31) >> 8 = 12. At alpha 0 the factor is 1, which the shift and mask reduce to
            // nothing.
            return ((((v * a + (wide ? 0x7Fu : 0x80u)) >> 8) + 1u) * m) >> 8;
        });
        const uint32_t inv = 256u - a;
        if (t.policy == surface::Policy::Rgb32) {
            for (int32_t y = r.y; y < r.y + r.height; ++y)
                blend::KeepAddRow<blend::Active>(t.Row<uint32_t>(y) + r.x, size_t(r.width), inv, source);
            return;
        }
        // The kept part is rounded up by the mask at 16 bits and merely truncated at 32. An old
        // blue of 31 at alpha 128 keeps 15, to which the 12 of the example above is added for 27.
        MapRect(t, r, [&](uint32_t d) { return KeepTerm(t, d, inv, !wide, false) + source; });
    });
}

void DDImage::SurfaceFillRectAdditive(const IntRect& rect, const Color& color)
{
    if (displayTarget)
        return;
    OnLockedRect(*this, rect, [&](const Target& t, const IntRect& r) {
        const Addends add = AddendsOf(t, color.Clamped());
        if (t.policy == surface::Policy::Rgb32) {
            // Rgb32 fixes red, green and blue at bits 16, 8 and 0, so the addends can be packed
            // with constant shifts; other layouts go through the channel descriptions in AddPixel.
            const uint32_t packed = uint32_t(add.v[0]) << 16 | uint32_t(add.v[1]) << 8 | uint32_t(add.v[2]);
            for (int32_t y = r.y; y < r.y + r.height; ++y)
                blend::SaturateRow<blend::Active>(t.Row<uint32_t>(y) + r.x, size_t(r.width), packed);
            return;
        }
        MapRect(t, r, [&](uint32_t d) { return AddPixel(t, d, add); });
    });
}

void DDImage::SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    // A line that LineFits refuses is dropped whole, before the surface is touched. The pixel
    // writes below do no bounds check, so this test must stay ahead of them.
    if (displayTarget || !LineFits(x1, y1, x2, y2, width, height))
        return;
    OnLockedSurface(*this, [&](const Target& t) {
        const Color c = color.Clamped();
        const uint32_t a = uint32_t(c.a);
        WithPixelType(t, [&](auto* type) {
            using P = std::remove_pointer_t<decltype(type)>;
            if (a == 255) {
                // Rounds by half the mask, unlike the fill: a 5-bit channel of 255 gives (7905 +
                // 15) >> 8 = 30 here and 31 in a 16-bit fill.
                const uint32_t value =
                    Pack(t, c, [](uint32_t v, uint32_t m) { return (v * m + (m >> 1)) >> 8; });
                walk::Bresenham(x1, y1, x2, y2, true, [&](int32_t x, int32_t y) { t.Row<P>(y)[x] = P(value); });
                return;
            }
            const uint32_t source =
                Pack(t, c, [a](uint32_t v, uint32_t m) { return (((v * a + 0x80u) >> 8) * m + (m >> 1)) >> 8; });
            const uint32_t inv = 256u - a;
            walk::Bresenham(x1, y1, x2, y2, true, [&](int32_t x, int32_t y) {
                P& d = t.Row<P>(y)[x];
                // KeepTerm takes the half-mask rounding, matching the one used for source, and
                // reads the old pixel before the assignment replaces it.
                d = P(KeepTerm(t, d, inv, false, true) + source);
            });
        });
    });
}

void DDImage::SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    if (displayTarget || !LineFits(x1, y1, x2, y2, width, height))
        return;
    OnLockedSurface(*this, [&](const Target& t) {
        // The addends do not depend on the position, so they are worked out once and shared by all
        // the pixels of the line.
        const Addends add = AddendsOf(t, color.Clamped());
        WithPixelType(t, [&](auto* type) {
            using P = std::remove_pointer_t<decltype(type)>;
            // The 16-bit line starts its error with the start's sub-pixel
            // position, the 32-bit one without it.
            walk::Bresenham(x1, y1, x2, y2, sizeof(P) == 2, [&](int32_t x, int32_t y) {
                P& d = t.Row<P>(y)[x];
                d = P(AddPixel(t, d, add));
            });
        });
    });
}

void DDImage::SurfaceDrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color)
{
    // Drawn into the display target as well.
    if (!LineFits(x1, y1, x2, y2, width, height))
        return;
    OnLockedSurface(*this, [&](const Target& t) {
        const Color c = color.Clamped();
        const uint32_t packed = Pack(t, c, [](uint32_t v, uint32_t m) { return (v * m) >> 8; });
        const bool opaque = c.a == 255;
        const uint32_t alphaPlus1 = uint32_t(c.a) + 1u;
        // Used by the 16-bit branch alone; green's mask is enough to tell the two spreads apart,
        // since they differ in the width of green.
        const uint32_t k = t.ch[1].mask == 0x03E0u ? surface::kSpread555 : surface::kSpread565;
        WithPixelType(t, [&](auto* type) {
            using P = std::remove_pointer_t<decltype(type)>;
            const auto plot = [&](int32_t x, int32_t y, uint32_t w8) {
                // The plot tests each position itself, because the row and column are used below
                // without another check.
                if (x < 0 || x >= t.width || y < 0 || y >= t.height)
                    return;
                // At alpha 127 a weight of 200 becomes (128 × 200) >> 8 = 100. For alpha 255 the
                // formula would return w8 unchanged, so the opaque case just skips it.
                const uint32_t alpha = opaque ? w8 : (alphaPlus1 * w8) >> 8;
                const uint32_t inv = 256u - alpha;
                P& pixel = t.Row<P>(y)[x];
                const uint32_t d = pixel;
                if constexpr (sizeof(P) == 2) {
                    // Spread leaves gaps between the channels, so one multiply by a 5-bit share
                    // scales all three at once and Fold joins them again. Both shares lose their
                    // low three bits: alpha 96 gives 12 + 20 = 32 parts, alpha 100 gives 12 + 19 =
                    // 31.
                    pixel = P(surface::Fold(((surface::Spread(packed, k) * (alpha >> 3)) >> 5) & k) +
                              surface::Fold(((surface::Spread(d, k) * (inv >> 3)) >> 5) & k));
                } else if (t.policy == surface::Policy::Rgb32) {
                    // Red and blue share a word: blue times 256 reaches at most 0xFF00 and so
                    // stays below red's bits. Green would run into red's product, hence its
                    // separate line.
                    const uint32_t rb =
                        (((packed & 0xFF00FFu) * alpha + (d & 0xFF00FFu) * inv) >> 8) & 0xFF00FFu;
                    const uint32_t g = (((packed & 0xFF00u) * alpha + (d & 0xFF00u) * inv) >> 8) & 0xFF00u;
                    pixel = P(rb | g);
                } else {
                    pixel = P(MixChannels(t, packed, d, alpha));
                }
            };
            walk::SmoothLine<walk::SlopeRule::Signed>(x1, y1, x2, y2, plot);
        });
    });
}

void DDImage::SurfaceDrawLineSmoothAdditive(double, double, double, double, const Color&) {}

// Mixes the packed colour into the pixels of each span, weighted by one coverage byte per pixel.
// CoveredSpans hands over each run as a row, a left end, an excluded right end and the coverage
// byte that belongs to the left end.
void DDImage::SurfaceFillSpansWithCoverage(const Span* spans, int32_t count, const Color& color,
                                           const uint8_t* coverage, size_t coverageSize, int32_t coverageX,
                                           int32_t coverageY, int32_t coverageRowLength)
{
    // Drawn into the display target as well.
    OnLockedSurface(*this, [&](const Target& t) {
        const Color c = color.Clamped();
        const uint32_t packed = Pack(t, c, [](uint32_t v, uint32_t m) { return (v * m) >> 8; });
        const uint32_t ca = uint32_t(c.a);
        WithPixelType(t, [&](auto* type) {
            using P = std::remove_pointer_t<decltype(type)>;
            walk::CoveredSpans(spans, count, width, height, coverage, coverageSize, coverageX, coverageY,
                               coverageRowLength, [&](int32_t y, int32_t left, int32_t right, const uint8_t* cov) {
                                   P* row = t.Row<P>(y);
                                   // cov must advance together with x, or the coverage slides
                                   // along the row.
                                   for (int32_t x = left; x < right; ++x, ++cov) {
                                       // A byte of 255 at alpha 255 gives 255, never 256.
                                       const uint32_t alpha = ((uint32_t(*cov) + 1u) * ca) >> 8;
                                       row[x] = P(MixChannels(t, packed, row[x], alpha));
                                   }
                               });
        });
    });
}

} // namespace Vivra
