// The blend's division-free quotient against the division, for every
// numerator the 32-bit blend can form and every divisor.
#include "engine/raster/WriteStage.h"

#include <gtest/gtest.h>

namespace Vivra {
namespace Raster {
namespace {

TEST(DivideSmall, EqualsTheQuotientForEveryInput)
{
    for (uint32_t n = 1; n <= 256; ++n) {
        for (uint32_t x = 0; x < (1u << 17); ++x) {
            if (DivideSmall(x, n) != x / n)
                FAIL() << x << " / " << n << " gave " << DivideSmall(x, n);
        }
    }
}

} // namespace
} // namespace Raster
} // namespace Vivra
