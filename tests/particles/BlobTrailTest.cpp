// The shimmer behind the player: how it follows, emits, fades and runs out.

#include <cmath>
#include <gtest/gtest.h>

#include "core/Random.h"
#include "particles/BlobTrail.h"
#include "sim/Blob.h"

namespace {

// A fixed seed gives the particles the same draws on every run, so the ranges and counts checked
// below do not vary from one run to the next.
constexpr uint32_t kSeed = 977u;
// 1/64 is exact in binary, so adding it up in Run loses nothing: Run(3.0f) makes exactly 192
// updates.
constexpr float kStep = 1.0f / 64.0f;

// The system is given the generator and the blob's address, so both are declared before it: they
// are built first and destroyed last. Run changes the velocity and position of nothing, so the
// blob stays at (300, -200) while its speed alone drives the emission.
struct Trail {
    explicit Trail(float radius, float vx = 400.0f)
    {
        m_Blob.SetRadius(radius, 2.0f);
        m_Blob.m_X = 300.0f;
        m_Blob.m_Y = -200.0f;
        m_Blob.m_VX = vx;
    }
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kStep)
            m_System.Update(kStep, 1.0f);
    }
    CBlob m_Blob;
    CRandomGenerator m_Random{kSeed};
    CBlobTrailParticleSystem m_System{m_Random, &m_Blob, 1000, false};
};

TEST(BlobTrail, TheRateRisesSlowlyAndFallsAtOnce)
{
    Trail trail(100.0f, 400.0f);
    // L = 50, b = 0.6, Y = 0.6^0.75 * 2: a target of 20 Y.
    const float target = 20.0f * std::pow(0.6f, 0.75f) * 2.0f;
    EXPECT_EQ(trail.m_System.m_Regen->m_Rate, 0.0f) << "it starts at rate 0";
    trail.m_System.Update(kStep, 1.0f);
    // One update closes 3% of the gap between the rate and its target. From 0 that gives 0.03 of
    // the target, and the next update gives 0.97 * 0.03 + 0.03 = 0.0591 of it.
    EXPECT_FLOAT_EQ(trail.m_System.m_Regen->m_Rate, 0.03f * target);
    trail.m_System.Update(0.5f, 1.0f); // once per update, whatever its length
    EXPECT_FLOAT_EQ(trail.m_System.m_Regen->m_Rate, 0.97f * 0.03f * target + 0.03f * target);
    trail.m_Blob.m_VX = 0.0f;
    trail.m_System.Update(kStep, 1.0f);
    EXPECT_EQ(trail.m_System.m_Regen->m_Rate, 0.0f) << "a blob at rest: an immediate fall";
    EXPECT_EQ(trail.m_System.m_Origin.x, 300.0f);
    EXPECT_EQ(trail.m_System.m_Origin.y, -200.0f);
}

TEST(BlobTrail, ABigBlobShedsSparklesJustInsideItsEdge)
{
    Trail trail(144.0f, 400.0f); // L = 60: born 84 from the centre
    int newborn = 0;
    for (int k = 0; k < 64 * 6; ++k) {
        trail.m_System.Update(kStep, 1.0f);
        for (int i = 0; i < trail.m_System.m_Count; ++i) {
            const Particle& p = trail.m_System.m_Particles[i];
            // An age of exactly 0 picks out particles emitted by the update just made, so the
            // checks below see them before any fading or ageing.
            if (p.m_Age != 0.0f)
                continue; // born in an earlier update
            ++newborn;
            const float d = std::hypot(p.m_Position.x - 300.0f, p.m_Position.y + 200.0f);
            EXPECT_NEAR(d, 84.0f, 3.0f); // and one step of drift
            EXPECT_EQ(p.m_Color[3], 0.0f) << "born transparent";
            EXPECT_GE(p.m_FadeIn, 1.0f);
            EXPECT_LE(p.m_FadeIn, 2.5f);
            // The fade-out lasts twice the fade-in up to a cap: 1.0 s gives 2.0 s, and from 1.25 s
            // upwards it is 2.5 s.
            EXPECT_EQ(p.m_FadeOut, std::min(2.0f * p.m_FadeIn, 2.5f));
            EXPECT_NE(p.m_Spin, 0.0f);
        }
    }
    EXPECT_GT(newborn, 20);
}

TEST(BlobTrail, SparklesFadeInAndOutAndAreRemovedOnceInvisible)
{
    Trail trail(60.0f, 500.0f);
    // Both fades are at most 2.5 s, so a sparkle lives about 5 s. Eight seconds is long enough for
    // the first ones to have been removed.
    trail.Run(8.0f);
    ASSERT_GT(trail.m_System.m_Count, 10);
    for (int i = 0; i < trail.m_System.m_Count; ++i) {
        const Particle& p = trail.m_System.m_Particles[i];
        EXPECT_GE(p.m_Color[3], 0.0f);
        EXPECT_LE(p.m_Color[3], p.m_PeakColor[3] + 1e-6f);
        EXPECT_LE(p.m_PeakColor[3], 1.0f);
        EXPECT_LT(p.m_Age, p.m_FadeIn + p.m_FadeOut + 2.0f * kStep) << "gone once faded out";
        EXPECT_TRUE(std::isfinite(p.m_Size.x) && p.m_Size.x > 0.0f);
    }
}

TEST(BlobTrail, AFinishedTrailStaysWhereTheBlobWasAndRunsOut)
{
    Trail trail(60.0f, 500.0f);
    trail.Run(3.0f);
    ASSERT_GT(trail.m_System.m_Count, 0);
    trail.m_System.SetFinishing(true);
    trail.m_System.SetBlob(nullptr);
    trail.m_Blob.m_X = 9000.0f; // the slot now holds something else
    const int32_t before = trail.m_System.m_Count;
    trail.m_System.Update(kStep, 1.0f);
    EXPECT_LE(trail.m_System.m_Count, before) << "no new particles";
    EXPECT_EQ(trail.m_System.m_Origin.x, 300.0f);
    // Six seconds outlasts the longest life of about 5 s.
    trail.Run(6.0f);
    EXPECT_EQ(trail.m_System.m_Count, 0);
}

TEST(BlobTrail, ABlobOfNoSizeEmitsNothing)
{
    for (float radius : {0.0f, -3.0f}) {
        Trail trail(1.0f, 500.0f);
        // The radius is written directly, after the fixture has built a valid blob. The rate's
        // formula takes a 0.75 power, which is NaN for a negative base, and a NaN in the
        // accumulator would never leave it.
        trail.m_Blob.m_Radius = radius;
        trail.Run(3.0f);
        EXPECT_EQ(trail.m_System.m_Count, 0) << radius;
        EXPECT_EQ(trail.m_System.m_Regen->m_Rate, 0.0f);
        EXPECT_TRUE(std::isfinite(trail.m_System.m_Regen->m_Accumulator));
    }
}

} // namespace
