// The main menu played as a user plays it, through the event pump: its
// activation ends with a current player or the screen that makes one, the
// continue question's answers lead on, and its own drawing (the version
// line, the brackets under the pointer, the developer's outlines).
#include "gui/shell/main_menu_screen.h"
#include "gui/shell/player_screens.h"

#include "Core/campaign_player.h"
#include "Core/profiles.h"
#include "Core/session.h"
#include "gui/shell/best_results_screen.h"
#include "gui/shell/campaign_screen.h"
#include "gui/shell/comics_screen.h"
#include "gui/config_keys.h"
#include "gui/game_app.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/resource_manager.h"
#include "nelvo/codepage.h"
#include "support/config_guard.h"
#include "support/fake_font.h"
#include "support/fake_presenter.h"
#include "support/log_capture.h"
#include "support/recording_image.h"
#include "support/scenario_harness.h"
#include "support/temp_dir.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace main_menu_scenario_test {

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

// Test listings name a case by its name, not by its bytes.
void PrintTo(const ActivationCase& c, std::ostream* out) { *out << c.name; }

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
         // Return on the empty box: no player, and the question stays.
         t.press_key(platform::VK_RETURN);
         t.settle();
         EXPECT_EQ(t.system()->top_screen(), ask);
         EXPECT_EQ(t.session().profiles().size(), 0u);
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

// The menu's buttons clicked, and the screens they open answered.
TEST_F(MenuScenario, EachButtonOpensItsScreenAndExitEndsTheGameOnlyWhenConfirmed)
{
    start_game();
    auto top_is = [this](const char* name) { return top() && top()->name() == name; };
    auto answer = [this](const char* button) {
        nelvo::brisko::Control* control = find_control(*top(), button);
        ASSERT_NE(control, nullptr) << button;
        click(*control);
        settle();
    };

    // Options: closed by OK and by Escape alike.
    click(menu().options_button());
    settle();
    EXPECT_TRUE(top_is("menu/options-screen"));
    answer("/ok");
    EXPECT_EQ(system()->top_screen(), &menu());
    click(menu().options_button());
    settle();
    press_key(platform::VK_ESCAPE);
    settle();
    EXPECT_EQ(system()->top_screen(), &menu());

    // Best results and the player list: modal, closed by Escape.
    click(menu().results_button());
    settle();
    EXPECT_NE(dynamic_cast<gui::BestResultsScreen*>(system()->top_screen()), nullptr);
    EXPECT_TRUE(system()->top_screen()->is_modal());
    press_key(platform::VK_ESCAPE);
    settle();
    click(menu().logoff_button());
    settle();
    EXPECT_NE(dynamic_cast<gui::SelectPlayerScreen*>(system()->top_screen()), nullptr);
    EXPECT_TRUE(system()->top_screen()->is_modal());
    press_key(platform::VK_ESCAPE);
    settle();
    EXPECT_EQ(system()->top_screen(), &menu());

    // Exit: Cancel only closes the question; OK closes the menu too.
    click(menu().exit_button());
    settle();
    EXPECT_NE(dynamic_cast<gui::ConfirmCloseGameScreen*>(system()->top_screen()), nullptr);
    answer("/cancel");
    EXPECT_EQ(system()->top_screen(), &menu());
    EXPECT_FALSE(app->need_exit());
    click(menu().exit_button());
    settle();
    nelvo::brisko::Control* ok = find_control(*top(), "/ok");
    ASSERT_NE(ok, nullptr);
    click(*ok);
    frames(2);
    EXPECT_EQ(system()->top_screen(), nullptr);
    EXPECT_TRUE(app->need_exit());
    EXPECT_EQ(app->exit_status(), 0);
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

// A fake font in place of a loaded font resource for the life of the object:
// it records what is painted with it.
class FontSwap {
public:
    FontSwap(Vivra::ResourceManager& resources, const std::string& id)
        : m_resource(static_cast<Vivra::ResourceManager::FontRes&>(*resources.Fonts().at(id)))
    {
        auto fake = std::make_unique<testing_support::FakeFont>();
        font = fake.get();
        m_kept = std::move(m_resource.font);
        m_resource.font = std::move(fake);
    }
    ~FontSwap() { m_resource.font = std::move(m_kept); }
    FontSwap(const FontSwap&) = delete;
    FontSwap& operator=(const FontSwap&) = delete;

    testing_support::FakeFont* font;

private:
    Vivra::ResourceManager::FontRes& m_resource;
    std::unique_ptr<Vivra::Font> m_kept;
};

// The menu's own drawing, onto an image of the design size.
class MenuDrawing : public MenuScenario {
protected:
    void draw_menu(Vivra::Image& target)
    {
        Vivra::Graphics g(&target);
        menu().control()->draw_to(&g, 0, 0);
    }
    // The paints of text with the fake font.
    static std::vector<testing_support::PaintCall> paints_of(const FontSwap& swap, const std::u16string& text)
    {
        std::vector<testing_support::PaintCall> found;
        for (const auto& paint : swap.font->paints)
            if (paint.text == text)
                found.push_back(paint);
        return found;
    }
};

TEST_F(MenuDrawing, TheVersionLineIsRightAlignedToTheScreenWidth)
{
    start_game();
    FontSwap swap(*app->resource_manager(), "menu/fonts/body");
    Vivra::MemoryImage target;
    target.Allocate(800, 600);
    draw_menu(target);
    // "1.008" in the fake font is 50 pixels wide; the demo's common skin puts
    // the line at y 580 in (200, 200, 200).
    const auto version = paints_of(swap, u"1.008");
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0].x, 800 - 50);
    EXPECT_EQ(version[0].y, 580);
    EXPECT_EQ(version[0].color.r, 200);
}

TEST_F(MenuDrawing, WithoutTheVersionFontThereIsNoLineAndNoError)
{
    const std::filesystem::path file = state.program / "data/common_skin.xml";
    std::ifstream in(file, std::ios::binary);
    std::string skin((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::regex version_font(R"((<version[^>]*>\s*<font id=")[^"]*")");
    ASSERT_TRUE(std::regex_search(skin, version_font));
    std::ofstream(file, std::ios::binary) << std::regex_replace(skin, version_font, "$1menu/fonts/none\"");
    start_game();
    FontSwap swap(*app->resource_manager(), "menu/fonts/body");
    Vivra::MemoryImage target;
    target.Allocate(800, 600);
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    EXPECT_NO_THROW(draw_menu(target));
    EXPECT_TRUE(paints_of(swap, u"1.008").empty());
    EXPECT_EQ(log.count("menu/fonts/none"), 0u);
}

TEST_F(MenuDrawing, BracketsFrameTheFourButtonsUnderThePointerNeverLogoff)
{
    start_game();
    gui::MainMenuScreen& m = menu();
    struct Case {
        const char* name;
        nelvo::brisko::ImageTextPushButton* button;
        bool framed;
    };
    const Case cases[] = {
        {"play", &m.play_button(), true},       {"options", &m.options_button(), true},
        {"results", &m.results_button(), true}, {"exit", &m.exit_button(), true},
        {"logoff", &m.logoff_button(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto at = c.button->position();
        const auto size = c.button->dimensions();
        move_to(at.x + size.width / 2, at.y + size.height / 2);
        ASSERT_TRUE(c.button->is_active());
        testing_support::RecordingImage target(800, 600, "screen");
        draw_menu(target);
        // The demo's brackets are 16 × 48, one cel each.
        std::vector<std::string> brackets;
        for (const std::string& call : target.calls)
            if (call.find("(0,0,16,48)") != std::string::npos)
                brackets.push_back(call.substr(0, call.find(" (")));
        const int y = at.y + (size.height - 48) / 2;
        std::vector<std::string> expected;
        if (c.framed)
            expected = {"Blit ? @" + std::to_string(at.x - 16) + "," + std::to_string(y),
                        "Blit ? @" + std::to_string(at.x + size.width) + "," + std::to_string(y)};
        EXPECT_EQ(brackets, expected);
    }
}

TEST_F(MenuDrawing, TheControlRectanglesOutlineTheFourButtons)
{
    start_game();
    app_config.set("debug/@draw_control_rect", true, gui::g_draw_control_rect);
    move_to(0, 0);
    testing_support::RecordingImage target(800, 600, "screen");
    draw_menu(target);
    std::vector<std::string> outlines;
    for (const std::string& call : target.calls)
        if (call.rfind("DrawRect", 0) == 0 && call.find("#255,255,255,255") != std::string::npos)
            outlines.push_back(call.substr(0, call.find(" #")));
    gui::MainMenuScreen& m = menu();
    std::vector<std::string> expected;
    for (nelvo::brisko::ImageTextPushButton* button :
         {&m.play_button(), &m.options_button(), &m.results_button(), &m.exit_button()}) {
        const auto at = button->position();
        const auto size = button->dimensions();
        expected.push_back("DrawRect (" + std::to_string(at.x) + "," + std::to_string(at.y) + "," +
                           std::to_string(size.width) + "," + std::to_string(size.height) + ")");
    }
    EXPECT_EQ(outlines, expected);
}

} // namespace

} // namespace main_menu_scenario_test
