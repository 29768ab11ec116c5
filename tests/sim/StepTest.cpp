/*
 * Steps a small world by hand and checks what one or a few steps do to its clocks, motion,
 * spawner, overlays, outcome census and sorted list. A test places blobs through the fixture, sets
 * the world's public fields, calls the step or the spawner directly, then reads the fields back.
 * The first blob added is index 0, the player, so tests about other blobs still add one first.
 * Small recorders stand in for the script, particle, game and settings interfaces, and show which
 * hooks the step called and with what values.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "SimTestSupport.h"

namespace {

using sim_test::CheckWorld;
using sim_test::DumpBlobs;
using sim_test::WorldTest;

// The world takes ownership of a script, so the results go out through pointers to the test's own
// variables, which must outlive the steps that write to them.
class CRecordingScript : public IWorldScript {
public:
    explicit CRecordingScript(float* time, int* restarts = nullptr) : m_Time(time), m_Restarts(restarts) {}
    void Update(float dt) override { *m_Time += dt; }
    void Restart() override
    {
        // The restart counter is optional: tests that follow only the time leave it null.
        if (m_Restarts)
            ++*m_Restarts;
    }
    float* m_Time;
    int* m_Restarts;
};

class CRecordingParticles : public IWorldParticles {
public:
    void Update(float h, float speed) override
    {
        ++m_Updates;
        m_LastH = h;
        m_LastSpeed = speed;
    }
    int m_Updates = 0;
    float m_LastH = 0, m_LastSpeed = 0;
};

// Counts calls only. It never changes the world, so a win has to be set by the test itself.
class CRecordingGame : public IWorldGame {
public:
    void OnLevelWon(CDavodavuva&) override { ++m_Wins; }
    void AfterOutcome(CDavodavuva&) override { ++m_Tests; }
    int m_Wins = 0, m_Tests = 0;
};

class CHudOff : public IWorldSettings {
public:
    bool DrawHUD() const override { return false; }
};

// TEST_F takes the suite name from the fixture class, so this empty subclass is what groups these
// tests as StepTest.
class StepTest : public WorldTest {};

TEST_F(StepTest, SimSpeedZeroFreezesEverythingButRealTime)
{
    Add(0, 0, 10, 5, 0);
    Add(12, 0, 8, -5, 0); // overlapping: would be absorbed
    CBlob& seedy = Add(100, 0, 3);
    seedy.m_SplitTimer = 1.0f;
    W().m_SpawnerEnabled = true;
    float scriptTime = 0;
    W().SetTutorialScript(std::make_unique<CRecordingScript>(&scriptTime));
    W().m_SimSpeed = 0.0f;
    // Taken after all the setup, so any later difference comes from the steps. Absorbing the
    // overlapping pair, moving a blob or spawning one would each change it.
    const std::string before = DumpBlobs(W());
    for (int i = 0; i < 10; ++i)
        W().Step(0.02f, true);
    EXPECT_EQ(DumpBlobs(W()), before);
    // Ten steps of 0.02 s: level time and the script run on unscaled time and reach 0.2, while the
    // clocks scaled by the simulation speed stay exactly 0.
    EXPECT_NEAR(W().m_LevelTime, 0.2f, 1e-6f);
    EXPECT_NEAR(scriptTime, 0.2f, 1e-6f);
    EXPECT_EQ(g_SimClock, 0.0f);
    EXPECT_EQ(W().m_ActiveTime, 0.0f);
    EXPECT_NEAR(m_Stats.m_Times[static_cast<int>(EStatTime::TotalReal)], 0.2f, 1e-6f);
    EXPECT_EQ(m_Stats.m_Times[static_cast<int>(EStatTime::TotalSimulated)], 0.0f);
    EXPECT_EQ(W().m_MassHistoryIndex, 1) << "the mass history still samples";
    EXPECT_EQ(W().m_MassHistory[0], W().Blob(0).m_Mass);
}

TEST_F(StepTest, ClocksAndActiveTime)
{
    Add(0, 0, 10);
    // The two factors apply at different places: 0.1 s * 0.5 = 0.05 s of active time, and 0.05 * 2
    // = 0.1 s on the simulation clock.
    W().m_SimSpeed = 0.5f;
    W().m_LevelTimeScale = 2.0f;
    W().Step(0.1f, true);
    EXPECT_FLOAT_EQ(g_SimClock, 0.1f);
    EXPECT_FLOAT_EQ(W().m_ActiveTime, 0.05f);
    EXPECT_FLOAT_EQ(m_Stats.m_Times[static_cast<int>(EStatTime::ControlledReal)], 0.05f);
    EXPECT_FLOAT_EQ(m_Stats.m_Times[static_cast<int>(EStatTime::ControlledSimulated)], 0.1f);
    W().Step(0.1f, false);
    EXPECT_FLOAT_EQ(W().m_ActiveTime, 0.05f) << "not in control";
    W().m_Finished = true;
    W().Step(0.1f, true);
    EXPECT_FLOAT_EQ(W().m_ActiveTime, 0.05f) << "finished";
    // All three steps count here, 3 * 0.1, though only the first was in control and unfinished.
    EXPECT_FLOAT_EQ(m_Stats.m_Times[static_cast<int>(EStatTime::TotalSimulated)], 0.3f);
}

TEST_F(StepTest, MotionUnderForceHalfForceAndFrozen)
{
    // The player sits far off in a corner so that blobs 1 to 3 can be placed symmetrically about
    // the origin.
    Add(-500, -500, 1);
    CBlob& attractor = Add(0, 0, 10);
    attractor.m_IsAttractor = true;
    attractor.m_IsFrozen = true;
    Add(100, 0, 1, 0, 3);
    CBlob& half = Add(-100, 0, 1, 0, 3);
    half.m_HalfForceOnce = true;
    const float h = 0.01f;
    W().Step(h, true);
    // The attractor has radius 10 and so mass of about 314, which at distance 100 gives a = 3.14
    // and a speed change of 0.0314 in one step of 0.01 s.
    const float a = 100.0f * attractor.m_Mass / (100.0f * 100.0f); // acceleration towards it
    EXPECT_NEAR(W().Blob(2).m_VX, -a * h, 1e-6f);
    EXPECT_NEAR(W().Blob(3).m_VX, 0.5f * a * h, 1e-6f);
    // The flag halves the force for one step and is then cleared.
    EXPECT_FALSE(W().Blob(3).m_HalfForceOnce);
    // The speed is updated before the place, so the very first step already moves the blob by a *
    // h * h, about 0.0003. Moving first would leave x at 100, outside the tolerance.
    EXPECT_NEAR(W().Blob(2).m_X, 100.0f - a * h * h, 1e-4f);
    EXPECT_FLOAT_EQ(W().Blob(2).m_Y, 0.03f);
    EXPECT_EQ(W().Blob(1).m_X, 0.0f) << "the frozen attractor stays";
    EXPECT_EQ(W().Blob(1).m_VX, 0.0f);
}

TEST_F(StepTest, MenuWorldHasNoAbsorptionSpawningOrParticles)
{
    CRecordingParticles particles;
    W().SetParticles(&particles);
    W().m_Zone = 0;
    W().m_SpawnerEnabled = true;
    Add(0, 0, 10);
    Add(5, 0, 5);
    W().Step(0.02f, true);
    EXPECT_EQ(W().m_BlobCount, 2);
    EXPECT_EQ(particles.m_Updates, 0);
    // The same world in a playing zone: this second step is the first to reach the particles,
    // hence one update and not two.
    W().m_Zone = 1;
    W().Step(0.02f, true);
    EXPECT_EQ(particles.m_Updates, 1);
    EXPECT_FLOAT_EQ(particles.m_LastH, 0.02f);
    EXPECT_FLOAT_EQ(particles.m_LastSpeed, 1.0f);
    EXPECT_GT(W().m_BlobCount, 1) << "the spawner ran";
}

TEST_F(StepTest, SpawnerMakesTwoHundredBlobsPerSimulatedSecond)
{
    g_ArenaLeft = -600, g_ArenaRight = 600, g_ArenaTop = -400, g_ArenaBottom = 400;
    Add(0, 0, 10);
    W().m_SpawnSize = 40;
    W().RunSpawner(0.5f);
    const int first = W().m_BlobCount - 1;
    // At 200 a second one blob costs 0.005 s, so half a second makes about 100, give or take one
    // for rounding.
    EXPECT_NEAR(first, 100, 1);
    W().RunSpawner(0.5f);
    EXPECT_NEAR(W().m_BlobCount - 1, 200, 1);
    EXPECT_LE(W().m_SpawnAccumulator, 0.0f);
    // The accumulator is time still to be spent. The last blob may overdraw it, but by less than
    // its own 0.005 s.
    EXPECT_GT(W().m_SpawnAccumulator, -0.005f);
    for (int i = 1; i < W().m_BlobCount; ++i) {
        const CBlob& b = W().Blob(i);
        // The radius limits scale with the spawn size: 40 / 100 = 0.4 and 40 / 2 = 20. The factors
        // beside them allow for float rounding.
        ASSERT_GE(b.m_Radius, 0.4f * 0.999f);
        ASSERT_LE(b.m_Radius, 20.0f * 1.001f);
        // Each new blob just touches the left wall from inside, and its radius also keeps it clear
        // of the top and bottom.
        ASSERT_FLOAT_EQ(b.m_X, g_ArenaLeft + b.m_Radius);
        ASSERT_GE(b.m_Y, g_ArenaTop + b.m_Radius);
        ASSERT_LE(b.m_Y, g_ArenaBottom - b.m_Radius);
        // Speed is inversely proportional to radius, 750 at radius 2 and 3750 at 0.4, so the
        // tolerance has to be relative as well.
        ASSERT_NEAR(b.Speed(), 1500.0f / b.m_Radius, 1e-3f * 1500.0f / b.m_Radius);
        ASSERT_GT(b.m_VX, 0.0f);
        ASSERT_LE(std::fabs(b.m_VY), b.m_VX * 1.0001f) << "within 45 degrees of +x";
    }
    EXPECT_EQ(CheckWorld(W()), "");

    // Small radii are more common than large ones (density ~ 1/r^2).
    int small = 0;
    for (int i = 1; i < W().m_BlobCount; ++i)
        small += W().Blob(i).m_Radius < 2.0f;
    // With that density between 0.4 and 20, the share below 2 is (2.5 - 0.5) / (2.5 - 0.05), about
    // 82%, so more than half leaves wide room for chance.
    EXPECT_GT(small, (W().m_BlobCount - 1) / 2);
}

TEST_F(StepTest, SpawnerStopsAtTheLimit)
{
    Add(0, 0, 10);
    while (W().m_BlobCount < kMaxBlobs - 5)
        W().AddBlob()->SetRadius(1, 2);
    // AddBlob does not put a blob in the sorted list, so the list must be rebuilt before the world
    // is used.
    W().RebuildList();
    W().RunSpawner(1.0f);
    EXPECT_EQ(W().m_BlobCount, kMaxBlobs);
    // Only five blobs fit, costing about 0.025 s. The rest of the second stays unspent.
    EXPECT_GT(W().m_SpawnAccumulator, 0.9f);
    EXPECT_EQ(CheckWorld(W()), "");
}

TEST_F(StepTest, TimeDilationFollowsItsTargetAndTheHintWaitsForNoSlowMotion)
{
    Add(0, 0, 10);
    float hintTime = 0;
    int restarts = 0;
    W().SetHintScript(std::make_unique<CRecordingScript>(&hintTime, &restarts));
    W().m_TargetTimeDilation = 3.0f;
    W().Step(0.1f, true);
    // From a dilation of 1, this is a fifth of the gap to 3 covered in 0.1 s.
    EXPECT_FLOAT_EQ(W().m_TimeDilation, 1.4f);
    EXPECT_FLOAT_EQ(hintTime, 0.1f) << "the hint runs while the level time is past its start";
    for (int i = 0; i < 10; ++i)
        W().Step(0.1f, true);
    EXPECT_TRUE(W().m_WarpedFast);

    W().m_TargetTimeDilation = 0.2f;
    // Stops at the first restart, so that the level time compared below is that of the step which
    // set the hint's new start.
    for (int i = 0; i < 30 && restarts == 0; ++i)
        W().Step(0.1f, true);
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(W().m_SlowedDown) << "cleared when the hint is pushed back";
    EXPECT_FLOAT_EQ(W().m_HintScriptTime, W().m_LevelTime + 120.0f);
    const float before = hintTime;
    W().m_TargetTimeDilation = 1.0f;
    // The dilation itself is set as well as its target, otherwise it would still be slow in the
    // next step and the start time would not be the only thing holding the hint back.
    W().m_TimeDilation = 1.0f;
    W().Step(0.1f, true);
    EXPECT_EQ(hintTime, before) << "no hint for 120 s after slow motion";
}

TEST_F(StepTest, EndOverlayAfterAWin)
{
    Add(0, 0, 10);
    W().m_Won = true;
    W().m_EndFadeDelay = 0.1f;
    W().m_EndFadeAlpha = 1.0f;
    W().Step(0.05f, true);
    EXPECT_FLOAT_EQ(W().m_EndFadeDelay, 5.0f) << "drawHUD on holds the overlay";
    EXPECT_FLOAT_EQ(W().m_EndFadeAlpha, 1.0f);

    CHudOff hudOff;
    W().SetSettings(&hudOff);
    W().m_EndFadeDelay = 0.1f;
    W().Step(0.05f, true);
    EXPECT_NEAR(W().m_EndFadeDelay, 0.05f, 1e-6f);
    EXPECT_EQ(W().m_EndFadeAlpha, 1.0f);
    W().Step(0.05f, true);
    EXPECT_EQ(W().m_EndFadeDelay, 0.0f);
    // The fade begins in the same step that uses up the delay: 1 - 2 * 0.05 = 0.9.
    EXPECT_NEAR(W().m_EndFadeAlpha, 0.9f, 1e-5f) << "falls by 2 per second once the delay is over";
    W().Step(0.05f, true);
    EXPECT_EQ(W().m_EndFadeDelay, 0.0f);
    EXPECT_NEAR(W().m_EndFadeAlpha, 0.8f, 1e-5f);
    // Twenty steps would take off 2.0 in all, so this also checks that the alpha stops at 0.
    for (int i = 0; i < 20; ++i)
        W().Step(0.05f, true);
    EXPECT_EQ(W().m_EndFadeAlpha, 0.0f);
}

TEST_F(StepTest, OutcomeHooksRunUntilTheLevelIsWon)
{
    CRecordingGame game;
    W().SetGame(&game);
    Add(0, 0, 10);
    W().Step(0.02f, true);
    W().Step(0.02f, true);
    EXPECT_EQ(game.m_Tests, 2);
    EXPECT_EQ(game.m_Wins, 0);
    W().m_Won = true;
    W().Step(0.02f, true);
    EXPECT_EQ(game.m_Tests, 2);
}

TEST_F(StepTest, MasslessBlobsLeaveTheWorldInsteadOfSpreadingNaN)
{
    Add(0, 0, 10);
    Add(100, 0, 5);
    Add(200, 0, 5);
    CBlob& attractor = Add(300, 0, 5);
    attractor.m_IsAttractor = true;
    // Set after Add, which derives the mass from the radius. The attractor gives the step a
    // gravity pass for these masses to go through.
    W().Blob(1).m_Mass = 0.0f;
    W().Blob(2).m_Mass = -3.0f;
    tarvo_test::CScopedLogCapture log;
    W().Step(0.02f, true);
    EXPECT_TRUE(log.Contains(L"zero mass!"));
    // The player and the attractor remain.
    EXPECT_EQ(W().m_BlobCount, 2);
    EXPECT_EQ(CheckWorld(W()), "");
    EXPECT_FALSE(W().m_PlayerDead);

    W().Blob(0).m_Mass = 0.0f;
    W().Step(0.02f, true);
    // The player is not removed like the others: blob 0 stays, marked dead, with a tiny positive
    // mass that keeps later divisions finite.
    EXPECT_TRUE(W().m_PlayerDead);
    EXPECT_FLOAT_EQ(W().Blob(0).m_Mass, 0.001f);
    EXPECT_EQ(CheckWorld(W()), "");
}

TEST_F(StepTest, GrowthPulseDecaysAndIsCapped)
{
    Add(0, 0, 10);
    Add(100, 0, 5);
    W().Blob(0).m_GrowthPulse = 0.5f;
    W().Blob(1).m_GrowthPulse = 0.05f;
    W().Step(0.02f, true);
    // The cap brings 0.5 down to 0.06 in a single step, while the small pulse of blob 1 only
    // decays, losing 0.001. The glow here is a tenth of the capped pulse.
    EXPECT_FLOAT_EQ(W().Blob(0).m_GrowthPulse, 0.06f);
    EXPECT_FLOAT_EQ(W().Blob(0).m_GrowthGlow, 0.006f);
    EXPECT_FLOAT_EQ(W().Blob(1).m_GrowthPulse, 0.049f);
}

TEST_F(StepTest, TargetMassFollowsTheGoal)
{
    Add(0, 0, 10);
    Add(100, 0, 20);
    Add(200, 0, 5);
    // Masses are pi * r * r, so the biggest other blob gives 400 pi, and a majority is half of the
    // whole 525 pi. The blobs are too far apart to absorb each other, so the four cases can share
    // one world.
    struct Case {
        int goals;
        float expected;
    } cases[] = {
        {kGoalBiggest, 3.14159f * 400},
        {kGoalBiggestNoGravity, 3.14159f * 400},
        {kGoalMajority, 0.5f * 3.14159f * (100 + 400 + 25)},
        {kGoalTargets, 0.0f},
    };
    for (const Case& c : cases) {
        W().m_GoalFlags = c.goals;
        W().Step(0.001f, true);
        EXPECT_NEAR(W().m_TargetMass, c.expected, 0.01f) << c.goals;
    }
}

TEST_F(StepTest, CensusForTheOutcome)
{
    Add(0, 0, 10);                                    // the player: mass 314
    Add(100, 0, 5);                                   // smaller
    Add(200, 0, 12);                                  // next bigger
    Add(300, 0, 30).m_IsAttractor = true;             // biggest, a gravity body
    Add(400, 0, 4).m_IsAntimatter = true;
    Add(500, 0, 3).m_IsTarget = true;
    W().m_GravityConstant = 0.0f; // keep everyone in place
    W().Step(0.001f, true);
    const WorldCensus& c = W().Census();
    const float pi = 3.14159f;
    EXPECT_NEAR(c.m_SmallestMass, pi * 9, 1e-3f);
    // Radii 5 and 3 only: the antimatter blob is also lighter than the player but is summed apart.
    EXPECT_NEAR(c.m_SmallerMassSum, pi * (25 + 9), 1e-3f);
    EXPECT_NEAR(c.m_NextBiggerMass, pi * 144, 1e-2f);
    EXPECT_NEAR(c.m_BiggestOtherMass, pi * 900, 1e-1f);
    EXPECT_NEAR(c.m_AntimatterMass, pi * 16, 1e-3f);
    EXPECT_NEAR(c.m_BiggestSpecialMass, pi * 900, 1e-1f);
    EXPECT_TRUE(c.m_TargetExists);
    EXPECT_TRUE(c.m_GravityBodyExists);
    EXPECT_EQ(W().m_GoalObjectsLeft, 1);

    W().m_GoalFlags = kGoalTargets; // gravity bodies are not rivals then
    W().Step(0.001f, true);
    // With the attractor left out, the blob of radius 12 is the biggest rival.
    EXPECT_NEAR(W().Census().m_BiggestOtherMass, pi * 144, 1e-2f);
}

} // namespace

// The world's check of its sorted list finds each way the list can break.
TEST_F(StepTest, TheListCheckFindsABrokenList)
{
    struct Case {
        const char* m_Name;
        // A plain function pointer is enough, since the lambdas capture nothing and get the world
        // as an argument.
        void (*m_Break)(CDavodavuva& w);
        const char* m_Found;
    } cases[] = {
        {"x falls along the list", [](CDavodavuva& w) { w.Blob(1).m_X = 100.0f; }, "x falls"},
        {"a blob never listed", [](CDavodavuva& w) { w.AddBlob()->SetRadius(1, 2); }, "is not listed"},
        {"a back link skips a blob", [](CDavodavuva& w) { w.Blob(2).m_Prev = nullptr; }, "links back"},
        {"the tail links on", [](CDavodavuva& w) { w.ListTail()->m_Next = &w.Blob(0); }, "the last blob links on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The framework calls SetUp once per test, not per case, so it is called again here to
        // keep one case's broken list out of the next.
        SetUp();
        for (float x : {-30.0f, -10.0f, 10.0f, 30.0f})
            Add(x, 0, 2);
        // Shows the list is whole beforehand, so what is found afterwards comes from the break.
        ASSERT_EQ(W().CheckList(), "");
        c.m_Break(W());
        EXPECT_NE(W().CheckList().find(c.m_Found), std::string::npos) << W().CheckList();
    }
}
