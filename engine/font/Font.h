#pragma once
// The font the drawing context writes text with. This base holds the metrics
// every font has and the measuring defaults; the bitmap and system fonts
// derive from it and supply the glyphs. The virtual operations are declared
// in their slot order.
#include "engine/images/Color.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Vivra {

class Graphics;

class Font {
public:
    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font();

    // Pixels from the top of a line to its baseline.
    virtual int32_t Ascent() const { return ascent; }
    // Empty rows above the tallest glyph; the wrapped-text writer starts its
    // first baseline this much higher.
    virtual int32_t AscentPadding() const { return ascentPadding; }
    // Pixels below the baseline: height − ascent.
    virtual int32_t Descent() const;
    // The full line height.
    virtual int32_t Height() const { return height; }
    // Added to the height to give the distance between lines.
    virtual int32_t LineGapOffset() const { return lineSpacingOffset; }
    // Baseline to baseline: height + line-spacing offset.
    virtual int32_t LineAdvance() const;

    // Width of the string in pixels; the base font has no glyphs and gives 0.
    virtual int32_t MeasureText(const std::u16string& text);
    // Width of one character: a one-character string measured by MeasureText.
    virtual int32_t MeasureChar(char16_t c);
    // Width of c when it follows previous (0 for none), kerning included; the
    // base font has no kerning and gives MeasureChar (c).
    virtual int32_t MeasureCharAfter(char16_t c, char16_t previous);

    // Draws text with its baseline at (x, y) in the context's coordinates,
    // through the context, so its translation applies. The base draws nothing.
    virtual void PaintText(Graphics* g, int32_t x, int32_t y, const std::u16string& text, const Color& color,
                           const IntRect& clip);

    // A new font that draws the same; widgets and controls keep their own
    // copies of the fonts they are given.
    virtual std::unique_ptr<Font> Clone() const = 0;

protected:
    int32_t ascent = 0;
    int32_t ascentPadding = 0;
    int32_t height = 0;
    int32_t lineSpacingOffset = 0;
};

} // namespace Vivra
