// What the world writes at contacts, walls, the exit and every shot, and the sample domains
// the bursts and the trail draw from.

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "core/Random.h"
#include "particles/Bursts.h"
#include "particles/Domains.h"
#include "particles/EffectSystems.h"
#include "sim/WorldHooks.h"

namespace {

constexpr uint32_t kSeed = 20240611u;

// The direction is the unit vector (0, 1), so sparks differ in y alone and share x = 100. An
// intensity of 1 at 60 steps a second is the reference case, with a peak alpha of 0.2.
SparkChord Chord(float halfLength, float spacing)
{
    SparkChord c{};
    c.m_CX = 100.0f;
    c.m_CY = 50.0f;
    c.m_UX = 0.0f;
    c.m_UY = 1.0f;
    c.m_VX = 3.0f;
    c.m_VY = -4.0f;
    c.m_HalfLength = halfLength;
    c.m_Spacing = spacing;
    c.m_Intensity = 1.0f;
    c.m_StepsPerSecond = 60.0f;
    return c;
}

// The generator comes before the system that draws from it, so it is built first and outlives it.
struct Sparks {
    CRandomGenerator m_Random{kSeed};
    CCollisionParticleSystem m_System{m_Random, 5000, true, false, true};

    // Sorting frees the comparisons from the order in which the sparks were emitted, and puts the
    // largest at the back.
    std::vector<float> Sizes() const
    {
        std::vector<float> sizes;
        for (int i = 0; i < m_System.m_Count; ++i)
            sizes.push_back(m_System.m_Particles[i].m_Size.x);
        std::sort(sizes.begin(), sizes.end());
        return sizes;
    }
};

TEST(ChordBursts, AChordOfNoLengthGivesThreeSparksAtItsCentre)
{
    for (bool doubled : {false, true}) {
        Sparks s;
        SparkChord c = Chord(0.0f, 8.0f);
        c.m_Doubled = doubled;
        EmitChord(s.m_System, c);
        const float k = doubled ? 2.0f : 1.0f;
        // A chord of n sparks a side shares its centre spark, so it emits 2n - 1. Here n = 2: the
        // centre has the size of the spacing, 8, and one mirrored pair has 6. Doubling scales the
        // sizes to 12, 12 and 16 and leaves the count alone.
        EXPECT_EQ(s.Sizes(), (std::vector<float>{6.0f * k, 6.0f * k, 8.0f * k}));
        for (int i = 0; i < s.m_System.m_Count; ++i) {
            const Particle& p = s.m_System.m_Particles[i];
            EXPECT_EQ(p.m_Position.x, 100.0f);
            EXPECT_EQ(p.m_Position.y, 50.0f);
            EXPECT_EQ(p.m_Velocity.x, 3.0f);
            EXPECT_EQ(p.m_Color[3], 0.0f) << "starts at the base colour";
            EXPECT_FLOAT_EQ(p.m_PeakColor[3], 0.2f);
        }
    }
}

TEST(ChordBursts, SparksLieAlongTheChordMirroredAboutItsCentre)
{
    Sparks s;
    EmitChord(s.m_System, Chord(10.0f, 2.5f)); // n = 2 trunc(5) = 10
    ASSERT_EQ(s.m_System.m_Count, 19);
    float lowest = 1e9f, highest = -1e9f, sum = 0.0f;
    for (int i = 0; i < s.m_System.m_Count; ++i) {
        const Particle& p = s.m_System.m_Particles[i];
        EXPECT_EQ(p.m_Position.x, 100.0f);
        lowest = std::min(lowest, p.m_Position.y);
        highest = std::max(highest, p.m_Position.y);
        sum += p.m_Position.y - 50.0f;
    }
    // With n = 10 the offsets are i/10 of the half-length for i up to 9, so the ends lie at 50 + 9
    // and 50 - 9. Mirrored pairs cancel, which is why the offsets sum to about 0.
    EXPECT_FLOAT_EQ(highest, 59.0f) << "up to 9/10 of the half-length";
    EXPECT_FLOAT_EQ(lowest, 41.0f);
    EXPECT_NEAR(sum, 0.0f, 1e-4f);
    EXPECT_EQ(s.Sizes().back(), 2.5f) << "the largest in the middle";
}

TEST(ChordBursts, TheSparkCountIsBounded)
{
    struct Case {
        float halfLength, spacing;
        int32_t count;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The count is 2 trunc(halfLength / spacing + 1): 10 / 3 + 1 = 4.33 gives 8. A large finite
    // ratio is capped at 512, but one that is negative or not finite falls back to 1. The last row
    // belongs to the second group, because 1e30 / 1e-30 overflows a float to infinity.
    const Case cases[] = {
        {0.0f, 1.0f, 2},      {10.0f, 2.5f, 10}, {10.0f, 3.0f, 8},
        {1.0f, 1e-6f, 512},   // an absorption at a grazing angle
        {0.0f, 0.0f, 1},      // 0 / 0
        {5.0f, 0.0f, 1},      {5.0f, -2.0f, 1},  {inf, 1.0f, 1},
        {nan, 1.0f, 1},       {5.0f, nan, 1},    {1e30f, 1e-30f, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChordSparkCount(c.halfLength, c.spacing), c.count) << c.halfLength << " / " << c.spacing;

    Sparks s;
    EmitChord(s.m_System, Chord(30.0f, 1e-5f));
    // 30 / 1e-5 is about three million, so the cap decides the count: 1023 sparks.
    EXPECT_EQ(s.m_System.m_Count, 2 * 512 - 1);
    Sparks none;
    EmitChord(none.m_System, Chord(30.0f, 0.0f));
    ASSERT_EQ(none.m_System.m_Count, 1) << "only the centre spark";
    // The centre spark takes the spacing as its size, so a spacing of 0 gives a spark of size 0
    // that still counts as a particle.
    EXPECT_EQ(none.m_System.m_Particles[0].m_Size.x, 0.0f);
    EXPECT_EQ(none.m_System.m_Particles[0].m_Position.y, 50.0f);
}

TEST(ChordBursts, BrightnessFollowsTheFrameRateAndTheImpact)
{
    struct Case {
        float intensity, stepsPerSecond, peak;
    };
    // The rows fit 0.2 * (60 / stepsPerSecond) * intensity^(1/4), held to at most 1. Halving the
    // step rate doubles the peak, and so does an intensity of 16, whose fourth root is 2. The
    // fourth row would reach 0.2 * 2 * 10 = 4 and is clamped.
    const Case cases[] = {{1.0f, 60.0f, 0.2f}, {1.0f, 30.0f, 0.4f}, {16.0f, 60.0f, 0.4f}, {10000.0f, 30.0f, 1.0f},
                          {0.0f, 60.0f, 0.0f}};
    for (const Case& c : cases) {
        Sparks s;
        SparkChord chord = Chord(0.0f, 1.0f);
        chord.m_Intensity = c.intensity;
        chord.m_StepsPerSecond = c.stepsPerSecond;
        EmitChord(s.m_System, chord);
        EXPECT_FLOAT_EQ(s.m_System.m_Particles[0].m_PeakColor[3], c.peak) << c.intensity << " at " << c.stepsPerSecond;
    }
}

TEST(ChordBursts, AFullCollisionSystemGrowsInsteadOfDropping)
{
    Sparks s;
    for (int i = 0; i < 300; ++i)
        EmitChord(s.m_System, Chord(10.0f, 2.5f));
    EXPECT_EQ(s.m_System.m_Count, 300 * 19);
    // 5700 sparks do not fit the initial 5000, so the store grows once by half, to 7500, and loses
    // none of them.
    EXPECT_EQ(s.m_System.m_Capacity, 7500);
}

TEST(ExitMarks, AMarkRestsAtItsPlace)
{
    Sparks s;
    EmitExitMark(s.m_System, -20.0f, 30.0f);
    ASSERT_EQ(s.m_System.m_Count, 1);
    const Particle& p = s.m_System.m_Particles[0];
    EXPECT_EQ(p.m_Position.x, -20.0f);
    EXPECT_EQ(p.m_Position.y, 30.0f);
    EXPECT_EQ(p.m_Velocity.x, 0.0f);
    EXPECT_EQ(p.m_Size.y, 12.0f);
    // A mark peaks at full white, unlike a chord's sparks, whose peak depends on intensity and
    // step rate.
    EXPECT_EQ(p.m_PeakColor, (Color4{1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST(EjectPuffs, VelocitiesFillTheConeOfTheShot)
{
    CRandomGenerator random(kSeed);
    CFireMassParticleSystem system(random, 1000, true, false, false);
    EjectPuff puff{};
    puff.m_X = 5.0f;
    puff.m_Y = 6.0f;
    puff.m_ApexVX = 10.0f; // the shooter after its recoil
    puff.m_ApexVY = -2.0f;
    puff.m_AxisX = 0.0f; // the shot, relative to the shooter
    puff.m_AxisY = 200.0f;
    // The cone's base radius is a quarter of the shot's speed relative to the apex velocity:
    // hypot(-10, 202) = 202.25, so about 50.6.
    puff.m_ConeRadius = 0.25f * std::hypot(0.0f - 10.0f, 200.0f + 2.0f);
    puff.m_Size = 3.0f;
    for (int k = 0; k < 10; ++k)
        EmitEjectPuff(system, puff);
    ASSERT_EQ(system.m_Count, 320) << "32 a shot";
    for (int i = 0; i < system.m_Count; ++i) {
        const Particle& p = system.m_Particles[i];
        EXPECT_EQ(p.m_Position.x, 5.0f);
        EXPECT_EQ(p.m_Size.z, 3.0f);
        EXPECT_EQ(p.m_Color, (Color4{1.0f, 1.0f, 1.0f, 0.5f}));
        // How far along the shot, and how far off its line.
        const float along = (p.m_Velocity.y + 2.0f) / 200.0f;
        // The axis runs along y, so x and z measured from the apex velocity give the distance off
        // the line.
        const float across = std::hypot(p.m_Velocity.x - 10.0f, p.m_Velocity.z);
        EXPECT_GE(along, 0.0f);
        EXPECT_LT(along, 1.0f);
        // The cone widens linearly from its apex: halfway along, the limit is half of 50.6, about
        // 25.3. The small factor and term absorb float rounding.
        EXPECT_LE(across, puff.m_ConeRadius * along * 1.0001f + 1e-4f);
    }
}

TEST(EjectPuffs, AShotOfNoSpeedPuffsAtTheShootersVelocity)
{
    CRandomGenerator random(kSeed);
    CFireMassParticleSystem system(random, 1000, true, false, false);
    // Value initialisation leaves the axis at zero, a direction that cannot be normalised. The
    // cone then has no basis to spread along, so its radius of 1.75 has no effect and the
    // particles share the apex velocity.
    EjectPuff puff{};
    puff.m_ApexVX = 7.0f;
    puff.m_ConeRadius = 1.75f;
    EmitEjectPuff(system, puff);
    ASSERT_EQ(system.m_Count, 32);
    for (int i = 0; i < system.m_Count; ++i) {
        EXPECT_EQ(system.m_Particles[i].m_Velocity.x, 7.0f) << "a cone axis of 0 stays 0";
        EXPECT_EQ(system.m_Particles[i].m_Velocity.y, 0.0f);
    }
}

TEST(Domains, DiscAndConeBasesSpanThePlaneAcrossTheirNormal)
{
    // Two of the normals lie on coordinate axes, because a basis built by crossing with a fixed
    // axis collapses to zero when the normal is parallel to it.
    const Vector3 normals[] = {{0, 0, 1}, {1, 0, 0}, {0.6f, -0.8f, 0}};
    for (const Vector3& n : normals) {
        Vector3 u, v;
        PlaneBasis(n, u, v);
        EXPECT_NEAR(Length(u), 1.0f, 1e-6f);
        EXPECT_NEAR(Length(v), 1.0f, 1e-6f);
        EXPECT_NEAR(Dot(u, n), 0.0f, 1e-6f);
        EXPECT_NEAR(Dot(v, n), 0.0f, 1e-6f);
        EXPECT_NEAR(Dot(u, v), 0.0f, 1e-6f);
    }
    CDomain_Cone cone;
    cone.m_Axis = {0.0f, 0.0f, 0.0f};
    cone.ComputeBasis();
    // Comparing the sum of both squared lengths with 0 shows that neither vector is left with a
    // stray or NaN component.
    EXPECT_EQ(LengthSquared(cone.m_U) + LengthSquared(cone.m_V), 0.0f);
    cone.m_Axis = {0.0f, -50.0f, 0.0f};
    // The axis is a plain member, so writing it does not touch m_U and m_V; they must be computed
    // again after each change.
    cone.ComputeBasis();
    EXPECT_EQ(cone.m_Axis.y, -50.0f) << "the axis keeps its length";
    EXPECT_NEAR(Length(cone.m_U), 1.0f, 1e-6f);
}

TEST(Domains, DiscSamplesLieOnTheRingBetweenItsRadii)
{
    CRandomGenerator random(kSeed);
    CDomain_Disc disc(Vector3{10, 20, 0}, Vector3{0, 0, 1});
    disc.m_InnerRadius = 3.0f;
    disc.m_OuterRadius = 5.0f;
    for (int i = 0; i < 500; ++i) {
        const Vector3 p = disc.Sample(random);
        const float r = std::hypot(p.x - 10.0f, p.y - 20.0f);
        // The sample is rebuilt from a centre, a radius and two basis vectors, so both bounds
        // allow for rounding. The normal is z, which keeps z at exactly 0.
        EXPECT_GE(r, 3.0f - 1e-4f);
        EXPECT_LE(r, 5.0f + 1e-4f);
        EXPECT_EQ(p.z, 0.0f);
    }
}

} // namespace
