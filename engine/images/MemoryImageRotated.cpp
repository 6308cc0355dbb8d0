// The memory image's rotated blit: the bounding box of the turned source
// rectangle, the columns of each row whose samples stay inside the source,
// and a bilinear sample per pixel in 16.16 fixed point, laid on in normal or
// additive mode.
#include "engine/graphics/Truncate.h"
#include "engine/images/BlitHelpers.h"
#include "engine/images/Compose.h"
#include "engine/images/DrawingForm.h"
#include "engine/images/MemoryImage.h"
#include "engine/images/RotatedWalk.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

// Four pixels a step where the build has SSE2. Not under ThreadSanitizer:
// it checks a sixteen-byte access through its range path, several times the
// cost of four four-byte checks, and the loop a pixel a step touches the
// same bytes, so the same races are found either way.
#if defined(__SANITIZE_THREAD__)
#define BRANNOC_ROTATED_FOUR_A_STEP 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BRANNOC_ROTATED_FOUR_A_STEP 0
#endif
#endif
#ifndef BRANNOC_ROTATED_FOUR_A_STEP
#define BRANNOC_ROTATED_FOUR_A_STEP BRANNOC_SSE2_DRAWING
#endif

#if BRANNOC_ROTATED_FOUR_A_STEP
#include <emmintrin.h>
#endif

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

// One pixel laid on in the blit's mode and colour: the taps' weighted sum
// over what was under, or added to it.
template <Lay lay>
class Layer {
public:
    explicit Layer(const Color& color)
        : T(ImageServices::SaturationTable()),
          r1(uint32_t(color.r) + 1),
          g1(uint32_t(color.g) + 1),
          b1(uint32_t(color.b) + 1),
          kR(uint32_t(color.r) * uint32_t(color.a) / 255u),
          kG(uint32_t(color.g) * uint32_t(color.a) / 255u),
          kB(uint32_t(color.b) * uint32_t(color.a) / 255u)
    {
    }

    // t.coverage must be above 0. Inlined: it is every pixel's work.
    [[gnu::always_inline]] void operator()(uint32_t& pixel, const walk::Taps& t) const
    {
        const uint32_t A = t.coverage;
        // Tap by tap, not in a loop over an array: the taps stay in registers.
        const uint32_t sumR = Ch(t.p[0], 16) * t.w[0] + Ch(t.p[1], 16) * t.w[1] + Ch(t.p[2], 16) * t.w[2] +
                              Ch(t.p[3], 16) * t.w[3];
        const uint32_t sumG =
            Ch(t.p[0], 8) * t.w[0] + Ch(t.p[1], 8) * t.w[1] + Ch(t.p[2], 8) * t.w[2] + Ch(t.p[3], 8) * t.w[3];
        const uint32_t sumB =
            Ch(t.p[0], 0) * t.w[0] + Ch(t.p[1], 0) * t.w[1] + Ch(t.p[2], 0) * t.w[2] + Ch(t.p[3], 0) * t.w[3];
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
    }

private:
    const uint8_t* T;
    uint32_t r1, g1, b1;
    uint32_t kR, kG, kB;
};

template <Lay lay, class Source>
void RotatedRows(const walk::RotatedJob& job, const RotatedTarget& target, Source src)
{
    const Layer<lay> layer(target.color);
    uint32_t* const dest = target.dest;
    const size_t stride = target.stride;
    // By value: nothing the pixel works with is read back through a pointer.
    walk::RotatedRows(job, src, [=](int64_t row, int64_t column, const walk::Taps& t) {
        if (t.coverage != 0)
            layer(dest[size_t(row) * stride + size_t(column)], t);
    });
}

// The taps left, right, left below and right below of one unturned pixel
// laid on d (walk::UnturnedTaps); four transparent taps leave it.
template <Lay lay>
[[gnu::always_inline]] inline void LayQuad(uint32_t& d, uint32_t left, uint32_t right, uint32_t leftBelow,
                                           uint32_t rightBelow, const walk::Taps& opaque, const uint32_t* shares,
                                           bool scaleByAlpha, uint32_t alpha, const Layer<lay>& layer)
{
    if (((left | right | leftBelow | rightBelow) >> 24) == 0)
        return;
    walk::Taps t;
    walk::UnturnedTaps(t, left, right, leftBelow, rightBelow, opaque, shares, scaleByAlpha, alpha);
    if (t.coverage != 0)
        layer(d, t);
}

#if BRANNOC_ROTATED_FOUR_A_STEP
// Two pixels' channels (sixteen-bit lanes) of four taps, each × its weight,
// summed, >> 8. Written out tap by tap and always inlined, with no array or
// lambda: at the sanitizer trees' level those stay in memory, a checked
// load each.
[[gnu::always_inline]] inline __m128i WeighedHalf(__m128i left, __m128i right, __m128i leftBelow,
                                                  __m128i rightBelow, __m128i w0, __m128i w1, __m128i w2, __m128i w3)
{
    __m128i sum = _mm_mullo_epi16(left, w0);
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(right, w1));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(leftBelow, w2));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(rightBelow, w3));
    return _mm_srli_epi16(sum, 8);
}

// Four pixels of the white normal mode whose taps are all opaque and whose
// opaque weights cover them (sum above 250): each channel Σ tap × weight
// >> 8, alpha 255. The weights sum to at most 255, so each sum stays below
// 2^16 and the sixteen-bit lanes give the scalar sums exactly.
[[gnu::always_inline]] inline __m128i CoveredFour(__m128i left, __m128i right, __m128i leftBelow,
                                                  __m128i rightBelow, __m128i w0, __m128i w1, __m128i w2, __m128i w3)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = WeighedHalf(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(right, zero),
                                    _mm_unpacklo_epi8(leftBelow, zero), _mm_unpacklo_epi8(rightBelow, zero), w0, w1,
                                    w2, w3);
    const __m128i high = WeighedHalf(_mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(right, zero),
                                     _mm_unpackhi_epi8(leftBelow, zero), _mm_unpackhi_epi8(rightBelow, zero), w0,
                                     w1, w2, w3);
    return _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(int(0xFF000000u)));
}

// A four-bit mask of the lanes whose top byte is 0, and one of those whose
// top byte is 255.
[[gnu::always_inline]] inline int TopZero(__m128i p)
{
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(p, 24), _mm_setzero_si128())));
}
[[gnu::always_inline]] inline int TopFull(__m128i p)
{
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(p, 24), _mm_set1_epi32(255))));
}

[[gnu::always_inline]] inline __m128i LoadFour(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

// An unturned job over a direct source, a row at a time: each destination
// row and each tap row is found once, and a pixel's right taps are the next
// one's left taps. The same taps, weights and pixels as RotatedRows; nearly
// every scene object is drawn this way, a picture at a fractional place. In
// the white normal mode, four pixels a step where the build takes that form:
// steps of transparent taps are passed over, steps of opaque ones computed
// at once.
template <Lay lay>
void UnturnedRows(const walk::RotatedJob& job, const RotatedTarget& target, const uint32_t* pixels)
{
    const Layer<lay> layer(target.color);
    const bool scaleByAlpha = job.scaleByAlpha;
    const uint32_t alpha = job.alpha;
    walk::UnturnedRows(job, pixels, [&](int64_t row, int64_t column, size_t count, const uint32_t* above,
                                        const uint32_t* below, const uint32_t* shares) {
        uint32_t* const d = target.dest + size_t(row) * target.stride + size_t(column);
        // Four opaque taps, the inside of most pictures, weigh the same all
        // along the row.
        walk::Taps opaque{{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}, {}, 0};
        walk::WeighTaps(opaque, shares, scaleByAlpha, alpha);
        size_t i = 0;
#if BRANNOC_ROTATED_FOUR_A_STEP
        if (lay == Lay::NormalWhite && opaque.coverage > 250) {
            const __m128i w0 = _mm_set1_epi16(int16_t(opaque.w[0])), w1 = _mm_set1_epi16(int16_t(opaque.w[1]));
            const __m128i w2 = _mm_set1_epi16(int16_t(opaque.w[2])), w3 = _mm_set1_epi16(int16_t(opaque.w[3]));
            // above and below hold count + 1 pixels: the right taps' loads
            // end at the last one.
            for (; i + 4 <= count; i += 4) {
                const __m128i l = LoadFour(above + i), r = LoadFour(above + i + 1);
                const __m128i lb = LoadFour(below + i), rb = LoadFour(below + i + 1);
                if (TopZero(_mm_or_si128(_mm_or_si128(l, r), _mm_or_si128(lb, rb))) == 0xF)
                    continue;
                if (TopFull(_mm_and_si128(_mm_and_si128(l, r), _mm_and_si128(lb, rb))) == 0xF) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), CoveredFour(l, r, lb, rb, w0, w1, w2, w3));
                    continue;
                }
                for (size_t j = i; j < i + 4; ++j)
                    LayQuad(d[j], above[j], above[j + 1], below[j], below[j + 1], opaque, shares, scaleByAlpha,
                            alpha, layer);
            }
        }
#endif
        uint32_t left = above[i], leftBelow = below[i];
        for (; i < count; ++i) {
            const uint32_t right = above[i + 1], rightBelow = below[i + 1];
            LayQuad(d[i], left, right, leftBelow, rightBelow, opaque, shares, scaleByAlpha, alpha, layer);
            left = right;
            leftBelow = rightBelow;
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
    // Calls lay_rows with the lay of this draw mode and colour, as a type.
    auto with_lay = [&](auto lay_rows) {
        if (drawMode == DRAWMODE_NORMAL && white)
            lay_rows(std::integral_constant<Lay, Lay::NormalWhite>{});
        else if (drawMode == DRAWMODE_NORMAL)
            lay_rows(std::integral_constant<Lay, Lay::NormalTinted>{});
        else if (white)
            lay_rows(std::integral_constant<Lay, Lay::AddWhite>{});
        else
            lay_rows(std::integral_constant<Lay, Lay::AddTinted>{});
    };
    if (sourcePixels && walk::Unturned(job)) {
        with_lay([&](auto lay) { UnturnedRows<decltype(lay)::value>(job, target, sourcePixels); });
        NotifyBitsChanged();
        return;
    }
    auto run = [&](auto source) {
        with_lay([&](auto lay) { RotatedRows<decltype(lay)::value>(job, target, source); });
    };
    if (sourcePixels)
        run(compose::DirectSource{sourcePixels});
    else
        run(compose::PaletteSource{src->palette.get(), src->paletteIndices.get()});
    NotifyBitsChanged();
}

} // namespace Vivra
