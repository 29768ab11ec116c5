// Fingerprints of whole runs of the world step: every blob record after every few steps, the
// census, the player's bookkeeping, every sound event, spark chord and ejection puff, hashed.
// The step is tuned for speed with its results kept to the bit; these values are what it gave
// before any such tuning. A change that alters the physics on purpose updates them (the failure
// message shows the new value); a speed-up never should.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "sim/BlobBrain.h"
#include "sim/VectorLanes.h"

namespace {

using sim_test::DumpBlobs;

class CHash {
public:
    void Bytes(const void* data, size_t n)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t k = 0; k < n; ++k) {
            m_Value ^= p[k];
            m_Value *= 0x100000001b3ull;
        }
    }
    template <class T>
    void Put(const T& value)
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        Bytes(bytes, sizeof(T));
    }
    void Text(const std::string& s) { Bytes(s.data(), s.size()); }
    uint64_t Value() const { return m_Value; }

private:
    uint64_t m_Value = 0xcbf29ce484222325ull;
};

// Every burst goes straight into the hash, in the order the world writes them.
class CHashingSparks : public ICollisionSparks {
public:
    explicit CHashingSparks(CHash& hash) : m_Hash(hash) {}
    void EmitChord(const SparkChord& c) override
    {
        const float f[] = {c.m_CX,         c.m_CY,       c.m_UX,        c.m_UY,
                           c.m_VX,         c.m_VY,       c.m_HalfLength, c.m_Spacing,
                           c.m_Intensity, c.m_StepsPerSecond};
        m_Hash.Put(f);
        m_Hash.Put(c.m_Doubled);
    }
    void EmitMark(float x, float y) override
    {
        m_Hash.Put(x);
        m_Hash.Put(y);
    }
    CHash& m_Hash;
};

class CHashingPuffs : public IEjectPuffs {
public:
    explicit CHashingPuffs(CHash& hash) : m_Hash(hash) {}
    void EmitPuff(const EjectPuff& p) override
    {
        const float f[] = {p.m_X, p.m_Y, p.m_ApexVX, p.m_ApexVY, p.m_AxisX, p.m_AxisY, p.m_ConeRadius, p.m_Size};
        m_Hash.Put(f);
    }
    CHash& m_Hash;
};

class CHashingStats : public IWorldStats {
public:
    explicit CHashingStats(CHash& hash) : m_Hash(hash) {}
    void CountDeath(int32_t, int32_t, EDeathCause cause) override { m_Hash.Put(static_cast<int>(cause) + 100); }
    void Save() override { m_Hash.Put(-7); }
    CHash& m_Hash;
};

// One world with every hook writing into the hash.
class CFingerprintRun {
public:
    CFingerprintRun() : m_Sparks(m_Hash), m_Puffs(m_Hash), m_Stats(m_Hash)
    {
        ResetSimGlobals();
        m_World = std::make_unique<CDavodavuva>();
        CDavodavuva& w = *m_World;
        w.SetClock(&m_Clock);
        w.SetStats(&m_Stats);
        w.m_EventCallback = [this](int e, float a, float b) {
            m_Hash.Put(e);
            m_Hash.Put(a);
            m_Hash.Put(b);
        };
        w.m_CollisionParticles = &m_Sparks;
        w.m_EjectParticles = &m_Puffs;
    }
    ~CFingerprintRun() { ResetSimGlobals(); }

    CDavodavuva& W() { return *m_World; }

    void Step(int k, int dumpEvery)
    {
        CDavodavuva& w = W();
        w.Step(1.0f / 60.0f, true);
        m_Clock.Advance(16);
        const WorldCensus& c = w.Census();
        const float f[] = {w.m_TotalMass,         w.m_TargetMass,         w.m_PlayerMassLost,
                           w.m_PlayerMassGained,  w.m_PlayerShrink,       w.m_PlayerShrinkSmoothed,
                           w.m_EjectFraction,     w.m_SpawnAccumulator,   w.m_TimeDilation,
                           w.m_DisplayedPlayerMass, c.m_SmallestMass,     c.m_SmallerMassSum,
                           c.m_NextBiggerMass,    c.m_BiggestOtherMass,   c.m_AntimatterMass,
                           c.m_BiggestSpecialMass, g_SimClock};
        m_Hash.Put(f);
        const int32_t n[] = {w.m_BlobCount, w.m_GoalObjectsLeft, w.m_PlayerDead, w.m_Finished, w.m_Won};
        m_Hash.Put(n);
        m_Hash.Put(w.m_TrackedIds);
        if (k % dumpEvery == 0)
            m_Hash.Text(DumpBlobs(w));
    }

    std::unique_ptr<CDavodavuva> m_World;
    CManualClock m_Clock{5000};
    CHash m_Hash;
    CHashingSparks m_Sparks;
    CHashingPuffs m_Puffs;
    CHashingStats m_Stats;
};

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
    return run.m_Hash.Value();
}

enum class EArena { Closed, Stream, Circle, Open };

// Every blob kind, creatures with brains, seeds, antimatter, tracked blobs; the arena changes
// every `steps` steps while the player, random blobs and the creatures shoot.
uint64_t Zoo(uint32_t seed, int steps, bool aimed)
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
        b.m_IsAttractor = kind < 0.01f;
        b.m_IsRepulsor = kind >= 0.01f && kind < 0.02f;
        b.m_IsCarrier = kind >= 0.02f && kind < 0.025f;
        b.m_IsAntimatter = kind >= 0.025f && kind < 0.09f;
        b.m_IsSeed = kind >= 0.09f && kind < 0.12f;
        b.m_IsTarget = kind >= 0.12f && kind < 0.15f;
        b.m_IsFrozen = kind >= 0.15f && kind < 0.16f;
        b.m_HalfForceOnce = kind >= 0.16f && kind < 0.17f;
        if (kind >= 0.17f && kind < 0.19f) {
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
    return run.m_Hash.Value();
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
    return run.m_Hash.Value();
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
// bits: the crowded dishes for the sweep and the sort, the many attractors for gravity.
TEST(StepFingerprint, NarrowerVectorLanesGiveTheSameResults)
{
    struct CRestoreLanes {
        ~CRestoreLanes() { CapVectorLanes(EVectorLanes::Sixteen); }
    } restore;
    for (EVectorLanes lanes : {EVectorLanes::Eight, EVectorLanes::Four}) {
        CapVectorLanes(lanes);
        for (int k : {0, 1, 3, 5}) {
            const FingerprintCase& c = kCases[k];
            const uint64_t value = c.m_Run();
            EXPECT_EQ(value, c.m_Expected) << c.m_Name << " with " << static_cast<int>(lanes) << " lanes: 0x"
                                           << std::hex << value;
        }
    }
}

} // namespace
