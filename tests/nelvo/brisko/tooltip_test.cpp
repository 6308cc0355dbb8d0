// The tooltip box over the fixture skin: its frame and paddings around the
// content, mirroring, and showing as the popup through the screen system.
#include "nelvo/brisko/tooltip.h"

#include "nelvo/brisko/static_text.h"
#include "nelvo/brisko/text_tooltip.h"
#include "engine/font/SysFont.h"

#include "engine/graphics/Graphics.h"
#include "support/font_folder.h"
#include "support/recording_image.h"
#include "support/screen_fixture.h"
#include "support/toolkit_skin.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tooltip_test {

namespace {

using nelvo::brisko::Control;
using nelvo::brisko::TextTooltip;
using nelvo::brisko::Tooltip;
using Point = nelvo::math::Point2<int>;
using Size = nelvo::math::Dimensions2<int>;

std::shared_ptr<Control> content_of(int w, int h)
{
    auto content = std::make_shared<Control>();
    content->set_dimensions({w, h});
    return content;
}

// The order is left, top, right, bottom, so the vector {10, 8, 12, 6} in the tests means 10 on the
// left and 12 on the right.
std::vector<int> paddings(const Tooltip& tip)
{
    return {tip.padding_left(), tip.padding_top(), tip.padding_right(), tip.padding_bottom()};
}

// Where the box's top-right corner piece is drawn, as the recorded blit.
std::string top_right_corner(Tooltip& tip)
{
    testing_support::RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    tip.draw(&g);
    // Index 1 is the second recorded blit, so this depends on the order in which the box draws its
    // pieces. With fewer than two blits, at() throws and the test fails instead of reading past
    // the end.
    return target.calls.at(1);
}

TEST(Tooltip, FramesItsContentWithTheBordersAsPaddings)
{
    testing_support::ToolkitSkin skin;
    Tooltip tip("t6/tip");
    EXPECT_EQ(paddings(tip), (std::vector<int>{10, 8, 12, 6}));
    auto content = content_of(100, 40);
    tip.set_content(content);
    // 100 + 10 + 12 wide and 40 + 8 + 6 high. The content keeps its own size and the box grows
    // around it.
    EXPECT_EQ(tip.dimensions(), Size(122, 54));
    EXPECT_EQ(content->position(), Point(10, 8));
    EXPECT_EQ(content->parent(), &tip);
    EXPECT_TRUE(tip.widget()->translucent);
    // The corner starts at 110 = 122 − 12, and its source is as wide as the right border and as
    // high as the top one.
    EXPECT_EQ(top_right_corner(tip), "Blit ? @110,0 (0,0,12,8) #255,255,255,255 m0");

    Tooltip padded("t6/padded_tip");
    // This skin entry has paddings that differ from the first box's, which gives 100 + 3 + 1 by 40
    // + 2 + 4.
    EXPECT_EQ(paddings(padded), (std::vector<int>{3, 2, 1, 4}));
    auto other = content_of(100, 40);
    padded.set_content(other);
    EXPECT_EQ(padded.dimensions(), Size(104, 46));
    EXPECT_EQ(other->position(), Point(3, 2));
}

TEST(Tooltip, MirroringSwapsBordersAndPaddingsAndKeepsTheSize)
{
    testing_support::ToolkitSkin skin;
    Tooltip tip("t6/tip");
    auto content = content_of(100, 40);
    tip.set_content(content);
    // The content is already set here, so the call has to move it as well as swap the left and
    // right borders.
    tip.layout_first();
    EXPECT_TRUE(tip.pointer_first());
    EXPECT_FALSE(tip.pointer_second());
    // Left and right trade places, 10 and 12, so the content moves two pixels right. Their sum
    // stays 22, which is why the width remains 122.
    EXPECT_EQ(paddings(tip), (std::vector<int>{12, 8, 10, 6}));
    EXPECT_EQ(content->position(), Point(12, 8));
    EXPECT_EQ(tip.dimensions(), Size(122, 54));
    // The narrower corner is now on the right.
    EXPECT_EQ(top_right_corner(tip), "Blit ? @112,0 (0,0,10,8) #255,255,255,255 m0");

    // The call toggles: a second one undoes the first, flag, paddings and content position
    // included.
    tip.layout_first();
    EXPECT_FALSE(tip.pointer_first());
    EXPECT_EQ(paddings(tip), (std::vector<int>{10, 8, 12, 6}));
    EXPECT_EQ(content->position(), Point(10, 8));

    // The vertical counterpart swaps top and bottom, 8 and 6. The content rises from 8 to 6 while
    // the height stays 40 + 14 = 54.
    tip.layout_second();
    EXPECT_TRUE(tip.pointer_second());
    EXPECT_EQ(paddings(tip), (std::vector<int>{10, 6, 12, 8}));
    EXPECT_EQ(content->position(), Point(10, 6));
    EXPECT_EQ(tip.dimensions(), Size(122, 54));
}

TEST(Tooltip, AMissingBorderFailsWithTheSkinsError)
{
    testing_support::ToolkitSkin skin;
    try {
        // The constructor itself reads the borders, so the error comes before any content is set
        // or anything is drawn.
        Tooltip tip("t6/no_tip");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Attempt to read incorrect value of parameter 'left' on a path 't6/no_tip/border'");
    }
}

// The screen fixture is a base and the skin a member, so the skin is built after the fixture and
// destroyed before it.
class TooltipPopupTest : public ::testing::Test, protected testing_support::ScreenFixture {
protected:
    testing_support::ToolkitSkin skin;
};

TEST_F(TooltipPopupTest, ARestShowsItCentredAboveThePointer)
{
    push_both();
    testing_support::RecordingControl owner("owner", log, b.control());
    owner.set_dimensions({200, 200});
    // The owner spans 300 to 500 by 200 to 400. The rest point (400, 300) is its centre, and (700,
    // 550) further down lies outside it.
    owner.set_position({300, 200});
    auto tip = std::make_shared<Tooltip>("t6/tip");
    tip->set_content(content_of(100, 40));
    owner.set_tooltip(tip);
    // The point travels packed into the last argument of the message, so no pointer move is needed
    // before it.
    send(673, 0, testing_support::pack_point(400, 300));
    EXPECT_EQ(root.popup, tip->widget());
    // (x − 122 / 2, y + 2 − 54)
    EXPECT_EQ(tip->position(), Point(339, 248));
    // Leaving the owner's rectangle is enough to take the popup down again.
    move(700, 550);
    EXPECT_EQ(root.popup, nullptr);
}

// The fixture's application is 800 pixels wide: texts wrap at 266.
TEST_F(TooltipPopupTest, ATextTooltipWrapsAtAThirdOfTheApplicationsWidth)
{
    // 30 letters: 26 fit in 266 pixels, the 27th would need 270.
    TextTooltip tip("t6/tip", std::u16string(30, u'a'));
    EXPECT_EQ(tip.text(), std::u16string(30, u'a'));
    // The text control is reached through the widget's children: from_widget maps a child back to
    // its Control, and the loop keeps the last one.
    Control* text = nullptr;
    for (Vivra::Widget* child : tip.widget()->children)
        text = Control::from_widget(child);
    ASSERT_NE(text, nullptr);
    // Two lines of 26 and 4 letters: 260 × (2 × 24 + 1), plus the borders.
    EXPECT_EQ(text->dimensions(), Size(260, 49));
    EXPECT_EQ(text->position(), Point(10, 8));
    // The 22 is the left and right borders, 10 + 12, and the 14 is the top and bottom ones, 8 + 6.
    EXPECT_EQ(tip.dimensions(), Size(260 + 22, 49 + 14));
    // The painted text has the skin's colour.
    testing_support::FakeFont& font = skin.font("t6/tip/font");
    // Earlier paints are dropped so that the count below covers this one draw alone: one paint for
    // each wrapped line.
    font.paints.clear();
    auto* static_text = dynamic_cast<nelvo::brisko::StaticText*>(text);
    ASSERT_NE(static_text, nullptr);
    Vivra::Graphics g;
    static_text->draw(&g);
    ASSERT_EQ(font.paints.size(), 2u);
    EXPECT_EQ(font.paints[0].color, Vivra::Color(9, 8, 7));
}

TEST_F(TooltipPopupTest, AnEmptyTextShowsTheSkinsText)
{
    TextTooltip tip("t6/tip", u"");
    EXPECT_EQ(tip.text(), u"The skin's tip");
}

TEST_F(TooltipPopupTest, WithoutAFontResourceTheSystemFontServes)
{
    // The test's fonts, not the machine's: its fontconfig set-up would stay
    // loaded for the life of the process.
    testing_support::ScopedDejaVuFonts fonts;
    // The tooltip and the expected font are declared after the scoped fonts, so both are destroyed
    // before that scope ends.
    TextTooltip tip("t6/padded_tip", u"a");
    // One line in the 14-point "SansSerif" face: its height, not the fake
    // font's 25.
    Vivra::SysFont expected(&app, "SansSerif", 14, 0, false, false, false);
    // If the real face also happened to be 25 high, the height check below could not tell it from
    // the fake font.
    ASSERT_NE(expected.Height(), 25);
    // The 2 and 4 are the top and bottom paddings of this skin entry.
    EXPECT_EQ(tip.dimensions().height, expected.Height() + 2 + 4);
}

TEST_F(TooltipPopupTest, ARestOverAControlShowsItsTextTooltip)
{
    push_both();
    testing_support::RecordingControl owner("owner", log, b.control());
    owner.set_dimensions({200, 200});
    owner.set_position({300, 200});
    auto tip = std::make_shared<TextTooltip>("t6/tip", u"Hello");
    owner.set_tooltip(tip);
    // "Hello": 50 × 25 inside the borders, a box of 72 × 39.
    ASSERT_EQ(tip->dimensions(), Size(72, 39));
    send(673, 0, testing_support::pack_point(400, 300));
    EXPECT_EQ(root.popup, tip->widget());
    // Half of the 72 wide box is 36, so it starts at 364. Its top is 263, which puts its bottom
    // edge at 302, two pixels below the pointer's y.
    EXPECT_EQ(tip->position(), Point(400 - 36, 300 + 2 - 39));
}

TEST_F(TooltipPopupTest, DestroyingTheShownTooltipDismissesThePopup)
{
    // A unique_ptr lets the test destroy the tooltip while it is still showing.
    auto tip = std::make_unique<Tooltip>("t6/tip");
    tip->set_content(content_of(10, 10));
    root.ShowPopup(tip->widget());
    // Without this check the final one would also pass if the popup had never been shown.
    ASSERT_EQ(root.popup, tip->widget());
    tip.reset();
    EXPECT_EQ(root.popup, nullptr);
}

} // namespace

} // namespace tooltip_test
