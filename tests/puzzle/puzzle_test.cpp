#include "puzzle/puzzle.h"

#include "engine/graphics/Graphics.h"
#include "puzzle/generator_seeds.h"
#include "puzzle/puzzle_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace puzzle_test {

namespace {

using nelvo::math::Point2;
using nelvo::puzzle::Piece;
using puzzle_testing::mask;
using puzzle_testing::picture;
using puzzle_testing::PuzzleDriver;
using puzzle_testing::PuzzleKeys;

// Where piece belongs on the screen: the picture's position plus its home.
Point2<int> home_on_screen(const PuzzleDriver& driver, const Piece& piece)
{
    const Point2<int> at = driver.game->image_pos();
    return {at.x + piece.home().x, at.y + piece.home().y};
}

TEST(PuzzleScatter, PieceWiderThanItsBoxStartsAtTheBoxsLeftEdge)
{
    PuzzleDriver driver;
    // Only the box below the 100 × 50 frame has room: (0, 50)-(100, 100).
    driver.serve(mask({std::string(120, 'r')}), 100, 50);
    PuzzleKeys keys;
    keys.screen_size = "100;100";
    keys.image_pos = "0;0";
    for (std::uint32_t seed : {1u, 77u, puzzle_testing::seed_for_first(32767)}) {
        driver.start(keys);
        nelvo::srand(seed);
        driver.start(keys);
        ASSERT_EQ(driver.pieces().size(), 1u);
        const Point2<int> at = driver.pieces()[0]->position();
        EXPECT_EQ(at.x, 0) << seed;
        EXPECT_GE(at.y, 50) << seed;
        EXPECT_LE(at.y, 99) << seed;
    }
}

TEST(PuzzleScatter, BoxOfZeroHeightPlacesPiecesOnItsTopEdge)
{
    PuzzleDriver driver;
    // The frame fills the screen's height: every box is flat, the draw finds
    // the first one, above the frame, at y = 0.
    driver.serve(mask({"rrrrrrrrrr", "gggggggggg"}), 300, 100);
    PuzzleKeys keys;
    keys.screen_size = "300;100";
    keys.image_pos = "0;0";
    driver.start(keys);
    ASSERT_EQ(driver.pieces().size(), 2u);
    for (const auto& piece : driver.pieces()) {
        EXPECT_EQ(piece->position().y, 0);
        EXPECT_GE(piece->position().x, 0);
        EXPECT_LE(piece->position().x, 290);
    }
}

TEST(PuzzleScatter, DrawAboveEveryBoxTakesTheLastBoxWithRoom)
{
    PuzzleDriver driver;
    // Areas past 2^24 round in float: with the top draw the running
    // difference stays above 0 after the last box (found by search), so no
    // box is chosen; the piece goes to the right of the frame.
    driver.serve(mask({"r"}), 276, 632);
    PuzzleKeys keys;
    keys.screen_size = "11676;188766";
    keys.image_pos = "610;72";
    nelvo::srand(puzzle_testing::seed_for_first(32767));
    driver.start(keys);
    ASSERT_EQ(driver.pieces().size(), 1u);
    const Point2<int> at = driver.pieces()[0]->position();
    EXPECT_GE(at.x, 610 + 276);
    EXPECT_LE(at.x, 11676);
    EXPECT_GE(at.y, 72);
    EXPECT_LE(at.y, 72 + 632);
}

TEST(PuzzleScatter, PiecesLieAroundTheFrame)
{
    PuzzleDriver driver;
    driver.serve(mask({"rgbyw", "wybgr", "rgbyw"}), 400, 300);
    driver.start();
    // Only the middle column's blue is one area.
    ASSERT_EQ(driver.pieces().size(), 13u);
    for (const auto& piece : driver.pieces()) {
        const Point2<int> at = piece->position();
        const bool beside = at.x + piece->width() <= 200 || at.x >= 600;
        const bool above_or_below = at.y + piece->height() <= 150 || at.y >= 450;
        EXPECT_TRUE(beside || above_or_below) << at.x << ", " << at.y;
        EXPECT_GE(at.x, 0);
        EXPECT_GE(at.y, 0);
        EXPECT_LE(at.x + piece->width(), 800);
        EXPECT_LE(at.y + piece->height(), 600);
    }
}

// Two loose pieces, red (cut first) and blue, laid where the test says;
// the blue one's single pixel is almost clear.
void two_pieces(PuzzleDriver& driver, Point2<int> red_at, Point2<int> blue_at)
{
    driver.serve(mask({"rb"}), 10, 10);
    driver.images["data/pz/picture"] = picture(2, 1, [](int x, int) { return x == 0 ? 0xFFFF0000u : 0x09FFFFFFu; });
    driver.start();
    ASSERT_EQ(driver.pieces().size(), 2u);
    driver.pieces()[0]->set_position(red_at);
    driver.pieces()[1]->set_position(blue_at);
}

TEST(PuzzlePlay, PressThroughAClearPixelCatchesTheOpaquePieceBelow)
{
    PuzzleDriver driver;
    two_pieces(driver, {10, 10}, {10, 10});
    driver.mouse = {10, 10};
    EXPECT_EQ(driver.game->top_piece_under_mouse(), driver.pieces()[0]);
    driver.press();
    EXPECT_TRUE(driver.pieces()[0]->is_dragging());
    EXPECT_FALSE(driver.pieces()[1]->is_dragging());
    EXPECT_EQ(driver.sounds(), std::vector<std::string>{"element_catch"});
    // Nothing under the pointer: nothing is caught.
    driver.release();
    driver.sounds();
    driver.mouse = {11, 10};
    driver.press();
    EXPECT_FALSE(driver.pieces()[0]->is_dragging());
    EXPECT_TRUE(driver.sounds().empty());
}

TEST(PuzzlePlay, DraggedPieceFollowsThePointerAndAsksForItsCursor)
{
    PuzzleDriver driver;
    driver.serve(mask({"rg"}), 10, 10);
    driver.start();
    Piece& red = *driver.pieces()[0];
    Piece& green = *driver.pieces()[1];
    red.set_position({10, 10});
    green.set_position({50, 50});

    driver.mouse = {10, 10};
    driver.frame();
    EXPECT_EQ(driver.cursor, 1);  // the hand over a loose piece
    driver.mouse = {5, 5};
    driver.frame();
    EXPECT_EQ(driver.cursor, 0);

    driver.mouse = {10, 10};
    driver.press();
    driver.mouse = {30, 12};
    driver.frame();
    EXPECT_EQ(red.position(), (Point2<int>(30, 12)));
    EXPECT_EQ(driver.cursor, 2);  // dragging
    // Under the later loose piece the later piece's hand wins.
    driver.mouse = {50, 50};
    driver.frame();
    EXPECT_EQ(red.position(), (Point2<int>(50, 50)));
    EXPECT_EQ(driver.cursor, 1);
    // Near home: attaching.
    driver.mouse = home_on_screen(driver, red);
    driver.frame();
    EXPECT_EQ(driver.cursor, 3);
}

// The pointer can leave the 800 x 600 screen while it drags (out of the
// window, over the bars beside a full-screen picture): the piece stops at
// the screen's edge, so that where it is dropped it can be caught again.
TEST(PuzzlePlay, ADraggedPieceStaysWholeOnTheScreen)
{
    PuzzleDriver driver;
    driver.serve(mask({"rrrg", "rrrg"}), 10, 10);
    driver.start();
    Piece& red = *driver.pieces()[0];
    ASSERT_EQ(red.width(), 3);
    ASSERT_EQ(red.height(), 2);
    red.set_position({100, 100});
    driver.mouse = {102, 101};   // caught 2 right of and 1 below its corner
    driver.press();
    struct Case {
        Point2<int> mouse;
        Point2<int> position;
    };
    // Corners from (0, 0) to (800 - 3, 600 - 2).
    const Case cases[] = {
        {{900, 300}, {797, 299}},   {{-50, 300}, {0, 299}},    {{400, -1}, {398, 0}},
        {{400, 2000}, {398, 598}},  {{799, 599}, {797, 598}},  {{798, 599}, {796, 598}},
    };
    for (const Case& c : cases) {
        driver.mouse = c.mouse;
        driver.frame();
        EXPECT_EQ(red.position(), c.position) << c.mouse.x << ", " << c.mouse.y;
    }
    driver.mouse = {5000, -5000};
    driver.frame();
    driver.release();
    EXPECT_EQ(red.position(), (Point2<int>(797, 0)));
    EXPECT_FALSE(red.is_placed());
    driver.mouse = {799, 1};
    driver.press();
    EXPECT_TRUE(red.is_dragging());
}

TEST(PuzzlePlay, ReleaseAttachesWithinTheAttachDistanceOnly)
{
    struct Case {
        Point2<int> off_home;
        bool attaches;
    };
    // Attach distance 20: 12² + 16² = 20² is in, 21 straight down is out.
    const Case cases[] = {{{0, 0}, true}, {{12, 16}, true}, {{-16, -12}, true}, {{0, 21}, false}, {{15, 14}, false}};
    for (const Case& c : cases) {
        PuzzleDriver driver;
        driver.serve(mask({"rg"}), 10, 10);
        driver.start();
        Piece& piece = *driver.pieces()[1];
        const Point2<int> home = home_on_screen(driver, piece);
        const Point2<int> at = {home.x + c.off_home.x, home.y + c.off_home.y};
        piece.set_position(at);
        driver.mouse = at;
        driver.press();
        driver.frame();
        driver.release();
        EXPECT_EQ(piece.is_placed(), c.attaches) << c.off_home.x << ", " << c.off_home.y;
        EXPECT_FALSE(piece.is_dragging());
        EXPECT_EQ(driver.attach_events, c.attaches ? 1 : 0);
        const std::vector<std::string> expected = {
            "element_catch", c.attaches ? "element_release_correct" : "element_release_wrong"};
        EXPECT_EQ(driver.sounds(), expected);
        // A piece dropped away from home stays where it was dropped.
        if (!c.attaches) {
            EXPECT_EQ(piece.position(), at);
        }
        // A placed piece cannot be caught again.
        driver.press();
        EXPECT_EQ(piece.is_dragging(), !c.attaches);
    }
}

TEST(PuzzlePlay, FlightWithSpeedTwoArrivesAtTheSixteenthUpdate)
{
    PuzzleDriver driver;
    driver.serve(mask({"rg"}), 10, 10);
    driver.start();
    Piece& piece = *driver.pieces()[0];
    const Point2<int> home = home_on_screen(driver, piece);
    piece.set_position(home);
    driver.mouse = home;
    driver.press();
    driver.release();
    ASSERT_TRUE(piece.is_placed());
    EXPECT_EQ(piece.progress(), 0.0f);
    EXPECT_EQ(piece.speed(), 2.0f);
    // 2 × 0.033 a frame: 0.99 after 15, past 1 at the 16th.
    driver.frames(15);
    EXPECT_FALSE(piece.is_arrived());
    EXPECT_NEAR(piece.progress(), 0.99f, 1e-4f);
    driver.frame();
    EXPECT_TRUE(piece.is_arrived());
    EXPECT_EQ(piece.progress(), 1.0f);
}

TEST(PuzzlePlay, AccelerationAddsToTheSpeedBeforeEachStep)
{
    PuzzleDriver driver;
    driver.serve(mask({"rg"}), 10, 10);
    PuzzleKeys keys;
    keys.initial_speed = "1";
    keys.acceleration = "10";
    driver.start(keys);
    Piece& piece = *driver.pieces()[0];
    piece.set_position(home_on_screen(driver, piece));
    driver.mouse = piece.position();
    driver.press();
    driver.release();
    driver.frame();
    // speed 1 + 0.033 × 10 = 1.33, progress 1.33 × 0.033.
    EXPECT_FLOAT_EQ(piece.speed(), 1.33f);
    EXPECT_FLOAT_EQ(piece.progress(), 1.33f * 0.033f);
}

TEST(PuzzlePlay, EachAttachTellsTheScreenOnce)
{
    PuzzleDriver driver;
    driver.serve(mask({"rgb"}), 10, 10);
    driver.start();
    int attached = 0;
    for (const auto& piece : driver.pieces()) {
        piece->set_position(home_on_screen(driver, *piece));
        driver.drag(piece->position(), piece->position());
        ++attached;
        EXPECT_EQ(driver.attach_events, attached);
        // Releasing again, or elsewhere, tells nothing more.
        driver.release();
        EXPECT_EQ(driver.attach_events, attached);
    }
}

TEST(PuzzlePlay, ScriptedWinCompletesAtTheLastArrival)
{
    PuzzleDriver driver;
    driver.serve(mask({"rrgg..", "rbbgg.", "yybww.", "yyyww."}), 400, 300);
    driver.start();
    ASSERT_EQ(driver.pieces().size(), 6u);
    EXPECT_TRUE(driver.pieces()[5]->is_arrived());  // the black part
    for (const auto& piece : driver.pieces()) {
        if (piece->is_placed())
            continue;
        EXPECT_FALSE(driver.game->is_complete());
        const Point2<int> grip = driver.grip_point(*piece);
        const Point2<int> home = home_on_screen(driver, *piece);
        const Point2<int> to = {grip.x + home.x - piece->position().x, grip.y + home.y - piece->position().y};
        driver.drag(grip, to);
        EXPECT_TRUE(piece->is_placed());
    }
    EXPECT_EQ(driver.attach_events, 5);
    EXPECT_FALSE(driver.game->is_complete());
    driver.frames(16);
    EXPECT_TRUE(driver.game->is_complete());
    // Complete: the screen's buttons no longer reach the game.
    driver.sounds();
    driver.press();
    EXPECT_TRUE(driver.sounds().empty());
}

TEST(PuzzleDrawing, LoosePiecesOverPlacedOnesWithTheirShadows)
{
    PuzzleDriver driver;
    driver.serve(mask({"rrrrgg", "rrrrgg", "rrrrgg"}), 6, 3);
    driver.images["data/pz/picture"] = picture(6, 3, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF00FF00u; });
    PuzzleKeys keys;
    keys.image_pos = "20;10";
    keys.shadow_shift = "3;2";
    keys.shadow_alpha = "255";
    driver.start(keys);
    Piece& red = *driver.pieces()[0];
    Piece& green = *driver.pieces()[1];
    red.set_fixed();
    // The loose green piece lies over red's home.
    green.set_position({20, 10});

    Vivra::MemoryImage target;
    target.Allocate(64, 32);
    target.ClearPixels();
    Vivra::Graphics graphics(&target);
    driver.game->draw(&graphics);
    const std::uint32_t* pixels = target.Pixels();
    // The blenders may round an opaque channel down a little (the float
    // placement's more than the integer one's).
    auto near = [&](int x, int y, std::uint32_t rgb) {
        const std::uint32_t pixel = pixels[y * 64 + x];
        for (int shift : {0, 8, 16}) {
            const int got = static_cast<int>((pixel >> shift) & 0xFF);
            const int want = static_cast<int>((rgb >> shift) & 0xFF);
            if (got < want - 3 || got > want)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(near(21, 11, 0x00FF00));  // loose above placed
    EXPECT_TRUE(near(22, 11, 0xFF0000));  // the placed piece at its home
    EXPECT_TRUE(near(25, 11, 0x203040));  // green's home shows the background
    // The loose piece's shadow, black at alpha (255 × 255) >> 8 = 254,
    // shifted by (3, 2).
    EXPECT_TRUE(near(23, 12, 0x000000));
    EXPECT_EQ(pixels[9 * 64 + 19], 0u);

    // Moved away, the green piece uncovers the placed red one at its home.
    green.set_position({40, 20});
    target.ClearPixels();
    driver.game->draw(&graphics);
    pixels = target.Pixels();
    EXPECT_TRUE(near(21, 11, 0xFF0000));
    EXPECT_TRUE(near(41, 21, 0x00FF00));
    EXPECT_TRUE(near(25, 11, 0x203040));
}

} // namespace

} // namespace puzzle_test
