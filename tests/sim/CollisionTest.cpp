/*
 * Drives the world's collision pass on hand-placed overlapping circles and checks who gains, who
 * shrinks, who vanishes and what is recorded about it. The fixture puts the player in slot 0, so
 * the blobs a case adds take slots 1, 2 and so on. A case copies the starting values it needs,
 * runs the sweep or calls Absorb on one pair, then looks results up by slot. The copies matter
 * because removal moves the last blob into the freed slot, so an earlier reference may show
 * another blob. In these cases contact is partial while the centres are further apart than the
 * larger radius, and complete once they are closer.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "sim/BlobBrain.h"

namespace {

using sim_test::CheckWorld;
using sim_test::WorldTest;

class CollisionTest : public WorldTest {
protected:
    // The table tests also call this by hand, paired with TearDown, to give each case a fresh
    // world. GoogleTest has already run it before the first case and runs TearDown again after the
    // last, so both must tolerate being run twice in a row.
    void SetUp() override
    {
        WorldTest::SetUp();
        // The player, far from everything unless a case moves it.
        Add(-1000, -1000, 5);
    }
    void Sweep() { W().CollisionSweep(60.0f); }
    // Mass is plain area: radius 10 gives about 314.16, radius 5 about 78.54.
    float MassOf(float r) const { return 3.14159f * r * r; }
};

// The sweep cases: who absorbs whom, and what is left.
TEST_F(CollisionTest, SweepCases)
{
    enum Kind { Plain, Attractor, Antimatter };
    // Both blobs sit on y = 0, a in slot 1 and b in slot 2, so bx - ax is the distance between
    // centres. In the attractor row that is 8, below the larger radius 10, so a is eaten whole.
    // The attractor, being the last blob, then drops into slot 1, where its mass is 100 pi + 25
    // pi, about 392.7.
    struct Case {
        const char* name;
        float ax, ar;
        Kind ak;
        float bx, br;
        Kind bk;
        int countAfter;   // live blobs after the sweep, the player included
        float firstMass;  // mass of the blob at index 1 afterwards (-1: not checked)
        bool firstGrows;  // blob 1 gained, blob 2 lost (partial cases)
    } cases[] = {
        {"equal radii: the smaller x absorbs", 0, 10, Plain, 15, 10, Plain, 3, -1, true},
        {"centre inside: consumed at once", 0, 10, Plain, 5, 3, Plain, 2, MassOf(10) + MassOf(3), false},
        {"attractor eats a larger ordinary blob whole", 0, 10, Plain, 8, 5, Attractor, 2, MassOf(10) + MassOf(5), false},
        {"antimatter: complete leaves the difference", 0, 10, Plain, 3, 5, Antimatter, 2, MassOf(10) - MassOf(5), false},
        {"equal antimatter annihilates everything", 0, 10, Plain, 0.5f, 10, Antimatter, 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Adding b must leave this reference valid, because the flags of a are set only once both
        // blobs exist.
        CBlob& a = Add(c.ax, 0, c.ar);
        CBlob& b = Add(c.bx, 0, c.br);
        a.m_IsAttractor = c.ak == Attractor;
        b.m_IsAttractor = c.bk == Attractor;
        a.m_IsAntimatter = c.ak == Antimatter;
        b.m_IsAntimatter = c.bk == Antimatter;
        const float ma = a.m_Mass, mb = b.m_Mass;
        // Has to be in place before the sweep, whose zero mass message the annihilation row looks
        // for.
        tarvo_test::CScopedLogCapture log;
        Sweep();
        EXPECT_EQ(CheckWorld(W()), "");
        ASSERT_EQ(W().m_BlobCount, c.countAfter);
        if (c.firstMass >= 0) {
            EXPECT_NEAR(W().Blob(1).m_Mass, c.firstMass, 1e-3f);
        }
        if (c.firstGrows) {
            EXPECT_GT(W().Blob(1).m_Mass, ma);
            EXPECT_LT(W().Blob(2).m_Mass, mb);
            EXPECT_NEAR(W().Blob(1).m_Mass + W().Blob(2).m_Mass, ma + mb, 1e-3f);
        }
        if (c.countAfter == 1) {
            EXPECT_TRUE(log.Contains(L"zero mass!"));
        }
        TearDown();
    }
}

TEST_F(CollisionTest, AttractorTakesPartialBitesOfALargerBlob)
{
    // Distance 12 lies between the larger radius 10 and the radius sum 15, so both blobs survive
    // and keep their slots. Between two ordinary blobs the larger one would gain here; the flag
    // turns the flow round.
    CBlob& big = Add(0, 0, 10);
    CBlob& attractor = Add(12, 0, 5);
    attractor.m_IsAttractor = true;
    const float mBig = big.m_Mass, mAttractor = attractor.m_Mass;
    Sweep();
    EXPECT_LT(W().Blob(1).m_Mass, mBig);
    EXPECT_GT(W().Blob(2).m_Mass, mAttractor);
}

TEST_F(CollisionTest, AntimatterPartialContactCostsBothSidesTheSame)
{
    CBlob& matter = Add(0, 0, 10);
    CBlob& anti = Add(12, 0, 5);
    anti.m_IsAntimatter = true;
    const float mm = matter.m_Mass, ma = anti.m_Mass;
    Sweep();
    float lostByMatter = mm - W().Blob(1).m_Mass;
    float lostByAnti = ma - W().Blob(2).m_Mass;
    EXPECT_GT(lostByAnti, 0.0f);
    // Equal losses keep matter minus antimatter unchanged, which is what conservation means for
    // such a pair.
    EXPECT_NEAR(lostByMatter, lostByAnti, 1e-3f);
    EXPECT_EQ(W().Blob(1).m_GrowthPulse, 0.0f) << "annihilation is no growth";
}

TEST_F(CollisionTest, LensTransferMatchesTheHandComputedValue)
{
    // R = 2, r = 1, d = 2.5: cos a = 0.925, cos b = 0.65, lens area 0.5224193.
    CBlob& absorber = Add(0, 0, 2, 1, 0);
    CBlob& victim = Add(2.5f, 0, 1, -3, 0);
    const float ma = absorber.m_Mass, mv = victim.m_Mass;
    // The third argument is the squared distance between the centres, 2.5 x 2.5.
    EXPECT_EQ(W().Absorb(1, 2, 6.25f, 60.0f), EAbsorb::Nothing);
    // The lens covers 0.5224193 / pi, about 16.6 percent of the victim's area, and that share of
    // its mass moves over: about 0.522 of 3.142.
    const float transfer = 0.5224193f / (3.14159f * 1.0f) * mv;
    EXPECT_NEAR(W().Blob(2).m_Mass, mv - transfer, 2e-6f);
    EXPECT_NEAR(W().Blob(1).m_Mass, ma + transfer, 5e-6f);
    // Only the moved mass brings momentum along: (-3 x 0.522 + 1 x 12.566) / 13.089 is about
    // 0.840. The rest of the victim goes on as before, so total momentum holds without touching
    // its velocity.
    EXPECT_NEAR(W().Blob(1).m_VX, (-3.0f * transfer + 1.0f * ma) / (transfer + ma), 1e-6f);
    EXPECT_EQ(W().Blob(2).m_VX, -3.0f) << "the victim keeps its velocity";
    float r1 = W().Blob(1).m_Radius;
    // Growth is relative to the radius before the meal: 2 becomes about 2.041, so the value is
    // about 0.0206.
    EXPECT_NEAR(W().Blob(1).m_GrowthThisStep, (r1 - 2.0f) / 2.0f, 1e-6f);
    EXPECT_NEAR(W().Blob(1).m_GrowthPulse, (r1 - 2.0f) / 2.0f, 1e-6f);
}

TEST_F(CollisionTest, PartialContactSparksAlongTheChord)
{
    UseRecordingParticles();
    Add(0, 0, 2, 1, 0);
    CBlob& victim = Add(2.5f, 0, 1, -3, 0);
    victim.m_IsAntimatter = true;
    W().Absorb(1, 2, 6.25f, 60.0f);
    ASSERT_EQ(m_Sparks.m_Chords.size(), 1u);
    const SparkChord& c = m_Sparks.m_Chords[0];
    // The chord joins the two points where the circles cross. Its middle lies 0.65 from the
    // victim's centre towards the absorber, at x = 1.85, and half its length is about 0.760.
    EXPECT_NEAR(c.m_CX, 2.5f - 0.65f, 1e-5f);
    EXPECT_NEAR(c.m_UY, -1.0f, 1e-6f);
    EXPECT_NEAR(c.m_HalfLength, std::sqrt(1.0f - 0.65f * 0.65f), 1e-5f);
    // 0.35 is 1 - 0.65, how far the victim reaches past the chord into the absorber.
    EXPECT_NEAR(c.m_Spacing, 3.0f * 0.35f, 1e-5f);
    // The 4 is the closing speed, 1 - (-3).
    EXPECT_NEAR(c.m_Intensity, 4.0f / 2.0f, 1e-5f);
    EXPECT_EQ(c.m_StepsPerSecond, 60.0f);
    EXPECT_TRUE(c.m_Doubled);
}

TEST_F(CollisionTest, CompleteAbsorptionMixesMomentumUnlessACarrierEats)
{
    for (bool carrier : {false, true}) {
        SCOPED_TRACE(carrier ? "carrier" : "plain");
        SetUp();
        CBlob& a = Add(0, 0, 10, 4, 0);
        a.m_IsCarrier = carrier;
        Add(2, 0, 5, -8, 2);
        const float ma = W().Blob(1).m_Mass, mb = W().Blob(2).m_Mass;
        Sweep();
        ASSERT_EQ(W().m_BlobCount, 2);
        const CBlob& eater = W().Blob(1);
        // A carrier keeps its velocity exactly. Any other eater mixes by mass, here 100 pi against
        // 25 pi: (400 - 200) / 125 = 1.6 in x and 50 / 125 = 0.4 in y.
        if (carrier) {
            EXPECT_EQ(eater.m_VX, 4.0f);
            EXPECT_EQ(eater.m_VY, 0.0f);
        } else {
            EXPECT_NEAR(eater.m_VX, (4.0f * ma - 8.0f * mb) / (ma + mb), 1e-5f);
            EXPECT_NEAR(eater.m_VY, 2.0f * mb / (ma + mb), 1e-5f);
        }
        TearDown();
    }
}

TEST_F(CollisionTest, RemovingTheBlobBeforeTheLastWhileSweeping)
{
    // Array: player, the eater, then two small blobs inside it; the second of them is the last
    // blob and moves into the first one's slot when that is removed.
    Add(0, 0, 10);
    // Both small centres lie inside the eater, so both must go in the same sweep. Stepping past
    // slot 2 after its removal would miss the blob that just moved there and leave three blobs.
    Add(1, 0, 2);
    Add(2, 0, 2);
    const float total = W().Blob(1).m_Mass + 2 * MassOf(2);
    Sweep();
    EXPECT_EQ(CheckWorld(W()), "");
    ASSERT_EQ(W().m_BlobCount, 2);
    EXPECT_NEAR(W().Blob(1).m_Mass, total, 1e-3f);
}

TEST_F(CollisionTest, SweepingBlobThatIsTheLastOneIsFollowedToItsNewSlot)
{
    // The eater is the last blob of the array; its first victim's removal moves it to slot 1.
    Add(1, 0, 2);
    Add(2, 0, 2);
    Add(0, 0, 10);
    const float total = W().Blob(3).m_Mass + 2 * MassOf(2);
    Sweep();
    EXPECT_EQ(CheckWorld(W()), "");
    ASSERT_EQ(W().m_BlobCount, 2);
    EXPECT_NEAR(W().Blob(1).m_Mass, total, 1e-3f);
    // The eater started at x = 0 and its victims at 1 and 2, so this shows which blob survived in
    // slot 1.
    EXPECT_FLOAT_EQ(W().Blob(1).m_X, 0.0f);
}

TEST_F(CollisionTest, SweepCrowdConservesMassAndMomentum)
{
    // A fixed seed makes the crowd, and so any failure, repeatable.
    SeedRandom(99);
    for (int i = 0; i < 400; ++i)
        Add(RandomFloat(-200, 200), RandomFloat(-200, 200), RandomFloat(1, 12), RandomFloat(-50, 50),
            RandomFloat(-50, 50));
    double mass0 = sim_test::SignedMass(W()), px0, py0;
    sim_test::Momentum(W(), px0, py0);
    Sweep();
    EXPECT_EQ(CheckWorld(W()), "");
    EXPECT_LT(W().m_BlobCount, 401) << "a crowd this dense has contacts";
    double mass1 = sim_test::SignedMass(W()), px1, py1;
    sim_test::Momentum(W(), px1, py1);
    EXPECT_NEAR(mass1, mass0, 1e-5 * mass0);
    // No velocity component exceeds 50, so this bounds the total momentum. The true total may be
    // close to zero, which would make a tolerance relative to it meaningless.
    double scale = mass0 * 50.0;
    EXPECT_NEAR(px1, px0, 1e-5 * scale);
    EXPECT_NEAR(py1, py0, 1e-5 * scale);
}

TEST_F(CollisionTest, PlayerSwallowedDiesAndTheCauseIsCounted)
{
    struct Case {
        const char* name;
        bool attractor, repulsor, brain;
        EDeathCause cause;
    } cases[] = {
        {"ordinary", false, false, false, EDeathCause::OrdinaryBlob},
        {"attractor", true, false, false, EDeathCause::AttractorOrRepulsor},
        {"repulsor", false, true, false, EDeathCause::AttractorOrRepulsor},
        {"creature", false, false, true, EDeathCause::Creature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CBlob& player = W().Blob(0);
        player.m_X = 0;
        player.m_Y = 0;
        // The player's x was written directly, so the list is put back in order before the sweep
        // uses it.
        W().SortList();
        const float playerMass = player.m_Mass;
        CBlob& killer = Add(3, 0, 10);
        killer.m_IsAttractor = c.attractor;
        killer.m_IsRepulsor = c.repulsor;
        killer.m_HasBrain = c.brain;
        const float killerMass = killer.m_Mass;
        Sweep();
        EXPECT_TRUE(W().m_PlayerDead);
        EXPECT_TRUE(W().m_Finished);
        // The dead player is not removed: slot 0 stays the player's, frozen and with a token mass,
        // so code that reads Blob(0) still finds it.
        EXPECT_EQ(W().m_BlobCount, 2);
        EXPECT_TRUE(W().Blob(0).m_IsFrozen);
        EXPECT_FLOAT_EQ(W().Blob(0).m_Mass, 0.001f);
        EXPECT_FLOAT_EQ(W().Blob(1).m_Mass, killerMass) << "the killer gains nothing";
        EXPECT_FLOAT_EQ(W().m_PlayerMassLost, playerMass);
        EXPECT_EQ(W().m_PlayerShrinkSmoothed, -1.0f);
        ASSERT_EQ(m_Stats.m_Deaths.size(), 1u);
        EXPECT_EQ(m_Stats.m_Deaths[0], c.cause);
        EXPECT_EQ(CountEvents(kEventPlayerDied), 1);

        // Once dead, nothing more happens to the player.
        W().Blob(1).m_X = 0.5f;
        // The killer still covers the player after this move, so a second death would be counted
        // if the sweep did not skip a dead player.
        W().SortList();
        Sweep();
        EXPECT_EQ(m_Stats.m_Deaths.size(), 1u);
        EXPECT_EQ(CountEvents(kEventPlayerDied), 1);
        TearDown();
    }
}

TEST_F(CollisionTest, PlayerEatingRecordsGainsAndLossesAndMarksTheVictim)
{
    CBlob& player = W().Blob(0);
    player.SetRadius(10, 2);
    player.m_X = player.m_Y = 0;
    W().SortList();
    // Food and antimatter touch the player from opposite sides, at distance 12 against a radius
    // sum of 15, and not each other. One sweep thus fills the gained and the lost total
    // separately.
    CBlob& food = Add(12, 0, 5);
    CBlob& anti = Add(-12, 0, 5);
    anti.m_IsAntimatter = true;
    const float mFood = food.m_Mass, mAnti = anti.m_Mass;
    Sweep();
    EXPECT_NEAR(W().m_PlayerMassGained, mFood - W().Blob(1).m_Mass, 1e-4f);
    EXPECT_NEAR(W().m_PlayerMassLost, mAnti - W().Blob(2).m_Mass, 1e-4f);
    EXPECT_GT(W().m_PlayerShrink, 0.0f);
    EXPECT_TRUE(W().Blob(1).m_EatenThisStep);
    EXPECT_TRUE(W().Blob(2).m_EatenThisStep);
}

TEST_F(CollisionTest, AbsorptionSounds)
{
    CBlob& player = W().Blob(0);
    player.SetRadius(10, 2);
    player.m_X = player.m_Y = 0;
    W().SortList();
    // This pair is well clear of the player, so the sound comes from a meal between two other
    // blobs.
    Add(30, 0, 4);
    Add(31, 0, 1);
    Sweep();
    ASSERT_EQ(CountEvents(kEventAbsorbed), 1);
    const sim_test::RecordedEvent& e = m_Events.back();
    EXPECT_GT(e.m_A, 0.0f);
    EXPECT_LE(e.m_A, 0.05f);
    EXPECT_NEAR(e.m_B, std::sqrt(10.0f / 1.0f), 1e-5f);

    // The reference e points into m_Events and must not be read after this.
    m_Events.clear();
    W().m_AttractorAbsorbSound = true;
    Add(60, 0, 4);
    CBlob& carrier = Add(61, 0, 1);
    carrier.m_IsCarrier = true;
    Sweep();
    ASSERT_EQ(m_Events.size(), 1u);
    EXPECT_EQ(m_Events[0].m_Event, kEventGravityAbsorbed);
}

TEST_F(CollisionTest, TrackedIdsFollowTheirBlobs)
{
    Add(0, 0, 10);      // 1: the eater
    Add(500, 0, 3);     // 2: tracked, removed by a wall later
    Add(2, 0, 2);       // 3: tracked, eaten
    Add(900, 0, 3);     // 4: tracked, the last blob, moved around
    W().m_TrackedCount = 4;
    W().m_TrackedIds[1] = 3;
    W().m_TrackedIds[2] = 4;
    W().m_TrackedIds[3] = 2;
    Sweep();
    // 3 was eaten by 1, then removed: 4 moved into slot 3.
    EXPECT_EQ(W().m_TrackedIds[0], 0);
    // Slot 3 is both the eaten blob's old id and the moved blob's new one. The entry must be
    // redirected to the absorber before the move renumbers 4 to 3, or the two entries would be
    // confused.
    EXPECT_EQ(W().m_TrackedIds[1], 1) << "an eaten blob's entry takes the absorber";
    EXPECT_EQ(W().m_TrackedIds[2], 3) << "the moved blob's entry follows it";
    EXPECT_EQ(W().m_TrackedIds[3], 2);
    W().RemoveBlob(2);
    EXPECT_EQ(W().m_TrackedIds[3], 0) << "a vanished blob's entry falls back to the player";
    EXPECT_EQ(W().m_TrackedIds[2], 2);
}

TEST_F(CollisionTest, EatingASeedSplitsTheEater)
{
    CBlob& eater = Add(0, 0, 10);
    eater.m_IsAntimatter = true;
    // Eater and seed are both antimatter, so their masses add up instead of cancelling.
    CBlob& seed = Add(2, 0, 1);
    seed.m_IsSeed = true;
    seed.m_IsAntimatter = true;
    seed.m_SeedCount = 2;
    Sweep();
    ASSERT_EQ(W().m_BlobCount, 2);
    const CBlob& e = W().Blob(1);
    // The eighth root of 314.16 is about 2.05, which rounds to 2, so the timer is expected at 2 x
    // 1.5 + 0.01 = 3.01.
    const int n = static_cast<int>(std::lround(std::pow(MassOf(10), 0.125f)));
    EXPECT_FLOAT_EQ(e.m_SplitTimer, static_cast<float>(n) * 1.5f + 0.01f);
    EXPECT_EQ(e.m_SeedCount, 2);

    // The next steps split it: two halves of the same matter, side by side, drifting apart.
    const float mass = e.m_Mass;
    const double signedBefore = sim_test::SignedMass(W());
    // Stops at the first step that adds a blob, so parent and child are examined right after the
    // split; the limit of three keeps a missing split from looping forever.
    for (int k = 0; k < 3 && W().m_BlobCount == 2; ++k)
        W().Step(1.0f / 60.0f, true);
    ASSERT_EQ(W().m_BlobCount, 3);
    const CBlob& parent = W().Blob(1);
    const CBlob& child = W().Blob(2);
    EXPECT_FLOAT_EQ(parent.m_Mass, mass * 0.5f);
    EXPECT_FLOAT_EQ(child.m_Mass, mass * 0.5f);
    EXPECT_TRUE(child.m_IsAntimatter);
    EXPECT_FALSE(child.m_IsSeed);
    EXPECT_EQ(parent.m_SplitTimer, 0.0f);
    EXPECT_GT(parent.m_X, child.m_X);
    EXPECT_GT(parent.m_VX, child.m_VX);
    EXPECT_NEAR(sim_test::SignedMass(W()), signedBefore, 1e-3);
    EXPECT_EQ(CheckWorld(W()), "");
}

TEST_F(CollisionTest, CreatureEatingClaimedPreyThinksAgainSoon)
{
    g_SimClock = 7.0f;
    CBlob& creature = Add(0, 0, 10);
    creature.m_HasBrain = true;
    creature.m_Brain = new CBlobBrain(4);
    CBlob& prey = Add(12, 0, 5);
    // The claim holds the hunter's slot, and the creature is in slot 1.
    prey.m_ClaimedBy = 1;
    Sweep();
    // The next decision falls 0.1 after the clock's 7.0. A partial bite is enough: the prey is
    // still alive in slot 2.
    EXPECT_FLOAT_EQ(W().Blob(1).m_Brain->m_NextThinkTime, 7.1f);
    EXPECT_TRUE(W().Blob(1).m_Brain->m_HasEaten);
    EXPECT_TRUE(W().Blob(2).m_EatenThisStep);
}

} // namespace
