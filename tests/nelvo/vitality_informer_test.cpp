// Weak handles over the vitality block: empty once their object is gone, and
// the block freed by whoever drops the last count (leaks and double frees
// show under the sanitizers).
#include "nelvo/vitality_informer.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace vitality_informer_test {

namespace {

struct Thing : nelvo::VitalityInformer {};

TEST(VitalityInformer, HandlesOutliveOrPrecedeTheirObject)
{
    nelvo::WeakHandle<Thing> outliving;
    {
        Thing thing;
        nelvo::WeakHandle<Thing> a(&thing);
        EXPECT_EQ(a.get(), &thing);
        {
            nelvo::WeakHandle<Thing> dropped(&thing);   // released before the object
        }
        outliving = a;
        nelvo::WeakHandle<Thing> moved(std::move(a));
        EXPECT_EQ(a.get(), nullptr);
        EXPECT_EQ(moved.get(), &thing);
    }
    EXPECT_FALSE(outliving.alive());
    EXPECT_EQ(outliving.get(), nullptr);
    nelvo::WeakHandle<Thing> copy;
    copy = outliving;
    EXPECT_EQ(copy.get(), nullptr);
    // An object never asked for a handle has no block.
    Thing quiet;
    nelvo::WeakHandle<Thing> none(nullptr);
    EXPECT_FALSE(none.alive());
}

} // namespace

} // namespace vitality_informer_test
