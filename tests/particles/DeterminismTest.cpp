// Particles draw from a generator of their own and only read the world: a level played with
// the real particles gives the same world, to the bit, as one played with none.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "../sim/SimTestSupport.h"
#include "game/LevelSetup.h"
#include "particles/EffectSystems.h"
#include "particles/WorldParticles.h"
#include "sim/BlobBrain.h"

namespace {

constexpr float kFrame = 1.0f / 80.0f;

void Put(std::string& out, const void* data, size_t n) { out.append(static_cast<const char*>(data), n); }
template <class T>
void Put(std::string& out, const T& value)
{
    Put(out, &value, sizeof(T));
}

// Everything that may differ between two runs of the world: every blob, the brains' watch,
// the level's totals and the process-wide generator's place in its sequence.
std::string WorldState(const CDavodavuva& w)
{
    std::string out = sim_test::DumpBlobs(w);
    for (int i = 0; i < w.m_BlobCount; ++i) {
        if (const CBlobBrain* brain = w.Blob(i).m_Brain) {
            Put(out, brain->m_Excitement);
            Put(out, brain->m_LookX);
            Put(out, brain->m_LookY);
        }
    }
    const float totals[] = {w.m_TotalMass, w.m_PlayerShrink, w.m_WinTimer, w.m_TimeDilation, g_SimClock};
    Put(out, totals);
    Put(out, GetRandomState().m_State);
    return out;
}

uint64_t Hash(const std::string& bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 0x100000001b3ull;
    return h;
}

struct PlayedLevel {
    std::vector<uint64_t> m_States;
    int32_t m_MostSparks = 0;
    int32_t m_MostPuffParticles = 0;
    int32_t m_Systems = 0;
};

// Plays a level for `steps` frames, the player shooting every 20 in a turning direction, and
// tries it again halfway (as the retry command does).
PlayedLevel Play(int zone, int level, int steps, bool withParticles)
{
    ResetSimGlobals();
    CLevelDefinitions definitions;
    definitions.m_MenuWorldSeed = [] { return 1; };
    CManualClock clock(1000);
    CWorldParticles particles;
    auto world = std::make_unique<CDavodavuva>();
    CDavodavuva& w = *world;
    w.SetLevelDefinitions(&definitions);
    w.SetClock(&clock);
    if (withParticles)
        w.SetParticles(&particles);
    w.m_Zone = zone;
    w.StartLevel(level);
    w.RestartLevel(true);
    w.m_SimSpeed = 1.0f;
    PlayedLevel run;
    for (int k = 0; k < steps; ++k) {
        if (k == steps / 2) {
            w.ClearLevel();
            w.RestartLevel(false);
            w.m_SimSpeed = 1.0f;
        }
        if (k % 20 == 0 && !w.m_PlayerDead) {
            const float a = 0.7f * static_cast<float>(k / 20);
            w.Eject(0, std::cos(a), std::sin(a), w.m_EjectFraction, false);
        }
        w.Step(kFrame, true);
        clock.Advance(12);
        run.m_States.push_back(Hash(WorldState(w)));
        if (const CCollisionParticleSystem* sparks = particles.GetCollisionParticles())
            run.m_MostSparks = std::max(run.m_MostSparks, sparks->m_Count);
        if (const CFireMassParticleSystem* puffs = particles.GetEjectParticles())
            run.m_MostPuffParticles = std::max(run.m_MostPuffParticles, puffs->m_Count);
        run.m_Systems = std::max(run.m_Systems, particles.Manager().m_AddedCount);
    }
    w.ClearLevel();
    w.SetParticles(nullptr);
    ResetSimGlobals();
    return run;
}

TEST(ParticleDeterminism, LevelsPlayTheSameWithAndWithoutParticles)
{
    struct Case {
        int zone, level, steps;
        const char* what;
    };
    const Case cases[] = {
        {18, 2, 480, "a biophobe in its atomic cloud"},
        {20, 1, 480, "forty ovaria and nemocytes"},
        {21, 10, 480, "eleven feraxes in their haze"},
        {10, 1, 480, "800 blobs in an absorbing dish"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayedLevel with = Play(c.zone, c.level, c.steps, true);
        const PlayedLevel without = Play(c.zone, c.level, c.steps, false);
        ASSERT_EQ(with.m_States.size(), without.m_States.size());
        for (size_t k = 0; k < with.m_States.size(); ++k)
            ASSERT_EQ(with.m_States[k], without.m_States[k]) << "the worlds part at step " << k;
        // The particles were really there.
        EXPECT_GT(with.m_MostSparks, 0);
        EXPECT_GE(with.m_MostPuffParticles, 32);
        EXPECT_GE(with.m_Systems, 4);
        EXPECT_EQ(without.m_MostSparks, 0);
    }
}

} // namespace
