#include "nelvo/crt_random.h"

#include <gtest/gtest.h>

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
