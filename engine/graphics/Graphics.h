#pragma once
// The drawing context every screen, widget and view draws through: a target
// image and a drawing state (translation, scale, clip, colour, font, draw
// mode, switches) with a stack of saved states. It translates and clips each
// call and hands it to one drawing slot of the target; it puts down no pixel
// itself.
#include "engine/images/Color.h"
#include "engine/images/Image.h"
#include "engine/util/Matrix.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vivra {

class Font;

struct GraphicsState {
    Image* destImage = &nullImage;   // drawn on; not owned
    float transX = 0;                // added to every position
    float transY = 0;
    float scaleX = 1;                // scale of plain DrawImage only
    float scaleY = 1;
    float scaleOrigX = 0;            // the point scaling keeps in place
    float scaleOrigY = 0;
    IntRect clipRect;                // in target pixels, already translated
    Color color;                     // fills, lines, text; images when tinting
    Font* font = nullptr;            // not owned
    int32_t drawMode = DRAWMODE_NORMAL;
    bool tintImages = false;         // images drawn with color, else with white
    bool fastStretch = false;        // the quick flag of the stretch slots
    bool colorCodes = true;          // the text writer obeys "^RRGGBB^" codes
    bool smoothing = false;          // for the matrix and triangle slots
    bool triangleFlag = false;       // set by the widget manager on an accelerated display
    bool accelerated = false;        // the target is the accelerated draw surface
};

class Graphics : public GraphicsState {
public:
    // A null target draws on nullImage, that is nowhere, with clip (0, 0, 0, 0).
    // The clip takes the target's size at this moment.
    explicit Graphics(Image* target = nullptr);
    // The other's whole state; the saved-state stack starts empty.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    std::unique_ptr<Graphics> Clone() const;

    void PushState();
    // Restores the last pushed state; does nothing when none is saved.
    void PopState();

    void SetFont(Font* newFont) { font = newFont; }
    Font* GetFont() const { return font; }
    void SetColor(const Color& newColor) { color = newColor; }
    const Color& GetColor() const { return color; }
    void SetDrawMode(int32_t mode) { drawMode = mode; }
    int32_t GetDrawMode() const { return drawMode; }
    void SetTintImages(bool tint) { tintImages = tint; }
    void SetStretchQuick(bool quick) { fastStretch = quick; }
    bool IsStretchQuick() const { return fastStretch; }
    void SetSmoothing(bool smooth) { smoothing = smooth; }
    void SetTriangleFlag(bool on) { triangleFlag = on; }

    void Translate(int32_t dx, int32_t dy);
    // The clip can only shrink; PopState gives the old one back.
    void IntersectClip(int32_t x, int32_t y, int32_t w, int32_t h);
    void IntersectClip(const IntRect& rect) { IntersectClip(rect.x, rect.y, rect.width, rect.height); }

    // Clips the line (target pixels) to the clip rectangle; false when nothing
    // is left. The ends may come back exchanged; a clipped end lies on the
    // last column or row inside the clip.
    bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;

    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void FillRect(const IntRect& rect) { FillRect(rect.x, rect.y, rect.width, rect.height); }
    // The outline covers w + 1 columns and h + 1 rows.
    void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawRect(const IntRect& rect) { DrawRect(rect.x, rect.y, rect.width, rect.height); }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Baseline at (x, y), through the font.
    void DrawString(const std::u16string& text, int32_t x, int32_t y);

    // Every image operation draws nothing for a source rectangle that is not
    // wholly inside the image, or is empty.
    void DrawImage(Image* image, int32_t x, int32_t y);
    void DrawImage(Image* image, int32_t x, int32_t y, const IntRect& source);
    void DrawImageMirror(Image* image, int32_t x, int32_t y, const IntRect& source, bool mirror = true);
    void DrawImageAt(Image* image, float x, float y);
    void DrawImageAt(Image* image, float x, float y, const IntRect& source);
    void DrawImageScaled(Image* image, int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawImageScaled(Image* image, const IntRect& dest, const IntRect& source);
    void DrawImageScaledMirror(Image* image, const IntRect& dest, const IntRect& source, bool mirror = true);
    // The centre is relative to the drawn position; a null source is the
    // whole image.
    void DrawImageRotated(Image* image, float x, float y, double angle, float centerX, float centerY,
                          const IntRect* source = nullptr);
    // Turns about the middle of the source.
    void DrawImageRotated(Image* image, int32_t x, int32_t y, double angle, const IntRect* source = nullptr);
    void DrawImageRotated(Image* image, int32_t x, int32_t y, double angle, int32_t centerX, int32_t centerY,
                          const IntRect* source = nullptr);
    void DrawImageMatrix(Image* image, const Matrix3x3& matrix, const IntRect& source, float x, float y);
    void DrawTexturedTriangles(Image* texture, const TriVertex* triangles, int32_t count);
    // Draws the source's centre at (x, y) through the transform, by the
    // cheapest operation that can show it.
    void DrawImageTransform(Image* image, const Transform& transform, const IntRect& source, float x, float y,
                            bool smooth = false);

    // Writes (or, with draw false, only measures) the characters from start
    // on, at most length of them (all when length < 0), and returns their
    // width. Justification 0 centres in width, 1 aligns right, anything else
    // left. startColor −1 is the current colour, else 0xAARRGGBB: the colour
    // "^oldclr^" goes back to. A drawing call leaves the colour the last code
    // set. Needs a font; without one it writes nothing and gives 0.
    int32_t WriteString(const std::u16string& text, int32_t x, int32_t y, int32_t width = 0,
                        int32_t justification = -1, bool draw = true, int32_t start = 0, int32_t length = -1,
                        int32_t startColor = -1);
    // Breaks the text into lines of rect's width, from rect's top downward,
    // and returns the height used. lineSpacing −1 is the font's line advance;
    // maxChars < 0 is the whole text. widest gets the widest written line;
    // lastWidth, when given, is where the first line continues and gets the
    // width of the last line. The colour is restored afterwards.
    int32_t WriteWordWrapped(const IntRect& rect, const std::u16string& text, int32_t lineSpacing = -1,
                             int32_t justification = -1, int32_t* widest = nullptr, int32_t maxChars = -1,
                             int32_t* lastWidth = nullptr);
    // The height WriteWordWrapped would use for that width, drawing nothing.
    int32_t GetWordWrappedHeight(int32_t width, const std::u16string& text, int32_t lineSpacing = -1,
                                 int32_t* widest = nullptr);

    // Draws the source cut into a 3 × 3 grid into dest: corners kept, edges
    // and middle repeated (not stretched) and cut by the clip.
    void DrawImageFramed(const IntRect& source, const IntRect& dest, Image* image);
    void DrawImageFramed(const IntRect& dest, Image* image);

protected:
    std::vector<GraphicsState> stateStack;   // saved copies, newest last

private:
    const Color& ImageColor() const { return tintImages ? color : Color::White; }
    bool IsScaled() const { return scaleX != 1.0f || scaleY != 1.0f; }
};

} // namespace Vivra
