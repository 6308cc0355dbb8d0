// The chain game's rules, driven through the mini-game contract as the
// screen drives it: catching and dragging a line, the match preview, the
// release, the run check, the fall and refill, the hint.
#include "wobbin/chain_fixture.h"

namespace wobbin_rules_test {

namespace {

using chain_testing::ChainGame;
using nelvo::math::Point2;
using nelvo::wobbin::state_disappear;

using ChainRules = ChainGame;

TEST_F(ChainRules, PressIsTakenOnlyOnTheIdleBoard)
{
    start_with(chain_testing::one_move_board());
    // Off the board: left of it, and on its right edge (excluded).
    for (Point2<int> off : {Point2<int>{99, 60}, Point2<int>{388, 60}, Point2<int>{150, 338}}) {
        mouse = off;
        game->on_select_press();
        EXPECT_FALSE(game->is_catching());
    }
    // While a line slides back.
    drag({0, 0}, 20, 0);
    release();
    ASSERT_EQ(game->lines().size(), 1u);
    sounds.take_played();
    mouse = centre_of({3, 3});
    game->on_select_press();
    EXPECT_FALSE(game->is_catching());
    settle();
    // While elements disappear.
    drag({0, 0}, 96, 0);
    release();
    while (!game->is_disappearing())
        frames();
    sounds.take_played();
    game->on_select_press();
    EXPECT_FALSE(game->is_catching());
    EXPECT_TRUE(sounds.take_played().empty());
    // Idle again: caught, with the catch sound.
    settle();
    sounds.take_played();
    game->on_select_press();
    EXPECT_TRUE(game->is_catching());
    EXPECT_EQ(count(sounds.take_played(), "user_catch_line"), 1);
}

TEST_F(ChainRules, DragDirectionTakesTheRowOnATie)
{
    start_with(chain_testing::base_board());
    mouse = centre_of({2, 3});
    game->on_select_press();
    frames();
    EXPECT_TRUE(game->lines().empty()) << "no move, no line";
    EXPECT_EQ(game->cursor_request(), 2);
    mouse = {mouse.x + 4, mouse.y - 4};
    frames();
    ASSERT_EQ(game->lines().size(), 1u);
    const auto& line = *game->lines().front();
    EXPECT_EQ(line.orientation, 0);
    EXPECT_EQ(line.index, 3);
    EXPECT_TRUE(line.dragged);
    ASSERT_EQ(line.elements.size(), 6u);
    EXPECT_EQ(line.elements[4]->type(), (4 + 6) % 5);
    EXPECT_EQ(line.elements[4]->mode(), 1);
    EXPECT_EQ(game->board()[3 * 6 + 4], nullptr);
    // It follows the cursor along its own axis only.
    EXPECT_FLOAT_EQ(line.offset, 104.0f);
    mouse = {mouse.x + 10, mouse.y + 30};
    frames();
    EXPECT_FLOAT_EQ(line.offset, 114.0f);
}

// With dist_start 15 and dist_finish 25, 20 pixels from the aligned position
// of a run: no preview when coming from farther, a kept one when coming from
// nearer; the release follows the preview.
TEST_F(ChainRules, PreviewAppearsWithinDistStartAndStaysWithinDistFinish)
{
    start_with(chain_testing::one_move_board());
    drag({0, 0}, 70, 0);      // 26 short of two cells (96)
    mouse.x += 6;             // 20 short
    frames();
    EXPECT_TRUE(game->match_preview().empty());
    EXPECT_FALSE(game->board()[1 * 6 + 2]->is_active());
    sounds.take_played();
    release();
    EXPECT_EQ(count(sounds.take_played(), "user_release_line"), 1);
    settle();
    EXPECT_EQ(game->consumed_count(), 0);
    EXPECT_EQ(type_at(0, 0), 0) << "back in its own place";
    EXPECT_EQ(count(sounds.take_played(), "line_attaching"), 1);

    drag({0, 0}, 96, 0);
    const nelvo::wobbin::WobbinMatch shown = game->match_preview();
    EXPECT_EQ(shown.cells, (std::vector<Point2<int>>{{2, 1}, {2, 2}}));
    EXPECT_EQ(shown.indices, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(shown.start_index, 2);
    frames();
    EXPECT_EQ(game->board()[1 * 6 + 2]->state(), nelvo::wobbin::state_active);
    EXPECT_EQ(game->lines().front()->elements[0]->state(), nelvo::wobbin::state_active);
    mouse.x -= 20;
    frames();
    EXPECT_EQ(game->match_preview().cells, shown.cells);
    release();
    land();
    EXPECT_TRUE(game->is_disappearing());
    EXPECT_EQ(game->board()[0 * 6 + 2]->state(), state_disappear);
    EXPECT_EQ(game->board()[2 * 6 + 2]->state(), state_disappear);
    EXPECT_EQ(game->board()[0 * 6 + 1]->state(), nelvo::wobbin::state_normal0);
    const std::vector<std::string> played = sounds.take_played();
    EXPECT_EQ(count(played, "elements_disappearing"), 1);
    EXPECT_EQ(count(played, "line_attaching"), 0) << "the run's sound, not the arrival's";
    settle();
    EXPECT_EQ(game->consumed_count(), 3);
    EXPECT_EQ(events, 1);
}

TEST_F(ChainRules, RowDraggedPastTheBoardWidthWraps)
{
    start_with(chain_testing::one_move_board());
    drag({0, 0}, 288 + 96 + 5, 0);
    EXPECT_EQ(game->match_preview().start_index, 2);
    EXPECT_EQ(game->match_preview().cells.size(), 2u);
    // The row's first element lies past the right edge; the release brings
    // it into the board's span before the slide.
    release();
    ASSERT_EQ(game->lines().size(), 1u);
    EXPECT_FLOAT_EQ(game->lines().front()->offset, 100.0f + 96 + 5);
    settle();
    EXPECT_EQ(game->consumed_count(), 3);
}

TEST_F(ChainRules, ReleaseWithoutPreviewSlidesBackWithoutRunCheck)
{
    start_with(chain_testing::base_board());
    drag({1, 4}, 0, -30);
    release();
    ASSERT_EQ(game->lines().size(), 1u);
    EXPECT_EQ(game->lines().front()->start_index, 0);
    EXPECT_EQ(count(sounds.take_played(), "user_release_line"), 1);
    settle();
    const std::vector<int> expected = chain_testing::base_board();
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(game->board()[std::size_t(i)]->type(), expected[std::size_t(i)]);
    const std::vector<std::string> played = sounds.take_played();
    EXPECT_EQ(count(played, "line_attaching"), 1);
    EXPECT_EQ(count(played, "elements_disappearing"), 0);
}

// Column 0 dragged one cell down completes runs in rows 2 and 5. Each column
// of the runs then gets two falling lines; only the upper carries new
// elements. The fall completes another run, which disappears without an
// arrival sound.
TEST_F(ChainRules, TwoRunsInAColumnMakeTwoFallingLines)
{
    start_with(chain_testing::two_runs_board());
    drag({0, 1}, 0, 48);
    EXPECT_EQ(game->match_preview().indices, (std::vector<std::int32_t>{1, 4}));
    release();
    land();
    ASSERT_TRUE(game->is_disappearing());
    int gone = 0;
    for (const auto& element : game->board())
        gone += element->state() == state_disappear;
    EXPECT_EQ(gone, 6);
    while (game->is_disappearing())
        frames();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(game->consumed_count(), 6);
    std::vector<const nelvo::wobbin::WobbinLine*> column0;
    for (const auto& line : game->lines())
        if (line->index == 0)
            column0.push_back(line.get());
    ASSERT_EQ(game->lines().size(), 6u);
    ASSERT_EQ(column0.size(), 2u);
    // The lower: rows 3 and 4 (types 4 and 1 after the drag) onto rows 4, 5.
    EXPECT_EQ(column0[0]->elements.size(), 2u);
    EXPECT_EQ(column0[0]->elements[0]->type(), 4);
    EXPECT_EQ(column0[0]->start_index, 4);
    EXPECT_FLOAT_EQ(column0[0]->offset, 50.0f + 3 * 48);
    // The upper: two new elements above rows 0 and 1, onto rows 0 to 3.
    EXPECT_EQ(column0[1]->elements.size(), 4u);
    EXPECT_EQ(column0[1]->start_index, 0);
    EXPECT_FLOAT_EQ(column0[1]->offset, 50.0f - 2 * 48);
    EXPECT_EQ(column0[1]->elements[2]->type(), 0);
    EXPECT_EQ(column0[1]->elements[3]->type(), 3);
    sounds.take_played();
    land();
    // Row 5 now holds 0 0 0 at columns 2 to 4, made by the fall.
    EXPECT_EQ(type_at(2, 5), 0);
    const std::vector<std::string> played = sounds.take_played();
    EXPECT_EQ(count(played, "line_falled"), 0);
    EXPECT_EQ(count(played, "elements_disappearing"), 1);
    EXPECT_TRUE(game->is_disappearing());
    settle();
    EXPECT_GE(game->consumed_count(), 9);
    EXPECT_GE(events, 2);
}

TEST_F(ChainRules, HintAfterThirtySecondsOfPlayUntilTheNextRemoval)
{
    start_with(chain_testing::one_move_board());
    frames(int(29.9f / chain_testing::frame));
    EXPECT_EQ(game->hint_size(), 0u);
    // Paused time does not count.
    game->pause();
    frames(100);
    game->resume();
    EXPECT_EQ(game->hint_size(), 0u);
    frames(10);
    // The only move: (0, 0) slid into column 2 beside (2, 1) and (2, 2).
    ASSERT_EQ(game->hint_size(), 3u);
    EXPECT_TRUE(game->board()[0]->hint());
    EXPECT_TRUE(game->board()[1 * 6 + 2]->hint());
    EXPECT_TRUE(game->board()[2 * 6 + 2]->hint());
    drag({0, 0}, 96, 0);
    release();
    while (game->consumed_count() == 0)
        frames();
    EXPECT_EQ(game->hint_size(), 0u);
    for (const auto& element : game->board())
        EXPECT_TRUE(!element || !element->hint());
}

TEST_F(ChainRules, CompleteAtTheTargetCountedUnsigned)
{
    keys["@num_consume_for_complete"] = "3";
    start_with(chain_testing::one_move_board());
    EXPECT_FALSE(game->is_complete());
    drag({0, 0}, 96, 0);
    release();
    settle();
    EXPECT_TRUE(game->is_complete());
    keys["@num_consume_for_complete"] = "0";
    EXPECT_TRUE(start().is_complete());
    keys["@num_consume_for_complete"] = "-1";
    EXPECT_FALSE(start().is_complete());
}

} // namespace

} // namespace wobbin_rules_test
