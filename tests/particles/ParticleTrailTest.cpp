// The ring of recent points behind an atomic particle, and the ribbon built from it.

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "particles/ParticleTrail.h"

namespace {

const Color4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

TEST(ParticleTrail, RingOfPointsAtLeastAnIntervalApart)
{
    ParticleTrail trail;
    // A span needs one point more than it has intervals: 4 / 0.1 + 1 = 41, and below 0.5 / 0.125 +
    // 1 = 5.
    trail.Init(4.0f, 0.1f, true);
    EXPECT_EQ(trail.m_Capacity, 41);
    trail.Init(0.5f, 0.125f, false);
    ASSERT_EQ(trail.m_Capacity, 5);
    // The points are 0.25 s apart, twice the interval, so all twelve are taken. The ring of five
    // wraps and ends up holding x = 7 to 11.
    for (int k = 0; k < 12; ++k)
        trail.AddPoint(Vector3{static_cast<float>(k), 0, 0}, Vector3{1, 0, 0}, kWhite, 0.25f * static_cast<float>(k));
    trail.AddPoint(Vector3{99, 0, 0}, Vector3{1, 0, 0}, kWhite, 2.80f); // too soon after 2.75
    EXPECT_EQ(trail.m_PointCount, 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(trail.GetPoint(k).position.x, static_cast<float>(11 - k)) << "k-th newest";

    // A trail that spans no time, or has no interval, still holds a point and draws nothing.
    for (float interval : {1.0f, 0.0f, -1.0f}) {
        // The capacity never drops below 1, even where the interval can't serve as a divisor. The
        // second point then has to overwrite the first.
        ParticleTrail empty;
        empty.Init(0.0f, interval, false);
        EXPECT_EQ(empty.m_Capacity, 1) << interval;
        empty.AddPoint(Vector3{}, Vector3{1, 0, 0}, kWhite, 0.0f);
        empty.AddPoint(Vector3{}, Vector3{0, 1, 0}, kWhite, 5.0f);
        std::vector<TrailVertex> out;
        EXPECT_EQ(empty.BuildStrip(5.0f, 1.0f, 1.0f, out), 0);
    }
}

TEST(ParticleTrail, SidesAreUnitVectorsAcrossThePath)
{
    for (bool smooth : {false, true}) {
        ParticleTrail trail;
        trail.Init(4.0f, 0.1f, smooth);
        // A circle in the x-y plane, then a straight stretch, then a stop.
        for (int k = 0; k < 30; ++k) {
            const float a = 0.3f * static_cast<float>(k);
            // Only the velocity handed in changes at k = 15 and k = 25; the positions keep
            // following the circle. A zero velocity gives no direction across the path, so
            // normalising a side made from it alone would yield NaN.
            const Vector3 v = k < 15 ? Vector3{-std::sin(a), std::cos(a), 0} : (k < 25 ? Vector3{1, 0, 0} : Vector3{});
            trail.AddPoint(Vector3{std::cos(a), std::sin(a), 0}, v, kWhite, 0.1f * static_cast<float>(k));
            const Vector3& side = trail.GetPoint(0).side;
            ASSERT_TRUE(std::isfinite(side.x) && std::isfinite(side.y) && std::isfinite(side.z)) << k;
            EXPECT_NEAR(Length(side), 1.0f, 1e-5f) << (smooth ? "smooth " : "plain ") << k;
        }
    }
}

TEST(ParticleTrail, TheRibbonIsBrightestHalfwayAlongItsSpan)
{
    ParticleTrail trail;
    trail.Init(5.0f, 0.125f, true); // times in steps that add up exactly
    ASSERT_EQ(trail.m_Capacity, 41);
    for (int k = 0; k <= 40; ++k)
        trail.AddPoint(Vector3{static_cast<float>(k), 10, 0}, Vector3{1, 0, 0}, Color4{1.0f, 0.5f, 0.0f, 1.0f},
                       0.125f * static_cast<float>(k));
    std::vector<TrailVertex> out;
    // Now is the newest point's time: that point has f = 0 and is skipped, and so is the
    // oldest, 5 s back.
    const float now = 5.0f;
    // The result counts vertices, two per drawn point: the even one lies on the path and the odd
    // one at the outer edge. Of the 41 points, the two at the ends are left out.
    const int32_t n = trail.BuildStrip(now, 6.5f, 0.5f, out);
    ASSERT_EQ(n, 2 * 39);
    ASSERT_EQ(out.size(), 78u);
    EXPECT_EQ(out[0].m_X, 39.0f) << "newest first";
    uint8_t brightest = 0;
    float brightestX = 0.0f;
    for (size_t i = 0; i < out.size(); i += 2) {
        EXPECT_EQ(out[i].m_Color[0], 255);
        EXPECT_EQ(out[i].m_Color[1], 128);
        EXPECT_EQ(out[i + 1].m_Color[3], 0) << "transparent at the outer edge";
        if (out[i].m_Color[3] > brightest) {
            brightest = out[i].m_Color[3];
            brightestX = out[i].m_X;
        }
    }
    EXPECT_EQ(brightestX, 20.0f) << "2.5 s old: the middle of the span";
    // 0.5 * 255 is 127.5, which rounds up to 128; the green channel above does the same.
    EXPECT_EQ(brightest, 128) << "alpha 0.5 at f = 1";
    // Pair 0 is the point at x = 39 and each later pair is one unit further back, so pair 19 is at
    // x = 20.
    const TrailVertex& middle = out[2 * 19];
    const TrailVertex& edge = out[2 * 19 + 1];
    EXPECT_EQ(middle.m_X, 20.0f);
    EXPECT_NEAR(std::hypot(edge.m_X - middle.m_X, edge.m_Y - middle.m_Y), 0.5f * 6.5f, 1e-4f);

    EXPECT_EQ(trail.BuildStrip(now + 10.0f, 6.5f, 0.5f, out), 0) << "every point older than the span";
    // 0.003 is less than 1/255, one step of an 8-bit alpha.
    EXPECT_EQ(trail.BuildStrip(now, 6.5f, 0.003f, out), 0) << "too faint to draw";
}

TEST(ParticleTrail, PointsDriftAndSettle)
{
    ParticleTrail trail;
    trail.Init(1.0f, 0.1f, false);
    trail.AddPoint(Vector3{0, 0, 0}, Vector3{10, 0, 0}, kWhite, 0.0f);
    trail.AddPoint(Vector3{5, 0, 0}, Vector3{0, -10, 0}, kWhite, 0.2f);
    // A point moves by velocity * step * 0.3, here 10 * 0.03 * 0.3 = 0.09, and only then is its
    // velocity scaled by 0.99. Damping first would give 0.0891.
    trail.Advance(0.03f, 0.3f, 0.99f);
    EXPECT_FLOAT_EQ(trail.GetPoint(1).position.x, 0.09f);
    EXPECT_FLOAT_EQ(trail.GetPoint(0).position.y, -0.09f);
    EXPECT_FLOAT_EQ(trail.GetPoint(1).velocity.x, 9.9f);
}

} // namespace
