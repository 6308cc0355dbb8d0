/*
 * Checks the text drawing of Graphics through what reaches a fake font: which runs are painted,
 * where and in which colour, and which widths or heights come back. Each test starts from a new
 * fixture whose Graphics draws on a recording image with the fake font selected. The font collects
 * one record per painted run, and Painted turns the records into short strings that are compared
 * as a list, so the order of painting counts as well. Records pile up between calls, so a test
 * clears font.paints before it checks a fresh group.
 */
#include "engine/graphics/Graphics.h"

#include "support/fake_font.h"
#include "support/recording_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace graphics_text_test {

namespace {

using testing_support::FakeFont;
using testing_support::PaintCall;
using testing_support::RecordingImage;
using Vivra::Color;
using Vivra::Graphics;
using Vivra::IntRect;
using Lines = std::vector<std::string>;

// "x,y text #r,g,b,a" per painted run (the texts are ASCII).
Lines Painted(const FakeFont& font)
{
    Lines lines;
    for (const PaintCall& p : font.paints) {
        std::string line = std::to_string(p.x) + "," + std::to_string(p.y) + " ";
        for (char16_t c : p.text)
            line += char(c);
        line += " #" + std::to_string(p.color.r) + "," + std::to_string(p.color.g) + "," +
                std::to_string(p.color.b) + "," + std::to_string(p.color.a);
        lines.push_back(line);
    }
    return lines;
}

// A 200 × 200 target, the fake font (10 px a character, ascent 20, padding 2,
// descent 5, line advance 24) and the colour (10, 20, 30, 128).
class TextTest : public ::testing::Test {
protected:
    // Graphics is given pointers to the image and the font, so both are declared before it:
    // members are built in this order and destroyed in reverse.
    RecordingImage target{200, 200, "target"};
    FakeFont font;
    Graphics g{&target};

    void SetUp() override
    {
        g.SetFont(&font);
        // An alpha other than 255 shows whether a colour code, which gives only red, green and
        // blue, leaves the alpha alone.
        g.SetColor(Color(10, 20, 30, 128));
    }
};

TEST_F(TextTest, ColourCodes)
{
    const struct {
        const char* name;
        std::u16string text;
        bool colorCodes;
        // −1 takes the current colour as the one "^oldclr^" returns to. Any other value here is
        // packed red, green, blue: 0x00112233 gives 17,34,51, with the alpha still 128.
        int32_t startColor;
        // Width counts painted characters only: "ab^FF0000^cd" is four characters of 10 px, so 40.
        // A code cut off by the end of the text is neither painted nor counted.
        int32_t width;
        Lines painted;
    } cases[] = {
        {"doubled caret", u"a^^b", true, -1, 30, {"5,7 a^b #10,20,30,128"}},
        {"codes off", u"a^^b", false, -1, 40, {"5,7 a^^b #10,20,30,128"}},
        {"red code keeps the alpha", u"ab^FF0000^cd", true, -1, 40,
         {"5,7 ab #10,20,30,128", "25,7 cd #255,0,0,128"}},
        {"code cut off by the end", u"abc^FF00", true, -1, 30, {"5,7 abc #10,20,30,128"}},
        {"old colour after red", u"^FF0000^ab^oldclr^cd", true, -1, 40,
         {"5,7 ab #255,0,0,128", "25,7 cd #10,20,30,128"}},
        {"old colour is the start colour given", u"^FF0000^ab^oldclr^cd", true, 0x00112233, 40,
         {"5,7 ab #255,0,0,128", "25,7 cd #17,34,51,128"}},
        {"o without oldclr sets black", u"^oxxxxx^ab", true, -1, 20, {"5,7 ab #0,0,0,128"}},
        {"lower case digits, others count 0", u"^fF0a0G^ab", true, -1, 20, {"5,7 ab #255,10,0,128"}},
        {"code as the last character run", u"ab^00FF00^", true, -1, 20, {"5,7 ab #10,20,30,128"}},
    };
    for (const auto& c : cases) {
        font.paints.clear();
        // Needed for each case because painting leaves the last code's colour in g, and the next
        // case would start with it.
        g.SetColor(Color(10, 20, 30, 128));
        g.colorCodes = c.colorCodes;
        EXPECT_EQ(g.WriteString(c.text, 5, 7, 0, -1, true, 0, -1, c.startColor), c.width) << c.name;
        EXPECT_EQ(Painted(font), c.painted) << c.name;
        // Measuring alone gives the same width and paints nothing.
        font.paints.clear();
        EXPECT_EQ(g.WriteString(c.text, 5, 7, 0, -1, false, 0, -1, c.startColor), c.width) << c.name;
        EXPECT_TRUE(font.paints.empty()) << c.name;
    }
}

TEST_F(TextTest, WriteStringLeavesTheLastCodesColour)
{
    g.WriteString(u"ab^FF0000^cd", 0, 0);
    // The code replaced red, green and blue; the 128 is still the alpha from SetUp.
    EXPECT_EQ(g.GetColor(), Color(255, 0, 0, 128));
    // Measuring does not change it.
    g.SetColor(Color(1, 2, 3, 4));
    g.WriteString(u"ab^FF0000^cd", 0, 0, 0, -1, false);
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
}

TEST_F(TextTest, JustificationAndRange)
{
    EXPECT_EQ(g.WriteString(u"abcd", 0, 0, 101, 0), 40);    // centred: (101 − 40) / 2 = 30
    EXPECT_EQ(g.WriteString(u"abcd", 0, 0, 101, 1), 40);    // right: 101 − 40 = 61
    EXPECT_EQ(g.WriteString(u"abcd", 0, 0, 101, -1), 40);
    EXPECT_EQ(g.WriteString(u"abcd", 0, 0, 101, 7), 40);    // any other value: left
    EXPECT_EQ(g.WriteString(u"hello world", 0, 0, 0, -1, true, 6, 3), 30);
    // Only three characters remain from index 8, so a length of 50 is cut to "rld", 30 px.
    EXPECT_EQ(g.WriteString(u"hello world", 0, 0, 0, -1, true, 8, 50), 30);
    // A start past the end of the five characters gives width 0 and no run, which is why the list
    // below has seven entries for eight calls.
    EXPECT_EQ(g.WriteString(u"hello", 0, 0, 0, -1, true, 9, -1), 0);
    EXPECT_EQ(g.WriteString(u"abc", 0, 0, 0, -1, true, -2, 2), 20);   // a negative start is 0
    EXPECT_EQ(Painted(font), (Lines{"30,0 abcd #10,20,30,128", "61,0 abcd #10,20,30,128", "0,0 abcd #10,20,30,128",
                                    "0,0 abcd #10,20,30,128", "0,0 wor #10,20,30,128", "0,0 rld #10,20,30,128",
                                    "0,0 ab #10,20,30,128"}));
    for (const PaintCall& p : font.paints)
        EXPECT_EQ(p.clip, IntRect(0, 0, 200, 200));
}

TEST_F(TextTest, WithoutAFontNothingIsWritten)
{
    Graphics bare(&target);
    EXPECT_EQ(bare.WriteString(u"abc", 0, 0), 0);
    EXPECT_EQ(bare.WriteWordWrapped(IntRect(0, 0, 100, 100), u"abc"), 0);
    EXPECT_EQ(bare.GetWordWrappedHeight(100, u"abc"), 0);
}

// Lines start at ascent − padding = 18 below the top and follow every 24;
// the height is 18 + (lines − 1) × 24 + 5.
TEST_F(TextTest, WordWrapping)
{
    const struct {
        const char* name;
        std::u16string text;
        int32_t width;
        int32_t maxChars;
        // For example, 25 px holds two characters, so "abcdefg" takes four lines: 18 + 3 × 24 + 5
        // = 95. An empty last line counts in the height but paints no run.
        int32_t height;
        Lines painted;
    } cases[] = {
        {"one line", u"ab", 100, -1, 23, {"0,18 ab"}},
        {"two lines", u"ab\ncd", 100, -1, 47, {"0,18 ab", "0,42 cd"}},
        {"break at a space, spaces skipped", u"abc   def", 35, -1, 47, {"0,18 abc", "0,42 def"}},
        {"word wider than the line", u"abcdefg", 25, -1, 95, {"0,18 ab", "0,42 cd", "0,66 ef", "0,90 g"}},
        {"at least one character a line", u"abc", 5, -1, 71, {"0,18 a", "0,42 b", "0,66 c"}},
        {"trailing line feed adds a line", u"ab\n", 100, -1, 47, {"0,18 ab"}},
        {"spaces after a line feed are kept", u"ab\n  cd", 100, -1, 47, {"0,18 ab", "0,42   cd"}},
        {"max characters", u"hello world", 500, 5, 23, {"0,18 hello"}},
        {"codes take no width", u"^FF0000^abc de", 35, -1, 47, {"0,18 abc", "0,42 de"}},
        {"doubled caret is one character", u"a^^b c", 35, -1, 47, {"0,18 a^b", "0,42 c"}},
    };
    for (const auto& c : cases) {
        font.paints.clear();
        // The rectangle's height is 0 and yet all lines are painted: only its width limits the
        // layout.
        EXPECT_EQ(g.WriteWordWrapped(IntRect(0, 0, c.width, 0), c.text, -1, -1, nullptr, c.maxChars), c.height)
            << c.name;
        Lines painted;
        for (const PaintCall& p : font.paints) {
            std::string line = std::to_string(p.x) + "," + std::to_string(p.y) + " ";
            for (char16_t ch : p.text)
                line += char(ch);
            painted.push_back(line);
        }
        EXPECT_EQ(painted, c.painted) << c.name;
        // The measuring form agrees and paints nothing.
        font.paints.clear();
        // The character limit is not passed here. The "max characters" case still agrees because
        // the whole text, 110 px, fits on one line of 500; a new case with a limit must keep the
        // line count equal too.
        EXPECT_EQ(g.GetWordWrappedHeight(c.width, c.text), c.height) << c.name;
        EXPECT_TRUE(font.paints.empty()) << c.name;
    }
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(TextTest, WrappingPlacesLinesInTheRectangle)
{
    // Offset rectangle, explicit spacing, centred lines of width 100.
    EXPECT_EQ(g.WriteWordWrapped(IntRect(7, 9, 100, 0), u"ab\nabcd", 30, 0), 18 + 30 + 5);
    // "ab" is 20 px wide: x = 7 + (100 − 20) / 2 = 47, y = 9 + 18 = 27. The next line follows
    // after the given 30 instead of the font's 24, at 57.
    EXPECT_EQ(Painted(font), (Lines{"47,27 ab #10,20,30,128", "37,57 abcd #10,20,30,128"}));

    // Lines broken at a space above the clip are skipped, the rest written.
    font.paints.clear();
    // The clip now covers y from 30 to 50. The line at 18 is dropped, while those at 66 and 90,
    // below the clip, still reach the font.
    g.IntersectClip(0, 30, 200, 20);
    g.WriteWordWrapped(IntRect(0, 0, 25, 0), u"ab cd ef gh");
    EXPECT_EQ(Painted(font), (Lines{"0,42 cd #10,20,30,128", "0,66 ef #10,20,30,128", "0,90 gh #10,20,30,128"}));
}

TEST_F(TextTest, WrappingRestoresTheColour)
{
    // Codes carry over from line to line; "^oldclr^" goes back to the colour
    // the wrap started with, even white, whose packed form would read as −1.
    g.SetColor(Color::White);
    g.WriteWordWrapped(IntRect(0, 0, 25, 0), u"^FF0000^ab cd ^oldclr^ef");
    EXPECT_EQ(Painted(font),
              (Lines{"0,18 ab #255,0,0,255", "0,42 cd #255,0,0,255", "0,66 ef #255,255,255,255"}));
    EXPECT_EQ(g.GetColor(), Color::White);

    g.SetColor(Color(10, 20, 30, 128));
    g.WriteWordWrapped(IntRect(0, 0, 100, 0), u"ab^00FF00^cd");
    // Unlike WriteString, which leaves the last code's colour set, wrapping puts back the colour
    // it found, so the green does not stay.
    EXPECT_EQ(g.GetColor(), Color(10, 20, 30, 128));
}

TEST_F(TextTest, WidestAndLastWidth)
{
    // A negative start value cannot be a text width, so the 30 must come from the call: "abc" is
    // the wider of the two lines.
    int32_t widest = -5;
    g.WriteWordWrapped(IntRect(0, 0, 35, 0), u"abc de", -1, -1, &widest);
    EXPECT_EQ(widest, 30);
    EXPECT_EQ(g.GetWordWrappedHeight(35, u"abc de", -1, &widest), 47);

    // The first line continues after 30 px already written on it.
    font.paints.clear();
    // The last argument works both ways: on entry the pixels already used on the first line, on
    // return the width of the last line. Here 100 − 30 leaves room for seven characters, and "h"
    // goes to the next line at x 0, giving 10.
    int32_t last = 30;
    g.WriteWordWrapped(IntRect(0, 0, 100, 0), u"abcdefgh", -1, -1, nullptr, -1, &last);
    EXPECT_EQ(Painted(font), (Lines{"30,18 abcdefg #10,20,30,128", "0,42 h #10,20,30,128"}));
    EXPECT_EQ(last, 10);

    last = 5;
    g.WriteWordWrapped(IntRect(0, 0, 100, 0), u"ab\n", -1, -1, nullptr, -1, &last);
    // The line feed opens an empty last line, so the width is 0 and neither the 20 px of "ab" nor
    // the 5 passed in remains.
    EXPECT_EQ(last, 0);
}

} // namespace

} // namespace graphics_text_test
