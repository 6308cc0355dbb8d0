#pragma once
// The one skeleton every fill routine shares, and the per-pixel operations
// it is instantiated with. A routine is FillTriangle<Op>: the skeleton sorts
// the vertices, walks the rows with one long and two short edges, steps the
// attributes Op carries by fixed-point gradients, and calls Op once a pixel.
// Each Op is a small class built once a triangle (from the texture and the
// draw colour) that names the attributes it carries, its pixel size, whether
// the vertex colours are first scaled by the draw colour, and what it does to
// one destination pixel, so the pixel loop tests no option.
//
// Fixed point: positions and texels 16.16, colour channels 8.16, all signed
// 32-bit. Every accumulator that may wrap is computed in unsigned arithmetic
// and converted back explicitly: no signed overflow, so the sanitizers keep
// guarding everything else.
#include "engine/raster/TriangleFill.h"
#include "engine/raster/WriteStage.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Vivra {
namespace Raster {

// The fixed-point rules shift negative values right and expect the sign to
// be kept (floor division by a power of two), as g++ and clang define it.
static_assert((int32_t(-3) >> 1) == -2 && (int64_t(-3) >> 1) == -2,
              "right shifts of negative values must be arithmetic");

inline int32_t Add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t Sub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
// A whole number as 16.16.
inline int32_t Whole16(int32_t n) { return int32_t(uint32_t(n) << 16); }
// The smallest whole number not below the 16.16 value p.
inline int32_t Ceil16(int32_t p) { return int32_t(uint32_t(p) + 0xFFFFu) >> 16; }
// 2^48 / d, truncated: 1/d in 32.32. d is never 0 where it is used.
inline int64_t Inv(int32_t d) { return (int64_t(1) << 48) / d; }
// The high word of a 64-bit product taken modulo 2^64.
inline int32_t HighWord(int64_t a, int64_t b)
{
    return int32_t(uint32_t((uint64_t(a) * uint64_t(b)) >> 32));
}
// delta / d per whole pixel, rounded toward minus infinity.
inline int32_t Slope(int32_t delta, int32_t d) { return HighWord(delta, Inv(d)); }
// A slope scaled by a 16.16 distance, cut to its low 32 bits.
inline int32_t Step(int32_t s, int32_t t)
{
    return int32_t(uint32_t(uint64_t((int64_t(s) * int64_t(t)) >> 16)));
}

// The carried attributes, in this order; an Op carries a contiguous range.
enum Attribute : int { ATTR_U = 0, ATTR_V, ATTR_A, ATTR_R, ATTR_G, ATTR_B };

inline int32_t AttributeOf(const FillVertex& v, int attribute)
{
    switch (attribute) {
    case ATTR_U: return v.u;
    case ATTR_V: return v.v;
    case ATTR_A: return v.a;
    case ATTR_R: return v.r;
    case ATTR_G: return v.g;
    default: return v.b;
    }
}

// Nearest texel: no mask and no wrap; an index at or past the pixel count
// reads 0, so u beyond the last column reads on in the next row.
inline uint32_t FetchNearest(const FillTexture& texture, int32_t u, int32_t v)
{
    const uint32_t index = (uint32_t(v) >> 16) * uint32_t(texture.width) + (uint32_t(u) >> 16);
    return index < texture.pixelCount ? texture.pixels[index] : 0u;
}

// The bilinear fetch at the sample point (su, sv), the texture coordinates
// less half a texel: the four texels around it mixed by the point's place
// between their centres, each weighted by its own alpha. The result is
// premultiplied: A << 24 | R << 16 | G << 8 | B, with the fetched alpha A
// from 0 to 254 (never 255) and every channel at most (255 × A) >> 8, so a
// texel of alpha 0 adds nothing whatever colour it holds.
//
// Like the nearest fetch it neither masks nor wraps: each of the four
// indices is tested on its own against the pixel count (read 0 past it), so
// the right neighbour of a texel in the last column is the first texel of
// the next row, and the lower neighbours of the last row read 0.
inline uint32_t FetchBilinearScalar(const FillTexture& texture, int32_t su, int32_t sv)
{
    // The cell is the floor of the sample point in whole texels; the
    // fraction keeps its lowest bit clear and gains one, so that it lies in
    // 1..0xFFFF and each weight is one 32-bit product.
    const uint32_t fu = (uint32_t(su) & 0xFFFEu) + 1u;
    const uint32_t fv = (uint32_t(sv) & 0xFFFEu) + 1u;
    const uint32_t column = uint32_t(su >> 16);
    const uint32_t row = uint32_t(sv >> 16);
    const uint32_t width = uint32_t(texture.width);
    const uint32_t p = row * width + column;  // signed arithmetic modulo 2^32
    auto read = [&](uint32_t index) { return index < texture.pixelCount ? texture.pixels[index] : 0u; };
    const uint32_t t00 = read(p);
    const uint32_t t10 = read(p + 1u);
    const uint32_t t01 = read(p + width);
    const uint32_t t11 = read(p + width + 1u);

    const uint32_t gu = 0x10000u - fu;
    const uint32_t gv = 0x10000u - fv;
    const uint32_t w00 = (((gu * gv) >> 16) * (t00 >> 24)) >> 16;
    const uint32_t w10 = (((fu * gv) >> 16) * (t10 >> 24)) >> 16;
    const uint32_t w01 = (((gu * fv) >> 16) * (t01 >> 24)) >> 16;
    const uint32_t w11 = (((fu * fv) >> 16) * (t11 >> 24)) >> 16;

    // Each channel summed where it stands: a lane's sum stays below 2^16
    // (at most 255 × 254), so red and blue share one word.
    const uint32_t redBlue = (t00 & 0x00FF00FFu) * w00 + (t10 & 0x00FF00FFu) * w10 + (t01 & 0x00FF00FFu) * w01 +
                             (t11 & 0x00FF00FFu) * w11;
    const uint32_t green = (t00 & 0x0000FF00u) * w00 + (t10 & 0x0000FF00u) * w10 + (t01 & 0x0000FF00u) * w01 +
                           (t11 & 0x0000FF00u) * w11;
    const uint32_t alpha = w00 + w10 + w01 + w11;
    return alpha << 24 | ((redBlue >> 8) & 0x00FF00FFu) | ((green >> 8) & 0x0000FF00u);
}

#if BRANNOC_SSE2_DRAWING
// The same fetch with the four texels side by side: each weight is two high
// halves of 16-bit products ((gu × gv) >> 16, then × the alpha >> 16), each
// channel's sum of texel × weight stays below 2^16 in its own lane, and the
// alpha lanes carry 256 in place of the texels' alpha, so that their sum
// shifted down is the sum of the weights.
inline uint32_t FetchBilinearSse2(const FillTexture& texture, int32_t su, int32_t sv)
{
    const uint32_t fu = (uint32_t(su) & 0xFFFEu) + 1u;
    const uint32_t fv = (uint32_t(sv) & 0xFFFEu) + 1u;
    const uint32_t width = uint32_t(texture.width);
    const uint32_t p = uint32_t(sv >> 16) * width + uint32_t(su >> 16);
    __m128i texels;  // t00, t10, t01, t11
    if (texture.pixelCount > width + 1u && p < texture.pixelCount - width - 1u) {
        // All four inside: two pairs of neighbours.
        texels = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texture.pixels + p)),
                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texture.pixels + p + width)));
    } else {
        auto read = [&](uint32_t index) { return int(index < texture.pixelCount ? texture.pixels[index] : 0u); };
        texels = _mm_setr_epi32(read(p), read(p + 1u), read(p + width), read(p + width + 1u));
    }
    const uint32_t gu = 0x10000u - fu;
    const uint32_t gv = 0x10000u - fv;
    const __m128i us = _mm_set1_epi32(int(gu | fu << 16));  // gu, fu, gu, fu
    const __m128i vs = _mm_unpacklo_epi32(_mm_set1_epi32(int(gv | gv << 16)), _mm_set1_epi32(int(fv | fv << 16)));
    const __m128i alphas = _mm_packs_epi32(_mm_srli_epi32(texels, 24), _mm_setzero_si128());
    const __m128i w = _mm_mulhi_epu16(_mm_mulhi_epu16(us, vs), alphas);  // w00, w10, w01, w11
    const __m128i pairs = _mm_unpacklo_epi16(w, w);
    const __m128i wTop = _mm_unpacklo_epi32(pairs, pairs);     // w00 × 4, w10 × 4
    const __m128i wBottom = _mm_unpackhi_epi32(pairs, pairs);  // w01 × 4, w11 × 4
    const __m128i zero = _mm_setzero_si128();
    const __m128i colours = _mm_and_si128(texels, _mm_set1_epi32(0x00FFFFFF));
    const __m128i alpha256 = _mm_setr_epi16(0, 0, 0, 256, 0, 0, 0, 256);
    const __m128i top = _mm_or_si128(_mm_unpacklo_epi8(colours, zero), alpha256);
    const __m128i bottom = _mm_or_si128(_mm_unpackhi_epi8(colours, zero), alpha256);
    const __m128i columns = _mm_add_epi16(_mm_mullo_epi16(top, wTop), _mm_mullo_epi16(bottom, wBottom));
    const __m128i sum = _mm_add_epi16(columns, _mm_srli_si128(columns, 8));
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_srli_epi16(sum, 8), zero)));
}
#endif

inline uint32_t FetchBilinear(const FillTexture& texture, int32_t su, int32_t sv)
{
#if BRANNOC_SSE2_DRAWING
    return FetchBilinearSse2(texture, su, sv);
#else
    return FetchBilinearScalar(texture, su, sv);
#endif
}

// The two fetches as a compile-time choice of an Op. The offset is taken
// off u and v once at each span's first pixel (the skeleton asks for it).
struct NearestFetch {
    static constexpr int32_t kSampleOffset = 0;
    // The texel's colour is plain; its alpha is in bits 31 to 24.
    static constexpr bool kPremultiplied = false;
    static uint32_t Fetch(const FillTexture& texture, int32_t u, int32_t v) { return FetchNearest(texture, u, v); }
};
struct BilinearFetch {
    static constexpr int32_t kSampleOffset = 0x8000;  // half a texel
    static constexpr bool kPremultiplied = true;
    static uint32_t Fetch(const FillTexture& texture, int32_t su, int32_t sv)
    {
        return FetchBilinear(texture, su, sv);
    }
};

// An Op's offset of u and v at a span's start: its kSampleOffset, or none.
template <class Op, class = void>
struct SampleOffsetOf {
    static constexpr int32_t value = 0;
};
template <class Op>
struct SampleOffsetOf<Op, std::void_t<decltype(Op::kSampleOffset)>> {
    static constexpr int32_t value = Op::kSampleOffset;
};

// Kind 0: the nearest texel written opaque, unchanged (its alpha dropped).
template <class Group>
class PlainTexel {
public:
    static constexpr int kFirstAttribute = ATTR_U;
    static constexpr int kAttributeCount = 2;
    static constexpr uint32_t kPixelBytes = Group::kPixelBytes;
    static constexpr bool kScalesVertexColors = false;

    PlainTexel(const FillTexture* texture, const FillColor*) : m_texture(*texture) {}

    // q: the carried attributes, u then v.
    void operator()(unsigned char* at, const int32_t* q) const { Group::Opaque(at, FetchNearest(m_texture, q[0], q[1])); }

private:
    FillTexture m_texture;
};

// The vertex colours of three records multiplied by the draw colour, channel
// by channel: (word × D) >> 8, still 8.16, the product unsigned 32-bit.
inline void ScaleVertexColors(const FillVertex* in, const FillColor& color, FillVertex* out)
{
    for (int i = 0; i < 3; ++i) {
        out[i] = in[i];
        out[i].a = int32_t((uint32_t(in[i].a) * uint32_t(color.a)) >> 8);
        out[i].r = int32_t((uint32_t(in[i].r) * uint32_t(color.r)) >> 8);
        out[i].g = int32_t((uint32_t(in[i].g) * uint32_t(color.g)) >> 8);
        out[i].b = int32_t((uint32_t(in[i].b) * uint32_t(color.b)) >> 8);
    }
}

// The empty routine: writes nothing.
inline void FillNothing(const FillVertex*, void*, uint32_t, const FillTexture*, const FillColor*, const IntRect&) {}

template <class Op>
void FillTriangle(const FillVertex* vertices, void* destPixels, uint32_t destPitch, const FillTexture* texture,
                  const FillColor* color, const IntRect& clip)
{
    constexpr int kFirst = Op::kFirstAttribute;
    constexpr int kCount = Op::kAttributeCount;
    constexpr uint32_t kBytes = Op::kPixelBytes;
    // The bilinear fetch samples half a texel up and left of u and v.
    constexpr int32_t kSampleOffset = SampleOffsetOf<Op>::value;
    static_assert(kSampleOffset == 0 || kFirst == ATTR_U, "only u and v take a sample offset");
    using Values = std::array<int32_t, kCount>;

    // The routine scales its own copies: the caller's records are handed to
    // every triangle of a fan and must reach each one as they were.
    FillVertex scaled[3];
    if constexpr (Op::kScalesVertexColors) {
        ScaleVertexColors(vertices, *color, scaled);
        vertices = scaled;
    }

    // Sort by y; equal heights keep the order they were handed over in.
    const FillVertex* top = &vertices[0];
    const FillVertex* mid = &vertices[1];
    const FillVertex* bot = &vertices[2];
    if (top->y > mid->y) std::swap(top, mid);
    if (mid->y > bot->y) std::swap(mid, bot);
    if (top->y > mid->y) std::swap(top, mid);

    // Rows whose centre lies in [top.y, bot.y).
    const int32_t yT = Ceil16(top->y);
    const int32_t yM = Ceil16(mid->y);
    const int32_t yB = Ceil16(bot->y);
    if (yT == yB)
        return;

    // The long edge, top to bottom.
    const int32_t dyL = Sub32(bot->y, top->y);
    const int32_t sX = Slope(Sub32(bot->x, top->x), dyL);
    Values sQ{};
    for (int i = 0; i < kCount; ++i)
        sQ[i] = Slope(Sub32(AttributeOf(*bot, kFirst + i), AttributeOf(*top, kFirst + i)), dyL);

    // Which side the long edge is on, from its x at the middle vertex.
    const int32_t dyM = Sub32(mid->y, top->y);
    const int32_t xLM = Add32(top->x, Step(sX, dyM));
    if (xLM == mid->x)
        return;  // no area at 16.16 precision
    const bool longIsLeft = xLM < mid->x;

    // The long edge at the first row's centre.
    const int32_t pY = Sub32(Whole16(yT), top->y);
    int32_t xLong = Add32(top->x, Step(sX, pY));
    Values qLong{};
    for (int i = 0; i < kCount; ++i)
        qLong[i] = Add32(AttributeOf(*top, kFirst + i), Step(sQ[i], pY));

    // Gradients along a row: the attribute's change from the long edge to
    // the middle vertex over the width there.
    const int32_t wM = Sub32(mid->x, xLM);
    Values gQ{};
    if (kCount > 0) {
        const int64_t invW = Inv(wM);
        for (int i = 0; i < kCount; ++i) {
            const int64_t dQ = int64_t(AttributeOf(*mid, kFirst + i)) - int64_t(AttributeOf(*top, kFirst + i)) -
                               ((int64_t(sQ[i]) * int64_t(dyM)) >> 16);
            gQ[i] = HighWord(dQ, invW);
        }
    }

    const Op op(texture, color);
    unsigned char* const dest = static_cast<unsigned char*>(destPixels);
    const int64_t stride = int64_t(destPitch / kBytes * kBytes);
    // Rows and columns are kept inside the clip rectangle: a slope that
    // overflowed on a sliver could otherwise put a span anywhere. A correct
    // span already lies inside, so it is never changed.
    const int64_t clipLeft = clip.x;
    const int64_t clipRight = int64_t(clip.x) + clip.width;
    const int64_t clipTop = clip.y;
    const int64_t clipBottom = int64_t(clip.y) + clip.height;

    auto drawRows = [&](int32_t fromRow, int32_t toRow, int32_t xShort, int32_t sS) {
        // Copies of the pixel step and the gradients whose addresses go
        // nowhere: the pixel writes go through byte pointers, which could
        // alias anything reached through a reference, and would make the
        // compiler reload these after every pixel.
        const Op pixel = op;
        const Values step = gQ;
        for (int32_t row = fromRow; row < toRow; ++row) {
            if (row >= clipTop && row < clipBottom) {
                const int32_t xL = longIsLeft ? xLong : xShort;
                const int32_t xR = longIsLeft ? xShort : xLong;
                int64_t first = Ceil16(xL);
                int64_t last = Ceil16(xR);
                if (first < clipLeft)
                    first = clipLeft;
                if (last > clipRight)
                    last = clipRight;
                if (last > first) {
                    // Pre-step from the long edge, on whichever side it is.
                    const int32_t pX = Sub32(Whole16(int32_t(first)), xLong);
                    Values q{};
                    for (int i = 0; i < kCount; ++i)
                        q[i] = Add32(qLong[i], Step(gQ[i], pX));
                    if constexpr (kSampleOffset != 0) {
                        q[0] = Sub32(q[0], kSampleOffset);
                        q[1] = Sub32(q[1], kSampleOffset);
                    }
                    unsigned char* at = dest + row * stride + first * int64_t(kBytes);
                    for (int64_t column = first; column < last; ++column, at += kBytes) {
                        pixel(at, q.data());
                        for (int i = 0; i < kCount; ++i)
                            q[i] = Add32(q[i], step[i]);
                    }
                }
            }
            xLong = Add32(xLong, sX);
            for (int i = 0; i < kCount; ++i)
                qLong[i] = Add32(qLong[i], sQ[i]);
            xShort = Add32(xShort, sS);
        }
    };

    // Upper half: the short edge from top to middle.
    if (yM > yT) {
        const int32_t sS = Slope(Sub32(mid->x, top->x), dyM);
        drawRows(yT, yM, Add32(top->x, Step(sS, pY)), sS);
    }
    // Lower half: the short edge from middle to bottom; the long edge goes on.
    if (yB > yM) {
        const int32_t sS = Slope(Sub32(bot->x, mid->x), Sub32(bot->y, mid->y));
        drawRows(yM, yB, Add32(mid->x, Step(sS, Sub32(Whole16(yM), mid->y))), sS);
    }
}

} // namespace Raster
} // namespace Vivra
