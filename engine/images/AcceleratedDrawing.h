#pragma once
// What a surface image asks of the 3D device when it is the accelerated
// target (the display is accelerated and the image's surface is the draw
// surface): a narrow interface beside TextureHook, so that images need not
// know the device. D3DInterface implements it; the display hands it out.
//
// The five blits at the bottom build a matrix (each step applies after the
// ones before it) and call BlitTransformed, except Blit, which draws the
// image's texture pieces straight when no transform is pushed.
#include "engine/images/Color.h"
#include "engine/images/Image.h"
#include "engine/util/Matrix.h"

#include <cstdint>

namespace Vivra {

class MemoryImage;

class AcceleratedDrawing {
public:
    virtual ~AcceleratedDrawing() = default;

    virtual void FillPolygon(const PolygonPoint* points, int32_t count, const IntRect* clip, const Color& color,
                             int32_t drawMode, int32_t offsetX, int32_t offsetY) = 0;
    virtual void FillRect(const IntRect& rect, const Color& color, int32_t drawMode) = 0;
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode) = 0;
    // clip may be null. centred: the source rectangle's centre sits on the
    // origin before the matrix, with no half-pixel shift.
    virtual void BlitTransformed(MemoryImage& image, const IntRect* clip, const Color& color, int32_t drawMode,
                                 const IntRect& source, const Matrix3x3& matrix, bool smooth, float x, float y,
                                 bool centred) = 0;
    virtual void DrawTexturedTriangles(const TriVertex* triangles, int32_t count, const Color& color,
                                       int32_t drawMode, MemoryImage& texture, float offsetX, float offsetY,
                                       bool smooth) = 0;
    // Nothing has been pushed onto the transform stack.
    virtual bool TransformStackEmpty() const = 0;
    // The untransformed blit: prepare the scene, get the image's texture
    // data (either failing draws nothing), set the blend for the mode and
    // the filter, then draw the source rectangle's pieces at (x, y).
    virtual void BlitPieces(MemoryImage& image, float x, float y, const IntRect& source, const Color& color,
                            int32_t drawMode, bool smooth) = 0;

    // At (x, y): BlitPieces, or under a pushed transform the matrix
    // Translate(x, y) with linear filtering.
    void Blit(MemoryImage& image, float x, float y, const IntRect& source, const Color& color, int32_t drawMode,
              bool smooth);
    // Translate(x, y), cut to clip, filtered linearly.
    void BlitClipped(MemoryImage& image, float x, float y, const IntRect& source, const IntRect& clip,
                     const Color& color, int32_t drawMode);
    // Flipped left to right inside the rectangle at (x, y).
    void BlitMirrored(MemoryImage& image, float x, float y, const IntRect& source, const Color& color,
                      int32_t drawMode, bool smooth);
    // The source rectangle scaled onto dest (mirrored: flipped left to right
    // inside it), cut to clip; quick takes point filtering.
    void StretchBlit(MemoryImage& image, const IntRect& dest, const IntRect& source, const IntRect& clip,
                     const Color& color, int32_t drawMode, bool quick, bool mirror);
    // Turned by angle (radians) about (centerX, centerY), relative to the
    // rectangle's corner placed at (x, y); cut to clip, filtered linearly.
    void BlitRotated(MemoryImage& image, float x, float y, const IntRect& clip, const Color& color,
                     int32_t drawMode, double angle, float centerX, float centerY, const IntRect& source);
};

} // namespace Vivra
