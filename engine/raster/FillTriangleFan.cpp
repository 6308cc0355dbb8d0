// The rasteriser's entry: strip → clipped polygons → fixed point → fans of
// table routines.
#include "engine/images/MemoryImage.h"
#include "engine/raster/TriangleFill.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Vivra {

int32_t FloatToFixed(float value)
{
    if (value >= -2147483648.0f && value < 2147483648.0f)
        return int32_t(value);
    return INT32_MIN;
}

namespace {

bool FinitePosition(const TriVertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

void FillTriangleFan(const TriVertex* vertices, int count, MemoryImage* texture, const Color& color,
                     int /*drawMode: every mode fills alike*/, const IntRect& clip, void* destPixels,
                     uint32_t destPitch, int formatCode, bool smooth, bool vertexColors)
{
    // Inclusive bounds: the last column is x + w − 1.
    const float left = float(clip.x);
    const float right = float(int64_t(clip.x) + clip.width - 1);
    const float top = float(clip.y);
    const float bottom = float(int64_t(clip.y) + clip.height - 1);

    const FillColor fillColor{color.a, color.r, color.g, color.b};
    const bool modulate = color != Color(255, 255, 255, 255);

    // The texture's flags are brought up to date even when nothing is drawn.
    bool blend = false;
    if (texture) {
        texture->CommitPixels();
        blend = texture->hasTranslucent || texture->hasTransparent || smooth;
    }
    if (count < 3 || !vertices || !destPixels)
        return;

    const uint32_t index = FillIndex(smooth, modulate, vertexColors, blend, texture != nullptr, formatCode);
    const TriangleFillFunc fill = TriangleFillTable[index];
    if (!fill)
        return;

    FillTexture fillTexture{nullptr, 0, 0};
    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
    if (texture) {
        textureWidth = float(texture->Width());
        textureHeight = float(texture->Height());
    }

    const TriVertex* polygon[kClipListSize];
    FillVertex fixed[kClipListSize];
    for (int j = 0; j + 2 < count; ++j) {
        // Odd triangles are turned round so that all keep the first's winding.
        const TriVertex* a = &vertices[j];
        const TriVertex* b = &vertices[j + ((j & 1) ? 2 : 1)];
        const TriVertex* c = &vertices[j + ((j & 1) ? 1 : 2)];
        // A position that is not a finite number would count as inside the
        // bounds and convert to nothing meaningful: skip the triangle.
        if (!FinitePosition(*a) || !FinitePosition(*b) || !FinitePosition(*c))
            continue;
        const int n = ClipPolygonToRect(a, b, c, left, right, top, bottom, polygon);
        if (n < 3)
            continue;

        for (int i = 0; i < n; ++i) {
            const TriVertex& v = *polygon[i];
            FillVertex& f = fixed[i];
            f = FillVertex{};
            f.x = FloatToFixed(v.x * 65536.0f);
            f.y = FloatToFixed(v.y * 65536.0f);
            if (texture) {
                f.u = FloatToFixed(textureWidth * v.u * 65536.0f);
                f.v = FloatToFixed(textureHeight * v.v * 65536.0f);
            }
            if (vertexColors) {
                f.a = int32_t(((v.color >> 24) & 0xFF) << 16);
                f.r = int32_t(((v.color >> 16) & 0xFF) << 16);
                f.g = int32_t(((v.color >> 8) & 0xFF) << 16);
                f.b = int32_t((v.color & 0xFF) << 16);
            }
        }
        if (texture && !fillTexture.pixels) {
            fillTexture.pixels = texture->Pixels();
            if (!fillTexture.pixels)
                return;  // a surface image without readable pixels draws nothing
            fillTexture.width = texture->Width();
            const size_t texels = texture->PixelCount();
            fillTexture.pixelCount = texels > UINT32_MAX ? UINT32_MAX : uint32_t(texels);
        }

        fill(&fixed[0], destPixels, destPitch, &fillTexture, &fillColor, clip);
        for (int i = 3; i < n; ++i) {
            const FillVertex fan[3] = {fixed[0], fixed[i - 1], fixed[i]};
            fill(fan, destPixels, destPitch, &fillTexture, &fillColor, clip);
        }
    }
}

} // namespace Vivra
