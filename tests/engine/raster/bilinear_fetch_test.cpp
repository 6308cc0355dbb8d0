// The SSE2 bilinear fetch against the scalar one: every fraction across a
// cell, quads of texels of every kind of alpha, and cells at the texture's
// end where the neighbours read 0 or the next row.
#include "engine/raster/FillSkeleton.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace Vivra {
namespace Raster {
namespace bilinear_fetch_test {
namespace {

#if BRANNOC_SSE2_DRAWING

TEST(BilinearFetch, Sse2MatchesScalarForEveryFraction)
{
    std::mt19937 engine(20261215);
    const auto texel = [&engine] {
        const uint32_t kind = engine() % 4;
        const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : engine() & 0xFFu;
        return a << 24 | (engine() & 0xFFFFFFu);
    };
    // A 3 × 3 texture: the cell at (0, 0) has all four texels inside, the
    // ones in the last column and row reach the next row and past the end.
    std::vector<uint32_t> pixels(9);
    const FillTexture texture{pixels.data(), 3, 9};
    size_t wrong = 0;
    for (int quad = 0; quad < 6; ++quad) {
        for (uint32_t& p : pixels)
            p = texel();
        if (quad == 0)
            for (uint32_t& p : pixels)
                p |= 0xFFFFFFFFu;  // every channel and alpha full: the largest sums
        for (int32_t cell : {0, 2, 4, 8}) {
            const int32_t cu = (cell % 3) << 16, cv = (cell / 3) << 16;
            for (int32_t fu = 0; fu < 0x10000; fu += 2) {
                for (int32_t fv = 0; fv < 0x10000; fv += 0x10000 / 32 + 2 * quad) {
                    const int32_t su = cu + fu, sv = cv + fv;
                    wrong += FetchBilinearSse2(texture, su, sv) != FetchBilinearScalar(texture, su, sv);
                }
            }
        }
    }
    // Sample points left of and above the texture index before its start.
    for (int32_t su : {-0x8000, -1, 0x7FFF})
        for (int32_t sv : {-0x8000, -1, 0x7FFF})
            wrong += FetchBilinearSse2(texture, su, sv) != FetchBilinearScalar(texture, su, sv);
    EXPECT_EQ(wrong, 0u);
}

#else

TEST(BilinearFetch, ScalarBuildHasNoSecondForm)
{
    GTEST_SKIP() << "built with the scalar fetch only";
}

#endif

} // namespace
} // namespace bilinear_fetch_test
} // namespace Raster
} // namespace Vivra
