// The particles' share of a frame in the busiest levels: the update of every system of the
// level (the world step itself is not counted) and, in the drawn runs, their drawing: the
// particle step of the frame through the six particle renderers into the world batcher, and its
// flush, on a renderer whose lower face only counts what it is given (the CPU side of a frame;
// what the GL then does with the arrays is not in it). A level with 20 feraxes, each in its haze
// of 500, with the player's haze and trail; and 3000 blobs around an attractor, absorbing each
// other everywhere, with a shot every few frames.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "core/File.h"
#include "fakes/FakeRenderDevice.h"
#include "fakes/RecordingRenderer.h"
#include "game/GameView.h"
#include "game/LevelSetup.h"
#include "particles/EffectSystems.h"
#include "particles/WorldParticles.h"
#include "render/Resources.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

namespace {

constexpr float kFrame = 1.0f / 80.0f; // the game's target frame rate

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The world's particles, with the time their updates take.
class CTimedParticles : public CWorldParticles {
public:
    void Update(float h, float speed) override
    {
        const auto start = std::chrono::steady_clock::now();
        CWorldParticles::Update(h, speed);
        m_Seconds += SecondsSince(start);
    }
    double m_Seconds = 0.0;
};

// The recording renderer without its record of the arrays: the particles' ribbons and the
// batcher's groups are handed over and forgotten, as a driver would take them.
class CCountingRenderer : public tarvo_test::CRecordingRenderer {
public:
    int InterleavedArrays(ArrayFormat, int, const void*) override { return 0; }
    void DrawArrays(RenderPrimitive, int, int count) override
    {
        ++m_DrawCalls;
        m_Vertices += count;
    }
    int64_t m_DrawCalls = 0, m_Vertices = 0;
};

// How the frames are drawn.
enum class EDrawing { None, FollowingThePlayer, WholeLevel };

// The game's particle renderers drawing a world's particles into frames that follow the player,
// at the level's starting zoom or zoomed out to show all of it.
struct ParticleDrawing {
    ParticleDrawing(CDavodavuva& world, CWorldParticles& particles, bool wholeLevel)
        : m_View(world), m_WholeLevel(wholeLevel)
    {
        // The pictures the build painted, so that every group is bound and drawn.
        SetInstallDirectory(CWideString::FromUtf8(TARVO_GAME_DIR "/"));
        GetResources().Load(m_Renderer.GetWorldBatcher());
        m_Renderer.Init();
        m_Renderer.SetWorld(&world);
        m_Renderer.SetParticles(&particles);
        m_Renderer.CreateParticleRenderers();
        m_View.SetViewSize(1280, 720);
        m_View.m_Fade = 1.0f;
    }
    void StartLevel()
    {
        m_View.ResetForLevel(nullptr);
        m_View.m_Fade = 1.0f;
        if (m_WholeLevel) {
            m_View.UpdateZoomLimits(true);
            m_View.SetZoom(m_View.m_MinZoom);
            m_View.m_Zoom = m_View.m_MinZoom;
        }
        m_View.UpdateViewRect();
        m_Renderer.Render(m_View); // the frame the particle step draws into
    }
    // The particle step of one frame and its flush; the seconds it took come back.
    double Draw()
    {
        m_View.UpdateZoom(80.0f);
        m_View.UpdateViewRect();
        m_Renderer.ClearRecord();
        const auto start = std::chrono::steady_clock::now();
        m_Renderer.DrawParticles();
        m_Renderer.FlushWorld();
        return SecondsSince(start);
    }

    CCountingRenderer m_Renderer;
    tarvo_test::CScopedFakeDevice m_Device{1280, 720, &m_Renderer};
    CGameView m_View;
    bool m_WholeLevel;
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
        m_Drawing.reset();
        m_World->ClearLevel();
        m_World->SetParticles(nullptr);
    }
    void DrawFrames(EDrawing how)
    {
        if (how != EDrawing::None)
            m_Drawing = std::make_unique<ParticleDrawing>(*m_World, m_Particles, how == EDrawing::WholeLevel);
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
        if (m_Drawing)
            m_Drawing->StartLevel();
    }
    // One frame: the seconds the particles' update took, and their drawing's (0 undrawn).
    void Frame(int shotEvery, double& update, double& draw)
    {
        if (shotEvery > 0 && m_Steps % shotEvery == 0 && !m_World->m_PlayerDead) {
            const float a = 0.9f * static_cast<float>(m_Steps / shotEvery);
            m_World->Eject(0, std::cos(a), std::sin(a), m_World->m_EjectFraction, false);
        }
        m_Particles.m_Seconds = 0.0;
        m_World->Step(kFrame, true);
        m_Clock.Advance(12);
        ++m_Steps;
        update = m_Particles.m_Seconds;
        draw = m_Drawing ? m_Drawing->Draw() : 0.0;
    }

    std::unique_ptr<CDavodavuva> m_World;
    CLevelDefinitions m_Definitions;
    CManualClock m_Clock{1000};
    CTimedParticles m_Particles;
    int m_Zone = 0, m_Level = 0, m_Steps = 0;
    float m_Swell = 1.0f;
    std::unique_ptr<ParticleDrawing> m_Drawing;
};

// Runs `framesPerRestart` frames from a fresh start, again and again, timing the particles:
// the iteration time is their update plus their drawing.
void RunLevel(benchmark::State& state, ParticleLevel& level, int framesPerRestart, int shotEvery)
{
    double sparks = 0, particles = 0, updates = 0, draws = 0;
    for (auto _ : state) {
        if (level.m_Steps == framesPerRestart)
            level.Restart();
        double update = 0, draw = 0;
        level.Frame(shotEvery, update, draw);
        updates += update;
        draws += draw;
        state.SetIterationTime(update + draw);
        if (const CCollisionParticleSystem* s = level.m_Particles.GetCollisionParticles())
            sparks += s->m_Count;
        if (const CFireMassParticleSystem* p = level.m_Particles.GetEjectParticles())
            particles += p->m_Count;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["updateUs"] = 1e6 * updates / n;
    state.counters["drawUs"] = 1e6 * draws / n;
    if (level.m_Drawing) {
        state.counters["drawCalls"] = static_cast<double>(level.m_Drawing->m_Renderer.m_DrawCalls) / n;
        state.counters["vertices"] = static_cast<double>(level.m_Drawing->m_Renderer.m_Vertices) / n;
    }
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
    level.DrawFrames(static_cast<EDrawing>(state.range(1)));
    level.Restart();
    RunLevel(state, level, static_cast<int>(state.range(0)), 40);
}
// The first second of play, or the first ten; updated only (drawn 0), or updated and drawn
// following the player (1) or with the whole level on screen (2).
BENCHMARK(BM_FeraxLevelParticles)
    ->ArgsProduct({{80, 800}, {0, 1, 2}})
    ->ArgNames({"frames", "drawn"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_AbsorptionLevelParticles(benchmark::State& state)
{
    ParticleLevel level;
    // Zone 22 level 2: 3000 blobs around one attractor, as placed or swollen by range(1) %.
    level.m_Swell = static_cast<float>(state.range(1)) / 100.0f;
    level.DrawFrames(static_cast<EDrawing>(state.range(2)));
    level.Start(22, 2);
    RunLevel(state, level, static_cast<int>(state.range(0)), 8);
}
BENCHMARK(BM_AbsorptionLevelParticles)
    ->ArgsProduct({{80, 800}, {100}, {0, 1, 2}})
    ->Args({40, 250, 0})
    ->Args({40, 250, 1})
    ->Args({40, 250, 2})
    ->ArgNames({"frames", "swell", "drawn"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
