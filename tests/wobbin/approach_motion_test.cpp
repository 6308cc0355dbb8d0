#include "wobbin/approach_motion.h"

#include <gtest/gtest.h>

#include <vector>

namespace approach_motion_test {

using nelvo::wobbin::ApproachMotion;

TEST(ApproachMotion, InitGivesTheDecelerationThatStopsTheMaxSpeedWithinThePath)
{
    struct Case { float v, m, a, p, deceleration; };
    const Case cases[] = {
        {0.0f, 100.0f, 50.0f, 25.0f, 200.0f},     // 100² / (2 × 25)
        {0.0f, 100.0f, -50.0f, 25.0f, -200.0f},   // towards a lower target
        {0.0f, 100.0f, 0.0f, 25.0f, 0.0f},        // no acceleration: never brakes
    };
    for (const Case& c : cases) {
        ApproachMotion motion;
        motion.init(c.v, c.m, c.a, c.p);
        EXPECT_EQ(motion.deceleration(), c.deceleration) << c.a;
        EXPECT_EQ(motion.speed(), c.v);
        EXPECT_EQ(motion.max_speed(), c.m);
        EXPECT_EQ(motion.acceleration(), c.a);
    }
}

// From 0 to 300 with v 10, max 100, a 50, path 25 and dt 0.1: the speed rises
// by 5 a step to 100 (positions 1.5, 3.5, ... 103.5), holds at 100 up to
// 283.5, where the braking distance (20 at speed 100) covers the 16.5 left;
// it then falls to 80, 60 and 40: 291.5, 297.5, and the last step would pass
// 300, so it ends there exactly.
TEST(ApproachMotion, TraceFromZeroToThreeHundredAcceleratesHoldsAndBrakesOnTheTarget)
{
    std::vector<float> expected_steps;
    for (int v = 15; v <= 100; v += 5)
        expected_steps.push_back(v * 0.1f);
    for (int i = 0; i < 18; ++i)
        expected_steps.push_back(10.0f);
    expected_steps.push_back(8.0f);
    expected_steps.push_back(6.0f);

    ApproachMotion motion;
    motion.init(10.0f, 100.0f, 50.0f, 25.0f);
    float x = 0.0f;
    for (size_t i = 0; i < expected_steps.size(); ++i) {
        const float next = motion.step(0.1f, x, 300.0f);
        ASSERT_NEAR(next - x, expected_steps[i], 1e-3f) << "step " << i;
        ASSERT_LT(next, 300.0f) << "step " << i;
        x = next;
    }
    EXPECT_NEAR(x, 297.5f, 1e-3f);
    EXPECT_EQ(motion.step(0.1f, x, 300.0f), 300.0f);
    EXPECT_NEAR(motion.speed(), 40.0f, 1e-3f);
}

TEST(ApproachMotion, EndsExactlyOnTheTarget)
{
    // A step from 99 that would reach 101 returns 100 itself.
    ApproachMotion overshoot;
    overshoot.init(20.0f, 100.0f, 0.0f, 25.0f);
    EXPECT_EQ(overshoot.step(0.1f, 99.0f, 100.0f), 100.0f);

    // The same downwards.
    ApproachMotion down;
    down.init(-20.0f, 100.0f, 0.0f, 25.0f);
    EXPECT_EQ(down.step(0.1f, 1.0f, 0.0f), 0.0f);

    // No speed and no acceleration: the first step jumps to the target.
    ApproachMotion still;
    still.init(0.0f, 100.0f, 0.0f, 25.0f);
    EXPECT_EQ(still.step(0.033f, 5.0f, 250.0f), 250.0f);
}

TEST(ApproachMotion, AMotionMovingAwayKeepsAccelerating)
{
    // Speed and deceleration of opposite signs: no braking, the speed grows
    // by the acceleration each step up to the limit.
    ApproachMotion motion;
    motion.init(-10.0f, 100.0f, 50.0f, 25.0f);
    float x = 10.0f;
    x = motion.step(0.1f, x, 20.0f);
    EXPECT_NEAR(motion.speed(), -5.0f, 1e-5f);
    EXPECT_NEAR(x, 9.5f, 1e-5f);
    x = motion.step(0.1f, x, 20.0f);
    EXPECT_EQ(motion.speed(), 0.0f);
    // Its speed reached 0: it ends on the target at once.
    EXPECT_EQ(x, 20.0f);
}

TEST(ApproachMotion, AZeroBrakingPathNeverBrakesBeforeTheTarget)
{
    ApproachMotion motion;
    motion.init(50.0f, 50.0f, 10.0f, 0.0f);
    float x = 0.0f;
    int steps = 0;
    while (x != 50.0f && steps < 100) {
        x = motion.step(0.25f, x, 50.0f);
        EXPECT_EQ(motion.speed(), 50.0f);
        ++steps;
    }
    EXPECT_EQ(steps, 4);
}

} // namespace approach_motion_test
