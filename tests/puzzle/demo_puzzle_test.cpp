// The demo content's puzzle, played to the end as a player would: every
// loose piece taken by one of its opaque pixels and let go where it belongs.
#include "engine/imagelib/ImageLib.h"
#include "puzzle/puzzle_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace demo_puzzle_test {

namespace {

using nelvo::math::Point2;
using puzzle_testing::PuzzleDriver;

const std::string kRun = BRANNOC_DEMO_CONTENT;

std::shared_ptr<Vivra::MemoryImage> demo_picture(const std::string& name)
{
    std::unique_ptr<ImageLib::Image> file(ImageLib::ReadPngImage(kRun + "/data/minigames/puzzle/" + name + ".png"));
    if (!file)
        return nullptr;
    auto image = std::make_shared<Vivra::MemoryImage>();
    image->SetPixels(file->bits.get(), file->width, file->height, true);
    return image;
}

TEST(DemoPuzzle, ScriptedWin)
{
    PuzzleDriver driver;
    for (const char* name : {"picture", "mask", "back"}) {
        auto image = demo_picture(name);
        ASSERT_NE(image, nullptr) << name;
        driver.images[std::string("data/minigames/puzzle/") + name] = image;
    }
    driver.start_from(kRun + "/data/logic/levels/mini_games.xml", "puzzle_1");
    EXPECT_EQ(driver.game->image_pos(), (Point2<int>(200, 150)));
    // Twelve cells and the border, which starts in place.
    ASSERT_EQ(driver.pieces().size(), 13u);
    EXPECT_TRUE(driver.pieces()[0]->is_arrived());

    int loose = 0;
    for (const auto& piece : driver.pieces()) {
        if (piece->is_placed())
            continue;
        ++loose;
        // Scattered outside the frame, on the screen.
        const Point2<int> at = piece->position();
        const bool beside = at.x + piece->width() <= 200 || at.x >= 600;
        const bool above_or_below = at.y + piece->height() <= 150 || at.y >= 450;
        EXPECT_TRUE(beside || above_or_below) << at.x << ", " << at.y;
        EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x + piece->width() <= 800 && at.y + piece->height() <= 600);
    }
    // The topmost first, so that each is free to take.
    const auto& pieces = driver.pieces();
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        auto& piece = **it;
        if (piece.is_placed())
            continue;
        EXPECT_FALSE(driver.game->is_complete());
        const Point2<int> grip = driver.grip_point(piece);
        const Point2<int> move = {200 + piece.home().x - piece.position().x, 150 + piece.home().y - piece.position().y};
        driver.drag(grip, {grip.x + move.x, grip.y + move.y});
        EXPECT_TRUE(piece.is_placed());
        EXPECT_EQ(driver.sounds(), (std::vector<std::string>{"element_catch", "element_release_correct"}));
    }
    EXPECT_EQ(loose, 12);
    EXPECT_EQ(driver.attach_events, 12);
    // The last piece lands half a second after its release.
    driver.frames(15);
    EXPECT_FALSE(driver.game->is_complete());
    driver.frame();
    EXPECT_TRUE(driver.game->is_complete());
}

} // namespace

} // namespace demo_puzzle_test
