/*
 * Drives gear games through a test board: a test builds the XML node, creates the game, sets the
 * mouse, presses or releases, and steps frames before it looks at gears, points, links and sounds.
 * The two end gears come first in the game's list, the start gear at index 0, so the loose gears
 * begin at index 2. Reading the sounds also empties their list, which is why a bare call is used
 * to discard what the setup has played. The rotation tests follow links between gears from frame
 * to frame, the edit mode tests follow the list of points and its file.
 */
#include "gears/Gears.h"

#include "support/gears_board.h"
#include "support/log_capture.h"

#include "engine/graphics/Graphics.h"

#include "nelvo/brisko/sounds.h"
#include "nelvo/product.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace gears_game_test {

using nelvo::gears::Gear;
using nelvo::gears::gap_phase;
using nelvo::gears::mesh_phase;
using nelvo::gears::wrap_angle;
using Point = nelvo::math::Point2<float>;
using testing_support::GearsBoard;

namespace {

const float kPi = 3.1415927f;
const float r_small = 12 * 16 * 0.15915494f;
// A tooth adds 5 to the root radius, so the tips reach about 35.56 here and 66.12 for 24 teeth.
const float tip_small = r_small + 5;
const float tip_big = 24 * 16 * 0.15915494f + 5;

// Start (24 teeth, 1.5 rad/s) on point0 at (100, 100); point2 97.67 to its
// right meshes with it, point3 68 further meshes with point2 only.
std::string chain(int small, float speed = 1.5f)
{
    // The tip circles decide who can touch: start and point2 overlap because 66.12 + 35.56 =
    // 101.68 exceeds 97.67, and point2 and point3 because 71.12 exceeds 68. Start and point3 are
    // 165.67 apart, too far to touch.
    return GearsBoard::node(GearsBoard::types(small, 0) +
                            GearsBoard::points({"100;100", "100;500", "197.67;100", "265.67;100"}, 0, 1, speed));
}

void press_at(GearsBoard& board, const Point& p)
{
    // The mouse holds whole pixels, so the press can land up to half a pixel from p on each axis.
    // It must be set first, because the press takes its place from the mouse.
    board.mouse = {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    board.game->on_select_press();
}

int count(const std::vector<std::string>& names, const std::string& name)
{
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

} // namespace

// A gear placed beside a turning one must not follow at once. It stands still until a tooth of the
// driver fits, jumps by the remaining angle, and is bound to the driver's speed from then on.
TEST(GearsRotation, AGearNextToADrivenChainWaitsForAToothThenSnapsAndFollows)
{
    GearsBoard board;
    board.create(chain(1));
    board.attach(2, 2);
    Gear& start = board.gear(0);
    Gear& gear = board.gear(2);
    board.gears_sounds();

    bool engaged = false;
    // A pitch of the 24-tooth driver is 2π / 24 = 0.262 rad and a frame turns it by 0.0495, so a
    // tooth comes by about every 5.3 frames. Twelve frames therefore cover two pitches.
    for (int frame = 0; frame < 12 && !engaged; ++frame) {
        const float before = gear.m_angle;
        // Both values have to be taken before the frame runs, since the snap changes the angle
        // they depend on.
        const float current = gap_phase(gear, start.m_position);
        board.frames(1);
        const auto* link = gear.find_link(start);
        engaged = link && link->engaged;
        if (!engaged) {
            // Compared exactly, because a waiting gear may not creep even by a rounding error.
            EXPECT_EQ(gear.m_angle, before) << "frame " << frame;
            continue;
        }
        // The snap in this frame brings its gap onto the driver's tooth.
        const float target = mesh_phase(start, gear, start.m_position, start.m_angle);
        // The turn is compared without wrapping: the gear goes straight from its old gap phase to
        // the target, with no extra full turn.
        EXPECT_NEAR(gear.m_angle - before, target - current, 1e-4f);
        EXPECT_NEAR(wrap_angle(gap_phase(gear, start.m_position) - target, -kPi, kPi), 0.0f, 1e-3f);
    }
    ASSERT_TRUE(engaged);
    EXPECT_EQ(count(board.gears_sounds(), "gears_connected"), 1);

    // From then on it turns by −Δ × 24 / 12 each frame, without a sound.
    for (int frame = 0; frame < 5; ++frame) {
        const float driver = start.m_angle;
        const float before = gear.m_angle;
        board.frames(1);
        // Wrapping the difference keeps a step across the end of the angle range from looking like
        // almost a full turn backwards.
        const float driver_delta = wrap_angle(start.m_angle - driver, -kPi, kPi);
        EXPECT_NEAR(driver_delta, 0.033f * 1.5f, 1e-5f);
        // The driver's 0.0495 rad becomes -0.099 on the small gear: twice as fast for half the
        // teeth, and in the opposite direction.
        EXPECT_NEAR(wrap_angle(gear.m_angle - before, -kPi, kPi), -driver_delta * 2, 1e-4f);
    }
    EXPECT_EQ(count(board.gears_sounds(), "gears_connected"), 0);
}

// With a start speed of 0 nothing drives the chain, so the gear flying in sets the phase: the
// resting gear is turned to suit it, and both are already linked when it lands.
TEST(GearsRotation, AGearFlyingInTurnsAnUndrivenChainIntoMeshAndEngagesSilently)
{
    GearsBoard board;
    board.create(chain(2, 0.0f));
    board.attach(2, 2);
    board.gears_sounds();
    Gear& resting = board.gear(2);
    Gear& flying = board.gear(3);
    // Only 12 below the free point3, near enough for the release to send the gear there instead of
    // leaving it loose.
    flying.m_position = {265.67f, 112.0f};
    press_at(board, flying.m_position);
    board.game->on_select_release();
    ASSERT_EQ(flying.m_state, Gear::Attaching);
    EXPECT_EQ(board.events, 1);
    EXPECT_EQ(board.gears_sounds(), (std::vector<std::string>{"element_catch_free", "element_release_attaching"}));

    bool turned = false;
    // The bound of 100 frames makes a gear that never lands fail the assertion below instead of
    // hanging the test.
    for (int frame = 0; frame < 100 && flying.m_state == Gear::Attaching; ++frame) {
        const float before = resting.m_angle;
        board.frames(1);
        // Collected over all frames, because the resting gear may turn in just some of them.
        turned = turned || resting.m_angle != before;
    }
    ASSERT_EQ(flying.m_state, Gear::Attached);
    EXPECT_TRUE(turned);
    // Links are kept on both gears, so each side is checked; the pointers are asserted first
    // because they are followed right after.
    ASSERT_NE(flying.find_link(resting), nullptr);
    ASSERT_NE(resting.find_link(flying), nullptr);
    EXPECT_TRUE(flying.find_link(resting)->engaged);
    EXPECT_TRUE(resting.find_link(flying)->engaged);
    // In mesh: the resting gear's gap faces the new gear's tooth.
    EXPECT_NEAR(wrap_angle(gap_phase(resting, flying.m_position) -
                               mesh_phase(flying, resting, flying.m_position, flying.m_angle),
                           -kPi, kPi),
                0.0f, 1e-3f);
    EXPECT_EQ(count(board.gears_sounds(), "gears_connected"), 0);
    // The start gear does not turn: nothing else does.
    const float angle = resting.m_angle;
    board.frames(3);
    EXPECT_EQ(resting.m_angle, angle);
}

// The lifted gear loses its links with the press itself, while its follower drops the link back
// only when the next frame runs. The test checks the two moments separately.
TEST(GearsRotation, LiftingADriverDropsItsFollowersLink)
{
    GearsBoard board;
    board.create(chain(2));
    board.attach(2, 2);
    board.attach(3, 3);
    Gear& middle = board.gear(2);
    Gear& last = board.gear(3);
    // Engagement travels outwards: the middle gear has to catch the start gear's tooth before it
    // can turn and offer its own teeth to the last one, hence more frames than for a single gear.
    for (int frame = 0; frame < 30 && !(last.find_link(middle) && last.find_link(middle)->engaged); ++frame)
        board.frames(1);
    ASSERT_TRUE(last.find_link(middle) && last.find_link(middle)->engaged);

    press_at(board, middle.m_position);
    EXPECT_EQ(middle.m_state, Gear::Lifting);
    EXPECT_TRUE(middle.m_links.empty());
    board.frames(1);
    EXPECT_EQ(last.find_link(middle), nullptr);
    // The angle is taken after the frame that dropped the link, so the three frames that follow
    // start with no driver at all.
    const float angle = last.m_angle;
    board.frames(3);
    EXPECT_EQ(last.m_angle, angle);
}

TEST(GearsGame, TheAxisPicturesMustExist)
{
    for (const char* missing : {"/axis", "/axis_busy"}) {
        GearsBoard board;
        // Has to come before create, which is where the pictures are loaded and the error is
        // thrown.
        board.pictures.erase(missing);
        try {
            board.create(chain(0));
            // FAIL leaves the whole test function and not just the try block, so a first name that
            // loads without an error also skips the second.
            FAIL() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Could not load image: data/gears") + missing);
        }
    }
}

TEST(GearsGame, EndsNamingNoTypeOrPointAreRefused)
{
    struct Case { std::string points, error; };
    // There are two gear types and two points, so valid indices are 0 and 1. The cases try 2, the
    // first index past the end, and -1, for the start or the finish. A bad type and a bad point
    // give different messages.
    const Case cases[] = {
        {GearsBoard::points({"1;1", "2;2"}, 0, 2), "\xCD\xE5\xE2\xE5\xF0\xED\xFB\xE9 \xF2\xE8\xEF "
                                                   "\xF8\xE5\xF1\xF2\xE5\xF0\xE5\xED\xEA\xE8: 2"},
        {GearsBoard::points({"1;1", "2;2"}, 0, 1, 1.0f, 1, -1), "\xCD\xE5\xE2\xE5\xF0\xED\xFB\xE9 \xF2\xE8\xEF "
                                                                "\xF8\xE5\xF1\xF2\xE5\xF0\xE5\xED\xEA\xE8: -1"},
        {GearsBoard::points({"1;1", "2;2"}, 2), "Invalid mini-game settings: g1/ends/start/@point = 2"},
        {GearsBoard::points({"1;1", "2;2"}, 0, 1, 1.0f, -1), "Invalid mini-game settings: g1/ends/finish/@point = -1"},
    };
    for (const Case& c : cases) {
        GearsBoard board;
        try {
            board.create(GearsBoard::node(GearsBoard::types(0, 0) + c.points));
            // Unlike FAIL this lets the loop go on, so one accepted case doesn't hide the others.
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
    }
}

// The gears are spread evenly by their centres: the first lies its tip radius below the top, the
// last its tip radius above the bottom of the 600 high column. For one big and two small gears the
// step is (600 - 66.12 - 35.56) / 2 = 249.16, which gives y = 66.12, 315.28 and 564.44.
TEST(GearsGame, LooseGearsLieInAColumnLargestFirst)
{
    struct Case {
        const char* what;
        std::string types;
        std::vector<int> order;   // the loose gears' types
        std::vector<float> y;
    };
    // Two types with the same tooth count have the same tip radius, which leaves only their index
    // to decide the order.
    const std::string same = "<gears><tooth h=\"5\" l0=\"8\" d=\"8\"/><gear0 image=\"a\" n=\"12\" num=\"1\"/>"
                             "<gear1 image=\"b\" n=\"12\" num=\"1\"/></gears>";
    const Case cases[] = {
        {"one gear: a divisor of 1", GearsBoard::types(1, 0), {0}, {tip_small}},
        {"equal tips: the higher index first", same, {1, 0}, {tip_small, 600 - tip_small}},
        {"largest first, smallest touching the bottom", GearsBoard::types(2, 1), {1, 0, 0},
         {tip_big, tip_big + (600 - tip_big - tip_small) / 2, 600 - tip_small}},
        {"no counted type", GearsBoard::types(0, 0), {}, {}},
    };
    for (const Case& c : cases) {
        GearsBoard board;
        // Both ends use type 0, which every case defines. They are made in addition to the counts,
        // so even counts of zero leave two gears in the game.
        board.create(GearsBoard::node(c.types + GearsBoard::points({"100;100", "100;500"}, 0, 0, 1.0f, 1, 0)));
        const auto& gears = board.game->gears();
        // Asserted, because the loop below indexes the list by the expected count.
        ASSERT_EQ(gears.size(), 2 + c.order.size()) << c.what;
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            EXPECT_EQ(gears[2 + i]->m_type, c.order[i]) << c.what;
            EXPECT_EQ(gears[2 + i]->m_position.x, 690.0f) << c.what;
            EXPECT_NEAR(gears[2 + i]->m_position.y, c.y[i], 1e-3f) << c.what;
            EXPECT_EQ(gears[2 + i]->m_state, Gear::Free);
        }
    }
}

TEST(GearsGame, PressesOnTheEndsOrOnMovingGearsMoveNothing)
{
    GearsBoard board;
    board.create(chain(1));
    // Empties the list, so that the comparison after the press sees only the press's own sound.
    board.gears_sounds();
    press_at(board, {100, 100});
    EXPECT_EQ(board.gears_sounds(), (std::vector<std::string>{"element_catch_attached"}));
    EXPECT_EQ(board.gear(0).m_state, Gear::Attached);
    EXPECT_FALSE(board.gear(0).m_held);
    // A gear still on its way.
    Gear& moving = board.gear(2);
    board.game->points()[2].gear = board.game->gears()[2];
    moving.m_position = {197.67f, 120.0f};
    // The attach is set up by hand, the point's gear first and then the gear's own move, so no
    // press or release adds a sound before the one being tested.
    moving.start_attach(2);
    press_at(board, moving.m_position);
    EXPECT_TRUE(board.gears_sounds().empty());
    EXPECT_EQ(moving.m_state, Gear::Attaching);
    EXPECT_FALSE(moving.m_held);
}

// Alpha rises in a straight line with the distance to the free point, from the minimum of 80 at
// the point to 255 at one tip radius, and stays there. Halfway, at 17.78, it is 80 + 175 × 0.5 =
// 167.5.
TEST(GearsGame, AFreeGearFadesNearAFreePoint)
{
    GearsBoard board;
    board.create(GearsBoard::node(GearsBoard::types(1, 0, 80.0f) +
                                  GearsBoard::points({"100;100", "100;500", "400;300"}, 0, 1, 1.0f)));
    Gear& gear = board.gear(2);
    struct Case { float dx; float alpha; };
    const Case cases[] = {{0, 80}, {tip_small / 2, 80 + 175 * 0.5f}, {tip_small, 255}, {tip_small + 10, 255}};
    for (const Case& c : cases) {
        gear.m_position = {400 + c.dx, 300};
        // With a time step of zero the alpha depends on the position just set and on nothing that
        // moves.
        gear.update(0.0f);
        EXPECT_NEAR(gear.m_alpha, c.alpha, 1e-3f) << c.dx;
    }
}

// Completion counts a gear as soon as the release has given it a point, so the game can be
// complete while that gear is still 15 away from it.
TEST(GearsGame, CompleteWhileTheLastGearIsStillAttaching)
{
    GearsBoard board;
    // The finish (12 teeth) 68 beyond point2, which meshes with both ends.
    board.create(GearsBoard::node(GearsBoard::types(1, 0) +
                                  GearsBoard::points({"100;100", "265.67;100", "197.67;100"}, 0, 1, 1.0f, 1, 0)));
    EXPECT_FALSE(board.game->is_complete());
    Gear& gear = board.gear(2);
    gear.m_position = {197.67f, 115.0f};
    press_at(board, gear.m_position);
    board.game->on_select_release();
    EXPECT_EQ(gear.m_state, Gear::Attaching);
    EXPECT_TRUE(board.game->is_complete());
}

// The request is 0 for nothing, 1 over a gear that can be picked up and 2 while one is held. A
// frame runs after each change before the request is read.
TEST(GearsGame, TheCursorAsksForDraggingHandOrNothing)
{
    GearsBoard board;
    board.create(chain(1));
    Gear& gear = board.gear(2);
    board.mouse = {100, 100};   // over the start gear
    board.frames(1);
    EXPECT_EQ(board.game->cursor_request(), 0);
    board.mouse = {static_cast<int>(gear.m_position.x), static_cast<int>(gear.m_position.y)};
    board.frames(1);
    EXPECT_EQ(board.game->cursor_request(), 1);
    board.game->on_select_press();
    board.frames(1);
    EXPECT_EQ(board.game->cursor_request(), 2);
    // Holding outranks what lies under the mouse, so leaving the gear behind must not end the
    // dragging cursor.
    board.mouse = {5, 5};       // over nothing, still holding
    board.frames(1);
    EXPECT_EQ(board.game->cursor_request(), 2);
}

// The count isn't tied to this board: 1 and 0 hold only if the games of earlier tests in the same
// process have dropped their sounds too.
TEST(GearsGame, TheRotationSoundStopsWhenTheGameGoes)
{
    GearsBoard board;
    board.create(chain(0));
    EXPECT_EQ(count(board.gears_sounds(), "gears_rotation"), 1);
    EXPECT_EQ(nelvo::brisko::registered_sound_count(), 1u);
    board.game.reset();
    EXPECT_EQ(nelvo::brisko::registered_sound_count(), 0u);
}

TEST(GearsEditMode, APressRemovesEveryFreePointButTheEnds)
{
    struct Case {
        const char* what;
        std::vector<std::string> points;
        int start, finish;
        int occupied;                       // a point that gets a loose gear, or -1
        std::vector<Point> left;
        int start_after, finish_after;
    };
    // The third case is the one that tells the two ways of removing apart. Moving the last point
    // into slot 0 puts the start at 0 and leaves the finish at 1; closing the gap by shifting
    // would give finish 0 and start 1.
    const Case cases[] = {
        {"the last points move into the gaps",
         {"100;100", "100;500", "300;100", "300;300", "300;500", "500;100"}, 0, 1, 3,
         {{100, 100}, {100, 500}, {300, 300}}, 0, 1},
        {"the finish follows the last point", {"100;100", "300;100", "300;300", "100;500"}, 0, 3, -1,
         {{100, 100}, {100, 500}}, 0, 1},
        {"the start follows the last point", {"300;300", "100;500", "100;100"}, 2, 1, -1,
         {{100, 100}, {100, 500}}, 0, 1},
    };
    for (const Case& c : cases) {
        GearsBoard board;
        board.create(GearsBoard::node(GearsBoard::types(1, 0) +
                                      GearsBoard::points(c.points, c.start, 1, 1.0f, c.finish, 0)));
        if (c.occupied >= 0)
            board.attach(2, c.occupied);
        board.game->set_mode(1);
        // Over no gear, so the press does nothing but clean up the points.
        board.mouse = {5, 5};
        board.game->on_select_press();
        const auto& pts = board.game->points();
        ASSERT_EQ(pts.size(), c.left.size()) << c.what;
        for (std::size_t i = 0; i < pts.size(); ++i)
            EXPECT_EQ(pts[i].position, c.left[i]) << c.what << " " << i;
        // The index lives in the settings as well as in the game, and the two must not drift apart
        // when points are renumbered.
        EXPECT_EQ(board.settings->m_start_point, c.start_after) << c.what;
        EXPECT_EQ(board.game->start_point(), c.start_after) << c.what;
        EXPECT_EQ(board.settings->m_finish_point, c.finish_after) << c.what;
        // The start gear still turns from its (renumbered) point.
        const float angle = board.gear(0).m_angle;
        board.frames(1);
        EXPECT_NE(board.gear(0).m_angle, angle) << c.what;
    }
}

// In edit mode the press first clears the free points and the release then adds one where the gear
// is, so the list goes from 4 to 2 to 3 and the new point has index 2.
TEST(GearsEditMode, ALetGoGearGetsAPointUnderIt)
{
    GearsBoard board;
    board.create(chain(2));
    board.game->set_mode(1);
    Gear& gear = board.gear(2);
    press_at(board, gear.m_position);
    board.mouse = {400, 300};
    board.frames(1);
    const Point let_go = gear.m_position;
    // The tolerance of 1 leaves room for the rounding of the mouse in press_at.
    EXPECT_NEAR(let_go.x, 400, 1);
    EXPECT_NEAR(let_go.y, 300, 1);
    board.game->on_select_release();
    ASSERT_EQ(board.game->points().size(), 3u);   // the two free points went with the press
    // Exact, since the point takes the gear's own position and not the mouse's.
    EXPECT_EQ(board.game->points()[2].position, let_go);
    EXPECT_EQ(gear.m_state, Gear::Attaching);
    EXPECT_EQ(board.game->point_of(gear), 2);
    EXPECT_EQ(board.events, 1);
    board.frames(60);
    ASSERT_EQ(gear.m_state, Gear::Attached);

    // Picked up again and let go at once, while still rising: a new point,
    // but the gear stays free.
    press_at(board, gear.m_position);
    // A gear taken off a point starts by rising, whereas one picked up loose can be attached at
    // once. That is why this release makes a point without sending the gear to it or raising
    // another event.
    ASSERT_EQ(gear.m_state, Gear::Lifting);
    EXPECT_EQ(board.game->points().size(), 2u);
    board.game->on_select_release();
    EXPECT_EQ(board.game->points().size(), 3u);
    EXPECT_EQ(board.game->points()[2].position, gear.m_position);
    EXPECT_EQ(gear.m_state, Gear::Lifting);
    board.frames(60);
    EXPECT_EQ(gear.m_state, Gear::Free);
    EXPECT_EQ(board.events, 1);
}

// The text has two top elements, so it is no XML document by itself and must be put inside a
// game's node to be read. Numbers are written with six significant digits: 0.1234567 becomes
// 0.123457, and the values read back are compared with the rounded ones.
TEST(GearsEditMode, ThePointsFileIsAFragmentOfTheListThatReadsBack)
{
    GearsBoard board;
    board.create(GearsBoard::node(GearsBoard::types(0, 0) +
                                  GearsBoard::points({"120; 45", "200;45.5", "0.1234567;-3"}, 0, 1, 2.5f, 2, 0)));
    const std::string file = board.dir / "gears_points.xml";
    board.game->write_points(file);
    const std::string expected = "<points\n"
                                 "  point0 = \"120; 45\"\n"
                                 "  point1 = \"200; 45.5\"\n"
                                 "  point2 = \"0.123457; -3\"\n"
                                 "/>\n"
                                 "\n"
                                 "<ends>\n"
                                 "  <start point=\"0\" gear=\"1\" speed = \"2.5\"/>\n"
                                 "  <finish point=\"2\" gear=\"0\"/>\n"
                                 "</ends>\n";
    EXPECT_EQ(testing_support::read_bytes(file), expected);

    // The back acceleration is added because settings without it are refused. The id may differ
    // from the game that wrote the fragment, as the fragment doesn't hold one.
    testing_support::write_bytes(board.dir / "back.xml", "<list><g2><gear_attach back_acceleration=\"1\"/>" + expected + "</g2></list>");
    const nelvo::gears::GearsSettings back(board.dir / "back.xml", "g2", nullptr, nullptr);
    ASSERT_EQ(back.m_points.size(), 3u);
    EXPECT_EQ(back.m_points[0], (Point(120, 45)));
    EXPECT_EQ(back.m_points[1], (Point(200, 45.5f)));
    EXPECT_EQ(back.m_points[2], (Point(0.123457f, -3)));
    EXPECT_EQ(back.m_start_point, 0);
    EXPECT_EQ(back.m_start_gear, 1);
    EXPECT_EQ(back.m_start_speed, 2.5f);
    EXPECT_EQ(back.m_finish_point, 2);
    EXPECT_EQ(back.m_finish_gear, 0);
}

// A name without a folder goes to the product's data folder, while the full paths in the
// neighbouring tests are used as they are.
TEST(GearsEditMode, ARelativeNameIsWrittenInThePlayersFolder)
{
    GearsBoard board;
    board.create(chain(0));
    const std::string file = nelvo::product_data_folder() + "/gears_points_test.xml";
    board.game->write_points("gears_points_test.xml");
    EXPECT_TRUE(testing_support::path_exists(file));
    // This file lies outside the board's temporary folder, so the test has to delete it itself.
    // The check above doesn't stop the test, so this line is reached even when it fails.
    std::remove(file.c_str());
}

// A failed write is only logged: an exception leaving write_points would fail this test.
TEST(GearsEditMode, APointsFileThatCannotBeWrittenIsNamedInTheLog)
{
    GearsBoard board;
    board.create(chain(0));
    testing_support::LogCapture log(board.dir / "log.txt");
    const std::string file = board.dir / "no/such/folder/gears_points.xml";
    board.game->write_points(file);
    EXPECT_FALSE(testing_support::path_exists(file));
    EXPECT_NE(log.text().find(file), std::string::npos);
}

TEST(GearsGame, DrawsGearsTurnedWithTheirOutlines)
{
    GearsBoard board;
    board.add_picture("/small", 72, 72, 0xFF0000FFu);
    board.create(chain(1));
    Gear& gear = board.gear(2);
    ASSERT_NE(gear.m_image, nullptr);
    // Hit inside the picture's opaque pixels, turned or not; a missing
    // picture would hit by the root circle.
    EXPECT_TRUE(gear.hit(gear.m_position));
    gear.m_angle = 1.0f;
    // Turned by 1 rad, the offset (30, 0) is about 16 and 25 along the picture's own axes, inside
    // its half size of 36. An offset of 60 is beyond even the half diagonal of 51.
    EXPECT_TRUE(gear.hit({gear.m_position.x + 30, gear.m_position.y}));
    EXPECT_FALSE(gear.hit({gear.m_position.x + 60, gear.m_position.y}));
    EXPECT_TRUE(board.gear(0).hit({100 + r_small, 100}));   // the start gear has no picture

    Vivra::MemoryImage screen;
    screen.Allocate(800, 600);
    Vivra::Graphics graphics(&screen);
    board.game->toggle_geometry();
    EXPECT_TRUE(board.game->geometry_shown());
    board.game->draw(&graphics);
    ASSERT_NE(gear.m_outline, nullptr);
    // 2 × 35 + 2 = 72: the tip radius of 35.56 is cut to a whole number before doubling, and the 2
    // adds a margin.
    EXPECT_EQ(gear.m_outline->Width(), 2 * static_cast<int>(tip_small) + 2);
    // The outline's centre square is white over the blue gear (turned, so
    // sampled between pixels).
    const std::uint32_t centre =
        screen.Pixels()[static_cast<int>(gear.m_position.y) * 800 + static_cast<int>(gear.m_position.x) + 1];
    // Red sits in bits 16 to 23 and is 0 in the blue picture, so a high value can only come from
    // the white square. The limit is loose because sampling between pixels mixes the two colours.
    EXPECT_GT((centre >> 16) & 0xFFu, 0x80u);
    // Twelve pixels out the square has ended but the root circle is still far off, so the plain
    // picture shows through.
    const std::uint32_t body =
        screen.Pixels()[static_cast<int>(gear.m_position.y) * 800 + static_cast<int>(gear.m_position.x) + 12];
    EXPECT_LT((body >> 16) & 0xFFu, 0x10u);
    EXPECT_GT(body & 0xFFu, 0xF0u);
}

} // namespace gears_game_test
