// The puzzle in the mini-game screen over the demo content: played to the
// end with the pointer, and left by the close button halfway.
#include "gui/minigame/minigame_screen.h"
#include "gui/common/modal_screens.h"
#include "nelvo/brisko/skin.h"
#include "puzzle/piece.h"
#include "puzzle/puzzle.h"
#include "support/minigame_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace puzzle_screen_test {

namespace {

namespace gui = nelvo::brannoc::gui;
using nelvo::math::Point2;
using nelvo::puzzle::Piece;
using nelvo::puzzle::Puzzle;

class PuzzleScreenTest : public testing_support::MiniGameHarness {
protected:
    // The demo puzzle in its screen; the level's callback records true for a
    // completed game, false for one left.
    Puzzle& open_demo()
    {
        open("puzzle", "puzzle_1");
        auto* game = dynamic_cast<Puzzle*>(screen->game());
        if (!game)
            throw std::runtime_error("the screen holds no puzzle");
        screen->set_on_complete([this] { level_results.push_back(true); });
        screen->set_on_exit([this] { level_results.push_back(false); });
        actions.clear();
        played();
        return *game;
    }

    // A point of the game's where a press takes piece: one of its opaque
    // pixels under no later loose piece.
    static Point2<int> grip_point(const Puzzle& game, const Piece& piece)
    {
        const auto& pieces = game.pieces();
        const auto self = std::find_if(pieces.begin(), pieces.end(), [&](const auto& p) { return p.get() == &piece; });
        for (int y = 0; y < piece.height(); ++y) {
            for (int x = 0; x < piece.width(); ++x) {
                const Point2<int> at = {piece.position().x + x, piece.position().y + y};
                if (!piece.hit_test(at))
                    continue;
                const bool covered = std::any_of(self + 1, pieces.end(), [&](const auto& later) {
                    return !later->is_placed() && later->hit_test(at);
                });
                if (!covered)
                    return at;
            }
        }
        throw std::runtime_error("piece covered everywhere");
    }

    // Takes piece by the pointer and lets it go moved by home − position.
    void place(Puzzle& game, Piece& piece)
    {
        const Point2<int> origin = screen->control()->screen_position();
        const Point2<int> grip = grip_point(game, piece);
        const Point2<int> to = {grip.x + game.image_pos().x + piece.home().x - piece.position().x,
                                grip.y + game.image_pos().y + piece.home().y - piece.position().y};
        press(origin.x + grip.x, origin.y + grip.y);
        frames(1);
        move(origin.x + to.x, origin.y + to.y);
        frames(1);
        release(origin.x + to.x, origin.y + to.y);
        frames(1);
    }

    std::vector<bool> level_results;
};

TEST_F(PuzzleScreenTest, AWinCompletesWithTheObjectCompleteScreen)
{
    Puzzle& game = open_demo();
    std::vector<Piece*> loose;
    for (const auto& piece : game.pieces())
        if (!piece->is_placed())
            loose.push_back(piece.get());
    ASSERT_EQ(loose.size(), 12u);
    // The topmost first, so that each is free to take.
    for (auto it = loose.rbegin(); it != loose.rend(); ++it) {
        place(game, **it);
        EXPECT_TRUE((*it)->is_placed());
    }
    EXPECT_EQ(actions, std::vector<std::int32_t>(12, 17));
    const std::vector<std::string> sounds = played();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "element_release_correct"), 12);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "element_release_wrong"), 0);

    // The last piece lands within half a second, and the screen completes.
    frames(16);
    until_shown();
    auto* completion = dynamic_cast<gui::LevelCompleteScreen*>(top());
    ASSERT_NE(completion, nullptr);
    EXPECT_EQ(completion->text().text(), nelvo::brisko::skin()->text("menu/ObjectComplete/@text"));
    EXPECT_EQ(actions.back(), 15);
    ASSERT_TRUE(click("menu/LevelCompleteScreen/continue"));
    frames(2);
    EXPECT_EQ(level_results, std::vector<bool>{true});
    EXPECT_EQ(top(), level.get());
}

TEST_F(PuzzleScreenTest, TheCloseButtonHalfwayIsALoss)
{
    Puzzle& game = open_demo();
    int placed = 0;
    for (auto it = game.pieces().rbegin(); it != game.pieces().rend() && placed < 2; ++it) {
        if ((*it)->is_placed())
            continue;
        place(game, **it);
        ++placed;
    }
    EXPECT_EQ(actions, (std::vector<std::int32_t>{17, 17}));
    ASSERT_TRUE(click("menu/game/interface/close_dyn_obj"));
    frames(2);
    EXPECT_EQ(level_results, std::vector<bool>{false});
    EXPECT_EQ(top(), level.get());
}

} // namespace

} // namespace puzzle_screen_test
