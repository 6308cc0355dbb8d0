// Turning one element, with and without 3D acceleration: the queue of
// quarter turns, the clicks that are ignored, the sound and the pipe event of
// each turn, the strips' timing and the lift.
#include "pipe/directions.h"

#include "tests/pipe/pipe_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace pipe_element_test {

namespace {

using nelvo::pipe::PipeElement;
using pipe_testing::Cell;
using pipe_testing::Driver;

// An end pointing right, a turnable straight, an end pointing up: never
// solved, so the driver passes every click on.
std::string straight_board()
{
    // The right-hand end opens upward, off this one-row board, so whichever way the middle
    // straight stands, cell 0;0 cannot be joined to cell 0;2.
    return pipe_testing::board({{{"E", 1}, {"I", std::nullopt}, {"E", 0}}}, {{"0;0", "0;2"}});
}

// A Cell holds x before y: column 1, row 0, which the pair texts and the cell node names would
// write as row 0, column 1.
const Cell middle{1, 0};

// The bool parameter is the display's acceleration. The same numbers are expected for both values,
// so turns, queue, sounds and events must not depend on how the element is drawn.
class PipeElementTurns : public ::testing::TestWithParam<bool> {
protected:
    PipeElementTurns() : driver(straight_board(), GetParam())
    {
        // Gives every test a known start, because the sequences expected below, such as 0, 1, 2,
        // 3, 0, are counted from it.
        driver.at(middle)->set_orientation(0);
    }
    Driver driver;
};

TEST_P(PipeElementTurns, ThreeMoreClicksDuringATurnGiveFourQuarterTurnsAndAFourthIsIgnored)
{
    driver.left_click(middle);
    // Clicks made while the element is still lifting are ignored, so the queue can be tested only
    // once the turning state is reached. The limit of 100 frames (5 s) lets a turn that never
    // starts fail at the assertion instead of looping forever.
    for (int i = 0; i < 100 && driver.at(middle)->state() != PipeElement::state_turning; ++i)
        driver.frames(1);
    ASSERT_EQ(driver.at(middle)->state(), PipeElement::state_turning);
    // The click that started the turn is already running, so three of these four fill the queue
    // and the last is dropped: 1 + 3 quarter turns bring the orientation back to 0.
    for (int i = 0; i < 4; ++i)
        driver.left_click(middle);
    EXPECT_EQ(driver.at(middle)->queued_turns(), 3);
    // One orientation per strip (0, 1, 2, 3), then the fourth quarter on
    // setting down.
    EXPECT_EQ(driver.until_idle(middle), (std::vector<int>{0, 1, 2, 3, 0}));
    // One turn: one sound, one event.
    EXPECT_EQ(driver.sounds.take_played(), std::vector<std::string>{"data\\\\sound\\\\game\\\\pipe\\\\rotation"});
    // Queued quarter turns run within the same lift, so the event is sent once for the four of
    // them and not once for each.
    EXPECT_EQ(driver.actions, std::vector<int>{18});
}

TEST_P(PipeElementTurns, TheOtherButtonCancelsTheQueuedTurnsButNotTheRunningOne)
{
    driver.left_click(middle);
    for (int i = 0; i < 100 && driver.at(middle)->state() != PipeElement::state_turning; ++i)
        driver.frames(1);
    driver.left_click(middle);
    driver.left_click(middle);
    EXPECT_EQ(driver.at(middle)->queued_turns(), 2);
    // While a forward turn runs, the other button queues nothing backward. It only empties the
    // queue, here from 2 to 0, and the running quarter still finishes at orientation 1.
    driver.right_click(middle);
    EXPECT_EQ(driver.at(middle)->queued_turns(), 0);
    EXPECT_EQ(driver.until_idle(middle), (std::vector<int>{0, 1}));
    EXPECT_EQ(driver.actions, std::vector<int>{18});

    // The next click is a new turn, the other way: the orientation falls at
    // its start.
    driver.right_click(middle);
    // The leading 1 is read before any frame has passed, so the click alone does not change the
    // orientation; it falls to 0 in a later step.
    EXPECT_EQ(driver.until_idle(middle), (std::vector<int>{1, 0}));
    // The list is not cleared between turns, so the second 18 belongs to the backward turn.
    EXPECT_EQ(driver.actions, (std::vector<int>{18, 18}));
}

TEST_P(PipeElementTurns, AFixedElementMakesNoTurnNoSoundAndNoEvent)
{
    driver.left_click({0, 0});
    driver.right_click({2, 0});
    // A few frames pass before the checks, so that a sound or event sent from a step rather than
    // from the click itself would show as well.
    driver.frames(3);
    EXPECT_TRUE(driver.at({0, 0})->is_idle());
    EXPECT_TRUE(driver.at({2, 0})->is_idle());
    EXPECT_EQ(driver.at({0, 0})->orientation(), 1);
    // A direct call is refused too, and the false result tells the caller so: the rule lies in the
    // element and not just in the click handling.
    EXPECT_FALSE(driver.at({0, 0})->rotate(0));
    EXPECT_TRUE(driver.sounds.take_played().empty());
    EXPECT_TRUE(driver.actions.empty());
}

TEST_P(PipeElementTurns, ClicksOffTheBoardDoNothing)
{
    // Each point lies one pixel beyond an edge of the board, which spans 3 × 20 by 20 pixels from
    // (100, 50): left, above, right (100 + 60 = 160) and below (50 + 20 = 70).
    for (nelvo::math::Point2<int> p : {nelvo::math::Point2<int>{99, 55}, {100, 49}, {160, 55}, {110, 70}}) {
        driver.mouse = p;
        EXPECT_EQ(driver.game.element_under_cursor(), nullptr) << p.x << "," << p.y;
        // Pressed on the game directly, since left_click would first move the mouse to a cell's
        // centre.
        driver.game.on_select_press();
    }
    // The board's corners belong to their cells.
    driver.mouse = {100, 50};
    EXPECT_EQ(driver.game.element_under_cursor(), driver.at({0, 0}));
    // The last pixel inside is 100 + 60 − 1 across and 50 + 20 − 1 down; the right and bottom
    // edges themselves are already outside.
    driver.mouse = {159, 69};
    EXPECT_EQ(driver.game.element_under_cursor(), driver.at({2, 0}));
    EXPECT_TRUE(driver.at(middle)->is_idle());
    EXPECT_TRUE(driver.actions.empty());
}

TEST_P(PipeElementTurns, TheHandShowsOverAnIdleTurnableElementOnly)
{
    driver.point_at(middle);
    driver.frames(1);
    EXPECT_EQ(driver.game.cursor_request(), 1);
    driver.point_at({0, 0});
    driver.frames(1);
    EXPECT_EQ(driver.game.cursor_request(), 0);
    // The mouse goes back over the turnable element, but the click has started a turn, so it is no
    // longer idle and the hand must stay away.
    driver.left_click(middle);
    driver.frames(1);
    EXPECT_EQ(driver.game.cursor_request(), 0);
}

INSTANTIATE_TEST_SUITE_P(Display, PipeElementTurns, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The suffix replaces the index 0 or 1 that gtest would otherwise put
                             // in the test names, so a failure tells which display it came from.
                             return info.param ? "Accelerated" : "Software";
                         });

TEST(PipeElementLift, WithAccelerationTheElementRisesTurnsAndSetsDown)
{
    Driver driver(straight_board(), true);
    ASSERT_TRUE(driver.display.accelerated());
    const auto element = driver.at(middle);
    element->set_orientation(0);
    // Lift ratio √(25 × 25 / (20 × 20)).
    EXPECT_FLOAT_EQ(element->lift_ratio(), 1.25f);
    driver.left_click(middle);
    EXPECT_EQ(element->state(), PipeElement::state_lifting);
    // The lift starts at 1 / 1.25 = 0.8, where the 25 pixel raised picture is drawn 20 pixels
    // wide, just the size of the cell, so nothing jumps when it replaces the lowered one.
    EXPECT_FLOAT_EQ(element->scale(), 0.8f);
    // (1 − 0.8) / 0.1 s × 0.05 s.
    driver.frames(1);
    EXPECT_EQ(element->state(), PipeElement::state_lifting);
    EXPECT_NEAR(element->scale(), 0.9f, 1e-5);
    EXPECT_NEAR(element->lift_spot().scale(), 0.9f, 1e-5);

    // Clicks while lifting are ignored.
    driver.left_click(middle);
    driver.right_click(middle);
    EXPECT_FALSE(element->rotate(0));
    EXPECT_EQ(element->queued_turns(), 0);
    // The ignored right click must not reverse the turn that the left click has already begun.
    EXPECT_EQ(element->turn_direction(), 0);

    for (int i = 0; i < 100 && element->state() != PipeElement::state_setting_down; ++i)
        driver.frames(1);
    ASSERT_EQ(element->state(), PipeElement::state_setting_down);
    // The turn is over but its new orientation is not yet in place; it is taken on at the end of
    // setting down, which is why 1 appears only after the frames below.
    EXPECT_EQ(element->orientation(), 0);
    driver.left_click(middle);
    EXPECT_FALSE(element->rotate(1));
    // Ten frames are 0.5 s against a set-down time of 0.1 s. Had the click or the rotate call just
    // above been accepted, the element would not rest at 1 with a single event.
    driver.frames(10);
    EXPECT_TRUE(element->is_idle());
    EXPECT_EQ(element->orientation(), 1);
    EXPECT_EQ(driver.actions, std::vector<int>{18});
}

TEST(PipeElementLift, WithoutAccelerationATurnShowsOnlyItsStrip)
{
    Driver driver(straight_board(), false);
    const auto element = driver.at(middle);
    element->set_orientation(0);
    driver.left_click(middle);
    // The state is noted before the first frame, because without acceleration one step already
    // takes the element from lifting to turning. Setting down is never seen at the end of a step.
    std::vector<int> states{element->state()};
    for (int i = 0; i < 100 && !(i > 0 && element->is_idle()); ++i) {
        driver.frames(1);
        if (element->state() != states.back())
            states.push_back(element->state());
    }
    EXPECT_EQ(states, (std::vector<int>{PipeElement::state_lifting, PipeElement::state_turning,
                                        PipeElement::state_idle}));
    EXPECT_EQ(element->orientation(), 1);
}

TEST(PipeElementStrips, ABackwardTurnStartsItsStripAtOneSecond)
{
    // B's strip lasts 2 s over 4 cells: 1.0 s is the third cell.
    Driver driver(pipe_testing::board({{{"E", 1}, {"B", std::nullopt}, {"E", 0}}}, {{"0;0", "0;2"}}), false);
    const auto element = driver.at(middle);
    element->set_orientation(1);
    driver.right_click(middle);
    driver.frames(1);
    ASSERT_EQ(element->state(), PipeElement::state_turning);
    EXPECT_EQ(element->orientation(), 0);
    EXPECT_TRUE(element->turn_spot(0).is_playing());
    // Each of the four cells shows for 0.5 s, so 1.0 s is index 2. The strip belongs to
    // orientation 0, since a backward turn lowers the orientation first and then plays the strip
    // of the new one.
    EXPECT_EQ(element->turn_spot(0).current_frame(), 2);
    // Forward, the strip of the present orientation starts at its first cell.
    Driver forward(pipe_testing::board({{{"E", 1}, {"B", std::nullopt}, {"E", 0}}}, {{"0;0", "0;2"}}), false);
    forward.at(middle)->set_orientation(1);
    forward.left_click(middle);
    forward.frames(1);
    EXPECT_EQ(forward.at(middle)->turn_spot(1).current_frame(), 0);
}

TEST(PipeElementStrips, TheSpotsSitOnTheCellAndTheLiftOnItsCentre)
{
    Driver driver(straight_board(), false);
    const auto element = driver.at(middle);
    // 30 × 30 strip cells over a 20 × 20 cell at (120, 50): 5 pixels out.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(element->turn_spot(k).position(), (nelvo::math::Point2<int>(115, 45)));
    EXPECT_FLOAT_EQ(element->center().x, 130.0f);
    EXPECT_FLOAT_EQ(element->center().y, 60.0f);
    // The 25 × 25 raised picture is centred on (130, 60): 130 − 12.5 = 117.5 and 60 − 12.5 = 47.5.
    // The half pixels are why the float position is compared.
    EXPECT_FLOAT_EQ(element->lift_spot().position_f().x, 117.5f);
    EXPECT_FLOAT_EQ(element->lift_spot().position_f().y, 47.5f);
    EXPECT_TRUE(element->lift_spot().is_playing());
}

TEST(PipeElementSides, EndsOpeningsAndExitsTurnWithTheElement)
{
    // A situation fixes each cell's orientation, so the sides can be worked out: a side in the
    // type's text plus the situation, modulo 4. No clicks are made, so no pairs are needed.
    Driver driver(pipe_testing::board({{{"L", 1}, {"S", 2}, {"X", 3}}}, {}), false);
    const auto corner = driver.at({0, 0});
    const auto source = driver.at({1, 0});
    const auto cross = driver.at({2, 0});
    // The corner "UR" turned once joins right and down.
    EXPECT_EQ(corner->exits(1), std::vector<int>{2});
    EXPECT_EQ(corner->exits(2), std::vector<int>{1});
    EXPECT_TRUE(corner->exits(0).empty());
    EXPECT_TRUE(corner->has_opening(2));
    EXPECT_FALSE(corner->has_opening(3));
    EXPECT_FALSE(corner->has_end(1));
    // "R" with "UD" turned twice: its end on the left, a straight across.
    EXPECT_TRUE(source->has_end(3));
    EXPECT_FALSE(source->has_end(1));
    EXPECT_TRUE(source->has_opening(0));
    EXPECT_EQ(source->exits(0), std::vector<int>{2});
    // An end is a side of the element but leads nowhere: "R" is 1, and 1 + 2 = 3 is reported by
    // has_end while its exits stay empty.
    EXPECT_TRUE(source->exits(3).empty());
    // The cross passes straight through, never round the corner.
    EXPECT_EQ(cross->exits(3), std::vector<int>{1});
    EXPECT_EQ(cross->exits(0), std::vector<int>{2});
}

TEST(PipeDirections, TurnOppositeAndNeighbour)
{
    using nelvo::pipe::direction_add;
    EXPECT_EQ(direction_add(3, 1), 0);
    EXPECT_EQ(direction_add(0, -1), 3);
    // The sum is wrapped into 0 to 3 even from far below zero: 1 − 6 = −5, and −5 + 8 = 3. A bare
    // % would give −1 here.
    EXPECT_EQ(direction_add(1, -6), 3);
    EXPECT_EQ(direction_add(2, 9), 3);
    EXPECT_EQ(nelvo::pipe::opposite(0), 2);
    EXPECT_EQ(nelvo::pipe::opposite(1), 3);
    EXPECT_EQ(nelvo::pipe::opposite(2), 0);
    EXPECT_EQ(nelvo::pipe::opposite(3), 1);
    // Row numbers grow downward, so going up from row 7 gives row 6.
    EXPECT_EQ(nelvo::pipe::neighbour({4, 7}, 0), (Cell{4, 6}));
    EXPECT_EQ(nelvo::pipe::neighbour({4, 7}, 1), (Cell{5, 7}));
    EXPECT_EQ(nelvo::pipe::neighbour({4, 7}, 2), (Cell{4, 8}));
    EXPECT_EQ(nelvo::pipe::neighbour({4, 7}, 3), (Cell{3, 7}));
}

} // namespace

} // namespace pipe_element_test
