#pragma once
// The geometry and rasteriser hand-over of the rotated, transformed and
// stretched blits, shared by the memory image and the surface image. The
// raster functions take the destination as pixels, a row length in bytes and
// a format code, so that they run on locked surfaces as on memory images.
#include "engine/images/Color.h"
#include "engine/images/Image.h"
#include "engine/util/Matrix.h"

#include <array>
#include <cstdint>

namespace Vivra {

// A source rectangle with a side this long or longer is never drawn rotated:
// its 16.16 positions would not fit.
constexpr int32_t kMaxRotatedSide = 32768;

// The box the source rectangle covers when placed at (x, y), turned by angle
// (radians, counter-clockwise on screen) about (centerX, centerY) relative to
// the rectangle's top-left corner, cut to clip. False when nothing is left
// (also for non-finite input).
bool ComputeRotatedBounds(float x, float y, const IntRect& sourceRect, const IntRect& clip, double angle,
                          DoubleRect& box, float centerX, float centerY);

class MemoryImage;

// The source's 32-bit pixels in pixels, left null for one in palette form
// (it is read through its palette); false when it has neither.
bool SourcePixels(MemoryImage& source, const uint32_t*& pixels);

namespace walk {
struct RotatedJob;
}

// The entry of every rotated blit onto target: marks the source drawn and
// answers it as a memory image when it is one, holds sourceRect and the
// rectangle is small enough to turn, with the job's box (ComputeRotatedBounds,
// cut to target's area and clip) and its geometry set; null when there is
// nothing to draw.
MemoryImage* BeginRotated(Image* source, const IntRect& sourceRect, const Image& target, const IntRect& clip,
                          float x, float y, double angle, float centerX, float centerY, walk::RotatedJob& job);

// The four corners of a matrix blit in strip order (top-left, top-right,
// bottom-left, bottom-right): the source rectangle centred on the origin,
// through the matrix's first two rows, moved by (x − 0.5, y − 0.5); texture
// coordinates from the rectangle over the whole source; opaque white.
std::array<TriVertex, 4> MatrixBlitVertices(int32_t sourceWidth, int32_t sourceHeight, float x, float y,
                                            const Matrix3x3& matrix, const IntRect& sourceRect);

// One triangle of a textured-triangle blit: the three vertices moved by
// (tx, ty). Answers the vertex-colour flag: some colour is not 0.
bool TexturedTriangleVertices(const TriVertex* triangle, float tx, float ty, TriVertex out[3]);

// A slanted line is drawn only when both ends are finite and lie on pixels of
// the image; the line routines then stay inside it without a test per pixel.
bool LineFits(double x1, double y1, double x2, double y2, int32_t width, int32_t height);

// The rectangle fill of a horizontal (y1 == y2) or vertical (x1 == x2) line:
// coordinates toward zero, sums wrapped to 32 bits; the minimum takes the
// first value when the two are equal. False for a slanted line.
bool AxisLineRect(double x1, double y1, double x2, double y2, IntRect& rect);

// Hands the matrix blit's quad to the rasteriser. Draws nothing when source
// is not a memory image or sourceRect is not inside it. clip must lie inside
// the destination.
void RasterMatrixBlit(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                      const Color& color, int32_t drawMode, const IntRect& sourceRect, void* destPixels,
                      uint32_t destPitch, int32_t formatCode, bool smoothing);

// One rasteriser call per triangle (count groups of three vertices); a
// texture that is not a memory image draws as no texture. clip must lie
// inside the destination.
void RasterTexturedTriangles(Image* texture, const TriVertex* triangles, int32_t count, const IntRect& clip,
                             const Color& color, int32_t drawMode, void* destPixels, uint32_t destPitch,
                             int32_t formatCode, float tx, float ty, bool smoothing);

// Clips the destination rectangle (destI = dest ∩ clip) and maps what is
// left onto the source: srcF, in source pixels. False when destI or srcF is
// empty.
bool MapStretchRects(const IntRect& sourceRect, const IntRect& clip, const IntRect& destRect, DoubleRect& srcF,
                     IntRect& destI);
// The same for a horizontally mirrored stretch: what the clip cuts from the
// destination's right is taken from the source's left.
bool MapStretchRectsMirrored(const IntRect& sourceRect, const IntRect& clip, const IntRect& destRect,
                             DoubleRect& srcF, IntRect& destI);
// The entry of every stretch onto target: marks the source drawn, checks
// its rectangle, then maps the rectangles (mirrored or not) onto target's
// area cut by clip. False when there is nothing to draw.
bool BeginStretch(Image* source, const IntRect& sourceRect, const Image& target, const IntRect& clip,
                  const IntRect& destRect, bool mirrored, DoubleRect& srcF, IntRect& destI);

// The part of the source image a stretch of srcF may read: srcF rounded out
// and cut to the image. Coordinates of at most 2^30 keep every step in
// range; anything else (or a non-finite value) gives no window.
struct StretchWindow {
    int32_t x = 0;  // first column
    int32_t y = 0;  // first row
    int32_t width = 0;
    int32_t height = 0;
    bool Empty() const { return width < 1 || height < 1; }
};
StretchWindow SourceWindow(const DoubleRect& srcF, int32_t sourceWidth, int32_t sourceHeight);

} // namespace Vivra
