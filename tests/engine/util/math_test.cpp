/*
 * Checks the random generator, the re-entrant lock, the matrix types and the reduced ratio against
 * values worked out by hand. Matrices act on column vectors: the translation sits in the third
 * column, and each new operation is multiplied on from the left, so operations take effect in the
 * order they are called. Transform gives the same results but turns complex, using a full matrix,
 * when its simple form cannot hold the combination. The global generator is shared by the whole
 * process, so the test that reseeds it restores it.
 */
#include "engine/util/CriticalLock.h"
#include "engine/util/Matrix.h"
#include "engine/util/MersenneRandom.h"
#include "engine/util/Ratio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace math_test {

namespace {

constexpr float kPi = 3.14159265358979f;

// The index matters as well as the words: two generators with equal words but different indexes
// would continue with different numbers.
bool SameState(const Vivra::MersenneRandom& a, const Vivra::MersenneRandom& b)
{
    for (int i = 0; i < Vivra::MersenneRandom::kStateSize; ++i)
        if (a.State(i) != b.State(i))
            return false;
    return a.Index() == b.Index();
}

TEST(MersenneRandom, SeedZeroMeans4357)
{
    Vivra::MersenneRandom zero, default_seed, other;
    zero.Seed(0);
    default_seed.Seed(4357);
    other.Seed(1);
    EXPECT_TRUE(SameState(zero, default_seed));
    EXPECT_FALSE(SameState(zero, other));

    // 1812433253 * (4357 xor 0) + 1 = 7896771683322, which is 2621793274 mod 2^32.
    EXPECT_EQ(default_seed.State(0), 4357u);
    EXPECT_EQ(default_seed.State(1), 2621793274u);
    // The standard MT19937 state has 624 words, so the index stands just past the last one.
    EXPECT_EQ(default_seed.Index(), 624);
}

// The global generator as the program started, before any test drew from it.
const Vivra::MersenneRandom g_global_random_at_start = Vivra::GlobalRandom();

TEST(MersenneRandom, GlobalGeneratorStartsSeededWith4357)
{
    Vivra::MersenneRandom expected;
    expected.Seed(4357);
    EXPECT_TRUE(SameState(g_global_random_at_start, expected));
    // Has to be a copy: a reference would follow the reseeding below, and nothing would be left to
    // restore.
    const Vivra::MersenneRandom before = Vivra::GlobalRandom();
    Vivra::SeedRandom(99);
    expected.Seed(99);
    EXPECT_TRUE(SameState(Vivra::GlobalRandom(), expected));
    Vivra::GlobalRandom() = before;
}

TEST(CriticalLockThreads, OneThreadEntersTwiceOthersWait)
{
    Vivra::CriticalLock lock;
    lock.Enter();
    // The owning thread may enter again without blocking, but each Enter needs its own Leave.
    lock.Enter();
    std::atomic<bool> other_got_it{true};
    // The attempt needs a second thread, because the owner's own attempt would succeed. The flag
    // starts as true, so false proves that the attempt was made and refused.
    std::thread([&] { other_got_it = lock.TryEnter(); }).join();
    EXPECT_FALSE(other_got_it);
    lock.Leave();
    lock.Leave();
    std::thread([&] {
        other_got_it = lock.TryEnter();
        // The lock belongs to the thread that took it, so that thread has to release it before it
        // ends.
        if (other_got_it)
            lock.Leave();
    }).join();
    EXPECT_TRUE(other_got_it);
    // Compiles only if the lock also offers the lock and unlock methods the standard guards call.
    std::lock_guard<Vivra::CriticalLock> guard(lock);
}

// Allows a small error because the float kPi / 2 is not exact, so its cosine comes out near 0 but
// not equal to it.
void ExpectMatrix(const Vivra::Matrix3x3& actual, const float (&expected)[3][3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual.m[r][c], expected[r][c], 1e-5f) << "at " << r << "," << c;
}

TEST(Matrix3x3, ComposesLeftToRight)
{
    Vivra::Matrix3x3 m;
    m.Translate(10, 0);
    m.Rotate(kPi / 2);
    // Rotating (10, 0) by the rotation [[c, s], [-s, c]] gives (0, -10).
    ExpectMatrix(m, {{0, 1, 0}, {-1, 0, -10}, {0, 0, 1}});
    // (1, 0) is moved to (11, 0) and then rotated to (0, -11).
    Vivra::Vector2 p = m.TransformPoint(1, 0);
    EXPECT_NEAR(p.x, 0, 1e-5f);
    EXPECT_NEAR(p.y, -11, 1e-5f);

    Vivra::Matrix3x3 s;
    s.Scale(2, 3);
    s.Translate(1, 1);
    // Scaling gives (2, 3), then the translation adds 1 to each. It takes effect because the third
    // component is 1.
    Vivra::Vector3 v = s.TransformVector(1, 1, 1);
    EXPECT_FLOAT_EQ(v.x, 3);
    EXPECT_FLOAT_EQ(v.y, 4);
    EXPECT_FLOAT_EQ(v.z, 1);
}

TEST(Matrix3x3, IdentityAndZeroRotationChangeNothing)
{
    Vivra::Matrix3x3 m;
    m.Assign(1, 2, 3, 4, 5, 6, 7, 8, 9);
    Vivra::Matrix3x3 identity;
    Vivra::Matrix3x3 product = m.Multiply(identity);
    Vivra::Matrix3x3 rotated = m;
    // The cosine and sine of 0 are exactly 1 and 0, so the loop below can compare without a
    // tolerance.
    rotated.Rotate(0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(product.m[r][c], m.m[r][c]);
            EXPECT_EQ(rotated.m[r][c], m.m[r][c]);
        }
    Vivra::Matrix3x3 a, b;
    a.Assign(1, 2, 0, 0, 1, 0, 0, 0, 1);
    b.Assign(1, 0, 0, 3, 1, 0, 0, 0, 1);
    // The top left element is 1*1 + 2*3 = 7. With the factors swapped it would be 1, so this fixes
    // the order of multiplication.
    ExpectMatrix(a * b, {{7, 2, 0}, {3, 1, 0}, {0, 0, 1}});
}

TEST(Transform, TranslateThenRotate)
{
    Vivra::Transform t;
    t.Translate(10, 0);
    t.RotateRad(kPi / 2);
    EXPECT_FALSE(t.IsComplex());
    ExpectMatrix(t.GetMatrix(), {{0, 1, 0}, {-1, 0, -10}, {0, 0, 1}});
}

TEST(Transform, SimpleScalesAndMirrors)
{
    Vivra::Transform mirror;
    mirror.Scale(-1, 1);
    EXPECT_FALSE(mirror.IsComplex());
    mirror.Translate(5, 6);  // after the scale: the second translation
    ExpectMatrix(mirror.GetMatrix(), {{-1, 0, 5}, {0, 1, 6}, {0, 0, 1}});

    Vivra::Transform twice;
    // The mirror (-1, 1) fits the simple form, but this one also stretches and needs the matrix.
    twice.Scale(-2, 1);
    EXPECT_TRUE(twice.IsComplex());
    ExpectMatrix(twice.GetMatrix(), {{-2, 0, 0}, {0, 1, 0}, {0, 0, 1}});

    // After a translation a scale must act on it, which only the matrix can do.
    Vivra::Transform moved;
    moved.Translate(1, 0);
    moved.Scale(2, 2);
    EXPECT_TRUE(moved.IsComplex());
    // The earlier shift of 1 is doubled along with the axes, hence the 2 in the third column.
    ExpectMatrix(moved.GetMatrix(), {{2, 0, 2}, {0, 2, 0}, {0, 0, 1}});

    // A rotation after a scale turns complex too; Reset clears it.
    Vivra::Transform both;
    both.Scale(2, 2);
    both.RotateRad(kPi / 2);
    EXPECT_TRUE(both.IsComplex());
    ExpectMatrix(both.GetMatrix(), {{0, 2, 0}, {-2, 0, 0}, {0, 0, 1}});
    both.Reset();
    EXPECT_FALSE(both.IsComplex());
    ExpectMatrix(both.GetMatrix(), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
}

TEST(Ratio, ReducesAndSurvivesZeroSizes)
{
    struct Case {
        int n, d, rn, rd;
    };
    // Both numbers are divided by their greatest common divisor: 120 turns 1920/1080 into 16/9,
    // and 1024 turns 1024/0 into 1/0. For 0/0 the divisor is itself 0, so the division must be
    // skipped.
    const Case cases[] = {
        {800, 600, 4, 3}, {1024, 0, 1, 0}, {0, 5, 0, 1}, {0, 0, 0, 0}, {1920, 1080, 16, 9},
        {7, 7, 1, 1},
    };
    for (const Case& c : cases) {
        Vivra::Ratio r;
        r.Set(c.n, c.d);
        EXPECT_EQ(r.Numerator(), c.rn) << c.n << "/" << c.d;
        EXPECT_EQ(r.Denominator(), c.rd) << c.n << "/" << c.d;
    }
    Vivra::Ratio fresh;
    EXPECT_EQ(fresh.Numerator(), 1);
    EXPECT_EQ(fresh.Denominator(), 1);
}

TEST(Ratio, NarrowerThan)
{
    Vivra::Ratio four_three(4, 3), sixteen_ten(8, 5), sixteen_nine(16, 9);
    Vivra::Ratio wide_zero(1024, 0), empty(0, 0);
    EXPECT_TRUE(four_three < sixteen_ten);
    EXPECT_TRUE(sixteen_ten < sixteen_nine);
    EXPECT_FALSE(sixteen_ten < four_three);
    EXPECT_FALSE(four_three < four_three);
    // Plain cross-multiplication would say 4*0 < 1*3, which is true. A ratio with a zero
    // denominator must instead compare false in both directions.
    EXPECT_FALSE(four_three < wide_zero);
    EXPECT_FALSE(wide_zero < four_three);
    EXPECT_FALSE(empty < four_three);
    EXPECT_FALSE(four_three < empty);
}

} // namespace

} // namespace math_test
