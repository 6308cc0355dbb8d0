/*
 * Checks how a spot turns a text into lines and paints them straight through the font. Storing a
 * text replaces its escapes, break_lines wraps it at the spot's width, and paint spends first the
 * visible count and then the fade count over the resulting lines. The lines are a cache: a new
 * size or font empties them, and they are laid out again when next needed. The fixed metrics of
 * the fake fonts, 10 pixels a character with an ascent of 20 and a line advance of 24, make the
 * expected positions plain sums.
 */
#include "nelvo/brisko/text_spot.h"

#include "engine/graphics/Graphics.h"
#include "support/fake_font.h"
#include "support/recording_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace text_spot_test {

namespace {

using nelvo::brisko::TextSpot;
using testing_support::FakeFont;
using testing_support::KerningFakeFont;
using Lines = std::vector<std::u16string>;

// The fixed-metric font with one character, "W", 50 pixels wide.
class WideFakeFont : public FakeFont {
public:
    // "W" is wider than the 35-pixel spot used below, which gives a single character that can't
    // fit on a line.
    int32_t MeasureText(const std::u16string& text) override
    {
        int32_t width = 0;
        for (char16_t c : text)
            width += c == u'W' ? 50 : 10;
        return width;
    }
};

// One layout: lines is the expected result of break_lines, and block_width is the spot's width
// after update_size has shrunk it to the widest line.
struct LayoutCase {
    const char* name;
    std::u16string text;
    int width;
    bool break_long_words;
    Lines lines;
    int block_width;
};

TEST(TextSpot, BreaksLinesAtTheSpotsWidth)
{
    // At 35 pixels three characters fit. In "abc def" the space would make 40, so it is dropped
    // and "def" starts the next line. An escaped tab becomes four spaces, so "a\\tb" is 6 × 10 =
    // 60 wide. A lone "W" is moved to a new line even from an empty one, which leaves an empty
    // line before it.
    const LayoutCase cases[] = {
        // a, backslash, n, b: the escape becomes one line break.
        {"escaped line break", u"a\\nb", 100, true, {u"a", u"b"}, 10},
        {"trailing line break", u"a\n", 100, true, {u"a"}, 10},
        {"two line breaks", u"a\n\nb", 100, true, {u"a", u"", u"b"}, 10},
        {"escaped tab", u"a\\tb", 100, true, {u"a    b"}, 60},
        {"overflowing space dropped", u"abc def", 35, true, {u"abc", u"def"}, 30},
        {"long word kept whole", u"abcdefgh", 35, false, {u"abcdefgh"}, 80},
        {"long word broken", u"abcdefgh", 35, true, {u"abc", u"def", u"gh"}, 30},
        {"long word ends at a space", u"abcdefgh ij", 35, false, {u"abcdefgh", u"ij"}, 80},
        {"wide character alone", u"W", 35, true, {u"", u"W"}, 50},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        WideFakeFont font;
        TextSpot spot;
        spot.set_font(&font);
        spot.set_dimensions({c.width, 40});
        spot.set_break_long_words(c.break_long_words);
        spot.set_text(c.text);
        spot.break_lines();
        EXPECT_EQ(spot.lines(), c.lines);
        // The lines are compared before this call because update_size changes the dimensions and
        // so empties them.
        spot.update_size();
        EXPECT_EQ(spot.dimensions().width, c.block_width);
    }
}

TEST(TextSpot, StoresTextWithEscapesReplacedAndShowsItWhole)
{
    FakeFont font;
    TextSpot spot;
    spot.set_font(&font);
    spot.set_dimensions({200, 100});
    spot.set_text(u"a\\nb\\tc");
    EXPECT_EQ(spot.text(), u"a\nb    c");
    Vivra::Graphics g;
    spot.paint(&g);
    // The visible count is the stored text's length: both lines in full.
    EXPECT_EQ(font.Texts(), (Lines{u"a", u"b    c"}));
}

TEST(TextSpot, DrawsTheVisibleCountInFullColourAndTheFadeCountFaded)
{
    KerningFakeFont font;
    testing_support::RecordingImage target(400, 300);
    Vivra::Graphics g(&target);
    // The shift tells the two coordinate systems apart: the font gets the text at the spot's own x
    // of 40, while the clip is recorded on the target, at 40 + 5 and 30 + 7.
    g.Translate(5, 7);
    TextSpot spot;
    spot.set_font(&font);
    spot.set_position({40, 30});
    spot.set_dimensions({200, 50});
    spot.set_color(Vivra::Color(200, 100, 50, 255));
    spot.set_text(u"abcdef");
    // Three characters in full and two fading leave the sixth, "f", undrawn.
    spot.set_visible_count(3);
    spot.set_fade(2, 0.5f);
    spot.paint(&g);

    ASSERT_EQ(font.paints.size(), 2u);
    const testing_support::PaintCall& full = font.paints[0];
    EXPECT_EQ(full.text, u"abc");
    EXPECT_EQ(full.x, 40);
    EXPECT_EQ(full.y, 50);  // top + ascent
    EXPECT_EQ(full.color, Vivra::Color(200, 100, 50, 255));
    const testing_support::PaintCall& faded = font.paints[1];
    EXPECT_EQ(faded.text, u"de");
    // 30 for "abc", then "d" after "c" kerned 2 closer.
    EXPECT_EQ(faded.x, 40 + 28);
    EXPECT_EQ(faded.y, 50);
    // The fade scales only the alpha, and the result is truncated: 255 × 0.5 = 127.5 gives 127.
    EXPECT_EQ(faded.color, Vivra::Color(200, 100, 50, 127));
    // Both are clipped to the spot's rectangle on the target.
    for (const testing_support::PaintCall& p : font.paints) {
        EXPECT_EQ(p.clip.x, 45);
        EXPECT_EQ(p.clip.y, 37);
        EXPECT_EQ(p.clip.width, 200);
        EXPECT_EQ(p.clip.height, 50);
    }
    // The text goes to the font directly. Unlike a StringSpot, no rendered image is copied to the
    // target.
    EXPECT_TRUE(target.calls.empty());
}

TEST(TextSpot, CountsRunOverLinesAndStopWhenSpent)
{
    FakeFont font;
    TextSpot spot;
    spot.set_font(&font);
    spot.set_position({0, 0});
    spot.set_dimensions({100, 100});
    spot.set_text(u"ab\\ncdef\\ngh");
    // Line breaks use up none of the count: the 3 covers "a", "b" and "c", although a break lies
    // between "b" and "c".
    spot.set_visible_count(3);
    spot.set_fade(2, 0.5f);
    Vivra::Graphics g;
    spot.paint(&g);
    // "ab" uses two of the three; "c" the third, "de" fade; "gh" is not drawn.
    ASSERT_EQ(font.Texts(), (Lines{u"ab", u"c", u"de"}));
    // The second baseline is the ascent of 20 plus one line advance of 25 - 1. The faded part then
    // starts behind "c", at 10.
    EXPECT_EQ(font.paints[1].y, 20 + 24);
    EXPECT_EQ(font.paints[2].x, 10);
}

TEST(TextSpot, CentredLinesSitInTheMiddleOfTheWidth)
{
    FakeFont font;
    TextSpot spot;
    spot.set_font(&font);
    spot.set_position({10, 0});
    spot.set_dimensions({100, 60});
    spot.set_centered_lines(1);
    spot.set_text(u"ab\\nabc");
    Vivra::Graphics g;
    spot.paint(&g);
    ASSERT_EQ(font.paints.size(), 2u);
    // Each line is centred by its own width, here (100 - 20) / 2 = 40 from the spot's left edge.
    EXPECT_EQ(font.paints[0].x, 10 + 40);
    EXPECT_EQ(font.paints[1].x, 10 + 35);  // (100 − 30) / 2
}

TEST(TextSpot, UpdateSizeShrinksToTheBlockAndTheNextLayoutUsesTheNewWidth)
{
    FakeFont font;
    TextSpot spot;
    spot.set_font(&font);
    // The height of 10 is too small for three lines, yet it limits nothing: update_size replaces
    // it with the block's 73.
    spot.set_dimensions({200, 10});
    spot.set_text(u"aaaaaaaaaaaaaaa\\nbb\\nccc");
    spot.update_size();
    // Three lines: 3 × (25 − 1) + 1.
    EXPECT_EQ(spot.dimensions(), (nelvo::math::Dimensions2<int>(150, 73)));
    EXPECT_TRUE(spot.lines().empty());

    // 160 pixels would fit the first width of 200 but not the 150 left by update_size, so the
    // break below shows which width is in use.
    spot.set_text(u"aaaaaaaaaaaaaaaa");  // 160 pixels
    spot.break_lines();
    EXPECT_EQ(spot.lines(), (Lines{u"aaaaaaaaaaaaaaa", u"a"}));
}

TEST(TextSpot, NothingIsDrawnWithoutFontOrText)
{
    FakeFont font;
    Vivra::Graphics g;
    TextSpot no_font;
    no_font.set_dimensions({100, 100});
    no_font.set_text(u"abc");
    no_font.paint(&g);
    // Without a font there is nothing to measure with, so paint leaves the text without lines.
    EXPECT_TRUE(no_font.lines().empty());

    TextSpot no_text;
    no_text.set_font(&font);
    no_text.set_dimensions({100, 100});
    no_text.paint(&g);
    TextSpot hidden;
    hidden.set_font(&font);
    hidden.set_dimensions({100, 100});
    hidden.set_text(u"abc");
    hidden.hide();
    hidden.paint(&g);
    EXPECT_TRUE(font.paints.empty());
}

TEST(TextSpot, ANewFontOrSizeLaysTheTextOutAgain)
{
    FakeFont font;
    TextSpot spot;
    spot.set_font(&font);
    spot.set_dimensions({100, 100});
    // 70 pixels fit one line at a width of 100. At 50 the second word no longer fits and moves
    // down whole.
    spot.set_text(u"abc def");
    spot.break_lines();
    ASSERT_EQ(spot.lines().size(), 1u);
    spot.set_dimensions({50, 100});
    EXPECT_TRUE(spot.lines().empty());
    spot.break_lines();
    ASSERT_EQ(spot.lines().size(), 2u);
    // Setting even the same font empties the lines, whereas a StringSpot keeps its rendering in
    // that case.
    spot.set_font(&font);
    EXPECT_TRUE(spot.lines().empty());
}

} // namespace

} // namespace text_spot_test
