// Buttons over the fixture skin (tests/support/toolkit_skin.h): clicks, the
// input mask, state sounds, centring, check buttons and drawing. Events are
// offered as the screen system's dispatch offers them: each control that
// accepts gets handle_event, and the first that handles becomes the handler.
#include "nelvo/brisko/basic_button.h"
#include "nelvo/brisko/image_buttons.h"
#include "nelvo/brisko/image_text_push_button.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "support/drawn_pixels.h"
#include "support/log_capture.h"
#include "support/recording_sound_manager.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "support/toolkit_skin.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace buttons_test {

namespace {

using nelvo::brisko::Control;
using nelvo::math::Dimensions2;
using nelvo::math::Point2;
using Strings = std::vector<std::string>;

class ButtonsTest : public ::testing::Test {
protected:
    ButtonsTest()
    {
        // The masked button's 30 × 30 mask gets one transparent pixel, (5, 5).
        Vivra::MemoryImage* mask = m_skin.skin->find_image("menu/test/masked/input_mask");
        mask->Pixels()[5 + 5 * 30] = 0x00FFFFFF;
        mask->NotifyBitsChanged();
    }
    // The colour of the image resource id.
    std::uint32_t color(const std::string& id) { return m_skin.skin->find_image(id)->Pixels()[0]; }
    // Offers e to each control in order, as the dispatch does.
    void dispatch(nelvo::brisko::events::Event& e, std::initializer_list<Control*> controls)
    {
        for (Control* control : controls) {
            if (!control->accepts_event(&e).handled())
                continue;
            if (control->handle_event(&e).handled() && !e.handler())
                e.set_handler(control);
        }
    }
    void move(int x, int y, std::initializer_list<Control*> controls)
    {
        const Point2<int> old = m_input.position();
        m_input.set_position({x, y});
        nelvo::brisko::PositionEvent e(&m_input, {x - old.x, y - old.y});
        dispatch(e, controls);
    }
    // Answers whether the button handled it.
    bool press(Control& button)
    {
        nelvo::brisko::SelectPressEvent e(&m_input);
        dispatch(e, {&button});
        return e.handler() == &button;
    }
    bool release(Control& button)
    {
        nelvo::brisko::SelectReleaseEvent e(&m_input);
        dispatch(e, {&button});
        return e.handler() == &button;
    }
    // The control drawn alone into a w × h image: the pixel at (x, y).
    static std::uint32_t drawn_pixel(Control& control, int w, int h, int x, int y)
    {
        Vivra::MemoryImage canvas;
        canvas.Allocate(w, h);
        Vivra::Graphics g(&canvas);
        control.draw(&g);
        return canvas.Pixels()[x + y * w];
    }

    testing_support::ToolkitSkin m_skin{"controls"};
    testing_support::RecordingSoundManager m_sounds;
    Control m_root;
    nelvo::brisko::Input m_input;
};

TEST_F(ButtonsTest, AClickRunsTheActionOnceAndAPressDraggedOffRunsNone)
{
    nelvo::brisko::ImagePushButton button(&m_root, "menu/test/masked");
    ASSERT_EQ(button.screen_position(), Point2<int>(10, 10));
    int clicks = 0;
    button.set_action([&] { ++clicks; });

    move(20, 20, {&button});
    EXPECT_TRUE(button.is_active());
    EXPECT_TRUE(press(button));
    EXPECT_TRUE(button.is_selected());
    EXPECT_TRUE(release(button));
    EXPECT_FALSE(button.is_selected());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(m_sounds.take_played(), (Strings{"btn_activated", "btn_selected", "btn_deselected"}));
    EXPECT_TRUE(testing_support::drawn_as(drawn_pixel(button, 40, 40, 1, 1), color("menu/test/masked/active")));

    EXPECT_TRUE(press(button));
    EXPECT_TRUE(testing_support::drawn_as(drawn_pixel(button, 40, 40, 1, 1), color("menu/test/masked/selected")));
    move(100, 100, {&button});
    EXPECT_FALSE(button.is_active());
    EXPECT_TRUE(release(button));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(m_sounds.take_played(), (Strings{"btn_selected", "btn_deactivated", "btn_deselected"}));
    EXPECT_TRUE(testing_support::drawn_as(drawn_pixel(button, 40, 40, 1, 1), color("menu/test/masked/normal")));

    // A press elsewhere released over the button: no click, not handled.
    move(20, 20, {&button});
    EXPECT_FALSE(release(button));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonsTest, OnlyOpaqueMaskPixelsInsideTheMaskImageTakeAPress)
{
    nelvo::brisko::ImagePushButton button(&m_root, "menu/test/masked");
    // The button covers (10, 10) to (49, 49); its 30 × 30 mask is opaque but
    // for its pixel (5, 5).
    const struct {
        Point2<int> at;
        bool inside;
    } cases[] = {
        {{20, 20}, true},   // an opaque mask pixel
        {{15, 15}, false},  // the transparent one
        {{45, 45}, false},  // in the rectangle, outside the mask image
        {{39, 10}, true},   // the mask's last column
        {{40, 10}, false},  // one past it
        {{5, 20}, false},   // outside the rectangle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        m_input.set_position(c.at);
        EXPECT_EQ(button.contains(c.at), c.inside);
        EXPECT_EQ(press(button), c.inside);
        EXPECT_EQ(button.is_selected(), c.inside);
        release(button);
    }
}

TEST_F(ButtonsTest, ACentredButtonTakesItsLooksSizeAroundAFixedCentre)
{
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    nelvo::brisko::ImageTextPushButton button(&m_root, "menu/test/round");
    // Its type has no fonts: each look is named once.
    for (const char* look : {"normal", "active", "selected", "disabled"})
        EXPECT_NE(log.text().find(std::string("No ") + look + ".font for menu/test/round"), std::string::npos)
            << log.text();
    // No "dimensions" in its type: the normal image's 60 × 20 around
    // (200, 100) + (30, 10).
    EXPECT_EQ(button.dimensions(), Dimensions2<int>(60, 20));
    EXPECT_EQ(button.position(), Point2<int>(200, 100));

    move(230, 110, {&button});
    ASSERT_TRUE(button.is_active());
    EXPECT_TRUE(testing_support::drawn_as(drawn_pixel(button, 80, 30, 79, 29), color("menu/buttons/centred/active")));
    EXPECT_EQ(button.dimensions(), Dimensions2<int>(80, 30));
    EXPECT_EQ(button.position(), Point2<int>(190, 95));

    move(0, 0, {&button});
    drawn_pixel(button, 80, 30, 0, 0);
    EXPECT_EQ(button.dimensions(), Dimensions2<int>(60, 20));
    EXPECT_EQ(button.position(), Point2<int>(200, 100));
    EXPECT_EQ(m_sounds.take_played(), (Strings{"round_activated", "round_deactivated"}));

    // Moved by code, it keeps the new place's centre.
    button.set_position({300, 200});
    drawn_pixel(button, 80, 30, 0, 0);
    EXPECT_EQ(button.position(), Point2<int>(300, 200));
}

TEST_F(ButtonsTest, ACheckButtonTogglesOnEveryReleaseAndReportsOnlyChanges)
{
    nelvo::brisko::ImageCheckButton check(&m_root, "menu/test/check");
    std::vector<bool> changes;
    check.set_on_change([&](bool checked) { changes.push_back(checked); });
    int clicks = 0;
    check.set_action([&] { ++clicks; });

    move(70, 20, {&check});
    press(check);
    EXPECT_TRUE(testing_support::drawn_as(drawn_pixel(check, 30, 30, 0, 0), color("menu/test/check/selected")));
    release(check);
    EXPECT_TRUE(check.is_checked());
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_EQ(clicks, 1);
    // Released, it no longer looks pressed.
    EXPECT_TRUE(testing_support::drawn_as(drawn_pixel(check, 30, 30, 0, 0), color("menu/test/check/checked-active")));

    // Released outside: toggled all the same, without the click.
    press(check);
    move(0, 0, {&check});
    EXPECT_TRUE(testing_support::drawn_as(drawn_pixel(check, 30, 30, 0, 0), color("menu/test/check/checked-selected")));
    release(check);
    EXPECT_FALSE(check.is_checked());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(testing_support::drawn_as(drawn_pixel(check, 30, 30, 0, 0), color("menu/test/check/normal")));

    check.set_checked(false);
    EXPECT_EQ(changes.size(), 2u);
    check.set_checked(true);
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
    check.disable();
    EXPECT_TRUE(testing_support::drawn_as(drawn_pixel(check, 30, 30, 0, 0), color("menu/test/check/checked-disabled")));
}

TEST_F(ButtonsTest, ADisabledTextButtonShowsTheDisabledImageAndColourInTheCurrentFont)
{
    nelvo::brisko::ImageTextPushButton button(&m_root, "menu/test/ok");
    EXPECT_EQ(button.dimensions(), Dimensions2<int>(100, 40));
    EXPECT_EQ(button.text(), u"OK");

    EXPECT_TRUE(testing_support::drawn_as(drawn_pixel(button, 100, 40, 50, 20), color("menu/buttons/wide/normal")));
    button.disable();
    EXPECT_TRUE(testing_support::drawn_as(drawn_pixel(button, 100, 40, 50, 20), color("menu/buttons/wide/disabled")));
    // "OK" measures 20 and the font is 25 high with ascent 20:
    // ((100 - 20) / 2, (40 - 25) / 2 + 20).
    ASSERT_EQ(m_skin.font("menu/buttons/wide/font").paints.size(), 2u);
    const testing_support::PaintCall& enabled = m_skin.font("menu/buttons/wide/font").paints[0];
    const testing_support::PaintCall& disabled = m_skin.font("menu/buttons/wide/font").paints[1];
    EXPECT_EQ(enabled.color, Vivra::Color(255, 255, 255));
    EXPECT_EQ(disabled.x, 40);
    EXPECT_EQ(disabled.y, 27);
    EXPECT_EQ(disabled.text, u"OK");
    EXPECT_EQ(disabled.color, Vivra::Color(90, 90, 90));
    EXPECT_EQ(disabled.clip, Vivra::IntRect(0, 0, 0, 0));
    EXPECT_TRUE(m_skin.font("menu/buttons/wide/disabled/font").paints.empty());
}

TEST_F(ButtonsTest, TheLayoutOverlayMayMovePushButtonsButNotSharedOrCheckButtons)
{
    nelvo::brisko::ImageTextPushButton text(&m_root, "menu/test/ok");
    nelvo::brisko::ImageTextPushButton shared(&m_root, "menu/test/shared");
    nelvo::brisko::ImagePushButton image(&m_root, "menu/test/masked");
    nelvo::brisko::ImageCheckButton check(&m_root, "menu/test/check");
    EXPECT_TRUE(text.is_layout_editable());
    EXPECT_FALSE(shared.is_layout_editable());
    EXPECT_EQ(shared.position(), Point2<int>(5, 6));
    EXPECT_TRUE(image.is_layout_editable());
    EXPECT_FALSE(check.is_layout_editable());
}

TEST_F(ButtonsTest, TheTooltipShowsOnlyWhileThePointerIsOverTheButton)
{
    nelvo::brisko::ImagePushButton button(&m_root, "menu/test/masked");
    auto tip = std::make_shared<Control>();
    button.set_tooltip(tip);
    EXPECT_EQ(button.tooltip(), nullptr);
    move(20, 20, {&button});
    EXPECT_EQ(button.tooltip(), tip);
    // Another control took the move first: the button lets go.
    Control other;
    nelvo::brisko::PositionEvent taken(&m_input, {0, 0});
    taken.set_handler(&other);
    dispatch(taken, {&button});
    EXPECT_FALSE(button.is_active());
    EXPECT_EQ(button.tooltip(), nullptr);
}

// Through the screen system's dispatch of window messages: a button on the
// top screen B over one at the same place on the covered screen A.
class ButtonsOnScreensTest : public ::testing::Test {
protected:
    testing_support::ToolkitSkin m_skin{"controls"};
    testing_support::RecordingSoundManager m_sounds;
    testing_support::ScreenFixture m_screens;
};

TEST_F(ButtonsOnScreensTest, OnlyTheTopScreensButtonTakesTheClick)
{
    m_screens.push_both();
    nelvo::brisko::ImagePushButton top(m_screens.b.control(), "menu/test/masked");
    nelvo::brisko::ImagePushButton covered(m_screens.a.control(), "menu/test/masked");
    int top_clicks = 0;
    int covered_clicks = 0;
    top.set_action([&] { ++top_clicks; });
    covered.set_action([&] { ++covered_clicks; });

    m_screens.move(20, 20);
    m_screens.send(513);  // left button down
    m_screens.send(514);  // left button up
    EXPECT_TRUE(top.is_active());
    EXPECT_FALSE(covered.is_active());
    EXPECT_EQ(top_clicks, 1);
    EXPECT_EQ(covered_clicks, 0);
    EXPECT_EQ(m_sounds.take_played(), (Strings{"btn_activated", "btn_selected", "btn_deselected"}));

    // Away from both: the top one lets go.
    m_screens.move(200, 200);
    EXPECT_FALSE(top.is_active());
}

} // namespace

} // namespace buttons_test
