// The stopwatch over the performance counter, on the fake clock.
#include "nelvo/brisko/high_resolution_timer.h"

#include "platform/time.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace high_resolution_timer_test {

using nelvo::brisko::HighResolutionTimer;

TEST(HighResolutionTimer, CountsPausesAndRestarts)
{
    platform::FakeClock clock(1000);
    platform::ScopedClock use(clock);
    EXPECT_EQ(HighResolutionTimer::frequency(), 1000000000u);

    HighResolutionTimer timer;
    EXPECT_FALSE(timer.is_paused());
    clock.Advance(35);
    EXPECT_EQ(timer.ticks(), 35000000u);
    EXPECT_EQ(timer.milliseconds(), 35u);

    timer.pause();
    clock.Advance(500);
    EXPECT_TRUE(timer.is_paused());
    EXPECT_EQ(timer.milliseconds(), 35u);
    timer.pause();   // a second pause keeps the first frozen count
    EXPECT_EQ(timer.milliseconds(), 35u);

    timer.restart();
    EXPECT_FALSE(timer.is_paused());
    EXPECT_EQ(timer.ticks(), 0u);
    clock.Advance(7);
    EXPECT_EQ(timer.milliseconds(), 7u);

    // Long runs do not overflow the conversion: 300 days.
    clock.Advance(300ull * 24 * 3600 * 1000);
    EXPECT_EQ(timer.milliseconds(), 300ull * 24 * 3600 * 1000 + 7);
}

TEST(HighResolutionTimer, IsTheShellsTimer)
{
    EXPECT_TRUE((std::is_same<nelvo::brannoc::gui::HighResolutionTimer, HighResolutionTimer>::value));
}

} // namespace high_resolution_timer_test
