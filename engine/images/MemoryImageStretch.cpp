// The memory image's stretched blit: the clip-and-map of the rectangles, a
// quick nearest-sample stretch, and a smooth separable stretch that averages
// areas when shrinking and interpolates linearly when enlarging.
#include "engine/graphics/Truncate.h"
#include "engine/images/BlitHelpers.h"
#include "engine/images/Compose.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Vivra {

namespace {

// Draws part of one image into a rectangle of another at a different size. BeginStretch checks the
// source and cuts the destination to its visible part, giving a whole-pixel destI and the
// fractional srcF that falls on it. SourceWindow turns srcF into the whole source pixels that may
// be read. The quick stretch then blends one sample per pixel directly, while the smooth one sums
// weighted pixels in a grid, rows first and columns second, and blends the finished grid.
template <bool mirrored>
bool MapRects(const IntRect& src, const IntRect& clip, const IntRect& dest, DoubleRect& srcF, IntRect& destI)
{
    destI = dest.Intersection(clip);
    // Rounding can leave a sliver of srcF while destI is empty; callers
    // divide by destI's size, so both must be non-empty.
    if (destI.width <= 0 || destI.height <= 0)
        return false;
    const double sx = double(src.width) / double(dest.width);
    const double sy = double(src.height) / double(dest.height);
    // A mirrored draw shows the source's left end at the destination's right, so the columns
    // clipped off on the right decide where srcF starts.
    if (mirrored)
        srcF.x = double((int64_t(dest.x) + dest.width) - (int64_t(destI.x) + destI.width)) * sx + src.x;
    else
        srcF.x = double(int64_t(destI.x) - dest.x) * sx + src.x;
    srcF.y = double(int64_t(destI.y) - dest.y) * sy + src.y;
    // Takes the share of the clipped columns off the full source width. With 10 source columns on
    // 20 destination columns, 15 of them visible, this is (15 − 20) × 0.5 + 10 = 7.5.
    srcF.width = double(int64_t(destI.width) - dest.width) * sx + src.width;
    srcF.height = double(int64_t(destI.height) - dest.height) * sy + src.height;
    return srcF.width > 0.0 && srcF.height > 0.0;
}

// The pixel loops index the destination without tests of their own and divide by its size, so both
// are settled here. 64-bit sums keep x + width from overflowing.
bool DestInsideImage(const IntRect& r, const Image& image)
{
    return r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && int64_t(r.x) + r.width <= image.Width() &&
           int64_t(r.y) + r.height <= image.Height();
}

// One accumulator cell: channel sums in the order blue, green, red, alpha.
struct Cell {
    // A fully covered cell collects a weight of 257 across and 256 down, so an opaque channel
    // reaches 255 × 257 × 256 = 16,776,960. That fits 32 bits, and a shift by 16 brings it back to
    // 255.
    uint32_t c[4];
};

inline void AddScaled(Cell& to, const Cell& from, uint32_t weight)
{
    for (int k = 0; k < 4; ++k)
        to.c[k] += from.c[k] * weight;
}

inline Cell FromPixel(uint32_t p)
{
    return Cell{{p & 0xFFu, (p >> 8) & 0xFFu, (p >> 16) & 0xFFu, p >> 24}};
}

// Weights are never negative: a position is held inside its window first.
inline uint32_t Weight(double w)
{
    return w > 0.0 ? uint32_t(w) : 0u;
}

// Each axis picks its own method, so a draw may shrink in width and enlarge in height. The caller
// passes second zeroed, with (W + 4) × (H + 4) cells, because the vertical pass adds to it. The
// picture ends up in columns 1 to W and rows 1 to H; the cells around it take what spills over the
// edges.
template <class Source>
void SmoothPasses(const StretchWindow& win, const DoubleRect& srcF, int32_t W, int32_t H, Source src, size_t sourceStride,
                  std::vector<Cell>& second)
{
    const size_t rowCells = size_t(W) + 4;
    std::vector<Cell> first(rowCells * size_t(win.height), Cell{{0, 0, 0, 0}});
    const int32_t lastColumn = win.x + win.width - 1;

    // Horizontal pass: each window row into one row of the first grid.
    for (int32_t k = 0; k < win.height; ++k) {
        const size_t rowStart = size_t(win.y + k) * sourceStride;
        Cell* out = &first[size_t(k) * rowCells];
        if (W <= srcF.width) {
            const double scale = W / srcF.width;
            // The added 1 leaves column 0 for whatever lies left of srcF. With srcF.x 2.5, win.x 2
            // and scale 0.5, the first pixel spans 0.75 to 1.25, so a weight of 64 goes to column
            // 0 and 64 to column 1.
            const double start = (win.x - srcF.x) * scale + 1.0;
            for (int32_t i = 0; i < win.width; ++i) {
                const double a = start + i * scale;
                const double b = a + scale;
                const int32_t ia = int32_t(a);
                const int32_t ib = int32_t(b);
                const Cell p = FromPixel(src(rowStart + size_t(win.x + i)));
                if (ia < 0 || size_t(ia) + 1 >= rowCells)
                    continue;  // only for windows the caller placed outside srcF
                // The scale is at most 1 here, so a source pixel touches one cell or two
                // neighbours, and is split at ib.
                if (ia == ib) {
                    AddScaled(out[ia], p, Weight(scale * 257.0));
                } else {
                    AddScaled(out[ia], p, Weight((ib - a) * 257.0));
                    AddScaled(out[ia + 1], p, Weight((b - ib) * 257.0));
                }
            }
        } else {
            // The first output column samples srcF.x and the last srcF.x + srcF.width − 1: 3
            // columns on 5 step by 2 / 4 = 0.5. W == 1 would divide by zero.
            const double step = W == 1 ? srcF.width / W : (srcF.width - 1.0) / (W - 1);
            for (int32_t j = 1; j <= W; ++j) {
                const double pos = std::clamp((j - 1) * step + srcF.x, double(win.x), double(lastColumn));
                const int32_t p = int32_t(pos);
                // The cap keeps 257u - f from wrapping, and the neighbour gets the rest, so the
                // weights total exactly 257: position 1.5 gives 128 and 129.
                const uint32_t f = std::min(Weight((1.0 - (pos - p)) * 257.0), 257u);
                const int32_t next = std::min(p + 1, lastColumn);
                Cell c{{0, 0, 0, 0}};
                AddScaled(c, FromPixel(src(rowStart + size_t(p))), f);
                AddScaled(c, FromPixel(src(rowStart + size_t(next))), 257u - f);
                out[j] = c;
            }
        }
    }

    // Vertical pass: first-grid rows into rows of the second grid.
    const size_t secondRows = size_t(H) + 4;
    if (H <= srcF.height) {
        const double scale = H / srcF.height;
        const double start = (win.y - srcF.y) * scale + 1.0;
        for (int32_t k = 0; k < win.height; ++k) {
            const double a = start + k * scale;
            const double b = a + scale;
            // Kept as doubles until the range test has passed, as only then are they fit to be
            // indices. Testing ia + 1 covers ib too, which is at most one row further.
            const double ia = std::floor(a);
            const double ib = std::floor(b);
            if (ia < 0.0 || ia + 1.0 >= double(secondRows))
                continue;
            const Cell* from = &first[size_t(k) * rowCells];
            Cell* upper = &second[size_t(ia) * rowCells];
            if (ia == ib) {
                const uint32_t w = Weight(scale * 256.0);
                for (size_t c = 0; c < rowCells; ++c)
                    AddScaled(upper[c], from[c], w);
            } else {
                Cell* lower = &second[size_t(ib) * rowCells];
                const uint32_t wa = Weight((ib - a) * 256.0);
                const uint32_t wb = Weight((b - ib) * 256.0);
                for (size_t c = 0; c < rowCells; ++c) {
                    AddScaled(upper[c], from[c], wa);
                    AddScaled(lower[c], from[c], wb);
                }
            }
        }
    } else {
        const double step = H == 1 ? srcF.height / H : (srcF.height - 1.0) / (H - 1);
        // Rows of the first grid count from win.y, so only the fraction of srcF.y matters; the
        // horizontal pass uses absolute source columns.
        const double offset = srcF.y - std::trunc(srcF.y);
        const int32_t lastRow = win.height - 1;
        for (int32_t j = 1; j <= H; ++j) {
            const double pos = std::clamp(offset + (j - 1) * step, 0.0, double(lastRow));
            const int32_t p = int32_t(pos);
            const uint32_t f = std::min(Weight((1.0 - (pos - p)) * 256.0), 256u);
            const Cell* upper = &first[size_t(p) * rowCells];
            const Cell* lower = &first[size_t(std::min(p + 1, lastRow)) * rowCells];
            Cell* out = &second[size_t(j) * rowCells];
            for (size_t c = 1; c <= size_t(W); ++c) {
                AddScaled(out[c], upper[c], f);
                AddScaled(out[c], lower[c], 256u - f);
            }
        }
    }
}

} // namespace

bool MapStretchRects(const IntRect& sourceRect, const IntRect& clip, const IntRect& destRect, DoubleRect& srcF,
                     IntRect& destI)
{
    return MapRects<false>(sourceRect, clip, destRect, srcF, destI);
}

bool MapStretchRectsMirrored(const IntRect& sourceRect, const IntRect& clip, const IntRect& destRect,
                             DoubleRect& srcF, IntRect& destI)
{
    return MapRects<true>(sourceRect, clip, destRect, srcF, destI);
}

// True with pixels untouched means a palette image: the caller must set pixels to null beforehand
// and, if it stays null, look the colours up itself.
bool SourcePixels(MemoryImage& source, const uint32_t*& pixels)
{
    if (!(source.palette && source.paletteIndices)) {
        pixels = source.Pixels();
        if (!pixels)
            return false;
    }
    return true;
}

bool BeginStretch(Image* source, const IntRect& sourceRect, const Image& target, const IntRect& clip,
                  const IntRect& destRect, bool mirrored, DoubleRect& srcF, IntRect& destI)
{
    if (!source)
        return false;
    // Set before the bounds test, so a call turned away for its source rectangle still marks the
    // image.
    source->drawn = true;
    if (!SourceRectInside(*source, sourceRect))
        return false;
    const IntRect area = clip.Intersection(IntRect(0, 0, target.Width(), target.Height()));
    return mirrored ? MapStretchRectsMirrored(sourceRect, area, destRect, srcF, destI)
                    : MapStretchRects(sourceRect, area, destRect, srcF, destI);
}

// Under this bound, 2^30, the floors and ceilings in SourceWindow fit int32_t; converting a double
// beyond that type's range is undefined.
static constexpr double kMaxCoordinate = 1073741824.0;

// A NaN fails both comparisons and an infinity one of them, so neither gets through.
static bool Sane(const DoubleRect& r)
{
    auto ok = [](double v) { return v > -kMaxCoordinate && v < kMaxCoordinate; };
    return ok(r.x) && ok(r.y) && ok(r.width) && ok(r.height) && r.width > 0.0 && r.height > 0.0;
}

// Rounds outward to include partly covered edge pixels: srcF.x 2.5 and width 3 give x0 2 and
// ceil(0.5 + 3) = 4 columns. The result can hold no pixels, so callers test Empty() first.
StretchWindow SourceWindow(const DoubleRect& srcF, int32_t sourceWidth, int32_t sourceHeight)
{
    StretchWindow w;
    if (!Sane(srcF))
        return w;
    int32_t x0 = int32_t(std::floor(srcF.x));
    int32_t y0 = int32_t(std::floor(srcF.y));
    int32_t cw = int32_t(std::ceil(srcF.x - x0 + srcF.width));
    int32_t ch = int32_t(std::ceil(srcF.y - y0 + srcF.height));
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    cw = int32_t(std::min<int64_t>(cw, int64_t(sourceWidth) - x0));
    ch = int32_t(std::min<int64_t>(ch, int64_t(sourceHeight) - y0));
    w.x = x0;
    w.y = y0;
    w.width = cw;
    w.height = ch;
    return w;
}

void MemoryImage::StretchBlit(Image* source, const IntRect& destRect, const IntRect& sourceRect,
                              const IntRect& clip, const Color& color, int32_t drawMode, bool fastStretch)
{
    DoubleRect srcF;
    IntRect destI;
    if (!BeginStretch(source, sourceRect, *this, clip, destRect, false, srcF, destI))
        return;
    if (fastStretch)
        QuickStretchBlit(source, destI, srcF, color, drawMode);
    else
        SmoothStretchBlit(source, destI, srcF, color, drawMode);
}

// Pixels are drawn only from a memory image under a colour that clamps to white. Otherwise none
// change, though the notice is still given once the destination checks have passed.
void MemoryImage::QuickStretchBlit(Image* source, const IntRect& destI, const DoubleRect& srcF, const Color& color,
                                   int32_t /*drawMode: not read*/)
{
    if (!DestInsideImage(destI, *this))
        return;
    uint32_t* dest = Pixels();
    if (!dest)
        return;
    auto* src = dynamic_cast<MemoryImage*>(source);
    const uint32_t* sp = src && color.Clamped() == Color::White ? src->Pixels() : nullptr;
    const StretchWindow win = src ? SourceWindow(srcF, src->Width(), src->Height()) : StretchWindow{};
    if (sp && !win.Empty()) {
        const size_t stride = size_t(src->Width());
        // Ten source columns on four destination columns step by 2.5 and sample columns 0, 2, 5
        // and 7.
        const double stepX = srcF.width / destI.width;
        const double stepY = srcF.height / destI.height;
        const int32_t lastColumn = win.x + win.width - 1;
        const int32_t lastRow = win.y + win.height - 1;
        // Accumulated positions may drift past the window's end; each sample
        // is held inside it.
        double posY = srcF.y;
        for (int32_t j = 0; j < destI.height; ++j, posY += stepY) {
            const int32_t row = std::clamp(int32_t(posY), win.y, lastRow);
            const uint32_t* srow = sp + size_t(row) * stride;
            uint32_t* d = dest + size_t(destI.y + j) * size_t(width) + size_t(destI.x);
            double posX = srcF.x;
            for (int32_t i = 0; i < destI.width; ++i, posX += stepX) {
                const uint32_t s = srow[std::clamp(int32_t(posX), win.x, lastColumn)];
                const uint32_t sa = s >> 24;
                if (sa == 0)
                    continue;
                const compose::Weight k = compose::WeightOver(d[i] >> 24, sa);
                d[i] = compose::BlendWhite(d[i], s, k.weight, k.alpha);
            }
        }
    }
    NotifyBitsChanged();
}

// The early returns change no pixel and give no notice. SmoothPasses finishes all source reads
// before the first destination pixel is written.
void MemoryImage::SmoothStretchBlit(Image* source, const IntRect& destI, const DoubleRect& srcF,
                                    const Color& /*color: not read*/, int32_t /*drawMode: not read*/)
{
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || !DestInsideImage(destI, *this))
        return;
    const StretchWindow win = SourceWindow(srcF, src->Width(), src->Height());
    if (win.Empty())
        return;
    uint32_t* dest = Pixels();
    if (!dest)
        return;
    const uint32_t* sourcePixels = nullptr;
    if (!SourcePixels(*src, sourcePixels))
        return;

    const int32_t W = destI.width;
    const int32_t H = destI.height;
    const size_t rowCells = size_t(W) + 4;
    std::vector<Cell> second(rowCells * (size_t(H) + 4), Cell{{0, 0, 0, 0}});
    const size_t stride = size_t(src->Width());
    if (sourcePixels) {
        SmoothPasses(win, srcF, W, H, [sourcePixels](size_t i) { return sourcePixels[i]; }, stride, second);
    } else {
        const uint32_t* palette = src->palette.get();
        const uint8_t* indices = src->paletteIndices.get();
        SmoothPasses(win, srcF, W, H, [palette, indices](size_t i) { return palette[indices[i]]; }, stride,
                     second);
    }

    for (int32_t r = 0; r < H; ++r) {
        const Cell* cells = &second[size_t(r + 1) * rowCells + 1];
        uint32_t* d = dest + size_t(destI.y + r) * size_t(width) + size_t(destI.x);
        for (int32_t c = 0; c < W; ++c) {
            const uint32_t a = std::min(cells[c].c[3] >> 16, 255u);
            if (a == 0)
                continue;
            const uint32_t p = d[c];
            uint32_t out = 0;
            for (int k = 0; k < 3; ++k) {
                // The averaged colour is scaled by the averaged alpha only now: S 200 over dc 100
                // with a 128 gives 100 + 50 = 150. As a and 256 − a total 256, no channel carries
                // into the next.
                const uint32_t S = std::min(cells[c].c[k] >> 16, 255u);
                const uint32_t dc = (p >> (8 * k)) & 0xFFu;
                out |= (((S * a) >> 8) + ((dc * (256u - a)) >> 8)) << (8 * k);
            }
            const uint32_t da = p >> 24;
            // Alpha closes part of the gap to 255: da 100 and a 128 give 100 + 155 × 128 / 255 =
            // 177.
            d[c] = ((da + (255u - da) * a / 255u) << 24) | out;
        }
    }
    NotifyBitsChanged();
}

} // namespace Vivra
