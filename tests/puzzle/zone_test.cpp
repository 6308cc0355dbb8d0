/*
 * Checks what box zones and compounds of them report for area, centre, radius and containment, and
 * how they turn random draws into points. Tests that depend on chance seed the process's generator
 * so that the next one or two draws have known values. That seeding has to come right before the
 * call under test, because each draw moves the shared generator on.
 */
#include "puzzle/zone.h"

#include "nelvo/crt_random.h"
#include "puzzle/generator_seeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zone_test {


namespace {

using nelvo::math::Point2;
using nelvo::puzzle::Zone;
using nelvo::puzzle::ZoneBox;
using nelvo::puzzle::ZoneCompound;
using puzzle_testing::seed_for_first;
using puzzle_testing::seed_for_pair;

// Returned as a shared pointer because a compound takes its children that way, and the tests
// compare the chosen child by pointer identity.
std::shared_ptr<ZoneBox> box(float x1, float y1, float x2, float y2)
{
    auto zone = std::make_shared<ZoneBox>();
    zone->set_rect(x1, y1, x2, y2);
    return zone;
}

// Leaves the process's generator as a fresh program has it.
class Zones : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT leaves the test body early.
    ~Zones() override { nelvo::srand(1); }
};

TEST_F(Zones, BoxHoldsItsLeftAndTopEdgesButNotItsRightAndBottom)
{
    const auto zone = box(0, 0, 10, 10);
    struct Case {
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {0, 0, true}, {9.99f, 5, true}, {10, 5, false}, {5, 10, false}, {-0.01f, 5, false}, {5, 9.99f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zone->contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
}

TEST_F(Zones, BoxMeasures)
{
    const auto zone = box(0, 0, 6, 8);
    EXPECT_EQ(zone->area(), 48.0f);
    EXPECT_EQ(zone->center(), (Point2<float>(3, 4)));
    // Half the diagonal: √(6² + 8²) / 2 = 10 / 2.
    EXPECT_EQ(zone->radius(), 5.0f);
    // Nothing turns a box upright: inverted in one axis, the area is negative.
    EXPECT_EQ(box(10, 0, 0, 10)->area(), -100.0f);
    // No x is both at least 10 and below 0, so an inverted box holds no point.
    EXPECT_FALSE(box(10, 0, 0, 10)->contains(5, 5));
}

TEST_F(Zones, BoxDrawsYFirstAndReachesTheFarEdges)
{
    const auto zone = box(0, 0, 10, 20);
    struct Case {
        int r1, r2;
        Point2<float> point;
    };
    // r1 places y, r2 places x; 32767 gives the right or bottom edge itself.
    const Case cases[] = {
        {32767, 0, {0, 20}},
        {0, 32767, {10, 0}},
    };
    for (const Case& c : cases) {
        const auto seed = seed_for_pair(c.r1, c.r2);
        // The seed is optional, so stop here rather than dereference an empty one.
        ASSERT_TRUE(seed.has_value());
        nelvo::srand(*seed);
        EXPECT_EQ(zone->random_point(), c.point) << c.r1 << ", " << c.r2;
    }
}

TEST_F(Zones, CompoundChoosesByArea)
{
    ZoneCompound zone;
    const auto big = box(0, 0, 10, 3);     // area 30
    const auto small = box(0, 10, 10, 11); // area 10
    // The order of adding matters: the first child takes the low draws, up to 30 of the total 40,
    // and the second takes the rest.
    zone.add(big);
    zone.add(small);
    EXPECT_EQ(zone.area(), 40.0f);
    struct Case {
        int draw;
        std::shared_ptr<ZoneBox> chosen;
    };
    // Three quarters of 32767 is 24575.25.
    const Case cases[] = {{0, big}, {12000, big}, {24575, big}, {24576, small}, {32767, small}};
    for (const Case& c : cases) {
        nelvo::srand(seed_for_first(c.draw));
        EXPECT_EQ(zone.choose(), c.chosen) << c.draw;
    }
    // The point comes from the chosen child, which draws next.
    nelvo::srand(seed_for_first(32767));
    const Point2<float> point = zone.random_point();
    // A draw can land on the bottom edge, which contains() leaves out, so y = 11 is accepted
    // separately.
    EXPECT_TRUE(small->contains(point.x, point.y) || point.y == 11.0f);
}

TEST_F(Zones, CompoundOfZeroAreaChildTakesItOnlyForAZeroDraw)
{
    ZoneCompound zone;
    const auto flat = box(0, 0, 10, 0);
    const auto solid = box(0, 0, 1, 1);
    zone.add(flat);
    zone.add(solid);
    // The flat child's share ends at 0, and a draw of 0 still falls within it; a draw of 1 is
    // already past it.
    nelvo::srand(seed_for_first(0));
    EXPECT_EQ(zone.choose(), flat);
    nelvo::srand(seed_for_first(1));
    EXPECT_EQ(zone.choose(), solid);
}

TEST_F(Zones, EmptyCompound)
{
    ZoneCompound zone;
    EXPECT_EQ(zone.area(), 0.0f);
    EXPECT_EQ(zone.center(), (Point2<float>(0, 0)));
    EXPECT_EQ(zone.radius(), 0.0f);
    EXPECT_FALSE(zone.contains(0, 0));
    nelvo::srand(seed_for_first(32767));
    EXPECT_EQ(zone.choose(), nullptr);
    EXPECT_EQ(zone.random_point(), (Point2<float>(0, 0)));
}

TEST_F(Zones, CompoundGeometry)
{
    ZoneCompound zone;
    zone.add(box(0, 0, 2, 2));
    zone.add(box(4, 0, 6, 2));
    EXPECT_EQ(zone.area(), 8.0f);
    EXPECT_EQ(zone.center(), (Point2<float>(3, 1)));
    // From the centre 2 to a child's centre, plus its half diagonal √2.
    EXPECT_FLOAT_EQ(zone.radius(), 2.0f + std::sqrt(2.0f));
    EXPECT_TRUE(zone.contains(5, 1));
    // The compound's own centre lies in the gap between x = 2 and x = 4, and only the children's
    // areas count as inside.
    EXPECT_FALSE(zone.contains(3, 1));
}

TEST_F(Zones, ChildAddedTwiceCountsTwice)
{
    ZoneCompound zone;
    const auto child = box(0, 0, 4, 5);
    zone.add(child);
    zone.add(child);
    EXPECT_EQ(zone.children().size(), 2u);
    EXPECT_EQ(zone.area(), 40.0f);
    EXPECT_EQ(zone.center(), (Point2<float>(2, 2.5f)));
    // Both entries share one centre, so the distance to add to the child's radius is zero.
    EXPECT_EQ(zone.radius(), child->radius());
}

} // namespace

} // namespace zone_test
