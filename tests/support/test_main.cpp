// The test programs' entry. Like the program's own entry it closes every
// logging level first; tests that check records open the levels they need.
#include "nelvo/log.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    nelvo::log_set_levels(nelvo::level_all, -2147483647);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
