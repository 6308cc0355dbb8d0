// The hall of fame and the credits over the demo content, pushed over the
// main menu. The demo skin's default rows are Ada 1800 s, Bram 3725 s and
// Cora 7200 s; the rows start at (200, 150) for names and (520, 150) for
// times, 32 pixels apart.
#include "gui/shell/best_results_screen.h"
#include "gui/shell/credits_screen.h"

#include "Core/results.h"
#include "Core/session.h"
#include "gui/common/modal_screens.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "nelvo/codepage.h"
#include "support/game_app_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace best_results_screen_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
using Point = nelvo::math::Point2<int>;

// The name and time texts of the screen's rows, "name time" each.
std::vector<std::string> rows_of(gui::BestResultsScreen& screen)
{
    std::vector<std::string> rows;
    std::string name;
    bool first = true;
    for (const auto& spot : screen.spots()) {
        if (first)
            name = nelvo::to_utf8(spot->text());
        else
            rows.push_back(name + " " + nelvo::to_utf8(spot->text()));
        first = !first;
    }
    return rows;
}

class BestResults : public testing_support::GameAppStart {
protected:
    void start()
    {
        start_to_main_menu();
    }
    core::SingleSession& session() { return *dynamic_cast<core::SingleSession*>(controller().session()); }
    gui::BestResultsScreen* show()
    {
        gui::BestResultsScreen* screen = controller().best_results_screen();
        system()->push_modal_screen(screen);
        until_shown();
        return screen;
    }
    void add(const std::string& name, std::shared_ptr<core::LevelResultI> result)
    {
        session().add_best_result(core::ResultEntry(name, std::move(result)));
    }
};

TEST(PlayTimeText, HoursMinutesSecondsOfTwoDigitsAtLeast)
{
    const struct { std::uint32_t seconds; const char* text; } cases[] = {
        {0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {36000, "10:00:00"}, {360000, "100:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(nelvo::to_utf8(gui::play_time_text(c.seconds)), c.text) << c.seconds;
}

TEST_F(BestResults, AnEmptyTableShowsTheDefaultsAndAConfirmedClearBringsThemBack)
{
    start();
    gui::BestResultsScreen* screen = show();
    const std::vector<std::string> defaults{"Ada 00:30:00", "Bram 01:02:05", "Cora 02:00:00"};
    EXPECT_EQ(rows_of(*screen), defaults);
    EXPECT_EQ(session().best_results(10).size(), 3u);
    EXPECT_TRUE(screen->clear_button().is_enabled());
    // Rows from the skin's places, one offset apart.
    auto it = screen->spots().begin();
    EXPECT_EQ((*it)->position(), (Point{200, 150}));
    EXPECT_EQ((*++it)->position(), (Point{520, 150}));
    EXPECT_EQ((*++it)->position(), (Point{200, 182}));

    add("Zed", std::make_shared<core::PlayResult>(10));
    screen->on_clear();
    until_shown();
    key(0x0D);   // OK: the confirmation pops, then the table is emptied
    frame();
    frame();
    EXPECT_EQ(system()->top_screen(), screen);
    EXPECT_EQ(rows_of(*screen), defaults);
    EXPECT_EQ(session().best_results(10).size(), 3u);

    // A refused clear changes nothing.
    screen->on_clear();
    until_shown();
    key(0x1B);
    frame();
    frame();
    EXPECT_EQ(rows_of(*screen), defaults);

    // Escape closes the hall.
    key(0x1B);
    frame();
    frame();
    EXPECT_EQ(system()->top_screen(), controller().main_menu_slot());
}

TEST_F(BestResults, TenRowsAtMostAndOtherResultsLeaveNoGap)
{
    start();
    for (int i = 0; i < 12; ++i)
        add("P" + std::to_string(i), std::make_shared<core::PlayResult>(100 + i));
    gui::BestResultsScreen* screen = show();
    const std::vector<std::string> rows = rows_of(*screen);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front(), "P0 00:01:40");
    EXPECT_EQ(rows.back(), "P9 00:01:49");
    key(0x1B);
    frame();
    frame();

    session().clear_best_results();
    add("Ann", std::make_shared<core::PlayResult>(50));
    add("Score", std::make_shared<core::ScoreLevelResult>(60, core::LevelID()));
    add("Bob", std::make_shared<core::PlayResult>(70));
    const std::vector<core::ResultEntry> table = session().best_results(10);
    ASSERT_EQ(table.size(), 3u);
    screen = show();
    EXPECT_EQ(rows_of(*screen), (std::vector<std::string>{"Ann 00:00:50", "Bob 00:01:10"}));
    // Bob's row sits right below Ann's.
    EXPECT_EQ(screen->spots().back()->position(), (Point{520, 182}));
}

TEST_F(BestResults, WithoutAnyRowEvenAfterTheDefaultsTheClearButtonIsDisabled)
{
    // The copied skin without its default rows.
    const std::string skin_file = state.program / "data/skin_en.xml";
    std::ifstream in(skin_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    const std::string stripped = std::regex_replace(text.str(), std::regex("<default>[\\s\\S]*?</default>"), "");
    ASSERT_NE(stripped, text.str());
    std::ofstream(skin_file, std::ios::binary) << stripped;
    start();
    gui::BestResultsScreen* screen = show();
    EXPECT_TRUE(screen->spots().empty());
    EXPECT_FALSE(screen->clear_button().is_enabled());
}

// A click at the middle of the control.
void click(gui::ScreenSystem* system, nelvo::brisko::Control& control)
{
    const auto at = control.screen_position();
    const auto size = control.dimensions();
    const std::int32_t point =
        std::int32_t((std::uint32_t(std::uint16_t(at.y + size.height / 2)) << 16) | std::uint16_t(at.x + size.width / 2));
    system->dispatch_input(512, 0, point);
    system->dispatch_input(513, 1, point);
    system->dispatch_input(514, 0, point);
}

TEST_F(BestResults, CreditsCloseWithOkOrEscapeAndTheScreenBelowIsTheTopAgain)
{
    start();
    for (const char* how : {"ok", "escape"}) {
        SCOPED_TRACE(how);
        auto credits = std::make_shared<gui::CreditsScreen>(system());
        gui::CreditsScreen* raw = credits.get();
        controller().push_screen(credits);
        until_shown();
        frame();
        ASSERT_EQ(system()->top_screen(), raw);
        // The scenery came with the first settled frame.
        EXPECT_NE(raw->effects(), nullptr);
        if (std::string(how) == "ok")
            click(system(), raw->ok_button());
        else
            key(0x1B);
        frame();
        frame();
        EXPECT_EQ(system()->top_screen(), controller().main_menu_slot());
    }
}

TEST_F(BestResults, CreditsSkipAMissingPictureSilentlyAndWarnOfAMissingTitleEachFrame)
{
    for (const char* picture : {"credits-background.png", "menu-title.png"})
        std::filesystem::remove(state.program / (std::string("data/gui/backgrounds/") + picture));
    start();
    auto credits = std::make_shared<gui::CreditsScreen>(system());
    controller().push_screen(credits);
    until_shown();
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    // A frame is drawn when something on the screen changed: each one here
    // is marked to be drawn.
    for (int i = 0; i < 3; ++i) {
        frame();
        credits->control()->mark_dirty();
        draw();
    }
    // One warning for each frame drawn.
    EXPECT_EQ(log.count("EXPECT: title\n"), 3u);
    EXPECT_EQ(log.text().find("credits-background"), std::string::npos);
}

} // namespace

} // namespace best_results_screen_test
