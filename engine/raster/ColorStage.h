#pragma once
// The colour stage of the textured routines: the colour factors Ka, Kr, Kg,
// Kb that tint a texel, the alpha it is drawn with, and the one Op that joins
// a fetch, a factor source, an alpha source and a write policy. Every
// textured kind from 2 to 15 is one instantiation:
//
//   kind  2 / 10 / 11: the draw colour     (without / with the texel's alpha)
//   kind  4 / 12 / 13: the vertex colours
//   kind  6 / 14 / 15: the vertex colours, scaled once by the draw colour
//   kind  8 / 9:       no factors, the texel's own alpha
//
// Odd kinds fetch bilinearly; their colour is premultiplied, and the
// factors scale it by Ka as well, so that it stays premultiplied.
//
// A factor is unsigned 32-bit and taken as it comes: an interpolated colour
// that has stepped below 0 gives a large factor, and the packed products
// below define what it does. Nothing clamps it.
#include "engine/raster/FillSkeleton.h"
#include "engine/raster/WriteStage.h"

#include <cstdint>

namespace Vivra {
namespace Raster {

// The texel's red, green and blue multiplied by Kr, Kg, Kb on the packed
// word: per channel ((t × k) >> 8) & 0xFF. The texel's alpha takes no part.
inline uint32_t Modulate(uint32_t texel, uint32_t kr, uint32_t kg, uint32_t kb)
{
    const uint32_t red = ((texel & 0x00FF0000u) * kr) & 0xFF000000u;
    const uint32_t green = ((texel & 0x0000FF00u) * kg) & 0x00FF0000u;
    const uint32_t blue = ((texel & 0x000000FFu) * kb) & 0x0000FF00u;
    return (red | green | blue) >> 8;
}

// The colour and alpha a texel reaches the write stage with.
struct Tinted {
    uint32_t rgb;
    uint32_t alpha;
};

// Factor sources. Each names the attributes the routine carries (u and v,
// then a, r, g, b when the vertex colours are interpolated) and whether the
// vertex colours are scaled by the draw colour before the set-up.

// Kind 8: the texel as it is, its fetched alpha as α.
class NoFactors {
public:
    static constexpr int kAttributeCount = 2;
    static constexpr bool kScalesVertexColors = false;

    explicit NoFactors(const FillColor*) {}
    Tinted Apply(uint32_t texel, uint32_t fetchedAlpha, const int32_t*) const
    {
        return {texel & 0x00FFFFFFu, fetchedAlpha};
    }
    uint32_t ScaleByAlphaFactor(uint32_t rgb, const int32_t*) const { return rgb; }
};

// Kinds 2 and 10: the draw colour, as given.
class DrawColorFactors {
public:
    static constexpr int kAttributeCount = 2;
    static constexpr bool kScalesVertexColors = false;

    explicit DrawColorFactors(const FillColor* color)
        : m_ka(uint32_t(color->a)), m_kr(uint32_t(color->r)), m_kg(uint32_t(color->g)), m_kb(uint32_t(color->b))
    {
    }
    Tinted Apply(uint32_t texel, uint32_t fetchedAlpha, const int32_t*) const
    {
        return {Modulate(texel, m_kr, m_kg, m_kb), (m_ka * fetchedAlpha) >> 8};
    }
    uint32_t ScaleByAlphaFactor(uint32_t rgb, const int32_t*) const { return Modulate(rgb, m_ka, m_ka, m_ka); }

private:
    uint32_t m_ka;
    uint32_t m_kr;
    uint32_t m_kg;
    uint32_t m_kb;
};

// Kinds 4 and 12 (and, scaled, 6 and 14): the integer parts of the
// interpolated vertex alpha, red, green and blue.
template <bool kScaled>
class VertexFactors {
public:
    static constexpr int kAttributeCount = 6;
    static constexpr bool kScalesVertexColors = kScaled;

    explicit VertexFactors(const FillColor*) {}
    // q: u, v, a, r, g, b.
    Tinted Apply(uint32_t texel, uint32_t fetchedAlpha, const int32_t* q) const
    {
        const uint32_t ka = uint32_t(q[2]) >> 16;
        return {Modulate(texel, uint32_t(q[3]) >> 16, uint32_t(q[4]) >> 16, uint32_t(q[5]) >> 16),
                (ka * fetchedAlpha) >> 8};
    }
    uint32_t ScaleByAlphaFactor(uint32_t rgb, const int32_t* q) const
    {
        const uint32_t ka = uint32_t(q[2]) >> 16;
        return Modulate(rgb, ka, ka, ka);
    }
};

// Alpha sources: what the fetch delivers as the fetched alpha.

// Kinds 2, 4 and 6 (blend bit clear): 255 stands for the texel's alpha, so
// α comes from the factors alone, and nothing is skipped: a texel read
// outside the texture is blended as black.
struct FactorAlphaOnly {
    static constexpr bool kSkips = false;
    static uint32_t FetchedAlpha(uint32_t /*texel*/) { return 255u; }
};

// Kinds 8 to 15: the texel's own alpha (the bilinear fetch's mixed alpha);
// a fetched alpha up to kSkipAlpha leaves the pixel untouched before any
// factor is applied.
struct TexelAlpha {
    static constexpr bool kSkips = true;
    static uint32_t FetchedAlpha(uint32_t texel) { return texel >> 24; }
};

// The Op of kinds 2 to 15: fetch, skip test, factors, write. The nearest
// fetch gives a plain colour, the bilinear one a premultiplied colour, which
// the factors modulate and then scale by Ka, and which the write stage
// takes as its source terms, not scaled by α again.
template <class Fetch, class Factors, class AlphaSource, class Group>
class TintedTexel {
public:
    static constexpr int kFirstAttribute = ATTR_U;
    static constexpr int kAttributeCount = Factors::kAttributeCount;
    static constexpr uint32_t kPixelBytes = Group::kPixelBytes;
    static constexpr bool kScalesVertexColors = Factors::kScalesVertexColors;
    static constexpr int32_t kSampleOffset = Fetch::kSampleOffset;
    static_assert(!Fetch::kPremultiplied || AlphaSource::kSkips, "the bilinear kinds all blend");

    TintedTexel(const FillTexture* texture, const FillColor* color) : m_texture(*texture), m_factors(color) {}

    void operator()(unsigned char* at, const int32_t* q) const
    {
        const uint32_t texel = Fetch::Fetch(m_texture, q[0], q[1]);
        const uint32_t fetchedAlpha = AlphaSource::FetchedAlpha(texel);
        if constexpr (AlphaSource::kSkips) {
            if (fetchedAlpha <= kSkipAlpha)
                return;
        }
        const Tinted tinted = m_factors.Apply(texel, fetchedAlpha, q);
        if constexpr (Fetch::kPremultiplied)
            WriteColor<Group, PremultipliedColor>(at, m_factors.ScaleByAlphaFactor(tinted.rgb, q), tinted.alpha);
        else
            WriteColor<Group, PlainColor>(at, tinted.rgb, tinted.alpha);
    }

private:
    FillTexture m_texture;
    Factors m_factors;
};

} // namespace Raster
} // namespace Vivra
