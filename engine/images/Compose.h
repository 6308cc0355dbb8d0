#pragma once
// The integer arithmetic the memory image's software drawing shares: the
// weight of a colour laid with an effective alpha over a pixel that has its
// own alpha, and the one compositing step of the translucent fill, the span
// fill and the anti-aliased line, and the blit's white, grey and coloured
// blends. Internal to engine/images.
#include <cstddef>
#include <cstdint>

namespace Vivra {
namespace compose {

// A blit's source pixel i, read straight from a 32-bit buffer or through a
// palette; the drawing loops are templated on it so each form is inlined.
struct DirectSource {
    const uint32_t* pixels;
    uint32_t operator()(size_t i) const { return pixels[i]; }
};

struct PaletteSource {
    const uint32_t* palette;
    const uint8_t* indices;
    uint32_t operator()(size_t i) const { return palette[indices[i]]; }
};

struct Weight {
    uint32_t alpha;   // the new alpha byte A = da + (255 − da) × e / 255
    uint32_t weight;  // the source weight w = 255 × e / A (255 over alpha 0, e over 255)
};

// e must be 1..255 and da 0..255, so A is at least 1.
inline Weight WeightOver(uint32_t da, uint32_t e)
{
    const uint32_t alpha = da + (255u - da) * e / 255u;
    return Weight{alpha, 255u * e / alpha};
}

// Lays the colour (cR, cG, cB), each 0..255, over pixel d with effective
// alpha e (1..255): each channel (d × (256 − w) + c × w) / 256, alpha A.
inline uint32_t Over(uint32_t d, uint32_t cR, uint32_t cG, uint32_t cB, uint32_t e)
{
    const Weight k = WeightOver(d >> 24, e);
    const uint32_t inv = 256u - k.weight;
    const uint32_t r = (((d >> 16) & 0xFFu) * inv + cR * k.weight) >> 8;
    const uint32_t g = (((d >> 8) & 0xFFu) * inv + cG * k.weight) >> 8;
    const uint32_t b = ((d & 0xFFu) * inv + cB * k.weight) >> 8;
    return (k.alpha << 24) | (r << 16) | (g << 8) | b;
}

// The white path of the normal blit: source pixel s laid over d with weight
// w (from WeightOver) and alpha byte alpha. Red and green blend in one step
// each; blue's two terms are floored apart, as the packed red-and-blue word
// of the reference arithmetic does.
inline uint32_t BlendWhite(uint32_t d, uint32_t s, uint32_t w, uint32_t alpha)
{
    const uint32_t inv = 256u - w;
    const uint32_t r = (((d >> 16) & 0xFFu) * inv + ((s >> 16) & 0xFFu) * w) >> 8;
    const uint32_t g = (((d >> 8) & 0xFFu) * inv + ((s >> 8) & 0xFFu) * w) >> 8;
    const uint32_t b = (((d & 0xFFu) * inv) >> 8) + (((s & 0xFFu) * w) >> 8);
    return (alpha << 24) | (r << 16) | (g << 8) | b;
}

// The grey tint of the normal blit: the source's channels scaled by k
// (0..255), each at its own point of the arithmetic.
inline uint32_t BlendGrey(uint32_t d, uint32_t s, uint32_t w, uint32_t k, uint32_t alpha)
{
    const uint32_t inv = 256u - w;
    const uint32_t r = (((((s >> 16) & 0xFFu) * k) >> 8) * w + ((d >> 16) & 0xFFu) * inv) >> 8;
    const uint32_t g = (((((s >> 8) & 0xFFu) * w * k) >> 8) + ((d >> 8) & 0xFFu) * inv) >> 8;
    const uint32_t b = (((((s & 0xFFu) * k) >> 8) * w) >> 8) + (((d & 0xFFu) * inv) >> 8);
    return (alpha << 24) | (r << 16) | (g << 8) | b;
}

// The coloured tint of the normal blit: each channel scaled by the colour's.
inline uint32_t BlendColoured(uint32_t d, uint32_t s, uint32_t w, uint32_t cr, uint32_t cg, uint32_t cb,
                              uint32_t alpha)
{
    const uint32_t inv = 256u - w;
    const uint32_t r = (((s >> 16) & 0xFFu) * w * cr + 256u * ((d >> 16) & 0xFFu) * inv) >> 16;
    const uint32_t g = (((((s >> 8) & 0xFFu) * w * cg) >> 8) + ((d >> 8) & 0xFFu) * inv) >> 8;
    const uint32_t b = (((s & 0xFFu) * w * cb) >> 16) + (((d & 0xFFu) * inv) >> 8);
    return (alpha << 24) | (r << 16) | (g << 8) | b;
}

} // namespace compose
} // namespace Vivra
