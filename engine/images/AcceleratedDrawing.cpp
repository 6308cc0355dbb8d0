/*
 * Turns each placement, flip, stretch or turn into one matrix for BlitTransformed. The position is
 * already in that matrix, so the x and y arguments passed along are 0, and centred is false
 * because the steps measure from the source rectangle's corner. Nothing is kept between calls.
 */
#include "engine/images/AcceleratedDrawing.h"

namespace Vivra {

void AcceleratedDrawing::Blit(MemoryImage& image, float x, float y, const IntRect& source, const Color& color,
                              int32_t drawMode, bool smooth)
{
    if (!TransformStackEmpty()) {
        // Under a pushed transform the device filters linearly anyway.
        Matrix3x3 matrix;
        matrix.Translate(x, y);
        BlitTransformed(image, nullptr, color, drawMode, source, matrix, true, 0, 0, false);
        return;
    }
    // Only this path honours the caller's smooth; the matrix path above passes true whatever was
    // asked.
    BlitPieces(image, x, y, source, color, drawMode, smooth);
}

void AcceleratedDrawing::BlitClipped(MemoryImage& image, float x, float y, const IntRect& source,
                                     const IntRect& clip, const Color& color, int32_t drawMode)
{
    Matrix3x3 matrix;
    matrix.Translate(x, y);
    BlitTransformed(image, &clip, color, drawMode, source, matrix, true, 0, 0, false);
}

void AcceleratedDrawing::BlitMirrored(MemoryImage& image, float x, float y, const IntRect& source,
                                      const Color& color, int32_t drawMode, bool smooth)
{
    Matrix3x3 matrix;
    // The flip negates x about 0, so the rectangle is first moved wholly left of it. With a width
    // of 32, column 0 goes to -32, then to 32, and ends at x + 32, while the right edge ends at x.
    matrix.Translate(-float(source.width), 0);
    matrix.Scale(-1, 1);
    matrix.Translate(x, y);
    BlitTransformed(image, nullptr, color, drawMode, source, matrix, smooth, 0, 0, false);
}

void AcceleratedDrawing::StretchBlit(MemoryImage& image, const IntRect& dest, const IntRect& source,
                                     const IntRect& clip, const Color& color, int32_t drawMode, bool quick,
                                     bool mirror)
{
    // Both source sides are divisors, so neither may be 0.
    const float sx = float(dest.width) / float(source.width);
    const float sy = float(dest.height) / float(source.height);
    Matrix3x3 matrix;
    if (mirror) {
        // This shift comes before the scale and so is in source pixels. For a source 20 wide and a
        // dest 50 wide, sx is 2.5: the left edge goes 0, -20, 50 and lands on dest's right edge.
        matrix.Translate(-float(source.width), 0);
        matrix.Scale(-sx, sy);
    } else {
        matrix.Scale(sx, sy);
    }
    matrix.Translate(float(dest.x), float(dest.y));
    BlitTransformed(image, &clip, color, drawMode, source, matrix, !quick, 0, 0, false);
}

void AcceleratedDrawing::BlitRotated(MemoryImage& image, float x, float y, const IntRect& clip, const Color& color,
                                     int32_t drawMode, double angle, float centerX, float centerY,
                                     const IntRect& source)
{
    Matrix3x3 matrix;
    // Puts the pivot on the origin, the one point a rotation leaves in place. The last step then
    // sets it at (x + centerX, y + centerY) for any angle, and angle 0 reduces to Translate(x, y).
    matrix.Translate(-centerX, -centerY);
    matrix.Rotate(float(angle));
    matrix.Translate(x + centerX, y + centerY);
    BlitTransformed(image, &clip, color, drawMode, source, matrix, true, 0, 0, false);
}

} // namespace Vivra
