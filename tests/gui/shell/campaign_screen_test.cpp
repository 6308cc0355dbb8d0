// The campaign map over the demo content with the fixture campaign of
// tests/data/campaign_map: the current group by the player's names, the
// running of a level's actions and the callbacks of their screens (driven
// here as those screens call them), the end of the campaign, the map's
// details, and the faults of crafted campaigns and profiles.
#include "gui/shell/campaign_screen.h"

#include "gui/shell/best_results_screen.h"
#include "gui/config_keys.h"
#include "gui/scene/game_desktop_impl.h"
#include "gui/scene/game_screen.h"
#include "gui/scene/game_screen_impl.h"
#include "gui/minigame/minigame_screen.h"
#include "gui/common/modal_screens.h"
#include "gui/shell/options_screen.h"
#include "gui/shell/quest_dialog_screen.h"
#include "gui/shell/scenario_action_screen.h"
#include "Core/campaign_player.h"
#include "Core/quests.h"
#include "Core/results.h"
#include "support/content_warnings_guard.h"
#include "support/files.h"
#include "support/game_app_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include "engine/graphics/Graphics.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/events.h"
#include "nelvo/profiler.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace campaign_screen_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace quests = nelvo::brisko::quests;
namespace fs = std::filesystem;

// The profiler's report file for one scope, then the one before it again.
class ReportFile {
public:
    explicit ReportFile(const std::string& file) : m_previous(nelvo::Profiler::set_report_file_for_testing(file)) {}
    ~ReportFile() { nelvo::Profiler::set_report_file_for_testing(m_previous); }
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

private:
    std::string m_previous;
};

class CampaignMap : public testing_support::GameAppStart {
protected:
    void SetUp() override
    {
        gui::CampaignScreen::reset_process_state_for_testing();
        for (const char* name : {"campaign.xml", "dialogs.xml"})
            fs::copy_file(std::string(BRANNOC_TEST_DATA) + "/campaign_map/" + name, levels() + name,
                          fs::copy_options::overwrite_existing);
    }
    void TearDown() override { gui::CampaignScreen::reset_process_state_for_testing(); }

    std::string levels() const { return state.program / "data/logic/levels/"; }
    void start() { start_to_main_menu(); }
    core::SingleSession& session() { return *dynamic_cast<core::SingleSession*>(controller().session()); }
    core::CampaignPlayer& player() { return *session().current_profile()->campaign_player(); }
    gui::CampaignScreen* open(bool resume = false)
    {
        gui::CampaignScreen* map = controller().campaign_screen(resume, false);
        system()->push_screen(map);
        frames(2);
        return map;
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    std::string top_name() const
    {
        auto* screen = dynamic_cast<nelvo::brisko::BasicScreen*>(system()->top_screen());
        return screen ? screen->name() + " " + typeid(*screen).name() : "";
    }
    // The game screen the map pushed last. Its push is still queued: a frame
    // would start its level's loading.
    gui::GameScreen* newest_game() const
    {
        gui::GameScreen* found = nullptr;
        for (const auto& kept : controller().kept_screens())
            if (auto* game = dynamic_cast<gui::GameScreen*>(kept.get()); game && !game->finished())
                found = game;
        return found;
    }
    template <class Screen>
    Screen* top() const
    {
        return dynamic_cast<Screen*>(system()->top_screen());
    }
    static std::vector<std::uint32_t> shown(const gui::CampaignScreen* map)
    {
        std::vector<std::uint32_t> levels;
        for (const auto& level : map->map_levels())
            levels.push_back(level.index);
        return levels;
    }
    void pass(std::uint32_t chapter, std::uint32_t group, std::uint32_t level)
    {
        player().store_level_result(core::LevelID(chapter, group, level), std::make_shared<core::PlayResult>(0));
    }
    static quests::QuestDialogAnswer* talk_answer(int index)
    {
        quests::QuestHolder* talk = gui::CampaignScreen::quest()->find_sub_quest("talk");
        return talk->dialog()->m_items[0].m_question->answer(index);
    }
    std::string capture_file() const { return state.program / "capture.log"; }
    // An autosave of the current player, there to be removed.
    std::string make_autosave()
    {
        const std::string file = session().autosave_path(0);
        fs::create_directories(fs::path(file).parent_path());
        testing_support::write_bytes(file, "save");
        return file;
    }
};

TEST_F(CampaignMap, AChoiceOpensItsGroupAndTheDialogAnswerStartsItAtTheNextActivation)
{
    start();
    gui::CampaignScreen* map = open();
    // Group 0 wants the name "talk-0": the open group 1 is current.
    EXPECT_EQ(map->chapter(), 0);
    EXPECT_EQ(map->group(), 1);
    EXPECT_EQ(shown(map), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(player().group_state.level, core::LevelID(0, 1, core::LevelID::no_level));
    EXPECT_EQ(player().group_start_state.num_tips, 3u);
    EXPECT_EQ(player().group_start_state.num_fouls, 5u);

    map->on_level_button(0);
    frame();
    auto* dialog = top<nelvo::fenmoor::QuestDialogScreen>();
    ASSERT_NE(dialog, nullptr);
    bool backdrop = false;
    for (const auto& kept : controller().kept_screens())
        if (auto* game = dynamic_cast<gui::GameScreen*>(kept.get()))
            backdrop = backdrop || game->level_ref().file_name == "data/logic/levels/dialogs/hall";
    EXPECT_TRUE(backdrop);

    // "Yes": the key, then the dialog and its backdrop go and the game runs.
    dialog->root_page()->on_answer(talk_answer(0));
    EXPECT_TRUE(player().has_named_flag("talk-0"));
    auto* game = newest_game();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->level_ref().file_name, "data/logic/levels/by_title_1");
    ASSERT_NE(game->level_ref().level_id, nullptr);
    EXPECT_EQ(*game->level_ref().level_id, core::LevelID(0, 1, 0));
    EXPECT_EQ(player().group_state.level, core::LevelID(0, 1, 0));

    // Leaving through the HUD: the map, whose activation now finds group 0
    // open and starts its level 0 (the scenario scene).
    game->desktop()->impl().interface.campaign_callback()();
    EXPECT_EQ(player().level_action_index(core::LevelID(0, 1, 0)), 1);
    frame();
    frame();
    EXPECT_EQ(map->group(), 0);
    ASSERT_NE(map->level_in_progress(), nullptr);
    EXPECT_EQ(*map->level_in_progress(), core::LevelID(0, 0, 0));
    auto* scene = top<nelvo::fenmoor::ScenarioActionScreen>();
    ASSERT_NE(scene, nullptr);

    // Next: the mini-game; its completion passes the level.
    scene->close();
    frame();
    ASSERT_NE(top<gui::MiniGameScreen>(), nullptr);
    // A step of the story opens no lock.
    EXPECT_EQ(top<gui::MiniGameScreen>()->completion_texts(), "menu/MiniGameComplete");
    EXPECT_EQ(map->action_index(), 1u);
    system()->pop_screen();
    map->advance_action(false);
    frame();
    EXPECT_TRUE(player().level_state_flag(core::LevelID(0, 0, 0)));
    EXPECT_EQ(map->level_in_progress(), nullptr);
    EXPECT_EQ(map->group(), 1);
}

// The answer's frames as they come: the map is activated between the
// dialog's close and the push of the level's game.
TEST_F(CampaignMap, AnAnswerLetsItsLevelRunOnAndOpensANewGroupOnlyOnceTheLevelIsDoneThreads)
{
    start();
    gui::CampaignScreen* map = open();
    auto running_games = [this] {
        std::vector<gui::GameScreen*> games;
        for (const auto& kept : controller().kept_screens())
            if (auto* game = dynamic_cast<gui::GameScreen*>(kept.get()); game && !game->finished())
                games.push_back(game);
        return games;
    };

    // "No" names no group: level 0's game is the one level running, and once
    // it is done the map shows the group's other levels.
    map->on_level_button(0);
    frame();
    auto* dialog = top<nelvo::fenmoor::QuestDialogScreen>();
    ASSERT_NE(dialog, nullptr);
    dialog->root_page()->on_answer(talk_answer(1));
    frames(3);
    std::vector<gui::GameScreen*> games = running_games();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0]->level_ref().file_name, "data/logic/levels/by_title_1");
    ASSERT_NE(map->level_in_progress(), nullptr);
    EXPECT_EQ(*map->level_in_progress(), core::LevelID(0, 1, 0));
    EXPECT_EQ(map->action_index(), 1u);
    // The level's loading screen goes first: minutes at most, for a
    // sanitized build on a busy machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (system()->top_screen() != games[0] && std::chrono::steady_clock::now() < deadline) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(system()->top_screen(), games[0]) << top_name();
    games[0]->desktop()->impl().on_level_complete();
    frames(2);
    EXPECT_EQ(system()->top_screen(), map) << top_name();
    EXPECT_TRUE(player().level_state_flag(core::LevelID(0, 1, 0)));
    EXPECT_EQ(map->level_in_progress(), nullptr);
    EXPECT_EQ(map->group(), 1);
    EXPECT_EQ(shown(map), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(running_games().empty());

    // "Yes" on level 2, whose dialog is its last action: the level passes,
    // and group 0, now open and first, starts with its scenario scene.
    map->on_level_button(2);
    frame();
    dialog = top<nelvo::fenmoor::QuestDialogScreen>();
    ASSERT_NE(dialog, nullptr);
    dialog->root_page()->on_answer(talk_answer(0));
    frames(2);
    EXPECT_TRUE(player().level_state_flag(core::LevelID(0, 1, 2)));
    EXPECT_EQ(map->group(), 0);
    ASSERT_NE(map->level_in_progress(), nullptr);
    EXPECT_EQ(*map->level_in_progress(), core::LevelID(0, 0, 0));
    EXPECT_NE(top<nelvo::fenmoor::ScenarioActionScreen>(), nullptr) << top_name();
    EXPECT_TRUE(running_games().empty());
}

TEST_F(CampaignMap, EmptyAndSkippedLevelsPassAtOnceAndAWaitingDialogPushesNothing)
{
    start();
    gui::CampaignScreen* map = open();
    map->on_level_button(1);
    EXPECT_EQ(map->level_in_progress(), nullptr);
    frame();
    EXPECT_EQ(shown(map), (std::vector<std::uint32_t>{0, 2}));

    // Level 2's dialog waits for level 0.
    map->on_level_button(2);
    frame();
    EXPECT_EQ(system()->top_screen(), map);
    ASSERT_NE(map->level_in_progress(), nullptr);
    EXPECT_EQ(*map->level_in_progress(), core::LevelID(0, 1, 2));

    app_config.set("debug/@skip_dialogs", true, gui::g_skip_dialogs);
    map->on_level_button(2);
    frame();
    EXPECT_EQ(system()->top_screen(), map);
    EXPECT_EQ(shown(map), (std::vector<std::uint32_t>{0}));

    // In single mode the buttons do nothing.
    player().game_mode = core::CampaignPlayer::single_mode;
    map->on_level_button(0);
    EXPECT_EQ(map->level_in_progress(), nullptr);
}

TEST_F(CampaignMap, AGameRunsTheNextActionWhenDoneRestartsTheGroupWhenFailedAndResumesWhereItWasLeft)
{
    start();
    app_config.set("debug/@skip_dialogs", true, gui::g_skip_dialogs);
    gui::CampaignScreen* map = open();

    // Failed: the group record comes back from its start, the group's
    // levels are open again and the autosaves go.
    map->on_level_button(0);
    auto* game = newest_game();
    ASSERT_NE(game, nullptr);
    pass(0, 1, 1);
    player().group_state.time = 50.0f;
    player().group_state.num_tips = 0;
    const std::string autosave = make_autosave();
    game->impl().on_level_failed();
    EXPECT_EQ(player().group_state.time, 0.0f);
    EXPECT_EQ(player().group_state.num_tips, 3u);
    EXPECT_FALSE(player().level_state_flag(core::LevelID(0, 1, 1)));
    EXPECT_EQ(map->level_in_progress(), nullptr);
    EXPECT_FALSE(fs::exists(autosave));
    system()->pop_screen();
    frame();
    EXPECT_EQ(system()->top_screen(), map) << top_name();

    // Left through the HUD at action 1, started again: action 1 at once.
    map->on_level_button(0);
    game = newest_game();
    ASSERT_NE(game, nullptr);
    game->desktop()->impl().interface.campaign_callback()();
    frame();
    EXPECT_EQ(system()->top_screen(), map);
    EXPECT_EQ(player().level_action_index(core::LevelID(0, 1, 0)), 1);
    EXPECT_EQ(player().group_state.level.level(), core::LevelID::no_level);
    app_config.set("debug/@skip_dialogs", false, gui::g_skip_dialogs);
    map->on_level_button(0);
    game = newest_game();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(system()->top_screen(), map);
    EXPECT_EQ(map->action_index(), 1u);

    // Completed: the game screen goes and the level is passed.
    game->desktop()->impl().on_level_complete();
    frame();
    frame();
    EXPECT_EQ(system()->top_screen(), map);
    EXPECT_TRUE(player().level_state_flag(core::LevelID(0, 1, 0)));
    EXPECT_EQ(shown(map), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(CampaignMap, EscapePopsTheMapAndBackOpensTheBreakMenu)
{
    start();
    gui::CampaignScreen* map = open();
    map->on_back();
    frame();
    ASSERT_NE(top<gui::GameBreakScreen>(), nullptr);
    map->on_break_menu_button(2);
    frame();
    ASSERT_NE(top<gui::OptionsScreen>(), nullptr);
    // Escape answers the options screen; the map closes it on any answer.
    until_shown();
    key(0x1B);
    frame();
    EXPECT_EQ(system()->top_screen(), map) << top_name();
    map->on_back();
    frame();
    map->on_break_menu_button(1);
    frame();
    EXPECT_EQ(system()->top_screen(), map);

    // Exit: the main menu, and the map goes with its pictures once popped.
    const std::weak_ptr<Vivra::Image> background = map->background();
    ASSERT_FALSE(background.expired());
    map->on_back();
    frame();
    map->on_break_menu_button(0);
    frame();
    EXPECT_EQ(system()->top_screen(), controller().main_menu_slot());
    frame();
    EXPECT_TRUE(background.expired());

    map = open();
    key(0x1B);
    frame();
    EXPECT_EQ(system()->top_screen(), controller().main_menu_slot());
}

TEST_F(CampaignMap, TheLastGroupEndsTheCampaignIntoTheBestResults)
{
    start();
    // Group 0 stays closed; only the empty level is left.
    pass(0, 1, 0);
    pass(0, 1, 2);
    pass(1, 0, 0);
    pass(1, 0, 1);
    player().group_state.time = 75.9f;
    gui::CampaignScreen* map = open();
    EXPECT_EQ(shown(map), (std::vector<std::uint32_t>{1}));
    const std::string autosave = make_autosave();
    const std::size_t rows = session().best_results(100).size();

    map->on_level_button(1);
    frame();
    frame();
    EXPECT_NE(top<gui::BestResultsScreen>(), nullptr);
    const std::vector<core::ResultEntry> results = session().best_results(100);
    ASSERT_EQ(results.size(), rows + 1);
    bool found = false;
    for (const core::ResultEntry& row : results)
        if (auto* time = dynamic_cast<const core::PlayResult*>(row.result.get()))
            found = found || (row.name == "Ann" && time->value() == 75);
    EXPECT_TRUE(found);
    EXPECT_FALSE(fs::exists(autosave));
    EXPECT_FALSE(player().level_state_flag(core::LevelID(0, 1, 0)));
    EXPECT_EQ(player().group_state.time, 0.0f);
}

// A campaign file left without levels shows the best results at once, as a
// finished one does, but the player never played it: the progress made in
// the campaign as it was, the autosave and the best results stay.
TEST_F(CampaignMap, ACampaignWithoutLevelsShowsTheBestResultsAndKeepsTheProgress)
{
    testing_support::write_bytes(levels() + "campaign.xml",
                                 R"(<campaign><chapter0 background="a"><group0 num_tips="1" num_fouls="1"/>)"
                                 R"(</chapter0></campaign>)");
    start();
    pass(0, 1, 0);
    player().group_state.time = 75.9f;
    const std::string autosave = make_autosave();

    open();
    frame();
    EXPECT_NE(top<gui::BestResultsScreen>(), nullptr);
    // The table shows its default rows, none of them Ann's.
    for (const core::ResultEntry& row : session().best_results(100))
        EXPECT_NE(row.name, "Ann");
    EXPECT_TRUE(fs::exists(autosave));
    EXPECT_TRUE(player().level_state_flag(core::LevelID(0, 1, 0)));
    EXPECT_EQ(player().group_state.time, 75.9f);
}

TEST_F(CampaignMap, OverlayButtonNodesReportAndCompletedLevelsLog)
{
    start();
    gui::CampaignScreen* map = open();
    frames(10);
    EXPECT_EQ(map->overlay_alpha(), 255.0f);
    EXPECT_NE(map->background(), nullptr);

    EXPECT_EQ(map->level_button_skin_path(0, "button_0_1"), "menu/campaign/level-button/chapter0/button1");
    EXPECT_EQ(map->map_levels()[2].skin_path, "menu/campaign/level-button/chapter0/button2");
    {
        testing_support::LogCapture capture(capture_file());
        EXPECT_EQ(map->level_button_skin_path(0, "zz"), "");
        EXPECT_NE(capture.text().find("Could not find button_skin_path for chapter = 0 button_id = zz"),
                  std::string::npos);
    }

    // The profile report, beside the program: once per process, at the
    // first drawing. Under a name of this process's own: the test programs
    // running beside this one write theirs into the same folder.
    {
        const std::string name = "profile-" + std::to_string(getpid()) + ".log";
        const fs::path report = fs::read_symlink("/proc/self/exe").parent_path() / name;
        const ReportFile own(name);
        fs::remove(report);
        frame();
        draw();
        EXPECT_TRUE(fs::exists(report));
        fs::remove(report);
        frame();
        draw();
        EXPECT_FALSE(fs::exists(report));
    }

    // The completed levels, in windows-1251.
    pass(0, 1, 1);
    player().level_state_value(core::LevelID(0, 1, 1)) = 2.5f;
    {
        testing_support::LogCapture capture(capture_file());
        map->on_back();
        frame();
        map->on_break_menu_button(1);
        frame();
        const std::string header = "\xCF\xF0\xEE\xE9\xE4\xE5\xED\xED\xFB\xE5 \xF3\xF0\xEE\xE2\xED\xE8:";
        const std::string record = "\t\xD3\xF0\xEE\xE2\xE5\xED\xFC 0-1-1 \xEF\xF0\xEE\xE9\xE4\xE5\xED \xE7\xE0 "
                                   "\xE2\xF0\xE5\xEC\xFF: 2.5";
        EXPECT_NE(capture.text().find(header), std::string::npos) << capture.text();
        EXPECT_NE(capture.text().find(record), std::string::npos) << capture.text();
    }

    // Chapter 1: the overlay fades at 127.5 a second.
    pass(0, 1, 0);
    pass(0, 1, 2);
    map->abandon_level(false);
    map = open();
    frames(1);
    EXPECT_EQ(map->chapter(), 1);
    EXPECT_LT(map->overlay_alpha(), 255.0f);
    EXPECT_GT(map->overlay_alpha(), 200.0f);
    frames(60);
    EXPECT_EQ(map->overlay_alpha(), 0.0f);
}

// The demo map after a second of frames, drawn into memory, written as PNG
// and read back: the chapter's background where nothing covers it and the
// first-plane overlay along the bottom.
TEST_F(CampaignMap, TheRenderedMapShowsTheChapterBackgroundUnderItsOverlay)
{
    start();
    gui::CampaignScreen* map = open();
    frames(25);
    Vivra::MemoryImage frame_image;
    frame_image.Allocate(800, 600);
    {
        Vivra::Graphics g(&frame_image);
        map->control()->draw_to(&g, 0, 0);
    }
    testing_support::TempDir dir;
    ImageLib::Image written(800, 600);
    std::copy(frame_image.Pixels(), frame_image.Pixels() + 800 * 600, written.bits.get());
    ASSERT_TRUE(ImageLib::WritePngImage(dir / "campaign_map.png", &written));
    const std::unique_ptr<ImageLib::Image> shot(ImageLib::DecodeImageFile(dir / "campaign_map.png", false));
    ASSERT_TRUE(shot);
    const std::unique_ptr<ImageLib::Image> background(
        ImageLib::DecodeImageFile(state.program / "data/gui/backgrounds/chapter0.png", false));
    const std::unique_ptr<ImageLib::Image> overlay(
        ImageLib::DecodeImageFile(state.program / "data/gui/backgrounds/campaign-first-plane.png", false));
    ASSERT_TRUE(background && overlay);
    const auto pixel = [](const ImageLib::Image& image, int x, int y) {
        return image.bits[std::size_t(y) * std::size_t(image.width) + std::size_t(x)] & 0xFFFFFFu;
    };
    // The display's pixel format rounds a unit or so off each channel.
    const auto close = [](std::uint32_t a, std::uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
                return false;
        return true;
    };
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{400, 200}, {100, 400}, {700, 120}})
        EXPECT_TRUE(close(pixel(*shot, x, y), pixel(*background, x, y))) << x << "," << y;
    // Chapter 0 keeps the overlay opaque: 80 rows at the bottom.
    EXPECT_TRUE(close(pixel(*shot, 400, 590), pixel(*overlay, 400, 70)));
    EXPECT_FALSE(close(pixel(*shot, 400, 590), pixel(*background, 400, 590)));
}

// Faults ---------------------------------------------------------------------------

TEST_F(CampaignMap, UnsafeNamesAndMissingSubQuestsAreLoggedAndTheirActionsCountAsDone)
{
    testing_support::write_bytes(
        levels() + "campaign.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<campaign><chapter0 background=\"../x\"><group0 num_tips=\"1\" num_fouls=\"1\">"
        "<level0 level_button_id=\"button_0_0\">"
        "<action0 type=\"scenario_action\" id=\"nothing\" image=\"data/gui/scenario/bridge.png\"/>"
        "<action1 type=\"dialog\" id=\"talk\" background_level=\"../hall.xml\"/>"
        "<action2 type=\"game\" fname=\"/etc/passwd\"/>"
        "<action3 type=\"scenario_action\" id=\"scene\" image=\"../../bridge.png\"/>"
        "</level0><level1 level_button_id=\"button_0_1\"/></group0></chapter0></campaign>");
    start();
    testing_support::LogCapture capture(capture_file());
    gui::CampaignScreen* map = open();
    EXPECT_EQ(map->background(), nullptr);
    map->on_level_button(0);
    frame();
    auto* shown_top = dynamic_cast<nelvo::brisko::BasicScreen*>(system()->top_screen());
    EXPECT_EQ(shown_top, map) << (shown_top ? shown_top->name() : "");
    EXPECT_TRUE(player().level_state_flag(core::LevelID(0, 0, 0)));
    const std::string text = capture.text();
    for (const char* name : {"'../x'", "'nothing'", "'../hall.xml'", "'/etc/passwd'", "'../../bridge.png'"})
        EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
}

// Pictures a content maker forgot: the map still works (a plain panel, a
// button drawn as a frame), and the log names each file once.
TEST_F(CampaignMap, AMissingChapterBackgroundOrLevelButtonPictureIsLogged)
{
    testing_support::ContentWarningsGuard forget;
    testing_support::write_bytes(
        levels() + "campaign.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<campaign><chapter0 background=\"nope.png\"><group0 num_tips=\"1\" num_fouls=\"1\">"
        "<level0 level_button_id=\"button_0_0\"><action0 type=\"game\" fname=\"by_title_1\"/></level0>"
        "<level1 level_button_id=\"button_0_1\"><action0 type=\"game\" fname=\"by_title_1\"/></level1>"
        "<level2 level_button_id=\"button_0_2\"><action0 type=\"game\" fname=\"by_title_1\"/></level2>"
        "</group0></chapter0></campaign>");
    const fs::path buttons = state.program / "data/gui/buttons/levels";
    fs::remove(buttons / "button_0_0-normal.png");
    fs::remove(buttons / "button_0_1-normal-active.png");
    start();
    testing_support::LogCapture capture(capture_file());
    gui::CampaignScreen* map = open();
    EXPECT_EQ(map->background(), nullptr);
    ASSERT_EQ(map->map_levels().size(), 3u);
    const std::string text = capture.text();
    const std::string folder = "data/Gui/Buttons/Levels/";
    for (const std::string& warning :
         {std::string("data/Gui/backgrounds/nope.png' cannot be loaded: the campaign map of chapter 0 has no "
                      "background"),
          "The picture '" + folder + "button_0_0-normal' cannot be loaded: the level button 'button_0_0' is drawn "
                                     "as a plain frame",
          "The picture '" + folder + "button_0_1-normal-active' cannot be loaded: the level button 'button_0_1' "
                                     "is drawn as a plain frame under the pointer"})
        EXPECT_NE(text.find(warning), std::string::npos) << warning << "\n" << text;
    // The whole button has both its pictures and says nothing.
    EXPECT_EQ(text.find("'button_0_2'"), std::string::npos) << text;
}

TEST_F(CampaignMap, WithoutQuestQTheDialogIsSkipped)
{
    testing_support::write_bytes(levels() + "dialogs.xml", "<quests><other/></quests>");
    start();
    testing_support::LogCapture capture(capture_file());
    gui::CampaignScreen* map = open();
    map->on_level_button(0);
    auto* game = newest_game();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->level_ref().file_name, "data/logic/levels/by_title_1");
    EXPECT_EQ(map->action_index(), 1u);
    EXPECT_NE(capture.text().find("'talk'"), std::string::npos);
}

TEST_F(CampaignMap, CheatIndicesBeyondTheCampaignAndASavedLevelOutsideItAreSkipped)
{
    start();
    app_config.set("debug/@cheating", true, nelvo::brannoc::logic::cheating);
    app_config.set("debug/@start_chapter_index", 0u, gui::g_start_chapter_index);
    app_config.set("debug/@start_group_index", 9u, gui::g_start_group_index);
    gui::CampaignScreen* map = open();
    EXPECT_EQ(map->chapter(), 1);
    EXPECT_EQ(map->group(), 0);
    system()->pop_screen();
    frame();
    app_config.set("debug/@cheating", false, nelvo::brannoc::logic::cheating);

    player().reset_progress();
    player().group_state.level = core::LevelID(99, 0, 0);
    testing_support::LogCapture capture(capture_file());
    map = open(true);
    EXPECT_TRUE(map->control()->is_visible());
    EXPECT_EQ(map->level_in_progress(), nullptr);
    EXPECT_EQ(map->chapter(), 0);
    EXPECT_EQ(map->group(), 1);
    EXPECT_NE(capture.text().find("99-0-0"), std::string::npos);
}

// The game screen loads its level on a thread.
TEST_F(CampaignMap, AResumedMapContinuesTheSavedLevelAtItsStoredActionThreads)
{
    start();
    player().group_state.level = core::LevelID(0, 1, 0);
    player().set_level_action_index(core::LevelID(0, 1, 0), 1);
    gui::CampaignScreen* map = open(true);
    auto* game = newest_game();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->level_ref().file_name, "data/logic/levels/by_title_1");
    EXPECT_FALSE(map->control()->is_visible());
}

} // namespace

namespace {

TEST_F(CampaignMap, LevelButtonsGlowInNameTheirLevelUnderThePointerAndStartItWhenClicked)
{
    start();
    gui::CampaignScreen* map = open();
    ASSERT_EQ(shown(map), (std::vector<std::uint32_t>{0, 1, 2}));
    for (const auto& level : map->map_levels()) {
        ASSERT_NE(level.button, nullptr);
        EXPECT_EQ(level.button->image_name(), level.button_id);
        EXPECT_TRUE(level.button->active());
    }
    gui::LevelButton& first = *map->map_levels()[0].button;
    EXPECT_LT(first.glow_alpha(), 255.0f);
    frames(30); // 40 ms frames: past one second
    EXPECT_EQ(first.glow_alpha(), 255.0f);
    EXPECT_TRUE(map->chosen_level_text().text().empty());

    // The demo skin puts "button_0_0" at (160, 260).
    nelvo::brisko::Input input;
    input.set_position({170, 270});
    nelvo::brisko::PositionEvent over(&input, {170, 270});
    ASSERT_TRUE(first.accepts_event(&over).handled());
    first.handle_event(&over);
    ASSERT_TRUE(first.is_active());
    frame();
    EXPECT_EQ(map->chosen_level_text().text(), u"The keeper's house");

    nelvo::brisko::SelectPressEvent press(&input);
    first.handle_event(&press);
    nelvo::brisko::SelectReleaseEvent release(&input);
    first.handle_event(&release);
    ASSERT_NE(map->level_in_progress(), nullptr);
    EXPECT_EQ(*map->level_in_progress(), core::LevelID(0, 1, 0));
}

} // namespace

} // namespace campaign_screen_test
