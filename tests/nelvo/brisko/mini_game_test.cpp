// The mini-game base: nesting pauses, the running time and the cursor
// request.
#include "nelvo/brisko/mini_game.h"

#include "support/long_play_clock.h"

#include <gtest/gtest.h>

namespace mini_game_test {

namespace {

class CountingGame : public nelvo::brisko::MiniGameBase {
public:
    void create(const std::shared_ptr<nelvo::brisko::MiniGameSettingsBase>&) override {}
    void destroy() override {}
    void draw(Vivra::Graphics*) override {}
    void on_select_press() override {}
    void on_select_release() override {}
    void on_context_press() override {}
    void on_context_release() override {}
    bool is_complete() override { return false; }
    void on_update(float dt) override
    {
        ++updates;
        last_dt = dt;
        seen_request = cursor_request();
        if (ask_for != 0)
            set_cursor(ask_for);
    }

    int updates = 0;
    float last_dt = 0.0f;
    std::int32_t seen_request = -1;
    std::int32_t ask_for = 0;
};

} // namespace

TEST(MiniGameBase, PausesNestAndHoldTheClock)
{
    CountingGame game;
    EXPECT_FALSE(game.is_paused());
    EXPECT_EQ(game.time(), 0.0f);
    EXPECT_EQ(game.cursor_request(), 0);

    game.step(0.25f);
    EXPECT_EQ(game.time(), 0.25f);
    EXPECT_EQ(game.updates, 1);
    EXPECT_EQ(game.last_dt, 0.25f);

    game.pause();
    game.pause();
    game.resume();
    EXPECT_TRUE(game.is_paused());
    game.step(1.0f);
    EXPECT_EQ(game.time(), 0.25f);
    EXPECT_EQ(game.updates, 1);
    game.resume();
    EXPECT_FALSE(game.is_paused());
    game.step(0.5f);
    EXPECT_EQ(game.time(), 0.75f);
    EXPECT_EQ(game.updates, 2);
}

TEST(MiniGameBase, StepClearsTheCursorRequestBeforeTheUpdate)
{
    CountingGame game;
    game.set_cursor(2);
    EXPECT_EQ(game.cursor_request(), 2);
    game.step(0.1f);
    EXPECT_EQ(game.seen_request, 0);
    EXPECT_EQ(game.cursor_request(), 0);

    // What the update asks for stays until the next step; a paused step
    // leaves it alone.
    game.ask_for = 3;
    game.step(0.1f);
    EXPECT_EQ(game.cursor_request(), 3);
    game.pause();
    game.step(0.1f);
    EXPECT_EQ(game.cursor_request(), 3);
}

// A mini-game left open for hours or days: its clock, a sum of frame steps,
// keeps the real time and never stops growing (the chain game's hint waits
// for it).
TEST(MiniGameBase, TheClockKeepsRealTimeOverHoursAndDays)
{
    for (const testing_support::LongPlayClockCase& c : testing_support::long_play_clock_cases) {
        CountingGame game;
        game.step(c.start);
        for (int i = 0; i < c.frames; ++i)
            game.step(testing_support::long_play_frame_step);
        EXPECT_NEAR(game.time(), c.expected, c.tolerance) << "from " << c.start;
    }
}

} // namespace mini_game_test
