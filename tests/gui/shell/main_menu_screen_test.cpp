// The main menu over the demo content: which player screen its activation
// pushes, the welcome line, its buttons and answers, and the scenery's life.
// The player, options, game-mode and campaign screens are still the shell's
// stand-ins; the menu's callbacks are called as those screens will.
#include "gui/shell/main_menu_screen.h"
#include "gui/shell/player_screens.h"

#include "gui/shell/best_results_screen.h"
#include "gui/shell/campaign_screen.h"
#include "gui/shell/comics_screen.h"
#include "gui/config_keys.h"
#include "gui/shell/menu_scenery.h"
#include "gui/common/modal_screens.h"
#include "Core/campaign_player.h"
#include "nelvo/codepage.h"
#include "nelvo/exception.h"
#include "support/config_guard.h"
#include "support/game_app_fixture.h"
#include "support/demo_support.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include "engine/util/Folders.h"

#include "engine/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace main_menu_screen_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
using Point = nelvo::math::Point2<int>;

class MainMenu : public testing_support::GameAppStart {
protected:
    void frames(int count = 4)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    void settle()
    {
        frames(2);
        until_shown();
    }
    core::SingleSession& session() { return *dynamic_cast<core::SingleSession*>(controller().session()); }
    gui::MainMenuScreen& menu() { return *dynamic_cast<gui::MainMenuScreen*>(controller().main_menu_slot()); }
    core::CampaignPlayer& player() { return *session().current_profile()->campaign_player(); }
    // The name of the top screen's skin node.
    std::string top() const
    {
        auto* screen = dynamic_cast<nelvo::brisko::BasicScreen*>(system()->top_screen());
        return screen ? screen->name() : "";
    }
    template <class Screen>
    bool top_is() const
    {
        return dynamic_cast<Screen*>(system()->top_screen()) != nullptr;
    }
    // The opening comics are on top: their three demo panels (the folder's
    // spelling differs from the content's in case), read with Next until
    // they close and the campaign opens, not resuming.
    void read_comics_to_the_campaign()
    {
        auto* comics = dynamic_cast<gui::ComicsScreen*>(system()->top_screen());
        ASSERT_NE(comics, nullptr) << top();
        EXPECT_EQ(comics->fragments().size(), 3u);
        for (int i = 0; i < 20 && top_is<gui::ComicsScreen>(); ++i) {
            comics->on_next();
            frames(1);
        }
        ASSERT_EQ(top(), "menu/campaign");
        EXPECT_FALSE(dynamic_cast<gui::CampaignScreen*>(system()->top_screen())->resume());
    }
    // Starts the game and runs until the menu is on the stack.
    void start(const std::function<void()>& before = {})
    {
        app->Initialize();
        if (before)
            before();
        run_to_menu();
    }
    // The logos skipped, frames until the menu is on the stack and settled.
    void run_to_menu()
    {
        app_config.set("debug/@skip_logo", true, gui::g_skip_logo);
        for (int i = 0; i < 50; ++i) {
            frame();
            if (controller().main_menu_slot() && system()->has_screen(controller().main_menu_slot()) &&
                system()->actions_empty())
                break;
        }
        frames(2);
    }
};

TEST_F(MainMenu, ActivationMakesSureAPlayerIsCurrent)
{
    // A current player: nothing over the menu, which greets him.
    start([this] { add_player("Ann"); });
    EXPECT_EQ(system()->top_screen(), &menu());
    EXPECT_EQ(nelvo::to_utf8(menu().welcome().text()), "Welcome, Ann!");
}

TEST_F(MainMenu, AFirstStartAsksForANewPlayerAndGreetsHimOnceNamed)
{
    start();
    EXPECT_EQ(top(), "menu/new-player");
    EXPECT_TRUE(system()->top_screen()->is_modal());
    EXPECT_TRUE(system()->has_screen(&menu()));
    // Enter on an empty box: nothing is made and the question stays.
    menu().on_new_player_named("");
    frames(2);
    EXPECT_EQ(top(), "menu/new-player");
    EXPECT_EQ(session().profiles().size(), 0u);

    // The name typed into the question and confirmed with Enter.
    auto* ask = dynamic_cast<gui::NewPlayerScreen*>(system()->top_screen());
    ASSERT_NE(ask, nullptr);
    ask->name_box().set_text(u"Ann");
    ask->on_enter();
    frames(2);
    EXPECT_EQ(system()->top_screen(), &menu());
    EXPECT_EQ(session().current_profile()->name(), "Ann");
    EXPECT_EQ(nelvo::to_utf8(menu().welcome().text()), "Welcome, Ann!");
    // Centred on the skin's (400, 200), halved as an integer.
    EXPECT_EQ(menu().welcome().position(), (Point{400 - menu().welcome().dimensions().width / 2, 200}));
}

TEST_F(MainMenu, APlayerNamedOnADiskThatRefusesTheProfilesFileIsToldAndPlaysOn)
{
    start();
    ASSERT_EQ(top(), "menu/new-player");
    // A folder where the profiles file goes: its replacement cannot take its
    // place, as on a full or read-only disk.
    const std::string profiles = Vivra::AppDataFolder() + "saves/profiles.dat";
    std::filesystem::create_directories(profiles);
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    testing_support::BoxRecorder boxes;

    auto* ask = dynamic_cast<gui::NewPlayerScreen*>(system()->top_screen());
    ASSERT_NE(ask, nullptr);
    ask->name_box().set_text(u"Ann");
    EXPECT_NO_THROW(ask->on_enter());
    frames(2);
    EXPECT_EQ(system()->top_screen(), &menu());
    ASSERT_TRUE(session().has_current_profile());
    EXPECT_EQ(session().current_profile()->name(), "Ann");
    EXPECT_NE(session().current_profile()->campaign_player(), nullptr);
    EXPECT_EQ(nelvo::to_utf8(menu().welcome().text()), "Welcome, Ann!");
    EXPECT_NE(log.text().find("The player 'Ann' was not saved"), std::string::npos) << log.text();
    // The log is off for players: they are told.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.rfind("The player 'Ann' could not be saved: ", 0), 0u) << boxes.boxes[0].text;
    EXPECT_TRUE(std::filesystem::is_directory(profiles));
    EXPECT_TRUE(std::filesystem::is_empty(profiles));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Vivra::AppDataFolder() + "saves"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(MainMenu, TheLastLoggedPlayerIsChosenWhenListedElseTheSelectionIsAsked)
{
    start([this] {
        add_player("Bob");
        session().reset_current_profile();
    });
    EXPECT_EQ(system()->top_screen(), &menu());
    EXPECT_EQ(session().current_profile()->name(), "Bob");
}

TEST_F(MainMenu, AnUnlistedLastLoggedPlayerAsksForTheSelection)
{
    start([this] {
        add_player("Bob");
        add_player("Cid");
        session().reset_current_profile();
        session().profiles().remove_profile(1);
    });
    EXPECT_EQ(top(), "menu/select-player");
    EXPECT_FALSE(session().has_current_profile());
    EXPECT_TRUE(menu().welcome().text().empty());
}

TEST_F(MainMenu, TheDeveloperSingleModeKeyOpensTheModeAndStopsTheActivation)
{
    app->Initialize();
    testing_support::ConfigGuard config;
    config.set("debug/@open_single_mode", true, gui::g_open_single_mode);
    add_player("Ann");
    try {
        run_to_menu();
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("NOT IMPLEMENTED"), std::string::npos) << error.what();
    }
    EXPECT_EQ(player().single_mode_open, 1);
}

TEST_F(MainMenu, PlayGoesThroughTheModeChoiceAndTheContinueQuestion)
{
    start([this] { add_player("Ann"); });
    // The mode choice, when open: back only pops it.
    player().single_mode_open = 1;
    menu().on_play();
    frames(2);
    ASSERT_TRUE(top_is<gui::SelectGameModeScreen>());
    // The choice's own buttons answer it.
    dynamic_cast<gui::SelectGameModeScreen*>(system()->top_screen())->on_button(gui::select_game_mode::back);
    frames(2);
    EXPECT_EQ(system()->top_screen(), &menu());
    EXPECT_EQ(player().game_mode, core::CampaignPlayer::campaign_mode);

    // A player who never played sees the opening comics, then the campaign
    // (not resuming), in the chosen mode.
    menu().on_play();
    frames(2);
    ASSERT_TRUE(top_is<gui::SelectGameModeScreen>());
    dynamic_cast<gui::SelectGameModeScreen*>(system()->top_screen())->on_button(gui::select_game_mode::single);
    frames(2);
    EXPECT_EQ(player().game_mode, core::CampaignPlayer::single_mode);
    read_comics_to_the_campaign();
    system()->pop_screen();
    frames(2);

    // Any other play time, a NaN too, asks whether to continue.
    player().single_mode_open = 0;
    for (float time : {5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        player().group_state.time = time;
        menu().on_play();
        settle();
        EXPECT_TRUE(top_is<gui::ContinueSavedGameScreen>()) << time;
        EXPECT_EQ(player().game_mode, core::CampaignPlayer::campaign_mode);
        // Cancel: nothing more.
        menu().on_continue_answer(gui::ContinueSavedGameScreen::ButtonId::cancel);
        frames(2);
        EXPECT_EQ(system()->top_screen(), &menu());
    }

    // Load: the campaign, resuming only with an autosave of the level.
    player().group_state.time = 5;
    menu().on_play();
    settle();
    menu().on_continue_answer(gui::ContinueSavedGameScreen::ButtonId::load_saved_game);
    frames(2);
    EXPECT_EQ(top(), "menu/campaign");
    system()->pop_screen();
    frames(2);

    // New game: the progress starts over before the campaign.
    player().group_state.time = 5;
    menu().on_play();
    settle();
    menu().on_continue_answer(gui::ContinueSavedGameScreen::ButtonId::start_new_game);
    frames(2);
    EXPECT_EQ(player().group_state.time, 0);
    read_comics_to_the_campaign();
}

TEST_F(MainMenu, ButtonsPushTheirScreensAndExitEndsTheGame)
{
    start([this] { add_player("Ann"); });
    menu().on_options();
    frames(2);
    EXPECT_EQ(top(), "menu/options-screen");
    menu().on_options_closed();
    frames(2);
    EXPECT_EQ(system()->top_screen(), &menu());

    menu().on_results();
    settle();
    EXPECT_NE(dynamic_cast<gui::BestResultsScreen*>(system()->top_screen()), nullptr);
    EXPECT_TRUE(system()->top_screen()->is_modal());
    key(0x1B);
    frames(2);

    menu().on_logoff();
    frames(2);
    EXPECT_EQ(top(), "menu/select-player");
    system()->pop_screen();
    frames(2);

    // Exit, refused, then confirmed.
    menu().on_exit();
    settle();
    EXPECT_TRUE(top_is<gui::ConfirmCloseGameScreen>());
    key(0x1B);
    frames(2);
    EXPECT_EQ(system()->top_screen(), &menu());
    EXPECT_FALSE(app->need_exit());
    menu().on_exit();
    settle();
    key(0x0D);
    frames(2);
    EXPECT_EQ(system()->top_screen(), nullptr);
    EXPECT_TRUE(app->need_exit());
    EXPECT_EQ(app->exit_status(), 0);
}

TEST_F(MainMenu, TheSceneryLivesWhileTheMenuIsEnabledAndStartsAfreshAfterwards)
{
    app->Initialize();
    add_player("Ann");
    app_config.set("debug/@skip_logo", true, gui::g_skip_logo);
    // Until the menu is the settled top, no scenery.
    for (int i = 0; i < 50 && !(controller().main_menu_slot() && system()->top_screen() == controller().main_menu_slot());
         ++i) {
        // Checked before the step that may settle it.
        if (controller().main_menu_slot() && system()->top_screen() != controller().main_menu_slot()) {
            EXPECT_EQ(menu().effects(), nullptr);
        }
        frame();
    }
    frames(1);
    ASSERT_NE(menu().effects(), nullptr);
    gui::MainMenuEffects* first = menu().effects();

    // Under a modal screen it keeps running.
    menu().on_results();
    settle();
    EXPECT_EQ(menu().effects(), first);
    const float owl_time = first->owl().elapsed;
    frames(3);
    EXPECT_GT(first->owl().elapsed, owl_time);
    key(0x1B);
    frames(2);

    // A campaign over it ends it; back on top, it starts again from 0.
    menu().open_campaign();
    frames(2);
    EXPECT_EQ(menu().effects(), nullptr);
    system()->pop_screen();
    frames(1);
    ASSERT_NE(menu().effects(), nullptr);
    EXPECT_LT(menu().effects()->owl().elapsed, 0.1f);
    EXPECT_LT(menu().effects()->spider().elapsed, 0.1f);
}

// A tick of the widget tree with nothing changed leaves nothing to draw;
// the pointer over Play, which lights it, is drawn; under another screen
// the menu is drawn on every step.
TEST_F(MainMenu, AtRestTheMenuIsNotDrawnAgainUntilSomethingInItChanges)
{
    start([this] { add_player("Ann"); });
    Vivra::WidgetManager& manager = *app->widgetManager;
    manager.DrawScreen();
    manager.TickFrame();
    EXPECT_FALSE(manager.DrawScreen());
    const Point at = menu().play_button().screen_position();
    const auto size = menu().play_button().dimensions();
    system()->dispatch_input(0x200, 0, (at.x + size.width / 2) | ((at.y + size.height / 2) << 16));
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_FALSE(manager.DrawScreen());

    // Under another screen, every step draws it again with the one over it.
    menu().on_results();
    settle();
    manager.DrawScreen();
    frame();
    EXPECT_TRUE(menu().control()->widget()->dirty);
}

TEST_F(MainMenu, AMissingTitlePictureWarnsEachFrameAndTheRestIsDrawn)
{
    std::filesystem::remove(state.program / "data/gui/backgrounds/menu-title.png");
    start([this] { add_player("Ann"); });
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    // The menu at rest is drawn only when something in it changed: each
    // frame here is marked to be drawn.
    for (int i = 0; i < 3; ++i) {
        menu().control()->mark_dirty();
        draw();
    }
    // One warning for each frame drawn.
    EXPECT_EQ(log.count("EXPECT: title\n"), 3u);
}

} // namespace

} // namespace main_menu_screen_test
