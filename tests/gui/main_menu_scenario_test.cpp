// The main menu's activation played through the event pump: whichever
// players the session holds, the menu ends up with a current player or with
// the screen that makes one over it.
#include "gui/main_menu_screen.h"
#include "gui/player_screens.h"

#include "Core/campaign_player.h"
#include "Core/profiles.h"
#include "Core/session.h"
#include "gui/best_results_screen.h"
#include "gui/campaign_screen.h"
#include "gui/comics_screen.h"
#include "gui/config_keys.h"
#include "gui/game_app.h"
#include "nelvo/brisko/config.h"
#include "nelvo/codepage.h"
#include "support/config_guard.h"
#include "support/fake_presenter.h"
#include "support/log_capture.h"
#include "support/scenario_harness.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;

class MenuScenario : public testing_support::ScenarioHarness {
public:
    // For the table's steps.
    using ScenarioHarness::add_player;
    using ScenarioHarness::press_key;
    using ScenarioHarness::settle;
    using ScenarioHarness::system;
    using ScenarioHarness::type;
    core::SingleSession& session() { return *dynamic_cast<core::SingleSession*>(controller().session()); }
    gui::MainMenuScreen& menu() { return *dynamic_cast<gui::MainMenuScreen*>(controller().main_menu_slot()); }
    std::string welcome() { return nelvo::to_utf8(menu().welcome().text()); }
    std::string current() { return session().has_current_profile() ? session().current_profile()->name() : ""; }

    testing_support::ConfigGuard user_guard{nelvo::brisko::user_config()};
};

// Players set up before the menu's first activation, and what the user then
// meets and does.
struct ActivationCase {
    const char* name;
    void (*arrange)(MenuScenario&);
    void (*play)(MenuScenario&);
};

class MenuActivation : public MenuScenario, public testing::WithParamInterface<ActivationCase> {};

const ActivationCase activation_cases[] = {
    {"CurrentPlayer",
     [](MenuScenario& t) { t.add_player("Ann"); },
     [](MenuScenario& t) {
         // Nothing over the menu, which greets him.
         EXPECT_EQ(t.system()->top_screen(), &t.menu());
         EXPECT_EQ(t.welcome(), "Welcome, Ann!");
     }},
    {"NoPlayers",
     [](MenuScenario&) {},
     [](MenuScenario& t) {
         // A new-player question that cannot be cancelled, modal over the menu.
         auto* ask = dynamic_cast<gui::NewPlayerScreen*>(t.system()->top_screen());
         ASSERT_NE(ask, nullptr);
         EXPECT_TRUE(ask->is_modal());
         EXPECT_FALSE(ask->cancel_button().is_visible());
         EXPECT_TRUE(t.system()->has_screen(&t.menu()));
         t.type("Ann");
         t.press_key(platform::VK_RETURN);
         t.settle();
         EXPECT_EQ(t.system()->top_screen(), &t.menu());
         EXPECT_EQ(t.current(), "Ann");
         EXPECT_EQ(t.welcome(), "Welcome, Ann!");
     }},
    {"LastLoggedListed",
     [](MenuScenario& t) {
         t.add_player("Ann");
         t.add_player("Bob");   // the last logged
         t.session().reset_current_profile();
     },
     [](MenuScenario& t) {
         EXPECT_EQ(t.system()->top_screen(), &t.menu());
         EXPECT_EQ(t.current(), "Bob");
         EXPECT_EQ(t.welcome(), "Welcome, Bob!");
     }},
    {"LastLoggedGone",
     [](MenuScenario& t) { t.add_player("Ann"); },
     [](MenuScenario& t) {
         // Greeted once; then the session loses its player, and the last
         // logged name is one the list no longer holds.
         ASSERT_EQ(t.welcome(), "Welcome, Ann!");
         t.session().reset_current_profile();
         t.user_guard.set("profiles/@last_logged", "Zed");
         // The menu is activated again when a modal screen over it closes.
         t.menu().on_results();
         t.settle();
         ASSERT_NE(dynamic_cast<gui::BestResultsScreen*>(t.system()->top_screen()), nullptr);
         t.press_key(platform::VK_ESCAPE);
         t.settle();
         auto* list = dynamic_cast<gui::SelectPlayerScreen*>(t.system()->top_screen());
         ASSERT_NE(list, nullptr);
         EXPECT_TRUE(list->is_modal());
         EXPECT_FALSE(t.session().has_current_profile());
         EXPECT_EQ(t.welcome(), "Welcome, Ann!");
     }},
};

TEST_P(MenuActivation, EndsWithACurrentPlayerOrTheScreenThatMakesOne)
{
    const ActivationCase& c = GetParam();
    user_guard.keep("profiles/@last_logged");
    start_game([this, &c] { c.arrange(*this); });
    c.play(*this);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuActivation, testing::ValuesIn(activation_cases),
                         [](const testing::TestParamInfo<ActivationCase>& info) { return info.param.name; });

// The developer's single-mode key, through the program's entry: the player
// is offered the mode choice, and the "NOT IMPLEMENTED" it raises ends the
// program with a report and the failure status (-1, 255 to the shell).
TEST_F(MenuScenario, TheSingleModeKeyEndsTheProgramThroughTheEntrysReport)
{
    std::unique_ptr<testing_support::FakePresenter> presenter;
    std::shared_ptr<core::Profile> ann;
    app->on_run = [this, &ann, &presenter] {
        // The application's start installed the system's presenter.
        presenter = std::make_unique<testing_support::FakePresenter>();
        // After the configuration files were read.
        app_config.set("debug/@open_single_mode", true, gui::g_open_single_mode);
        app_config.set("debug/@skip_logo", true, gui::g_skip_logo);
        add_player("Ann");
        ann = session().current_profile();
        for (int i = 0; i < 100; ++i)
            frame();
    };
    const std::filesystem::path program = state.program.path();
    // The entry owns the game while it runs and deletes it before it
    // answers; the fixture's pointer serves the frames meanwhile and is let
    // go of afterwards.
    const int status = nelvo::brannoc::run_game([this, &program] {
        // The entry starts in the program's own folder; the test's copy of
        // the game stands elsewhere.
        std::filesystem::current_path(program);
        return std::unique_ptr<nelvo::brannoc::GameApp>(app.get());
    });
    app.release();
    EXPECT_EQ(status, -1);
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->campaign_player()->single_mode_open, 1);
    ASSERT_NE(presenter, nullptr);
    ASSERT_EQ(presenter->boxes.size(), 1u);
    const std::string& text = presenter->boxes[0].text;
    EXPECT_EQ(text.substr(0, text.find('\n')), "NOT IMPLEMENTED");
}

// Play for a player who played before: the continue question's buttons,
// clicked, with and without an autosave of the saved level. The saved level
// lies outside the demo campaign, so a map that tries to resume it says so
// in the log and shows itself.
TEST_F(MenuScenario, TheContinueQuestionsAnswersAsATable)
{
    enum Next { resuming_map, map, comics, menu_only };
    const struct {
        const char* button;
        bool autosave;
        Next next;
    } cases[] = {
        {"/load-saved-game", true, resuming_map},
        {"/load-saved-game", false, map},
        {"/start-new-game", true, comics},
        {"/cancel", true, menu_only},
    };
    start_game();
    core::CampaignPlayer& player = *session().current_profile()->campaign_player();
    const std::string autosave = session().autosave_path(2);
    ASSERT_FALSE(autosave.empty());
    const std::filesystem::path folder = std::filesystem::path(autosave).parent_path();
    testing_support::TempDir logs;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.autosave ? " with an autosave" : " without"));
        player.group_state.time = 5;
        player.group_state.level = core::LevelID(9, 0, 2);
        std::filesystem::remove_all(folder);
        if (c.autosave) {
            std::filesystem::create_directories(folder);
            std::ofstream(autosave) << "saved";
        }
        testing_support::LogCapture log(logs / (std::string(c.button + 1) + std::to_string(c.autosave)));
        click(menu().play_button());
        settle();
        ASSERT_NE(dynamic_cast<gui::ContinueSavedGameScreen*>(system()->top_screen()), nullptr);
        nelvo::brisko::Control* button = find_control(*top(), c.button);
        ASSERT_NE(button, nullptr);
        click(*button);
        settle();

        const bool on_map = c.next == resuming_map || c.next == map;
        EXPECT_EQ(dynamic_cast<gui::CampaignScreen*>(system()->top_screen()) != nullptr, on_map);
        EXPECT_EQ(log.count("is not in the campaign"), c.next == resuming_map ? 1u : 0u);
        EXPECT_EQ(dynamic_cast<gui::ComicsScreen*>(system()->top_screen()) != nullptr, c.next == comics);
        EXPECT_EQ(system()->top_screen() == &menu(), c.next == menu_only);
        // A new game forgets the progress and the autosaves; Cancel keeps
        // them. (What a resuming map does with the autosave is its own
        // business.)
        if (c.next == comics || c.next == menu_only) {
            EXPECT_EQ(std::filesystem::exists(autosave), c.next == menu_only);
        }
        EXPECT_EQ(player.group_state.time, c.next == comics ? 0.0f : 5.0f);

        while (system()->top_screen() && system()->top_screen() != &menu()) {
            system()->pop_screen();
            frames(2);
        }
        settle();
    }
}

} // namespace
