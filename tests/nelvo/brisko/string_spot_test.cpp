/*
 * Checks that a spot measures its text, renders it through the font into a cached image and then
 * only copies that image to the target, straight for StringSpot and turned for OrientedString. The
 * fake font counts the renderings and the recording image lists the copies, so a test sees both
 * when the cache is reused and where it lands. A spot needs a font, a text and dimensions before
 * paint has something to show, and a change of colour, text, font or angle makes the next paint
 * render again.
 */
#include "nelvo/brisko/string_spot.h"

#include "engine/graphics/Graphics.h"
#include "support/fake_font.h"
#include "support/recording_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace string_spot_test {

namespace {

using nelvo::brisko::OrientedString;
using nelvo::brisko::StringSpot;
using Size = nelvo::math::Dimensions2<int>;
using Calls = std::vector<std::string>;
using testing_support::FakeFont;
using testing_support::RecordingImage;

TEST(StringSpot, MeasuresTheTextWithMarginsAndRendersItOnce)
{
    FakeFont font;
    StringSpot spot;
    EXPECT_EQ(spot.text_size(), Size(0, 0));
    spot.set_font(&font);
    EXPECT_EQ(spot.text_size(), Size(0, 0));  // an empty text measures nothing
    spot.set_text(u"hello");
    // Five characters of 10 pixels and a margin of 10 on either side: 5 × 10 + 20 = 70.
    EXPECT_EQ(spot.text_size(), Size(70, 25));

    spot.set_color(Vivra::Color(1, 2, 3, 255));
    spot.set_position({100, 40});
    // text_size only measures. The spot copies as much as its dimensions cover, so they are set to
    // the measured size to show the whole rendering.
    spot.set_dimensions(spot.text_size());
    RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    spot.paint(&g);
    spot.paint(&g);
    // The text is painted once, 10 pixels in, on the baseline of the cache.
    ASSERT_EQ(font.paints.size(), 1u);
    EXPECT_EQ(font.paints[0].x, 10);
    EXPECT_EQ(font.paints[0].y, 20);
    EXPECT_EQ(font.paints[0].text, u"hello");
    EXPECT_EQ(font.paints[0].color, Vivra::Color(1, 2, 3, 255));
    EXPECT_EQ(font.paints[0].clip, Vivra::IntRect(0, 0, 50, 25));
    EXPECT_EQ(target.calls, (Calls{"Blit ? @100,40 (0,0,70,25) #255,255,255,255 m0",
                                   "Blit ? @100,40 (0,0,70,25) #255,255,255,255 m0"}));

    // A new colour, text or font renders again; the same text or font does not.
    spot.set_text(u"hello");
    spot.set_font(&font);
    spot.paint(&g);
    EXPECT_EQ(font.paints.size(), 1u);
    spot.set_color(Vivra::Color(9, 9, 9, 255));
    spot.paint(&g);
    spot.set_text(u"hi");
    EXPECT_EQ(spot.text_size(), Size(40, 25));
    spot.paint(&g);
    // Three renderings for five paints: the first, the one after the new colour, and the one after
    // the new text.
    EXPECT_EQ(font.Texts(), (std::vector<std::u16string>{u"hello", u"hello", u"hi"}));
}

TEST(StringSpot, CentredDrawsTheVisiblePartCentredOnTheLeftEdge)
{
    FakeFont font;
    StringSpot spot;
    spot.set_font(&font);
    spot.set_text(u"hello");
    // Position x becomes the middle of the visible part: 100 - 40 / 2 = 80. The copy still starts
    // at the left of the rendering, so its last 30 pixels are not shown.
    spot.set_centered();
    spot.set_position({100, 40});
    spot.set_dimensions({40, 25});  // narrower than the 70-pixel rendering
    RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    spot.paint(&g);
    EXPECT_EQ(target.calls, (Calls{"Blit ? @80,40 (0,0,40,25) #255,255,255,255 m0"}));
}

TEST(StringSpot, NothingIsRenderedWithoutFontOrText)
{
    FakeFont font;
    RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    StringSpot no_font;
    no_font.set_text(u"abc");
    // The dimensions are not empty here or below, so only the lacking font or text can be what
    // stops the paint.
    no_font.set_dimensions({100, 30});
    no_font.paint(&g);
    StringSpot no_text;
    no_text.set_font(&font);
    no_text.set_dimensions({100, 30});
    no_text.paint(&g);
    EXPECT_TRUE(font.paints.empty());
    EXPECT_TRUE(target.calls.empty());
}

TEST(OrientedString, MeasuresEvenAnEmptyTextAndDrawsTurned)
{
    FakeFont font;
    OrientedString spot;
    EXPECT_EQ(spot.text_size(), Size(0, 0));
    spot.set_font(&font);
    // The two margins alone, 10 + 10, where a StringSpot with an empty text gives 0 × 0.
    EXPECT_EQ(spot.text_size(), Size(20, 25));
    spot.set_text(u"hello");
    EXPECT_EQ(spot.text_size(), Size(70, 25));

    spot.set_position({100, 40});
    spot.set_dimensions({70, 25});
    spot.set_angle(0.5f);
    RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    spot.paint(&g);
    // Turned about the middle of the source: (35, 12).
    EXPECT_EQ(target.calls,
              (Calls{"BlitRotated ? @100,40 (0,0,70,25) (0,0,800,600) #255,255,255,255 m0 a0.5 35,12"}));
    // A new angle renders again; the same one does not.
    spot.set_angle(0.5f);
    spot.paint(&g);
    // The count is still 1 because the equal angle left the cached image valid.
    EXPECT_EQ(font.paints.size(), 1u);
    spot.set_angle(0.25f);
    spot.paint(&g);
    EXPECT_EQ(font.paints.size(), 2u);
}

} // namespace

} // namespace string_spot_test
