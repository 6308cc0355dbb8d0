#include "engine/font/Font.h"

#include "support/fake_font.h"

#include <gtest/gtest.h>

namespace font_test {

namespace {

using Vivra::Font;

// The base's own behaviour: a font that adds nothing but the copy.
class PlainFont : public Font {
public:
    std::unique_ptr<Font> Clone() const override { return std::make_unique<PlainFont>(*this); }
};

// Counts what the base measuring forms ask of MeasureText.
class CountingFont : public Font {
public:
    std::vector<std::u16string> measured;
    int32_t MeasureText(const std::u16string& text) override
    {
        measured.push_back(text);
        return 7 * int32_t(text.size());
    }
    std::unique_ptr<Font> Clone() const override { return std::make_unique<CountingFont>(*this); }
};

TEST(Font, BaseFontHasNoGlyphs)
{
    PlainFont font;
    EXPECT_EQ(font.MeasureText(u"abc"), 0);
    EXPECT_EQ(font.MeasureChar(u'a'), 0);
    EXPECT_EQ(font.MeasureCharAfter(u'a', u'b'), 0);
    font.PaintText(nullptr, 0, 0, u"abc", Vivra::Color::Black, Vivra::IntRect(0, 0, 10, 10));
}

TEST(Font, CharacterWidthsGoThroughMeasureText)
{
    CountingFont font;
    EXPECT_EQ(font.MeasureChar(u'x'), 7);
    // No kerning in the base: the previous character is ignored.
    EXPECT_EQ(font.MeasureCharAfter(u'y', u'x'), 7);
    EXPECT_EQ(font.measured, (std::vector<std::u16string>{u"x", u"y"}));
}

TEST(Font, MetricsFromTheFields)
{
    testing_support::FakeFont font;   // ascent 20, padding 2, height 25, offset −1
    EXPECT_EQ(font.Ascent(), 20);
    EXPECT_EQ(font.AscentPadding(), 2);
    EXPECT_EQ(font.Descent(), 5);
    EXPECT_EQ(font.Height(), 25);
    EXPECT_EQ(font.LineGapOffset(), -1);
    EXPECT_EQ(font.LineAdvance(), 24);
    EXPECT_EQ(font.MeasureChar(u'^'), 10);
}

} // namespace

} // namespace font_test
