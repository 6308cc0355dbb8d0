// The tutor's tooltip over its fixture skin (tests/data/tutor) with the
// fixed-metric fake font (10 pixels a character, a line of 25 pixels and 24
// more for each further line) and a 60 × 20 "ok" button: its layout, the
// fallback font, the placement of the pointer variant and the centred box.
// The plain box's paddings are 10, 8, 12, 6 (left, top, right, bottom); the
// pointer box's 6, 5, 14, 7.
#include "gui/tutor/tutor_tooltip.h"

#include "nelvo/brisko/basic_screen.h"
#include "support/toolkit_skin.h"

#include "engine/font/SysFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tutor_tooltip_test {

namespace {

namespace gui = nelvo::brannoc::gui;
using Point = nelvo::math::Point2<int>;
using Size = nelvo::math::Dimensions2<int>;

struct Layout {
    Point text_at;
    Size text;
    Size box;
    Point button_at;
};

Layout layout_of(const gui::TutorTooltip& tip)
{
    return {tip.text_control().position(), tip.text_control().dimensions(), tip.dimensions(),
            tip.ok_button().position()};
}

void expect_layout(const gui::TutorTooltip& tip, const Layout& expected)
{
    const Layout got = layout_of(tip);
    EXPECT_EQ(got.text_at, expected.text_at);
    EXPECT_EQ(got.text, expected.text);
    EXPECT_EQ(got.box, expected.box);
    EXPECT_EQ(got.button_at, expected.button_at);
}

// n words of nine letters, separated by spaces.
std::u16string words(int n)
{
    std::u16string text;
    for (int i = 0; i < n; ++i)
        text += (i ? u" " : u"") + std::u16string(9, u'a');
    return text;
}

class TutorTooltipTest : public testing::Test {
protected:
    testing_support::ToolkitSkin skin{"tutor"};
};

TEST_F(TutorTooltipTest, TheBoxHoldsTheTextAboveTheCentredButton)
{
    gui::TutorTooltip tip("menu/tutor/tooltip");
    // The skin's text "Look here": 90 × 25 at the paddings; the box is
    // 10 + 90 + 12 wide, 8 + 25 + 2 × 6 + 20 high; the button sits at
    // ((112 - 60) / 2, 8 + 25 + 6).
    expect_layout(tip, {{10, 8}, {90, 25}, {112, 65}, {26, 39}});
    EXPECT_EQ(tip.ok_button().parent(), &tip);
    EXPECT_EQ(tip.text_font(), &skin.font("menu/tutor/tooltip/font"));

    // Narrower than the button: the button's width rules, (82 - 60) / 2.
    tip.set_text(u"Hi");
    expect_layout(tip, {{10, 8}, {20, 25}, {82, 65}, {11, 39}});

    // Broken at 100: "Hello" / "world" / "again", 3 lines of 24 + 1.
    tip.set_text(u"Hello world again");
    tip.set_max_width(100);
    expect_layout(tip, {{10, 8}, {50, 73}, {82, 113}, {11, 87}});

    // Back to a third of the 800 pixels: one line of 170.
    tip.set_max_width(0);
    expect_layout(tip, {{10, 8}, {170, 25}, {192, 65}, {66, 39}});
}

TEST_F(TutorTooltipTest, MirroringSwapsThePaddingsAndRelayoutPlacesTheTextAnew)
{
    gui::TutorTooltip tip("menu/tutor/tooltip_with_pointer");
    tip.set_text(u"Hello world");
    // 6 + 110 + 14 by 5 + 25 + 14 + 20; button at (35, 5 + 25 + 7).
    expect_layout(tip, {{6, 5}, {110, 25}, {130, 64}, {35, 37}});
    tip.layout_first();
    tip.relayout();
    expect_layout(tip, {{14, 5}, {110, 25}, {130, 64}, {35, 37}});
    tip.layout_second();
    tip.relayout();
    // Top 7, bottom 5: 7 + 25 + 10 + 20 high, the button at 7 + 25 + 5.
    expect_layout(tip, {{14, 7}, {110, 25}, {130, 62}, {35, 37}});
}

TEST_F(TutorTooltipTest, WithoutASkinFontTheSystemFontTakesItsPlace)
{
    std::unique_ptr<gui::TutorTooltip> tip;
    ASSERT_NO_THROW(tip = std::make_unique<gui::TutorTooltip>("menu/tutor/no_font"));
    auto* font = dynamic_cast<Vivra::SysFont*>(tip->text_font());
    ASSERT_NE(font, nullptr);
    EXPECT_GT(tip->text_control().dimensions().height, 0);
    // The pointer box names its font by id.
    gui::TutorTooltip pointer("menu/tutor/tooltip_with_pointer");
    EXPECT_EQ(pointer.text_font(), &skin.font("fonts/body"));
}

TEST_F(TutorTooltipTest, PointerBoxesArePlacedBesideTheirTarget)
{
    // "Hello world" in the pointer box: 130 × 64, and 130 × 62 once mirrored
    // top to bottom. Margin 20 on the 800 × 600 screen.
    struct Case {
        const char* what;
        Point target;
        Point at;
        bool first;
        bool second;
    };
    const std::vector<Case> cases = {
        // Above, its right edge 20 right of the target: (400 - 130 + 20, 300 - 64).
        {"middle", {400, 300}, {290, 236}, false, false},
        // x would be -60: mirrored to the right, its left edge 20 left of it.
        {"left edge", {50, 300}, {30, 236}, true, false},
        // y would be -34: mirrored below, its top on the target's row.
        {"top edge", {400, 30}, {290, 30}, false, true},
        {"top-left corner", {50, 30}, {30, 30}, true, true},
        // x would be 680: pushed back to 800 - 130, not mirrored.
        {"right edge", {790, 300}, {670, 236}, false, false},
        // Below the screen: y pushed back to 600 - 64.
        {"bottom edge", {400, 640}, {290, 536}, false, false},
        {"bottom-right corner", {790, 640}, {670, 536}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gui::TutorTooltip tip("menu/tutor/tooltip_with_pointer");
        tip.set_text(u"Hello world");
        gui::place_pointer_tooltip(tip, c.target.x, c.target.y, 20);
        EXPECT_EQ(tip.position(), c.at);
        EXPECT_EQ(tip.pointer_first(), c.first);
        EXPECT_EQ(tip.pointer_second(), c.second);
    }
}

TEST_F(TutorTooltipTest, TheMadePointerBoxStaysWhollyOnTheScreenOrGoesToTheCorner)
{
    const nelvo::brannoc::TutorRegion region{{5, 6}, nullptr};
    // Placed as above, and wholly on screen: it stays, the region kept. A box
    // pushed against the right edge ends at x + width = 800 and stays.
    struct Case {
        Point target;
        Point at;
    };
    const std::vector<Case> cases = {
        {{400, 300}, {290, 236}},
        {{790, 300}, {670, 236}},
        // Mirrored to the right, still 10 pixels off the left edge.
        {{10, 300}, {0, 0}},
    };
    for (const Case& c : cases) {
        auto tip = gui::make_pointer_tooltip(u"Hello world", c.target, region);
        EXPECT_EQ(tip->position(), c.at) << c.target.x;
        EXPECT_EQ(tip->region().position, Point(5, 6));
    }
}

TEST_F(TutorTooltipTest, ABoxTallerThanHalfTheScreenIsBrokenAtTwoThirdsOfItsWidth)
{
    // 22 words: at 266 pixels two a line, 11 lines, 5 + 265 + 14 + 20 = 304
    // high; broken again at 533, five a line (490), 5 lines of 121.
    auto tip = gui::make_pointer_tooltip(words(22), {600, 400}, {});
    EXPECT_EQ(tip->text_control().dimensions(), Size(490, 121));
    EXPECT_EQ(tip->dimensions(), Size(6 + 490 + 14, 5 + 121 + 14 + 20));
    // (600 - 510 + 20, 400 - 160).
    EXPECT_EQ(tip->position(), Point(110, 240));
}

TEST_F(TutorTooltipTest, ThePlainBoxIsCentredInItsAreaWithTruncatingDivision)
{
    // "Hello world" in the plain box: 132 × 65.
    struct Case {
        nelvo::math::Box area;
        Point at;
    };
    const std::vector<Case> cases = {
        // (801 - 132) / 2 = 334, (600 - 65) / 2 = 267.
        {{0, 0, 801, 600}, {334, 267}},
        // Smaller than the box: -31 / 2 = -15 and -15 / 2 = -7, toward zero.
        {{100, 100, 201, 150}, {85, 93}},
    };
    for (const Case& c : cases) {
        auto tip = gui::make_tutor_tooltip(u"Hello world", c.area);
        EXPECT_EQ(tip->dimensions(), Size(132, 65));
        EXPECT_EQ(tip->position(), c.at) << c.area.left;
    }
}

} // namespace

} // namespace tutor_tooltip_test
