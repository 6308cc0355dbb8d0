#pragma once
// The abstract picture: a size, the path it came from, a grid of cels and an
// optional animation, plus the drawing slots every picture is drawn through.
// The base slots draw nothing; MemoryImage draws in software.
#include "engine/images/Color.h"
#include "engine/util/Matrix.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vivra {

enum DrawMode : int32_t {
    DRAWMODE_NORMAL = 0,    // alpha blend
    DRAWMODE_ADDITIVE = 1,  // saturating add
    DRAWMODE_MULTIPLY = 2,
};

// One row segment: row y, first column x, count pixels.
struct Span {
    int32_t y;
    int32_t x;
    int32_t count;
};

struct PolygonPoint {
    int32_t x;
    int32_t y;
};

// The rasteriser's input vertex: position in pixels (pixel centres on whole
// numbers), texture coordinates 0..1 and a 0xAARRGGBB colour.
struct TriVertex {
    float x;
    float y;
    float u;
    float v;
    uint32_t color;
};
static_assert(sizeof(TriVertex) == 20, "TriVertex is laid out as five 32-bit words");

// In which order and for how long the cels of a picture are shown.
struct ImageAnimation {
    enum Type : int32_t { NONE = 0, ONCE = 1, PING_PONG = 2, LOOP = 3 };

    int32_t type = NONE;
    int32_t frameDelay = 1;
    int32_t frameCount = 1;
    std::vector<int32_t> perFrameDelays;  // empty: every frame lasts frameDelay
    std::vector<int32_t> frameMap;        // empty: frame i shows cel i
    int32_t totalDuration = 0;            // meaningful after SetUp

    // Completes a record whose type, delays and frame map the loader filled.
    void SetUp(int32_t celCount, int32_t beginDelay, int32_t endDelay);
};

class Image {
public:
    bool drawn = false;      // set on a source image by the blits that draw it
    std::string filePath;    // what the picture was loaded from
    std::unique_ptr<ImageAnimation> animation;

    Image() = default;
    // Takes the size, the cel layout and a copy of the animation; not the
    // path and not the drawn flag.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // The drawing slots. Colours and rectangles are the caller's; a slot
    // clamps the colour once at its entry (Color::Clamped).
    virtual bool FillPolygonAccelerated(const PolygonPoint* points, int32_t count, const IntRect* clip,
                                        const Color& color, int32_t drawMode, int32_t tx, int32_t ty);
    virtual void FillRect(const IntRect& rect, const Color& color, int32_t drawMode);
    // Four FillRect calls covering rect.width + 1 columns and rect.height + 1
    // rows, no pixel twice.
    virtual void DrawRect(const IntRect& rect, const Color& color, int32_t drawMode);
    virtual void ClearRect(const IntRect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode);
    virtual void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                                int32_t drawMode);
    // One FillRect per span.
    virtual void FillSpans(const Span* spans, int32_t count, const Color& color, int32_t drawMode);
    // coverage holds coverageSize bytes, coverageRowLength a row, its first
    // byte at (coverageX, coverageY).
    virtual void FillSpansWithCoverage(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                                       const uint8_t* coverage, size_t coverageSize, int32_t coverageX,
                                       int32_t coverageY, int32_t coverageRowLength);
    virtual void Blit(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color,
                      int32_t drawMode);
    virtual void BlitAt(Image* source, float x, float y, const IntRect& sourceRect, const IntRect& clip,
                        const Color& color, int32_t drawMode);
    virtual void BlitRotated(Image* source, float x, float y, const IntRect& sourceRect, const IntRect& clip,
                             const Color& color, int32_t drawMode, double angle, float centerX, float centerY);
    virtual void StretchBlit(Image* source, const IntRect& destRect, const IntRect& sourceRect,
                             const IntRect& clip, const Color& color, int32_t drawMode, bool fastStretch);
    virtual void BlitTransformed(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                                 const Color& color, int32_t drawMode, const IntRect& sourceRect,
                                 bool smoothing);
    // triangles: count groups of three vertices.
    virtual void BlitTexturedTriangles(Image* texture, const TriVertex* triangles, int32_t count,
                                       const IntRect& clip, const Color& color, int32_t drawMode, float tx,
                                       float ty, bool smoothing);
    virtual void BlitMirrored(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color,
                              int32_t drawMode);
    virtual void StretchBlitMirrored(Image* source, const IntRect& destRect, const IntRect& sourceRect,
                                     const IntRect& clip, const Color& color, int32_t drawMode,
                                     bool fastStretch);

    // True when this image is the display's draw surface on an accelerated
    // display, where the 3D device draws smooth transforms itself. Plain and
    // memory images never are.
    virtual bool IsAcceleratedTarget() const { return false; }

    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    int32_t NumRows() const { return numRows; }
    int32_t NumCols() const { return numCols; }
    int32_t CelWidth() const { return width / numCols; }
    int32_t CelHeight() const { return height / numRows; }
    // Cels are numbered row by row; an index past the last cel gives a
    // rectangle below the picture.
    IntRect CelRect(int32_t cel) const;

    // Rows and columns are kept at least 1, so the cel sizes never divide by 0.
    void SetCelLayout(int32_t rows, int32_t cols);
    // The other image's rows, columns and (a copy of) its animation.
    void CopyCelLayout(const Image& other);

protected:
    // Derived classes size their pixel stores from these.
    int32_t width = 0;
    int32_t height = 0;

private:
    int32_t numRows = 1;
    int32_t numCols = 1;
};

// The 0 × 0 image a drawing context without a target draws on: nothing.
extern Image nullImage;

// A source rectangle the blits may read: non-empty and wholly inside image.
inline bool SourceRectInside(const Image& image, const IntRect& s)
{
    return s.x >= 0 && s.y >= 0 && s.width > 0 && s.height > 0 &&
           int64_t(s.x) + s.width <= image.Width() && int64_t(s.y) + s.height <= image.Height();
}

} // namespace Vivra
