// The demo content's pipe board played through the game: its pictures load,
// it starts unsolved, and turning each turnable cell to the orientation that
// "demo_solutions.tsv" lists solves it once the last element is down.
#include "tests/pipe/pipe_fixture.h"

#include "support/test_paths.h"
#include "tests/engine/resources/resource_folder.h"
#include "support/demo_solutions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pipe_demo_board_test {

namespace {

using pipe_testing::Cell;
using pipe_testing::Driver;

struct Solution {
    Cell cell;
    int orientation;
};

// The rows of id in the content's solutions file.
std::vector<Solution> solutions(const std::string& id)
{
    std::vector<Solution> found;
    for (const std::vector<int>& row : testing_support::demo_solution_rows(BRANNOC_DEMO_CONTENT, id))
        if (row.size() >= 3)
            found.push_back({Cell(row[1], row[0]), row[2]});
    return found;
}

nelvo::brisko::XmlPathMap demo_list()
{
    nelvo::brisko::XmlPathMap list;
    EXPECT_TRUE(list.load("data/logic/levels/mini_games.xml"));
    return list;
}

class PipeDemoBoard : public ::testing::TestWithParam<bool> {
protected:
    testing_support::ScopedWorkingFolder m_folder{BRANNOC_DEMO_CONTENT};
};

TEST_P(PipeDemoBoard, TurningEachCellToItsListedOrientationSolvesTheBoard)
{
    const std::vector<Solution> listed = solutions("pipe_1");
    ASSERT_FALSE(listed.empty());
    Driver driver(demo_list(), "pipe_1", GetParam(), 7, false);
    ASSERT_EQ(driver.game.elements().size(), 20u);
    for (const auto& element : driver.game.elements()) {
        // Every picture of the element loaded (strips of 8 frames).
        EXPECT_EQ(element->turnable(), element->turn_spot(0).image() != nullptr);
        if (element->turnable()) {
            EXPECT_EQ(element->turn_spot(0).frame_count(), 8);
        }
    }
    // Exactly the listed cells turn.
    int turnable = 0;
    for (const auto& element : driver.game.elements())
        turnable += element->turnable();
    EXPECT_EQ(turnable, int(listed.size()));
    ASSERT_FALSE(driver.game.is_complete());

    int clicks = 0;
    for (const Solution& s : listed) {
        SCOPED_TRACE(std::to_string(s.cell.y) + ";" + std::to_string(s.cell.x));
        ASSERT_TRUE(driver.at(s.cell)->turnable());
        for (int i = 0; i < 4 && driver.at(s.cell)->orientation() != s.orientation; ++i) {
            driver.left_click(s.cell);
            ++clicks;
            // Solved only with every element down.
            for (int frame = 0; frame < 200 && !driver.at(s.cell)->is_idle(); ++frame) {
                EXPECT_FALSE(driver.game.is_complete());
                driver.frames(1);
            }
        }
        EXPECT_EQ(driver.at(s.cell)->orientation(), s.orientation);
    }
    EXPECT_TRUE(driver.game.is_complete());
    EXPECT_EQ(driver.actions, std::vector<int>(std::size_t(clicks), 18));
    // Once solved the sink lights at once.
    driver.frames(1);
    EXPECT_EQ(driver.at({4, 3})->activation_level(), 255.0f);
}

INSTANTIATE_TEST_SUITE_P(Display, PipeDemoBoard, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Accelerated" : "Software";
                         });

} // namespace

} // namespace pipe_demo_board_test
