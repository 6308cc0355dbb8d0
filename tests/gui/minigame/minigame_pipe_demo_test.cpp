// The demo pipe board played through the mini-game screen with the mouse:
// turning each cell to its orientation of "demo_solutions.tsv" wins once the
// last element is down; the close button on an unsolved board gives up.
#include "gui/minigame/minigame_screen.h"
#include "gui/common/modal_screens.h"
#include "nelvo/brisko/skin.h"
#include "pipe/pipe_connection.h"
#include "pipe/pipe_element.h"
#include "support/minigame_harness.h"
#include "support/demo_solutions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace minigame_pipe_demo_test {


namespace {

namespace gui = nelvo::brannoc::gui;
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
    std::vector<Turn> turns;
    for (const std::vector<int>& row : testing_support::demo_solution_rows(BRANNOC_DEMO_CONTENT, id))
        if (row.size() >= 3)
            turns.push_back({Cell(row[1], row[0]), row[2]});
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

TEST_F(PipeDemo, TheListedOrientationsWin)
{
    // The completion screen's fonts.
    ASSERT_TRUE(nelvo::brisko::skin()->load_resources("Common"));
    open("pipe", "pipe_1");
    std::vector<std::string> log;
    screen->set_on_exit([&] { log.push_back("exit"); });
    screen->set_on_complete([&] { log.push_back("complete"); });
    screen->set_on_close([&] { log.push_back("close"); });
    const std::vector<Turn> turns = solution("pipe_1");
    ASSERT_FALSE(turns.empty());
    ASSERT_FALSE(game().is_complete());

    int started = 0;
    for (const Turn& t : turns) {
        for (int i = 0; i < 4 && game().element(t.cell)->orientation() != t.orientation; ++i) {
            // The last turn may solve the board: the completion screen then
            // covers the game.
            if (dynamic_cast<gui::LevelCompleteScreen*>(top()))
                break;
            turn_once(t.cell);
            ++started;
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_TRUE(game().is_complete());
    for (int i = 0; i < 10 && !dynamic_cast<gui::LevelCompleteScreen*>(top()); ++i)
        frames(1);
    auto* completion = dynamic_cast<gui::LevelCompleteScreen*>(top());
    ASSERT_NE(completion, nullptr);
    EXPECT_EQ(completion->text().text(), nelvo::brisko::skin()->text("menu/LockOpen/@text"));
    // One pipe event per turn, then the completion.
    std::vector<std::int32_t> expected(std::size_t(started), 18);
    expected.push_back(15);
    EXPECT_EQ(actions, expected);
    const std::vector<std::string> sounds = played();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "rotation"), started);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "mini_game_complete"), 1);

    until_shown();
    ASSERT_TRUE(click("menu/LevelCompleteScreen/continue"));
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"complete", "close"}));
    EXPECT_EQ(top(), level.get());
}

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

} // namespace minigame_pipe_demo_test
