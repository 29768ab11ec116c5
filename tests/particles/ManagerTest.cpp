// The manager that owns the level's systems, and the world's particles built on it.

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "particles/AtomicParticleSystem.h"
#include "particles/BlobTrail.h"
#include "particles/EffectSystems.h"
#include "particles/NoiseParticleSystem.h"
#include "particles/VolvoxParticleSystem.h"
#include "particles/WorldParticles.h"
#include "sim/Blob.h"
#include "sim/BlobBrain.h"

namespace {

// Counts its updates into a shared log.
class CCountingSystem : public CParticleSystemBase {
public:
    // The log is held by reference and shared by several systems, so it must outlive the manager
    // that owns them; the tests declare it first.
    CCountingSystem(std::vector<int>& log, int id, EParticleRenderer kind = EParticleRenderer::Collision)
        : m_Log(log), m_Id(id), m_Kind(kind)
    {
    }
    EParticleRenderer RendererKind() const override { return m_Kind; }
    // Writing the id records both that a system was updated and its place in the order.
    void Update(float, float) override { m_Log.push_back(m_Id); }
    std::vector<int>& m_Log;
    int m_Id;
    EParticleRenderer m_Kind;
};

class CRecordingRenderer : public CParticleSystemRenderer {
public:
    // Keeps bare pointers without owning the systems, so they can be compared with GetAt while the
    // manager still holds them.
    void Draw(CParticleSystemBase& system, float alpha) override
    {
        m_Drawn.push_back(&system);
        m_Alpha = alpha;
    }
    std::vector<CParticleSystemBase*> m_Drawn;
    float m_Alpha = 0.0f;
};

// Installs a renderer for one entry of the table for the test's length.
class CScopedRenderer {
public:
    CScopedRenderer(EParticleRenderer which, CParticleSystemRenderer* renderer) : m_Which(which)
    {
        SetParticleRenderer(which, renderer);
    }
    // The table is not part of the test's own objects, so an entry left behind would point at a
    // destroyed renderer. The destructor also runs when a failed ASSERT returns early. It puts
    // back null, not an earlier entry, so one entry should have one such guard at a time.
    ~CScopedRenderer() { SetParticleRenderer(m_Which, nullptr); }

private:
    EParticleRenderer m_Which;
};

TEST(ParticleManager, SlotsAreReusedAndClearedSlotsStay)
{
    std::vector<int> log;
    CParticleSystemManager manager;
    EXPECT_EQ(manager.Add(std::make_unique<CCountingSystem>(log, 0)), 0);
    EXPECT_EQ(manager.Add(std::make_unique<CCountingSystem>(log, 1)), 1);
    // A null system takes no slot, so the added count stays at 2.
    EXPECT_EQ(manager.Add(nullptr), -1);
    EXPECT_EQ(manager.m_AddedCount, 2);
    EXPECT_EQ(manager.GetAt(2), nullptr);
    EXPECT_EQ(manager.GetAt(-1), nullptr);
    // Clearing drops the systems but keeps their slots, so the slot count stays at 2 while the
    // added count returns to 0. Later additions fill those slots from the front and extend the
    // list when none is free.
    manager.Clear();
    EXPECT_EQ(manager.m_AddedCount, 0);
    EXPECT_EQ(manager.GetSlotCount(), 2);
    EXPECT_EQ(manager.GetAt(0), nullptr);
    EXPECT_EQ(manager.Add(std::make_unique<CCountingSystem>(log, 2)), 0) << "Add after Clear reuses slot 0";
    EXPECT_EQ(manager.Add(std::make_unique<CCountingSystem>(log, 3)), 1);
    EXPECT_EQ(manager.Add(std::make_unique<CCountingSystem>(log, 4)), 2);
}

TEST(ParticleManager, UpdatesAndDrawsLiveSystemsInSlotOrderSkippingEmptySlots)
{
    std::vector<int> log;
    CParticleSystemManager manager;
    for (int id = 0; id < 6; ++id)
        manager.Add(std::make_unique<CCountingSystem>(log, id));
    manager.Clear(); // six empty slots
    for (int id = 0; id < 4; ++id) {
        const auto kind = id == 3 ? EParticleRenderer::Noise : EParticleRenderer::Collision;
        manager.Add(std::make_unique<CCountingSystem>(log, id, kind));
    }
    // Slot 2 holds a system that is no longer alive, and slots 4 and 5 are still empty from the
    // clear. The update must pass over both sorts, which leaves 0, 1 and 3.
    manager.GetAt(2)->m_Alive = false;
    manager.Update(0.1f, 1.0f);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 3}));

    CRecordingRenderer sparks;
    {
        // The guard fills the collision entry for this block. System 3 asks for the noise
        // renderer, whose entry is null, and system 2 is dead, so two systems are drawn.
        CScopedRenderer installed(EParticleRenderer::Collision, &sparks);
        manager.Draw(0.5f);
        // The noise renderer is not made yet: its system is skipped, not drawn through null.
        EXPECT_EQ(sparks.m_Drawn, (std::vector<CParticleSystemBase*>{manager.GetAt(0), manager.GetAt(1)}));
        EXPECT_EQ(sparks.m_Alpha, 0.5f);
        manager.m_Visible = false;
        manager.Draw(0.5f);
        // Still the two from the first call: an invisible manager draws nothing.
        EXPECT_EQ(sparks.m_Drawn.size(), 2u);
    }
    manager.m_Visible = true;
    manager.Draw(0.5f); // nothing installed at all
    EXPECT_EQ(sparks.m_Drawn.size(), 2u);
}

// The blobs come before the particles, so the systems that point at them are destroyed first. Blob
// i stands at x = 100 i, which lets a test tell from an origin's x which blob a system follows.
struct Level {
    Level()
    {
        for (CBlob& b : m_Blobs) {
            b.SetRadius(40.0f, 2.0f);
            b.m_X = 100.0f * static_cast<float>(&b - m_Blobs);
        }
    }
    CBlob m_Blobs[5];
    CWorldParticles m_Particles;
};

TEST(WorldParticles, EachCreatureWearsTheCloudOfItsKind)
{
    Level level;
    const ParticleFrame feraxLook{nullptr, 1, 1}, playerLook{nullptr, 2, 2};
    // The looks are set before any system is attached, and are handed on as pointers: the checks
    // below compare addresses, so both frames must live as long as the systems that use them.
    level.m_Particles.SetLooks(&playerLook, &feraxLook);
    level.m_Particles.BeginLevel(3, 1, 17);
    const int32_t kinds[] = {kBrainBiophobe, kBrainOvarium, kBrainNemocyte, kBrainFerax};
    // Creatures take blobs 1 to 4, which keeps blob 0 for the player.
    for (int i = 0; i < 4; ++i)
        level.m_Particles.AttachCreatureSystem(level.m_Blobs[i + 1], kinds[i]);
    ASSERT_EQ(level.m_Blobs[1].m_ParticleSystems.size(), 1u);
    auto* atomic = dynamic_cast<CAtomicParticleSystem*>(level.m_Blobs[1].m_ParticleSystems[0]);
    ASSERT_NE(atomic, nullptr);
    EXPECT_EQ(atomic->m_Count, 30u);
    // The atomic cloud advances by at most 0.2 a step, so thirty steps make 6; the limit of 5.9
    // leaves room for rounding.
    EXPECT_GT(atomic->m_Time, 5.9f) << "warmed up: thirty steps";
    ASSERT_EQ(level.m_Blobs[2].m_ParticleSystems.size(), 1u);
    // A cast to a reference throws std::bad_cast on the wrong type, so the test fails here without
    // a separate null check.
    EXPECT_EQ(dynamic_cast<CVolvoxParticleSystem&>(*level.m_Blobs[2].m_ParticleSystems[0]).m_Count, 20u);
    EXPECT_TRUE(level.m_Blobs[3].m_ParticleSystems.empty()) << "a nemocyte has none";
    ASSERT_EQ(level.m_Blobs[4].m_ParticleSystems.size(), 1u);
    auto& haze = dynamic_cast<CNoiseParticleSystem&>(*level.m_Blobs[4].m_ParticleSystems[0]);
    EXPECT_EQ(haze.m_Count, 500u);
    EXPECT_EQ(haze.m_Look, &feraxLook);
    EXPECT_EQ(haze.m_RadiusFactor, 0.9f);
    EXPECT_EQ(haze.m_ColorStrength, 0.0f);

    level.m_Particles.AttachPlayerSystems(level.m_Blobs[0], true);
    ASSERT_EQ(level.m_Blobs[0].m_ParticleSystems.size(), 2u);
    // The order is fixed: the trail is attached first and the glow second.
    EXPECT_NE(dynamic_cast<CBlobTrailParticleSystem*>(level.m_Blobs[0].m_ParticleSystems[0]), nullptr);
    auto& glow = dynamic_cast<CNoiseParticleSystem&>(*level.m_Blobs[0].m_ParticleSystems[1]);
    EXPECT_EQ(glow.m_Look, &playerLook);
    EXPECT_EQ(glow.m_Color[3], 0.7f);
    // Three creature clouds and two player systems; the nemocyte adds none.
    EXPECT_EQ(level.m_Particles.Manager().m_AddedCount, 5);
}

TEST(WorldParticles, BurstsGoIntoTheLevelsEffectSystems)
{
    Level level;
    level.m_Particles.BeginLevel(2, 1, 0);
    ICollisionSparks* sparks = level.m_Particles.CreateCollisionParticles();
    IEjectPuffs* puffs = level.m_Particles.CreateEjectParticles();
    ASSERT_NE(level.m_Particles.GetCollisionParticles(), nullptr);
    EXPECT_EQ(level.m_Particles.GetCollisionParticles()->m_Capacity, 5000);
    EXPECT_EQ(level.m_Particles.GetEjectParticles()->m_Capacity, 1000);
    // The half-length stays 0, so with a spacing of 1 the chord gives three sparks; the mark makes
    // four. The step rate is set because brightness varies inversely with it.
    SparkChord chord{};
    chord.m_Spacing = 1.0f;
    chord.m_StepsPerSecond = 60.0f;
    sparks->EmitChord(chord);
    sparks->EmitMark(1.0f, 2.0f);
    puffs->EmitPuff(EjectPuff{});
    EXPECT_EQ(level.m_Particles.GetCollisionParticles()->m_Count, 4);
    EXPECT_EQ(level.m_Particles.GetEjectParticles()->m_Count, 32);

    level.m_Particles.Clear();
    EXPECT_EQ(level.m_Particles.GetCollisionParticles(), nullptr);
    // The sink pointers stay usable after the clear although the systems behind them are gone, so
    // a caller need not drop them first. Writing to them then creates no system: slot 0 is still
    // empty.
    sparks->EmitChord(chord); // a world that still held the sink writes nowhere
    puffs->EmitPuff(EjectPuff{});
    EXPECT_EQ(level.m_Particles.Manager().GetAt(0), nullptr);
}

TEST(WorldParticles, SystemsFollowTheirBlobUntilItLeaves)
{
    Level level;
    level.m_Particles.BeginLevel(2, 1, 0);
    level.m_Particles.AttachCreatureSystem(level.m_Blobs[1], kBrainFerax);
    auto& haze = dynamic_cast<CNoiseParticleSystem&>(*level.m_Blobs[1].m_ParticleSystems[0]);
    // A blob can change slots, and the system holds its address, so it has to be told. The origin
    // catches up at the next update, going from 100 to 300.
    level.m_Particles.FollowBlob(&haze, &level.m_Blobs[3]);
    level.m_Particles.Update(0.02f, 1.0f);
    EXPECT_EQ(haze.m_Origin.x, level.m_Blobs[3].m_X) << "the blob moved to another slot";
    level.m_Blobs[3].m_VX = 30.0f;
    // Finishing marks the system and also cuts its link to the blob, since the slot may soon hold
    // another. The blob's speed passes to the particles and not to the origin, which therefore
    // stays at 300.
    level.m_Particles.FinishSystem(&haze);
    EXPECT_TRUE(haze.m_Finishing);
    EXPECT_EQ(haze.m_Blob, nullptr) << "the slot is no longer its blob";
    level.m_Blobs[3].m_X = 5000.0f;
    level.m_Particles.Update(0.02f, 1.0f);
    EXPECT_EQ(haze.m_Origin.x, 300.0f);
}

TEST(WorldParticles, ALevelStartsAfreshWithItsOwnSequence)
{
    // The haze is the first system added to a new level, so it is found in slot 0. The position is
    // returned by value and stays valid when the next level replaces the system.
    auto firstHaze = [](CWorldParticles& particles, CBlob& blob, uint32_t seed) {
        particles.BeginLevel(21, 4, seed);
        particles.AttachCreatureSystem(blob, kBrainFerax);
        return dynamic_cast<CNoiseParticleSystem&>(*particles.Manager().GetAt(0)).m_Particles[0].m_Position;
    };
    Level a, b;
    // Blobs 1 and 2 stand at x = 100 and 200, yet the two positions must match to the bit: they
    // are relative to the blob, and starting a level restarts the generator from its seed.
    const Vector3 p1 = firstHaze(a.m_Particles, a.m_Blobs[1], 5);
    // A level begun again without being cleared leaves nothing of the last one behind.
    const Vector3 p2 = firstHaze(a.m_Particles, a.m_Blobs[2], 5);
    EXPECT_EQ(a.m_Particles.Manager().m_AddedCount, 1);
    EXPECT_EQ(p1.x, p2.x) << "the same level, the same particles (relative to their blob)";
    EXPECT_EQ(p1.y, p2.y);
    // Zone and level are unchanged; the seed alone goes from 5 to 6.
    const Vector3 p3 = firstHaze(b.m_Particles, b.m_Blobs[1], 6);
    EXPECT_NE(p1.x, p3.x) << "another variant, other particles";
}

} // namespace
