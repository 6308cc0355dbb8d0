// The surface image's rotated and stretched blits into its locked surface:
// the bilinear rotated blit (the walk it shares with the memory image, and
// a pixel form per layout and mode), the quick nearest-sample stretch over
// the source's native table (or DirectDraw's stretch), and the smooth
// stretch, resampled in memory and then blitted.
#include "engine/display/DDInterface.h"
#include "engine/graphics/Truncate.h"
#include "engine/images/BlitHelpers.h"
#include "engine/images/DDImage.h"
#include "engine/images/NativeRows.h"
#include "engine/images/RotatedWalk.h"
#include "engine/images/SurfaceBlit.h"

#include <algorithm>
#include <cmath>

namespace Vivra {

namespace {

using surface::Channel;
using surface::NativeSource;
using surface::Policy;
using surface::Target;
using surface::WithPixelType;
using surface::Tint;

// Where each 8-bit channel of a 32-bit source pixel sits: red, green, blue.
constexpr int kSourceShift[3] = {16, 8, 0};

// The rotated blit's pixel forms. White565, White555 and White32 are the
// fast forms of red-green-blue displays; WhiteGeneric serves every other
// layout; Tinted is normal mode under a colour; Add is every other mode.
enum class Rot { White565, White555, White32, WhiteGeneric, Tinted, Add };

// Mixes the four weighted source samples of each destination pixel with what is already there. The
// form is a template argument, so the tests on it are settled at compile time and each loop holds
// a single kind of arithmetic.
template <Rot form, class P, class Source>
void RotatedOnSurface(const walk::RotatedJob& job, const Target& t, Source src, const Color& color)
{
    const Tint tint = surface::TintOf(color);
    // One more than the colour, so that 255 multiplies by 256 and the following shift gives the
    // sample back unchanged.
    const uint32_t plusOne[3] = {uint32_t(color.r) + 1u, uint32_t(color.g) + 1u, uint32_t(color.b) + 1u};
    walk::RotatedRows(job, src, [&](int64_t row, int64_t column, const walk::Taps& taps) {
        P& pixel = t.Row<P>(int32_t(row))[column];
        const uint32_t d = pixel;
        // What the samples do not cover stays from the old pixel, in 256ths; the non-additive
        // forms use it, while Add keeps the whole pixel.
        const uint32_t keep = 256u - taps.coverage;
        // Σ c·W of each channel, at its place in the source pixel.
        uint32_t sum[3] = {0, 0, 0};
        uint32_t sumRB = 0, sumG = 0;
        for (int k = 0; k < 4; ++k) {
            if constexpr (form == Rot::White565 || form == Rot::White555 || form == Rot::White32) {
                // Each channel's sum needs 16 bits as long as the four weights total at most 256:
                // 255 × 256 = 0xFF00. Blue then fills bits 0 to 15 and red 16 to 31, so they can
                // share a word, while green at bits 8 to 23 needs its own.
                sumRB += (taps.p[k] & 0x00FF00FFu) * taps.w[k];
                sumG += (taps.p[k] & 0x0000FF00u) * taps.w[k];
            } else {
                for (int c = 0; c < 3; ++c)
                    sum[c] += (taps.p[k] & (0xFFu << kSourceShift[c])) * taps.w[k];
            }
        }
        uint32_t out = 0;
        if constexpr (form == Rot::White565 || form == Rot::White555) {
            // Red, green and blue of C are the top bytes of the sums.
            const uint32_t C = ((sumRB & 0xFF00FF00u) | (sumG & 0x00FF0000u)) >> 8;
            if constexpr (form == Rot::White565) {
                const uint32_t k = surface::kSpread565;
                // The old pixel is scaled in spread form, and C's channels are moved straight to
                // their spread places: green's top six bits go to bits 21 to 26, in the upper
                // half. A C of 0xFFFFFF with keep 0 folds to 0xFFFF.
                out = surface::Fold((((surface::Spread(d, k) * (keep >> 3)) >> 5) & k) + ((C & 0xFC00u) << 11) +
                                    ((C >> 3) & 0x1Fu) + ((C >> 8) & 0xF800u));
            } else {
                const uint32_t k = surface::kSpread555;
                // As for 565, but green keeps five bits, which go to bits 21 to 25, and red ends
                // at bit 14.
                out = surface::Fold((((surface::Spread(d, k) * (keep >> 3)) >> 5) & k) + ((C >> 3) & 0x1Fu) +
                                    ((C >> 9) & 0x7C00u) + ((C & 0xF800u) << 10));
            }
        } else if constexpr (form == Rot::White32) {
            // The old pixel is added before the shift, so the fractions of both parts count
            // together. The word holds the sum only while the weights and keep total no more than
            // 256.
            const uint32_t rb = ((sumRB + (d & 0xFF00FFu) * keep) >> 8) & 0xFF00FFu;
            const uint32_t g = ((sumG + (d & 0xFF00u) * keep) >> 8) & 0xFF00u;
            out = rb | g;
        } else {
            for (int c = 0; c < 3; ++c) {
                const Channel& ch = t.ch[c];
                const int32_t p8 = kSourceShift[c];
                if constexpr (form == Rot::Add) {
                    // Red's sum reaches bit 31, so it is cut to channel width before the tint
                    // multiplies it; green and blue have room to be multiplied first and cut
                    // afterwards. With 5 bits and a factor of 128, a full red gives (31 × 128) >>
                    // 8 = 15.
                    const uint32_t add = c == 0 ? ((sum[0] >> (32 - ch.bits)) * tint.c[0]) >> 8
                                                : (sum[c] * tint.c[c]) >> (p8 + 24 - ch.bits);
                    out |= ch.Saturate(add + ch.Value(d)) << ch.shift;
                } else {
                    // Dropping eight bits first makes room for a factor of up to 256. A full blue
                    // sum of 0xFF00 under a colour value of 127 gives 255 × 128 = 32640, and >> 11
                    // leaves 15 of 31.
                    const uint32_t s = form == Rot::Tinted ? ((sum[c] >> 8) * plusOne[c]) >> (p8 + 16 - ch.bits)
                                                           : sum[c] >> (p8 + 16 - ch.bits);
                    out += (s << ch.shift) + ((((d & ch.mask) * keep) >> 8) & ch.mask);
                }
            }
        }
        pixel = P(out);
    });
}

// The quick stretch's pixel forms over native entries. Each answers false
// where the pixel is left alone.
struct QuickWhite {
    const Target& t;
    bool operator()(uint32_t d, uint32_t n, uint32_t& out) const
    {
        // The entry's top byte is its alpha; its channels already sit at the surface's places and
        // are added unscaled below, so only the old pixel is weighted here.
        const uint32_t a = n >> 24;
        if (a == 0)
            return false;
        out = n;
        for (const Channel& c : t.ch)
            out += (((d & c.mask) * (256u - a)) >> 8) & c.mask;
        return true;
    }
};

struct QuickTinted {
    const Target& t;
    Tint tint;
    uint32_t ca;
    bool operator()(uint32_t d, uint32_t n, uint32_t& out) const
    {
        // The entry's alpha under the colour's: 200 at 128 gives 25600 / 255 = 100, leaving the
        // old pixel 156 parts. A product under 255 ends as 0, and the pixel is skipped.
        const uint32_t a = (n >> 24) * ca / 255u;
        if (a == 0)
            return false;
        out = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t m = t.ch[c].mask;
            // Both parts are summed before the shift and mask, so their fractions count together,
            // unlike in QuickWhite, where the old pixel is cut on its own.
            out += ((((n & m) * tint.c[c] + (d & m) * (256u - a)) >> 8) & m);
        }
        return true;
    }
};

template <bool white>
struct QuickAdd {
    const Target& t;
    Tint tint;
    bool operator()(uint32_t d, uint32_t n, uint32_t& out) const
    {
        // Tests the whole entry and not its alpha: an entry with alpha 0 but some colour still
        // adds.
        if (n == 0)
            return false;
        out = surface::AddNative<white>(t, d, n, tint);
        return true;
    }
};

// Takes the sample at the truncated position for each pixel of D. The window must not be empty,
// since std::clamp needs its lower bound not to exceed the upper, and D must have a width and
// height to divide by.
template <class P, bool mirrored, class Form>
void QuickRows(const Target& t, const IntRect& D, const DoubleRect& F, const StretchWindow& win, NativeSource native,
               size_t stride, const Form& form)
{
    // 16.16 positions in 64 bits; every sample is held inside the window.
    const int64_t u0 = TruncToInt32(F.x * 65536.0);
    // The step is truncated, so positions fall slightly short and do not run past the end: 100
    // columns onto 300 pixels step by 21845, and pixel 299 reads column 99. Ten onto four step by
    // 163840 and read columns 0, 2, 5 and 7.
    const int64_t du = TruncToInt32(F.width * 65536.0 / D.width);
    const int64_t dv = TruncToInt32(F.height * 65536.0 / D.height);
    int64_t v = TruncToInt32(F.y * 65536.0);
    const int64_t lastColumn = int64_t(win.x) + win.width - 1;
    const int64_t lastRow = int64_t(win.y) + win.height - 1;
    for (int32_t j = 0; j < D.height; ++j, v += dv) {
        const size_t row = size_t(std::clamp<int64_t>(v >> 16, win.y, lastRow)) * stride;
        P* d = t.Row<P>(D.y + j);
        for (int32_t i = 0; i < D.width; ++i) {
            // Computed from i each time and widened to 64 bits before the multiply, so that a long
            // row cannot overflow it.
            const int64_t column = std::clamp<int64_t>((u0 + int64_t(i) * du) >> 16, win.x, lastColumn);
            // Mirroring turns only the destination column and leaves the source walk alone: with
            // D.x 10 and width 4, the first sample lands in column 13.
            P& pixel = d[mirrored ? D.x + D.width - 1 - i : D.x + i];
            // Left unset on purpose until form fills it; it is read only when form answers true.
            uint32_t out;
            if (form(pixel, native(row + size_t(column)), out))
                pixel = P(out);
        }
    }
}

} // namespace

// Prepares the job, has the source's pixels ready, then locks this image's surface and runs the
// one form that suits the mode, colour and layout. Each refusal on the way returns with nothing
// drawn.
void DDImage::SurfaceBlitRotated(Image* source, float x, float y, const IntRect& sourceRect, const IntRect& clip,
                                 const Color& color, int32_t drawMode, double angle, float centerX, float centerY)
{
    walk::RotatedJob job;
    auto* src = BeginRotated(source, sourceRect, *this, clip, x, y, angle, centerX, centerY, job);
    if (!src)
        return;
    src->CommitPixels();
    const uint32_t* sourcePixels = nullptr;
    // A true answer with sourcePixels still null means a palette image, which is read through its
    // palette and indices at the end.
    if (!SourcePixels(*src, sourcePixels))
        return;
    GetSurface();
    SurfaceLock lock(*this);
    Target t;
    if (!surface::Begin(*this, lock, t))
        return;

    const Color c = color.Clamped();
    const bool white = c == Color::White;
    // Only the tinted form has the walk apply alpha: its own multiply uses red, green and blue
    // alone. Plain white needs no scaling, and the additive form works from the tint.
    job.scaleByAlpha = drawMode == DRAWMODE_NORMAL && !white;
    job.alpha = uint32_t(c.a);
    // The source may be this very image, and the walk is told so because its reads and the writes
    // here then meet in the same picture.
    job.sourceIsDest = src == this;

    if (sourcePixels && white && drawMode == DRAWMODE_NORMAL && t.policy == Policy::Rgb32 && walk::Unturned(job)) {
        // A picture at a fractional place, neither turned nor scaled: the
        // rows of the 32-bit layout four pixels a step.
        walk::UnturnedRows(job, sourcePixels,
                           [&](int64_t row, int64_t column, size_t count, const uint32_t* above, const uint32_t* below,
                               const uint32_t* shares) {
                               blend::UnturnedRow32<blend::Active>(t.Row<uint32_t>(int32_t(row)) + column, above,
                                                                   below, count, shares);
                           });
        return;
    }
    // The parameter is a pixel reader and hides the Image of the same name. The tests go from mode
    // to colour to layout, so white in additive mode still takes Add; the two 16-bit fast forms
    // also ask for rgbOrder, since their policies admit red and blue swapped.
    const auto run = [&](auto source) {
        WithPixelType(t, [&](auto* type) {
            using P = std::remove_pointer_t<decltype(type)>;
            if (drawMode != DRAWMODE_NORMAL)
                RotatedOnSurface<Rot::Add, P>(job, t, source, c);
            else if (!white)
                RotatedOnSurface<Rot::Tinted, P>(job, t, source, c);
            else if (t.policy == Policy::Rgb565 && t.rgbOrder)
                RotatedOnSurface<Rot::White565, P>(job, t, source, c);
            else if (t.policy == Policy::Rgb555 && t.rgbOrder)
                RotatedOnSurface<Rot::White555, P>(job, t, source, c);
            else if (t.policy == Policy::Rgb32)
                RotatedOnSurface<Rot::White32, P>(job, t, source, c);
            else
                RotatedOnSurface<Rot::WhiteGeneric, P>(job, t, source, c);
        });
    };
    if (sourcePixels)
        run(compose::DirectSource{sourcePixels});
    else
        run(compose::PaletteSource{src->palette.get(), src->paletteIndices.get()});
}

namespace {

// The nearest-sample stretch of F onto D, plain or mirrored.
template <bool mirrored>
void QuickStretch(DDImage& image, MemoryImage& source, const IntRect& D, const DoubleRect& F, const Color& color,
                  int32_t drawMode)
{
    source.CommitPixels();
    // QuickRows truncates positions times 65536 to 32 bits, which can hold only places below
    // 32768. A source with a side at or beyond the limit is not drawn at all.
    if (source.Width() >= kMaxRotatedSide || source.Height() >= kMaxRotatedSide)
        return;
    const StretchWindow win = SourceWindow(F, source.Width(), source.Height());
    NativeSource native;
    // An empty window must stop here, as QuickRows clamps into it. The table is asked for in the
    // display's pixel format, the same one surface::Begin requires of the locked surface, so its
    // entries fit the pixels they are added to.
    if (win.Empty() || !surface::NativeTableOf(source, image.display->pixelFormat, native))
        return;
    image.GetSurface();
    SurfaceLock lock(image);
    Target t;
    if (!surface::Begin(image, lock, t) ||
        D.height <= 0)
        return;
    const size_t stride = size_t(source.Width());
    const bool white = color == Color::White;
    const Tint tint = surface::TintOf(color);
    WithPixelType(t, [&](auto* type) {
        using P = std::remove_pointer_t<decltype(type)>;
        // Mode and colour are settled once per call, which leaves the pixel loop with nothing to
        // test but the form's own skip.
        if (drawMode == DRAWMODE_NORMAL && white)
            QuickRows<P, mirrored>(t, D, F, win, native, stride, QuickWhite{t});
        else if (drawMode == DRAWMODE_NORMAL)
            QuickRows<P, mirrored>(t, D, F, win, native, stride, QuickTinted{t, tint, uint32_t(color.a)});
        else if (white)
            QuickRows<P, mirrored>(t, D, F, win, native, stride, QuickAdd<true>{t, tint});
        else
            QuickRows<P, mirrored>(t, D, F, win, native, stride, QuickAdd<false>{t, tint});
    });
}

} // namespace

// Smooth stretches go through memory. Quick ones try DirectDraw when nothing has to be blended,
// and otherwise sample the nearest pixel. D and F are the destination and source rectangles that
// BeginStretch leaves for all of these ways.
void DDImage::SurfaceStretchBlit(Image* source, const IntRect& destRect, const IntRect& sourceRect,
                                 const IntRect& clip, const Color& color, int32_t drawMode, bool fastStretch)
{
    DoubleRect F;
    IntRect D;
    // Never true for an empty D, so nothing below divides by 0.
    if (!BeginStretch(source, sourceRect, *this, clip, destRect, false, F, D))
        return;
    const Color c = color.Clamped();
    auto* src = dynamic_cast<MemoryImage*>(source);

    if (!fastStretch) {
        CommitPixels();
        // The pixels are committed first, before the image is asked about its alpha. Here the
        // memory image's own stretch takes over, with the rectangles as the caller gave them, not
        // D and F.
        if (HasAlphaPixels() || DisplayAccelerated()) {
            MemoryImage::StretchBlit(source, destRect, sourceRect, clip, c, drawMode, false);
            return;
        }
        if (!src)
            return;
        MemoryImage resampled(*app);
        // The temporary picture is just as large as D and is filled from its own origin; the blit
        // then puts it at D's place, pixel for pixel.
        resampled.Allocate(D.width, D.height);
        resampled.SmoothStretchBlit(source, IntRect(0, 0, D.width, D.height), F, c, drawMode);
        Blit(&resampled, D.x, D.y, IntRect(0, 0, D.width, D.height), c, drawMode);
        return;
    }

    auto* surfaceSource = dynamic_cast<DDImage*>(source);
    // DirectDraw copies pixels without tint or blending, so this way is open only to plain white
    // in normal mode, and below only to a source without translucent pixels and with both surfaces
    // at hand.
    if (surfaceSource && c == Color::White && drawMode == DRAWMODE_NORMAL) {
        surfaceSource->CommitPixels();
        if (!surfaceSource->hasTranslucent && surfaceSource->GetSurface() && GetSurface()) {
            // DirectDraw stretches; a refused blit takes the nearest sample.
            const platform::RECT to{D.x, D.y, D.x + D.width, D.y + D.height};
            // The far edges are truncated as sums, not the widths: F.x 1.5 with width 1.5 runs
            // from 1 to 3, two columns, where a truncated width would give one.
            const platform::RECT from{TruncToInt32(F.x), TruncToInt32(F.y), TruncToInt32(F.width + F.x),
                                      TruncToInt32(F.height + F.y)};
            if (HardwareBlit(*surfaceSource, to, from) != HardwareBlitResult::BlitFailed)
                return;
        }
    }
    // Reached by tinted, additive and translucent quick stretches too. A source that is not a
    // memory image draws nothing here.
    if (src)
        QuickStretch<false>(*this, *src, D, F, c, drawMode);
}

// Has neither a smooth nor a DirectDraw way: the mirrored stretch takes the nearest sample in
// every mode. The flag given to BeginStretch and the one given to QuickStretch must agree, so that
// the clipped source part matches the reversed columns.
void DDImage::SurfaceStretchBlitMirrored(Image* source, const IntRect& destRect, const IntRect& sourceRect,
                                         const IntRect& clip, const Color& color, int32_t drawMode)
{
    DoubleRect F;
    IntRect D;
    if (!BeginStretch(source, sourceRect, *this, clip, destRect, true, F, D))
        return;
    if (auto* src = dynamic_cast<MemoryImage*>(source))
        QuickStretch<true>(*this, *src, D, F, color.Clamped(), drawMode);
}

} // namespace Vivra
