// The drawing context's text writer on texts it did not make: colour codes cut
// anywhere, line feeds, runs of spaces, any width, spacing, character limit
// and starting width. No crash, no out-of-bounds access, and the measuring
// form always agrees with the writing one.
#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Widths 0 to 15 by character, so that kerning-free sums vary.
class VaryingFont : public Vivra::Font {
public:
    VaryingFont()
    {
        ascent = 11;
        ascentPadding = 1;
        height = 14;
        lineSpacingOffset = 2;
    }
    int32_t MeasureText(const std::u16string& text) override
    {
        int32_t width = 0;
        for (char16_t c : text)
            width += c % 16;
        return width;
    }
    std::unique_ptr<Vivra::Font> Clone() const override { return std::make_unique<VaryingFont>(*this); }
};

// Draws nothing but must be a real target, so that lines are painted.
class Target : public Vivra::Image {
public:
    Target()
    {
        width = 64;
        height = 48;
    }
};

int16_t Take16(const uint8_t*& data, size_t& size)
{
    if (size < 2)
        return 0;
    int16_t value;
    std::memcpy(&value, data, 2);
    data += 2;
    size -= 2;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int32_t width = Take16(data, size);
    const int32_t spacing = Take16(data, size);
    const int32_t maxChars = Take16(data, size);
    const int32_t start = Take16(data, size);
    const int16_t flags = Take16(data, size);
    std::u16string text;
    while (size >= 2)
        text += char16_t(uint16_t(Take16(data, size)));

    VaryingFont font;
    Target target;
    Vivra::Graphics g(&target);
    g.SetFont(&font);
    g.colorCodes = (flags & 1) != 0;
    g.transY = float(flags >> 4);

    g.WriteString(text, 3, 4, width, flags >> 1 & 3, true, start, maxChars, -1);
    int32_t last = start;
    int32_t widest = 0;
    g.WriteWordWrapped(Vivra::IntRect(1, 2, width, 40), text, spacing, flags >> 1 & 3, &widest, maxChars, &last);

    // The measuring form uses the default switches (colour codes on).
    Vivra::Graphics plain(&target);
    plain.SetFont(&font);
    plain.transY = g.transY;
    const int32_t written = plain.WriteWordWrapped(Vivra::IntRect(0, 0, width, 0), text, spacing);
    if (written != g.GetWordWrappedHeight(width, text, spacing))
        std::abort();
    return 0;
}
