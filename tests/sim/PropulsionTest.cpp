/*
 * Checks how a blob throws off part of its mass to move: the size of the shot, where it starts,
 * how fast it flies, the recoil, and what happens when the world is full. Most shots enter through
 * PlayerFire, which takes a target point, or Eject, which takes a blob index, a direction and a
 * fraction. The tests then read the shooter and the newest blob directly, with just one of them
 * running a simulation step. Time comes from a manual clock that the tests set or advance
 * themselves.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "SimTestSupport.h"

namespace {

using sim_test::CheckWorld;
using sim_test::WorldTest;

// The player sits in slot 0 at the origin, so a target point such as (100, 0) is also the
// direction of the shot.
class PropulsionTest : public WorldTest {
protected:
    void SetUp() override
    {
        // Must run first: it builds the world that Add puts the player into.
        WorldTest::SetUp();
        Add(0, 0, 10); // the player, at rest
    }
    CBlob& Player() { return W().Blob(0); }
    // Looked up again on each call, so after a shot it gives the new blob.
    CBlob& Last() { return W().Blob(W().m_BlobCount - 1); }
};

TEST_F(PropulsionTest, RapidClicksDoubleTheShotUpToTheMaximum)
{
    // Each shot uses the current fraction and doubles it for the next, up to 0.1: after 0.08 comes
    // 0.1, not 0.16. The fraction applies to the mass left at that moment, so the loop reads the
    // mass again before each shot.
    const float expected[] = {0.005f, 0.01f, 0.02f, 0.04f, 0.08f, 0.1f, 0.1f};
    for (float f : expected) {
        const float before = Player().m_Mass;
        W().PlayerFire(100, 0, false);
        EXPECT_NEAR(Last().m_Mass / before, f, 1e-6f);
        EXPECT_NEAR(Player().m_Mass + Last().m_Mass, before, 1e-4f) << "mass is only moved";
    }
    // The plain sum of the seven fractions, which is more than the share of the starting mass that
    // was really thrown.
    EXPECT_NEAR(W().m_EjectedFraction, 0.355f, 1e-6f);
    EXPECT_EQ(W().m_BlobCount, 8);
    EXPECT_EQ(CheckWorld(W()), "");
}

TEST_F(PropulsionTest, FractionRelaxesBackToTheBase)
{
    W().PlayerFire(100, 0, false);
    EXPECT_EQ(W().m_LastEjectMs, m_Clock.NowMilliseconds());
    W().PlayerFire(100, 0, false);
    ASSERT_FLOAT_EQ(W().m_EjectFraction, 0.02f);
    m_Clock.Advance(100);
    W().RelaxEjectFraction(0.1f);
    // The excess over the base, 0.02 - 0.005 = 0.015, is spread over what remains of the half
    // second. Here 0.1 s out of the remaining 0.4 s removes a quarter of it, leaving 0.01625.
    EXPECT_NEAR(W().m_EjectFraction, 0.02f - 0.015f * 0.1f / (0.5f - 0.1f), 1e-7f);
    m_Clock.Advance(400);
    W().RelaxEjectFraction(0.01f);
    EXPECT_EQ(W().m_EjectFraction, W().m_EjectFractionBase) << "half a second without a shot";

    // The step relaxes it too, and never below the base.
    W().m_EjectFraction = 0.1f;
    W().m_LastEjectMs = m_Clock.NowMilliseconds();
    // Leaves 0.01 s of the half second while the step lasts 0.5 s. Without a lower limit the
    // formula would remove 50 times the excess of 0.095 and end far below the base.
    m_Clock.Advance(490);
    W().Step(0.5f, true);
    EXPECT_EQ(W().m_EjectFraction, W().m_EjectFractionBase);
}

TEST_F(PropulsionTest, ShotLeavesTouchingAndRecoils)
{
    UseRecordingParticles();
    // A speed across the line of fire, to show that the shot inherits it and the player keeps it.
    Player().m_VX = 7;
    // Read before firing, because the shot is placed by the radius the player had before it lost
    // mass.
    const float r = Player().m_Radius, speed = Player().m_EjectSpeed;
    W().m_EjectFraction = 0.1f;
    W().PlayerFire(0, 50, false);
    const CBlob& e = Last();
    EXPECT_NEAR(e.m_X, 0.0f, 1e-6f);
    EXPECT_NEAR(e.m_Y, r + e.m_Radius, 1e-5f);
    EXPECT_FLOAT_EQ(e.m_VX, 7.0f);
    EXPECT_FLOAT_EQ(e.m_VY, speed);
    EXPECT_FLOAT_EQ(Player().m_VX, 7.0f);
    // Conserved momentum alone would give speed * 0.1 / 0.9; the recoil is five times that.
    EXPECT_NEAR(Player().m_VY, -5.0f * speed * 0.1f / 0.9f, 1e-3f);
    EXPECT_FALSE(e.m_HalfForceOnce);
    EXPECT_EQ(W().m_LastEjectSimTime, g_SimClock);

    ASSERT_EQ(m_Puffs.m_Puffs.size(), 1u);
    const EjectPuff& p = m_Puffs.m_Puffs[0];
    // Unlike the shot, the puff is placed by the player's radius after the loss of mass.
    EXPECT_NEAR(p.m_Y, 0.9f * (Player().m_Radius + e.m_Radius), 1e-5f);
    EXPECT_FLOAT_EQ(p.m_ApexVY, Player().m_VY);
    EXPECT_FLOAT_EQ(p.m_AxisY, speed);
    EXPECT_NEAR(p.m_ConeRadius, 0.25f * std::hypot(0.0f - 7.0f, speed - Player().m_VY), 1e-3f);
    // The puff size follows the base fraction 0.005, not the 0.1 fired here: sqrt(0.5) is about
    // 0.707, and its 0.75 power about 0.771.
    const float prelim = std::sqrt(0.005f * 3.14159f * 100.0f / 3.14159f);
    EXPECT_NEAR(p.m_Size, std::pow(prelim, 0.75f), 1e-5f);
}

TEST_F(PropulsionTest, RecoilOfTheDefaultsIsAbout111UnitsPerSecond)
{
    Player().SetMass(0.01f, 2.0f); // tiny: eject speed all but 200
    W().Eject(0, 1, 0, 0.1f, false);
    // 5 * 200 * 0.1 / 0.9 = 111.1; the tolerance covers an eject speed slightly off 200.
    EXPECT_NEAR(-Player().m_VX, 111.1f, 0.2f);
}

TEST_F(PropulsionTest, FrozenShooterDoesNotRecoil)
{
    Player().m_IsFrozen = true;
    W().Eject(0, 1, 0, 0.1f, false);
    EXPECT_EQ(Player().m_VX, 0.0f);
    EXPECT_GT(Last().m_VX, 0.0f);
}

TEST_F(PropulsionTest, BadShotsDoNothing)
{
    struct Case {
        const char* name;
        float dx, dy, f;
    } cases[] = {
        {"zero direction", 0, 0, 0.1f},
        {"NaN direction", std::nanf(""), 1, 0.1f},
        {"infinite direction", INFINITY, 0, 0.1f},
        {"no fraction", 1, 0, 0.0f},
        {"negative fraction", 1, 0, -0.5f},
        {"NaN fraction", 1, 0, std::nanf("")},
    };
    for (const Case& c : cases) {
        const std::string before = sim_test::DumpBlobs(W());
        // The cases share one world, so each compares against a dump taken just before its own
        // shot.
        W().Eject(0, c.dx, c.dy, c.f, false);
        EXPECT_EQ(sim_test::DumpBlobs(W()), before) << c.name;
    }
}

TEST_F(PropulsionTest, EjectedFractionStaysBelowOne)
{
    const float before = Player().m_Mass;
    // The fraction is limited to 0.99, so the shooter keeps 1% of its mass and never reaches zero.
    W().Eject(0, 1, 0, 1.5f, false);
    EXPECT_GT(Player().m_Mass, 0.0f);
    EXPECT_NEAR(Last().m_Mass, 0.99f * before, 1e-3f);
    EXPECT_EQ(CheckWorld(W()), "");
}

TEST_F(PropulsionTest, SeedShots)
{
    // No seed: only the fraction doubles.
    const std::string before = sim_test::DumpBlobs(W());
    W().PlayerFire(100, 0, true);
    EXPECT_EQ(sim_test::DumpBlobs(W()), before);
    EXPECT_FLOAT_EQ(W().m_EjectFraction, 0.01f);

    Player().m_SeedCount = 2;
    const float mass = Player().m_Mass;
    W().PlayerFire(100, 0, true);
    EXPECT_EQ(Player().m_SeedCount, 1);
    EXPECT_EQ(Player().m_Mass, mass) << "a seed costs no mass";
    EXPECT_TRUE(Last().m_IsSeed);
    // The 0.01 is left over from the seedless shot above, which doubled 0.005. It sizes the seed
    // from the player's mass without reducing that mass.
    EXPECT_NEAR(Last().m_Mass, 0.01f * mass, 1e-5f);
    EXPECT_LT(Player().m_VX, 0.0f) << "but it recoils";
    EXPECT_EQ(W().m_EjectedFraction, 0.0f);
}

TEST_F(PropulsionTest, AntimatterThrowsAntimatter)
{
    CBlob& anti = Add(300, 0, 10);
    anti.m_IsAntimatter = true;
    W().Eject(1, 1, 0, 0.1f, false);
    EXPECT_TRUE(Last().m_IsAntimatter);
}

TEST_F(PropulsionTest, AimedShotComesToRestAtTheTarget)
{
    W().m_AimedEjection = true;
    W().m_EjectFraction = 0.1f;
    // Far target: the launch speed that the player's pull brings to 0 at the target.
    W().PlayerFire(100, 0, false);
    const CBlob& e = Last();
    const float D = 100.0f, d = e.m_X, M = Player().m_Mass;
    // D and d are the distances of the target and the spawn point from the player, and M is its
    // mass after the shot. As d is less than D, the last bracket is negative, and the factor (1 -
    // 2) makes the value under the root positive.
    const float s = std::sqrt(2.0f * 100.0f * M * (1.0f - 2.0f) * (1.0f / D - 1.0f / d));
    EXPECT_TRUE(e.m_HalfForceOnce);
    EXPECT_NEAR(e.m_VX, s, 1e-3f * s);
    EXPECT_NEAR(Player().m_VX, -5.0f * s * 0.1f / 0.9f, 1e-3f * s);

    // Target closer than the spawn point: at rest relative to the shooter.
    Player().m_VX = 3;
    W().PlayerFire(1, 0, false);
    // With no launch speed of its own the shot just carries the shooter's 3, and a recoil
    // proportional to the launch speed is zero.
    EXPECT_FLOAT_EQ(Last().m_VX, 3.0f);
    EXPECT_EQ(Player().m_VX, 3.0f) << "nothing thrown, no recoil";

    // Target on the player: nothing.
    const int count = W().m_BlobCount;
    W().AimedEject(0, Player().m_X, Player().m_Y, 0.1f);
    EXPECT_EQ(W().m_BlobCount, count);
}

class FullWorldTest : public PropulsionTest {
protected:
    void Fill()
    {
        while (W().m_BlobCount < kMaxBlobs) {
            CBlob& b = *W().AddBlob();
            b.SetRadius(1, 2);
            b.m_X = 1000.0f + static_cast<float>(W().m_BlobCount);
            b.m_Angle = static_cast<float>(b.m_Id); // a mark to recognise it by
        }
        // Done once at the end, when the positions that were written directly into the blobs are
        // final.
        W().RebuildList();
    }
};

TEST_F(FullWorldTest, ShotAtTheLimitRemovesTheLastBlob)
{
    Fill();
    W().PlayerFire(-100, 0, false);
    EXPECT_EQ(W().m_BlobCount, kMaxBlobs);
    // Fillers have marks from 1 up and x above 1000, so angle 0 with a negative x can only be the
    // new shot.
    EXPECT_TRUE(Last().m_Angle == 0.0f && Last().m_X < 0.0f) << "the new blob took the last slot";
    // Stops before the last slot; every other filler must still be where Fill put it.
    for (int i = 1; i < kMaxBlobs - 1; ++i)
        ASSERT_EQ(W().Blob(i).m_Angle, static_cast<float>(i));
    EXPECT_EQ(CheckWorld(W()), "");
}

TEST_F(FullWorldTest, ShooterThatIsTheLastBlobIsFollowed)
{
    Fill();
    CBlob& shooter = Last();
    shooter.SetRadius(20, 2);
    // Saved now, because after the shot the blob in the last slot is the new one and no longer the
    // shooter.
    const float mass = shooter.m_Mass;
    W().Eject(kMaxBlobs - 1, -1, 0, 0.1f, false);
    EXPECT_EQ(W().m_BlobCount, kMaxBlobs);
    // The blob just below the shooter is removed, the shooter moves into its slot, and the shot
    // takes the last one.
    const CBlob& moved = W().Blob(kMaxBlobs - 2);
    EXPECT_EQ(moved.m_Angle, static_cast<float>(kMaxBlobs - 1)) << "the shooter now lives one slot down";
    EXPECT_NEAR(moved.m_Mass, 0.9f * mass, 1e-2f);
    EXPECT_GT(moved.m_VX, 0.0f) << "and it recoiled";
    EXPECT_NEAR(Last().m_Mass, 0.1f * mass, 1e-3f);
    EXPECT_EQ(W().Blob(0).m_Radius, 10.0f) << "the player is never the one removed";
    EXPECT_EQ(CheckWorld(W()), "");
}

TEST_F(PropulsionTest, HoldToFireTiming)
{
    W().FireAtWorldPoint(100, 0, false);
    EXPECT_EQ(W().m_AutoFireNextMs, m_Clock.NowMilliseconds() + 200);
    EXPECT_FALSE(W().HoldToFireDue(true));
    m_Clock.Advance(200);
    EXPECT_FALSE(W().HoldToFireDue(true)) << "due only once past the time";
    m_Clock.Advance(1);
    EXPECT_TRUE(W().HoldToFireDue(true));
    EXPECT_FALSE(W().HoldToFireDue(false));
    // From here each condition is switched off alone and restored before the next, so a false
    // result has a single cause.
    W().m_MultiTouch = true;
    EXPECT_FALSE(W().HoldToFireDue(true));
    W().m_MultiTouch = false;
    W().m_SimSpeed = 0;
    EXPECT_FALSE(W().HoldToFireDue(true));
    W().m_SimSpeed = 1;
    W().m_HoldToFire = false;
    EXPECT_FALSE(W().HoldToFireDue(true));
    W().m_HoldToFire = true;

    // Across the wrap of the 32-bit clock.
    m_Clock.Set(0xffffff00u);
    W().FireAtWorldPoint(100, 0, false);
    EXPECT_EQ(W().m_AutoFireNextMs, 0xffffff00u + 200u);
    m_Clock.Advance(150);
    EXPECT_FALSE(W().HoldToFireDue(true));
    m_Clock.Advance(100);
    EXPECT_TRUE(W().HoldToFireDue(true));
}

} // namespace
