#include "gui/scene/smooth_movement.h"

#include "nelvo/crt_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace smooth_movement_test {

using nelvo::brannoc::gui::build_arc_length_path;
using nelvo::brannoc::gui::MovementArea;
using nelvo::brannoc::gui::Path;
using nelvo::brannoc::gui::SmoothMovement;
using nelvo::brannoc::gui::Vec2;

namespace {

// The generator's first draws after srand(1).
constexpr float r1 = 41;
constexpr float r2 = 18467;

float distance(const Vec2& a, const Vec2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The length of the Hermite segment p0 → p1 with tangents m0, m1, by the
// midpoint rule on |P'(u)| in fine steps, apart from the spline's own code.
double segment_length(Vec2 p0, Vec2 m0, Vec2 p1, Vec2 m1)
{
    const int n = 200000;
    double total = 0;
    for (int i = 0; i < n; ++i) {
        const double u = (i + 0.5) / n;
        const double a = 6 * u * u - 6 * u, b = 3 * u * u - 4 * u + 1, c = 6 * u - 6 * u * u,
                     d = 3 * u * u - 2 * u;
        const double dx = a * p0.x + b * m0.x + c * p1.x + d * m1.x;
        const double dy = a * p0.y + b * m0.y + c * p1.y + d * m1.y;
        total += std::hypot(dx, dy) / n;
    }
    return total;
}

} // namespace

TEST(MovementArea, KeepingInsideMovesAPointToTheNearestPlaceTheBoxFits)
{
    MovementArea rect;
    rect.set_area(MovementArea::Rect{0, 0, 100, 50});
    struct Case {
        Vec2 p, size, expected;
    };
    const Case cases[] = {
        {{30, 20}, {20, 10}, {30, 20}},   // already inside
        {{-5, 25}, {20, 10}, {10, 25}},   // past the left edge
        {{50, 60}, {20, 10}, {50, 45}},   // below the bottom
        {{99, -1}, {20, 10}, {90, 5}},    // a corner
        {{10, 20}, {200, 10}, {50, 20}},  // wider than the area: its middle
    };
    for (const Case& c : cases) {
        const Vec2 kept = rect.keep_inside(c.p, c.size);
        EXPECT_FLOAT_EQ(kept.x, c.expected.x);
        EXPECT_FLOAT_EQ(kept.y, c.expected.y);
    }
    EXPECT_EQ(MovementArea().keep_inside({-7, 3}, {5, 5}), Vec2(-7, 3));
}

TEST(MovementArea, RandomPointsKeepTheBoxInsideDrawingAlongTheSecondEdgeFirst)
{
    struct Case {
        const char* what;
        Vec2 a, b, c;
        Vec2 size;
        Vec2 expected;
    };
    // Seed 1 draws 41, then 18467: s2 = m2 + 41 (L2 − 2 m2) / 32767,
    // s1 = m1 + 18467 (L1 − 2 m1) / 32767.
    const Case cases[] = {
        {"a box inside", {10, 20}, {110, 20}, {110, 70}, {20, 10},
         {10 + 10 + r2 * 80 / 32767, 20 + 5 + r1 * 40 / 32767}},
        {"a box wider than the area", {0, 0}, {100, 0}, {100, 50}, {200, 10},
         {50, 5 + r1 * 40 / 32767}},
        {"a box taller than the area", {0, 0}, {100, 0}, {100, 50}, {0, 80},
         {r2 * 100 / 32767, 25}},
        // A slanted first edge: u1 = (0.6, 0.8) over 50, u2 = (0, 1) over 100.
        {"a parallelogram", {0, 0}, {30, 40}, {30, 140}, {0, 0},
         {0.6f * (r2 * 50 / 32767), 0.8f * (r2 * 50 / 32767) + r1 * 100 / 32767}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementArea area;
        area.set_area(c.a, c.b, c.c);
        nelvo::srand(1);
        const Vec2 p = area.random_point(c.size);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
    }

    // The rectangle form gives the same corners as the three-corner one.
    MovementArea rect;
    rect.set_area(MovementArea::Rect{10, 20, 110, 70});
    nelvo::srand(1);
    const Vec2 p = rect.random_point({20, 10});
    EXPECT_NEAR(p.x, 20 + r2 * 80 / 32767, 1e-3f);
    EXPECT_NEAR(p.y, 25 + r1 * 40 / 32767, 1e-3f);

    // An empty area gives (0, 0) and draws nothing.
    MovementArea empty;
    EXPECT_TRUE(empty.empty());
    nelvo::srand(1);
    EXPECT_EQ(empty.random_point({5, 5}), Vec2(0, 0));
    EXPECT_EQ(nelvo::rand(), 41);
}

TEST(SmoothPath, KeyTimesAreTheLengthsAlongTheChordKeyedSpline)
{
    // A straight run keeps its chord lengths.
    Path straight;
    build_arc_length_path(straight, {{0, 0}, {30, 0}, {40, 0}}, 0.001f);
    ASSERT_EQ(straight.keys().size(), 3u);
    EXPECT_FLOAT_EQ(straight.keys()[0].time, 0);
    EXPECT_NEAR(straight.keys()[1].time, 30, 1e-3);
    EXPECT_NEAR(straight.keys()[2].time, 40, 1e-3);

    // A right-angled corner: the chord spline keys (0, 0) at 0, (10, 0) at 10,
    // (10, 10) at 20, with tangents (10, 0); (5, 5) at the corner; (0, 10).
    Path corner;
    build_arc_length_path(corner, {{0, 0}, {10, 0}, {10, 10}}, 0.0f);
    const double first = segment_length({0, 0}, {10, 0}, {10, 0}, {5, 5});
    const double second = segment_length({10, 0}, {5, 5}, {10, 10}, {0, 10});
    EXPECT_GT(first, 10.0);  // the curve bows out past the chord
    EXPECT_NEAR(corner.keys()[1].time, first, 1e-3 * first);
    EXPECT_NEAR(corner.keys()[2].time, first + second, 1e-3 * (first + second));
    EXPECT_EQ(corner.keys()[2].value, Vec2(10, 10));
}

TEST(SmoothMovement, CoincidingPointsMakeAPathOfLengthZeroThatIsReplacedAtOnce)
{
    SmoothMovement body(0.033f);
    body.set_area(MovementArea::Rect{5, 5, 5, 5});
    body.set_position({5, 5});
    body.set_motion(100, 4);
    nelvo::srand(1);
    body.build_path();
    ASSERT_EQ(body.path().keys().size(), 4u);
    for (const auto& key : body.path().keys())
        EXPECT_EQ(key.time, 0.0f);

    // Each path of 4 points draws 3 × 2 numbers; the update builds one more.
    nelvo::srand(1);
    std::vector<int> draws;
    for (int i = 0; i < 13; ++i)
        draws.push_back(nelvo::rand());
    nelvo::srand(1);
    body.build_path();
    body.update(0.1f);
    EXPECT_EQ(nelvo::rand(), draws[12]);
    EXPECT_EQ(body.position(), Vec2(5, 5));
    EXPECT_FALSE(body.is_finished());

    // A final path of length 0 is finished at once and is not replaced.
    body.set_target({5, 5});
    EXPECT_TRUE(body.is_finished());
    const int next = (nelvo::srand(7), nelvo::rand());
    nelvo::srand(7);
    body.update(0.1f);
    EXPECT_EQ(nelvo::rand(), next);
}

// A count of points from a broken skin makes a path of at most 256 points;
// counts up to that are kept as given.
TEST(SmoothMovement, APathHasAtMost256Points)
{
    const struct {
        std::uint32_t asked;
        std::size_t keys;
    } cases[] = {{5, 5}, {256, 256}, {257, 256}, {2000000000u, 256}, {0xFFFFFFFFu, 256}};
    for (const auto& c : cases) {
        SmoothMovement body(0.033f);
        body.set_area(MovementArea::Rect{0, 0, 100, 100});
        body.set_position({5, 5});
        body.set_motion(100, c.asked);
        body.build_path();
        EXPECT_EQ(body.path().keys().size(), c.keys) << c.asked;
    }
}

TEST(SmoothMovement, FliesToTheTargetAndStopsOnIt)
{
    SmoothMovement body(0.033f);
    body.set_position({0, 0});
    body.set_speed(50);
    body.set_target({100, 0});
    EXPECT_FALSE(body.is_finished());
    EXPECT_NEAR(body.path().last_time(), 100, 1e-3);

    Vec2 before = body.position();
    int frames = 0;
    while (!body.is_finished() && frames < 40) {
        body.update(0.1f);
        ++frames;
        // Straight along the x axis, never back.
        EXPECT_EQ(body.position().y, 0.0f);
        EXPECT_GE(body.position().x, before.x);
        before = body.position();
    }
    // 5 units of path per frame over a path of 100.
    EXPECT_GE(frames, 20);
    EXPECT_LE(frames, 21);
    EXPECT_EQ(body.position(), Vec2(100, 0));
    body.update(0.1f);
    EXPECT_EQ(body.position(), Vec2(100, 0));
}

TEST(SmoothMovement, WandersFromPathToPathAtTheGivenSpeed)
{
    SmoothMovement body(0.033f);
    body.set_area(MovementArea::Rect{0, 0, 800, 600});
    body.set_position({400, 300});
    body.set_motion(120, 5);
    nelvo::srand(3);
    const float dt = 0.033f;
    double travelled = 0;
    int new_paths = 0;
    float last_time = 0;
    Vec2 before = body.position();
    for (int frame = 0; frame < 3000; ++frame) {
        body.update(dt);
        if (body.time() < last_time)
            ++new_paths;
        last_time = body.time();
        travelled += distance(body.position(), before);
        before = body.position();
        ASSERT_FALSE(body.is_finished());
    }
    EXPECT_GE(new_paths, 3);
    // The path's time is its length: over many paths the body covers about
    // speed × the time spent, less what each path's end leaves untravelled.
    const double expected = 120.0 * dt * 3000;
    EXPECT_NEAR(travelled, expected, 0.05 * expected);
}

} // namespace smooth_movement_test
