// The demo pipe board played through the mini-game screen with the mouse:
// the close button on an unsolved board gives up.
#include "gui/minigame_screen.h"
#include "pipe/pipe_connection.h"
#include "pipe/pipe_element.h"
#include "support/minigame_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nelvo::pipe::PipeConnection;
using nelvo::pipe::PipeElement;
using Cell = nelvo::math::Point2<std::int32_t>;

struct Turn {
    Cell cell;
    int orientation;
};

// The rows of id: row, column, orientation.
std::vector<Turn> solution(const std::string& id)
{
    std::ifstream in(std::string(BRANNOC_DEMO_CONTENT) + "/demo_solutions.tsv");
    std::vector<Turn> turns;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string game;
        Turn turn{};
        fields >> game >> turn.cell.y >> turn.cell.x >> turn.orientation;
        if (game == id)
            turns.push_back(turn);
    }
    return turns;
}

class PipeDemo : public testing_support::MiniGameHarness {
protected:
    PipeConnection& game() { return dynamic_cast<PipeConnection&>(*screen->game()); }

    // One left click on the cell, then frames until its element is down
    // again; the game is never solved while an element moves.
    void turn_once(Cell cell)
    {
        const std::shared_ptr<PipeElement> element = game().element(cell);
        const auto centre = element->center();
        press(int(centre.x), int(centre.y));
        release(int(centre.x), int(centre.y));
        frames(1);
        ASSERT_NE(element->state(), PipeElement::state_idle) << "the click did not turn " << cell.x << "," << cell.y;
        for (int i = 0; i < 200 && !element->is_idle(); ++i) {
            EXPECT_FALSE(game().is_complete());
            frames(1);
        }
        ASSERT_TRUE(element->is_idle());
    }
};

TEST_F(PipeDemo, TheCloseButtonOnAnUnsolvedBoardGivesUp)
{
    open("pipe", "pipe_1");
    std::vector<std::string> log;
    screen->set_on_exit([&] { log.push_back("exit"); });
    screen->set_on_complete([&] { log.push_back("complete"); });
    screen->set_on_close([&] { log.push_back("close"); });
    const std::vector<Turn> turns = solution("pipe_1");
    ASSERT_FALSE(turns.empty());
    turn_once(turns.front().cell);
    EXPECT_FALSE(game().is_complete());
    ASSERT_TRUE(click("menu/game/interface/close_dyn_obj"));
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"exit", "close"}));
    EXPECT_EQ(top(), level.get());
    EXPECT_EQ(std::count(actions.begin(), actions.end(), 15), 0);
}

} // namespace
