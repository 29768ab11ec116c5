// Blob generation and placement of every level with the real level definitions.

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "sim/SimTestSupport.h"
#include "core/Math.h"
#include "game/LevelSetup.h"
#include "progress/ZoneTable.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

namespace {

using sim_test::CheckWorld;
using sim_test::DumpBlobs;

// Loads levels through the real level definitions and checks the blobs the world then holds: how
// many of each kind, where they stand, how heavy they are and how they move. Load picks the zone,
// starts the level and places its blobs; the tests then read the world and the arena globals.
// Those globals outlive a world, so they are reset before and after each test. The fixed menu seed
// and the manual clock keep the results repeatable.
class LevelGenerationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSimGlobals();
        m_World = std::make_unique<CDavodavuva>();
        // The menu world would otherwise take its seed from the clock; MenuWorldDriftsEverywhere
        // expects this very value.
        m_Definitions.m_MenuWorldSeed = [] { return 4242; };
        W().SetLevelDefinitions(&m_Definitions);
        W().SetClock(&m_Clock);
    }
    void TearDown() override
    {
        // The world was handed the addresses of m_Definitions and m_Clock. Members are destroyed
        // in reverse order of declaration, which would end those two before the world, so it is
        // released here first.
        m_World.reset();
        ResetSimGlobals();
    }

    CDavodavuva& W() { return *m_World; }

    void Load(int zone, int level)
    {
        // StartLevel takes only the level number, so the zone has to be set before it.
        // RestartLevel(true) then makes the first attempt; false makes a retry.
        W().m_Zone = zone;
        W().StartLevel(level);
        W().RestartLevel(true);
    }

    // The blob array as bytes, with each creature's type (brains live outside the array).
    std::string Snapshot()
    {
        std::string bytes = DumpBlobs(W());
        for (int i = 0; i < W().m_BlobCount; ++i) {
            const CBlob& b = W().Blob(i);
            // One character per blob: a brain of type 3 adds '3', no brain adds '-'. Two worlds
            // with equal blob bytes but different creatures thus still give different snapshots.
            bytes += b.m_Brain ? static_cast<char>('0' + b.m_Brain->m_Type) : '-';
        }
        return bytes;
    }

    // Every designed level, and samples of the endless zones.
    static std::vector<std::pair<int, int>> AllLevels()
    {
        std::vector<std::pair<int, int>> levels;
        for (int zone = 0; zone < kZoneCount; ++zone) {
            // Tested before the table is read, so zone 22 gives its nine levels whatever count the
            // table holds for it.
            if (zone == 22) {
                for (int level = 1; level <= 9; ++level)
                    levels.push_back({zone, level});
            } else if (kZoneTable[zone].m_LevelCount == kEndlessZone) {
                for (int level : {1, 2, 5, 10, 13})
                    levels.push_back({zone, level});
            } else {
                for (int level = 1; level <= kZoneTable[zone].m_LevelCount; ++level)
                    levels.push_back({zone, level});
            }
        }
        levels.push_back({10, 3}); // defined past the zone's count
        levels.push_back({18, 3});
        return levels;
    }

    std::unique_ptr<CDavodavuva> m_World;
    CLevelDefinitions m_Definitions;
    CManualClock m_Clock{1000};
};

struct Census {
    int m_Attractors = 0, m_Carriers = 0, m_Repulsors = 0, m_Targets = 0, m_Antimatter = 0, m_Frozen = 0;
    // Indexed directly by brain type 1 to 4, so entry 0 stays unused.
    int m_Creatures[5] = {};
};

// Starts at 1 because blob 0 is the player; a player that is itself an attractor, as in zone 22
// level 6, is not counted. The flags add as 0 or 1, so a blob with two flags counts under both.
Census Count(const CDavodavuva& w)
{
    Census c;
    for (int i = 1; i < w.m_BlobCount; ++i) {
        const CBlob& b = w.Blob(i);
        c.m_Attractors += b.m_IsAttractor;
        c.m_Carriers += b.m_IsCarrier;
        c.m_Repulsors += b.m_IsRepulsor;
        c.m_Targets += b.m_IsTarget;
        c.m_Antimatter += b.m_IsAntimatter;
        c.m_Frozen += b.m_IsFrozen;
        if (b.m_HasBrain) {
            EXPECT_NE(b.m_Brain, nullptr) << "creature " << i;
            // EXPECT_NE above records a failure but does not stop, so the pointer is tested again
            // before it is read. The range check keeps the index inside m_Creatures.
            if (b.m_Brain && b.m_Brain->m_Type >= 1 && b.m_Brain->m_Type <= 4)
                ++c.m_Creatures[b.m_Brain->m_Type];
        }
    }
    return c;
}

TEST_F(LevelGenerationTest, EveryLevelIsPlacedWhole)
{
    for (const auto& [zone, level] : AllLevels()) {
        SCOPED_TRACE(testing::Message() << "zone " << zone << " level " << level);
        // Made anew for each level and before Load, since placement writes its message while the
        // level loads; a message from one level then cannot fail the next.
        tarvo_test::CScopedLogCapture log;
        Load(zone, level);
        EXPECT_FALSE(log.Contains(L"Placement gave up")) << "every designed blob finds a place";
        EXPECT_EQ(CheckWorld(W()), "");
        // Read after Load, because setting up the level moves the arena's bounds.
        const float left = g_ArenaLeft, right = g_ArenaRight, top = g_ArenaTop, bottom = g_ArenaBottom;
        for (int i = 1; i < W().m_BlobCount; ++i) {
            const CBlob& b = W().Blob(i);
            // ASSERT ends the test at the first blob outside, instead of reporting perhaps
            // hundreds of them from one badly placed level.
            ASSERT_TRUE(b.m_X - b.m_Radius >= left && b.m_X + b.m_Radius <= right && b.m_Y - b.m_Radius >= top &&
                        b.m_Y + b.m_Radius <= bottom)
                << "blob " << i << " leaves the arena";
        }
        EXPECT_EQ(W().m_PlayerStartMass, W().Blob(0).m_Mass);
        EXPECT_GT(W().m_StartZoom, 0.0f);
        // The automatic zoom is 30 over the player's radius, capped at 1.5.
        EXPECT_LE(W().m_StartZoom, 1.5f);
        float total = 0;
        for (int i = 0; i < W().m_BlobCount; ++i)
            total += W().Blob(i).m_Mass;
        // Float sums depend on the order of adding, and a level can hold 3000 blobs, so the
        // tolerance is relative: a total of 50000 may differ by 5.
        EXPECT_NEAR(W().m_TotalMass, total, total * 1e-4f);
    }
}

TEST_F(LevelGenerationTest, KindsOfBlobs)
{
    const struct {
        int m_Zone, m_Level;
        // Includes the player, which the columns after it leave out. Zone 14 level 1 adds up as 1
        // player + 1 attractor + 3 carriers + 3 targets = 8.
        int m_Blobs;
        int m_Attractors, m_Carriers, m_Repulsors, m_Targets;
        int m_Biophobes, m_Ovaria, m_Nemocytes, m_Feraxes;
        // Only whether there is antimatter, not how much.
        bool m_Antimatter;
    } cases[] = {
        {0, 1, 20, 0, 0, 0, 19, 0, 0, 0, 0, false},
        {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {1, 2, 4, 0, 0, 0, 3, 0, 0, 0, 0, false},
        {2, 1, 720, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {3, 2, 884, 0, 0, 0, 0, 0, 0, 0, 0, true},
        {3, 3, 9, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {5, 1, 700, 0, 0, 0, 0, 0, 0, 0, 0, true},
        {5, 2, 700, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {6, 1, 909, 0, 0, 0, 0, 0, 0, 0, 0, true},
        {8, 5, 700, 0, 0, 0, 0, 0, 0, 0, 0, true},
        {10, 1, 800, 1, 0, 0, 0, 0, 0, 0, 0, false},
        {10, 2, 552, 0, 0, 1, 0, 0, 0, 0, 0, false},
        {11, 2, 600, 0, 0, 3, 0, 0, 0, 0, 0, false},
        {11, 3, 1200, 1, 0, 0, 0, 0, 0, 0, 0, false},
        {12, 3, 10, 1, 0, 0, 0, 0, 0, 0, 0, false},
        {13, 3, 983, 9, 0, 0, 0, 0, 0, 0, 0, false},
        {14, 1, 8, 1, 3, 0, 3, 0, 0, 0, 0, false},
        {14, 2, 100, 1, 4, 0, 0, 0, 0, 0, 0, false},
        {14, 3, 100, 1, 3, 0, 0, 0, 0, 0, 0, false},
        {16, 2, 1044, 11, 0, 0, 0, 0, 0, 0, 0, false},
        {17, 5, 100, 1, 3, 0, 0, 0, 0, 0, 0, false},
        {18, 1, 669, 0, 0, 0, 0, 0, 1, 0, 0, false},
        {18, 2, 720, 0, 0, 0, 0, 1, 0, 0, 0, false},
        {18, 3, 40, 0, 0, 0, 0, 0, 20, 0, 0, false},
        {19, 1, 40, 0, 0, 0, 0, 0, 20, 0, 0, false},
        {19, 2, 827, 0, 0, 0, 0, 0, 0, 1, 0, false},
        {19, 3, 857, 0, 0, 0, 0, 0, 0, 3, 0, false},
        {20, 1, 80, 0, 0, 0, 0, 0, 20, 20, 0, false},
        {20, 2, 40, 0, 0, 0, 0, 0, 0, 20, 0, false},
        {20, 3, 934, 0, 0, 0, 0, 0, 0, 0, 1, false},
        {21, 10, 1140, 0, 0, 0, 0, 0, 0, 0, 11, false},
        {22, 1, 100, 0, 0, 1, 0, 0, 0, 0, 0, false},
        {22, 2, 3000, 1, 0, 0, 0, 0, 0, 0, 0, false},
        {22, 4, 800, 2, 0, 0, 0, 0, 0, 0, 0, false},
        {22, 5, 42, 0, 0, 25, 0, 0, 0, 0, 0, false},
        {22, 7, 80, 0, 0, 0, 0, 0, 0, 19, 1, false},
        {22, 8, 501, 0, 0, 0, 0, 0, 0, 0, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zone " << c.m_Zone << " level " << c.m_Level);
        Load(c.m_Zone, c.m_Level);
        EXPECT_EQ(W().m_BlobCount, c.m_Blobs);
        const Census n = Count(W());
        EXPECT_EQ(n.m_Attractors, c.m_Attractors);
        EXPECT_EQ(n.m_Carriers, c.m_Carriers);
        EXPECT_EQ(n.m_Repulsors, c.m_Repulsors);
        EXPECT_EQ(n.m_Targets, c.m_Targets);
        EXPECT_EQ(n.m_Creatures[kBrainBiophobe], c.m_Biophobes);
        EXPECT_EQ(n.m_Creatures[kBrainOvarium], c.m_Ovaria);
        EXPECT_EQ(n.m_Creatures[kBrainNemocyte], c.m_Nemocytes);
        EXPECT_EQ(n.m_Creatures[kBrainFerax], c.m_Feraxes);
        EXPECT_EQ(n.m_Antimatter > 0, c.m_Antimatter);
        // Tracked: the player, then up to nine special blobs; the rest read the player.
        const int specials = std::min(9, c.m_Attractors + c.m_Carriers + c.m_Repulsors + c.m_Biophobes + c.m_Ovaria +
                                             c.m_Nemocytes + c.m_Feraxes);
        EXPECT_EQ(W().m_TrackedCount, 1 + specials);
        // Walks the whole array, so that entries beyond the tracked count are also checked to hold
        // 0, the player's index.
        for (int k = 0; k < kMaxTracked; ++k) {
            const int id = W().m_TrackedIds[k];
            if (k == 0 || k >= W().m_TrackedCount) {
                EXPECT_EQ(id, 0) << "entry " << k;
            } else {
                const CBlob& b = W().Blob(id);
                EXPECT_TRUE(b.m_IsAttractor || b.m_IsCarrier || b.m_IsRepulsor || b.m_HasBrain) << "entry " << k;
            }
        }
    }
}

TEST_F(LevelGenerationTest, RestartingGivesTheSameBlobsAndVariantsDiffer)
{
    for (const auto& [zone, level] : AllLevels()) {
        if (zone == 0)
            continue; // the menu world is seeded from the clock
        SCOPED_TRACE(testing::Message() << "zone " << zone << " level " << level);
        Load(zone, level);
        // The reference for the steps below, whose order matters: the retry and the fresh start
        // must be compared before a variant seed is set.
        const std::string designed = Snapshot();
        W().RestartLevel(false);
        EXPECT_EQ(Snapshot(), designed) << "a retry";
        W().StartLevel(level);
        W().RestartLevel(true);
        EXPECT_EQ(Snapshot(), designed) << "a fresh start";

        // Never cleared here. The next pass relies on Load dropping it: if it stayed, the next
        // level's designed and variant snapshots would be the same and the inequality below would
        // fail.
        W().m_VariantSeed = 12345;
        W().RestartLevel(false);
        const std::string variant = Snapshot();
        if (zone != 1 || level != 1) { // a lone player has nothing to vary
            EXPECT_NE(variant, designed);
        }
        W().RestartLevel(false);
        EXPECT_EQ(Snapshot(), variant) << "a variant is reproducible";
    }
}

TEST_F(LevelGenerationTest, MenuWorldDriftsEverywhere)
{
    Load(0, 1);
    EXPECT_EQ(W().m_LevelSeed, 4242);
    for (int i = 1; i < W().m_BlobCount; ++i) {
        const CBlob& b = W().Blob(i);
        EXPECT_TRUE(b.m_IsTarget);
        // Compares squares to avoid a root: 0.03 x 1600 = 48, so every target moves at about 6.9
        // or faster.
        EXPECT_GE(b.m_VX * b.m_VX + b.m_VY * b.m_VY, 0.03f * 40 * 40);
        // The masses lie in a half-open range, from 10 up to but not including 140 reference
        // masses; the player's 500 is well above it.
        EXPECT_GE(b.m_Mass, 10 * W().m_CollapseMassRef);
        EXPECT_LT(b.m_Mass, 140 * W().m_CollapseMassRef);
    }
    EXPECT_FLOAT_EQ(W().Blob(0).m_Mass, 500 * W().m_CollapseMassRef);
    EXPECT_EQ(W().m_CollisionParticles, nullptr);
}

TEST_F(LevelGenerationTest, PlayersStart)
{
    Load(1, 1);
    EXPECT_FLOAT_EQ(W().Blob(0).m_X, 0.3333f * -1920);
    EXPECT_FLOAT_EQ(W().Blob(0).m_Radius, 0.7f * 300);
    EXPECT_EQ(W().Blob(0).m_SeedCount, 10);

    Load(2, 1);
    EXPECT_FLOAT_EQ(W().Blob(0).m_Radius, 25.0f);
    // 30 / 25 = 1.2, still under the cap of 1.5.
    EXPECT_FLOAT_EQ(W().m_StartZoom, 30.0f / 25.0f);

    Load(11, 2);
    EXPECT_FLOAT_EQ(W().m_StartZoom, 0.25f) << "min(30 / 30, 1.5), quartered";

    Load(7, 3);
    // About 3.06: the radius shrinks by a factor of 0.83 fifteen times from 50.
    EXPECT_FLOAT_EQ(W().Blob(0).m_Radius, 50 * std::pow(0.83f, 15.0f));

    // On its orbit around the central attractor.
    Load(10, 1);
    // These references point into the world's blobs, so they are used only until the next Load
    // fills it anew.
    const CBlob& p = W().Blob(0);
    const CBlob& sun = W().Blob(1);
    EXPECT_FLOAT_EQ(p.m_X, 960);
    EXPECT_FLOAT_EQ(p.m_Y, 720);
    EXPECT_TRUE(sun.m_IsAttractor && sun.m_IsFrozen);
    EXPECT_FLOAT_EQ(sun.m_Mass, 100 * W().m_CollapseMassRef);
    // Circular orbit speed under inverse-square gravity, sqrt(G m / r), with G = 70. The distance
    // is hypot(960, 720) = 1200.
    EXPECT_NEAR(std::hypot(p.m_VX, p.m_VY), std::sqrt(70 * sun.m_Mass / 1200), 1e-2f);
    // The attractor sits at the origin, so the position is also the radius vector; a dot product
    // near zero means the velocity is at right angles to it.
    EXPECT_NEAR(p.m_X * p.m_VX + p.m_Y * p.m_VY, 0.0f, 1.0f) << "tangential";

    Load(22, 3);
    EXPECT_FLOAT_EQ(W().Blob(0).m_X, -10 * W().Blob(0).m_Radius);
    Load(22, 6);
    EXPECT_TRUE(W().Blob(0).m_IsAttractor && W().Blob(0).m_IsFrozen);
    EXPECT_FLOAT_EQ(W().Blob(0).m_Radius, 100);
}

TEST_F(LevelGenerationTest, TargetsRideNextToTheirCarriers)
{
    Load(14, 1);
    ASSERT_EQ(W().m_BlobCount, 8);
    const struct {
        int m_Target, m_Carrier;
        float m_Radii;
    } cases[] = {{5, 4, 2.7f}, {6, 2, 1.9f}, {7, 3, 2.3f}};
    for (const auto& c : cases) {
        const CBlob& t = W().Blob(c.m_Target);
        const CBlob& carrier = W().Blob(c.m_Carrier);
        EXPECT_TRUE(t.m_IsTarget);
        EXPECT_TRUE(carrier.m_IsCarrier);
        // Dividing by the carrier's radius makes the distance independent of its size: target 5
        // sits 2.7 radii of carrier 4 to its right, at the same height.
        EXPECT_NEAR((t.m_X - carrier.m_X) / carrier.m_Radius, c.m_Radii, 1e-4f) << "target " << c.m_Target;
        EXPECT_EQ(t.m_Y, carrier.m_Y);
        EXPECT_FLOAT_EQ(t.m_Mass, 0.6f * W().Blob(0).m_Mass);
    }
    // The player starts beside carrier 2 and circles it.
    const CBlob& p = W().Blob(0);
    const CBlob& c2 = W().Blob(2);
    // On the left of the carrier, the side opposite its target, which rides 1.9 radii to the
    // right.
    EXPECT_FLOAT_EQ(p.m_X, c2.m_X - 2.5f * c2.m_Radius);
    EXPECT_FLOAT_EQ(p.m_Y, c2.m_Y);
}

TEST_F(LevelGenerationTest, RepulsorGridHasItsCentre)
{
    Load(22, 5);
    ASSERT_EQ(W().m_BlobCount, 42);
    // Blobs 1 to 25 are the repulsors, so number 13 is the middle one and must land on the origin.
    EXPECT_TRUE(W().Blob(13).m_IsRepulsor);
    EXPECT_NEAR(W().Blob(13).m_X, 0.0f, 1e-3f);
    EXPECT_NEAR(W().Blob(13).m_Y, 0.0f, 1e-3f);
    // The last blob is the 16th after the repulsors, and its mass is 0.2 x 16 = 3.2 times the
    // player's.
    EXPECT_FLOAT_EQ(W().Blob(41).m_Mass, 0.2f * 16 * W().Blob(0).m_Mass);
    EXPECT_EQ(W().m_TrackedCount, kMaxTracked);
}

TEST_F(LevelGenerationTest, EachPlanetHasARingOfItsOwn)
{
    Load(12, 3);
    ASSERT_EQ(W().m_BlobCount, 10);
    const float r1 = W().Blob(1).m_Radius, R = g_ArenaBottom;
    std::set<int> rings;
    for (int i = 2; i < 10; ++i) {
        const CBlob& b = W().Blob(i);
        // Turns a distance from the origin back into a ring number: 0 is the edge of the central
        // attractor and 8 is nine tenths of the arena's radius. A blob halfway between the two
        // gives 4.
        const float ring = (std::hypot(b.m_X, b.m_Y) - r1) / (0.9f * R - r1) * 8.0f;
        EXPECT_NEAR(ring, std::round(ring), 1e-3f);
        EXPECT_EQ(static_cast<int>(std::round(ring)), W().m_OrbitOrder[i]);
        rings.insert(static_cast<int>(std::round(ring)));
        // Each planet weighs 1.4 times the one before: 0.7 of the player's mass for blob 2, 0.98
        // for blob 3 and about 7.4 for blob 9.
        EXPECT_FLOAT_EQ(b.m_Mass, 0.7f * W().Blob(0).m_Mass * std::pow(1.4f, static_cast<float>(i - 2)));
    }
    // Eight different numbers for eight planets, so no two share a ring.
    EXPECT_EQ(rings.size(), 8u);
}

TEST_F(LevelGenerationTest, ARejectedBlobShiftsTheLaterMasses)
{
    for (const auto& [zone, level] : {std::pair{3, 4}, {5, 1}, {5, 2}, {8, 3}}) {
        Load(zone, level);
        // Generates blob i again over the one in the loaded world. The second number is the
        // attempt, which runs ahead of the index once a blob has been rejected: 40, 41 stands for
        // one rejection before blob 40.
        auto massOf = [&](int i, int attempt) {
            GenerateBlob(W(), i, attempt);
            return W().Blob(i).m_Mass;
        };
        EXPECT_EQ(massOf(3, 3), massOf(3, 9)) << "the first blobs do not depend on the attempt";
        EXPECT_GT(massOf(40, 40), massOf(40, 41)) << "zone " << zone << " level " << level;
    }
}

TEST_F(LevelGenerationTest, MirroredBattle)
{
    Load(22, 8);
    int feraxes = 0;
    for (int i = 1; i < W().m_BlobCount; ++i) {
        const CBlob& b = W().Blob(i);
        if (b.m_HasBrain) {
            ++feraxes;
            continue;
        }
        // Every plain blob is followed by its three mirror images.
        if (i >= 5 && (i - 5) % 4 == 0) {
            ASSERT_LT(i + 3, W().m_BlobCount);
            EXPECT_EQ(W().Blob(i + 1).m_X, -b.m_X);
            EXPECT_EQ(W().Blob(i + 2).m_Y, -b.m_Y);
            EXPECT_EQ(W().Blob(i + 3).m_VX, -b.m_VX);
            EXPECT_EQ(W().Blob(i + 3).m_VY, -b.m_VY);
            // A blob reaching over the line x = 0 would overlap its own mirror image.
            EXPECT_GE(std::fabs(b.m_X), b.m_Radius);
        }
    }
    EXPECT_EQ(feraxes, 4);
}

TEST_F(LevelGenerationTest, RingAndOrbitHelpers)
{
    // A fixed seed, so that the 2000 draws are the same on every run. The factors 0.9999 and
    // 1.0001 leave room for float rounding at the ring's edges.
    SeedRandom(7);
    for (int k = 0; k < 2000; ++k) {
        float x = 0, y = 0;
        RandomPointInRing(30, 80, x, y);
        const float d = std::hypot(x, y);
        ASSERT_GE(d, 30.0f * 0.9999f);
        ASSERT_LE(d, 80.0f * 1.0001f);
    }
    float x = 0, y = 0;
    RandomPointInRing(80, 30, x, y); // the wrong way round still ends
    EXPECT_LE(std::hypot(x, y), 80.0f * 1.0001f);

    CBlob body, blob;
    body.m_X = 10;
    body.m_Y = 20;
    body.m_VX = 1;
    body.m_VY = 2;
    blob.m_X = 110;
    blob.m_Y = 20;
    // The blob is 100 to the right of the body, so the speed is sqrt(10000 / 100) = 10. The flag
    // turns the direction round: 2 + 10 = 12 without it, 2 - 10 = -8 with it.
    SetOrbitVelocity(blob, body, false, 10000);
    EXPECT_FLOAT_EQ(blob.m_VX, 1);
    EXPECT_FLOAT_EQ(blob.m_VY, 12) << "speed 10, a quarter turn counter-clockwise, plus the body's";
    SetOrbitVelocity(blob, body, true, 10000);
    EXPECT_FLOAT_EQ(blob.m_VX, 1);
    EXPECT_FLOAT_EQ(blob.m_VY, -8);
}

TEST_F(LevelGenerationTest, LevelsPlayOutHeadless)
{
    // A few seconds of every kind of level: nothing becomes NaN, the world stays consistent.
    for (const auto& [zone, level] :
         {std::pair{0, 1}, {1, 1}, {3, 2}, {5, 1}, {10, 1}, {11, 2}, {13, 1}, {14, 1}, {17, 1}, {19, 1}, {20, 1},
          {21, 3}, {22, 1}, {22, 3}, {22, 5}, {22, 6}, {22, 8}}) {
        SCOPED_TRACE(testing::Message() << "zone " << zone << " level " << level);
        Load(zone, level);
        // Set by hand, since no introduction is played here to let the level run. Sixty steps of
        // 1/30 make two seconds.
        W().m_SimSpeed = 1.0f;
        for (int k = 0; k < 60; ++k)
            W().Step(1.0f / 30, true);
        EXPECT_EQ(CheckWorld(W()), "");
    }
}

} // namespace
