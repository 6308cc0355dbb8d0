/*
 * Each override builds one text line with a short-lived Line, whose helpers append a fragment and
 * return the same Line so that calls chain, then pushes the finished string onto calls. Fragments
 * follow the slot's parameter order and start with a space, so expected strings must match order
 * and spacing exactly. Nothing is drawn; apart from the return values, the log is the only effect.
 */
#pragma once
// An image for drawing tests that draws nothing and logs every drawing slot
// with all its arguments, one line a call, e.g.
//   "FillRect (0,0,4,4) #0,0,0,255 m0"
//   "Blit src@3,4 (0,0,5,5) #255,255,255,255 m0"
// Source images are named by their `name`, so a table of expected lines reads
// like the calls themselves.
#include "engine/images/Image.h"

#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

class RecordingImage : public Vivra::Image {
public:
    // Other images' logs show this when the image is a source, so two sources left at the default
    // cannot be told apart.
    std::string name = "img";
    // Read afresh on each IsAcceleratedTarget call, so a test may switch it between drawing calls.
    bool acceleratedTarget = false;
    // Oldest call first; it grows until the test clears it.
    std::vector<std::string> calls;

    // The size is assigned in the body because width and height are inherited members, which an
    // initializer list cannot name.
    explicit RecordingImage(int w = 0, int h = 0, std::string imageName = "img") : name(std::move(imageName))
    {
        width = w;
        height = h;
    }

    bool IsAcceleratedTarget() const override { return acceleratedTarget; }

    // Returns false for any input, but only after logging, so a caller that then turns to another
    // slot leaves both lines. A triangle without a clip reads "FillPolygonAccelerated 0,0 4,0 4,4
    // clip none #255,0,0,255 m0 0,0".
    bool FillPolygonAccelerated(const Vivra::PolygonPoint* points, int32_t count, const Vivra::IntRect* clip,
                                const Vivra::Color& color, int32_t mode, int32_t tx, int32_t ty) override
    {
        Line l("FillPolygonAccelerated");
        for (int32_t i = 0; i < count; ++i)
            l.out << " " << points[i].x << "," << points[i].y;
        l.out << " clip";
        if (clip)
            l.rect(*clip);
        else
            l.out << " none";
        l.color(color).mode(mode).out << " " << tx << "," << ty;
        calls.push_back(l.str());
        return false;
    }
    void FillRect(const Vivra::IntRect& r, const Vivra::Color& c, int32_t mode) override
    {
        // The temporary Line lives until the end of this statement, and str() copies the text out
        // before it goes.
        calls.push_back(Line("FillRect").rect(r).color(c).mode(mode).str());
    }
    void DrawRect(const Vivra::IntRect& r, const Vivra::Color& c, int32_t mode) override
    {
        calls.push_back(Line("DrawRect").rect(r).color(c).mode(mode).str());
    }
    void ClearRect(const Vivra::IntRect& r) override { calls.push_back(Line("ClearRect").rect(r).str()); }
    void DrawLine(double x1, double y1, double x2, double y2, const Vivra::Color& c, int32_t mode) override
    {
        calls.push_back(Line("DrawLine").pt(x1, y1).pt(x2, y2).color(c).mode(mode).str());
    }
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const Vivra::Color& c, int32_t mode) override
    {
        calls.push_back(Line("DrawLineSmooth").pt(x1, y1).pt(x2, y2).color(c).mode(mode).str());
    }
    void FillSpans(const Vivra::Span* spans, int32_t count, const Vivra::Color& c, int32_t mode) override
    {
        // Each span is written row first, as y:x+count: five pixels from x 10 on row 3 give
        // "3:10+5". A count of zero leaves just the colour and mode.
        Line l("FillSpans");
        for (int32_t i = 0; i < count; ++i)
            l.out << " " << spans[i].y << ":" << spans[i].x << "+" << spans[i].count;
        calls.push_back(l.color(c).mode(mode).str());
    }
    // The coverage pointer is left unnamed and its bytes are not logged, only the size, so calls
    // that differ just in coverage values give equal lines.
    void FillSpansWithCoverage(const Vivra::Span* spans, int32_t count, const Vivra::Color& c, int32_t mode,
                               const uint8_t*, size_t coverageSize, int32_t cx, int32_t cy, int32_t row) override
    {
        Line l("FillSpansWithCoverage");
        for (int32_t i = 0; i < count; ++i)
            l.out << " " << spans[i].y << ":" << spans[i].x << "+" << spans[i].count;
        l.color(c).mode(mode).out << " cov " << coverageSize << " at " << cx << "," << cy << " row " << row;
        calls.push_back(l.str());
    }
    void Blit(Vivra::Image* src, int32_t x, int32_t y, const Vivra::IntRect& s, const Vivra::Color& c,
              int32_t mode) override
    {
        calls.push_back(Line("Blit").src(src).at(x, y).rect(s).color(c).mode(mode).str());
    }
    void BlitAt(Vivra::Image* src, float x, float y, const Vivra::IntRect& s, const Vivra::IntRect& clip,
                const Vivra::Color& c, int32_t mode) override
    {
        calls.push_back(Line("BlitAt").src(src).at(x, y).rect(s).rect(clip).color(c).mode(mode).str());
    }
    void BlitRotated(Vivra::Image* src, float x, float y, const Vivra::IntRect& s, const Vivra::IntRect& clip,
                     const Vivra::Color& c, int32_t mode, double angle, float cx, float cy) override
    {
        Line l("BlitRotated");
        // The angle is logged in the unit the caller passed, with the stream's six significant
        // digits: 0.78539816 becomes "a0.785398".
        l.src(src).at(x, y).rect(s).rect(clip).color(c).mode(mode).out << " a" << angle;
        calls.push_back(l.pt(cx, cy).str());
    }
    void StretchBlit(Vivra::Image* src, const Vivra::IntRect& d, const Vivra::IntRect& s, const Vivra::IntRect& clip,
                     const Vivra::Color& c, int32_t mode, bool fast) override
    {
        // Three rectangles in a row look alike in the log: they are destination, source and clip,
        // in that order.
        calls.push_back(Line("StretchBlit").src(src).rect(d).rect(s).rect(clip).color(c).mode(mode).flag(fast).str());
    }
    void BlitTransformed(Vivra::Image* src, float x, float y, const Vivra::Matrix3x3& m, const Vivra::IntRect& clip,
                         const Vivra::Color& c, int32_t mode, const Vivra::IntRect& s, bool smoothing) override
    {
        Line l("BlitTransformed");
        l.src(src).at(x, y).out << " [";
        // Flattens the matrix with the first index outermost: i = 5 reads m[1][2]. The identity
        // gives "[1 0 0 0 1 0 0 0 1]".
        for (int i = 0; i < 9; ++i)
            l.out << (i ? " " : "") << m.m[i / 3][i % 3];
        l.out << "]";
        // Here the source rectangle comes after the mode, not before the clip as in BlitRotated.
        calls.push_back(l.rect(clip).color(c).mode(mode).rect(s).flag(smoothing).str());
    }
    void BlitTexturedTriangles(Vivra::Image* texture, const Vivra::TriVertex* tris, int32_t count,
                               const Vivra::IntRect& clip, const Vivra::Color& c, int32_t mode, float tx, float ty,
                               bool smoothing) override
    {
        Line l("BlitTexturedTriangles");
        l.src(texture);
        // count is in triangles, so tris must hold three times as many vertices; a count of 2
        // writes six x,y,u,v groups.
        for (int32_t i = 0; i < count * 3; ++i)
            l.out << " " << tris[i].x << "," << tris[i].y << "," << tris[i].u << "," << tris[i].v;
        calls.push_back(l.rect(clip).color(c).mode(mode).pt(tx, ty).flag(smoothing).str());
    }
    void BlitMirrored(Vivra::Image* src, int32_t x, int32_t y, const Vivra::IntRect& s, const Vivra::Color& c,
                      int32_t mode) override
    {
        calls.push_back(Line("BlitMirrored").src(src).at(x, y).rect(s).color(c).mode(mode).str());
    }
    void StretchBlitMirrored(Vivra::Image* src, const Vivra::IntRect& d, const Vivra::IntRect& s,
                             const Vivra::IntRect& clip, const Vivra::Color& c, int32_t mode, bool fast) override
    {
        calls.push_back(
            Line("StretchBlitMirrored").src(src).rect(d).rect(s).rect(clip).color(c).mode(mode).flag(fast).str());
    }

private:
    // The slots above can use Line before its definition because member function bodies are
    // compiled with the class complete.
    struct Line {
        std::ostringstream out;
        explicit Line(const char* slot) { out << slot; }
        Line& rect(const Vivra::IntRect& r)
        {
            out << " (" << r.x << "," << r.y << "," << r.width << "," << r.height << ")";
            return *this;
        }
        Line& color(const Vivra::Color& c)
        {
            out << " #" << c.r << "," << c.g << "," << c.b << "," << c.a;
            return *this;
        }
        Line& mode(int32_t m)
        {
            out << " m" << m;
            return *this;
        }
        // Floats widen to double and print with six significant digits, so 0.1f still reads "0.1".
        Line& pt(double x, double y)
        {
            out << " " << x << "," << y;
            return *this;
        }
        // A space precedes the @, so source and position are separate words: "img @3,4". Integer
        // positions pass through double too, and from 1000000 on they print in exponent form.
        Line& at(double x, double y)
        {
            out << " @" << x << "," << y;
            return *this;
        }
        Line& src(Vivra::Image* image)
        {
            // The cast gives null both for a null image and for one of another class; the second
            // test on image tells them apart as "null" and "?".
            auto* named = dynamic_cast<RecordingImage*>(image);
            out << " " << (named ? named->name : image ? "?" : "null");
            return *this;
        }
        Line& flag(bool f)
        {
            out << (f ? " on" : " off");
            return *this;
        }
        std::string str() const { return out.str(); }
    };
};

} // namespace testing_support
