// Where each drawing slot of a surface image draws: through the 3D device
// when the image is the accelerated target, on the locked surface when it
// is an opaque picture of a software display, else on the 32-bit pixels.
//
// Every slot clamps its colour and cuts its rectangles to the image once at
// its top, before the path is chosen. The software copies are dropped after
// a surface path only when the image holds a surface afterwards: a surface
// always holds the current picture, while a routine that could not draw
// (no surface, a refused lock, a mode it lacks) leaves the pixels as the
// only copy.
#include "engine/display/DDInterface.h"
#include "engine/images/AcceleratedDrawing.h"
#include "engine/images/BlitHelpers.h"
#include "engine/images/DDImage.h"
#include "engine/images/LineWalk.h"
#include "engine/raster/TriangleFill.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace Vivra {

using namespace platform;

namespace {

IntRect ImageRect(const Image& image) { return IntRect(0, 0, image.Width(), image.Height()); }

// Negative extents count as empty too, so callers need not care how an intersection reports two
// rectangles that do not meet.
bool Empty(const IntRect& r) { return r.width <= 0 || r.height <= 0; }

} // namespace

// The result tells the caller whether the polygon has been dealt with, not whether it was drawn:
// false means the image is not the accelerated target and the caller has to fill the polygon some
// other way. The clip goes to the device as given, without being cut to the image here.
bool DDImage::FillPolygonAccelerated(const PolygonPoint* points, int32_t count, const IntRect* clip,
                                     const Color& color, int32_t drawMode, int32_t tx, int32_t ty)
{
    if (!IsAcceleratedTarget())
        return false;
    // A missing device draws nothing and still ends in true, so the caller does not fall back to
    // another path for a target that belongs to the device.
    if (AcceleratedDrawing* d3d = Accelerated())
        d3d->FillPolygon(points, count, clip, color.Clamped(), drawMode, tx, ty);
    return true;
}

// The rectangle is cut before the path is chosen, so all three paths get the same pixels: on an
// image 100 wide, x = 90 with width 20 becomes x = 90 with width 10. DispatchLine also relies on
// this cut for horizontal and vertical lines.
void DDImage::FillRect(const IntRect& rect, const Color& color, int32_t drawMode)
{
    const Color c = color.Clamped();
    const IntRect r = rect.Intersection(ImageRect(*this));
    if (Empty(r))
        return;
    if (IsAcceleratedTarget()) {
        if (AcceleratedDrawing* d3d = Accelerated())
            d3d->FillRect(r, c, drawMode);
        return;
    }
    CommitPixels();
    if (HasAlphaPixels() || DisplayAccelerated()) {
        // The base class must be named: a plain FillRect call here would come straight back to
        // this method and never end.
        MemoryImage::FillRect(r, c, drawMode);
        return;
    }
    // The mode is tested before GetSurface, so a mode other than these two neither asks for a
    // surface nor changes the picture.
    if (drawMode == DRAWMODE_NORMAL && GetSurface())
        SurfaceFillRect(r, c);
    else if (drawMode == DRAWMODE_ADDITIVE && GetSurface())
        SurfaceFillRectAdditive(r, c);
    DropCopiesIfSurface();
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode)
{
    DispatchLine(false, x1, y1, x2, y2, color, drawMode);
}

void DDImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode)
{
    DispatchLine(true, x1, y1, x2, y2, color, drawMode);
}

// Shared body of the plain and the smooth line. The smooth flag matters only for a slanted line
// drawn on the surface; the device, the 32-bit pixels and the rectangle fill treat both kinds
// alike.
void DDImage::DispatchLine(bool smooth, double x1, double y1, double x2, double y2, const Color& color,
                           int32_t drawMode)
{
    const Color c = color.Clamped();
    IntRect axis;
    // When the line is horizontal or vertical, axis receives the rectangle it covers and LineFits
    // is not asked, so such a line may stick out of the image. Only the surface path uses axis;
    // the device and the 32-bit path get the original end points.
    const bool isAxis = AxisLineRect(x1, y1, x2, y2, axis);
    // A slanted line is drawn only with both ends on pixels of the image.
    if (!isAxis && !LineFits(x1, y1, x2, y2, width, height))
        return;
    if (IsAcceleratedTarget()) {
        // The device draws no smooth lines: both kinds go as plain lines.
        if (AcceleratedDrawing* d3d = Accelerated())
            d3d->DrawLine(x1, y1, x2, y2, c, drawMode);
        return;
    }
    CommitPixels();
    if (HasAlphaPixels() || DisplayAccelerated()) {
        MemoryImage::DrawLine(x1, y1, x2, y2, c, drawMode);
        return;
    }
    if (isAxis) {
        // FillRect does the rest of the work here, including the cut to the image and the dropping
        // of the copies, which is why this branch returns without reaching the drop below.
        FillRect(axis, c, drawMode);
        return;
    }
    if (drawMode == DRAWMODE_NORMAL && GetSurface()) {
        if (smooth)
            SurfaceDrawLineSmooth(x1, y1, x2, y2, c);
        else
            SurfaceDrawLine(x1, y1, x2, y2, c);
    } else if (drawMode == DRAWMODE_ADDITIVE && GetSurface()) {
        if (smooth)
            SurfaceDrawLineSmoothAdditive(x1, y1, x2, y2, c);
        else
            SurfaceDrawLineAdditive(x1, y1, x2, y2, c);
    }
    DropCopiesIfSurface();
}

// The coverage buffer is addressed in image coordinates: coverageX and coverageY say where its
// first byte lies on the image. Spans and origin must therefore move together whenever the drawing
// is shifted, as it is for the temporary picture.
void DDImage::FillSpansWithCoverage(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                                    const uint8_t* coverage, size_t coverageSize, int32_t coverageX,
                                    int32_t coverageY, int32_t coverageRowLength)
{
    if (!spans || count <= 0)
        return;
    const Color c = color.Clamped();
    // The spans cut to the image, each kept only when its coverage bytes lie
    // in the buffer. The copy is ours: the caller's list is never moved.
    std::vector<Span> cut;
    cut.reserve(size_t(count));
    // The callback gets a half-open range, so left 3 and right 7 give a span of 4 pixels, columns
    // 3 to 6. Its coverage pointer is ignored because the fill routines are handed the buffer and
    // its origin again.
    walk::CoveredSpans(spans, count, width, height, coverage, coverageSize, coverageX, coverageY, coverageRowLength,
                       [&](int32_t y, int32_t left, int32_t right, const uint8_t*) {
                           cut.push_back(Span{y, left, right - left});
                       });
    // Past this point there is at least one span, which the bounding box below needs: with none,
    // its limits would keep their extreme starting values.
    if (cut.empty())
        return;
    const int32_t n = int32_t(cut.size());

    if (IsAcceleratedTarget()) {
        // Filled in a temporary picture of the spans' box, then blitted.
        int32_t left = std::numeric_limits<int32_t>::max(), top = left;
        int32_t right = std::numeric_limits<int32_t>::min(), bottom = right;
        // All four limits are inclusive, hence the - 1 here and the + 1 in w and h. Spans at y 5,
        // x 10, count 4 and at y 6, x 8, count 3 give left 8, right 13, top 5, bottom 6, so a box
        // 6 wide and 2 high.
        for (const Span& span : cut) {
            left = std::min(left, span.x);
            top = std::min(top, span.y);
            bottom = std::max(bottom, span.y);
            right = std::max(right, span.x + span.count - 1);
        }
        // The spans move into the temporary's coordinates and the coverage origin moves by the
        // same amount, so a pixel keeps its coverage byte. With left 8 and coverageX 7, column 10
        // reads offset 3 before the move; afterwards it is column 2 against origin -1, again
        // offset 3.
        for (Span& span : cut) {
            span.x -= left;
            span.y -= top;
        }
        const int32_t w = right - left + 1;
        const int32_t h = bottom - top + 1;
        MemoryImage temporary(*app);
        temporary.Allocate(w, h);
        temporary.FillSpansWithCoverage(cut.data(), n, c, drawMode, coverage, coverageSize, coverageX - left,
                                        coverageY - top, coverageRowLength);
        // The colour is already in the temporary's pixels, so the blit tints with White; passing c
        // would apply it a second time. The temporary is no DDImage, so Blit skips the hardware
        // copy and hands it to the device.
        Blit(&temporary, left, top, IntRect(0, 0, w, h), Color::White, drawMode);
        return;
    }
    if (GetSurface()) {
        SurfaceFillSpansWithCoverage(cut.data(), n, c, coverage, coverageSize, coverageX, coverageY,
                                     coverageRowLength);
        DropCopiesIfSurface();
        return;
    }
    // No surface can be had (a translucent picture, a display that cannot
    // make one): the pixels take the spans.
    MemoryImage::FillSpansWithCoverage(cut.data(), n, c, drawMode, coverage, coverageSize, coverageX, coverageY,
                                       coverageRowLength);
}

// Draws without scaling, so whatever the image edge cuts from the destination is cut from the
// source rectangle as well. The cut is also what lets a partly visible picture appear on the
// surface path: BlitPlace::Prepare there refuses a blit that reaches past the destination.
void DDImage::Blit(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color,
                   int32_t drawMode)
{
    if (!source)
        return;
    const IntRect dest = IntRect(x, y, sourceRect.width, sourceRect.height).Intersection(ImageRect(*this));
    if (Empty(dest))
        return;
    source->drawn = true;
    if (!SourceRectInside(*source, sourceRect))
        return;
    // Shifts the source by what was cut at the left and top: x = -5 with source x 10 and width 20
    // gives destination x 0, source x 15 and width 15. The subtraction runs in 64 bits so that a
    // far negative x cannot overflow it.
    const IntRect from(int32_t(sourceRect.x + (int64_t(dest.x) - x)), int32_t(sourceRect.y + (int64_t(dest.y) - y)),
                       dest.width, dest.height);
    const Color c = color.Clamped();
    CommitPixels();

    if (IsAcceleratedTarget()) {
        AcceleratedDrawing* d3d = Accelerated();
        if (!d3d)
            return;
        auto* surfaceSource = dynamic_cast<DDImage*>(source);
        // The hardware blit copies surface to surface without tint, blending or transform, so it
        // stands in for the device only when none of these is wanted and the source already holds
        // a surface.
        if (surfaceSource && surfaceSource->surface && d3d->TransformStackEmpty() && drawMode == DRAWMODE_NORMAL &&
            c == Color::White && !surfaceSource->hasTranslucent) {
            const RECT to{dest.x, dest.y, dest.x + dest.width, dest.y + dest.height};
            const RECT rect{from.x, from.y, from.x + from.width, from.y + from.height};
            // A failed blit leaves the picture to the device.
            if (HardwareBlit(*surfaceSource, to, rect) != HardwareBlitResult::BlitFailed)
                return;
        }
        if (auto* memorySource = dynamic_cast<MemoryImage*>(source))
            d3d->Blit(*memorySource, float(dest.x), float(dest.y), from, c, drawMode, false);
        return;
    }
    // The cursor area exception lifts only the accelerated display test: such an image still draws
    // on its 32-bit pixels when it has alpha.
    if (HasAlphaPixels() || (DisplayAccelerated() && !IsCursorAreaImage())) {
        MemoryImage::Blit(source, dest.x, dest.y, from, c, drawMode);
        return;
    }
    // Multiply has a surface routine here, unlike in the fills and lines. It takes c like the
    // other two, but CombineBlit does not apply the colour when multiplying.
    if (drawMode == DRAWMODE_NORMAL && GetSurface())
        SurfaceBlit(source, dest.x, dest.y, from, c);
    else if (drawMode == DRAWMODE_ADDITIVE && GetSurface())
        SurfaceBlitAdditive(source, dest.x, dest.y, from, c);
    else if (drawMode == DRAWMODE_MULTIPLY && GetSurface())
        SurfaceBlitMultiply(source, dest.x, dest.y, from, c);
    DropCopiesIfSurface();
}

void DDImage::BlitAt(Image* source, float x, float y, const IntRect& sourceRect, const IntRect& clip,
                     const Color& color, int32_t drawMode)
{
    if (!source)
        return;
    source->drawn = true;
    // Away from the device, a fractional position is handled as a rotation by angle 0, and
    // BlitRotated makes its own checks of the source, the clip and the colour.
    if (!IsAcceleratedTarget()) {
        BlitRotated(source, x, y, sourceRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
        return;
    }
    auto* memorySource = dynamic_cast<MemoryImage*>(source);
    AcceleratedDrawing* d3d = Accelerated();
    if (!memorySource || !d3d || !SourceRectInside(*source, sourceRect))
        return;
    const Color c = color.Clamped();
    const IntRect area = clip.Intersection(ImageRect(*this));
    const DoubleRect dest(x, y, sourceRect.width, sourceRect.height);
    const DoubleRect inside = dest.Intersection(DoubleRect(area.x, area.y, area.width, area.height));
    // An intersection as large as the destination means nothing is cut, and the plain device blit
    // serves. At x = 90.5 with width 20 and an area ending at 100, only 9.5 remains, so the
    // clipped form gets the whole source rectangle and the area.
    if (inside.width == dest.width && inside.height == dest.height)
        d3d->Blit(*memorySource, x, y, sourceRect, c, drawMode, true);
    else if (inside.width > 0 && inside.height > 0)
        d3d->BlitClipped(*memorySource, x, y, sourceRect, area, c, drawMode);
}

void DDImage::BlitRotated(Image* source, float x, float y, const IntRect& sourceRect, const IntRect& clip,
                          const Color& color, int32_t drawMode, double angle, float centerX, float centerY)
{
    if (!source)
        return;
    source->drawn = true;
    // A display target takes no rotated blit on any path, the device included, though its source
    // has been marked as drawn by then.
    if (displayTarget)
        return;
    auto* memorySource = dynamic_cast<MemoryImage*>(source);
    if (!memorySource || !SourceRectInside(*source, sourceRect))
        return;
    const Color c = color.Clamped();
    const IntRect area = clip.Intersection(ImageRect(*this));
    if (Empty(area))
        return;
    CommitPixels();
    if (IsAcceleratedTarget()) {
        if (AcceleratedDrawing* d3d = Accelerated())
            d3d->BlitRotated(*memorySource, x, y, area, c, drawMode, angle, centerX, centerY, sourceRect);
        return;
    }
    if (HasAlphaPixels() || DisplayAccelerated()) {
        MemoryImage::BlitRotated(source, x, y, sourceRect, area, c, drawMode, angle, centerX, centerY);
        return;
    }
    // One surface routine takes the draw mode itself, so there is no choice by mode here as there
    // is in Blit.
    if (GetSurface())
        SurfaceBlitRotated(source, x, y, sourceRect, area, c, drawMode, angle, centerX, centerY);
    DropCopiesIfSurface();
}

void DDImage::StretchBlit(Image* source, const IntRect& destRect, const IntRect& sourceRect, const IntRect& clip,
                          const Color& color, int32_t drawMode, bool fastStretch)
{
    DispatchStretch(false, source, destRect, sourceRect, clip, color, drawMode, fastStretch);
}

void DDImage::StretchBlitMirrored(Image* source, const IntRect& destRect, const IntRect& sourceRect,
                                  const IntRect& clip, const Color& color, int32_t drawMode, bool fastStretch)
{
    DispatchStretch(true, source, destRect, sourceRect, clip, color, drawMode, fastStretch);
}

// Shared body of the plain and mirrored stretch. destRect is passed on uncut with the area beside
// it, because cutting it would change the scale: 10 source pixels stretched to 40 from x = -20
// must show their last 5 across 20 columns, not all 10 squeezed into them.
void DDImage::DispatchStretch(bool mirrored, Image* source, const IntRect& destRect, const IntRect& sourceRect,
                              const IntRect& clip, const Color& color, int32_t drawMode, bool fastStretch)
{
    if (!source)
        return;
    source->drawn = true;
    if (!SourceRectInside(*source, sourceRect))
        return;
    const Color c = color.Clamped();
    const IntRect area = clip.Intersection(ImageRect(*this));
    if (Empty(area))
        return;
    CommitPixels();
    if (IsAcceleratedTarget()) {
        auto* memorySource = dynamic_cast<MemoryImage*>(source);
        // Without a device or a memory source nothing is drawn, and the return below still keeps
        // the accelerated target away from the surface routines.
        if (AcceleratedDrawing* d3d = Accelerated(); d3d && memorySource)
            d3d->StretchBlit(*memorySource, destRect, sourceRect, area, c, drawMode, fastStretch, mirrored);
        return;
    }
    // The mirrored surface stretch has one form for either speed.
    if (mirrored)
        SurfaceStretchBlitMirrored(source, destRect, sourceRect, area, c, drawMode);
    else
        SurfaceStretchBlit(source, destRect, sourceRect, area, c, drawMode, fastStretch);
    DropCopiesIfSurface();
}

void DDImage::BlitTransformed(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                              const Color& color, int32_t drawMode, const IntRect& sourceRect, bool smoothing)
{
    if (!source)
        return;
    source->drawn = true;
    auto* memorySource = dynamic_cast<MemoryImage*>(source);
    if (!memorySource || !SourceRectInside(*source, sourceRect))
        return;
    const Color c = color.Clamped();
    const IntRect area = clip.Intersection(ImageRect(*this));
    if (Empty(area))
        return;
    if (IsAcceleratedTarget()) {
        if (AcceleratedDrawing* d3d = Accelerated())
            d3d->BlitTransformed(*memorySource, &area, c, drawMode, sourceRect, matrix, smoothing, x, y, true);
        return;
    }
    // The matrix must be passed whenever the first argument is false, since RasterOnSurface then
    // dereferences it without a test. The triangle list is not read in that case.
    RasterOnSurface(false, source, x, y, &matrix, nullptr, 0, area, c, drawMode, sourceRect, smoothing);
}

void DDImage::BlitTexturedTriangles(Image* texture, const TriVertex* triangles, int32_t count, const IntRect& clip,
                                    const Color& color, int32_t drawMode, float tx, float ty, bool smoothing)
{
    // A null texture is not refused here. The device branch draws nothing for it, while the
    // surface branch passes it on to the triangle rasteriser.
    if (texture)
        texture->drawn = true;
    if (!triangles || count <= 0)
        return;
    const Color c = color.Clamped();
    const IntRect area = clip.Intersection(ImageRect(*this));
    if (Empty(area))
        return;
    if (IsAcceleratedTarget()) {
        auto* memoryTexture = dynamic_cast<MemoryImage*>(texture);
        if (AcceleratedDrawing* d3d = Accelerated(); d3d && memoryTexture)
            d3d->DrawTexturedTriangles(triangles, count, c, drawMode, *memoryTexture, tx, ty, smoothing);
        return;
    }
    RasterOnSurface(true, texture, tx, ty, nullptr, triangles, count, area, c, drawMode, IntRect(), smoothing);
}

// Locks the surface once and runs one of two rasterisers on its memory. With triangles set, tris
// and count are used and x, y are the offset of the triangles; otherwise matrix and sourceRect are
// used and x, y place the picture.
void DDImage::RasterOnSurface(bool triangles, Image* source, float x, float y, const Matrix3x3* matrix,
                              const TriVertex* tris, int32_t count, const IntRect& clip, const Color& color,
                              int32_t drawMode, const IntRect& sourceRect, bool smoothing)
{
    // The source's pixels first: when it is this image, reading them back
    // takes a lock of its own.
    if (auto* memorySource = dynamic_cast<MemoryImage*>(source))
        memorySource->Pixels();
    SurfaceLock lock(*this);
    if (!lock.Locked())
        return;
    // The rasteriser writes only the layouts it knows; a 24-bit or unusual
    // 16-bit surface is left as it was.
    const std::optional<int32_t> code =
        SurfaceFormatCode(lock.BitCount(), lock.RedMask(), lock.GreenMask(), lock.BlueMask());
    uint8_t* first = lock.Pixels();
    if (code && first) {
        // The row distance comes from the lock, not from the image width, because a DirectDraw
        // surface may pad its rows.
        const uint32_t pitch = uint32_t(lock.Pitch());
        if (triangles)
            RasterTexturedTriangles(source, tris, count, clip, color, drawMode, first, pitch, *code, x, y,
                                    smoothing);
        else
            RasterMatrixBlit(source, x, y, *matrix, clip, color, drawMode, sourceRect, first, pitch, *code,
                             smoothing);
    }
    // Released by hand so that the surface is unlocked before the copies are dropped; left to the
    // destructor, the lock would last until after that call.
    lock.Release();
    DropCopiesIfSurface();
}

// Keeps the place of the picture and reverses its columns: on the surface path, with x = 10 and
// width 4, source column 0 lands on 13 and column 3 on 10. The source is not marked as drawn here;
// on that path BlitSource does it.
void DDImage::BlitMirrored(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color,
                           int32_t drawMode)
{
    if (!source || !SourceRectInside(*source, sourceRect))
        return;
    // A mirrored source cannot be shifted by what a cut takes away, so only
    // a destination wholly inside the image is drawn.
    if (x < 0 || y < 0 || int64_t(x) + sourceRect.width > width || int64_t(y) + sourceRect.height > height)
        return;
    const Color c = color.Clamped();
    CommitPixels();
    if (IsAcceleratedTarget()) {
        auto* memorySource = dynamic_cast<MemoryImage*>(source);
        if (AcceleratedDrawing* d3d = Accelerated(); d3d && memorySource)
            d3d->BlitMirrored(*memorySource, float(x), float(y), sourceRect, c, drawMode, false);
        return;
    }
    if (drawMode == DRAWMODE_NORMAL && GetSurface())
        SurfaceBlitMirrored(source, x, y, sourceRect, c);
    else if (drawMode == DRAWMODE_ADDITIVE && GetSurface())
        SurfaceBlitMirroredAdditive(source, x, y, sourceRect, c);
    DropCopiesIfSurface();
}

} // namespace Vivra
