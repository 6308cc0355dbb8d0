#pragma once
// A font of the system's, found by face name and style (platform::FontFace:
// fontconfig and FreeType; DejaVu Sans when the machine lacks the face).
//
// Narrow text is windows-1251; a narrow string and its wide twin measure and
// paint the same. A text's width is the sum of its characters' whole-pixel
// advances, with no kerning, and painting puts each glyph at those same pen
// positions. Painting draws straight on the surface of a DDImage target (any
// other target is left alone), anti-aliased: each channel becomes
// background + (colour − background) × coverage ÷ 255, rounded; the colour's
// alpha is ignored.
//
// A face that cannot be had leaves the font empty: metrics 0, every text
// measures 0 and paints nothing.
#include "engine/font/Font.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class FontFace;
}

namespace Vivra {

class VivraAppBase;

class SysFont : public Font {
public:
    // The global application's font; character set 0.
    SysFont(const std::string& face, int32_t pointSize, bool bold, bool italic, bool underline);
    // The application's font. The character set is kept for callers and not
    // used: narrow text is always windows-1251.
    SysFont(VivraAppBase* application, const std::string& face, int32_t pointSize, int32_t charSet, bool bold,
            bool italic, bool underline);
    // The same face, opened anew, with the source's application, ascent and
    // height; ascent padding and line-spacing offset are 0.
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    int32_t MeasureText(const std::u16string& text) override;
    int32_t MeasureChar(char16_t c) override;
    // No kerning: the previous character is ignored.
    int32_t MeasureCharAfter(char16_t c, char16_t previous) override;
    // Baseline at (x, y) in the context's coordinates: the pen starts at
    // trunc(x + translation x); the text's top row is
    // trunc(y − ascent + 1 + translation y). Only the clip rectangle is
    // touched; the context's scale is not applied.
    void PaintText(Graphics* g, int32_t x, int32_t y, const std::u16string& text, const Color& color,
                   const IntRect& clip) override;
    std::unique_ptr<Font> Clone() const override;

    virtual int32_t MeasureNarrowText(const std::string& text);
    virtual void PaintNarrowText(Graphics* g, int32_t x, int32_t y, const std::string& text, const Color& color,
                                 const IntRect& clip);

    // The application the font was made for (not owned).
    VivraAppBase* Application() const { return m_app; }
    // The face's family and style names ("DejaVu Sans", "Bold"); empty for
    // an empty font.
    std::string FaceName() const;
    std::string StyleName() const;
    int32_t PixelSize() const;
    bool Underlined() const { return m_underline; }

private:
    void Create(const std::string& face, int32_t pointSize, bool bold, bool italic);
    int32_t Measure(const std::u32string& text);
    void Paint(Graphics* g, int32_t x, int32_t y, const std::u32string& text, const Color& color,
               const IntRect& clip);

    VivraAppBase* m_app;
    std::unique_ptr<platform::FontFace> m_face;
    bool m_underline = false;
};

} // namespace Vivra
