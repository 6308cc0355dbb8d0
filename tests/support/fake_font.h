#pragma once
// A font with fixed metrics for text tests: every character is 10 pixels wide
// ("^" too), ascent 20, ascent padding 2, height 25, line-spacing offset −1
// (so the line advance is 24 and the descent 5). It draws nothing and logs
// every PaintText call.
#include "engine/font/Font.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct PaintCall {
    int32_t x;
    int32_t y;
    std::u16string text;
    Vivra::Color color;
    Vivra::IntRect clip;
};

class FakeFont : public Vivra::Font {
public:
    std::vector<PaintCall> paints;

    FakeFont()
    {
        ascent = 20;
        ascentPadding = 2;
        height = 25;
        lineSpacingOffset = -1;
    }

    int32_t MeasureText(const std::u16string& text) override { return int32_t(text.size()) * 10; }

    std::unique_ptr<Vivra::Font> Clone() const override { return std::make_unique<FakeFont>(*this); }

    void PaintText(Vivra::Graphics*, int32_t x, int32_t y, const std::u16string& text, const Vivra::Color& color,
                   const Vivra::IntRect& clip) override
    {
        paints.push_back({x, y, text, color, clip});
    }

    // The painted texts alone, in order.
    std::vector<std::u16string> Texts() const
    {
        std::vector<std::u16string> texts;
        for (const PaintCall& p : paints)
            texts.push_back(p.text);
        return texts;
    }
};

// The same font with one kerning pair: "d" after "c" comes 2 pixels closer,
// so "cd" measures 18.
class KerningFakeFont : public FakeFont {
public:
    int32_t MeasureText(const std::u16string& text) override
    {
        int32_t width = 0;
        char16_t previous = 0;
        for (char16_t c : text) {
            width += MeasureCharAfter(c, previous);
            previous = c;
        }
        return width;
    }

    int32_t MeasureCharAfter(char16_t c, char16_t previous) override
    {
        return previous == u'c' && c == u'd' ? 8 : 10;
    }

    std::unique_ptr<Vivra::Font> Clone() const override { return std::make_unique<KerningFakeFont>(*this); }
};

} // namespace testing_support
