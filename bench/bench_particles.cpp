// The particles' share of a frame in the busiest levels: the update of every system of the
// level (the world step itself is not counted). A level with 20 feraxes, each in its haze of
// 500, with the player's haze and trail; and 3000 blobs around an attractor, absorbing each
// other everywhere, with a shot every few frames.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "game/LevelSetup.h"
#include "particles/EffectSystems.h"
#include "particles/WorldParticles.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

namespace {

constexpr float kFrame = 1.0f / 80.0f; // the game's target frame rate

// The world's particles, with the time their updates take.
class CTimedParticles : public CWorldParticles {
public:
    void Update(float h, float speed) override
    {
        const auto start = std::chrono::steady_clock::now();
        CWorldParticles::Update(h, speed);
        m_Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double m_Seconds = 0.0;
};

int CountFeraxes(const CDavodavuva& w)
{
    int n = 0;
    for (int i = 0; i < w.m_BlobCount; ++i)
        n += w.Blob(i).m_Brain && w.Blob(i).m_Brain->m_Type == kBrainFerax;
    return n;
}

struct ParticleLevel {
    ParticleLevel() : m_World(std::make_unique<CDavodavuva>())
    {
        ResetSimGlobals();
        m_Definitions.m_MenuWorldSeed = [] { return 1; };
        m_World->SetLevelDefinitions(&m_Definitions);
        m_World->SetClock(&m_Clock);
        m_World->SetParticles(&m_Particles);
    }
    ~ParticleLevel()
    {
        m_World->ClearLevel();
        m_World->SetParticles(nullptr);
    }
    void Start(int zone, int level)
    {
        m_Zone = zone;
        m_Level = level;
        Restart();
    }
    void Restart()
    {
        m_World->ClearLevel();
        m_World->m_Zone = m_Zone;
        m_World->StartLevel(m_Level);
        m_World->RestartLevel(true);
        m_World->m_SimSpeed = 1.0f; // as once the introduction has let the level run
        m_Steps = 0;
        // Every blob but the player swollen: neighbours overlap and absorb each other at once.
        for (int i = 1; i < m_World->m_BlobCount && m_Swell != 1.0f; ++i) {
            CBlob& b = m_World->Blob(i);
            b.SetRadius(b.m_Radius * m_Swell, m_World->m_RadiusExponent);
        }
    }
    // One frame; the seconds the particles took come back.
    double Frame(int shotEvery)
    {
        if (shotEvery > 0 && m_Steps % shotEvery == 0 && !m_World->m_PlayerDead) {
            const float a = 0.9f * static_cast<float>(m_Steps / shotEvery);
            m_World->Eject(0, std::cos(a), std::sin(a), m_World->m_EjectFraction, false);
        }
        m_Particles.m_Seconds = 0.0;
        m_World->Step(kFrame, true);
        m_Clock.Advance(12);
        ++m_Steps;
        return m_Particles.m_Seconds;
    }

    std::unique_ptr<CDavodavuva> m_World;
    CLevelDefinitions m_Definitions;
    CManualClock m_Clock{1000};
    CTimedParticles m_Particles;
    int m_Zone = 0, m_Level = 0, m_Steps = 0;
    float m_Swell = 1.0f;
};

// Runs `framesPerRestart` frames from a fresh start, again and again, timing the particles.
void RunLevel(benchmark::State& state, ParticleLevel& level, int framesPerRestart, int shotEvery)
{
    double sparks = 0, particles = 0;
    for (auto _ : state) {
        if (level.m_Steps == framesPerRestart)
            level.Restart();
        state.SetIterationTime(level.Frame(shotEvery));
        if (const CCollisionParticleSystem* s = level.m_Particles.GetCollisionParticles())
            sparks += s->m_Count;
        if (const CFireMassParticleSystem* p = level.m_Particles.GetEjectParticles())
            particles += p->m_Count;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sparks"] = sparks / n;
    state.counters["puffParticles"] = particles / n;
    state.counters["blobs"] = level.m_World->m_BlobCount;
    state.counters["systems"] = level.m_Particles.Manager().m_AddedCount;
}

void BM_FeraxLevelParticles(benchmark::State& state)
{
    ParticleLevel level;
    // The endless ferax zone adds a creature a level: the first with twenty.
    int found = 0;
    for (int l = 1; l <= 60 && found == 0; ++l) {
        level.Start(21, l);
        if (CountFeraxes(*level.m_World) >= 20)
            found = l;
    }
    if (found == 0) {
        state.SkipWithError("no level with twenty feraxes");
        return;
    }
    state.counters["level"] = found;
    state.counters["feraxes"] = CountFeraxes(*level.m_World);
    RunLevel(state, level, static_cast<int>(state.range(0)), 40);
}
// The first second of play, or the first ten.
BENCHMARK(BM_FeraxLevelParticles)->Arg(80)->Arg(800)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AbsorptionLevelParticles(benchmark::State& state)
{
    ParticleLevel level;
    // Zone 22 level 2: 3000 blobs around one attractor, as placed or swollen by range(1) %.
    level.m_Swell = static_cast<float>(state.range(1)) / 100.0f;
    level.Start(22, 2);
    RunLevel(state, level, static_cast<int>(state.range(0)), 8);
}
BENCHMARK(BM_AbsorptionLevelParticles)
    ->Args({80, 100})
    ->Args({800, 100})
    ->Args({40, 250})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
