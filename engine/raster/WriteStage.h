#pragma once
// The write stage shared by the fill routines: how a colour and its alpha
// reach one destination pixel, as one policy per destination format group.
//
// A policy has three parts: the opaque write (the destination is not read),
// the blend (for an alpha below the opaque threshold) and its pixel size.
// WriteColor joins them with the colour's form: a plain colour is scaled by
// its alpha on the way into the blend, a premultiplied one already carries
// it. Every routine names its policy and form as template arguments, so the
// pixel loops test neither.
//
// All arithmetic is unsigned 32-bit: shifts drop the low bits, divisions
// truncate, nothing rounds. The colour is a 0x00RRGGBB word with channels of
// at most 255; an alpha handed to a blend is at most 240 (below kOpaqueAlpha
// for the textured routines; the Gouraud fill blends at exactly 240).
#include "engine/images/DrawingForm.h"

#include <array>
#include <cstdint>
#include <cstring>

#if BRANNOC_SSE2_DRAWING
#include <emmintrin.h>
#endif

namespace Vivra {
namespace Raster {

// From this alpha on a colour is written opaque, without reading the
// destination: 240, not 255, so nearly opaque texels cost no blend.
constexpr uint32_t kOpaqueAlpha = 240;
// A fetched alpha up to this leaves the pixel untouched (the blending
// routines only): 8, not 0, so the faint fringe of a texture costs nothing.
constexpr uint32_t kSkipAlpha = 8;

// Destinations are addressed byte-wise (a pitch need not keep rows aligned),
// so pixels are moved with memcpy, which compiles to a plain load or store.
inline void Store32(unsigned char* at, uint32_t value) { std::memcpy(at, &value, 4); }
inline void Store16(unsigned char* at, uint16_t value) { std::memcpy(at, &value, 2); }
inline uint32_t Load32(const unsigned char* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}
inline uint32_t Load16(const unsigned char* at)
{
    uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}

// Each channel c of the 0x00RRGGBB word scaled to (c × w) >> 8, red and blue
// in one product, green in another; exact for w up to 256. Bits 31 to 24 of
// the word are ignored.
inline uint32_t ScaleChannels(uint32_t rgb, uint32_t w)
{
    const uint32_t redBlue = (((rgb & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const uint32_t green = (((rgb & 0x0000FF00u) * w) >> 8) & 0x0000FF00u;
    return redBlue | green;
}

// The 16-bit packs: the top bits of each channel, nothing rounded. Bit 15 of
// a 5-5-5 pixel is 0.
inline uint16_t Pack565(uint32_t rgb)
{
    return uint16_t(((rgb >> 8) & 0xF800u) | ((rgb >> 5) & 0x07E0u) | ((rgb >> 3) & 0x001Fu));
}
inline uint16_t Pack555(uint32_t rgb)
{
    return uint16_t(((rgb >> 9) & 0x7C00u) | ((rgb >> 6) & 0x03E0u) | ((rgb >> 3) & 0x001Fu));
}

// The packed blend of the 16-bit groups: each field of the destination is
// scaled where it stands by ((255 − α) >> 3) / 32, and the pack of the source
// terms is added. No field's sum reaches the next field (at most 30 in a
// 5-bit field, 62 in the 6-bit one), so the plain sum is the pixel.
template <uint32_t kRedBlueMask, uint32_t kGreenMask, uint16_t (*Pack)(uint32_t)>
inline uint16_t PackedBlend(uint32_t dest, uint32_t sourceTerms, uint32_t alpha)
{
    const uint32_t ia = (255u - alpha) >> 3;
    const uint32_t scaled =
        ((((dest & kRedBlueMask) * ia) >> 5) & kRedBlueMask) | ((((dest & kGreenMask) * ia) >> 5) & kGreenMask);
    return uint16_t(scaled + Pack(sourceTerms));
}

// x / n for x below 2^17 and n in 1..256, without dividing: x × M(n) >> 25
// with M(n) = ⌈2^25 / n⌉. M(n) × n exceeds 2^25 by e < n, which adds
// x × e / (n × 2^25) < 1/n to the quotient; a quotient that is not whole lies
// at least 1/n below the next whole number, so the floor is unchanged.
inline constexpr std::array<uint32_t, 257> kReciprocal25 = [] {
    std::array<uint32_t, 257> m{};
    for (uint32_t n = 1; n <= 256; ++n)
        m[n] = ((1u << 25) + n - 1u) / n;
    return m;
}();
inline uint32_t DivideSmall(uint32_t x, uint32_t n)
{
    return uint32_t((uint64_t(x) * kReciprocal25[n]) >> 25);
}

#if BRANNOC_SSE2_DRAWING
// 1/n in single precision rounded up: R(n) = ⌈2^(23+s) / n⌉ × 2^−(23+s) with
// 2^s the least power of two not below n, a whole number of 24 bits times a
// power of two, so exact as a float. R(n) exceeds 1/n by less than
// 2^−23 / n.
inline constexpr std::array<float, 257> kReciprocalFloat = [] {
    std::array<float, 257> r{};
    for (uint32_t n = 1; n <= 256; ++n) {
        uint32_t s = 0;
        while ((1u << s) < n)
            ++s;
        const uint64_t scale = uint64_t(1) << (23u + s);
        r[n] = float((scale + n - 1u) / n) / float(scale);
    }
    return r;
}();

// DivideSmall on four lanes in single precision, by a multiply: x is exact
// and x × R(n) lies at or above x / n (R(n) ≥ 1/n and rounding to nearest
// cannot fall below the whole number q ≤ x / n), and within
// x × 2^−23 / n + x × 2^−24 / n < 2^−5 / n above it; a quotient that is not
// whole lies at least 1/n below the next whole number, so truncation gives
// the floor.
inline __m128i DivideSmall4(__m128i x, uint32_t n)
{
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(x), _mm_set1_ps(kReciprocalFloat[n])));
}
#endif

// Colour forms: what the blend adds of a colour with alpha α.
struct PlainColor {
    static uint32_t SourceTerms(uint32_t rgb, uint32_t alpha) { return ScaleChannels(rgb, alpha); }
};
struct PremultipliedColor {
    static uint32_t SourceTerms(uint32_t rgb, uint32_t /*alpha*/) { return rgb; }
};

// Group 0 (0x8888): 32-bit ARGB whose alpha takes part. The source is laid
// over a destination with plain colour and an alpha of its own, on a
// 256 scale: the result's alpha is N − 1 and its colour the weighted sum
// divided by N.
struct Write8888 {
    static constexpr uint32_t kPixelBytes = 4;

    static void Opaque(unsigned char* at, uint32_t rgb) { Store32(at, rgb | 0xFF000000u); }

    // Inlined into each pixel loop: a call per blended pixel costs more
    // than the blend.
    [[gnu::always_inline]] static void Blend(unsigned char* at, uint32_t sourceTerms, uint32_t alpha)
    {
#if BRANNOC_SSE2_DRAWING
        BlendSse2(at, sourceTerms, alpha);
#else
        BlendScalar(at, sourceTerms, alpha);
#endif
    }

    // The reference form, channel by channel.
    [[gnu::always_inline]] static void BlendScalar(unsigned char* at, uint32_t sourceTerms, uint32_t alpha)
    {
        const uint32_t d = Load32(at);
        const uint32_t da = d >> 24;
        const uint32_t destWeight = 256u - alpha;
        const uint32_t n = 256u - (((256u - da) * destWeight) >> 8);
        // α = 0 over a fully transparent pixel: nothing is added and nothing
        // was there, so the pixel stays as it is (and N = 0 divides nothing).
        if (n == 0)
            return;
        auto channel = [&](uint32_t shift) {
            const uint32_t dc = (d >> shift) & 0xFFu;
            const uint32_t s = (sourceTerms >> shift) & 0xFFu;
            // At most 254 × 256 + 255 × 256, below 2^17.
            const uint32_t c = DivideSmall(((dc * da) >> 8) * destWeight + s * 256u, n);
            // Only a premultiplied source term equal to α over alpha 0 gives
            // 256; the channel is then full, not wrapped to 0.
            return c > 255u ? 255u : c;
        };
        Store32(at, ((n - 1u) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0));
    }

#if BRANNOC_SSE2_DRAWING
    // The same three channels side by side in 16- and 32-bit lanes.
    [[gnu::always_inline]] static void BlendSse2(unsigned char* at, uint32_t sourceTerms, uint32_t alpha)
    {
        const uint32_t d = Load32(at);
        const uint32_t da = d >> 24;
        const uint32_t destWeight = 256u - alpha;
        const uint32_t n = 256u - (((256u - da) * destWeight) >> 8);
        if (n == 0)
            return;
        const __m128i zero = _mm_setzero_si128();
        const __m128i d16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(d)), zero);
        const __m128i s16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(sourceTerms)), zero);
        // dc × da, its top byte, and that times the weight (at most 256) each
        // fit 16 bits; the sum with s × 256 needs 32.
        const __m128i kept = _mm_mullo_epi16(_mm_srli_epi16(_mm_mullo_epi16(d16, _mm_shufflelo_epi16(d16, 0xFF)), 8),
                                             _mm_set1_epi16(int16_t(destWeight)));
        __m128i bytes;
        if (n == 256u) {
            // A full new alpha (over an opaque pixel): (kept + s × 256) / 256 is
            // kept's top byte plus s, in 16 bits. Saturating packs: a
            // channel of 256 comes out full, as above.
            bytes = _mm_packus_epi16(_mm_add_epi16(_mm_srli_epi16(kept, 8), s16), zero);
        } else {
            const __m128i x =
                _mm_add_epi32(_mm_unpacklo_epi16(kept, zero), _mm_slli_epi32(_mm_unpacklo_epi16(s16, zero), 8));
            const __m128i q = DivideSmall4(x, n);
            bytes = _mm_packus_epi16(_mm_packs_epi32(q, q), zero);
        }
        Store32(at, ((n - 1u) << 24) | (uint32_t(_mm_cvtsi128_si32(bytes)) & 0xFFFFFFu));
    }
#endif
};

// Group 1 (0x888): 32-bit, the destination taken as opaque; its top byte is
// never read and every written pixel has alpha 255. No channel's sum
// exceeds 254, so the channels are added side by side in one word.
struct Write888 {
    static constexpr uint32_t kPixelBytes = 4;

    static void Opaque(unsigned char* at, uint32_t rgb) { Store32(at, rgb | 0xFF000000u); }

    static void Blend(unsigned char* at, uint32_t sourceTerms, uint32_t alpha)
    {
        const uint32_t d = Load32(at);
        Store32(at, 0xFF000000u | (ScaleChannels(d, 255u - alpha) + sourceTerms));
    }
};

// Group 2 (0x565).
struct Write565 {
    static constexpr uint32_t kPixelBytes = 2;

    static void Opaque(unsigned char* at, uint32_t rgb) { Store16(at, Pack565(rgb)); }

    static void Blend(unsigned char* at, uint32_t sourceTerms, uint32_t alpha)
    {
        Store16(at, PackedBlend<0xF81Fu, 0x07E0u, &Pack565>(Load16(at), sourceTerms, alpha));
    }
};

// Group 3 (0x555): bit 15 of the destination is dropped and written as 0.
struct Write555 {
    static constexpr uint32_t kPixelBytes = 2;

    static void Opaque(unsigned char* at, uint32_t rgb) { Store16(at, Pack555(rgb)); }

    static void Blend(unsigned char* at, uint32_t sourceTerms, uint32_t alpha)
    {
        Store16(at, PackedBlend<0x7C1Fu, 0x03E0u, &Pack555>(Load16(at), sourceTerms, alpha));
    }
};

// One pixel of the write stage: opaque from kOpaqueAlpha on, else blended.
// rgb is the colour in the form Form names; alpha is α, the alpha with
// which it reaches the stage.
template <class Group, class Form>
inline void WriteColor(unsigned char* at, uint32_t rgb, uint32_t alpha)
{
    if (alpha >= kOpaqueAlpha)
        Group::Opaque(at, rgb);
    else
        Group::Blend(at, Form::SourceTerms(rgb, alpha), alpha);
}

} // namespace Raster
} // namespace Vivra
