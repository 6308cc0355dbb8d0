// The in-game interface over the demo levels: the clock and its catch-up,
// the tip meter and button, the fouls panel's ghosts, the buttons' states,
// the frame of the search for differences, the dynamic object's window and
// which clicks the panel keeps from the game.
#include "gui/scene/interface_impl.h"

#include "gui/scene/game_desktop_impl.h"
#include "gui/game_screen_fixture.h"
#include "gui/scene/ghost.h"
#include "gui/scene/ghost_renderer.h"
#include "logic/dynamic_obj.h"
#include "logic/game_action.h"
#include "nelvo/brisko/skin.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace interface_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;

class InterfaceThreads : public testing_support::GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        for (const char* id : {"menu/game/interface/time/font", "menu/game/interface/tasks_list/elements_font",
                               "menu/game/interface/tasks_list/title_font"})
            fake_font(id);
        player->group_state.num_fouls = 3;
    }
    void start(const std::string& level = testing_support::level_file)
    {
        play(core::LevelID(0, 0, 0), level);
        target.Allocate(800, 600);
    }
    gui::Interface& interface() const { return desktop()->interface(); }
    gui::Interface::Impl_& impl() const { return interface().impl(); }
    logic::Game& game() const { return desktop()->game(); }
    // One drawing of the interface alone into a cleared target.
    void draw(float dt = 0.033f, float step = 0.033f)
    {
        target.ClearPixels();
        Vivra::Graphics g(&target);
        interface().draw(&g, dt, step);
    }
    std::uint32_t pixel(int x, int y) { return target.Pixels()[y * 800 + x]; }
    // Within 2 of argb in every channel: pictures pass through blending.
    bool near(std::uint32_t found, std::uint32_t argb)
    {
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = int(found >> shift & 0xFF), b = int(argb >> shift & 0xFF);
            if (a - b > 2 || b - a > 2)
                return false;
        }
        return true;
    }
    static std::int32_t at(int x, int y) { return x | (y << 16); }
    void click(int x, int y)
    {
        system()->dispatch_input(0x200, 0, at(x, y));
        system()->dispatch_input(0x201, 1, at(x, y));
        system()->dispatch_input(0x202, 0, at(x, y));
    }
    void click(const nelvo::brisko::Control& button)
    {
        const auto p = button.position();
        const auto size = button.dimensions();
        click(p.x + size.width / 2, p.y + size.height / 2);
    }

    Vivra::MemoryImage target;
};

TEST(InterfaceClock, ShowsHoursMinutesAndSecondsWithTwoDigitsAtLeast)
{
    const std::pair<float, std::u16string> cases[] = {
        {0, u"00:00:00"}, {3600, u"01:00:00"}, {3725.9f, u"01:02:05"}, {360000, u"100:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(gui::clock_text(seconds), text) << seconds;
}

TEST_F(InterfaceThreads, TheClockRunsAfterAJumpOfThePlayTimeAtFiveTimesTheStep)
{
    start();
    player->group_state.time = 0;
    draw();
    EXPECT_EQ(impl().time_text.text(), u"00:00:00");
    player->group_state.time = 10;
    // 5 × 0.033 a drawing: 60 drawings reach 9.9, the 61st the play time.
    draw();
    EXPECT_FLOAT_EQ(impl().shown_time, 0.165f);
    for (int i = 1; i < 60; ++i)
        draw();
    EXPECT_NEAR(impl().shown_time, 9.9f, 1e-3f);
    EXPECT_EQ(impl().time_text.text(), u"00:00:09");
    draw();
    EXPECT_EQ(impl().shown_time, 10.0f);
    EXPECT_EQ(impl().time_text.text(), u"00:00:10");
    // Centred on the skin position (500, 4): the fake font's 8 characters
    // make a rendering 100 wide.
    EXPECT_EQ(interface().time_rect(), nelvo::math::Box(500, 4, 600, 29));
}

TEST_F(InterfaceThreads, TheTipMeterShowsUntilTheTipIsReadyAndThenTheButtonUsesIt)
{
    start();
    game().give_tip();  // the level may start with a full meter
    ASSERT_EQ(game().tip(), 0.0f);
    game().add_tip(0.999f);
    draw();
    EXPECT_FALSE(impl().tip_button.is_visible());
    // The meter's last cell: its bar reaches the right part of the cell.
    EXPECT_EQ(impl().tip_progress.current_frame(), 3);
    EXPECT_TRUE(near(pixel(304 + 120, 12 + 20), 0xFF40A0E0u));

    game().add_tip(1.0f);
    draw();
    EXPECT_TRUE(impl().tip_button.is_visible());
    EXPECT_TRUE(impl().tip_button.is_enabled());
    EXPECT_FALSE(near(pixel(304 + 120, 12 + 20), 0xFF40A0E0u));

    step();
    click(impl().tip_button);
    EXPECT_EQ(game().tip(), 0.0f);
}

TEST_F(InterfaceThreads, EveryFoulLeftFliesInThePanelAndBadClicksHurryThem)
{
    start();
    EXPECT_EQ(interface().take_foul_ghost(), nullptr);  // nothing drawn yet
    draw();
    ASSERT_EQ(impl().fouls_view.ghosts.size(), 3u);
    EXPECT_EQ(interface().fouls_rect(), nelvo::math::Box(452, 24, 552, 58));

    game().error_add();
    const float error = game().error();
    ASSERT_GT(error, 0);
    draw();
    for (const auto& ghost : impl().fouls_view.ghosts)
        EXPECT_EQ(ghost->haste(), error);
    game().error_fall(100);
    draw();
    for (const auto& ghost : impl().fouls_view.ghosts)
        EXPECT_EQ(ghost->haste(), 0);

    // The desktop's reaction to a foul takes the last ghost out of the panel
    // (and the game has one foul less then). The panel holds one ghost per
    // foul left: with the fouls unchanged the next drawing adds one again.
    const std::shared_ptr<gui::Ghost> last = impl().fouls_view.ghosts.back();
    EXPECT_EQ(interface().take_foul_ghost(), last);
    EXPECT_EQ(impl().fouls_view.ghosts.size(), 2u);
    draw();
    EXPECT_EQ(impl().fouls_view.ghosts.size(), 3u);
}

TEST_F(InterfaceThreads, ADamagedCountOfFoulsFliesNoMoreGhostsThanThePanelHolds)
{
    player->group_state.num_fouls = 100000;
    start();
    draw();
    EXPECT_EQ(game().fouls(), 100000);
    EXPECT_EQ(impl().fouls_view.ghosts.size(), gui::FoulsView::kMostGhostsInPanel);
}

TEST_F(InterfaceThreads, TheButtonsFollowTheGhostChaseTheEditorAndTheLevel)
{
    start();
    game().add_tip(1.0f);
    draw();
    EXPECT_TRUE(impl().menu_button.is_visible());
    EXPECT_TRUE(impl().campaign_button.is_enabled());
    EXPECT_TRUE(impl().tip_button.is_enabled());

    desktop()->add_renderer(
        std::make_shared<gui::GhostRenderer>(desktop(), std::make_shared<gui::Ghost>(desktop(), 1.0f)));
    ASSERT_TRUE(desktop()->has_ghosts());
    draw();
    EXPECT_FALSE(impl().campaign_button.is_enabled());
    EXPECT_FALSE(impl().tip_button.is_enabled());
    EXPECT_TRUE(impl().menu_button.is_enabled());

    const auto hidden = [this] {
        return !impl().menu_button.is_visible() && !impl().campaign_button.is_visible() &&
               !impl().tip_button.is_visible() && !impl().close_dyn_obj_button.is_visible();
    };
    desktop()->set_enabled(false);
    draw();
    EXPECT_TRUE(hidden());
    desktop()->set_enabled(true);
    draw();
    EXPECT_FALSE(hidden());
    game().set_editing(true);
    draw();
    EXPECT_TRUE(hidden());
    game().set_editing(false);
    draw();
    EXPECT_FALSE(hidden());
    desktop()->set_level_ref(gui::LevelRef());
    draw();
    EXPECT_TRUE(hidden());
}

TEST_F(InterfaceThreads, TheCampaignButtonSavesTheLevelEvenWithoutACallback)
{
    start();
    int saves = 0;
    desktop()->set_autosave_observer_for_testing([&saves] { ++saves; });
    draw();
    step();
    click(impl().campaign_button);
    EXPECT_EQ(saves, 1);
    int calls = 0;
    interface().set_campaign_callback([&calls] { ++calls; });
    click(impl().campaign_button);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(calls, 1);
    // The desktop saves once more when it goes, after this scope.
    desktop()->set_autosave_observer_for_testing(nullptr);
}

TEST_F(InterfaceThreads, TheSearchForDifferencesHasItsFrameUnderThePanel)
{
    // The frame's line between the two windows, below the panel's band.
    start("data/logic/levels/search_differences_1");
    draw();
    EXPECT_TRUE(near(pixel(399, 300), 0xFF806040u));
    // Under the panel the frame's border is covered by the panel.
    EXPECT_FALSE(near(pixel(0, 0), 0xFF806040u));
}

TEST_F(InterfaceThreads, OtherPlayModesHaveNoFrame)
{
    start();
    draw();
    EXPECT_EQ(pixel(399, 300), 0u);
}

TEST_F(InterfaceThreads, AnOpenDynamicObjectGetsItsFrameAndACloseButtonThatMovesItOn)
{
    start();
    auto box = std::make_shared<logic::DynamicObj>();
    box->set_id("box1");
    box->add_state({});
    box->add_state({});
    game().add_object(box);
    game().open_separate_window(box);
    draw();
    nelvo::brisko::ImageTextPushButton& close = impl().close_dyn_obj_button;
    ASSERT_TRUE(close.is_visible());
    ASSERT_NE(box->shape(), nullptr);
    const logic::Box bounds = box->shape()->bounding_box();
    // The skin's offset (20, 20) from the window's top-right corner.
    EXPECT_EQ(close.position(), (nelvo::math::Point2<int>(int(bounds.right) - close.dimensions().width - 20,
                                                         int(bounds.top) + 20)));

    close.set_position({300, 300});
    step();
    click(close);
    EXPECT_EQ(box->current_state(), 1u);
}

TEST_F(InterfaceThreads, ClicksOnThePanelDoNotReachTheGame)
{
    start();
    step();
    int bad_clicks = 0;
    const auto handle = session().action_listeners().subscribe(
        logic::GameActionType::bad_click, [&bad_clicks](const logic::GameAction&) { ++bad_clicks; });
    EXPECT_TRUE(interface().hit_test({200, 54}));
    click(200, 54);
    EXPECT_EQ(bad_clicks, 0);
    // Between the level's places, where the panel is clear.
    EXPECT_FALSE(interface().hit_test({300, 300}));
    click(300, 300);
    EXPECT_EQ(bad_clicks, 1);
    session().action_listeners().unsubscribe(handle);
    EXPECT_EQ(interface().rect(), nelvo::math::Box(0, 0, 800, 112));
}

} // namespace

} // namespace interface_test
