// The slider with its edit box over the toolkit's fixture skin: the slider at
// "t6/slider_edit/slidebar" lies at (5, 6), 110 × 20, with a 10-pixel thumb;
// typing and dragging go through the widget manager.
#include "gui/editor/slidebar_with_edit.h"

#include "engine/widgets/WidgetManager.h"
#include "support/toolkit_skin.h"

#include <gtest/gtest.h>

#include <string>

namespace slidebar_with_edit_test {

namespace {

using nelvo::brannoc::gui::SlidebarWithEdit;

// The order of the members matters: the slider is built on root, so root comes before it and
// outlives it.
struct SliderEditScene {
    testing_support::ToolkitSkin skin;
    Vivra::WidgetManager root{nullptr};
    SlidebarWithEdit slider{&root, "t6/slider_edit"};
    int calls = 0;

    SliderEditScene()
    {
        // Both rectangles are the same, so pointer coordinates in the tests are widget coordinates
        // with no scaling.
        root.SetPointerMapping(Vivra::IntRect(0, 0, 800, 600), Vivra::IntRect(0, 0, 800, 600));
        slider.set_on_change([this] { ++calls; });
    }
    // The body runs while the slider still exists, so root lets go of its children before they are
    // destroyed.
    ~SliderEditScene() { root.DetachAllChildren(false, true); }

    // Types text into the emptied box; answers the calls of its last character.
    int type(const std::u16string& text)
    {
        slider.edit().set_text(u"");
        slider.edit().set_focus();
        // The count is taken again before each character, so for "-7" a call made by the "-" is
        // left out. Empty text answers 0.
        int before = calls;
        for (char16_t c : text) {
            before = calls;
            root.HandleChar(c);
        }
        return calls - before;
    }
};

TEST(SlidebarWithEdit, StartsAtZeroOfZeroToOne)
{
    SliderEditScene s;
    EXPECT_EQ(s.slider.edit().text(), u"0");
    EXPECT_EQ(s.slider.slidebar().fraction(), 0.0);
    EXPECT_EQ(s.slider.value(), 0.0f);
    EXPECT_EQ(s.slider.slidebar().GetBounds(), Vivra::IntRect(5, 6, 110, 20));
    EXPECT_EQ(s.slider.edit().GetBounds(), Vivra::IntRect(130, 6, 60, 20));
}

TEST(SlidebarWithEdit, TypingMovesTheThumbAndKeepsTheText)
{
    // The thumb is (value - min) / (max - min): 0.25 in -1 to 1 gives 1.25 / 2 = 0.625. A typed 5
    // is clamped to 1, and "  0.5x" is read as 0.5 despite the blanks and the letter. Text with no
    // number changes nothing and makes no call. A range of no width has no such quotient, so the
    // thumb rests at 0.5.
    struct Row {
        float min, max;
        const char16_t* typed;
        double thumb;
        float value;
        int last_calls;
    };
    // Each row starts from set_value(0); the thumb of "abc" stays there.
    const Row rows[] = {
        {-1, 1, u"0.25", 0.625, 0.25f, 1},
        {-1, 1, u"5", 1.0, 1.0f, 1},
        {-1, 1, u"-7", 0.0, -1.0f, 1},
        {-1, 1, u"  0.5x", 0.75, 0.5f, 1},
        {-1, 1, u"abc", 0.5, 0.0f, 0},
        {3, 3, u"7", 0.5, 3.0f, 1},
    };
    for (const Row& row : rows) {
        SliderEditScene s;
        s.slider.set_range(row.min, row.max);
        s.slider.set_value(0);
        const int last_calls = s.type(row.typed);
        const std::string label(row.typed, row.typed + std::char_traits<char16_t>::length(row.typed));
        EXPECT_DOUBLE_EQ(s.slider.slidebar().fraction(), row.thumb) << label;
        EXPECT_EQ(s.slider.value(), row.value) << label;
        // The box keeps what was typed even where the value was clamped, so the text "5" stands
        // beside the value 1.
        EXPECT_EQ(s.slider.edit().text(), row.typed) << label;
        EXPECT_EQ(last_calls, row.last_calls) << label;
    }
}

TEST(SlidebarWithEdit, SettingTheRangeAndValueCallsNothing)
{
    SliderEditScene s;
    s.slider.set_range(-1, 1);
    // A new range moves neither the thumb nor the text. The value follows the thumb, so fraction 0
    // now means -1 while the box still shows 0, until set_value() brings them together.
    EXPECT_EQ(s.slider.slidebar().fraction(), 0.0);
    EXPECT_EQ(s.slider.edit().text(), u"0");
    EXPECT_EQ(s.slider.value(), -1.0f);
    s.slider.set_value(0);
    EXPECT_EQ(s.slider.slidebar().fraction(), 0.5);
    EXPECT_EQ(s.slider.edit().text(), u"0");

    // Beyond the end: the thumb clamps, the text does not.
    s.slider.set_value(6.2831855f);
    // The box shows six significant digits, so 6.2831855 becomes 6.28319.
    EXPECT_EQ(s.slider.edit().text(), u"6.28319");
    EXPECT_EQ(s.slider.slidebar().fraction(), 1.0);
    s.slider.set_value(0.5f);
    EXPECT_EQ(s.slider.edit().text(), u"0.5");
    EXPECT_EQ(s.slider.slidebar().fraction(), 0.75);

    s.slider.set_range(2, 2);
    s.slider.set_value(9);
    EXPECT_EQ(s.slider.slidebar().fraction(), 0.5);
    EXPECT_EQ(s.slider.value(), 2.0f);
    // The count covers every setter call above: the callback reports typing and dragging, not
    // changes made by code.
    EXPECT_EQ(s.calls, 0);
}

TEST(SlidebarWithEdit, DraggingTheThumbShowsTheValue)
{
    SliderEditScene s;
    s.slider.set_range(0, 2);
    s.slider.set_value(0);
    // The thumb's middle at value 0, dragged to the middle of its 100 pixels.
    s.root.HandlePointerMove(10, 16);
    // The thumb covers x from 5 to 15 at value 0, so its middle is 10, and 6 + 20 / 2 = 16 is the
    // middle of its height. Dragging to 60 moves it 50 of 100 pixels, giving 0.5 * 2 = 1; at 85 it
    // is 0.75 * 2 = 1.5.
    s.root.HandlePointerDown(10, 16, 1);
    s.root.HandlePointerMove(60, 16);
    // One call in all, so the press itself, which moves nothing, reports no change.
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.slider.edit().text(), u"1");
    EXPECT_EQ(s.slider.value(), 1.0f);
    s.root.HandlePointerMove(85, 16);
    EXPECT_EQ(s.calls, 2);
    EXPECT_EQ(s.slider.edit().text(), u"1.5");
    s.root.HandlePointerUp(85, 16, 1);
}

TEST(SlidebarWithEdit, HidesAndShowsBothParts)
{
    SliderEditScene s;
    // The slider and the box are separate widgets, so set_shown() has to switch the visible flag
    // of each.
    s.slider.set_shown(false);
    EXPECT_FALSE(s.slider.slidebar().visible);
    EXPECT_FALSE(s.slider.edit().visible);
    s.slider.set_shown(true);
    EXPECT_TRUE(s.slider.slidebar().visible);
    EXPECT_TRUE(s.slider.edit().visible);
}

} // namespace

} // namespace slidebar_with_edit_test
