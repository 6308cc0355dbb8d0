// The surface image's 32-bit rows: the scalar rules against hand-worked
// pixels, every input of each SSE2 step against the scalar one, and random
// rows of every length and offset so that the four-pixel steps meet the
// scalar tails.
#include "engine/images/BlendSse2.h"
#include "engine/images/MemoryImage.h"
#include "engine/images/NativeRows.h"
#include "engine/images/RotatedWalk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace Vivra {
namespace native_rows_test {
namespace {

TEST(NativeRows, ScalarRulesOnHandWorkedPixels)
{
    // Keep: 0x80 × 128 / 256 = 0x40, 0xFF × 128 / 256 = 0x7F; the top byte
    // goes.
    EXPECT_EQ(blend::Keep32(0xAB80FF01u, 128), 0x00407F00u);
    EXPECT_EQ(blend::Keep32(0xFFFFFFFFu, 256), 0x00FFFFFFu);
    // Over: transparent leaves d whole, opaque replaces it, alpha 0x80 keeps
    // half of d and adds the entry, top byte included.
    EXPECT_EQ(blend::NativeOver32(0x12345678u, 0x00000000u), 0x12345678u);
    EXPECT_EQ(blend::NativeOver32(0x12345678u, 0xFF010203u), 0xFF010203u);
    EXPECT_EQ(blend::NativeOver32(0x00808080u, 0x80102030u), 0x80506070u);
    // Saturate: 0xF0 + 0x20 holds at 0xFF; the top byte goes.
    EXPECT_EQ(blend::Saturate32(0x77F01020u, 0xAA203040u), 0x00FF4060u);
    // Tinted: (0x80 × 0x80) >> 8 = 0x40, (0xFF × 0xFF) >> 8 = 0xFE, 0 × anything.
    const uint32_t tint[3] = {0x80, 0xFF, 0x10};
    EXPECT_EQ(blend::Tinted32(0xFF80FF00u, tint), 0x0040FE00u);

    std::vector<uint32_t> d = {0x00808080u, 0x00808080u, 0x00808080u};
    const std::vector<uint32_t> black = {0xFF000000u, 0x80000001u, 0x00FF0000u};
    blend::NativeAddRow<blend::Scalar>(d.data(), black.data(), d.size(), nullptr);
    EXPECT_EQ(d, (std::vector<uint32_t>{0x00808080u, 0x00808081u, 0x00FF8080u}));
    std::vector<uint32_t> keyed = {1u, 2u};
    const std::vector<uint32_t> entries = {0x00FFFFFFu, 0xFF000000u};
    blend::NativeCopyRow<blend::Scalar>(keyed.data(), entries.data(), 2, true);
    EXPECT_EQ(keyed, (std::vector<uint32_t>{1u, 0xFF000000u}));
}

TEST(NativeRows, EntriesAreThePicturesNativeEntriesForEveryAlphaAndChannel)
{
    const PixelFormat& f = PixelFormat::XRGB8888;
    ASSERT_TRUE(blend::IsNative32(f));
    EXPECT_FALSE(blend::IsNative32(PixelFormat::RGB565));
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c) {
            const uint32_t p = a << 24 | c << 16 | (255u - c) << 8 | ((c * 7u + 3u) & 0xFFu);
            ASSERT_EQ(blend::NativeEntry32(p), MemoryImage::NativeEntry(p, f)) << std::hex << p;
        }
    }
}

#if BRANNOC_SSE2_DRAWING

uint32_t Lane(__m128i v, int i)
{
    alignas(16) uint32_t out[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(out), v);
    return out[i];
}

__m128i Four(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// A pixel whose red takes c, green 255 − c, blue a third value: over c in
// 0..255 each channel meets every value.
uint32_t Spread(uint32_t top, uint32_t c)
{
    return top << 24 | c << 16 | (255u - c) << 8 | ((c * 7u + 3u) & 0xFFu);
}

TEST(NativeSteps, KeepEveryChannelAndFactor)
{
    for (uint32_t inv = 1; inv <= 256; ++inv) {
        const __m128i lanes = _mm_set1_epi16(int16_t(inv));
        for (uint32_t c = 0; c < 256; c += 4) {
            uint32_t d[4];
            for (uint32_t i = 0; i < 4; ++i)
                d[i] = Spread(c * 13u + i, c + i);
            const __m128i out = blend::sse2::KeepBytes(Four(d), lanes, lanes);
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(Lane(out, i), blend::Keep32(d[i], inv)) << std::hex << d[i] << " " << inv;
        }
    }
}

TEST(NativeSteps, OverEveryAlphaDestinationAndEntryChannel)
{
    // 256 alphas × 256 destination values × 256 entry values, each channel
    // of each in every lane's turn.
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (uint32_t dc = 0; dc < 256; ++dc) {
            for (uint32_t nc = 0; nc < 256; nc += 4) {
                uint32_t d[4], n[4];
                for (uint32_t i = 0; i < 4; ++i) {
                    d[i] = Spread(dc ^ i, dc);
                    n[i] = Spread(alpha, nc + i);
                }
                const __m128i out = blend::sse2::NativeOver4(Four(d), Four(n));
                for (int i = 0; i < 4; ++i)
                    ASSERT_EQ(Lane(out, i), blend::NativeOver32(d[i], n[i])) << std::hex << d[i] << " " << n[i];
            }
        }
    }
}

TEST(NativeSteps, TintOverEveryAlphaColourAlphaAndDestination)
{
    // Entries and tints at their largest (every channel the alpha, every
    // tint the colour's alpha), where the sums come nearest 2^16, against
    // every destination value; then every entry channel up to the alpha.
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t ca = 0; ca < 256; ++ca) {
            const uint32_t inv = 256u - a * ca / 255u;
            const uint32_t tint[3] = {ca, ca, ca * 3u / 4u};
            const __m128i k = _mm_setr_epi16(int16_t(tint[2]), int16_t(tint[1]), int16_t(tint[0]), 0,
                                             int16_t(tint[2]), int16_t(tint[1]), int16_t(tint[0]), 0);
            const __m128i invLanes = _mm_set1_epi16(int16_t(inv));
            const uint32_t full[4] = {a * 0x01010101u, a * 0x01010101u, a * 0x01010101u, a * 0x01010101u};
            for (uint32_t c = 0; c < 256; c += 4) {
                uint32_t d[4], n[4];
                for (uint32_t i = 0; i < 4; ++i) {
                    d[i] = Spread(c ^ i, c + i);
                    const uint32_t e = (c + i) * (a + 1u) >> 8;  // 0..a
                    n[i] = a << 24 | e << 16 | (a - e) << 8 | (e * 7u) % (a + 1u);
                }
                const __m128i worst = blend::sse2::TintOverBytes(Four(d), Four(full), invLanes, invLanes, k);
                const __m128i any = blend::sse2::TintOverBytes(Four(d), Four(n), invLanes, invLanes, k);
                for (int i = 0; i < 4; ++i) {
                    ASSERT_EQ(Lane(worst, i), blend::TintOver32(d[i], full[i], inv, tint)) << a << " " << ca;
                    ASSERT_EQ(Lane(any, i), blend::TintOver32(d[i], n[i], inv, tint)) << std::hex << n[i];
                }
            }
        }
    }
}

TEST(NativeSteps, EntriesForEveryAlphaAndChannel)
{
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; c += 4) {
            uint32_t p[4];
            for (uint32_t i = 0; i < 4; ++i)
                p[i] = Spread(a, c + i);
            const __m128i out = blend::sse2::NativeEntries4(Four(p));
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(Lane(out, i), blend::NativeEntry32(p[i])) << std::hex << p[i];
        }
    }
}

TEST(NativeSteps, SaturateAndTintEveryChannelPair)
{
    for (uint32_t x = 0; x < 256; ++x) {
        const uint32_t tint[3] = {x, 255u - x, (x * 7u + 3u) & 0xFFu};
        const __m128i k = _mm_setr_epi16(int16_t(tint[2]), int16_t(tint[1]), int16_t(tint[0]), 0,
                                         int16_t(tint[2]), int16_t(tint[1]), int16_t(tint[0]), 0);
        for (uint32_t y = 0; y < 256; y += 4) {
            uint32_t d[4], a[4];
            for (uint32_t i = 0; i < 4; ++i) {
                d[i] = Spread(x, x);
                a[i] = Spread(y + i, y + i);
            }
            const __m128i sum = blend::sse2::SaturateBytes(Four(d), Four(a));
            const __m128i tinted = blend::sse2::TintedBytes(Four(a), k);
            for (int i = 0; i < 4; ++i) {
                ASSERT_EQ(Lane(sum, i), blend::Saturate32(d[i], a[i])) << std::hex << d[i] << " " << a[i];
                ASSERT_EQ(Lane(tinted, i), blend::Tinted32(a[i], tint)) << std::hex << a[i] << " " << x;
            }
        }
    }
}

TEST(NativeRows, AddRowForEveryChannelPair)
{
    // Every (destination, entry) pair of each channel through the white
    // additive row, destinations with any top byte; the last row's entries
    // are black, with any top byte, and leave the destination whole.
    std::vector<uint32_t> dest(256), entries(256);
    for (uint32_t e = 0; e <= 256; ++e) {
        for (uint32_t x = 0; x < 256; ++x) {
            dest[x] = Spread((x * 37u) & 0xFFu, x);
            entries[x] = e == 256 ? x << 24 : Spread(x, e);
        }
        std::vector<uint32_t> a = dest, b = dest;
        blend::NativeAddRow<blend::Scalar>(a.data(), entries.data(), a.size(), nullptr);
        blend::NativeAddRow<blend::Sse2>(b.data(), entries.data(), b.size(), nullptr);
        ASSERT_EQ(a, b) << e;
        if (e == 256) {
            EXPECT_EQ(b, dest);
        }
    }
}

TEST(NativeRows, UnturnedRowsForEveryLengthShareAndTap)
{
    // Rows of taps of every class (runs of transparent, opaque and any
    // alpha, so that whole groups take one class), under the shares of
    // random fractions and of the extreme ones: the SSE2 row gives the
    // scalar rule's bytes, pixel by pixel.
    std::mt19937 engine(20261216);
    const auto random = [&engine] { return uint32_t(engine()); };
    for (int round = 0; round < 3000; ++round) {
        const size_t n = size_t(random() % 41);
        std::vector<uint32_t> above(n + 1), below(n + 1), dest(n);
        uint32_t kind = random() % 3;
        for (size_t i = 0; i <= n; ++i) {
            for (uint32_t* p : {&above[i], &below[i]}) {
                if (random() % 3 == 0)
                    kind = random() % 3;
                const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : random() & 0xFFu;
                *p = a << 24 | (random() & 0xFFFFFFu);
            }
        }
        for (uint32_t& d : dest)
            d = random();
        // Whole columns and rows give shares of 0 to the right-hand or the
        // lower taps, or to both.
        const uint32_t fractions[][2] = {{1u, 1u},
                                         {65535u, 65535u},
                                         {1u, 65535u},
                                         {(random() & 0xFFFEu) + 1u, 1u},
                                         {1u, (random() & 0xFFFEu) + 1u},
                                         {(random() & 0xFFFEu) + 1u, (random() & 0xFFFEu) + 1u}};
        for (const auto& f : fractions) {
            uint32_t share[4];
            Vivra::walk::Bilinear(f[0], f[1], share);
            std::vector<uint32_t> a = dest, b = dest;
            blend::UnturnedRow32<blend::Scalar>(a.data(), above.data(), below.data(), n, share);
            blend::UnturnedRow32<blend::Sse2>(b.data(), above.data(), below.data(), n, share);
            ASSERT_EQ(a, b) << "round " << round;
            for (size_t i = 0; i < n; ++i) {
                const uint32_t p[4] = {above[i], above[i + 1], below[i], below[i + 1]};
                ASSERT_EQ(a[i], blend::Unturned32(dest[i], p, share)) << "round " << round;
            }
        }
    }
}

TEST(NativeRows, RandomRowsOfEveryLengthAndOffset)
{
    std::mt19937 engine(20261215);
    const auto random = [&engine] { return uint32_t(engine()); };
    // Entries as the native table makes them: each colour channel at most
    // the alpha; some black ones for the additive rows.
    const auto entry = [&] {
        const uint32_t kind = random() % 5;
        const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : random() & 0xFFu;
        if (kind == 4)
            return a << 24;
        const auto ch = [&] { return (random() & 0xFFu) * (a + 1u) >> 8; };
        return a << 24 | ch() << 16 | ch() << 8 | ch();
    };
    using P = uint32_t*;
    using C = const uint32_t*;
    for (int round = 0; round < 3000; ++round) {
        const size_t n = size_t(random() % 41);
        const size_t offset = size_t(random() % 4);
        std::vector<uint32_t> dest(n + offset), source(n + offset);
        for (size_t i = 0; i < n + offset; ++i) {
            dest[i] = random();
            source[i] = entry();
        }
        const uint32_t tint[3] = {random() & 0xFFu, random() & 0xFFu, random() & 0xFFu};
        const uint32_t inv = 2u + random() % 254u;
        const uint32_t value = random() & 0xFFFFFFu;
        const auto check = [&](auto scalar, auto simd) {
            std::vector<uint32_t> a = dest, b = dest;
            scalar(a.data() + offset, source.data() + offset, n);
            simd(b.data() + offset, source.data() + offset, n);
            ASSERT_EQ(a, b) << "round " << round;
        };
        check(blend::NativeOverRow<blend::Scalar>, blend::NativeOverRow<blend::Sse2>);
        for (uint32_t ca : {255u, 1u + random() % 254u}) {
            // As the blit makes it: each colour channel × its alpha / 255.
            const uint32_t scaled[3] = {tint[0] * ca / 255u, tint[1] * ca / 255u, tint[2] * ca / 255u};
            check([&](P d, C s, size_t k) { blend::NativeTintRow<blend::Scalar>(d, s, k, scaled, ca); },
                  [&](P d, C s, size_t k) { blend::NativeTintRow<blend::Sse2>(d, s, k, scaled, ca); });
        }
        check([&](P d, C s, size_t k) { blend::NativeEntryRow<blend::Scalar>(d, s, k); },
              [&](P d, C s, size_t k) { blend::NativeEntryRow<blend::Sse2>(d, s, k); });
        {
            // The first blit's row from picture pixels (any colour under any
            // alpha; runs of one class so that whole groups are opaque or
            // transparent): the same entries and the same pixels.
            std::vector<uint32_t> pixels(n + offset);
            uint32_t kind = 0;
            for (uint32_t& p : pixels) {
                if (random() % 3 == 0)
                    kind = random() % 3;
                const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : random() & 0xFFu;
                p = a << 24 | (random() & 0xFFFFFFu);
            }
            std::vector<uint32_t> entriesA(n + offset, 7u), entriesB = entriesA, a = dest, b = dest;
            blend::NativeEntryOverRow<blend::Scalar>(entriesA.data() + offset, pixels.data() + offset, a.data() + offset, n);
            blend::NativeEntryOverRow<blend::Sse2>(entriesB.data() + offset, pixels.data() + offset, b.data() + offset, n);
            ASSERT_EQ(entriesA, entriesB) << "round " << round;
            ASSERT_EQ(a, b) << "round " << round;
            for (size_t i = offset; i < n + offset; ++i) {
                ASSERT_EQ(entriesA[i], blend::NativeEntry32(pixels[i])) << "round " << round;
                ASSERT_EQ(a[i], blend::NativeOver32(dest[i], entriesA[i])) << "round " << round;
            }
        }
        for (bool keyed : {false, true})
            check([&](P d, C s, size_t k) { blend::NativeCopyRow<blend::Scalar>(d, s, k, keyed); },
                  [&](P d, C s, size_t k) { blend::NativeCopyRow<blend::Sse2>(d, s, k, keyed); });
        for (const uint32_t* t : {static_cast<const uint32_t*>(nullptr), tint})
            check([&](P d, C s, size_t k) { blend::NativeAddRow<blend::Scalar>(d, s, k, t); },
                  [&](P d, C s, size_t k) { blend::NativeAddRow<blend::Sse2>(d, s, k, t); });
        check([&](P d, C, size_t k) { blend::KeepAddRow<blend::Scalar>(d, k, inv, value); },
              [&](P d, C, size_t k) { blend::KeepAddRow<blend::Sse2>(d, k, inv, value); });
        check([&](P d, C, size_t k) { blend::SaturateRow<blend::Scalar>(d, k, value); },
              [&](P d, C, size_t k) { blend::SaturateRow<blend::Sse2>(d, k, value); });
    }
}

#endif

} // namespace
} // namespace native_rows_test
} // namespace Vivra
