#include "puzzle/piece_cutter.h"

#include "puzzle/puzzle_driver.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace piece_cutter_test {

namespace {

using nelvo::math::Point2;
using puzzle_testing::mask;
using puzzle_testing::picture;
using puzzle_testing::PuzzleDriver;

struct Expected {
    Point2<int> home;
    Point2<int> size;
    bool fixed;
};

struct CutCase {
    const char* what;
    std::vector<std::string> rows;
    std::vector<Expected> pieces;
};

TEST(PieceCutter, CutsEachConnectedAreaOfOneColourInColumnOrder)
{
    const CutCase cases[] = {
        // Same colours touching only at corners stay apart.
        {"diagonal", {"rg", "gr"}, {{{0, 0}, {1, 1}, false}, {{0, 1}, {1, 1}, false},
                                    {{1, 0}, {1, 1}, false}, {{1, 1}, {1, 1}, false}}},
        // A clear red pixel reads as opaque red and joins its neighbour.
        {"clear red", {"rq"}, {{{0, 0}, {2, 1}, false}}},
        // Clear and opaque black are one area, the part in place.
        {"clear black", {"k.", "r."}, {{{0, 0}, {2, 2}, true}, {{0, 1}, {1, 1}, false}}},
        // Column by column: the blue area starts below the red, before the
        // green one to its right.
        {"column order", {"rgg", "bbg"}, {{{0, 0}, {1, 1}, false}, {{0, 1}, {2, 1}, false},
                                           {{1, 0}, {2, 2}, false}}},
        // A ring around a hole: one piece of the ring's box; the yellow row
        // starts in the first column, before the hole in the second.
        {"ring", {"rrr", "rgr", "rrr", "yyy"}, {{{0, 0}, {3, 3}, false}, {{0, 3}, {3, 1}, false},
                                                {{1, 1}, {1, 1}, false}}},
    };
    for (const CutCase& c : cases) {
        PuzzleDriver driver;
        driver.serve(mask(c.rows), 0, 0);
        driver.start();
        const auto& pieces = driver.pieces();
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.what;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i]->home(), c.pieces[i].home) << c.what << " " << i;
            EXPECT_EQ(Point2<int>(pieces[i]->width(), pieces[i]->height()), c.pieces[i].size) << c.what << " " << i;
            EXPECT_EQ(pieces[i]->is_placed(), c.pieces[i].fixed) << c.what << " " << i;
            EXPECT_EQ(pieces[i]->is_arrived(), c.pieces[i].fixed) << c.what << " " << i;
        }
    }
}

TEST(PieceCutter, PieceHoldsThePicturesPixelsAndAShadowScaledFromTheirAlpha)
{
    PuzzleDriver driver;
    driver.serve(mask({"rrr", "rgr", "rrr"}), 0, 0);
    // Alpha 200 everywhere, colour by position.
    driver.images["data/pz/picture"] = picture(3, 3, [](int x, int y) {
        return 0xC8000000u | static_cast<std::uint32_t>(x * 16 + y);
    });
    puzzle_testing::PuzzleKeys keys;
    keys.shadow_alpha = "128";
    driver.start(keys);
    ASSERT_EQ(driver.pieces().size(), 2u);
    nelvo::puzzle::Piece& ring = *driver.pieces()[0];
    const std::uint32_t* image = ring.image().Pixels();
    const std::uint32_t* shadow = ring.shadow().Pixels();
    // (128 × 200) >> 8 = 100.
    EXPECT_EQ(image[0], 0xC8000000u);
    EXPECT_EQ(image[2 * 3 + 1], 0xC8000012u);
    EXPECT_EQ(shadow[0], 0x64000000u);
    EXPECT_EQ(shadow[2 * 3 + 1], 0x64000000u);
    // The hole belongs to the other piece: clear in both images.
    EXPECT_EQ(image[1 * 3 + 1], 0u);
    EXPECT_EQ(shadow[1 * 3 + 1], 0u);
    EXPECT_EQ(driver.pieces()[1]->image().Pixels()[0], 0xC8000011u);
}

TEST(PieceCutter, EmptyMaskGivesNoPieceAndACompleteGame)
{
    PuzzleDriver driver;
    auto empty = std::make_shared<Vivra::MemoryImage>();
    driver.images["data/pz/mask"] = empty;
    driver.images["data/pz/picture"] = picture(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    driver.start();
    EXPECT_TRUE(driver.pieces().empty());
    EXPECT_TRUE(driver.game->is_complete());
}

TEST(PieceCutter, PictureOrMaskThatCannotBeCutIsASettingsError)
{
    struct Case {
        const char* what;
        bool picture;
        bool mask;
        int picture_width;
        const char* key;
    };
    const Case cases[] = {
        {"no picture", false, true, 3, "p/@image_fname = data/pz/picture"},
        {"no mask", true, false, 3, "p/@mask_fname = data/pz/mask"},
        {"picture narrower than its mask", true, true, 2, "p/@image_fname = data/pz/picture"},
    };
    for (const Case& c : cases) {
        PuzzleDriver driver;
        if (c.mask)
            driver.images["data/pz/mask"] = mask({"rgb", "rgb"});
        if (c.picture)
            driver.images["data/pz/picture"] = picture(c.picture_width, 2, [](int, int) { return 0xFFFFFFFFu; });
        try {
            driver.start();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Invalid mini-game settings: ") + c.key) << c.what;
        }
    }
}

} // namespace

} // namespace piece_cutter_test
