#include "nelvo/g/cubic_interpolator.h"

#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "nelvo/math/vector2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace cubic_interpolator_test {

using V = nelvo::math::Vector2<float>;
using Spline = nelvo::g::CubicInterpolator<V>;

namespace {

void expect_near(const V& actual, const V& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// (0, 0) at 0, (10, 0) at 1, (10, 10) at 2: a right turn at the middle key.
Spline corner()
{
    Spline spline;
    spline.add_key({0, 0}, 0.0f);
    spline.add_key({10, 0}, 1.0f);
    spline.add_key({10, 10}, 2.0f);
    return spline;
}

std::string written(const Spline& spline)
{
    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer);
    spline.write(out);
    return buffer.str();
}

void put(std::string& bytes, const void* data, std::size_t n)
{
    bytes.append(static_cast<const char*>(data), n);
}

void put_u32(std::string& bytes, std::uint32_t value) { put(bytes, &value, 4); }
void put_f(std::string& bytes, float value) { put(bytes, &value, 4); }

} // namespace

TEST(CubicInterpolator, OutsideTheKeysGivesTheEndValues)
{
    Spline spline = corner();
    expect_near(spline.value_at(-1.0f), {0, 0});
    expect_near(spline.value_at(2.0f), {10, 10});
    expect_near(spline.value_at(7.0f), {10, 10});
    expect_near(spline.value_at(1.0f), {10, 0});  // a key's own time gives its value

    Spline single;
    single.add_key({3, 4}, 5.0f);
    expect_near(single.value_at(0.0f), {3, 4});
    expect_near(single.value_at(9.0f), {3, 4});
    Spline none;
    expect_near(none.value_at(1.0f), {0, 0});
}

TEST(CubicInterpolator, TangentsFollowTensionContinuityAndBias)
{
    struct Case {
        float tension, continuity, bias;
        V out, in;
    };
    // d_prev = (10, 0), d_next = (0, 10); a = (1 + bias) d_prev,
    // b = (1 − bias) d_next, m = (b − a) / 2;
    // out = (a + (1 + c) m)(1 − t), in = (a + (1 − c) m)(1 − t).
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, {5, 5}, {5, 5}},
        {0.5f, 0.0f, 0.0f, {2.5f, 2.5f}, {2.5f, 2.5f}},
        {0.0f, 1.0f, 0.0f, {0, 10}, {10, 0}},
        {0.0f, 0.0f, 0.5f, {7.5f, 2.5f}, {7.5f, 2.5f}},
        {0.0f, -1.0f, 0.5f, {15, 0}, {0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tension << " " << c.continuity << " " << c.bias);
        Spline spline = corner();
        spline.set_tension(c.tension);
        spline.set_continuity(c.continuity);
        spline.set_bias(c.bias);
        spline.prepare();
        expect_near(spline.keys()[1].out_tangent, c.out);
        expect_near(spline.keys()[1].in_tangent, c.in);
        // The ends take the difference to their neighbour.
        expect_near(spline.keys()[0].out_tangent, {10, 0});
        expect_near(spline.keys()[2].in_tangent, {0, 10});
    }
}

TEST(CubicInterpolator, EvaluatesTheHermiteFormWithUnscaledTangents)
{
    // u = 0.5: h00 = 0.5, h10 = 0.125, h01 = 0.5, h11 = −0.125, with
    // out_0 = (10, 0) and in_1 = (5, 5): (0.125·10 + 0.5·10 − 0.125·5, −0.125·5).
    Spline spline = corner();
    expect_near(spline.value_at(0.5f), {5.625f, -0.625f});
    // Keys added out of order are sorted first; the interval's length does
    // not scale the tangents: (0, 0) at 0 and (10, 0) at 4, at time 1 (u = 0.25)
    // h00 = 0.84375, h10 = 0.140625, h01 = 0.15625, h11 = −0.046875.
    Spline wide;
    wide.add_key({10, 0}, 4.0f);
    wide.add_key({0, 0}, 0.0f);
    EXPECT_FALSE(wide.prepared());
    expect_near(wide.value_at(1.0f), {0.140625f * 10 + 0.15625f * 10 - 0.046875f * 10, 0});
    EXPECT_TRUE(wide.prepared());
    EXPECT_FLOAT_EQ(wide.keys().front().time, 0.0f);
    wide.add_key({20, 0}, 8.0f);
    EXPECT_FALSE(wide.prepared());
}

TEST(CubicInterpolator, ZeroEndTangentsStartAndStopAtRest)
{
    Spline spline = corner();
    spline.set_start_tangent({0, 0});
    spline.set_end_tangent({0, 0});
    const float h = 1e-3f;
    const V start = spline.value_at(h) - spline.value_at(0.0f);
    const V end = spline.value_at(2.0f) - spline.value_at(2.0f - h);
    // A velocity of zero leaves only the second-order term: ~3 h² |p1 − p0|.
    EXPECT_LT(std::abs(start.x) + std::abs(start.y), 1e-4f);
    EXPECT_LT(std::abs(end.x) + std::abs(end.y), 1e-4f);
    // Without them the ends leave at the chord's speed.
    Spline free_ends = corner();
    EXPECT_NEAR((free_ends.value_at(h) - free_ends.value_at(0.0f)).x, 10 * h, 1e-4f);
}

TEST(CubicInterpolator, StreamRoundTripKeepsEveryField)
{
    Spline spline = corner();
    spline.set_bias(0.25f);
    spline.set_tension(-0.5f);
    spline.set_continuity(0.75f);
    spline.set_start_tangent({1, 2});
    spline.prepare();
    const std::string bytes = written(spline);
    // Version, three floats, count, 3 keys of 28 bytes, 3 flags, 4 floats.
    ASSERT_EQ(bytes.size(), 4u + 12 + 4 + 3 * 28 + 3 + 16);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\1\0\0\0", 4));

    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer);
    Spline copy;
    copy.add_key({99, 99}, 99.0f);  // reading clears the keys first
    copy.read(in);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(copy.bias(), 0.25f);
    EXPECT_EQ(copy.tension(), -0.5f);
    EXPECT_EQ(copy.continuity(), 0.75f);
    EXPECT_TRUE(copy.prepared());
    ASSERT_EQ(copy.keys().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.keys()[i].value, spline.keys()[i].value);
        EXPECT_EQ(copy.keys()[i].time, spline.keys()[i].time);
        EXPECT_EQ(copy.keys()[i].out_tangent, spline.keys()[i].out_tangent);
        EXPECT_EQ(copy.keys()[i].in_tangent, spline.keys()[i].in_tangent);
    }
    EXPECT_EQ(written(copy), bytes);
}

TEST(CubicInterpolator, ReadsTheLongCountAndUsesStoredTangentsWhilePrepared)
{
    std::string bytes;
    put_u32(bytes, 7);  // the version is not checked
    put_f(bytes, 0);
    put_f(bytes, 0);
    put_f(bytes, 0);
    put_u32(bytes, nelvo::io::long_count_mark);
    put_u32(bytes, 2);
    // (0, 0) at 0 with out tangent (0, 30); (10, 0) at 1 with in tangent (0, 0).
    for (float f : {0.f, 0.f, 0.f, 0.f, 30.f, 0.f, 0.f, 10.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f})
        put_f(bytes, f);
    bytes.append("\1\0\0", 3);
    for (int i = 0; i < 4; ++i)
        put_f(bytes, 0);

    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer);
    Spline spline;
    spline.read(in);
    ASSERT_TRUE(in.good());
    ASSERT_EQ(spline.keys().size(), 2u);
    // u = 0.5: h10 · 30 = 3.75 upwards, h01 · 10 = 5 along.
    expect_near(spline.value_at(0.5f), {5, 3.75f});
}

TEST(CubicInterpolator, AHugeKeyCountFailsTheStreamWithoutTakingRoom)
{
    std::string bytes;
    put_u32(bytes, 1);
    for (int i = 0; i < 3; ++i)
        put_f(bytes, 0);
    put_u32(bytes, 4000000000u);
    bytes.append(40 - bytes.size(), '\0');  // one key's worth of bytes, not two

    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer);
    in.set_exceptions(0);
    Spline spline;
    spline.read(in);
    EXPECT_TRUE(in.failed());
    EXPECT_LE(spline.keys().size(), 1u);

    nelvo::io::MemBuf again;
    again.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream throwing(&again);
    EXPECT_THROW(spline.read(throwing), nelvo::io::Failure);
}

} // namespace cubic_interpolator_test
