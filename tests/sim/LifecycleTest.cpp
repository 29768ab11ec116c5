// Starting, restarting, placing and clearing levels, with scripted level definitions.

#include <climits>
#include <functional>
#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "sim/BlobBrain.h"

namespace {

using sim_test::CheckWorld;
using sim_test::WorldTest;

// Global because a brain has no way to reach the fixture. SetUp clears it, and TearDown expects
// zero once the world is gone.
int g_LiveBrains = 0;

// A brain that counts its instances, so leaks and double deletes show as a wrong count.
class CCountedBrain : public CBlobBrain {
public:
    explicit CCountedBrain(int32_t type) : CBlobBrain(type) { ++g_LiveBrains; }
    // The base destructor is virtual, so deleting through a CBlobBrain pointer, as the world holds
    // it, still lowers the count.
    ~CCountedBrain() override { --g_LiveBrains; }
};

// The tables fill this by position: place and radius first, then the optional velocity.
struct Spot {
    float m_X, m_Y, m_R;
    float m_VX = 0, m_VY = 0;
    int32_t m_Brain = 0; // creature type, 0 for none
    bool m_Attractor = false;
    bool m_Antimatter = false;
};

// Level definitions from a script: SetupLevel sets the count and the arena; GenerateBlob hands
// out the scripted spots in call order (one per call, so a rejected spot is followed by the
// next), then keeps repeating the last one.
class CScriptedLevel : public ILevelDefinitions {
public:
    void SetupLevel(CDavodavuva& w) override
    {
        ++m_Setups;
        // Takes one number from the generator to record its state at this moment; a test later
        // seeds it in the same way and compares the first draw.
        m_SetupDraw = RandomNext();
        g_ArenaShape = kArenaRectangle;
        g_ArenaLeft = -1000;
        g_ArenaRight = 1000;
        g_ArenaTop = -1000;
        g_ArenaBottom = 1000;
        g_ArenaArea = 2000.0f * 2000.0f;
        // A count below 1 is passed on as it is, which makes the world work out a count from the
        // arena's area.
        w.m_BlobCount = m_Count;
        w.m_MirrorPlacement = m_Mirror;
        w.m_PlayerTrail = m_Trail;
        w.m_GoalObjectsAtStart = m_GoalObjects;
        w.m_LevelSeed = m_LevelSeed;
        w.m_PlacementClearance = 1.2f;
        w.m_PlacementLookahead = 3.0f;
        // The logs describe the latest restart only. The position in the script is not reset here;
        // Place does that.
        m_Calls.clear();
        m_CountsSeen.clear();
    }
    void GenerateBlob(CDavodavuva& w, int32_t i, int32_t attempt) override
    {
        // The player is generated first, so this is the first number drawn after the seeding that
        // comes before placement.
        if (i == 0)
            m_PlacementDraw = RandomNext();
        m_Calls.push_back({i, attempt});
        m_CountsSeen.push_back(w.m_BlobCount);
        CBlob& b = w.Blob(i);
        b.Reset(i);
        // The player takes no spot from the script and keeps the position that Reset gives it. Its
        // start mass must be set here, since the rules refer to it.
        if (i == 0) {
            b.SetRadius(m_PlayerRadius, 2.0f);
            b.m_VX = m_PlayerVX;
            w.m_PlayerStartMass = b.m_Mass;
            return;
        }
        // Once the script has run out the last spot is handed out again, so a bad last spot is
        // rejected over and over. The script must hold at least one spot whenever the count is
        // above one.
        const size_t n = m_Next < m_Spots.size() ? m_Next++ : m_Spots.size() - 1;
        const Spot& s = m_Spots[n];
        b.SetRadius(s.m_R, 2.0f);
        b.m_X = s.m_X;
        b.m_Y = s.m_Y;
        b.m_VX = s.m_VX;
        b.m_VY = s.m_VY;
        b.m_IsAttractor = s.m_Attractor;
        b.m_IsAntimatter = s.m_Antimatter;
        if (s.m_Brain) {
            b.m_HasBrain = true;
            // Ownership goes to the blob's slot: the world has to delete this brain when the spot
            // is rejected, the level restarts or the world ends.
            b.m_Brain = new CCountedBrain(s.m_Brain);
        }
    }

    int32_t m_Count = 1;
    bool m_Mirror = false;
    bool m_Trail = true;
    int32_t m_GoalObjects = 0;
    int32_t m_LevelSeed = 0;
    float m_PlayerRadius = 10;
    float m_PlayerVX = 0;
    std::vector<Spot> m_Spots;
    size_t m_Next = 0;
    // Pairs of blob index and attempt number, in call order.
    std::vector<std::pair<int32_t, int32_t>> m_Calls;
    std::vector<int32_t> m_CountsSeen;
    int m_Setups = 0;
    int m_SetupDraw = -1, m_PlacementDraw = -1;
};

// Records what the placement asks of the particle manager.
class CRecordingParticles : public IWorldParticles {
public:
    // Notes who asked for which system and hands the blob a fake one, so that a later release can
    // be counted in FinishSystem.
    void AttachCreatureSystem(CBlob& creature, int32_t type) override
    {
        m_Creatures.push_back({creature.m_Id, type});
        creature.m_ParticleSystems.push_back(Fake());
    }
    void AttachPlayerSystems(CBlob& player, bool trail) override
    {
        m_PlayerTrails.push_back(trail);
        player.m_ParticleSystems.push_back(Fake());
    }
    // Returns the address of a member, which stays owned here; tests compare it with the pointer
    // that the world keeps.
    ICollisionSparks* CreateCollisionParticles() override { return &m_Sparks; }
    IEjectPuffs* CreateEjectParticles() override { return &m_Puffs; }
    void FinishSystem(CParticleSystemBase*) override { ++m_Finished; }
    void Clear() override { ++m_Clears; }

    // Systems are never dereferenced by the world: any distinct address will do.
    CParticleSystemBase* Fake() { return reinterpret_cast<CParticleSystemBase*>(&m_Slots[m_Used++ % 64]); }

    std::vector<std::pair<int32_t, int32_t>> m_Creatures;
    std::vector<bool> m_PlayerTrails;
    sim_test::CRecordingSparks m_Sparks;
    sim_test::CRecordingPuffs m_Puffs;
    int m_Finished = 0, m_Clears = 0;
    // Only the addresses of these bytes are used. Fake goes round the array, so an address repeats
    // after 64 systems.
    char m_Slots[64] = {};
    int m_Used = 0;
};

// Adds the two calls that mark the start of a run and of a play to what the recording base already
// collects.
class CRunFlagStats : public sim_test::CRecordingStats {
public:
    void CountPlay(int32_t zone, int32_t level) override { m_Plays.push_back({zone, level}); }
    void ClearNewlyUnlocked() override { ++m_RunStarts; }
    std::vector<std::pair<int32_t, int32_t>> m_Plays;
    int m_RunStarts = 0;
};

class LifecycleTest : public WorldTest {
protected:
    void SetUp() override
    {
        // The base must run first because it creates the world that the next lines connect to this
        // fixture's doubles.
        WorldTest::SetUp();
        g_LiveBrains = 0;
        W().SetLevelDefinitions(&m_Level);
        W().SetParticles(&m_Particles);
        W().SetStats(&m_RunStats);
        W().m_Zone = 3;
    }
    void TearDown() override
    {
        // The world goes first, for two reasons: its brains must be deleted before they are
        // counted, and it holds pointers to members of this class, which are destroyed before
        // those of the base.
        m_World.reset();
        EXPECT_EQ(g_LiveBrains, 0) << "every brain is deleted exactly once";
        WorldTest::TearDown();
    }

    // Places the scripted spots (the player first) and returns the world's count.
    int Place(std::vector<Spot> spots, int count = -1)
    {
        m_Level.m_Spots = std::move(spots);
        m_Level.m_Next = 0;
        // By default the count is the number of spots plus the player. A test passes a smaller
        // count when some spots will be rejected, or a larger one to force the last spot to
        // repeat.
        m_Level.m_Count = count > 0 ? count : static_cast<int>(m_Level.m_Spots.size()) + 1;
        W().RestartLevel(true);
        return W().m_BlobCount;
    }

    CScriptedLevel m_Level;
    CRecordingParticles m_Particles;
    CRunFlagStats m_RunStats;
};

TEST_F(LifecycleTest, StartLevelBeginsARunOfTheZone)
{
    const struct {
        int32_t m_Zone, m_Next;
    } cases[] = {{1, 2}, {2, 10}, {10, 18}, {18, 0}, {0, 0}, {5, 0}};
    for (const auto& c : cases) {
        W().m_Zone = c.m_Zone;
        // Fills the world, and the lines below spoil the clock, speeds and failures, so that the
        // checks after StartLevel can't pass on values that were right already.
        Place({{300, 300, 5}});
        W().m_TimeDilation = W().m_LevelTimeScale = W().m_TargetTimeDilation = 3.0f;
        W().m_SimSpeed = 0.25f;
        W().m_Failures = 4;
        g_SimClock = 12.0f;
        W().StartLevel(5);
        // The run goes through zones 1, 2, 10 and 18 and then ends; 0 means no next zone, and that
        // is also the answer for zones outside this chain, such as 5.
        EXPECT_EQ(W().m_NextZone, c.m_Next) << "zone " << c.m_Zone;
        EXPECT_EQ(W().m_BlobCount, 0);
        EXPECT_EQ(W().m_GeometryCount, 0);
        EXPECT_EQ(W().ListHead(), nullptr);
        EXPECT_EQ(W().m_Level, 5);
        EXPECT_EQ(W().m_RunStartLevel, 5);
        EXPECT_EQ(W().m_Attempt, 0);
        EXPECT_EQ(W().m_Failures, 0);
        EXPECT_EQ(g_SimClock, 0.0f);
        EXPECT_EQ(W().m_TimeDilation, 1.0f);
        EXPECT_EQ(W().m_LevelTimeScale, 1.0f);
        EXPECT_EQ(W().m_TargetTimeDilation, 1.0f);
        EXPECT_EQ(W().m_SimSpeed, 1.0f);
        EXPECT_EQ(W().m_ArenaExtent, 0.0f);
    }
    EXPECT_EQ(m_RunStats.m_RunStarts, 6);
}

TEST_F(LifecycleTest, RestartResetsTheLevelState)
{
    // Gives the state a value that differs from what a restart should leave, so that a forgotten
    // reset shows up.
    W().m_Level = 2;
    W().m_VariantSeed = 77;
    W().m_TargetTimeDilation = 0.5f;
    W().m_Won = W().m_Finished = W().m_PlayerDead = W().m_Hopeless = W().m_WonByMajority = true;
    W().m_VariantWinCounted = true;
    W().m_WinTimer = 2;
    W().m_HopelessTime = 4;
    W().m_LevelTime = 50;
    W().m_ZoomOutFactor = 8;
    m_Clock.Set(4321);
    m_Level.m_GoalObjects = 1;
    Place({{300, 300, 5}});
    EXPECT_EQ(W().m_Attempt, 1);
    EXPECT_EQ(W().m_VariantSeed, 0);
    EXPECT_FALSE(W().m_Won || W().m_Finished || W().m_PlayerDead || W().m_Hopeless || W().m_WonByMajority);
    EXPECT_FALSE(W().m_VariantWinCounted);
    EXPECT_EQ(W().m_WinTimer, 0.0f);
    EXPECT_EQ(W().m_HopelessTime, 0.0f);
    EXPECT_EQ(W().m_LevelTime, 0.0f);
    EXPECT_EQ(W().m_HudTimer, -1.0f);
    EXPECT_EQ(W().m_ZoomOutFactor, 1.0f);
    EXPECT_EQ(W().m_LastEjectSimTime, -999.0f);
    // Automatic fire starts from the clock's present time, set to 4321 above, so it can't be due
    // from the level before.
    EXPECT_EQ(W().m_AutoFireNextMs, 4321u);
    EXPECT_EQ(W().m_SimSpeed, 0.0f) << "frozen until the introduction lets it run";
    EXPECT_EQ(W().m_TargetTimeDilation, 1.0f) << "a new level starts at normal speed";
    EXPECT_EQ(W().m_GoalObjectsLeft, 0) << "one goal object is shown as none";
    EXPECT_TRUE(W().m_CountsForStats);
    // The whole history is filled with the starting mass, not with zeros.
    for (float m : W().m_MassHistory)
        EXPECT_EQ(m, W().Blob(0).m_Mass);
    EXPECT_EQ(W().m_DisplayedPlayerMass, W().Blob(0).m_Mass);
    ASSERT_EQ(m_RunStats.m_Plays.size(), 1u);
    EXPECT_EQ(m_RunStats.m_Plays[0], std::make_pair(3, 2));

    // A retry keeps the variant and a slowed time, and counts the attempt.
    W().m_VariantSeed = 77;
    W().m_VariantWinCounted = true;
    W().m_TargetTimeDilation = 0.5f;
    // Passing false makes this a retry: unlike the restart with true above, it keeps the variant
    // seed.
    W().RestartLevel(false);
    EXPECT_EQ(W().m_Attempt, 2);
    EXPECT_EQ(W().m_VariantSeed, 77);
    EXPECT_TRUE(W().m_VariantWinCounted) << "kept for a variant";
    EXPECT_EQ(W().m_TargetTimeDilation, 0.5f);
    EXPECT_EQ(W().m_TimeDilation, 0.5f);
    // The dilation carried into a retry is capped at 1: 0.5 was kept, 4 becomes 1.
    W().m_TargetTimeDilation = 4.0f;
    W().RestartLevel(false);
    EXPECT_EQ(W().m_TargetTimeDilation, 1.0f) << "never restarts fast";

    W().m_Zone = 0;
    W().RestartLevel(false);
    EXPECT_EQ(W().m_SimSpeed, 0.5f) << "the menu world runs at once";
    EXPECT_FALSE(W().m_CountsForStats);
}

TEST_F(LifecycleTest, SeedsTheGeneratorBeforeSetupAndBeforePlacement)
{
    const struct {
        int32_t m_Variant, m_LevelSeed;
    } cases[] = {{0, 3}, {9, 4}, {INT_MAX, 5}, {INT_MAX, INT_MAX}, {-7, 2}, {INT_MIN, -1}};
    for (const auto& c : cases) {
        m_Level.m_LevelSeed = c.m_LevelSeed;
        W().m_VariantSeed = c.m_Variant;
        m_Level.m_Spots = {{300, 300, 5}};
        // Must be a retry, because a restart with true would set the variant seed to 0 and the
        // table's values would be lost.
        W().RestartLevel(false);
        SeedRandom(static_cast<uint32_t>(c.m_Variant));
        EXPECT_EQ(m_Level.m_SetupDraw, RandomNext());
        // The sum is formed in unsigned arithmetic, where overflow is defined and wraps: INT_MAX +
        // INT_MAX gives 4294967294, and -7 + 2 gives 4294967291. Adding the signed values would be
        // undefined for several rows.
        SeedRandom(static_cast<uint32_t>(c.m_Variant) + static_cast<uint32_t>(c.m_LevelSeed));
        EXPECT_EQ(m_Level.m_PlacementDraw, RandomNext()) << c.m_Variant << " + " << c.m_LevelSeed;
    }
}

TEST_F(LifecycleTest, CountFromTheArenaWhenTheLevelGivesNone)
{
    m_Level.m_Spots = {{0, 0, 1}};
    m_Level.m_Count = -1;
    m_Level.m_Next = 0;
    // A spot that is always rejected ends placement at the first blob: only the count matters.
    tarvo_test::CScopedLogCapture log;
    W().RestartLevel(true);
    // The log is where the computed count can still be seen, because giving up cuts the world's
    // count down to the blobs that were placed.
    EXPECT_TRUE(log.Contains(L"instead of 200")) << "2000 x 2000 / 20000";
}

TEST_F(LifecycleTest, PlacementRejections)
{
    // The player (radius 10) sits at the origin; clearance 1.2, lookahead 3 s.
    const struct {
        // Two radii of 10 with a clearance of 1.2 need 24 between centres, so 23 is too near and
        // 24.5 is fine. At speed 100 the gap of 280 from x = 300 closes in 2.8 s, inside the 3 s
        // lookahead, while the 480 from x = 500 takes 4.8 s. The last row passes 100 to the side
        // and never comes near.
        const char* m_What;
        Spot m_Spot;
        bool m_Rejected;
    } cases[] = {
        {"clear of everything", {300, 0, 10}, false},
        {"left edge", {-995, 0, 10}, true},
        {"right edge", {995, 0, 10}, true},
        {"top edge", {0, -995, 10}, true},
        {"bottom edge", {0, 995, 10}, true},
        {"touching the inside of the edge", {990, 0, 10}, false},
        {"too near the player", {23, 0, 10}, true},
        {"just clear of the player", {24.5f, 0, 10}, false},
        {"heading for the player within 3 s", {300, 0, 10, -100, 0}, true},
        {"heading for the player after 3 s", {500, 0, 10, -100, 0}, false},
        {"passing by", {300, 100, 10, -100, 0}, false},
    };
    for (const auto& c : cases) {
        // The spot at (600, 600) fits in each case, so it takes the place of a rejected one, and
        // finding blob 1 there shows the rejection. It also explains the call counts: player and
        // spot, plus one for the replacement.
        Place({c.m_Spot, {600, 600, 5}}, 2);
        ASSERT_EQ(W().m_BlobCount, 2) << c.m_What;
        const bool rejected = W().Blob(1).m_X == 600.0f;
        EXPECT_EQ(rejected, c.m_Rejected) << c.m_What;
        EXPECT_EQ(m_Level.m_Calls.size(), rejected ? 3u : 2u);
        EXPECT_EQ(CheckWorld(W()), "");
    }
}

TEST_F(LifecycleTest, MenuWorldIgnoresThePlayerButNotOverlaps)
{
    W().m_Zone = 0;
    // The first spot overlaps the player, 15 apart with radii adding up to 20, and is still
    // accepted. The third overlaps the blob at 200 and is not, so the four spots yield the three
    // blobs wanted.
    EXPECT_EQ(Place({{15, 0, 10}, {200, 0, 10}, {205, 0, 10}, {400, 0, 10}}, 4), 4);
    EXPECT_EQ(W().Blob(1).m_X, 15.0f) << "no clearance around the player in the menu world";
    EXPECT_EQ(W().Blob(2).m_X, 200.0f);
    EXPECT_EQ(W().Blob(3).m_X, 400.0f) << "the overlapping blob was rejected";
    // While the level fills, the rules see the level's count, not the blobs placed so far.
    EXPECT_EQ(m_Level.m_CountsSeen, std::vector<int32_t>(5, 4));
    // The fifth call is for blob 3 with attempt 4: the number runs on through the level and does
    // not start again for each blob.
    EXPECT_EQ(m_Level.m_Calls.back(), std::make_pair(3, 4)) << "attempts count rejected calls too";
}

TEST_F(LifecycleTest, LeadingAttractorsKeepTheirClearance)
{
    Spot sun{500, 0, 50};
    sun.m_Attractor = true;
    Spot sun2{-500, 0, 50};
    sun2.m_Attractor = true;
    // Both suns lead the array. 70 from the first sun is inside its reach of (50 + 10) x 1.2 =
    // 72 (though not overlapping): rejected; so is 71 from the second.
    EXPECT_EQ(Place({sun, sun2, {570, 0, 10}, {300, 300, 10}, {-571, 0, 10}, {-800, 800, 5}}, 5), 5);
    // The spots at 570 and -571 were skipped, and the next one in the script took each slot.
    EXPECT_EQ(W().Blob(3).m_X, 300.0f);
    EXPECT_EQ(W().Blob(4).m_X, -800.0f);

    // Past a non-attractor the run of leading attractors ends: an attractor placed later is an
    // ordinary neighbour, needing only not to overlap.
    Spot late{0, 500, 50};
    late.m_Attractor = true;
    EXPECT_EQ(Place({{300, 300, 10}, late, {0, 565, 10}}, 4), 4);
    // The distance of 65 is more than the 60 at which the two would overlap but less than the 72
    // that a leading attractor would demand.
    EXPECT_EQ(W().Blob(3).m_Y, 565.0f);
}

TEST_F(LifecycleTest, TotalsAndTrackedIds)
{
    Spot anti{300, 0, 10};
    anti.m_Antimatter = true;
    Spot sun{-300, 0, 20};
    sun.m_Attractor = true;
    Spot creature{0, 300, 10};
    creature.m_Brain = kBrainNemocyte;
    EXPECT_EQ(Place({anti, sun, creature, {0, -300, 10}}), 5);
    const float p = W().Blob(0).m_Mass, m10 = MassForRadius(10, 2), m20 = MassForRadius(20, 2);
    EXPECT_FLOAT_EQ(W().m_TotalMass, p + 3 * m10 + m20);
    EXPECT_FLOAT_EQ(W().m_TotalAntimatterMass, m10);
    EXPECT_FLOAT_EQ(W().m_TotalMatterMass, p + 2 * m10) << "attractors are not matter";
    EXPECT_EQ(W().m_TrackedCount, 3);
    // The player is entry 0, followed by the attractor and the creature by index. Antimatter and
    // plain blobs are not tracked, and the unused entries are zero.
    const int32_t expected[kMaxTracked] = {0, 2, 3, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < kMaxTracked; ++k)
        EXPECT_EQ(W().m_TrackedIds[k], expected[k]) << "entry " << k;

    // More than nine special blobs: the first nine are tracked.
    std::vector<Spot> many;
    for (int k = 0; k < 12; ++k) {
        Spot s{-900.0f + 150.0f * static_cast<float>(k), 700, 10};
        s.m_Brain = kBrainOvarium;
        many.push_back(s);
    }
    EXPECT_EQ(Place(many), 13);
    // The player takes one entry, so blobs 1 to 9 fill the rest and creatures 10 to 12 are left
    // out.
    EXPECT_EQ(W().m_TrackedCount, kMaxTracked);
    for (int k = 1; k < kMaxTracked; ++k)
        EXPECT_EQ(W().m_TrackedIds[k], k);
}

TEST_F(LifecycleTest, HopelessPlacementEndsWithTheBlobsPlacedSoFar)
{
    Spot creature{0, 0, 10}; // on the player: always rejected
    creature.m_Brain = kBrainFerax;
    tarvo_test::CScopedLogCapture log;
    EXPECT_EQ(Place({{300, 0, 10}, {500, 0, 10}, creature}, 50), 3);
    EXPECT_TRUE(log.Contains(L"WARNING: Placement gave up on blob 3 after 10000 attempts")) << log.Text();
    // Three calls succeed, for the player and two spots; all the others are failed attempts at
    // blob 3. Each of those created a brain, so the zero count below also covers thousands of
    // deletions.
    EXPECT_EQ(m_Level.m_Calls.size(), 3u + CDavodavuva::kMaxPlacementAttemptsPerBlob);
    EXPECT_EQ(W().Blob(3).m_Brain, nullptr) << "the unplaced slot gave its brain back";
    EXPECT_EQ(CheckWorld(W()), "");
    EXPECT_EQ(g_LiveBrains, 0);
}

TEST_F(LifecycleTest, RejectedAndRestartedSlotsDeleteTheirBrains)
{
    Spot onPlayer{0, 0, 10};
    onPlayer.m_Brain = kBrainBiophobe;
    Spot good{300, 0, 10};
    good.m_Brain = kBrainOvarium;
    // Room for one blob besides the player: two creatures are rejected in slot 1 before the third
    // stays there.
    EXPECT_EQ(Place({onPlayer, onPlayer, good}, 2), 2);
    EXPECT_EQ(g_LiveBrains, 1) << "the two rejected creatures' brains are gone";
    ASSERT_NE(W().Blob(1).m_Brain, nullptr);
    EXPECT_EQ(W().Blob(1).m_Brain->m_Type, kBrainOvarium);

    // Restarting with fewer blobs leaves no brain in the slots now beyond the count.
    std::vector<Spot> five;
    for (int k = 0; k < 5; ++k) {
        Spot s{-600.0f + 300.0f * static_cast<float>(k), 500, 10};
        s.m_Brain = kBrainNemocyte;
        five.push_back(s);
    }
    EXPECT_EQ(Place(five), 6);
    EXPECT_EQ(g_LiveBrains, 5);
    EXPECT_EQ(Place({{300, 0, 10}}), 2);
    EXPECT_EQ(g_LiveBrains, 0);
    // Looks at the whole array and not just the two blobs in use, since a brain left beyond the
    // count would be missed by code that walks the live blobs only.
    for (int i = 0; i < kMaxBlobs; ++i)
        ASSERT_EQ(W().Blob(i).m_Brain, nullptr) << i;
}

TEST_F(LifecycleTest, MirrorPlacement)
{
    m_Level.m_Mirror = true;
    Spot creature{-400, -400, 10, 3, 4};
    creature.m_Brain = kBrainFerax;
    // Blob 2 lies closer to the vertical axis than its radius: rejected.
    EXPECT_EQ(Place({creature, {5, 300, 10}, {200, 300, 10, 7, -9}, {600, 600, 5}}, 6), 6);
    EXPECT_TRUE(W().Blob(1).m_HasBrain);
    EXPECT_EQ(W().Blob(1).m_X, -400.0f) << "creatures are placed as they are, without copies";
    // The order is the original, the copy across the vertical axis, the one across the horizontal
    // axis, and the one across both. A velocity component changes sign together with its
    // coordinate, so the motion is mirrored too.
    const float expected[4][4] = {{200, 300, 7, -9}, {-200, 300, -7, -9}, {200, -300, 7, 9}, {-200, -300, -7, 9}};
    for (int c = 0; c < 4; ++c) {
        const CBlob& b = W().Blob(2 + c);
        EXPECT_EQ(b.m_X, expected[c][0]) << "copy " << c;
        EXPECT_EQ(b.m_Y, expected[c][1]);
        EXPECT_EQ(b.m_VX, expected[c][2]);
        EXPECT_EQ(b.m_VY, expected[c][3]);
        EXPECT_EQ(b.m_Mass, W().Blob(2).m_Mass);
        // Copying a blob must not copy its id, which has to match the slot.
        EXPECT_EQ(b.m_Id, 2 + c);
    }
    // Five blobs of radius 10 besides the player: the creature and the four mirrored ones. The
    // spot at (600, 600) is never needed.
    EXPECT_FLOAT_EQ(W().m_TotalMass, W().Blob(0).m_Mass + MassForRadius(10, 2) * 5);
    EXPECT_EQ(W().m_BlobCount, 6) << "the loop ran out when the copies filled the count";
    EXPECT_EQ(CheckWorld(W()), "");
}

TEST_F(LifecycleTest, LevelParticleSystems)
{
    Spot biophobe{300, 0, 10}, nemocyte{-300, 0, 10};
    biophobe.m_Brain = kBrainBiophobe;
    nemocyte.m_Brain = kBrainNemocyte;
    m_Level.m_Trail = false;
    Place({biophobe, {0, 300, 10}, nemocyte});
    // Only creatures get a system of their own, so blob 2 is absent from the list.
    const std::vector<std::pair<int32_t, int32_t>> creatures = {{1, kBrainBiophobe}, {3, kBrainNemocyte}};
    EXPECT_EQ(m_Particles.m_Creatures, creatures);
    EXPECT_EQ(m_Particles.m_PlayerTrails, std::vector<bool>{false});
    EXPECT_EQ(W().m_CollisionParticles, &m_Particles.m_Sparks);
    EXPECT_EQ(W().m_EjectParticles, &m_Particles.m_Puffs);

    W().ClearLevel();
    EXPECT_EQ(m_Particles.m_Clears, 1);
    // The manager's objects end with the level, so the world has to forget them as well as the
    // pointers in its blobs.
    EXPECT_EQ(W().m_CollisionParticles, nullptr);
    EXPECT_EQ(W().m_EjectParticles, nullptr);
    for (int i = 0; i < kMaxBlobs; ++i)
        ASSERT_TRUE(W().Blob(i).m_ParticleSystems.empty()) << "no pointer into deleted systems at " << i;

    // The menu world has neither sparks nor puffs nor player systems.
    W().m_Zone = 0;
    m_Particles.m_PlayerTrails.clear();
    Place({biophobe});
    EXPECT_EQ(W().m_CollisionParticles, nullptr);
    EXPECT_EQ(W().m_EjectParticles, nullptr);
    EXPECT_TRUE(m_Particles.m_PlayerTrails.empty());
    // Creatures do get their systems in the menu world: this list was not cleared, so it holds the
    // two from before and one new entry.
    EXPECT_EQ(m_Particles.m_Creatures.size(), 3u);
}

TEST_F(LifecycleTest, RestartReleasesTheBlobsSystems)
{
    Spot creature{300, 0, 10};
    creature.m_Brain = kBrainOvarium;
    Place({creature});
    // The restart reuses the slots, so the systems attached to their old blobs must be released
    // first.
    W().RestartLevel(false);
    EXPECT_EQ(m_Particles.m_Finished, 2) << "the creature's and the player's systems were let go";
}

TEST_F(LifecycleTest, ClearLevelResetsBrainsAndSaves)
{
    Spot creature{300, 0, 10};
    creature.m_Brain = kBrainOvarium;
    Place({creature, {0, 300, 10}});
    // Keeps the pointer to show below that the brain is reset in place and not replaced by a new
    // one.
    CBlobBrain* brain = W().Blob(1).m_Brain;
    brain->m_HasEaten = true;
    brain->m_ThreatIndex = 2;
    // Saves are compared with this earlier number, so that only those made by ClearLevel count.
    const int saves = m_RunStats.m_Saves;
    W().ClearLevel();
    EXPECT_FALSE(brain->m_HasEaten);
    EXPECT_EQ(brain->m_ThreatIndex, -1);
    EXPECT_EQ(W().Blob(1).m_Brain, brain) << "the creature keeps its brain";
    EXPECT_EQ(m_RunStats.m_Saves, saves + 1);
}

TEST_F(LifecycleTest, WithoutDefinitionsTheWorldHoldsALonePlayer)
{
    W().SetLevelDefinitions(nullptr);
    W().RestartLevel(true);
    EXPECT_EQ(W().m_BlobCount, 1);
    // With no definitions to size the player, its radius comes from the world's spawn size.
    EXPECT_EQ(W().Blob(0).m_Radius, W().m_SpawnSize);
    EXPECT_EQ(CheckWorld(W()), "");
}

} // namespace
