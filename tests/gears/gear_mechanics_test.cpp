#include "gears/Gears.h"

#include "support/gears_board.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gear_mechanics_test {

using nelvo::gears::Gear;
using nelvo::gears::gap_phase;
using nelvo::gears::mesh_phase;
using nelvo::gears::wrap_angle;
using Point = nelvo::math::Point2<float>;
using testing_support::GearsBoard;

namespace {

const float pi = 3.1415927f;

// Start (24 teeth) on point0, finish (12 teeth) on point1, far apart.
std::string far_ends(const std::vector<std::string>& more = {}, int small = 0, int big = 0, float speed = 1.5f)
{
    std::vector<std::string> pts{"100;100", "100;500"};
    pts.insert(pts.end(), more.begin(), more.end());
    return GearsBoard::node(GearsBoard::types(small, big) + GearsBoard::points(pts, 0, 1, speed));
}

} // namespace

TEST(GearMechanics, GearsMeshFromTipsTouchingToTipsOnTheOtherRoot)
{
    GearsBoard board;
    board.create(far_ends());
    const auto& s = board.game->settings();
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            const float lower = s.root_radius(a) + s.root_radius(b) + 5.0f;
            const float upper = s.tip_radius(a) + s.tip_radius(b);
            struct Case { float d; bool mesh; };
            const Case cases[] = {{lower, true}, {upper, true}, {lower - 0.001f, false}, {upper + 0.001f, false},
                                  {(lower + upper) / 2, true}};
            for (const Case& c : cases) {
                EXPECT_EQ(board.game->gears_mesh(a, b, Point(0, 0), Point(c.d, 0)), c.mesh)
                    << a << " " << b << " at " << c.d;
                EXPECT_EQ(board.game->gears_mesh(a, b, Point(0, 0), Point(0, -c.d)), c.mesh);
            }
        }
    }
}

TEST(GearMechanics, PointsMeshOnlyBetweenTwoGearsOnDifferentPoints)
{
    GearsBoard board;
    // point2 at 97.67 from the start: 24 and 12 teeth mesh from 96.67 to 101.67.
    board.create(far_ends({"197.67;100"}, 1));
    auto& game = *board.game;
    EXPECT_FALSE(game.points_mesh(0, 0, false));
    EXPECT_FALSE(game.points_mesh(0, 2, false));       // point2 is free
    EXPECT_TRUE(game.neighbour_points(2, false).empty());

    game.points()[2].gear = game.gears()[2];
    board.gear(2).start_attach(2);
    EXPECT_TRUE(game.points_mesh(0, 2, false));
    EXPECT_TRUE(game.points_mesh(2, 0, false));
    EXPECT_FALSE(game.points_mesh(0, 2, true));        // still attaching
    EXPECT_EQ(game.neighbour_points(0, false), (std::vector<int>{2}));
    EXPECT_TRUE(game.neighbour_points(0, true).empty());

    board.gear(2).set_attached(2);
    EXPECT_TRUE(game.points_mesh(0, 2, true));
    EXPECT_EQ(game.neighbours(board.gear(0), true).size(), 1u);
    EXPECT_TRUE(game.connected(0, 2, true));
    EXPECT_TRUE(game.connected(1, 1, true));
    EXPECT_FALSE(game.connected(0, 1, false));
    // Driven through the attached chain; not with a start speed of 0.
    EXPECT_TRUE(game.is_driven(board.gear(2)));
}

TEST(GearMechanics, AStartSpeedOfZeroDrivesNothing)
{
    GearsBoard board;
    board.create(far_ends({"197.67;100"}, 1, 0, 0.0f));
    board.attach(2, 2);
    EXPECT_FALSE(board.game->is_driven(board.gear(2)));
    const float angle = board.gear(2).m_angle;
    board.frames(5);
    EXPECT_EQ(board.gear(0).m_angle, 0.0f);
    EXPECT_EQ(board.gear(2).m_angle, angle);
}

TEST(GearMechanics, FindAttachPointFollowsTheLayoutRules)
{
    struct Case {
        const char* what;
        std::vector<std::string> points;   // after the two ends
        std::vector<int> attached;         // points (index into all) that get a small gear, in order
        int attaching_point;               // a point whose gear is still attaching, or -1
        Point gear_at;                     // the small gear being dropped
        int expected;
    };
    const Case cases[] = {
        {"a free point within the distance", {"400;319"}, {}, -1, {400, 300}, 2},
        {"an occupied point is skipped", {"400;310", "400;700"}, {2}, -1, {400, 300}, -1},
        // 24.1 from the gear, 14.1 from its shadow at (406, 308).
        {"near only the shadow", {"416;318"}, {}, -1, {400, 300}, 2},
        {"too far from both", {"430;300"}, {}, -1, {400, 300}, -1},
        // Another axis 30 away lies under the gear's tips (R = 35.56), free or not.
        {"an axis within the tip radius", {"400;300", "430;300"}, {}, -1, {400, 300}, -1},
        // An occupied point 50 away: tips of both reach past the other's root.
        {"overlapping teeth", {"400;300", "450;300"}, {3}, -1, {400, 300}, -1},
        // Two gears 68 apart, meshing, and the new one meshing with both.
        {"a loop through an attaching gear", {"434;358.89", "400;300", "468;300"}, {3}, 4, {434, 358.89f}, -1},
        {"no loop without the link", {"434;358.89", "400;300", "568;300"}, {3}, 4, {434, 358.89f}, 2},
        // The lower index wins although the other point is nearer.
        {"first acceptable index", {"400;319", "400;283"}, {}, -1, {400, 300}, 2},
    };
    for (const Case& c : cases) {
        GearsBoard board;
        board.create(far_ends(c.points, 4));
        std::size_t next = 2;
        for (int point : c.attached)
            board.attach(next++, point);
        if (c.attaching_point >= 0) {
            board.game->points()[c.attaching_point].gear = board.game->gears()[next];
            board.gear(next).m_position = board.game->points()[c.attaching_point].position;
            board.gear(next++).start_attach(c.attaching_point);
        }
        Gear& dropped = board.gear(next);
        dropped.m_position = c.gear_at;
        EXPECT_EQ(board.game->find_attach_point(dropped), c.expected) << c.what;
    }
}

TEST(GearMechanics, NearestFreePointTakesTheLowerIndexOnATie)
{
    GearsBoard board;
    board.create(far_ends({"300;100", "500;300", "300;500", "100;300"}, 1));
    Gear& gear = board.gear(2);
    gear.m_position = {300, 300};
    EXPECT_EQ(board.game->nearest_free_point(gear), 2);
    gear.m_position = {300, 480};
    EXPECT_EQ(board.game->nearest_free_point(gear), 4);
    // Occupied points do not count; with none free there is none.
    gear.m_position = {110, 100};
    EXPECT_EQ(board.game->nearest_free_point(gear), 2);
}

TEST(GearMechanics, PhasesMatchCasesWorkedByHand)
{
    GearsBoard board;
    board.create(far_ends({}, 1, 1));
    Gear& small = board.gear(3);   // 12 teeth: tooth base and gap π/12 each
    Gear& big = board.gear(2);     // 24 teeth
    ASSERT_EQ(small.m_type, 0);
    ASSERT_EQ(big.m_type, 1);

    // Gap centres at π/12 + π/24 + j π/6: the nearest to direction 0 lies at
    // −π/24.
    small.m_position = {0, 0};
    small.m_angle = 0.0f;
    EXPECT_NEAR(gap_phase(small, Point(100, 0)), -pi / 24, 1e-5f);
    // Towards direction π/2: (π/2 − π/8) / (π/6) = 2.25 → 2: π/3 + π/8 − π/2.
    EXPECT_NEAR(gap_phase(small, Point(0, 100)), pi / 3 + pi / 8 - pi / 2, 1e-5f);

    // The small gear at the origin, the big one at (100, 0): its nearest
    // tooth centre is at π/24 (angle 0), so e = π/24 and the big gear's gap
    // must stand at −π/24 × 12/24.
    big.m_position = {100, 0};
    EXPECT_NEAR(mesh_phase(small, big, Point(0, 0), 0.0f), -pi / 48, 1e-5f);
    // At angle 0.3 the tooth centres are 0.3 + π/24 + j π/6: j = −1 gives
    // e = 0.3 + π/24 − π/6, and the result is −e / 2.
    EXPECT_NEAR(mesh_phase(small, big, Point(0, 0), 0.3f), -(0.3f + pi / 24 - pi / 6) / 2, 1e-5f);
}

TEST(GearMechanics, WrapAngleEndsForEveryValue)
{
    EXPECT_NEAR(wrap_angle(7.0f, 0.0f, 2 * pi), 7.0f - 2 * pi, 1e-6f);
    EXPECT_NEAR(wrap_angle(-0.5f, 0.0f, 2 * pi), 2 * pi - 0.5f, 1e-6f);
    EXPECT_NEAR(wrap_angle(4.0f, -pi, pi), 4.0f - 2 * pi, 1e-6f);
    EXPECT_EQ(wrap_angle(1.0f, 0.0f, 2 * pi), 1.0f);
    // Far away: one fmod first, then within [lo, hi).
    const float far = wrap_angle(1e30f, 0.0f, 2 * pi);
    EXPECT_GE(far, 0.0f);
    EXPECT_LT(far, 2 * pi);
    const float huge = wrap_angle(-3e7f, -pi, pi);
    EXPECT_GE(huge, -pi);
    EXPECT_LT(huge, pi);
    // No number stays no number, and returns.
    EXPECT_TRUE(std::isnan(wrap_angle(INFINITY, 0.0f, 2 * pi)));
    EXPECT_TRUE(std::isnan(wrap_angle(NAN, 0.0f, 2 * pi)));
}

} // namespace gear_mechanics_test
