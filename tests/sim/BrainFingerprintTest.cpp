// Fingerprints of dishes where many creatures think: every blob record and, after every step,
// every creature's own state (what it fears, expects to meet and hunts, its look, spin and
// schedule). The brains are tuned for speed with their decisions kept to the bit; these values
// are what they gave before any such tuning.

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

#include "Fingerprint.h"
#include "SimTestSupport.h"
#include "sim/BlobBrain.h"
#include "sim/VectorLanes.h"

namespace {

using sim_test::CFingerprintRun;

enum class EDishArena { Rectangle, Circle };

struct CreatureDish {
    const char* m_Name;
    EDishArena m_Arena;
    float m_Half; // half-width of the rectangle, radius of the circle
    int m_Blobs;
    int m_Feraxes; // the other three kinds come `m_Others` each
    int m_Others;
    int m_Steps;
    uint32_t m_Seed;
    uint64_t m_Expected;
};

// A dish like the endless creature levels: feraxes of nine tenths of the player's mass among
// blobs from a thousandth of it to a few times it, a few creatures of every other kind, and a
// player that shoots now and then.
uint64_t RunDish(const CreatureDish& dish)
{
    CFingerprintRun run;
    CDavodavuva& w = run.W();
    SeedRandom(dish.m_Seed);
    w.m_Zone = 21;
    w.m_GoalFlags = kGoalMajority | kGoalSpecials;
    w.ClearGeometry();
    const float half = dish.m_Half;
    if (dish.m_Arena == EDishArena::Circle) {
        g_ArenaShape = kArenaCircle;
        g_ArenaLeft = g_ArenaTop = -half;
        g_ArenaRight = g_ArenaBottom = half;
        g_ArenaArea = 3.14159f * half * half;
        w.BuildArenaWalls(true);
    } else {
        g_ArenaShape = kArenaRectangle;
        g_ArenaLeft = -half, g_ArenaRight = half;
        g_ArenaTop = -0.75f * half, g_ArenaBottom = 0.75f * half;
        g_ArenaArea = 1.5f * half * half;
        w.BuildArenaWalls(false);
    }
    CBlob& player = *w.AddBlob();
    player.SetRadius(30.0f, 2.0f);
    const float P = player.m_Mass, M = MassForRadius(50.0f, 2.0f);
    const int others = 3 * dish.m_Others;
    for (int i = 1; i < dish.m_Blobs; ++i) {
        CBlob& b = *w.AddBlob();
        const float dist = (dish.m_Arena == EDishArena::Circle ? 0.9f : 0.7f) * half * std::sqrt(Random01());
        const float angle = RandomFloat(0.0f, 6.28318f);
        b.m_X = dist * std::cos(angle);
        b.m_Y = dist * std::sin(angle);
        b.m_VX = RandomFloat(-40.0f, 40.0f);
        b.m_VY = RandomFloat(-40.0f, 40.0f);
        int type = 0;
        float mass = RandomPowerLaw(0.001f * P, M, -1.0f);
        if (i <= dish.m_Feraxes) {
            type = kBrainFerax;
            mass = 0.9f * P;
        } else if (i <= dish.m_Feraxes + others) {
            type = kBrainBiophobe + (i - dish.m_Feraxes - 1) % 3;
            mass = RandomFloat(0.3f, 2.5f) * P;
        }
        b.SetMass(mass, 2.0f);
        if (type) {
            b.m_HasBrain = true;
            b.m_Brain = new CBlobBrain(type);
        }
    }
    w.RebuildList();
    for (int k = 0; k < dish.m_Steps; ++k) {
        if (k % 30 == 0 && !w.m_PlayerDead) {
            const float angle = 0.7f * static_cast<float>(k);
            w.PlayerFire(w.Player().m_X + 300.0f * std::cos(angle), w.Player().m_Y + 300.0f * std::sin(angle), false);
        }
        run.Step(k, 10);
        sim_test::HashBrains(run.m_Hash, w, false);
    }
    return run.Value();
}

const CreatureDish kDishes[] = {
    {"feraxes in a wide dish", EDishArena::Rectangle, 3200.0f, 1500, 40, 4, 240, 77, 0xdc0aab24e15eb2c2ull},
    {"creatures in a round dish", EDishArena::Circle, 1400.0f, 500, 16, 4, 240, 78, 0x83a00ca5a03489dcull},
};

// At every width of the vector lanes, so that a processor without the widest gives the same.
TEST(BrainFingerprint, CreatureDishesDecideAsRecorded)
{
    struct CRestoreLanes {
        ~CRestoreLanes() { CapVectorLanes(EVectorLanes::Sixteen); }
    } restore;
    for (EVectorLanes lanes : {EVectorLanes::Sixteen, EVectorLanes::Eight, EVectorLanes::Four}) {
        CapVectorLanes(lanes);
        for (const CreatureDish& dish : kDishes) {
            const uint64_t value = RunDish(dish);
            EXPECT_EQ(value, dish.m_Expected)
                << dish.m_Name << " with " << static_cast<int>(lanes) << " lanes: 0x" << std::hex << value;
        }
    }
}

} // namespace
