// Boards of the chain game: new boards hold no run and allow a move, the
// stuck test, the shuffle, the limits on both loops, the cell size, and a
// scripted win on the demo's board.
#include "wobbin/chain_fixture.h"

#include "engine/graphics/Graphics.h"
#include "support/log_capture.h"

#include <random>
#include <stdexcept>

namespace wobbin_board_test {

namespace {

using chain_testing::ChainGame;
using nelvo::math::Point2;

using ChainBoard = ChainGame;

// No element of the board lies in a run.
bool has_run(const nelvo::wobbin::Wobbin& game)
{
    for (int r = 0; r < game.settings()->rows; ++r)
        for (int c = 0; c < game.settings()->columns; ++c) {
            const int type = game.board()[std::size_t(r * game.settings()->columns + c)]->type();
            if (game.would_chain({c, r}, type, 0) || game.would_chain({c, r}, type, 1))
                return true;
        }
    return false;
}

TEST_F(ChainBoard, NewBoardsHoldNoRunAndAllowAMove)
{
    for (unsigned seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        nelvo::srand(seed);
        start();
        ASSERT_EQ(game->board().size(), 36u);
        EXPECT_FALSE(has_run(*game));
        EXPECT_FALSE(game->is_stuck());
    }
}

TEST_F(ChainBoard, BoardIsBuiltRowByRowFromTheGenerator)
{
    // Cell (0, 0) draws its type first, then its element's idle timer:
    // after seed 0 the draws are 38 (type 38 mod 5 = 3) and 7719.
    nelvo::srand(0);
    start();
    EXPECT_EQ(game->board()[0]->type(), 3);
    EXPECT_FLOAT_EQ(game->board()[0]->idle_timer(), 7719 * 3.5f * 3.0518509e-05f + 2.5f);
    EXPECT_EQ(game->board()[7]->cell(), (Point2<int>{1, 1}));
}

TEST_F(ChainBoard, StuckBoardIsShuffledToAMovableOne)
{
    // No two equal neighbours anywhere, nor two equal cells one apart in a
    // row or a column: no slide can make a run of three.
    start_with(chain_testing::base_board());
    EXPECT_TRUE(game->is_stuck());
    game->shuffle();
    EXPECT_FALSE(game->is_stuck());
    EXPECT_FALSE(has_run(*game));
    // A board with a move is not stuck; nor is one while a line exists.
    game->set_board_for_testing(chain_testing::one_move_board());
    EXPECT_FALSE(game->is_stuck());
    game->set_board_for_testing(chain_testing::base_board());
    drag({0, 0}, 10, 0);
    EXPECT_FALSE(game->is_stuck());
}

// The stuck test as the rule reads: every element, slid along its row into
// every column and along its column into every row.
bool stuck_by_rule(const nelvo::wobbin::Wobbin& game)
{
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            const int t = game.board()[std::size_t(r * 6 + c)]->type();
            for (int k = 0; k < 6; ++k)
                if (game.would_chain({k, r}, t, 1) || game.would_chain({c, k}, t, 0))
                    return false;
        }
    return true;
}

TEST_F(ChainBoard, StuckTestAgreesWithTheRuleOnRandomBoards)
{
    start();
    std::mt19937 random(5);
    int stuck = 0, movable = 0;
    for (int board = 0; board < 400; ++board) {
        // The stuck base board with up to three cells changed.
        std::vector<int> types = chain_testing::base_board();
        for (int k = 0; k < board % 4; ++k)
            types[std::size_t(random() % 36)] = int(random() % 5);
        game->set_board_for_testing(types);
        const bool expected = stuck_by_rule(*game);
        ASSERT_EQ(game->is_stuck(), expected) << board;
        (expected ? stuck : movable) += 1;
    }
    EXPECT_GT(stuck, 20);
    EXPECT_GT(movable, 20);
}

TEST_F(ChainBoard, BoardsThatAlmostNeverAllowAMoveEndTheSearch)
{
    // Runs of ten on ten rows of two columns with five types: a random board
    // practically never has one to make.
    keys["board/@rows_cols"] = "10;2";
    keys["consume/@num"] = "10";
    try {
        start();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid mini-game settings: board of 10 x 2 with 5 types and runs of 10 "
                                   "never allows a move");
    }

    // A shuffle that finds nothing keeps the board and says so in the log.
    keys = chain_testing::default_keys();
    start_with(chain_testing::base_board());
    const std::vector<std::shared_ptr<nelvo::wobbin::WobbinElement>> before = game->board();
    game->settings()->consume_num = 7;
    testing_support::LogCapture log(dir.path() + "/log.txt");
    game->shuffle();
    EXPECT_EQ(game->board(), before);
    EXPECT_NE(log.text().find("no board with a move in 10000 tries"), std::string::npos);
}

TEST_F(ChainBoard, MissingRestImageOfTheFirstElementIsAnError)
{
    nelvo::srand(0);  // (0, 0) is of type 3
    missing = {"t3_normal0"};
    try {
        start();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Could not load image: cells/t3_normal0");
    }
    // Another missing image only leaves its animation empty.
    missing = {"t3_hint", "t1_normal1"};
    nelvo::srand(0);
    EXPECT_NO_THROW(start());
    for (int i = 0; i < 100; ++i)
        frames();
    testing_support::RecordingImage target(800, 600, "screen");
    Vivra::Graphics g(&target);
    game->draw(&g);
    EXPECT_FALSE(target.calls.empty());
}

// The test plays as a player would: it finds a slide that completes a run,
// drags that row or column to the aligned position, releases, and waits
// until the board is idle, until the target is reached.
TEST_F(ChainBoard, ScriptedWinOnTheDemoBoard)
{
    nelvo::srand(7);
    start();
    const auto move = [&] {
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) {
                const int t = type_at(c, r);
                for (int c2 = 0; c2 < 6; ++c2)
                    if (c2 != c && game->would_chain({c2, r}, t, 1)) {
                        drag({c, r}, (c2 - c) * chain_testing::cel, 0);
                        return true;
                    }
                for (int r2 = 0; r2 < 6; ++r2)
                    if (r2 != r && game->would_chain({c, r2}, t, 0)) {
                        drag({c, r}, 0, (r2 - r) * chain_testing::cel);
                        return true;
                    }
            }
        return false;
    };
    int moves = 0;
    while (!game->is_complete() && moves < 40) {
        if (game->is_stuck()) {
            game->shuffle();
            continue;
        }
        const int before = game->consumed_count();
        ASSERT_TRUE(move());
        EXPECT_FALSE(game->match_preview().empty());
        release();
        settle();
        EXPECT_GE(game->consumed_count(), before + 3);
        EXPECT_FALSE(has_run(*game));
        ++moves;
    }
    EXPECT_TRUE(game->is_complete());
    EXPECT_GE(game->consumed_count(), 12);
    EXPECT_GE(events, moves);
}

} // namespace

} // namespace wobbin_board_test
