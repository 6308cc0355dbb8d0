// The comics screen over the demo content: the fragments read from the
// images folder and the skins, the closing of an empty (or skipped) comics,
// the states Next walks through, the move onto the page worked by hand, and
// a caption period that would stall the reveal.
#include "gui/shell/comics_screen.h"

#include "gui/config_keys.h"

#include "gui/shell/campaign_screen.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "Core/campaign_player.h"
#include "Core/session.h"
#include "support/config_guard.h"
#include "support/game_app_fixture.h"
#include "support/log_capture.h"

#include "nelvo/brisko/skin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace comics_screen_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace fs = std::filesystem;

// Opens the per-frame step to the test.
class ComicsProbe : public gui::ComicsScreen {
public:
    using gui::ComicsScreen::ComicsScreen;
    using gui::ComicsScreen::on_calculate;
};

class Comics : public testing_support::GameAppStart {
protected:
    void SetUp() override { start_to_main_menu(); }

    // A folder of the program's data holding copies of the demo pictures
    // under the given numbers.
    std::string folder_with(const std::string& name, std::initializer_list<int> numbers)
    {
        const std::string folder = "data/gui/comics/" + name;
        fs::create_directories(state.program / folder);
        for (int n : numbers)
            fs::copy_file(state.program / "data/gui/comics/start/image0.png",
                          state.program / (folder + "/image" + std::to_string(n) + ".png"),
                          fs::copy_options::overwrite_existing);
        return folder;
    }
    std::shared_ptr<ComicsProbe> make(const std::string& folder, const std::string& skin_path = "menu/comics/start")
    {
        return std::make_shared<ComicsProbe>(system(), folder, skin_path, [this] { ++calls; });
    }
    // Pushes through the controller (which keeps the screen) and runs the push.
    void push(const std::shared_ptr<ComicsProbe>& comics)
    {
        controller().push_screen(comics);
        frame();
    }
    bool on_top(const gui::ComicsScreen* comics) const { return system()->top_screen() == comics; }

    int calls = 0;
};

TEST_F(Comics, TheDemoComicsReadsItsPanelsFromTheSkins)
{
    auto comics = make("data/gui/comics/start");
    ASSERT_EQ(comics->fragments().size(), 3u);
    const gui::ComicsScreen::Rect second = comics->fragments()[1].rect;
    EXPECT_EQ(second.left, 410);
    EXPECT_EQ(second.top, 50);
    EXPECT_EQ(second.right, 750);
    EXPECT_EQ(second.bottom, 270);
    EXPECT_EQ(comics->fragments()[2].text, u"One night the lights went out.");
    EXPECT_EQ(comics->index(), 0u);
    EXPECT_EQ(comics->state(), gui::ComicsScreen::revealing);
    EXPECT_EQ(comics->caption().text(), u"Long ago, in a quiet valley...");

    push(comics);
    EXPECT_TRUE(on_top(comics.get()));
    EXPECT_EQ(calls, 0);
}

TEST_F(Comics, TheListEndsAtTheFirstMissingPicture)
{
    auto comics = make(folder_with("gap", {0, 1, 3}));
    EXPECT_EQ(comics->fragments().size(), 2u);
    // No caption key for the panel: the key itself is the caption.
    auto other = make(folder_with("gap", {0, 1, 3}), "menu/comics/none");
    EXPECT_EQ(other->fragments()[1].text, u"menu/comics/none/@text1");
}

TEST_F(Comics, AComicsWithoutPanelsOrSkippedClosesWhenPushed)
{
    struct Case {
        const char* label;
        std::string folder;
        bool skip;
    };
    testing_support::LogCapture log(state.program / "comics.log");
    const Case cases[] = {
        {"no image0", folder_with("late", {1, 2}), false},
        {"absolute folder", "/data/gui/comics/start", false},
        {"climbing folder", "data/../data/gui/comics/start", false},
        {"skipped", "data/gui/comics/start", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing_support::ConfigGuard config;
        if (c.skip)
            config.set("debug/@skip_comics", true, gui::g_skip_comics);
        calls = 0;
        auto comics = make(c.folder);
        push(comics);
        EXPECT_EQ(calls, 1);
        frame();
        EXPECT_FALSE(on_top(comics.get()));
        EXPECT_TRUE(comics->finished());
    }
    EXPECT_NE(log.text().find("'/data/gui/comics/start' leaves the data folder"), std::string::npos);
    EXPECT_NE(log.text().find("'data/gui/comics/late' has no first page"), std::string::npos) << log.text();
}

TEST_F(Comics, NextWalksOneFragmentThroughItsStatesAndCloses)
{
    auto comics = make(folder_with("one", {0}));
    push(comics);
    EXPECT_EQ(comics->state(), gui::ComicsScreen::revealing);
    comics->on_next();
    EXPECT_EQ(comics->state(), gui::ComicsScreen::moving);
    EXPECT_EQ(comics->move_factor(), 0.0f);
    comics->on_next();
    EXPECT_EQ(comics->state(), gui::ComicsScreen::page_complete);
    EXPECT_EQ(calls, 0);
    comics->on_next();
    EXPECT_EQ(calls, 1);
    frame();
    EXPECT_FALSE(on_top(comics.get()));
}

TEST_F(Comics, NextWhileMovingStartsTheNextFragment)
{
    auto comics = make("data/gui/comics/start");
    comics->on_next();
    comics->on_next();
    EXPECT_EQ(comics->index(), 1u);
    EXPECT_EQ(comics->state(), gui::ComicsScreen::revealing);
    EXPECT_EQ(comics->picture_alpha(), 0);
    EXPECT_EQ(comics->caption().text(), u"...a keeper guarded the old house.");
}

TEST_F(Comics, ThePictureMovesFromTheMiddleToItsPanel)
{
    // Picture 340 x 220 on an 800-wide screen at "position_y" 120:
    // S = {230, 120, 340, 220}; the panel P = {0, 0, 170, 110}.
    nelvo::brisko::common_skin()->set_value("test/comics/fragment0/@position", u"0,0");
    nelvo::brisko::common_skin()->set_value("test/comics/fragment0/@dimensions", u"170,110");
    ASSERT_EQ(app->step_time(), 33u); // dt = 0.033 s
    auto comics = make(folder_with("move", {0}), "test/comics");
    comics->on_next();

    // t1 = 0 * 1.075 + 0.033 * 0.5375 = 0.0177375: x = 230 - 230 t = 225.92,
    // y = 120 - 120 t = 117.87, w = 340 - 170 t = 336.98, h = 220 - 110 t = 218.05.
    comics->on_calculate();
    EXPECT_NEAR(comics->move_factor(), 0.0177375f, 1e-6f);
    gui::ComicsScreen::Rect r = comics->moving_rect();
    EXPECT_EQ(r.left, 225);
    EXPECT_EQ(r.top, 117);
    EXPECT_EQ(r.right - r.left, 336);
    EXPECT_EQ(r.bottom - r.top, 218);

    // t2 = 0.0177375 * 1.075 + 0.0177375 = 0.0368053125: x = 221.53,
    // y = 115.58, w = 333.74, h = 215.95.
    comics->on_calculate();
    EXPECT_NEAR(comics->move_factor(), 0.0368053125f, 1e-6f);
    r = comics->moving_rect();
    EXPECT_EQ(r.left, 221);
    EXPECT_EQ(r.top, 115);
    EXPECT_EQ(r.right - r.left, 333);
    EXPECT_EQ(r.bottom - r.top, 215);

    // The factor grows until it reaches 1: the single panel completes the page.
    for (int i = 0; i < 200 && comics->state() == gui::ComicsScreen::moving; ++i)
        comics->on_calculate();
    EXPECT_EQ(comics->state(), gui::ComicsScreen::page_complete);
}

TEST_F(Comics, ANegativeCaptionPeriodDoesNotStallTheScreen)
{
    nelvo::brisko::common_skin()->set_value("menu/comics/text/@char_appear_speed", u"-1");
    auto comics = make("data/gui/comics/start");
    push(comics);
    for (int i = 0; i < 130; ++i)
        comics->on_calculate();
    EXPECT_EQ(comics->picture_alpha(), 255);
    EXPECT_EQ(comics->caption().text(), u"Long ago, in a quiet valley...");
    draw();
    comics->on_next();
    comics->on_next();
    EXPECT_EQ(comics->index(), 1u);
}

// A comics level of the fixture campaign: the map pushes the comics, and the
// last Next passes the level.
class CampaignComics : public Comics {
protected:
    void SetUp() override
    {
        gui::CampaignScreen::reset_process_state_for_testing();
        for (const char* name : {"campaign.xml", "dialogs.xml"})
            fs::copy_file(std::string(BRANNOC_TEST_DATA) + "/campaign_map/" + name,
                          state.program / ("data/logic/levels/" + std::string(name)),
                          fs::copy_options::overwrite_existing);
        start_to_main_menu();
    }
    void TearDown() override { gui::CampaignScreen::reset_process_state_for_testing(); }
};

TEST_F(CampaignComics, TheMapShowsAComicsActionAndPassesTheLevelAfterIt)
{
    auto& session = dynamic_cast<nelvo::brannoc::core::SingleSession&>(*controller().session());
    nelvo::brannoc::core::CampaignPlayer& player = *session.current_profile()->campaign_player();
    const nelvo::brannoc::core::LevelID comics_level(1, 0, 1);
    // The cheat indices open the map on chapter 1, group 0.
    testing_support::ConfigGuard config;
    config.set("debug/@cheating", true, nelvo::brannoc::logic::cheating);
    config.set("debug/@start_chapter_index", 1u, gui::g_start_chapter_index);
    config.set("debug/@start_group_index", 0u, gui::g_start_group_index);
    gui::CampaignScreen* map = controller().campaign_screen(false, false);
    system()->push_screen(map);
    frame();
    frame();
    ASSERT_EQ(map->chapter(), 1);
    map->on_level_button(1);
    frame();
    auto* comics = dynamic_cast<gui::ComicsScreen*>(system()->top_screen());
    ASSERT_NE(comics, nullptr);
    EXPECT_EQ(comics->fragments().size(), 3u);
    EXPECT_FALSE(player.level_state_flag(comics_level));

    // Reveal, move, for each of the three panels; then the complete page closes.
    for (int i = 0; i < 7; ++i)
        comics->on_next();
    frame();
    EXPECT_EQ(system()->top_screen(), map);
    EXPECT_TRUE(player.level_state_flag(comics_level));
}

} // namespace

} // namespace comics_screen_test
