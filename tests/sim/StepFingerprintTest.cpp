// Fingerprints of whole runs of the world step (Fingerprint.h). The step is tuned for speed
// with its results kept to the bit; these values are what it gave before any such tuning. A change that alters the physics on purpose updates them (the failure
// message shows the new value); a speed-up never should.

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

#include "Fingerprint.h"
#include "SimTestSupport.h"
#include "sim/BlobBrain.h"
#include "sim/VectorLanes.h"

namespace {

using sim_test::CFingerprintRun;

void RectangleArena(CDavodavuva& w, float halfW, float halfH)
{
    g_ArenaShape = kArenaRectangle;
    g_ArenaLeft = -halfW, g_ArenaRight = halfW, g_ArenaTop = -halfH, g_ArenaBottom = halfH;
    w.ClearGeometry();
    w.BuildArenaWalls(false);
}

// A full dish in a walled arena, one blob per grid cell with random speeds, the first
// `attractors` blobs attractors (a lone one frozen at the centre).
uint64_t Dish(int attractors, float exponent, float rMin, float rMax, int count, int steps)
{
    CFingerprintRun run;
    CDavodavuva& w = run.W();
    SeedRandom(4242);
    w.m_Zone = 2;
    w.m_GravityExponent = exponent;
    RectangleArena(w, 640, 480);
    CBlob& player = *w.AddBlob();
    player.SetRadius(8, 2);
    const int columns = 60, rows = (count + columns - 1) / columns;
    const float cellW = 1260.0f / columns, cellH = 940.0f / static_cast<float>(rows);
    for (int i = 1; i < count; ++i) {
        CBlob& b = *w.AddBlob();
        b.m_IsAttractor = i <= attractors;
        if (b.m_IsAttractor && attractors == 1) {
            b.m_IsFrozen = true;
            b.SetRadius(6, w.m_AttractorRadiusExponent);
            continue;
        }
        const float r = RandomFloat(rMin, rMax);
        b.SetRadius(r, w.ExponentFor(b));
        const int cx = i % columns, cy = i / columns;
        const float slackX = std::max(0.0f, 0.5f * cellW - r), slackY = std::max(0.0f, 0.5f * cellH - r);
        b.m_X = -630.0f + (static_cast<float>(cx) + 0.5f) * cellW + RandomFloat(-1.0f, 1.0f) * slackX;
        b.m_Y = -470.0f + (static_cast<float>(cy) + 0.5f) * cellH + RandomFloat(-1.0f, 1.0f) * slackY;
        b.m_VX = RandomFloat(-40, 40);
        b.m_VY = RandomFloat(-40, 40);
    }
    w.RebuildList();
    for (int k = 0; k < steps; ++k)
        run.Step(k, 3);
    return run.Value();
}

enum class EArena { Closed, Stream, Circle, Open };

// Every blob kind, creatures with brains, seeds, antimatter, tracked blobs; the arena changes
// every `steps` steps while the player, random blobs and the creatures shoot. Without
// `pulling`, no blob pulls, pushes or thinks: the step then has no force pass of its own.
uint64_t Zoo(uint32_t seed, int steps, bool aimed, bool pulling = true)
{
    tarvo_test::CScopedLogCapture log;
    CFingerprintRun run;
    CDavodavuva& w = run.W();
    SeedRandom(seed);
    w.m_Zone = 5;
    w.m_SpawnSize = 30;
    w.m_GravityConstant = 20;
    w.m_AimedEjection = aimed;
    w.m_AttractorAbsorbSound = aimed;
    g_ArenaShape = kArenaRectangle;
    g_ArenaLeft = -800, g_ArenaRight = 800, g_ArenaTop = -600, g_ArenaBottom = 600;
    CBlob& player = *w.AddBlob();
    player.SetRadius(20, 2);
    player.m_SeedCount = 40;
    for (int i = 1; i < 2600; ++i) {
        CBlob& b = *w.AddBlob();
        const float kind = Random01();
        b.m_IsAttractor = pulling && kind < 0.01f;
        b.m_IsRepulsor = pulling && kind >= 0.01f && kind < 0.02f;
        b.m_IsCarrier = pulling && kind >= 0.02f && kind < 0.025f;
        b.m_IsAntimatter = kind >= 0.025f && kind < 0.09f;
        b.m_IsSeed = kind >= 0.09f && kind < 0.12f;
        b.m_IsTarget = kind >= 0.12f && kind < 0.15f;
        b.m_IsFrozen = kind >= 0.15f && kind < 0.16f;
        b.m_HalfForceOnce = kind >= 0.16f && kind < 0.17f;
        if (pulling && kind >= 0.17f && kind < 0.19f) {
            b.m_HasBrain = true;
            b.m_Brain = new CBlobBrain(1 + RandomInt(0, 3));
        }
        if (Random01() < 0.05f)
            b.m_SeedCount = RandomInt(1, 3);
        const float r = b.IsGravityBody() ? RandomFloat(10, 20) : RandomPowerLaw(1.0f, 9.0f, -2.0f);
        b.SetRadius(r, w.ExponentFor(b));
        const float dist = RandomPowerLaw(1.0f, 560.0f, 1.0f), angle = RandomFloat(0.0f, 6.28318f);
        b.m_X = dist * std::cos(angle);
        b.m_Y = dist * std::sin(angle);
        b.m_VX = RandomFloat(-30, 30);
        b.m_VY = RandomFloat(-30, 30);
    }
    w.RebuildList();
    w.m_TrackedCount = 4;
    w.m_TrackedIds[1] = 3;
    w.m_TrackedIds[2] = 200;
    w.m_TrackedIds[3] = 2599;

    for (EArena arena : {EArena::Closed, EArena::Stream, EArena::Circle, EArena::Open}) {
        w.ClearGeometry();
        w.m_SpawnerEnabled = false;
        g_ArenaShape = kArenaRectangle;
        g_ArenaLeft = -800, g_ArenaRight = 800, g_ArenaTop = -600, g_ArenaBottom = 600;
        switch (arena) {
        case EArena::Closed:
            w.BuildArenaWalls(false);
            break;
        case EArena::Stream:
            w.AddGeometry(std::make_unique<LineSegment>(800, -600, 800, 600, true));
            w.AddGeometry(std::make_unique<LineSegment>(800, 600, -800, 600));
            w.AddGeometry(std::make_unique<LineSegment>(-800, 600, -800, -600));
            w.AddGeometry(std::make_unique<LineSegment>(-800, -600, 800, -600));
            w.m_SpawnerEnabled = true;
            break;
        case EArena::Circle:
            g_ArenaShape = kArenaCircle;
            w.BuildArenaWalls(true);
            break;
        case EArena::Open:
            g_ArenaShape = kArenaOpen;
            break;
        }
        for (int k = 0; k < steps; ++k) {
            if (k % 20 == 0 && !w.m_PlayerDead)
                w.PlayerFire(RandomFloat(-800, 800), RandomFloat(-600, 600), RandomInt(0, 3) == 0);
            if (k % 3 == 0 && w.m_BlobCount > 1)
                w.Eject(RandomInt(1, w.m_BlobCount - 1), RandomFloat(-1, 1), RandomFloat(-1, 1),
                        RandomFloat(0.0f, 0.1f), false);
            if (k % 37 == 0)
                w.m_TargetTimeDilation = RandomFloat(0.3f, 4.0f);
            run.Step(k, 4);
        }
    }
    return run.Value();
}

// The menu world: blobs only drift and bounce.
uint64_t MenuDrift()
{
    CFingerprintRun run;
    CDavodavuva& w = run.W();
    SeedRandom(5);
    w.m_Zone = 0;
    w.m_CollisionParticles = nullptr;
    w.m_EjectParticles = nullptr;
    RectangleArena(w, 300, 200);
    for (int i = 0; i < 400; ++i) {
        CBlob& b = *w.AddBlob();
        b.SetRadius(RandomFloat(1, 8), 2);
        b.m_X = RandomFloat(-300, 300);
        b.m_Y = RandomFloat(-200, 200);
        b.m_VX = RandomFloat(-100, 100);
        b.m_VY = RandomFloat(-100, 100);
    }
    w.RebuildList();
    for (int k = 0; k < 120; ++k)
        run.Step(k, 1);
    return run.Value();
}

struct FingerprintCase {
    const char* m_Name;
    uint64_t (*m_Run)();
    uint64_t m_Expected;
};

const FingerprintCase kCases[] = {
    {"plain dish", [] { return Dish(0, 2.0f, 2.0f, 6.0f, kMaxBlobs, 150); }, 0x100d4fb1981bd8d6ull},
    {"crowded dish of larger blobs", [] { return Dish(0, 2.0f, 3.0f, 14.0f, kMaxBlobs, 90); }, 0xa7683f71c17e450ull},
    {"frozen attractor", [] { return Dish(1, 2.0f, 2.0f, 6.0f, kMaxBlobs, 150); }, 0x7bce9b6bf8942e1aull},
    {"200 attractors", [] { return Dish(200, 2.0f, 2.0f, 6.0f, kMaxBlobs, 40); }, 0xc965deba41bad1d6ull},
    {"attractors, general exponent", [] { return Dish(40, 2.01f, 2.0f, 6.0f, 900, 60); }, 0x6bc71545b36ba09full},
    {"zoo", [] { return Zoo(31, 110, false); }, 0x758149732b372f20ull},
    {"zoo, aimed shots", [] { return Zoo(32, 80, true); }, 0x16caf63859c36d4ull},
    {"zoo that neither pulls nor thinks", [] { return Zoo(33, 110, false, false); }, 0x208a00d01920561cull},
    {"menu drift", MenuDrift, 0xe564238b1be06444ull},
};

TEST(StepFingerprint, RunsGiveTheRecordedResults)
{
    for (const FingerprintCase& c : kCases) {
        const uint64_t value = c.m_Run();
        EXPECT_EQ(value, c.m_Expected) << c.m_Name << ": 0x" << std::hex << value;
    }
}

// The narrower vector forms (what a processor without the widest lanes runs) give the same
// bits: the crowded dishes for the sweep and the sort, the many attractors for gravity, the
// zoo without forces for the census pass that resets them.
TEST(StepFingerprint, NarrowerVectorLanesGiveTheSameResults)
{
    struct CRestoreLanes {
        ~CRestoreLanes() { CapVectorLanes(EVectorLanes::Sixteen); }
    } restore;
    for (EVectorLanes lanes : {EVectorLanes::Eight, EVectorLanes::Four}) {
        CapVectorLanes(lanes);
        for (int k : {0, 1, 3, 5, 7}) {
            const FingerprintCase& c = kCases[k];
            const uint64_t value = c.m_Run();
            EXPECT_EQ(value, c.m_Expected) << c.m_Name << " with " << static_cast<int>(lanes) << " lanes: 0x"
                                           << std::hex << value;
        }
    }
}

} // namespace
