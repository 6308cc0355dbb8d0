// The SSE2 row loops against the scalar ones: every input of each
// division-free step, and sweeps that give each channel formula every
// (destination, source, weight) triple it can meet. Rows are cut at odd
// lengths and offsets so that the four-pixel steps meet the scalar tails.
#include "engine/images/BlendSse2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

namespace Vivra {
namespace blend_rows_test {
namespace {

using blend::Add;
using blend::AddTint;
using blend::Tint;

#if BRANNOC_SSE2_DRAWING

uint32_t Lane(__m128i v, int i)
{
    alignas(16) uint32_t out[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(out), v);
    return out[i];
}

TEST(BlendSteps, DivideBy255WithoutDividing)
{
    for (uint32_t x = 0; x <= 65534; x += 4) {
        const __m128i q = blend::sse2::Div255(_mm_setr_epi32(int(x), int(x + 1), int(x + 2), int(x + 3)));
        for (int i = 0; i < 4; ++i) {
            if (x + uint32_t(i) > 65534)
                break;
            ASSERT_EQ(Lane(q, i), (x + uint32_t(i)) / 255u) << x + uint32_t(i);
        }
    }
}

TEST(BlendSteps, WeightOverEveryAlphaPair)
{
    for (uint32_t da = 0; da < 256; ++da) {
        for (uint32_t e = 1; e < 256; e += 4) {
            const __m128i es = _mm_setr_epi32(int(e), int(e + 1), int(e + 2), int(e + 3));
            const blend::sse2::Weights w = blend::sse2::WeightOver(_mm_set1_epi32(int(da)), es);
            for (int i = 0; i < 4 && e + uint32_t(i) < 256; ++i) {
                const compose::Weight k = compose::WeightOver(da, e + uint32_t(i));
                ASSERT_EQ(Lane(w.alpha, i), k.alpha) << da << " " << e + uint32_t(i);
                ASSERT_EQ(Lane(w.weight, i), k.weight) << da << " " << e + uint32_t(i);
            }
        }
    }
}

TEST(BlendSteps, OpaqueOverEveryChannelPair)
{
    // Red, green and blue each meet every (destination, source) pair; the
    // destination's alpha does not matter to an opaque source.
    for (uint32_t dc = 0; dc < 256; ++dc) {
        for (uint32_t sc = 0; sc < 256; sc += 4) {
            uint32_t dp[4], sp[4];
            for (uint32_t i = 0; i < 4; ++i) {
                const uint32_t v = sc + i;
                dp[i] = ((dc * 7u) & 0xFFu) << 24 | dc << 16 | ((255u - dc) << 8) | dc;
                sp[i] = 0xFF000000u | v << 16 | ((v * 13u) & 0xFFu) << 8 | v;
            }
            const __m128i out = blend::sse2::OverOpaque(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dp)),
                                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp)));
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(Lane(out, i), compose::BlendWhite(dp[i], sp[i], 255u, 255u))
                    << std::hex << dp[i] << " " << sp[i];
        }
    }
}

TEST(BlendSteps, TranslucentAmountsForEveryAlphaAndChannel)
{
    // Each byte of a pixel takes its turn at every value against every alpha;
    // the alpha byte adds nothing. Opaque pixels have their own step.
    size_t wrong = 0;
    for (uint32_t sa = 0; sa < 256; ++sa) {
        for (uint32_t c = 0; c < 256; c += 4) {
            alignas(16) uint32_t p[4], out[4];
            for (uint32_t i = 0; i < 4; ++i) {
                const uint32_t v = c + i;
                p[i] = sa << 24 | v << 16 | ((v * 13u) & 0xFFu) << 8 | (255u - v);
            }
            _mm_store_si128(reinterpret_cast<__m128i*>(out),
                            blend::sse2::AddTranslucentBytes(_mm_load_si128(reinterpret_cast<const __m128i*>(p))));
            for (uint32_t i = 0; i < 4; ++i) {
                const auto amount = [&](int shift) { return ((((p[i] >> shift) & 0xFFu) * sa) >> 8) << shift; };
                wrong += out[i] != (amount(16) | amount(8) | amount(0));
                if (sa == 255) {
                    alignas(16) uint32_t opaque[4];
                    _mm_store_si128(reinterpret_cast<__m128i*>(opaque),
                                    blend::sse2::AddOpaqueBytes(_mm_load_si128(reinterpret_cast<const __m128i*>(p))));
                    wrong += opaque[i] != out[i];
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(BlendSteps, TintedTranslucentAmountsForEveryTintAlphaAndChannel)
{
    // Lanes 0 and 4 are blue, the others red, green and alpha (all taking
    // red's and green's rule): every (tint amount, alpha, channel) of both.
    size_t wrong = 0;
    for (uint32_t k = 0; k < 256; ++k) {
        for (uint32_t sa = 0; sa < 256; ++sa) {
            for (uint32_t c = 0; c < 256; c += 8) {
                alignas(16) uint16_t s[8], out[8];
                for (uint32_t i = 0; i < 8; ++i)
                    s[i] = uint16_t(c + i);
                _mm_store_si128(reinterpret_cast<__m128i*>(out),
                                blend::sse2::AddTintedTranslucent(_mm_load_si128(reinterpret_cast<const __m128i*>(s)),
                                                                  _mm_set1_epi16(int16_t(k)), _mm_set1_epi16(int16_t(sa))));
                for (uint32_t i = 0; i < 8; ++i) {
                    const uint32_t v = c + i;
                    const uint32_t expected = i % 4 == 0 ? (((v * k) >> 8) * sa) >> 8 : (v * k * sa) >> 16;
                    wrong += out[i] != expected;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// Runs scalar and SSE2 forms of one row function on copies of the same
// destination and expects the same bytes.
template <class Scalar, class Simd>
void ExpectSameRow(const std::vector<uint32_t>& dest, const std::vector<uint32_t>& source, Scalar scalar,
                   Simd simd)
{
    std::vector<uint32_t> expected = dest, actual = dest;
    scalar(expected.data(), source.data(), dest.size());
    simd(actual.data(), source.data(), dest.size());
    if (actual == expected)
        return;
    for (size_t i = 0; i < dest.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << std::hex << "pixel " << i << ": dest " << dest[i] << " source "
                                          << source[i];
}

uint32_t Grey(uint32_t a, uint32_t v)
{
    return (a << 24) | (v << 16) | (((v * 97u + 13u) & 0xFFu) << 8) | ((255u - v) & 0xFFu);
}

// Every (source alpha, source channel, destination channel) triple: one row
// per (alpha, source channel) pair, the destination channel along the row;
// each channel of a pixel runs through all 256 values in its own order.
// 2^24 pixels.
template <class Scalar, class Simd>
void SweepChannels(uint32_t destAlpha, Scalar scalar, Simd simd)
{
    std::vector<uint32_t> dest(256), source(256);
    for (uint32_t sa = 0; sa < 256; ++sa) {
        for (uint32_t sc = 0; sc < 256; ++sc) {
            for (uint32_t dc = 0; dc < 256; ++dc) {
                dest[dc] = Grey(destAlpha, dc);
                source[dc] = Grey(sa, (sc + dc * 59u) & 0xFFu);
            }
            ExpectSameRow(dest, source, scalar, simd);
        }
    }
}

TEST(BlendRows, FastRowMatchesScalarForEveryTriple)
{
    SweepChannels(255, blend::FastRow<blend::Scalar>, blend::FastRow<blend::Sse2>);
}

TEST(BlendRows, WhiteRowMatchesScalarForEveryTriple)
{
    // Over opaque pixels the weight is the source alpha: every weight.
    SweepChannels(255, blend::WhiteRow<blend::Scalar>, blend::WhiteRow<blend::Sse2>);
}

TEST(BlendRows, WhiteRowMatchesScalarForEveryAlphaPair)
{
    std::vector<uint32_t> dest(256), source(256);
    for (uint32_t sa = 0; sa < 256; ++sa) {
        for (uint32_t c = 0; c < 256; c += 51) {
            for (uint32_t da = 0; da < 256; ++da) {
                dest[da] = Grey(da, (c + da) & 0xFFu);
                source[da] = Grey(sa, (255u - c + da * 3u) & 0xFFu);
            }
            ExpectSameRow(dest, source, blend::WhiteRow<blend::Scalar>, blend::WhiteRow<blend::Sse2>);
        }
    }
}

TEST(BlendRows, TintedRowsMatchScalarForEveryTriple)
{
    // Alpha 255 makes the effective alpha the source's: every weight.
    const Tint grey{160, 160, 160, 255};
    SweepChannels(
        255, [&](uint32_t* d, const uint32_t* s, size_t n) { blend::GreyRow<blend::Scalar>(d, s, n, grey); },
        [&](uint32_t* d, const uint32_t* s, size_t n) { blend::GreyRow<blend::Sse2>(d, s, n, grey); });
    const Tint coloured{255, 128, 7, 255};
    SweepChannels(
        255, [&](uint32_t* d, const uint32_t* s, size_t n) { blend::ColouredRow<blend::Scalar>(d, s, n, coloured); },
        [&](uint32_t* d, const uint32_t* s, size_t n) { blend::ColouredRow<blend::Sse2>(d, s, n, coloured); });
}

TEST(BlendRows, TintedRowsMatchScalarForEveryTintAlpha)
{
    // Opaque source pixels over opaque ones take the tint's alpha as their
    // weight: every (tint alpha, source channel, destination channel).
    std::vector<uint32_t> dest(256), source(256);
    for (uint32_t a = 0; a < 256; ++a) {
        const Tint grey{200, 200, 200, a}, coloured{255, 128, 7, a};
        for (uint32_t sc = 0; sc < 256; ++sc) {
            for (uint32_t dc = 0; dc < 256; ++dc) {
                dest[dc] = Grey(255, dc);
                source[dc] = Grey(255, (sc + dc * 59u) & 0xFFu);
            }
            ExpectSameRow(
                dest, source, [&](uint32_t* d, const uint32_t* s, size_t n) { blend::GreyRow<blend::Scalar>(d, s, n, grey); },
                [&](uint32_t* d, const uint32_t* s, size_t n) { blend::GreyRow<blend::Sse2>(d, s, n, grey); });
            ExpectSameRow(
                dest, source, [&](uint32_t* d, const uint32_t* s, size_t n) { blend::ColouredRow<blend::Scalar>(d, s, n, coloured); },
                [&](uint32_t* d, const uint32_t* s, size_t n) { blend::ColouredRow<blend::Sse2>(d, s, n, coloured); });
        }
    }
}

TEST(BlendRows, AdditiveRowsMatchScalarForEveryTriple)
{
    for (Add form : {Add::WhiteTranslucent, Add::TintedTranslucent}) {
        const AddTint k{255, 200, 1};
        SweepChannels(
            128, [&](uint32_t* d, const uint32_t* s, size_t n) { blend::AddRow<blend::Scalar>(d, s, n, form, k); },
            [&](uint32_t* d, const uint32_t* s, size_t n) { blend::AddRow<blend::Sse2>(d, s, n, form, k); });
    }
    // The tinted forms for every tint amount of one channel value pair.
    std::vector<uint32_t> dest(256), source(256);
    for (uint32_t k = 0; k < 256; ++k) {
        for (uint32_t sc = 0; sc < 256; ++sc) {
            for (uint32_t dc = 0; dc < 256; ++dc) {
                dest[dc] = Grey(dc, dc);
                source[dc] = Grey((sc * 7u + dc) & 0xFFu, (sc + dc * 59u) & 0xFFu);
            }
            const AddTint tint{k, 255u - k, (k * 3u) & 0xFFu};
            // White adds without a tint: every (source, destination) pair once.
            for (Add form : {Add::White, Add::Tinted}) {
                if (form == Add::White && k != 0)
                    continue;
                ExpectSameRow(
                    dest, source, [&](uint32_t* d, const uint32_t* s, size_t n) { blend::AddRow<blend::Scalar>(d, s, n, form, tint); },
                    [&](uint32_t* d, const uint32_t* s, size_t n) { blend::AddRow<blend::Sse2>(d, s, n, form, tint); });
            }
        }
    }
}

// Rows made of runs of one alpha class (transparent, opaque, translucent),
// 1 to 40 pixels long, so that whole blocks of one class meet the rows'
// block shortcuts as well as blocks that mix them.
TEST(BlendRows, RowsOfRunsOfOneClass)
{
    std::mt19937 engine(20261216);
    const auto random = [&engine] { return uint32_t(engine()); };
    for (int round = 0; round < 400; ++round) {
        const size_t n = 64 + size_t(random() % 200);
        std::vector<uint32_t> dest(n), source(n);
        for (size_t i = 0; i < n;) {
            const uint32_t kind = random() % 3;
            for (size_t run = 1 + random() % 40; run > 0 && i < n; --run, ++i) {
                const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : 1u + random() % 254u;
                source[i] = (a << 24) | (random() & 0xFFFFFFu);
                dest[i] = random();
            }
        }
        const AddTint add{random() & 0xFFu, random() & 0xFFu, random() & 0xFFu};
        for (Add form : {Add::White, Add::WhiteTranslucent, Add::Tinted, Add::TintedTranslucent})
            ExpectSameRow(
                dest, source, [&](uint32_t* d, const uint32_t* s, size_t k) { blend::AddRow<blend::Scalar>(d, s, k, form, add); },
                [&](uint32_t* d, const uint32_t* s, size_t k) { blend::AddRow<blend::Sse2>(d, s, k, form, add); });
        ExpectSameRow(dest, source, blend::FastRow<blend::Scalar>, blend::FastRow<blend::Sse2>);
        ExpectSameRow(dest, source, blend::WhiteRow<blend::Scalar>, blend::WhiteRow<blend::Sse2>);
    }
}

TEST(BlendRows, OverRowMatchesScalarForEveryAlphaAndColour)
{
    // Every (fill alpha, colour channel, destination alpha) with the
    // destination's channels along the row as well.
    std::vector<uint32_t> dest(256);
    const std::vector<uint32_t> none(256);
    for (uint32_t e = 1; e < 255; ++e) {
        for (uint32_t c = 0; c < 256; ++c) {
            for (uint32_t j = 0; j < 256; ++j)
                dest[j] = Grey(j, (j * 31u + c) & 0xFFu);
            const uint32_t g = (c * 97u + 13u) & 0xFFu, b = 255u - c;
            ExpectSameRow(
                dest, none, [&](uint32_t* d, const uint32_t*, size_t n) { blend::OverRow<blend::Scalar>(d, n, c, g, b, e); },
                [&](uint32_t* d, const uint32_t*, size_t n) { blend::OverRow<blend::Sse2>(d, n, c, g, b, e); });
            // Opaque destinations take the shortcut.
            for (uint32_t& p : dest)
                p |= 0xFF000000u;
            ExpectSameRow(
                dest, none, [&](uint32_t* d, const uint32_t*, size_t n) { blend::OverRow<blend::Scalar>(d, n, c, g, b, e); },
                [&](uint32_t* d, const uint32_t*, size_t n) { blend::OverRow<blend::Sse2>(d, n, c, g, b, e); });
        }
    }
}

// Random rows of every length up to 40 at every alignment, with tints of
// any alpha over destinations of any alpha: the tails and the mixed steps
// (some lanes skipped, some copied, some blended).
TEST(BlendRows, RandomRowsOfEveryLengthAndOffset)
{
    std::mt19937 engine(20261215);
    const auto random = [&engine] { return uint32_t(engine()); };
    const auto pixel = [&] {
        const uint32_t kind = random() % 4;
        const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : random() & 0xFFu;
        return (a << 24) | (random() & 0xFFFFFFu);
    };
    for (int round = 0; round < 3000; ++round) {
        const size_t n = size_t(random() % 41);
        const size_t offset = size_t(random() % 4);
        std::vector<uint32_t> dest(n + offset), source(n + offset);
        for (size_t i = 0; i < n + offset; ++i) {
            dest[i] = pixel();
            source[i] = pixel();
        }
        const Tint tint{random() & 0xFFu, random() & 0xFFu, random() & 0xFFu, random() & 0xFFu};
        const Tint grey{tint.r, tint.r, tint.r, tint.a};
        const AddTint add{random() & 0xFFu, random() & 0xFFu, random() & 0xFFu};
        const uint32_t e = 1u + random() % 254u;
        const auto check = [&](auto scalar, auto simd) {
            std::vector<uint32_t> a = dest, b = dest;
            scalar(a.data() + offset, source.data() + offset, n);
            simd(b.data() + offset, source.data() + offset, n);
            ASSERT_EQ(a, b) << "round " << round;
        };
        using P = uint32_t*;
        using C = const uint32_t*;
        check(blend::FastRow<blend::Scalar>, blend::FastRow<blend::Sse2>);
        check(blend::WhiteRow<blend::Scalar>, blend::WhiteRow<blend::Sse2>);
        check([&](P d, C s, size_t k) { blend::GreyRow<blend::Scalar>(d, s, k, grey); },
              [&](P d, C s, size_t k) { blend::GreyRow<blend::Sse2>(d, s, k, grey); });
        check([&](P d, C s, size_t k) { blend::ColouredRow<blend::Scalar>(d, s, k, tint); },
              [&](P d, C s, size_t k) { blend::ColouredRow<blend::Sse2>(d, s, k, tint); });
        for (Add form : {Add::White, Add::WhiteTranslucent, Add::Tinted, Add::TintedTranslucent})
            check([&](P d, C s, size_t k) { blend::AddRow<blend::Scalar>(d, s, k, form, add); },
                  [&](P d, C s, size_t k) { blend::AddRow<blend::Sse2>(d, s, k, form, add); });
        check([&](P d, C, size_t k) { blend::OverRow<blend::Scalar>(d, k, tint.r, tint.g, tint.b, e); },
              [&](P d, C, size_t k) { blend::OverRow<blend::Sse2>(d, k, tint.r, tint.g, tint.b, e); });
        check([&](P d, C, size_t k) { blend::FillRow<blend::Scalar>(d, k, 0x80FF0102u); },
              [&](P d, C, size_t k) { blend::FillRow<blend::Sse2>(d, k, 0x80FF0102u); });
    }
}

// The rows that weigh a piece of a row before mixing it (SSE2, and AVX2
// and AVX-512 where the processor runs them): every lane goes through one
// formula whatever its alphas, so every (source alpha, destination alpha)
// pair and every (weight, source channel, destination channel) triple is
// met, for the white blit and tints of several colours and alphas.
template <class Form>
class WideRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if constexpr (std::is_same_v<Form, blend::Avx2>) {
            if (!blend::Avx2Runs())
                GTEST_SKIP() << "this processor does not run this form";
        } else if constexpr (std::is_same_v<Form, blend::Avx512>) {
            if (!blend::Avx512Runs())
                GTEST_SKIP() << "this processor does not run this form";
        }
    }

    using P = uint32_t*;
    using C = const uint32_t*;

    // Scalar and wide forms of the three rows, tinted with t.
    template <class Check>
    static void ForEachRow(const Tint& t, Check check)
    {
        const Tint grey{t.r, t.r, t.r, t.a};
        check(blend::WhiteRow<blend::Scalar>, blend::WhiteRow<Form>);
        check([&](P d, C s, size_t n) { blend::GreyRow<blend::Scalar>(d, s, n, grey); },
              [&](P d, C s, size_t n) { blend::GreyRow<Form>(d, s, n, grey); });
        check([&](P d, C s, size_t n) { blend::ColouredRow<blend::Scalar>(d, s, n, t); },
              [&](P d, C s, size_t n) { blend::ColouredRow<Form>(d, s, n, t); });
    }
};
using WideForms = ::testing::Types<blend::Sse2, blend::Avx2, blend::Avx512>;
TYPED_TEST_SUITE(WideRows, WideForms);

TYPED_TEST(WideRows, MatchScalarForEveryAlphaPair)
{
    std::vector<uint32_t> dest(256), source(256);
    for (const Tint& t : {Tint{160, 128, 64, 200}, Tint{255, 0, 7, 255}, Tint{1, 254, 128, 1}, Tint{0, 0, 0, 128}}) {
        for (uint32_t sa = 0; sa < 256; ++sa) {
            for (uint32_t c = 0; c < 256; c += 51) {
                for (uint32_t da = 0; da < 256; ++da) {
                    dest[da] = Grey(da, (c + da) & 0xFFu);
                    source[da] = Grey(sa, (255u - c + da * 3u) & 0xFFu);
                }
                TestFixture::ForEachRow(t, [&](auto scalar, auto simd) { ExpectSameRow(dest, source, scalar, simd); });
                if (this->HasFatalFailure())
                    return;
            }
        }
    }
}

TYPED_TEST(WideRows, MatchScalarForEveryTriple)
{
    // Over opaque pixels the weight is the effective alpha, which a tint of
    // alpha 255 leaves at the source's: every weight.
    TestFixture::ForEachRow(Tint{200, 128, 7, 255}, [](auto scalar, auto simd) { SweepChannels(255, scalar, simd); });
    // The tints' scaling for every amount of one channel pair.
    std::vector<uint32_t> dest(256), source(256);
    for (uint32_t k = 0; k < 256; ++k) {
        for (uint32_t sc = 0; sc < 256; sc += 3) {
            for (uint32_t dc = 0; dc < 256; ++dc) {
                dest[dc] = Grey((dc * 5u) & 0xFFu, dc);
                source[dc] = Grey((sc * 7u + dc) & 0xFFu, (sc + dc * 59u) & 0xFFu);
            }
            TestFixture::ForEachRow(Tint{k, 255u - k, (k * 3u) & 0xFFu, (k * 11u) & 0xFFu},
                       [&](auto scalar, auto simd) { ExpectSameRow(dest, source, scalar, simd); });
            if (this->HasFatalFailure())
                return;
        }
    }
}

TYPED_TEST(WideRows, TransparentSourceOverTransparentPixelInAStepThatBlends)
{
    // A source pixel of alpha 0 over a destination of alpha 0 has no weight
    // to find (the new alpha is 0 too); beside translucent pixels its step
    // still goes through the formula, and the pixel must stay as it was.
    // Its red and the destination's are of unlike parity: a stray weight of
    // 0x8000 in the red lane would then change the byte.
    // The translucent ones (alpha 128 over alpha 0) take weight 255 and
    // alpha 128: red (255 + 16 × 255) >> 8 = 16, green (128 + 32 × 255) >> 8
    // = 32, blue (64 >> 8) + (48 × 255) >> 8 = 47.
    std::vector<uint32_t> dest(16), source(16), expected(16);
    for (size_t i = 0; i < 16; ++i) {
        dest[i] = i % 3 == 2 ? 0xFF123456u : 0x00FF8040u;
        source[i] = i % 2 ? 0x80102030u : 0x00AACDEFu;
        expected[i] = i % 2 == 0 ? dest[i] : i % 3 == 2 ? 0u : 0x8010202Fu;
    }
    // Over the opaque destination (alpha 255): weight 128, alpha 255; red
    // (0x12 × 128 + 16 × 128) >> 8 = 17, green (0x34 × 128 + 32 × 128) >> 8
    // = 42, blue (0x56 × 128) >> 8 + (48 × 128) >> 8 = 43 + 24 = 67.
    for (size_t i = 0; i < 16; ++i)
        if (expected[i] == 0u)
            expected[i] = 0xFF112A43u;
    blend::WhiteRow<TypeParam>(dest.data(), source.data(), dest.size());
    EXPECT_EQ(dest, expected);
}

TYPED_TEST(WideRows, MatchScalarOnRandomRowsOfEveryLengthAndOffset)
{
    // Runs of one alpha class as sprites have them, and single pixels of any
    // class, cut at every length up to 70 and every offset: the eight- and
    // sixteen-pixel steps, their shortcuts and the scalar tails.
    std::mt19937 engine(20261217);
    const auto random = [&engine] { return uint32_t(engine()); };
    for (int round = 0; round < 3000; ++round) {
        const size_t n = size_t(random() % 71);
        const size_t offset = size_t(random() % 16);
        std::vector<uint32_t> dest(n + offset), source(n + offset);
        for (size_t i = 0; i < n + offset;) {
            const uint32_t kind = random() % 4;
            for (size_t run = round % 2 ? 1 : 1 + random() % 20; run > 0 && i < n + offset; --run, ++i) {
                const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : random() & 0xFFu;
                const uint32_t k = random() % 3;
                source[i] = (a << 24) | (random() & 0xFFFFFFu);
                dest[i] = ((k == 0 ? 0u : k == 1 ? 255u : random() & 0xFFu) << 24) | (random() & 0xFFFFFFu);
            }
        }
        const Tint tint{random() & 0xFFu, random() & 0xFFu, random() & 0xFFu, random() & 0xFFu};
        TestFixture::ForEachRow(tint, [&](auto scalar, auto simd) {
            std::vector<uint32_t> a = dest, b = dest;
            scalar(a.data() + offset, source.data() + offset, n);
            simd(b.data() + offset, source.data() + offset, n);
            ASSERT_EQ(a, b) << "round " << round;
        });
        if (this->HasFatalFailure())
            return;
    }
}

TYPED_TEST(WideRows, MatchScalarOnRowsLongerThanAPiece)
{
    // These rows sort and weigh a piece of a row (1024 pixels) before
    // mixing it: rows of several pieces, whole or cut, with runs of one
    // class long enough to fill a piece with steps that are all laid or all
    // skipped, or to cross from one piece into the next.
    std::mt19937 engine(20261218);
    const auto random = [&engine] { return uint32_t(engine()); };
    for (const size_t n : {size_t(1024), size_t(1031), size_t(2048 + 8 + 3), size_t(3 * 1024 + 5)}) {
        for (int round = 0; round < 12; ++round) {
            const size_t offset = size_t(round % 3);
            std::vector<uint32_t> dest(n + offset), source(n + offset);
            for (size_t i = 0; i < n + offset;) {
                const uint32_t kind = round == 0 && i < 1100 ? 0u : random() % 3;
                for (size_t run = 1 + random() % 300; run > 0 && i < n + offset; --run, ++i) {
                    const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : random() & 0xFFu;
                    source[i] = (a << 24) | (random() & 0xFFFFFFu);
                    dest[i] = random();
                }
            }
            const Tint tint{random() & 0xFFu, random() & 0xFFu, random() & 0xFFu, 1u + random() % 255u};
            TestFixture::ForEachRow(tint, [&](auto scalar, auto simd) {
                std::vector<uint32_t> a = dest, b = dest;
                scalar(a.data() + offset, source.data() + offset, n);
                simd(b.data() + offset, source.data() + offset, n);
                ASSERT_EQ(a, b) << n << " pixels, round " << round;
            });
            if (this->HasFatalFailure())
                return;
        }
    }
}

// The rows the drawing calls take the widest form the processor runs,
// within the limit benchmarks and tests may set, and give the scalar
// rules' bytes under every limit; the limit is given back.
TEST(BlendRows, FastestRowsKeepToTheWidthLimit)
{
    using blend::Width;
    const Width before = blend::WidthLimit();
    const Width widest = blend::FastestWidth();
    std::mt19937 engine(20261219);
    std::vector<uint32_t> dest(1500), source(1500);
    for (size_t i = 0; i < dest.size(); ++i) {
        const uint32_t kind = uint32_t(i / 40 % 3);
        source[i] = ((kind == 0 ? 0u : kind == 1 ? 255u : engine() & 0xFFu) << 24) | (engine() & 0xFFFFFFu);
        dest[i] = uint32_t(engine());
    }
    const Tint coloured{200, 100, 7, 180}, grey{90, 90, 90, 240};
    std::vector<uint32_t> white = dest, tinted = dest, greyed = dest;
    blend::WhiteRow<blend::Scalar>(white.data(), source.data(), white.size());
    blend::ColouredRow<blend::Scalar>(tinted.data(), source.data(), tinted.size(), coloured);
    blend::GreyRow<blend::Scalar>(greyed.data(), source.data(), greyed.size(), grey);
    for (const Width limit : {Width::Sse2, Width::Avx2, Width::Avx512}) {
        {
            const blend::ScopedWidthLimit scope(limit);
            // The widest form at or below the limit that this processor runs.
            Width expected = limit;
            while (expected == Width::Avx512 ? !blend::Avx512Runs() : expected == Width::Avx2 && !blend::Avx2Runs())
                expected = Width(int(expected) - 1);
            EXPECT_EQ(blend::FastestWidth(), expected) << int(limit);
            std::vector<uint32_t> a = dest, b = dest, c = dest;
            blend::WhiteRow<blend::Fastest>(a.data(), source.data(), a.size());
            blend::ColouredRow<blend::Fastest>(b.data(), source.data(), b.size(), coloured);
            blend::GreyRow<blend::Fastest>(c.data(), source.data(), c.size(), grey);
            EXPECT_EQ(a, white) << int(limit);
            EXPECT_EQ(b, tinted) << int(limit);
            EXPECT_EQ(c, greyed) << int(limit);
        }
        EXPECT_EQ(blend::WidthLimit(), before);
    }
    EXPECT_EQ(blend::FastestWidth(), widest);
}

#else

TEST(BlendRows, ScalarBuildHasNoSecondForm)
{
    GTEST_SKIP() << "built with the scalar row loops only";
}

#endif

// The scalar rows keep the per-pixel rules; hand-computed cases of each.
TEST(BlendRows, ScalarRowsFollowThePixelRules)
{
    // Fast path: 255 copies, 0 skips, 128 blends with weight 128 and alpha 255:
    // red (0x10 × 128 + 0xF0 × 128) >> 8 = 0x80, blue (0x30 × 128) >> 8 + 0 = 0x18.
    std::vector<uint32_t> d = {0xFF101010u, 0xFF101010u, 0xFF103010u};
    const std::vector<uint32_t> s = {0xFFABCDEFu, 0x00FFFFFFu, 0x80F0F000u};
    blend::FastRow<blend::Scalar>(d.data(), s.data(), d.size());
    EXPECT_EQ(d, (std::vector<uint32_t>{0xFFABCDEFu, 0xFF101010u, 0xFF809008u}));

    // Additive white: each channel saturates at 255, the destination keeps
    // its alpha.
    std::vector<uint32_t> a = {0x40F00010u};
    const std::vector<uint32_t> add = {0xFF200102u};
    blend::AddRow<blend::Scalar>(a.data(), add.data(), 1, Add::White, AddTint{});
    EXPECT_EQ(a[0], 0x40FF0112u);
}

} // namespace
} // namespace blend_rows_test
} // namespace Vivra
