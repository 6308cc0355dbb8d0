// The demo chain board played through the mini-game screen with the mouse:
// a scripted win fills the progress bar to exactly 1.0 before completion, the
// close button gives up, every group that finishes disappearing sends one
// event 19, and a stuck board brings the shuffle prompt.
#include "gui/minigame/minigame_screen.h"
#include "gui/common/modal_screens.h"
#include "nelvo/crt_random.h"
#include "support/minigame_harness.h"
#include "wobbin/wobbin.h"
#include "wobbin/wobbin_element.h"
#include "wobbin/wobbin_settings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace minigame_wobbin_demo_test {

namespace {

namespace gui = nelvo::brannoc::gui;
using nelvo::math::Point2;
using nelvo::wobbin::Wobbin;

class WobbinDemo : public testing_support::MiniGameHarness {
protected:
    Wobbin& open_demo()
    {
        nelvo::srand(11);
        open("wobbin", "wobbin_1");
        return game();
    }
    Wobbin& game() { return dynamic_cast<Wobbin&>(*screen->game()); }

    Point2<int> centre(int c, int r)
    {
        const Point2<int> p = game().cell_position({c, r});
        return {p.x + game().cell_size().width / 2, p.y + game().cell_size().height / 2};
    }

    // Presses on the cell, drags its row (dx) or column (dy) by whole cells
    // and releases; then frames until the board is idle again.
    void slide(int c, int r, int dx, int dy)
    {
        const Point2<int> from = centre(c, r);
        press(from.x, from.y);
        frames(1);
        move(from.x + (dx ? 1 : 0), from.y + (dx ? 0 : 1));
        frames(1);
        move(from.x + dx, from.y + dy);
        frames(1);
        release(from.x + dx, from.y + dy);
        frames(1);
        bool was_disappearing = false;
        for (int i = 0; i < 900 && (!game().lines().empty() || game().is_disappearing()); ++i) {
            if (was_disappearing && !game().is_disappearing())
                ++groups;
            was_disappearing = game().is_disappearing();
            frames(1);
        }
        if (was_disappearing && !game().is_disappearing())
            ++groups;
    }

    // A slide that completes a run, found as a player would look for one.
    bool play_a_move()
    {
        const nelvo::wobbin::WobbinSettings& s = *game().settings();
        const int w = game().cell_size().width, h = game().cell_size().height;
        for (int r = 0; r < s.rows; ++r)
            for (int c = 0; c < s.columns; ++c) {
                const int t = game().board()[std::size_t(r * s.columns + c)]->type();
                for (int c2 = 0; c2 < s.columns; ++c2)
                    if (c2 != c && game().would_chain({c2, r}, t, 1)) {
                        slide(c, r, (c2 - c) * w, 0);
                        return true;
                    }
                for (int r2 = 0; r2 < s.rows; ++r2)
                    if (r2 != r && game().would_chain({c, r2}, t, 0)) {
                        slide(c, r, 0, (r2 - r) * h);
                        return true;
                    }
            }
        return false;
    }

    bool shuffle_prompt_shown() const { return dynamic_cast<gui::WobbinNeedShuffleScreen*>(top()) != nullptr; }
    bool completion_shown() const { return dynamic_cast<gui::LevelCompleteScreen*>(top()) != nullptr; }

    int groups = 0;
};

TEST_F(WobbinDemo, ScriptedWinFillsTheBarThenCompletes)
{
    open_demo();
    std::vector<bool> results;
    screen->set_on_complete([&] { results.push_back(true); });
    screen->set_on_exit([&] { results.push_back(false); });
    const int target = game().settings()->num_consume_for_complete;
    for (int moves = 0; game().consumed_count() < target && moves < 40; ++moves) {
        if (shuffle_prompt_shown()) {
            ASSERT_TRUE(click("menu/wobbin_need_shuffle/ok"));
            frames(2);
        }
        ASSERT_TRUE(play_a_move());
    }
    ASSERT_GE(game().consumed_count(), target);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), 19), groups);
    // The bar slides up to full; completion waits for exactly 1.0.
    float shown = screen->shown_progress();
    for (int i = 0; i < 300 && !completion_shown(); ++i) {
        EXPECT_LE(screen->shown_progress(), 1.0f);
        EXPECT_GE(screen->shown_progress(), shown);
        shown = screen->shown_progress();
        frames(1);
    }
    ASSERT_TRUE(completion_shown());
    EXPECT_EQ(screen->shown_progress(), 1.0f);
    EXPECT_EQ(actions.back(), 15);
    frames(30);  // the dialog's push effect
    ASSERT_TRUE(click("menu/LevelCompleteScreen/continue"));
    frames(2);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(top(), level.get());
}

TEST_F(WobbinDemo, CloseButtonAfterARemovalGivesUp)
{
    open_demo();
    ASSERT_TRUE(play_a_move());
    EXPECT_GE(game().consumed_count(), 3);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), 19), groups);
    std::vector<std::string> log;
    screen->set_on_complete([&] { log.push_back("complete"); });
    screen->set_on_exit([&] { log.push_back("exit"); });
    screen->set_on_close([&] { log.push_back("close"); });
    ASSERT_TRUE(click("menu/game/interface/close_dyn_obj"));
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"exit", "close"}));
    EXPECT_EQ(top(), level.get());
}

TEST_F(WobbinDemo, StuckBoardIsShuffledBehindThePrompt)
{
    open_demo();
    frames(2);
    EXPECT_FALSE(shuffle_prompt_shown());
    // No two equal cells side by side or one apart: no slide makes a run.
    std::vector<int> stuck;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            stuck.push_back((c + 2 * r) % 5);
    game().set_board_for_testing(stuck);
    ASSERT_TRUE(game().is_stuck());
    frames(2);
    ASSERT_TRUE(shuffle_prompt_shown());
    EXPECT_TRUE(game().is_paused());
    ASSERT_TRUE(click("menu/wobbin_need_shuffle/ok"));
    frames(2);
    EXPECT_EQ(top(), screen.get());
    EXPECT_FALSE(game().is_stuck());
    EXPECT_FALSE(game().is_paused());
    frames(2);
    EXPECT_FALSE(game().is_paused());
    EXPECT_FALSE(shuffle_prompt_shown());
    // The game runs again: a move is taken.
    ASSERT_TRUE(play_a_move());
    EXPECT_GE(game().consumed_count(), 3);
}

} // namespace

} // namespace minigame_wobbin_demo_test
