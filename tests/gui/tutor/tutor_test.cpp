// The tutor with lessons of the test's own, over a demo level played on the
// game screen (its loading screen runs a worker thread) and over the
// mini-game screen: when lessons start, the lesson screen's pauses, the
// taught bits, anchored and pause-holding tooltips, and a lesson screen
// drawn over the level.
#include "gui/tutor/tutor.h"

#include "gui/tutor/empty_screen.h"
#include "gui/scene/game_desktop.h"
#include "gui/game_screen_fixture.h"
#include "gui/scene/ghost.h"
#include "gui/scene/ghost_renderer.h"
#include "gui/scene/lighting.h"
#include "gui/minigame/minigame_makers.h"
#include "gui/tutor/tutor_tooltip.h"
#include "logic/dynamic_obj.h"
#include "nelvo/brisko/screen_control.h"
#include "support/minigame_harness.h"
#include "support/temp_dir.h"

#include "engine/graphics/Graphics.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tutor_test {


namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
using nelvo::brannoc::Tutor;
using nelvo::brannoc::TutorLesson;
using Log = std::vector<std::string>;
using Point = nelvo::math::Point2<int>;

// A lesson that notes every time it is asked for tooltips and answers with
// `count` plain tooltips; `always` lessons ignore the base rule, as the
// bad-clicks, ghost and fairy lessons do.
class TestLesson : public TutorLesson {
public:
    TestLesson(std::uint32_t id, Log& log, int count, bool always = false)
        : TutorLesson(id), m_log(log), m_count(count), m_always(always)
    {
    }
    bool can_start() const override { return m_always || TutorLesson::can_start(); }
    Tooltips targets() override
    {
        m_log.push_back("targets " + std::to_string(id()));
        if (teach_once)
            set_taught();
        Tooltips tips;
        for (int i = 0; i < m_count; ++i)
            tips.push_back(gui::make_tutor_tooltip(u"Lesson " + std::u16string(1, char16_t(u'0' + i)),
                                                   {0, 0, 800, 600}));
        return tips;
    }
    bool teach_once = false;

private:
    Log& m_log;
    int m_count;
    bool m_always;
};

std::shared_ptr<TestLesson> lesson(std::uint32_t id, Log& log, int count, bool always = false)
{
    return std::make_shared<TestLesson>(id, log, count, always);
}

class TutorThreads : public testing_support::GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        play(core::LevelID(0, 0, 0));
    }
    void TearDown() override
    {
        tutor.reset();
        GameScreenFixture::TearDown();
    }
    Tutor& make_tutor(Tutor::Lessons lessons)
    {
        tutor = std::make_unique<Tutor>(&controller(), desktop(), nullptr, std::move(lessons));
        return *tutor;
    }
    gui::EmptyScreen* top_lesson_screen() const { return dynamic_cast<gui::EmptyScreen*>(system()->top_screen()); }
    float clock() const { return desktop()->game().time(); }
    bool paused() const { return desktop()->is_game_paused(); }
    // The game's pause counter is at rest: one pause pauses, its resume
    // resumes.
    void expect_counter_at_rest()
    {
        EXPECT_FALSE(paused());
        desktop()->pause_game();
        EXPECT_TRUE(paused());
        desktop()->resume_game();
        EXPECT_FALSE(paused());
    }
    // A click on the centre of the tooltip's button.
    void click_ok(const gui::TutorTooltip& tip)
    {
        const Point at = tip.ok_button().screen_position();
        const auto size = tip.ok_button().dimensions();
        const int x = at.x + size.width / 2;
        const int y = at.y + size.height / 2;
        system()->dispatch_input(0x200, 0, x | (y << 16));
        system()->dispatch_input(0x201, 1, x | (y << 16));
        system()->dispatch_input(0x202, 0, x | (y << 16));
    }

    std::unique_ptr<Tutor> tutor;
    Log log;
};

TEST_F(TutorThreads, ALessonStartsAtOnceThenTheTeachIntervalRunsOnTheUnpausedClock)
{
    auto first = lesson(30, log, 2);
    Tutor& t = make_tutor({first});
    // The last lesson ended at minus infinity: the first may start now.
    EXPECT_TRUE(t.may_teach());
    t.update();
    EXPECT_EQ(log, Log{"targets 30"});
    EXPECT_TRUE(t.showing());
    EXPECT_TRUE(paused());
    const auto sounds_played = sounds->take_played();
    EXPECT_NE(std::find(sounds_played.begin(), sounds_played.end(), testing_support::played("data//sound//game//lesson")),
              sounds_played.end());
    step();
    gui::EmptyScreen* screen = top_lesson_screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->tooltips().size(), 2u);
    EXPECT_EQ(first->tooltips(), screen->tooltips());

    // Showing: no lesson starts, and the clock stands.
    const float shown_at = clock();
    t.update();
    step();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(clock(), shown_at);

    // One tooltip by its button, the other by the lesson: the screen waits
    // for both, then pops and play resumes.
    step();
    // Both were centred on the screen: the second moves out of the way.
    screen->tooltips()[1]->set_position({0, 0});
    click_ok(*screen->tooltips()[0]);
    EXPECT_FALSE(screen->tooltips()[0]->is_enabled());
    step();
    EXPECT_EQ(top_lesson_screen(), screen);
    first->close_tooltips();
    EXPECT_TRUE(first->tooltips().empty());
    step();
    EXPECT_FALSE(t.showing());
    EXPECT_EQ(t.last_lesson_end(), shown_at);
    step();
    EXPECT_EQ(top_lesson_screen(), nullptr);
    expect_counter_at_rest();

    // Paused time does not count toward the 10 s.
    desktop()->pause_game();
    for (int i = 0; i < 400; ++i)
        step();
    desktop()->resume_game();
    EXPECT_FALSE(t.may_teach());
    int frames = 0;
    while (!t.may_teach() && frames < 1000) {
        t.update();
        step();
        ++frames;
    }
    EXPECT_EQ(log.size(), 1u);
    EXPECT_GE(clock() - shown_at, 10.0f);
    EXPECT_LT(clock() - shown_at, 10.0f + 0.034f);
    t.update();
    EXPECT_EQ(log, (Log{"targets 30", "targets 30"}));
}

TEST_F(TutorThreads, ALessonRemindedAgainAndAgainKeepsOnlyItsOpenTooltip)
{
    // A player who closes a reminder each time and never acts on it: the
    // lesson shows a fresh tooltip every teach interval, for as long as the
    // level lasts. The closed ones must go once their screen is gone.
    auto reminding = lesson(30, log, 1);
    Tutor& t = make_tutor({reminding});
    std::vector<std::weak_ptr<gui::TutorTooltip>> shown;
    for (int round = 0; round < 5; ++round) {
        int frames = 0;
        while (!t.may_teach() && frames++ < 1000)
            step();
        t.update();
        step();
        gui::EmptyScreen* screen = top_lesson_screen();
        ASSERT_NE(screen, nullptr) << "round " << round;
        ASSERT_EQ(screen->tooltips().size(), 1u);
        shown.push_back(screen->tooltips()[0]);
        EXPECT_EQ(reminding->tooltips().size(), 1u) << "round " << round;
        click_ok(*screen->tooltips()[0]);
        while (top_lesson_screen() != nullptr && frames++ < 1000)
            step();
        ASSERT_EQ(top_lesson_screen(), nullptr);
    }
    EXPECT_EQ(log.size(), 5u);
    // Every reminder but the last, which the lesson still holds, is freed.
    for (std::size_t i = 0; i + 1 < shown.size(); ++i)
        EXPECT_TRUE(shown[i].expired()) << "reminder " << i;
    expect_counter_at_rest();
}

TEST_F(TutorThreads, LessonsAreAskedInListOrderAndTheFirstWithTooltipsWins)
{
    // Lesson 7 is taught already, 31 has nothing to show now, 32 and 33
    // would show: 32 wins, 33 is not asked.
    player->set_lesson_taught(7);
    auto taught = lesson(7, log, 1);
    Tutor& t = make_tutor({taught, lesson(31, log, 0), lesson(32, log, 1), lesson(33, log, 1)});
    EXPECT_FALSE(taught->to_teach());
    t.update();
    EXPECT_EQ(log, (Log{"targets 31", "targets 32"}));
    EXPECT_TRUE(t.showing());
}

TEST_F(TutorThreads, AGhostOrAnOpenDynamicObjectHoldsBackTheBaseRuleLessonsOnly)
{
    auto base = lesson(30, log, 1);
    auto always = lesson(31, log, 1, true);
    Tutor& t = make_tutor({base, always});
    ASSERT_TRUE(t.may_teach());
    EXPECT_TRUE(base->can_start());

    // A dynamic object open in its own window.
    auto door = std::make_shared<nelvo::brannoc::logic::DynamicObj>();
    desktop()->game().open_separate_window(door);
    ASSERT_TRUE(desktop()->has_dynamic_object());
    EXPECT_FALSE(base->can_start());
    EXPECT_TRUE(always->can_start());
    desktop()->game().close_separate_window(door.get());
    EXPECT_TRUE(base->can_start());

    // A ghost on the scene: the walk passes the base-rule lesson by.
    desktop()->add_renderer(
        std::make_shared<gui::GhostRenderer>(desktop(), std::make_shared<gui::Ghost>(desktop(), 1.0f)));
    ASSERT_TRUE(desktop()->has_ghosts());
    EXPECT_FALSE(base->can_start());
    t.update();
    EXPECT_EQ(log, Log{"targets 31"});
}

TEST_F(TutorThreads, TwoStackedLessonScreensResumePlayOnlyAfterBothHaveClosed)
{
    auto lower = lesson(30, log, 1);
    auto upper = lesson(31, log, 1, true);
    Tutor& t = make_tutor({lower, upper});
    t.update();
    step();
    // The base-rule lesson waits while a screen is up; the other does not.
    t.update();
    step();
    EXPECT_EQ(log, (Log{"targets 30", "targets 31"}));
    gui::EmptyScreen* top = top_lesson_screen();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->tooltips(), upper->tooltips());

    lower->close_tooltips();
    step();
    step();
    EXPECT_TRUE(paused());
    EXPECT_EQ(top_lesson_screen(), top);

    upper->close_tooltips();
    step();  // the upper screen pops and resumes once
    EXPECT_TRUE(paused());
    step();  // the lower one is on top: it pops and resumes again
    EXPECT_FALSE(paused());
    step();
    EXPECT_EQ(top_lesson_screen(), nullptr);
    expect_counter_at_rest();
}

TEST_F(TutorThreads, ATaughtBitSurvivesTheProfilesFile)
{
    // The fixture's player is not the list's "Ann" (made at the first
    // start); the list's is the one written.
    auto listed = session().profiles().profile_by_name("Ann");
    ASSERT_TRUE(listed);
    session().set_current_profile(listed);
    auto once = lesson(21, log, 1);
    once->teach_once = true;
    Tutor& t = make_tutor({once});
    t.update();
    EXPECT_FALSE(once->to_teach());
    EXPECT_TRUE(listed->campaign_player()->is_lesson_taught(21));
    session().profiles().save();

    core::ProfilesList reread;
    reread.open(session().profiles().path());
    auto ann = reread.profile_by_name("Ann");
    ASSERT_TRUE(ann);
    EXPECT_TRUE(ann->campaign_player()->is_lesson_taught(21));
    EXPECT_FALSE(ann->campaign_player()->is_lesson_taught(20));
}

TEST_F(TutorThreads, WithoutCampaignProgressNothingIsTaught)
{
    session().reset_current_profile();
    Tutor& t = make_tutor({lesson(30, log, 1, true)});
    EXPECT_EQ(t.campaign_player(), nullptr);
    t.update();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(t.showing());
}

TEST_F(TutorThreads, AnAnchoredTooltipLightsItsPointWhileOpenAndClosingGivesItBackOnce)
{
    Tutor& t = make_tutor({});
    gui::Lighting& lighting = desktop()->lighting();
    const Point target(120, 140);
    auto first = gui::make_anchored_pointer_tooltip(u"Here", desktop(), target, {});
    auto second = gui::make_anchored_pointer_tooltip(u"Also here", desktop(), target, {});
    EXPECT_EQ(lighting.light_points().size(), 2u);
    first->close();
    EXPECT_EQ(lighting.light_points().size(), 1u);
    // Closing again takes nothing, even though the other one lights the same
    // point.
    first->close();
    EXPECT_EQ(lighting.light_points().size(), 1u);
    second->close();
    EXPECT_TRUE(lighting.light_points().empty());

    // A pause-holding tooltip resumes play exactly once.
    int callbacks = 0;
    auto holding = gui::make_tutor_tooltip(u"Wait", {0, 0, 800, 600});
    holding->set_on_close([&callbacks] { ++callbacks; });
    holding->hold_pause(&t);
    EXPECT_TRUE(paused());
    for (int i = 0; i < 3; ++i)
        holding->close();
    EXPECT_EQ(callbacks, 3);
    EXPECT_FALSE(holding->is_visible());
    expect_counter_at_rest();
}

TEST_F(TutorThreads, ALessonScreenOverTheLevelDarkensAllButItsRegion)
{
    // A 100 × 80 opaque region at (300, 200), and a pointer tooltip beside it.
    auto region = std::make_shared<Vivra::MemoryImage>();
    std::vector<std::uint32_t> opaque(100 * 80, 0xFFFFFFFFu);
    region->SetPixels(opaque.data(), 100, 80, true);
    auto shown = std::make_shared<TestLesson>(30, log, 0);
    Tutor& t = make_tutor({shown});
    auto tip = gui::make_pointer_tooltip(u"The tip button", {350, 200}, {{300, 200}, region});
    gui::EmptyScreen screen(system(), &t);
    screen.add_tooltip(tip);

    auto shot = [&](bool with_lesson) {
        Vivra::MemoryImage image;
        image.Allocate(800, 600);
        Vivra::Graphics g(&image);
        game->control()->draw_to(&g, 0, 0);
        if (with_lesson)
            screen.control()->draw_to(&g, 0, 0);
        return std::vector<std::uint32_t>(image.Pixels(), image.Pixels() + 800 * 600);
    };
    const std::vector<std::uint32_t> level = shot(false);
    const std::vector<std::uint32_t> lesson = shot(true);

    testing_support::TempDir dir;
    ImageLib::Image written(800, 600);
    std::copy(lesson.begin(), lesson.end(), written.bits.get());
    ASSERT_TRUE(ImageLib::WritePngImage(dir / "lesson_screen.png", &written));
    const std::unique_ptr<ImageLib::Image> png(ImageLib::DecodeImageFile(dir / "lesson_screen.png", false));
    ASSERT_TRUE(png);
    auto at = [&](int x, int y) { return png->bits[std::size_t(y) * 800 + std::size_t(x)]; };
    auto level_at = [&](int x, int y) { return level[std::size_t(y) * 800 + std::size_t(x)]; };
    // Half of each colour channel outside the region: c × 127 / 255, or
    // one less or more for rounding.
    auto darkened = [](std::uint32_t light, std::uint32_t dark) {
        for (int shift : {0, 8, 16}) {
            const int c = int(light >> shift & 0xFF);
            const int d = int(dark >> shift & 0xFF);
            if (std::abs(d - c * 127 / 255) > 1)
                return false;
        }
        return true;
    };
    for (const Point p : {Point(10, 10), Point(790, 590), Point(250, 250), Point(420, 300)})
        EXPECT_TRUE(darkened(level_at(p.x, p.y), at(p.x, p.y))) << p.x << ", " << p.y;
    // Inside the region and off the tooltip: the level as it was.
    for (const Point p : {Point(305, 275), Point(395, 275), Point(300, 279)})
        EXPECT_EQ(at(p.x, p.y) & 0xFFFFFF, level_at(p.x, p.y) & 0xFFFFFF) << p.x << ", " << p.y;
    // The tooltip and its button are drawn over the overlay.
    const Point box = tip->screen_position();
    const Point button = tip->ok_button().screen_position();
    EXPECT_NE(at(box.x + 3, box.y + 3) & 0xFFFFFF, level_at(box.x + 3, box.y + 3) & 0xFFFFFF);
    EXPECT_NE(at(button.x + 2, button.y + 2), at(box.x + 3, box.y + 3));
}

// The mini-game form over the mini-game screen with a double game.
class DoubleGame : public nelvo::brisko::MiniGameBase {
public:
    void create(const std::shared_ptr<nelvo::brisko::MiniGameSettingsBase>&) override {}
    void destroy() override {}
    void draw(Vivra::Graphics*) override {}
    void on_select_press() override {}
    void on_select_release() override {}
    void on_context_press() override {}
    void on_context_release() override {}
    bool is_complete() override { return false; }
    void on_update(float) override {}
};

class TutorMiniGame : public testing_support::MiniGameHarness {
protected:
    void SetUp() override
    {
        MiniGameHarness::SetUp();
        write_list("<mini_games>\n  <g screen_skin_name=\"minigames/gears\"/>\n</mini_games>\n");
        gui::set_minigame_maker_for_testing("gears", [this](const gui::MiniGameArgs&) {
            gui::MadeMiniGame made;
            auto game = std::make_unique<DoubleGame>();
            hosted = game.get();
            made.game = std::move(game);
            made.settings = std::make_shared<nelvo::brisko::MiniGameSettingsBase>();
            return made;
        });
    }
    void TearDown() override
    {
        tutor.reset();
        MiniGameHarness::TearDown();
    }

    DoubleGame* hosted = nullptr;
    std::unique_ptr<Tutor> tutor;
    Log log;
};

TEST_F(TutorMiniGame, RunsOnTheHostedGamesClockAndPausesThatGame)
{
    open("gears", "g");
    ASSERT_NE(hosted, nullptr);
    frames(3);
    auto shown = lesson(30, log, 1);
    tutor = std::make_unique<Tutor>(&controller(), nullptr, screen.get(), Tutor::Lessons{shown});
    EXPECT_EQ(tutor->mini_game(), hosted);
    EXPECT_EQ(tutor->mini_game_type(), "gears");
    EXPECT_EQ(tutor->game(), nullptr);
    EXPECT_EQ(tutor->root_control(), screen->control());
    EXPECT_EQ(tutor->time(), hosted->time());
    EXPECT_GT(tutor->time(), 0.0f);

    tutor->update();
    EXPECT_TRUE(hosted->is_paused());
    frames(3);
    const float shown_at = tutor->time();
    frames(3);
    EXPECT_EQ(tutor->time(), shown_at);
    auto* lesson_screen = dynamic_cast<gui::EmptyScreen*>(top());
    ASSERT_NE(lesson_screen, nullptr);

    shown->close_tooltips();
    frames(3);
    EXPECT_NE(top(), lesson_screen);
    EXPECT_FALSE(hosted->is_paused());
    EXPECT_EQ(tutor->last_lesson_end(), shown_at);
    EXPECT_GT(tutor->time(), shown_at);
}

} // namespace

} // namespace tutor_test
