// The drawing context's state stack and the translation and clipping of
// each drawing call into one slot of the target.
#include "engine/graphics/Graphics.h"

#include "engine/font/Font.h"
#include "engine/graphics/Truncate.h"

#include <cmath>
#include <utility>

namespace Vivra {

namespace {

// x + translation, in double precision, truncated toward zero.
int32_t Translated(int32_t value, float translation)
{
    // The sum is formed in double because a float holds integers exactly only up to 2^24; a larger
    // coordinate would lose its low bits. Truncation goes toward zero on both sides of it: -3 with
    // a translation of 2.5 is -0.5 and gives 0.
    return TruncToInt32(double(value) + double(translation));
}

// A source rectangle the slots may read: non-empty and wholly inside the
// image. The slots trust it, so an off-image rectangle would read outside the
// source's pixels.
bool SourceFits(const Image& image, const IntRect& s)
{
    return SourceRectInside(image, s);
}

IntRect WholeImage(const Image& image)
{
    return IntRect(0, 0, image.Width(), image.Height());
}

} // namespace

Graphics::Graphics(Image* target)
{
    // With a null target the defaults of GraphicsState stay, so destImage is not null after
    // construction and the drawing methods call through it without a test.
    if (target) {
        destImage = target;
        clipRect = IntRect(0, 0, target->Width(), target->Height());
        accelerated = target->IsAcceleratedTarget();
    }
}

// Copies the state part alone. The copy shares the target and font pointers, but narrowing its
// clip or moving it leaves this context as it was, which DrawImageFramed relies on for its
// temporary contexts.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

std::unique_ptr<Graphics> Graphics::Clone() const
{
    return std::make_unique<Graphics>(*this);
}

void Graphics::PushState()
{
    // The cast slices off the stack itself, so a saved entry holds one plain state and no nested
    // history.
    stateStack.push_back(static_cast<const GraphicsState&>(*this));
}

void Graphics::PopState()
{
    if (stateStack.empty())
        return;
    // Everything in the state comes back, including target, font and colour, not just translation
    // and clip.
    static_cast<GraphicsState&>(*this) = stateStack.back();
    stateStack.pop_back();
}

void Graphics::Translate(int32_t dx, int32_t dy)
{
    transX += float(dx);
    transY += float(dy);
}

void Graphics::IntersectClip(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Only the position is translated; the size is used as given. The result is in target pixels,
    // so a later Translate does not move it and the order of the two calls matters: after
    // Translate(10, 0), a clip at x = 5 starts at 15.
    clipRect = clipRect.Intersection(IntRect(Translated(x, transX), Translated(y, transY), w, h));
}

bool Graphics::ClipLine(double& x1, double& y1, double& x2, double& y2) const
{
    const double cx = clipRect.x;
    const double cy = clipRect.y;
    // Right and bottom are exclusive, the first column and row outside the clip. They are summed
    // in double, so a large position plus size cannot overflow.
    const double right = double(clipRect.x) + clipRect.width;
    const double bottom = double(clipRect.y) + clipRect.height;

    // With the ends ordered left to right, only the first can need moving to the left edge and
    // only the second to the right edge.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 < cx) {
        if (x2 < cx)
            return false;
        // Here x1 < cx <= x2, so the divisor is not zero. y1 must be moved before x1 is
        // overwritten, since the slope and the distance both use the old x1.
        y1 += (y2 - y1) / (x2 - x1) * (cx - x1);
        x1 = cx;
    }
    if (x2 >= right) {
        if (x1 >= right)
            return false;
        // Again x1 < right <= x2 keeps the divisor positive. For a clip of x = 0, width 100 and a
        // line from (50, 0) to (150, 100), y2 becomes 100 + 1 * (99 - 150) = 49 and x2 becomes 99.
        y2 += (y2 - y1) / (x2 - x1) * (right - 1 - x2);
        x2 = right - 1;
    }

    // The same steps for the rows, working on the ends already cut to the columns. This second
    // exchange can undo the left-to-right order, which is no longer needed.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y1 < cy) {
        if (y2 < cy)
            return false;
        x1 += (x2 - x1) / (y2 - y1) * (cy - y1);
        y1 = cy;
    }
    if (y2 >= bottom) {
        if (y1 >= bottom)
            return false;
        x2 += (x2 - x1) / (y2 - y1) * (bottom - 1 - y2);
        y2 = bottom - 1;
    }
    return true;
}

void Graphics::FillRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // A fully transparent colour paints nothing, whatever the draw mode.
    if (color.a == 0)
        return;
    const IntRect r(Translated(x, transX), Translated(y, transY), w, h);
    destImage->FillRect(r.Intersection(clipRect), color, drawMode);
}

void Graphics::DrawRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (color.a == 0)
        return;
    const int32_t rx = Translated(x, transX);
    const int32_t ry = Translated(y, transY);
    // The extra column and row match what an outline covers: x = 5 with w = 10 touches columns 5
    // to 15, which is 11.
    const IntRect outline(rx, ry, WrapToInt32(int64_t(w) + 1), WrapToInt32(int64_t(h) + 1));
    // When the clip cuts nothing off, one slot call draws the whole outline; otherwise it is put
    // together from four one-pixel fills.
    if (outline.Intersection(clipRect) == outline) {
        destImage->DrawRect(IntRect(rx, ry, w, h), color, drawMode);
        return;
    }
    // Each edge is translated and clipped on its own.
    FillRect(x, y, WrapToInt32(int64_t(w) + 1), 1);
    FillRect(x, WrapToInt32(int64_t(y) + h), WrapToInt32(int64_t(w) + 1), 1);
    // The sides start one row down and are h - 1 tall, so the corners belong to the top and bottom
    // edges alone and a translucent colour is not laid on them twice. With h = 4 the sides cover
    // rows y + 1 to y + 3.
    FillRect(x, WrapToInt32(int64_t(y) + 1), 1, WrapToInt32(int64_t(h) - 1));
    FillRect(WrapToInt32(int64_t(x) + w), WrapToInt32(int64_t(y) + 1), 1, WrapToInt32(int64_t(h) - 1));
}

void Graphics::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The ends stay in double, so a fractional translation is kept, and they are translated first
    // because ClipLine works in target pixels.
    double X1 = double(x1) + transX;
    double Y1 = double(y1) + transY;
    double X2 = double(x2) + transX;
    double Y2 = double(y2) + transY;
    if (ClipLine(X1, Y1, X2, Y2))
        destImage->DrawLine(X1, Y1, X2, Y2, color, drawMode);
}

void Graphics::DrawString(const std::u16string& text, int32_t x, int32_t y)
{
    // Untranslated: the font draws its glyphs through this context.
    if (font)
        font->PaintText(this, x, y, text, color, clipRect);
}

void Graphics::DrawImage(Image* image, int32_t x, int32_t y)
{
    if (!image)
        return;
    if (IsScaled()) {
        // The overload with a source rectangle holds the stretching code, so a scaled context goes
        // through it with the whole image.
        DrawImage(image, x, y, WholeImage(*image));
        return;
    }
    const int32_t tx = Translated(x, transX);
    const int32_t ty = Translated(y, transY);
    const IntRect c = IntRect(tx, ty, image->Width(), image->Height()).Intersection(clipRect);
    if (c.width <= 0 || c.height <= 0)
        return;
    // What the clip cuts off the left and top is skipped in the source too. An image 20 wide at tx
    // = -5 with the clip starting at 0 is drawn at 0 from source column 5, 15 columns wide.
    destImage->Blit(image, c.x, c.y, IntRect(WrapToInt32(int64_t(c.x) - tx), WrapToInt32(int64_t(c.y) - ty), c.width, c.height),
                    ImageColor(), drawMode);
}

void Graphics::DrawImage(Image* image, int32_t x, int32_t y, const IntRect& s)
{
    if (!image || !SourceFits(*image, s))
        return;
    const int32_t tx = Translated(x, transX);
    const int32_t ty = Translated(y, transY);
    if (!IsScaled()) {
        const IntRect c = IntRect(tx, ty, s.width, s.height).Intersection(clipRect);
        if (c.width <= 0 || c.height <= 0)
            return;
        const IntRect source(WrapToInt32(int64_t(s.x) + c.x - tx), WrapToInt32(int64_t(s.y) + c.y - ty), c.width, c.height);
        destImage->Blit(image, c.x, c.y, source, ImageColor(), drawMode);
        return;
    }
    // Scaled about the scale origin: the slot stretches and clips.
    const IntRect dest(TruncToInt32(std::floor((double(tx) - scaleOrigX) * scaleX) + scaleOrigX),
                       TruncToInt32(std::floor((double(ty) - scaleOrigY) * scaleY) + scaleOrigY),
                       TruncToInt32(std::ceil(double(s.width) * scaleX)),
                       TruncToInt32(std::ceil(double(s.height) * scaleY)));
    // The source is passed uncut. Position is floored and size rounded up: with origin 10 and
    // scale 2, tx = 15 lands on 20, and a width of 7 at scale 1.5 becomes 11.
    destImage->StretchBlit(image, dest, s, clipRect, ImageColor(), drawMode, fastStretch);
}

void Graphics::DrawImageMirror(Image* image, int32_t x, int32_t y, const IntRect& s, bool mirror)
{
    if (!mirror) {
        DrawImage(image, x, y, s);
        return;
    }
    // Mirroring ignores the scale.
    if (!image || !SourceFits(*image, s))
        return;
    const int32_t tx = Translated(x, transX);
    const int32_t ty = Translated(y, transY);
    const IntRect c = IntRect(tx, ty, s.width, s.height).Intersection(clipRect);
    if (c.width <= 0 || c.height <= 0)
        return;
    // Columns clipped off on the left of the drawing are the source's right.
    const IntRect source(WrapToInt32(int64_t(s.x) + s.width - (int64_t(c.x) - tx) - c.width),
                         WrapToInt32(int64_t(s.y) + c.y - ty), c.width, c.height);
    // Only columns are mirrored; rows are cut as in DrawImage. For a source 20 wide from column 0,
    // with 5 columns clipped on the left, the source starts at 20 - 5 - 15 = 0, leaving out
    // columns 15 to 19.
    destImage->BlitMirrored(image, c.x, c.y, source, ImageColor(), drawMode);
}

void Graphics::DrawImageAt(Image* image, float x, float y)
{
    if (image)
        DrawImageAt(image, x, y, WholeImage(*image));
}

void Graphics::DrawImageAt(Image* image, float x, float y, const IntRect& s)
{
    if (!image || !SourceFits(*image, s))
        return;
    // The position stays in float and is not clipped here; the slot receives clipRect and the
    // whole source instead.
    destImage->BlitAt(image, x + transX, y + transY, s, clipRect, ImageColor(), drawMode);
}

void Graphics::DrawImageScaled(Image* image, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (image)
        DrawImageScaled(image, IntRect(x, y, w, h), WholeImage(*image));
}

void Graphics::DrawImageScaled(Image* image, const IntRect& d, const IntRect& s)
{
    if (!image || !SourceFits(*image, s))
        return;
    const IntRect dest(Translated(d.x, transX), Translated(d.y, transY), d.width, d.height);
    destImage->StretchBlit(image, dest, s, clipRect, ImageColor(), drawMode, fastStretch);
}

void Graphics::DrawImageScaledMirror(Image* image, const IntRect& d, const IntRect& s, bool mirror)
{
    if (!mirror) {
        DrawImageScaled(image, d, s);
        return;
    }
    if (!image || !SourceFits(*image, s))
        return;
    const IntRect dest(Translated(d.x, transX), Translated(d.y, transY), d.width, d.height);
    destImage->StretchBlitMirrored(image, dest, s, clipRect, ImageColor(), drawMode, fastStretch);
}

void Graphics::DrawImageRotated(Image* image, float x, float y, double angle, float centerX, float centerY,
                                const IntRect* source)
{
    if (!image)
        return;
    const IntRect s = source ? *source : WholeImage(*image);
    if (!SourceFits(*image, s))
        return;
    destImage->BlitRotated(image, x + transX, y + transY, s, clipRect, ImageColor(), drawMode, angle, centerX,
                           centerY);
}

void Graphics::DrawImageRotated(Image* image, int32_t x, int32_t y, double angle, const IntRect* source)
{
    if (!image)
        return;
    // Integer halving rounds down, so a source 15 wide turns about column 7.
    const int32_t cx = source ? source->width / 2 : image->Width() / 2;
    const int32_t cy = source ? source->height / 2 : image->Height() / 2;
    DrawImageRotated(image, float(x), float(y), angle, float(cx), float(cy), source);
}

void Graphics::DrawImageRotated(Image* image, int32_t x, int32_t y, double angle, int32_t centerX,
                                int32_t centerY, const IntRect* source)
{
    // The casts select the float overload; with integer arguments this call would resolve to
    // itself and never end.
    DrawImageRotated(image, float(x), float(y), angle, float(centerX), float(centerY), source);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3x3& matrix, const IntRect& s, float x, float y)
{
    if (!image || !SourceFits(*image, s))
        return;
    destImage->BlitTransformed(image, x + transX, y + transY, matrix, clipRect, ImageColor(), drawMode, s,
                               smoothing);
}

void Graphics::DrawTexturedTriangles(Image* texture, const TriVertex* triangles, int32_t count)
{
    // The slot adds the translation to the vertices.
    destImage->BlitTexturedTriangles(texture, triangles, count, clipRect, ImageColor(), drawMode, transX, transY,
                                     smoothing);
}

void Graphics::DrawImageTransform(Image* image, const Transform& transform, const IntRect& s, float x, float y,
                                  bool smooth)
{
    if (!image)
        return;
    // The cases run from the general one to the simplest: matrix, rotation, scale, then plain
    // translation. Smooth drawing takes the matrix path only on an accelerated target; elsewhere
    // it keeps float positions where a branch offers them. The source is not tested here, as the
    // methods called do that.
    if (transform.IsComplex() || (smooth && destImage->IsAcceleratedTarget())) {
        Transform built = transform;   // building the matrix caches it in the transform
        DrawImageMatrix(image, built.GetMatrix(), s, x, y);
        return;
    }

    const float hw = float(s.width) * 0.5f;
    const float hh = float(s.height) * 0.5f;
    const Vector2 p1 = transform.FirstTranslation();
    const Vector2 p2 = transform.SecondTranslation();

    if (transform.HasRotation()) {
        // The turning point measured from the source's top left corner. The first translation
        // moves the image before it turns, so it shifts this point the opposite way.
        const float rx = hw - p1.x;
        const float ry = hh - p1.y;
        // Places the corner so that the turning point falls on x + p2.x. With hw = 10, p1.x = 4,
        // p2.x = 0 and x = 100, rx is 6 and px is 94.5, which truncates to 94.
        const double px = double(x) + p2.x - rx + 0.5;
        const double py = double(y) + p2.y - ry + 0.5;
        if (smooth)
            DrawImageRotated(image, float(px), float(py), transform.Rotation(), rx, ry, &s);
        else
            DrawImageRotated(image, TruncToInt32(px), TruncToInt32(py), transform.Rotation(), TruncToInt32(rx),
                             TruncToInt32(ry), &s);
        return;
    }

    if (transform.HasScale()) {
        const Vector2 scale = transform.ScaleFactors();
        // A pure left-right flip keeps its size, so it needs no stretch.
        if (scale.x == -1.0f && scale.y == 1.0f) {
            DrawImageMirror(image, TruncToInt32(double(x) + p1.x + p2.x - hw + 0.5),
                            TruncToInt32(double(y) + p1.y + p2.y - hh + 0.5), s, true);
            return;
        }
        const float sw = hw * scale.x;
        const float sh = hh * scale.y;
        IntRect dest(TruncToInt32(double(x) + p2.x - sw), TruncToInt32(double(y) + p2.y - sh),
                     TruncToInt32(2.0 * sw), TruncToInt32(2.0 * sh));
        const bool mirror = scale.x == -1.0f;
        if (mirror && dest.width < 0) {
            // A mirror scale puts x on the right edge with a negative width;
            // the mirrored stretch wants the left edge and a positive width.
            dest.x = WrapToInt32(int64_t(dest.x) + dest.width);
            // Uses the width after dest.x has been moved by its negative value; swapping the two
            // lines would move x the wrong way. With hw = 10, scale.x = -1 and x + p2.x = 100,
            // dest starts as x = 110, width -20 and ends as x = 90, width 20.
            dest.width = WrapToInt32(-int64_t(dest.width));
        }
        DrawImageScaledMirror(image, dest, s, mirror);
        return;
    }

    // Goes from the centre to the top left corner; the added 0.5 makes the later truncation round
    // to the nearest pixel for positions that are not negative. A source 15 wide centred on 100
    // starts at 93.
    const double px = double(x) + p1.x + p2.x - hw + 0.5;
    const double py = double(y) + p1.y + p2.y - hh + 0.5;
    if (smooth)
        DrawImageAt(image, float(px), float(py), s);
    else
        DrawImage(image, TruncToInt32(px), TruncToInt32(py), s);
}

} // namespace Vivra
