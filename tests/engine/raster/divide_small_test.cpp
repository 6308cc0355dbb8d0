// The blend's division-free quotients against the division, for every
// numerator the 32-bit blend can form and every divisor; the SSE2 blend of
// the 32-bit group against the scalar one.
#include "engine/raster/WriteStage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Vivra {
namespace Raster {
namespace divide_small_test {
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

#if BRANNOC_SSE2_DRAWING

TEST(DivideSmall, FourLanesEqualTheQuotientForEveryInput)
{
    size_t wrong = 0;
    for (uint32_t n = 1; n <= 256; ++n) {
        for (uint32_t x = 0; x < (1u << 17); x += 4) {
            alignas(16) uint32_t q[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(q),
                            DivideSmall4(_mm_setr_epi32(int(x), int(x + 1), int(x + 2), int(x + 3)), n));
            for (uint32_t i = 0; i < 4; ++i)
                wrong += q[i] != (x + i) / n;
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// The SSE2 blend of one pixel leaves the same bytes as the scalar one.
bool BlendsAlike(uint32_t dest, uint32_t terms, uint32_t alpha)
{
    unsigned char a[4], b[4];
    std::memcpy(a, &dest, 4);
    std::memcpy(b, &dest, 4);
    Write8888::BlendScalar(a, terms, alpha);
    Write8888::BlendSse2(b, terms, alpha);
    return std::memcmp(a, b, 4) == 0;
}

TEST(Write8888, Sse2BlendMatchesScalarForEveryAlphaPair)
{
    // Every (destination alpha, blend alpha) pair, with each channel of the
    // destination and the source term running through all 256 values.
    size_t wrong = 0;
    for (uint32_t da = 0; da < 256; ++da) {
        for (uint32_t alpha = 0; alpha <= kOpaqueAlpha; ++alpha) {
            for (uint32_t c = 0; c < 256; ++c) {
                const uint32_t dest = da << 24 | c << 16 | ((c * 97u + 13u) & 0xFFu) << 8 | (255u - c);
                const uint32_t terms = ((c * 59u + alpha) & 0xFFu) << 16 | ((255u - c) << 8) | ((c * 31u) & 0xFFu);
                wrong += !BlendsAlike(dest, terms, alpha);
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(Write8888, Sse2BlendMatchesScalarOverOpaqueForEveryChannelPair)
{
    // Where the new alpha is full the quotient is taken in 16 bits: every
    // (destination alpha, blend alpha) pair that gives it, with every pair of
    // destination channel and source term.
    size_t wrong = 0, pairs = 0;
    for (uint32_t da = 0; da < 256; ++da) {
        for (uint32_t alpha = 0; alpha <= kOpaqueAlpha; ++alpha) {
            if ((((256u - da) * (256u - alpha)) >> 8) != 0)
                continue;
            ++pairs;
            for (uint32_t dc = 0; dc < 256; ++dc) {
                for (uint32_t s = 0; s < 256; ++s) {
                    const uint32_t dest = da << 24 | dc << 16 | (255u - dc) << 8 | dc;
                    const uint32_t terms = s << 16 | s << 8 | (255u - s);
                    wrong += !BlendsAlike(dest, terms, alpha);
                }
            }
        }
    }
    // Every blend alpha over an opaque destination, at least.
    EXPECT_GE(pairs, size_t(kOpaqueAlpha) + 1u);
    EXPECT_EQ(wrong, 0u);
}

#endif

} // namespace
} // namespace divide_small_test
} // namespace Raster
} // namespace Vivra
