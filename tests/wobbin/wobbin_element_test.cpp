// Elements and lines of the chain game: the rest, fidget, highlight and hint
// animations, the copies a dragged line draws across the wrap, and a line's
// slide to an aligned position.
#include "wobbin/chain_fixture.h"

#include "engine/graphics/Graphics.h"

namespace wobbin_element_test {

namespace {

using chain_testing::ChainGame;
using nelvo::math::Point2;
using nelvo::wobbin::WobbinElement;
using nelvo::wobbin::WobbinLine;

using ChainElement = ChainGame;

// The blits of the calls that drew an image whose name holds part.
std::vector<std::string> drawn(const std::vector<std::string>& calls, const std::string& part)
{
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.find(" " + part) != std::string::npos)
            found.push_back(call);
    return found;
}

TEST_F(ChainElement, LoadsEachImageOnceAsAStripOfItsRowsOfFrames)
{
    start_with(chain_testing::base_board());
    EXPECT_EQ(loads["t0_normal0"], 1);
    EXPECT_EQ(loads["t4_hint"], 1);
    const WobbinElement& element = *game->board()[0];
    EXPECT_EQ(element.cel_size(), (nelvo::math::Dimensions2<int>{48, 48}));
    EXPECT_EQ(game->cell_size(), (nelvo::math::Dimensions2<int>{48, 48}));
    EXPECT_EQ(element.animation(nelvo::wobbin::state_normal1).frame_count(), 4);
    EXPECT_TRUE(element.animation(nelvo::wobbin::state_normal0).is_playing());
    EXPECT_EQ(element.state(), nelvo::wobbin::state_normal0);
}

TEST_F(ChainElement, IdleTimerRunsDownOnlyAtRest)
{
    start_with(chain_testing::base_board());
    WobbinElement& element = *game->board()[0];
    const float wait = element.idle_timer();
    element.update(0.1f);
    EXPECT_FLOAT_EQ(element.idle_timer(), wait - 0.1f);
    element.set_active(true);
    element.update(0.1f);
    EXPECT_EQ(element.state(), nelvo::wobbin::state_active);
    element.update(0.1f);
    EXPECT_FLOAT_EQ(element.idle_timer(), wait - 0.1f);
}

TEST_F(ChainElement, FidgetWaitsForTheEndOfTheRestCycle)
{
    start_with(chain_testing::base_board());
    // The rest animation: four frames of 100 ms; the timer runs out at once.
    WobbinElement element(game.get(), Point2<int>{0, 0}, 1, 0.05f);
    element.update(0.15f);
    element.update(0.15f);
    EXPECT_EQ(element.state(), nelvo::wobbin::state_normal0);
    EXPECT_EQ(count(sounds.take_played(), "normal1"), 0);
    element.update(0.15f);
    EXPECT_EQ(element.state(), nelvo::wobbin::state_normal1);
    EXPECT_EQ(count(sounds.take_played(), "normal1"), 1);
    // The fidget plays once, then a new wait is drawn.
    for (int i = 0; i < 3; ++i)
        element.update(0.15f);
    EXPECT_EQ(element.state(), nelvo::wobbin::state_normal0);
    EXPECT_GE(element.idle_timer(), 2.0f);
}

TEST_F(ChainElement, HighlightDoesNotWaitForTheFidgetAndHintHidesIt)
{
    start_with(chain_testing::base_board());
    WobbinElement element(game.get(), Point2<int>{0, 0}, 2, 0.0f);
    for (int i = 0; i < 3; ++i)
        element.update(0.15f);
    ASSERT_EQ(element.state(), nelvo::wobbin::state_normal1);

    // In normal1 the rest animation draws under the fidget, additively; with
    // the hint flag the hint overlay takes the fidget's place. The hint's cel
    // is 8 pixels wider: it is centred on the rest cel.
    testing_support::RecordingImage target(800, 600, "screen");
    Vivra::Graphics g(&target);
    element.draw(&g);
    EXPECT_EQ(drawn(target.calls, "t2_normal0").size(), 1u);
    ASSERT_EQ(drawn(target.calls, "t2_normal1").size(), 1u);
    EXPECT_NE(drawn(target.calls, "t2_normal1")[0].find(" m1"), std::string::npos);
    target.calls.clear();
    element.set_hint(true);
    element.update(0.01f);
    element.draw(&g);
    EXPECT_EQ(drawn(target.calls, "t2_normal1").size(), 0u);
    ASSERT_EQ(drawn(target.calls, "t2_normal0").size(), 1u);
    ASSERT_EQ(drawn(target.calls, "t2_hint").size(), 1u);
    EXPECT_NE(drawn(target.calls, "t2_normal0")[0].find(" m0"), std::string::npos);
    EXPECT_NE(drawn(target.calls, "t2_hint")[0].find("@96,50"), std::string::npos);
    EXPECT_NE(drawn(target.calls, "t2_hint")[0].find(" m1"), std::string::npos);
    EXPECT_EQ(g.GetDrawMode(), 0);

    sounds.take_played();
    element.set_active(true);
    element.update(0.01f);
    EXPECT_EQ(element.state(), nelvo::wobbin::state_active);
    EXPECT_EQ(count(sounds.take_played(), "wobbin\\\\active"), 1);
    element.set_active(false);
    element.update(0.01f);
    EXPECT_EQ(element.state(), nelvo::wobbin::state_normal0);
}

TEST_F(ChainElement, DraggedRowShowsAgainAcrossTheWrap)
{
    start_with(chain_testing::base_board());
    // Element 0 of row 0 ends 10 pixels left of the board (x1 = 100).
    drag({0, 0}, -10, 0);
    ASSERT_EQ(game->lines().size(), 1u);
    EXPECT_FLOAT_EQ(game->lines().front()->offset, 90.0f);
    testing_support::RecordingImage target(800, 600, "screen");
    Vivra::Graphics g(&target);
    game->draw(&g);
    // Row 0 holds type 0 at its ends. Element 0 shows once at 90 and once a
    // board width (288) further, 10 pixels left of x2 = 388, each clipped to
    // the board; element 5, 10 pixels short of the right edge, has no copy.
    std::vector<std::string> row;
    for (const std::string& call : drawn(target.calls, "t0_normal0"))
        if (call.find(",50 ") != std::string::npos)
            row.push_back(call.substr(0, call.find(" #")));
    EXPECT_EQ(row, (std::vector<std::string>{"Blit t0_normal0 @100,50 (10,0,38,48)",
                                             "Blit t0_normal0 @378,50 (0,0,10,48)",
                                             "Blit t0_normal0 @330,50 (0,0,48,48)"}));
    EXPECT_EQ(g.clipRect.x, 0);
    EXPECT_EQ(g.clipRect.width, 800);
}

TEST_F(ChainElement, LineSentToItsOwnPlaceArrivesOnTheNextAdvance)
{
    start();
    WobbinLine line(game.get(), false);
    line.orientation = 1;
    line.index = 3;
    line.offset = float(chain_testing::board_y + 2 * chain_testing::cel);
    line.send_to(2);
    EXPECT_TRUE(line.moving);
    EXPECT_EQ(line.start_cell(), (Point2<int>{3, 2}));
    EXPECT_EQ(line.start_coordinate(), 146);
    EXPECT_TRUE(line.advance(0.033f));
    EXPECT_EQ(line.offset, 146.0f);

    // From one cell above, it slides down and stops exactly there.
    line.offset = 98.0f;
    line.send_to(2);
    int frames = 0;
    while (!line.advance(0.033f) && frames < 100) {
        EXPECT_LT(line.offset, 146.0f);
        ++frames;
    }
    EXPECT_GT(frames, 0);
    EXPECT_EQ(line.offset, 146.0f);
    EXPECT_EQ(line.element_position(1), (Point2<float>{100.0f + 3 * 48, 146.0f + 48}));
}

} // namespace

} // namespace wobbin_element_test
