// The two blits that go through the software rasteriser: a source
// rectangle through a 3 × 3 matrix (one quad), and textured triangles.
#include "engine/images/BlitHelpers.h"
#include "engine/images/MemoryImage.h"
#include "engine/raster/TriangleFill.h"

namespace Vivra {

// Turns image draws into vertices with texture coordinates and hands them to FillTriangleFan,
// which gets the destination as raw pixels with a pitch in bytes. A matrix blit becomes one fan of
// four corners; a triangle list becomes one fan of three per triangle. The MemoryImage methods
// wrap this: they mark the source as drawn, cut the clip to the image, clamp the colour and give
// the change notice afterwards.
std::array<TriVertex, 4> MatrixBlitVertices(int32_t sourceWidth, int32_t sourceHeight, float x, float y,
                                            const Matrix3x3& matrix, const IntRect& sourceRect)
{
    const float w = float(sourceRect.width);
    const float h = float(sourceRect.height);
    // Texture coordinates are fractions of the whole source: a rectangle at x 16, 32 wide, in a
    // 64-wide image runs from 0.25 to 0.75.
    const float u0 = float(sourceRect.x) / float(sourceWidth);
    const float u1 = (float(sourceRect.x) + w) / float(sourceWidth);
    const float v0 = float(sourceRect.y) / float(sourceHeight);
    const float v1 = (float(sourceRect.y) + h) / float(sourceHeight);
    // Corners are centred on the origin, so the matrix turns and scales about the rectangle's
    // middle, and (x, y) places that middle.
    const float corners[4][4] = {
        {-w / 2, -h / 2, u0, v0}, {w / 2, -h / 2, u1, v0}, {-w / 2, h / 2, u0, v1}, {w / 2, h / 2, u1, v1}};
    const auto& m = matrix.m;
    std::array<TriVertex, 4> out{};
    for (int i = 0; i < 4; ++i) {
        const float px = corners[i][0];
        const float py = corners[i][1];
        const float X = m[0][0] * px + m[0][1] * py + m[0][2];
        const float Y = m[1][0] * px + m[1][1] * py + m[1][2];
        // With an identity matrix, a 4-wide rectangle at x 10 runs from 7.5 to 11.5. The matrix's
        // third row is not read, so there is no perspective.
        out[size_t(i)] = TriVertex{X + x - 0.5f, Y + y - 0.5f, corners[i][2], corners[i][3], 0xFFFFFFFFu};
    }
    return out;
}

// Shifts copies, leaving the caller's array as it was. One vertex with a nonzero colour is enough
// to return true for the whole triangle.
bool TexturedTriangleVertices(const TriVertex* triangle, float tx, float ty, TriVertex out[3])
{
    bool vertexColors = false;
    for (int i = 0; i < 3; ++i) {
        out[i] = triangle[i];
        out[i].x += tx;
        out[i].y += ty;
        vertexColors = vertexColors || triangle[i].color != 0;
    }
    return vertexColors;
}

void RasterMatrixBlit(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                      const Color& color, int32_t drawMode, const IntRect& sourceRect, void* destPixels,
                      uint32_t destPitch, int32_t formatCode, bool smoothing)
{
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || !SourceRectInside(*src, sourceRect))
        return;
    const std::array<TriVertex, 4> quad = MatrixBlitVertices(src->Width(), src->Height(), x, y, matrix, sourceRect);
    FillTriangleFan(quad.data(), 4, src, color, drawMode, clip, destPixels, destPitch, formatCode, smoothing, false);
}

// Expects 3 × count vertices in a row. A texture that is null or no memory image does not end the
// call; the fill receives a null source.
void RasterTexturedTriangles(Image* texture, const TriVertex* triangles, int32_t count, const IntRect& clip,
                             const Color& color, int32_t drawMode, void* destPixels, uint32_t destPitch,
                             int32_t formatCode, float tx, float ty, bool smoothing)
{
    if (!triangles || count <= 0)
        return;
    auto* src = dynamic_cast<MemoryImage*>(texture);
    for (int32_t i = 0; i < count; ++i) {
        TriVertex three[3];
        const bool vertexColors = TexturedTriangleVertices(triangles + size_t(i) * 3, tx, ty, three);
        FillTriangleFan(three, 3, src, color, drawMode, clip, destPixels, destPitch, formatCode, smoothing,
                        vertexColors);
    }
}

void MemoryImage::BlitTransformed(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                                  const Color& color, int32_t drawMode, const IntRect& sourceRect, bool smoothing)
{
    if (!source)
        return;
    // Marked first, so even a blit that returns early counts as a use of the source.
    source->drawn = true;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (src && !SourceRectInside(*src, sourceRect))
        return;
    uint32_t* dest = Pixels();
    if (!dest)
        return;
    // A source that is not a memory image draws nothing, but the notice is
    // given as for any transformed blit.
    if (src && src->Pixels()) {
        const IntRect area = clip.Intersection(IntRect(0, 0, width, height));
        RasterMatrixBlit(src, x, y, matrix, area, color.Clamped(), drawMode, sourceRect, dest,
                         uint32_t(width) * 4u, MemoryImageFormatCode(*this), smoothing);
    }
    NotifyBitsChanged();
}

void MemoryImage::BlitTexturedTriangles(Image* texture, const TriVertex* triangles, int32_t count,
                                        const IntRect& clip, const Color& color, int32_t drawMode, float tx,
                                        float ty, bool smoothing)
{
    if (texture)
        texture->drawn = true;
    uint32_t* dest = Pixels();
    if (!dest)
        return;
    auto* src = dynamic_cast<MemoryImage*>(texture);
    // A memory image without pixels ends the call with no notice, unlike in BlitTransformed, where
    // the notice is still given.
    if (src && !src->Pixels())
        return;
    const IntRect area = clip.Intersection(IntRect(0, 0, width, height));
    RasterTexturedTriangles(src, triangles, count, area, color.Clamped(), drawMode, dest, uint32_t(width) * 4u,
                            MemoryImageFormatCode(*this), tx, ty, smoothing);
    NotifyBitsChanged();
}

} // namespace Vivra
