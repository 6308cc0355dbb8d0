// The boot loading screen over the small fixture skin (a 200 × 10 progress
// picture), with a fake resource manager and the fake clock; the logo over
// the demo content.
#include "gui/shell/loading_screen.h"
#include "gui/shell/logo_screen.h"

#include "gui/config_keys.h"
#include "gui/common/cursor_manager.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "support/config_guard.h"
#include "support/game_app_fixture.h"
#include "support/screen_fixture.h"
#include "support/levels_folder.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "support/toolkit_skin.h"

#include "engine/widgets/WidgetManager.h"
#include "platform/time.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace logo_loading_test {

namespace {

namespace gui = nelvo::brannoc::gui;

// The fake clock, its sleeps written down.
class SleepingClock : public platform::FakeClock {
public:
    void Sleep(std::uint32_t milliseconds) override
    {
        sleeps.push_back(milliseconds);
        FakeClock::Sleep(milliseconds);
    }
    std::vector<std::uint32_t> sleeps;
};

// A group of total resources, each taking cost milliseconds of the clock;
// before of them were loaded before the group started and are never
// counted. The resource of index fail (when not negative) throws.
class FakeResources : public gui::LoadingResources {
public:
    FakeResources(platform::FakeClock& clock, int total, int cost, int before = 0, int fail = -1)
        : m_clock(clock), m_total(total), m_cost(cost), m_before(before), m_fail(fail)
    {
    }
    void start_group(const std::string& group) override { groups.push_back(group); }
    bool load_next() override
    {
        if (m_before + m_loaded >= m_total)
            return false;
        if (m_loaded == m_fail)
            throw std::runtime_error("Can't load resources");
        m_clock.Advance(std::uint64_t(m_cost));
        ++m_loaded;
        return true;
    }
    std::int32_t loaded_count() const override { return m_loaded; }
    std::int32_t total_count() const override { return m_total; }
    std::string error_text() const override { return "Failed to load image: gui/broken.png"; }

    std::vector<std::string> groups;

private:
    platform::FakeClock& m_clock;
    int m_total;
    int m_cost;
    int m_before;
    int m_fail;
    int m_loaded = 0;
};

using testing_support::pack_point;

class LoadingScreenTest : public testing::Test {
protected:
    LoadingScreenTest()
    {
        root.SetPointerMapping(Vivra::IntRect(0, 0, 800, 600), Vivra::IntRect(0, 0, 800, 600));
        // No start sequence: the screen under test is alone on the stack.
        system.set_session_controller(nullptr);
        config.set("loading_screen/@loading_tick", 10u, gui::g_loading_tick);
        config.set("loading_screen/@close_auto", true, gui::g_loading_close_auto);
    }

    // A loading screen over a fake group, pushed; its completions counted.
    gui::LoadingScreen& make(int total, int cost, int before = 0, int fail = -1)
    {
        screen = gui::LoadingScreen::create(&system, "menu/loading", true);
        auto made = std::make_unique<FakeResources>(clock, total, cost, before, fail);
        resources = made.get();
        screen->set_resources_for_testing(std::move(made));
        screen->set_on_complete([this] { ++completions; });
        system.push_screen(screen.get());
        return *screen;
    }
    int width() const { return screen->progress().dimensions().width; }

    SleepingClock clock;
    platform::ScopedClock use_clock{clock};
    testing_support::ConfigGuard config;
    testing_support::Trace trace;
    testing_support::TestApp app{trace};
    Vivra::WidgetManager root{&app};
    testing_support::LevelsFolder levels{testing_support::LevelsFolder::fixture()};
    testing_support::ToolkitSkin skin{"shell2"};
    nelvo::brannoc::core::ProfilesList profiles;
    gui::ScreenSystem system{&root, nullptr, &profiles, nullptr};
    testing_support::TempDir folder;
    std::unique_ptr<gui::LoadingScreen> screen;
    FakeResources* resources = nullptr;
    int completions = 0;
};

TEST_F(LoadingScreenTest, AFrameLoadsForItsTimeSliceAndAlwaysOneResource)
{
    make(9, 4);
    system.calculate();
    EXPECT_EQ(resources->groups, std::vector<std::string>{"Common"});
    EXPECT_EQ(resources->loaded_count(), 3);   // 4, 8, 12 ms: the third reaches 10
    system.calculate();
    EXPECT_EQ(resources->loaded_count(), 6);
    EXPECT_EQ(clock.sleeps, (std::vector<std::uint32_t>{5, 5}));

    make(3, 30);
    system.calculate();
    EXPECT_EQ(resources->loaded_count(), 1);
    system.calculate();
    EXPECT_EQ(resources->loaded_count(), 2);
}

TEST_F(LoadingScreenTest, TheProgressImageGrowsFromTheLeft)
{
    make(6, 5);
    system.calculate();
    ASSERT_EQ(resources->loaded_count(), 2);
    EXPECT_EQ(width(), 66);   // 200 × 2 / 6
    EXPECT_EQ(screen->progress().dimensions().height, 10);
    EXPECT_FALSE(screen->is_complete());
}

TEST_F(LoadingScreenTest, AnEmptyGroupCompletesOnTheFirstFrameAtFullWidth)
{
    make(0, 5);
    system.calculate();
    EXPECT_TRUE(screen->is_complete());
    EXPECT_EQ(width(), 200);
    EXPECT_EQ(completions, 0);
    system.calculate();   // closes on the next frame
    EXPECT_EQ(completions, 1);
    system.calculate();
    EXPECT_FALSE(system.has_screen(screen.get()));
    EXPECT_TRUE(screen->finished());
}

TEST_F(LoadingScreenTest, WithoutClosingByItselfTheContinueButtonWaitsForAClick)
{
    config.set("loading_screen/@close_auto", false, gui::g_loading_close_auto);
    make(4, 5);
    system.calculate();
    EXPECT_FALSE(screen->continue_button().is_visible());
    system.calculate();
    ASSERT_TRUE(screen->is_complete());
    EXPECT_TRUE(screen->continue_button().is_visible());
    system.calculate();
    system.calculate();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(system.has_screen(screen.get()));

    const auto at = screen->continue_button().screen_position();
    const std::int32_t point = pack_point(at.x + 10, at.y + 10);
    system.dispatch_input(512, 0, point);
    system.dispatch_input(513, 1, point);
    system.dispatch_input(514, 0, point);
    system.calculate();
    EXPECT_EQ(completions, 1);
    system.calculate();
    EXPECT_FALSE(system.has_screen(screen.get()));
}

TEST_F(LoadingScreenTest, AGroupThatEndsWithItsCountsApartCompletesWithAWarning)
{
    // Two of six were loaded before: the group counts four.
    make(6, 1, 2);
    std::string logged;
    {
        testing_support::LogCapture log(folder.path() + "/log.txt");
        for (int i = 0; i < 3 && !screen->is_complete(); ++i)
            system.calculate();
        logged = log.text();
    }
    EXPECT_TRUE(screen->is_complete());
    EXPECT_EQ(resources->loaded_count(), 4);
    EXPECT_EQ(width(), 200);
    EXPECT_NE(logged.find("4 of 6"), std::string::npos) << logged;
    system.calculate();
    EXPECT_EQ(completions, 1);
}

TEST_F(LoadingScreenTest, AResourceThatFailsEndsWithTheManagersErrorAtTheFixedPlace)
{
    make(4, 1, 0, 1);
    std::string logged;
    {
        testing_support::LogCapture log(folder.path() + "/log.txt");
        try {
            system.calculate();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Failed to load image: gui/broken.png");
        }
        logged = log.text();
    }
    EXPECT_NE(logged.find("gui\\LoadingScreen(99) : nelvo::brannoc::gui::LoadingScreen::on_calculate"),
              std::string::npos)
        << logged;
}

// The logo over the demo content; the game's own cursors, which hide the
// system pointer over the window, stay off.
class NoCursors : public nelvo::brannoc::CursorManager {
public:
    bool enabled() const override { return false; }
};

class LogoScreenTest : public testing_support::GameAppStart {
protected:
    void start()
    {
        app->Initialize();
        // A current player: the menu asks for none over itself.
        add_player();
        system()->set_cursor_manager_for_testing(std::make_unique<NoCursors>());
    }
    int show_count()
    {
        const int count = platform::ShowCursor(true) - 1;
        platform::ShowCursor(false);
        return count;
    }
};

TEST_F(LogoScreenTest, ASkippedLogoPopsItselfOnItsFirstFrameAndTheLoadingFollows)
{
    start();
    app_config.set("debug/@skip_logo", true, gui::g_skip_logo);
    const int cursor = show_count();
    frame();   // the logo is made and queued: the pointer is hidden
    ASSERT_NE(gui::logo_screen(), nullptr);
    EXPECT_EQ(show_count(), cursor - 1);
    EXPECT_EQ(controller().loading_slot(), nullptr);
    frame();   // its first frame
    ASSERT_NE(controller().loading_slot(), nullptr);
    frame();
    EXPECT_FALSE(system()->has_screen(gui::logo_screen()));
    EXPECT_EQ(system()->top_screen(), controller().loading_slot());
    for (int i = 0; i < 3; ++i)
        frame();
    // The menu, or a player question it asked at once.
    EXPECT_TRUE(system()->has_screen(controller().main_menu_slot()));
    EXPECT_EQ(gui::logo_screen(), nullptr);
    EXPECT_EQ(show_count(), cursor);
}

TEST_F(LogoScreenTest, ALogoThatIsNotTheTopWaits)
{
    app->Initialize();
    app_config.set("debug/@skip_logo", true, gui::g_skip_logo);
    frame();
    gui::BasicScreen above(system(), "menu/credits");
    system()->push_screen(&above);
    frame();
    frame();
    EXPECT_TRUE(system()->has_screen(gui::logo_screen()));
    EXPECT_EQ(controller().loading_slot(), nullptr);
    system()->pop_screen();
    frame();
    frame();
    EXPECT_NE(controller().loading_slot(), nullptr);
    EXPECT_FALSE(system()->has_screen(gui::logo_screen()));
}

TEST_F(LogoScreenTest, TheLogosFadeOneAfterTheOtherAndEnd)
{
    start();
    const int cursor = show_count();
    frame();
    // Drawn every frame, the fader moves on; the demo's two logos take a
    // few seconds, its missing second publisher logo none.
    int frames = 0;
    while (controller().loading_slot() == nullptr && frames < 2000) {
        draw();
        frame();
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 2000);
    for (int i = 0; i < 10 && !system()->has_screen(controller().main_menu_slot()); ++i)
        frame();
    EXPECT_TRUE(system()->has_screen(controller().main_menu_slot()));
    EXPECT_EQ(show_count(), cursor);
}

} // namespace

} // namespace logo_loading_test
