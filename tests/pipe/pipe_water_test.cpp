// Where the water flows: completion and the cells it reaches on tiny boards,
// moving elements holding it, the lighting of reached elements, the shuffle
// of a board that starts solved, and one drawn frame.
#include "tests/pipe/pipe_fixture.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/crt_random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace pipe_water_test {

namespace {

using pipe_testing::Cell;
using pipe_testing::CellText;
using pipe_testing::Driver;

// Each board is laid out, given its pairs and asked for its result with no frame stepped by the
// test, so completion and reach must be known as soon as the board exists.
TEST(PipeWater, CompletionAndReachOnTinyBoards)
{
    struct Case {
        const char* name;
        std::vector<std::vector<CellText>> rows;
        std::vector<std::pair<std::string, std::string>> pairs;
        bool complete;
        // Cells the water enters. The first cell of a pair is the source and counts as reached
        // only when a loop flows back into it, so most cases list it under dry.
        std::vector<Cell> reached;
        std::vector<Cell> dry;
    };
    // Reaching the second cell is not enough for completion: both loop cases reach {1, 0}, the
    // cell named "0;1", and still expect false. One unsolved pair spoils the whole board, and a
    // board with no pairs counts as complete. In "cross" the water goes straight through the X and
    // leaves {1, 1} below it dry.
    const Case cases[] = {
        {"straight", {{{"E", 1}, {"I", 1}, {"E", 3}}}, {{"0;0", "0;2"}}, true, {{1, 0}, {2, 0}}, {{0, 0}}},
        {"blocked", {{{"E", 1}, {"I", 0}, {"E", 3}}}, {{"0;0", "0;2"}}, false, {}, {{0, 0}, {1, 0}, {2, 0}}},
        {"target end facing away", {{{"E", 1}, {"I", 1}, {"E", 1}}}, {{"0;0", "0;2"}}, false, {{1, 0}}, {{2, 0}}},
        {"corner", {{{"E", 1}, {"L", 2}}, {{"I", 0}, {"E", 0}}}, {{"0;0", "1;1"}}, true, {{1, 0}, {1, 1}}, {{0, 1}}},
        {"cross", {{{"E", 1}, {"X", 0}, {"E", 3}}, {{"I", 0}, {"I", 0}, {"I", 0}}}, {{"0;0", "0;2"}}, true,
         {{1, 0}, {2, 0}}, {{1, 1}, {0, 1}}},
        {"a loop back into a first cell that is open there",
         {{{"S", 0}, {"L", 2}}, {{"L", 0}, {"L", 3}}}, {{"0;0", "0;1"}}, false,
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}},
        {"a loop back into a first cell that is closed there",
         {{{"E", 1}, {"L", 2}}, {{"L", 0}, {"L", 3}}}, {{"0;0", "0;1"}}, false,
         {{1, 0}, {1, 1}, {0, 1}}, {{0, 0}}},
        {"two pairs, one unsolved", {{{"E", 1}, {"E", 3}}, {{"E", 1}, {"E", 0}}}, {{"0;0", "0;1"}, {"1;0", "1;1"}},
         false, {{1, 0}}, {{1, 1}}},
        {"no pairs", {{{"E", 1}, {"E", 3}}}, {}, true, {}, {{0, 0}, {1, 0}}},
        {"a second cell off the board is never reached", {{{"E", 1}, {"I", 1}, {"E", 3}}}, {{"0;0", "0;5"}},
         false, {{1, 0}, {2, 0}}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver driver(pipe_testing::board(c.rows, c.pairs), false);
        EXPECT_EQ(driver.game.is_complete(), c.complete);
        for (Cell cell : c.reached)
            EXPECT_TRUE(driver.game.is_reached(cell)) << cell.x << "," << cell.y;
        for (Cell cell : c.dry)
            EXPECT_FALSE(driver.game.is_reached(cell)) << cell.x << "," << cell.y;
    }
}

TEST(PipeWater, TargetsLightAtOnceAndOtherReachedElementsRiseOverTheActivationTime)
{
    Driver driver(pipe_testing::board({{{"E", 1}, {"I", 1}, {"E", 3}}, {{"I", 0}, {"I", 0}, {"I", 0}}},
                                      {{"0;0", "0;2"}}),
                  false);
    driver.frames(1);
    EXPECT_EQ(driver.at({2, 0})->activation_level(), 255.0f);
    // 0.05 s of 0.5 s.
    EXPECT_NEAR(driver.at({1, 0})->activation_level(), 25.5f, 1e-3);
    // The source is not a reached cell here, so it stays dark although the water starts from it.
    EXPECT_EQ(driver.at({0, 0})->activation_level(), 0.0f);
    EXPECT_EQ(driver.at({1, 1})->activation_level(), 0.0f);
    // Five frames in all make 0.25 s, half of the rise: 127.5.
    driver.frames(4);
    EXPECT_NEAR(driver.at({1, 0})->activation_level(), 127.5f, 1e-3);
    // Fifteen frames make 0.75 s, past the 0.5 s rise, so the level must stop at 255 and not run
    // on to 382.5.
    driver.frames(10);
    EXPECT_EQ(driver.at({1, 0})->activation_level(), 255.0f);
}

TEST(PipeWater, AMovingElementHoldsTheWaterAndShowsNoLight)
{
    for (bool accelerated : {false, true}) {
        // The middle is a reached cell that passes water on, and {0, 0} is the source itself;
        // moving either one must cut the flow.
        for (Cell turned : {Cell{1, 0}, Cell{0, 0}}) {
            SCOPED_TRACE(std::string(accelerated ? "accelerated, " : "software, ") +
                         (turned.x == 0 ? "the first cell" : "the middle"));
            // Cells given std::nullopt are turnable and start in a drawn orientation, so both are
            // set to 1 below to lay a known straight pipe.
            Driver driver(pipe_testing::board({{{"E", std::nullopt}, {"I", std::nullopt}, {"E", 3}}},
                                              {{"0;0", "0;2"}}),
                          accelerated);
            driver.at({0, 0})->set_orientation(1);
            driver.at({1, 0})->set_orientation(1);
            driver.frames(1);
            ASSERT_TRUE(driver.game.is_complete());
            // The light has to be on before the move, or the zero levels checked later would prove
            // nothing.
            ASSERT_GT(driver.at({1, 0})->activation_level(), 0.0f);

            // Four quarter turns bring it back where it was.
            ASSERT_TRUE(driver.at(turned)->rotate(0));
            // One request above and three here make four quarter turns. Each further request waits
            // until the element is in its turning state, so the element is kept moving from one
            // turn to the next.
            for (int i = 0; i < 3; ++i) {
                driver.frames(1);
                while (driver.at(turned)->state() != nelvo::pipe::PipeElement::state_turning)
                    driver.frames(1);
                driver.at(turned)->rotate(0);
            }
            // The orientation alone could join the ends again during the turns; the pipe must
            // still count as broken while the element moves, and {2, 0} behind it must be dry.
            EXPECT_FALSE(driver.game.is_complete());
            EXPECT_FALSE(driver.game.is_reached({2, 0}));
            // Levels change when a frame is stepped, so the lights are read after one more frame.
            driver.frames(1);
            EXPECT_EQ(driver.at(turned)->activation_level(), 0.0f);
            EXPECT_EQ(driver.at({2, 0})->activation_level(), 0.0f);
            // Once the element rests, the water flows again without any other call, and the
            // orientation is back at 1 after 1 + 4 quarter turns.
            driver.until_idle(turned);
            EXPECT_EQ(driver.at(turned)->orientation(), 1);
            EXPECT_TRUE(driver.game.is_complete());
        }
    }
}

// The generator's draws from seed 1: 41, 18467, 6334, 26500, …; draw 21 is
// 3 and draw 22 is 0 modulo 4, and draw 23 is 3902.
TEST(PipeShuffle, ABoardThatStartsSolvedIsDrawnAgainUpToTenTimes)
{
    // Orientations 1 and 3 solve it: 41 → 1 and 18467 → 3 are drawn again,
    // 6334 → 2 is kept.
    {
        // The last argument seeds the generator with 1, so the draws are the ones listed above.
        // Only the middle cell is turnable and uses them.
        Driver driver(pipe_testing::board({{{"E", 1}, {"I", std::nullopt}, {"E", 3}}}, {{"0;0", "0;2"}}), false, 1);
        EXPECT_EQ(driver.at({1, 0})->orientation(), 2);
        EXPECT_FALSE(driver.game.is_complete());
        // Getting the fourth number next proves that exactly three were used, one for each try.
        EXPECT_EQ(nelvo::rand(), 26500);
    }
    // Solved by fixed cells whatever the turnable ones show: one draw per
    // turnable cell, row by row, then ten more rounds; complete at once.
    {
        // The fixed top row joins the pair by itself, so no draw below can unsolve the board and
        // the limit on redraws is what ends the loop.
        Driver driver(pipe_testing::board({{{"E", 1}, {"I", 1}, {"E", 3}},
                                           {{"I", std::nullopt}, {"I", 0}, {"L", std::nullopt}}},
                                          {{"0;0", "0;2"}}),
                      false, 1);
        // Eleven rounds of two turnable cells use 22 draws, so the last round gives draw 21, which
        // is 3, to {0, 1} and draw 22, which is 0, to {2, 1}. The fixed cell between them takes no
        // draw and keeps its 0.
        EXPECT_EQ(driver.at({0, 1})->orientation(), 3);
        EXPECT_EQ(driver.at({2, 1})->orientation(), 0);
        EXPECT_EQ(driver.at({1, 1})->orientation(), 0);
        EXPECT_TRUE(driver.game.is_complete());
        // Draw 23 comes next, so the shuffle stopped after those 22.
        EXPECT_EQ(nelvo::rand(), 3902);
    }
}

// The turned drawing filters its picture: a channel may come out a few
// levels darker than the solid colour it was given.
::testing::AssertionResult drawn_as(std::uint32_t drawn, std::uint32_t expected)
{
    // Compares the four 8-bit channels one at a time, alpha included. A difference of 3 passes and
    // 4 fails: 0xFF against 0xFC is accepted, against 0xFB it is not.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((drawn >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 3)
            return ::testing::AssertionFailure() << std::hex << "drawn " << drawn << ", expected " << expected;
    return ::testing::AssertionSuccess();
}

TEST(PipeDrawing, IdleElementsOnTheirCellsLightOverReachedOnesAndMovingOnesOnTop)
{
    // Only {0, 1} is turnable; it is the element set turning in the second half.
    Driver driver(pipe_testing::board({{{"E", 1}, {"I", 1}, {"E", 3}}, {{"I", std::nullopt}, {"I", 0}, {"I", 0}}},
                                      {{"0;0", "0;2"}}),
                  false);
    driver.frames(1);
    Vivra::MemoryImage canvas;
    canvas.Allocate(300, 200);
    canvas.ClearPixels();
    // Pixels are stored row after row, 300 to a row, so (110, 60) is at 60 * 300 + 110 = 18110.
    auto pixel = [&](int x, int y) { return canvas.Pixels()[y * 300 + x]; };
    {
        Vivra::Graphics g(&canvas);
        driver.game.draw(&g);
    }
    // Cells of 20 × 20 from (100, 50); the down pictures cover their cells,
    // turned or not (a turned one may lose an edge row to the filter), and
    // nothing outside.
    for (Cell cell : {Cell{0, 0}, Cell{1, 0}, Cell{2, 0}, Cell{0, 1}, Cell{1, 1}, Cell{2, 1}}) {
        SCOPED_TRACE(std::to_string(cell.x) + "," + std::to_string(cell.y));
        // Cell {2, 1} has its corner at (140, 70).
        const int left = 100 + cell.x * 20, top = 50 + cell.y * 20;
        // Offsets 3 and 16 keep clear both of the edge rows the filter may eat and of the light in
        // the middle.
        EXPECT_TRUE(drawn_as(pixel(left + 3, top + 3), pipe_testing::down_colour));
        EXPECT_TRUE(drawn_as(pixel(left + 16, top + 16), pipe_testing::down_colour));
        // The 10 × 10 light sits on the centre of reached cells.
        const bool lit = cell.y == 0 && cell.x > 0;
        EXPECT_TRUE(drawn_as(pixel(left + 10, top + 10),
                             lit ? pipe_testing::activation_colour : pipe_testing::down_colour));
        // The light covers offsets 5 to 14 of the 20, so offset 4 is just outside it and shows the
        // down picture even on a lit cell.
        EXPECT_TRUE(drawn_as(pixel(left + 4, top + 10), pipe_testing::down_colour));
    }
    // These three points lie just past the board, which spans x 100 to 159 and y 50 to 89: one to
    // the left, one to the right and one below.
    EXPECT_EQ(pixel(99, 50), 0u);
    EXPECT_EQ(pixel(160, 60), 0u);
    EXPECT_EQ(pixel(110, 90), 0u);

    // A turning element shows its 30 × 30 strip over its neighbours, though
    // they come later in the list.
    ASSERT_TRUE(driver.at({0, 1})->rotate(0));
    driver.frames(1);
    ASSERT_EQ(driver.at({0, 1})->state(), nelvo::pipe::PipeElement::state_turning);
    // Without clearing, pixels of the first drawing could pass for the second.
    canvas.ClearPixels();
    {
        Vivra::Graphics g(&canvas);
        driver.game.draw(&g);
    }
    // The strip is centred on (110, 80) and spans x 95 to 124 and y 65 to 94. It therefore covers
    // part of {1, 1} at x 122, part of {0, 0} at y 68 and the bare canvas at x 96.
    EXPECT_TRUE(drawn_as(pixel(122, 80), pipe_testing::strip_colour));
    EXPECT_TRUE(drawn_as(pixel(110, 68), pipe_testing::strip_colour));
    EXPECT_TRUE(drawn_as(pixel(96, 80), pipe_testing::strip_colour));
    // At x 126 the strip has ended, and the dry neighbour shows its own picture again.
    EXPECT_TRUE(drawn_as(pixel(126, 80), pipe_testing::down_colour));
}

TEST(PipeImages, EachFileIsLoadedOncePerGameAndATurnableElementNeedsItsPictures)
{
    {
        Driver driver(pipe_testing::board({{{"I", std::nullopt}, {"I", std::nullopt}, {"I", 0}}}, {}), false);
        EXPECT_EQ(driver.pictures->loads["pipe_cells/I_0"], 1);
        EXPECT_EQ(driver.pictures->loads["pipe_cells/I_down"], 1);
        EXPECT_EQ(driver.pictures->loads["pipe_cells/I_activation"], 1);
        // Asking again by name must hand back the same image and leave the load count at 1.
        EXPECT_EQ(driver.game.image("pipe_cells/I_up"), driver.game.image("pipe_cells/I_up"));
        EXPECT_EQ(driver.pictures->loads["pipe_cells/I_up"], 1);
    }
    for (const char* file : {"pipe_cells/I_3", "pipe_cells/I_up", "pipe_cells/I_down"}) {
        SCOPED_TRACE(file);
        testing_support::ToolkitSkin skin;
        pipe_testing::ElementPictures pictures;
        pictures.missing[file] = true;
        const auto settings = std::make_shared<nelvo::pipe::PipeSettings>(
            pipe_testing::list_of(pipe_testing::board({{{"I", 0}, {"I", std::nullopt}}}, {})), "b", nullptr, nullptr);
        nelvo::pipe::PipeConnection game;
        try {
            game.create(settings);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            // The message must name the very file that is missing.
            EXPECT_EQ(error.what(), std::string("Could not load image: ") + file);
        }
        // A failed create() leaves no half-built board. It does not count as complete either,
        // although a created board without pairs would, and stepping it must do no harm.
        EXPECT_TRUE(game.elements().empty());
        EXPECT_FALSE(game.is_complete());
        game.step(0.05f);
    }
    // A fixed element draws what it has.
    testing_support::ToolkitSkin skin;
    pipe_testing::ElementPictures pictures;
    pictures.missing["pipe_cells/I_down"] = true;
    pictures.missing["pipe_cells/I_activation"] = true;
    nelvo::pipe::PipeConnection game;
    // The same gaps are no error here, because the only element is fixed: create() must return
    // normally.
    game.create(std::make_shared<nelvo::pipe::PipeSettings>(
        pipe_testing::list_of(pipe_testing::board({{{"I", 0}}}, {})), "b", nullptr, nullptr));
    Vivra::MemoryImage canvas;
    canvas.Allocate(300, 200);
    canvas.ClearPixels();
    Vivra::Graphics g(&canvas);
    game.draw(&g);
    // (110, 60) is the middle of the single cell; with its down picture missing, nothing is
    // painted there.
    EXPECT_EQ(canvas.Pixels()[60 * 300 + 110], 0u);
}

} // namespace

} // namespace pipe_water_test
