/*
 * Pins down the arithmetic of a single blob and of a pair with small hand-worked cases: the mass
 * and radius law, eject speed, timers, meeting times and wall hits. Most tests set up blobs
 * through Place, call one prediction and compare it with a closed-form answer. Arena shape, arena
 * bounds and the eject speed base are globals that some tests overwrite, so the fixture resets
 * them around each test. Mass, radius and eject speed are stored together, so tests change them
 * through SetMass or SetRadius rather than field by field.
 */
#include "sim/Blob.h"

#include <cmath>
#include <gtest/gtest.h>

#include "core/Math.h"
#include "sim/BlobBrain.h"

namespace {

// Goes through SetRadius with exponent 2, so the mass follows from the radius. Fields other than
// size, position and velocity keep their values, which lets a test place the same blob again.
CBlob& Place(CBlob& b, float x, float y, float r, float vx = 0, float vy = 0)
{
    b.SetRadius(r, 2.0f);
    b.m_X = x;
    b.m_Y = y;
    b.m_VX = vx;
    b.m_VY = vy;
    return b;
}

// Resetting on both sides keeps a changed arena or speed base from leaking into this test or out
// of it, whatever the order of the run.
class BlobTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSimGlobals(); }
    void TearDown() override { ResetSimGlobals(); }
};

TEST_F(BlobTest, ConstructionAndResetClearEverything)
{
    CBlob b;
    EXPECT_EQ(b.m_Id, -1);
    EXPECT_EQ(b.m_ClaimedBy, -1);
    EXPECT_EQ(b.m_Brain, nullptr);
    EXPECT_FLOAT_EQ(b.m_AnimNoise.m_Rate, 0.7f);
    // The starting phase is held to its range [0, 1) rather than to a value.
    EXPECT_GE(b.m_AnimNoise.m_Phase, 0.0f);
    EXPECT_LT(b.m_AnimNoise.m_Phase, 1.0f);

    // The fields checked after Reset get non-default values first, so one that Reset skipped would
    // show.
    Place(b, 3, 4, 5, 6, 7);
    b.m_IsAttractor = b.m_IsFrozen = b.m_IsAntimatter = true;
    b.m_SeedCount = 3;
    b.m_ClaimedBy = 4;
    b.m_HasBrain = true;
    b.m_Brain = new CBlobBrain(1); // deleted by Reset (ASan would report a leak otherwise)
    b.Reset(12);
    EXPECT_EQ(b.m_Id, 12);
    EXPECT_EQ(b.m_X, 0.0f);
    EXPECT_EQ(b.m_Mass, 0.0f);
    EXPECT_FALSE(b.m_IsAttractor || b.m_IsFrozen || b.m_IsAntimatter || b.m_HasBrain);
    EXPECT_EQ(b.m_SeedCount, 0);
    EXPECT_EQ(b.m_ClaimedBy, -1);
    EXPECT_EQ(b.m_Brain, nullptr);
}

// Mass is pi times radius to the exponent: 3.14159 * 8 gives radius 2 under exponent 3, since 2^3
// = 8. SetRadius must invert SetMass, within a tolerance relative to the expected size.
TEST_F(BlobTest, MassRadiusLaw)
{
    struct Case {
        float mass, exponent, radius;
    } cases[] = {
        {3.14159f, 2.0f, 1.0f},
        {3.14159f * 4.0f, 2.0f, 2.0f},
        {3.14159f * 8.0f, 3.0f, 2.0f},
        {3.14159f * 100.0f, 2.0f, 10.0f},
    };
    for (const Case& c : cases) {
        CBlob b;
        b.SetMass(c.mass, c.exponent);
        EXPECT_NEAR(b.m_Radius, c.radius, 1e-5f * c.radius) << c.mass << " ^ " << c.exponent;
        CBlob back;
        back.SetRadius(b.m_Radius, c.exponent);
        EXPECT_NEAR(back.m_Mass, c.mass, 1e-5f * c.mass);
    }
}

TEST_F(BlobTest, ZeroOrNegativeMassGivesRadiusZeroNotNaN)
{
    // A fractional power of a negative number is NaN, so the tiny negative mass matters as much as
    // -1. The mass itself is kept as given; only the radius is held at 0.
    for (float m : {0.0f, -1.0f, -1e-20f}) {
        CBlob b;
        b.SetMass(m, 2.0f);
        EXPECT_EQ(b.m_Mass, m);
        EXPECT_EQ(b.m_Radius, 0.0f);
        EXPECT_TRUE(std::isfinite(b.m_EjectSpeed));
    }
}

// With s the square root of the mass here, speed = (s / (s + 2000) + 1) * base. Mass 1 gives
// 1/2001 + 1 times 200, about 200.1.
TEST_F(BlobTest, EjectSpeedFollowsTheScales)
{
    CBlob b;
    b.SetMass(1.0f, 2.0f);
    EXPECT_NEAR(b.m_EjectSpeed, (1.0f / 2001.0f + 1.0f) * 200.0f, 1e-3f);
    b.SetMass(2000.0f * 2000.0f, 2.0f);
    EXPECT_NEAR(b.m_EjectSpeed, 300.0f, 1e-2f) << "s equal to the mass scale gives 1.5 x the base";
    g_EjectSpeedBase = 400.0f;
    // The eject speed is a stored field, so the mass is set again for the new base to reach it.
    b.SetMass(1.0f, 2.0f);
    EXPECT_NEAR(b.m_EjectSpeed, (1.0f / 2001.0f + 1.0f) * 400.0f, 1e-3f);
}

// Two splits schedule 2 * 1.5 + 0.01 = 3.01; the extra hundredth puts the first crossing just
// after the start. A tick reports true only when it passes a multiple, so 2.995 to 2.985 is quiet.
// An idle timer stays at 0 instead of running negative.
TEST_F(BlobTest, SplitTimerFiresOnceItCrossesAMultipleOfOnePointFive)
{
    CBlob b;
    b.ScheduleSplit(2);
    EXPECT_FLOAT_EQ(b.m_SplitTimer, 3.01f);
    EXPECT_FALSE(b.TickSplitTimer(0.005f)) << "3.005 is still above 3";
    EXPECT_TRUE(b.TickSplitTimer(0.01f)) << "2.995 crossed 3";
    EXPECT_FALSE(b.TickSplitTimer(0.01f));
    CBlob idle;
    EXPECT_FALSE(idle.TickSplitTimer(1.0f));
    EXPECT_EQ(idle.m_SplitTimer, 0.0f);
}

TEST_F(BlobTest, AnimationPhaseWrapsAndRetunesTheRate)
{
    CBlob b;
    Place(b, 0, 0, 2, 30, 0);
    b.m_AnimNoise.m_Phase = 0.9f;
    // Saved beforehand because a wrap moves the noise values up one slot.
    uint32_t first = b.m_AnimNoise.m_Values[0], second = b.m_AnimNoise.m_Values[1];
    b.AdvanceAnim(0.2f); // 0.9 + 0.14 > 1
    EXPECT_NEAR(b.m_AnimNoise.m_Phase, 0.04f, 1e-6f);
    EXPECT_EQ(b.m_AnimNoise.m_Values[1], first);
    EXPECT_EQ(b.m_AnimNoise.m_Values[2], second);
    // Speed 30 over radius 2. The new rate is 15 * 2.3 / 30 + 0.7 = 1.85, while the step that
    // wrapped still used the old 0.7.
    float speedOverRadius = 15.0f;
    EXPECT_NEAR(b.m_AnimNoise.m_Rate, speedOverRadius * 2.3f / (speedOverRadius + 15.0f) + 0.7f, 1e-6f);
}

// The gap of 10 closes at 2 per second: it is 6 after 2 seconds and 0 after 5. The closest
// distance is limited to the given horizon, so 3 seconds gives 4, while 100 seconds includes the
// meeting at 5.
TEST_F(BlobTest, PairPredictions)
{
    CBlob a, b;
    Place(a, 0, 0, 1, 0, 0);
    Place(b, 10, 0, 1, -2, 0);
    EXPECT_TRUE(!a.Overlaps(b));
    EXPECT_FLOAT_EQ(a.TimeOfClosestApproach(b), 5.0f);
    float dx, dy;
    EXPECT_FLOAT_EQ(a.SeparationAt(b, 2.0f, &dx, &dy), 6.0f);
    EXPECT_FLOAT_EQ(dx, 6.0f);
    EXPECT_FLOAT_EQ(dy, 0.0f);
    EXPECT_FLOAT_EQ(a.ClosestApproachDistance(b, 3.0f), 4.0f);
    EXPECT_FLOAT_EQ(a.ClosestApproachDistance(b, 100.0f), 0.0f);
    EXPECT_FLOAT_EQ(a.ApproachRate(b, 2.0f), 3.0f); // |(-2, 0) + (10, 0) / 2|

    // With no relative velocity the quotient has no divisor, so a huge finite time comes back
    // instead.
    b.m_VX = 0;
    EXPECT_EQ(a.TimeOfClosestApproach(b), 1e10f) << "equal velocities";
}

// Reach is the full distance between centres and the radii are not added: from 10 to 2 at speed 2
// takes 4 seconds. Being within reach already counts as contact at time -1, even when moving
// apart, but resting exactly at reach does not.
TEST_F(BlobTest, TimeToContactCases)
{
    struct Case {
        const char* name;
        float bx, bvx, reach;
        bool contact;
        float t;
    } cases[] = {
        {"approaching", 10, -2, 2, true, 4.0f},
        {"moving apart", 10, 2, 2, false, 0},
        {"already within reach", 1, 2, 2, true, -1.0f},
        {"at rest relative, apart", 10, 0, 2, false, 0},
        {"at rest relative, overlapping", 1, 0, 2, true, -1.0f},
        {"at rest relative, exactly at reach", 2, 0, 2, false, 0},
        {"passed already", -10, -2, 2, false, 0},
    };
    for (const Case& c : cases) {
        CBlob a, b;
        Place(a, 0, 0, 1);
        Place(b, c.bx, 0, 1, c.bvx, 0);
        float t = 123.0f;
        EXPECT_EQ(a.TimeToContact(b, c.reach, t), c.contact) << c.name;
        if (c.contact) {
            EXPECT_FLOAT_EQ(t, c.t) << c.name;
        }
    }
    // A grazing contact (one double root) is no contact.
    CBlob a, b;
    Place(a, 0, 0, 1);
    // Travelling along y = 2, the blob is nearest at t = 10, at a distance of exactly the reach.
    Place(b, -10, 2, 1, 1, 0);
    float t = 0;
    EXPECT_FALSE(a.TimeToContact(b, 2.0f, t));
}

// The centre turns one radius before the wall, so 100 - 10 = 90 at speed 10 takes 9 seconds. The
// image is the centre mirrored in that inner line, 2 * 90 - 0 = 180, with the velocity across the
// wall reversed and the one along it kept.
TEST_F(BlobTest, TimeToRectangleWall)
{
    g_ArenaShape = kArenaRectangle;
    g_ArenaLeft = -100;
    g_ArenaRight = 100;
    g_ArenaTop = -50;
    g_ArenaBottom = 50;
    struct Case {
        float vx, vy, t, nx, ny, imageX, imageY, imageVX, imageVY;
    } cases[] = {
        {10, 0, 9.0f, -1, 0, 180.0f, 0, -10, 0},   // right wall at x = 100 - 10
        {-10, 0, 9.0f, 1, 0, -180.0f, 0, 10, 0},   // left wall at -90
        {0, 10, 4.0f, 0, -1, 0, 80.0f, 0, -10},    // bottom at 40
        {0, -10, 4.0f, 0, 1, 0, -80.0f, 0, 10},    // top at -40
        {10, 10, 4.0f, 0, -1, 0, 80.0f, 10, -10},  // the y wall is earlier
        {0, 0, kNever, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CBlob b;
        Place(b, 0, 0, 10, c.vx, c.vy);
        WallContact wc;
        float t = b.TimeToArenaWall(&wc);
        EXPECT_FLOAT_EQ(t, c.t) << c.vx << "," << c.vy;
        EXPECT_FLOAT_EQ(wc.m_Time, c.t);
        // For a blob that meets no wall only the time is checked, not the normal or image.
        if (c.t < kNever) {
            EXPECT_FLOAT_EQ(wc.m_NormalX, c.nx);
            EXPECT_FLOAT_EQ(wc.m_NormalY, c.ny);
            EXPECT_FLOAT_EQ(wc.m_ImageX, c.imageX);
            EXPECT_FLOAT_EQ(wc.m_ImageY, c.imageY);
            EXPECT_FLOAT_EQ(wc.m_ImageVX, c.imageVX);
            EXPECT_FLOAT_EQ(wc.m_ImageVY, c.imageVY);
        }
    }
}

TEST_F(BlobTest, TimeToCircleWall)
{
    g_ArenaShape = kArenaCircle;
    // The bottom bound serves as the circle's radius, leaving the centre 100 - 10 = 90 to travel.
    g_ArenaBottom = 100;
    CBlob b;
    Place(b, 0, 0, 10, 0, 0);
    EXPECT_EQ(b.TimeToArenaWall(), kNever) << "a blob at rest meets no wall (no division by zero)";

    Place(b, 0, 0, 10, 30, 0);
    WallContact wc;
    EXPECT_FLOAT_EQ(b.TimeToArenaWall(&wc), 3.0f);
    EXPECT_FLOAT_EQ(wc.m_NormalX, -1.0f);
    EXPECT_NEAR(wc.m_NormalY, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(wc.m_ImageX, 180.0f);
    EXPECT_FLOAT_EQ(wc.m_ImageVX, -30.0f);

    // Outside the reachable circle and moving in: the later root, the far side.
    Place(b, -120, 0, 10, 10, 0);
    // The path crosses the circle of radius 90 at x = -90 after 3 seconds, going in, and at x = 90
    // after (120 + 90) / 10 = 21, going out.
    EXPECT_FLOAT_EQ(b.TimeToArenaWall(), 21.0f);
}

TEST_F(BlobTest, CopyAndMoveTakeEveryField)
{
    CBlob a, b;
    Place(a, 1, 2, 3, 4, 5);
    a.m_Id = 7;
    a.m_IsSeed = a.m_IsTarget = true;
    a.m_SeedCount = 2;
    a.m_GrowthGlow = 0.25f;
    // The cast pointer merely gives the list an entry to count; the test never calls through it.
    a.m_ParticleSystems.push_back(reinterpret_cast<CParticleSystemBase*>(&a));
    b.CopyFrom(a);
    EXPECT_EQ(b.m_Id, 7);
    EXPECT_EQ(b.m_X, 1.0f);
    EXPECT_EQ(b.m_Mass, a.m_Mass);
    EXPECT_TRUE(b.m_IsSeed && b.m_IsTarget);
    EXPECT_EQ(b.m_SeedCount, 2);
    EXPECT_EQ(b.m_GrowthGlow, 0.25f);
    EXPECT_EQ(b.m_AnimNoise.m_Values[0], a.m_AnimNoise.m_Values[0]);
    EXPECT_EQ(b.m_ParticleSystems.size(), 1u);
    CBlob c;
    // Must come after the copy checks: moving empties the source's particle list, whereas CopyFrom
    // left it in place for this call to take.
    c.MoveFrom(a);
    EXPECT_EQ(c.m_ParticleSystems.size(), 1u);
    EXPECT_TRUE(a.m_ParticleSystems.empty());
    EXPECT_EQ(c.m_Y, 2.0f);
}

} // namespace
