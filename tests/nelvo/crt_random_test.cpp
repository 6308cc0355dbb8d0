#include "nelvo/crt_random.h"

#include <gtest/gtest.h>

namespace crt_random_test {

// The first draws of the C library's generator, worked by hand from
// x = x * 214013 + 2531011 and (x >> 16) & 0x7FFF.
TEST(CrtRandom, SeedOneGivesTheKnownSequence)
{
    nelvo::srand(1);
    EXPECT_EQ(nelvo::rand(), 41);
    EXPECT_EQ(nelvo::rand(), 18467);
    EXPECT_EQ(nelvo::rand(), 6334);
    EXPECT_EQ(nelvo::rand(), 26500);
}

TEST(CrtRandom, SeedingAgainRestartsAndDrawsStayInRange)
{
    nelvo::srand(0xFFFFFFFFu);
    int first = nelvo::rand();
    for (int i = 0; i < 1000; ++i) {
        int r = nelvo::rand();
        EXPECT_GE(r, 0);
        EXPECT_LE(r, nelvo::rand_max);
    }
    nelvo::srand(0xFFFFFFFFu);
    EXPECT_EQ(nelvo::rand(), first);
}

TEST(CrtRandom, TheSavedStateSeedsTheSameDrawsAgain)
{
    nelvo::srand(1);
    EXPECT_EQ(nelvo::rand_state(), 1u);
    nelvo::rand();  // 41: the state is now 1 * 214013 + 2531011
    const std::uint32_t saved = nelvo::rand_state();
    EXPECT_EQ(saved, 2745024u);
    nelvo::rand();
    nelvo::rand();
    nelvo::srand(saved);
    EXPECT_EQ(nelvo::rand(), 18467);
}

} // namespace crt_random_test
