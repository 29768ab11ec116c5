/*
 * Checks the random numbers, the small vector and quadratic helpers, the clock and the float tests
 * against known values. The random functions share one global state, so each test seeds it first
 * and gets the same sequence on every run. Ranges are asserted draw by draw, while distributions
 * are judged by averages over many draws. Several helpers change their arguments in place, so the
 * tests check those variables as well as the returned value.
 */
#include "core/Clock.h"
#include "core/Math.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(Random, RangesAndDegenerateArguments)
{
    SeedRandom(12345);
    for (int i = 0; i < 100000; ++i) {
        float u = Random01();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        // Even the largest float below 1, times 7, rounds to just under 7, so cutting off the
        // fraction gives an index from 0 to 6.
        ASSERT_LT(static_cast<int>(u * 7), 7);
        ASSERT_EQ(RandomInt(3, 3), 3);
        int b = RandomInt(0, 1);
        ASSERT_TRUE(b == 0 || b == 1);
        ASSERT_LT(RandomFloat(-1, 1), 1.0f);
        ASSERT_EQ(RandomFloat(2.5f, 2.5f), 2.5f);
        int n = RandomNext();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, kRandomMax);
    }
    EXPECT_EQ(RandomInt(5, 2), 5) << "b < a gives a";
    // The span is 4000000000, more than a signed 32-bit int can hold (2147483647), so working it
    // out as an int would overflow.
    int big = RandomInt(-2000000000, 2000000000);
    EXPECT_GE(big, -2000000000);
}

TEST(Random, SameSeedSameSequenceAndStateRestore)
{
    SeedRandom(77);
    int a[5];
    for (int& x : a)
        x = RandomNext();
    SeedRandom(77);
    for (int x : a)
        EXPECT_EQ(RandomNext(), x);
    // Saved after five draws, not at the seed: restoring it must repeat the sixth number.
    RandomState s = GetRandomState();
    int next = RandomNext();
    SetRandomState(s);
    EXPECT_EQ(RandomNext(), next);
    SeedRandom(78);
    EXPECT_NE(RandomNext(), a[0]);
}

TEST(Random, NormalWithoutSpreadDrawsNothing)
{
    SeedRandom(9);
    RandomState s = GetRandomState();
    EXPECT_EQ(RandomNormal(5, 0), 5.0f);
    EXPECT_EQ(RandomNormal(5, -1), 5.0f);
    // The state must not move when the spread is 0 or negative, or later draws would depend on
    // whether a spread was set.
    EXPECT_EQ(GetRandomState().m_State, s.m_State);
}

TEST(Random, DistributionsLookRight)
{
    SeedRandom(4242);
    const int n = 200000;
    double sum = 0, sumSq = 0, logSum = 0;
    int odd = 0;
    for (int i = 0; i < n; ++i) {
        float g = RandomGaussian();
        sum += g;
        sumSq += g * g;
        // Exponent -1 is the special case: the usual power-law formula divides by the exponent
        // plus 1, which is 0 here.
        float p = RandomPowerLaw(1, 100, -1);
        ASSERT_GE(p, 1.0f);
        ASSERT_LE(p, 100.0f);
        logSum += std::log(p);
        odd += RandomSign() > 0;
    }
    // The mean of 200000 draws with deviation 1 strays by about 0.0022, so 0.01 leaves room of
    // over four times that.
    EXPECT_NEAR(sum / n, 0.0, 0.01);
    // With a mean of 0 the average square is the variance, which must be 1.
    EXPECT_NEAR(sumSq / n, 1.0, 0.02);
    // The logarithm is spread evenly from 0 to ln 100 = 4.605, so its mean is half of that, about
    // 2.303.
    EXPECT_NEAR(logSum / n, std::log(100.0) / 2, 0.02) << "log-uniform";
    EXPECT_NEAR(static_cast<double>(odd) / n, 0.5, 0.01);
    // Exponent 1 on [0.5, 2]: density grows with x, mean = (2/3)(2^3-0.5^3)/(2^2-0.5^2) = 1.4
    double m = 0;
    for (int i = 0; i < n; ++i)
        m += RandomPowerLaw(0.5f, 2, 1);
    EXPECT_NEAR(m / n, 1.4, 0.01);
}

TEST(Vectors, Table)
{
    float x = 3, y = 4;
    // Returns the old length and scales in place: (3, 4) has length 5 and becomes (0.6, 0.8).
    EXPECT_EQ(Normalize2D(x, y), 5.0f);
    EXPECT_FLOAT_EQ(x, 0.6f);
    EXPECT_FLOAT_EQ(y, 0.8f);
    x = y = 0;
    // A vector without length stays zero; dividing by its length would give NaN.
    EXPECT_EQ(Normalize2D(x, y), 0.0f);
    EXPECT_EQ(x, 0.0f);
    x = 1, y = 0;
    RotateDegrees(90, x, y);
    EXPECT_NEAR(x, 0.0f, 1e-5f);
    EXPECT_NEAR(y, 1.0f, 1e-6f);
    float vx = 3, vy = -4, impact = 0;
    // The normal is (0, 1), so only y turns round: (3, -4) becomes (3, 4), and impact is the speed
    // into the surface, 4.
    ReflectVelocity(vx, vy, 0, 1, impact);
    EXPECT_FLOAT_EQ(vx, 3);
    EXPECT_FLOAT_EQ(vy, 4);
    EXPECT_FLOAT_EQ(impact, 4);
    EXPECT_FLOAT_EQ(Length2D(-3, 4), 5);
}

TEST(Quadratics, Table)
{
    // The roots of x² - 4 are -2 and 2; the non-negative solver drops -2, moves 2 into r1 and
    // returns 1. A double root, as in x² - 2x + 1, counts once.
    struct Case {
        float a, b, c;
        bool nonNegative;
        int n;
        float r1, r2;
    } cases[] = {
        {1, 0, -4, false, 2, -2, 2},
        {1, 0, -4, true, 1, 2, 0},
        {1, -2, 1, true, 1, 1, 0},
        {1, 2, 1, true, 0, 0, 0},
        {1, 0, 4, false, 0, 0, 0},
        {-1, 0, 4, false, 2, -2, 2},  // roots sorted whatever the sign of a
        {1, -5, 6, true, 2, 2, 3},
        {0, 2, -4, false, 1, 2, 0},   // linear
        {0, 2, 4, true, 0, 0, 0},     // linear, root in the past
        {0, 0, 4, false, 0, 0, 0},    // no solution
        {0, 0, 0, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // -99 is no root of any row, so a value still at -99 shows that the solver didn't write
        // it.
        float r1 = -99, r2 = -99;
        int n = c.nonNegative ? SolveQuadraticNonNegative(c.a, c.b, c.c, r1, r2) : SolveQuadratic(c.a, c.b, c.c, r1, r2);
        EXPECT_EQ(n, c.n) << c.a << " " << c.b << " " << c.c;
        if (n >= 1) {
            EXPECT_FLOAT_EQ(r1, c.r1);
        }
        // With fewer than two roots the r2 of the row is only a filler and isn't compared.
        if (n == 2) {
            EXPECT_FLOAT_EQ(r2, c.r2);
        }
        if (n == 0) {
            EXPECT_EQ(r1, -99) << "outputs untouched";
        }
    }
}

TEST(Clock, MonotonicAndWrapSafe)
{
    MicroTime t;
    NowMicroseconds(t);
    // The loop below needs the start time in a copy, because StampToElapsed overwrites t with the
    // time passed since then.
    MicroTime before = t;
    uint32_t ms0 = NowMilliseconds();
    volatile double spin = 0;
    while (ElapsedMicroseconds(before) < 2000)
        spin = spin + 1;
    StampToElapsed(t);
    EXPECT_GE(t, 2000);
    // Ten seconds is a loose upper bound, so a busy machine doesn't fail the test.
    EXPECT_LT(t, 10000000);
    EXPECT_NEAR(MicrosecondsToMilliseconds(2500), 2.5, 1e-9);
    EXPECT_NEAR(MicrosecondsToSeconds(2500000), 2.5, 1e-9);
    EXPECT_LE(NowMilliseconds() - ms0, 10000u);
    // Readings on both sides of the 32-bit wrap still subtract correctly.
    uint32_t a = 0xFFFFFF00u, b = 0x00000010u;
    // 0x100 steps lead up to the wrap and 0x10 follow it, 0x110 in all; unsigned subtraction gives
    // this without a special case.
    EXPECT_EQ(b - a, 0x110u);
    CWideString date = WallClockText();
    // The text brings its own newline, so a caller that adds another gets an empty line.
    EXPECT_EQ(date.LastChar(), L'\n');
}

TEST(Floats, NaNTests)
{
    EXPECT_TRUE(IsNaN(std::nanf("")));
    EXPECT_FALSE(IsNaN(1.0f));
    EXPECT_FALSE(IsFinite(INFINITY));
    EXPECT_TRUE(IsFinite(0.0f));
}

} // namespace
