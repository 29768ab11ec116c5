// Levels as the game builds them: the time to set up and fill a level (3000 blobs at the most),
// and the world step in the levels where the most creatures think. The step benchmarks restart
// their level (untimed) every `range(0)` steps, so the dish stays as crowded as it starts.

#include <benchmark/benchmark.h>

#include <memory>

#include "game/LevelSetup.h"
#include "sim/World.h"

namespace {

constexpr float kFrame = 1.0f / 80.0f; // the game's target frame rate

struct LevelWorld {
    LevelWorld(int zone, int level) : m_World(std::make_unique<CDavodavuva>())
    {
        ResetSimGlobals();
        m_Definitions.m_MenuWorldSeed = [] { return 1; };
        m_World->SetLevelDefinitions(&m_Definitions);
        m_World->SetClock(&m_Clock);
        m_World->m_Zone = zone;
        m_World->StartLevel(level);
    }
    void Restart()
    {
        m_World->RestartLevel(true);
        m_World->m_SimSpeed = 1.0f; // as once the introduction has let the level run
    }

    std::unique_ptr<CDavodavuva> m_World;
    CLevelDefinitions m_Definitions;
    CManualClock m_Clock{1000};
};

void BM_RestartLevel(benchmark::State& state)
{
    LevelWorld level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        level.m_World->RestartLevel(false);
        benchmark::DoNotOptimize(level.m_World->m_BlobCount);
    }
    state.counters["blobs"] = level.m_World->m_BlobCount;
}
// Zone 22 level 2: 3000 blobs around one attractor; zone 2 level 1: an ordinary first level.
BENCHMARK(BM_RestartLevel)->Args({22, 2})->Args({2, 1})->Unit(benchmark::kMillisecond);

void BM_LevelStep(benchmark::State& state)
{
    LevelWorld level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int stepsPerRestart = static_cast<int>(state.range(2));
    int sinceRestart = stepsPerRestart;
    double blobSteps = 0;
    for (auto _ : state) {
        if (sinceRestart == stepsPerRestart) {
            state.PauseTiming();
            level.Restart();
            sinceRestart = 0;
            state.ResumeTiming();
        }
        level.m_World->Step(kFrame, true);
        ++sinceRestart;
        blobSteps += level.m_World->m_BlobCount;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["blobs"] = benchmark::Counter(blobSteps / static_cast<double>(state.iterations()));
}
// Zone 21 level 10: eleven feraxes among 1140 blobs; zone 20 level 1: forty creatures among 80.
// Restarting every 80 or 800 steps: the first second of play, or the first ten. Further into the
// endless zone (levels 40, 80, 200, 500: a bigger dish, up to 3000 blobs, and a ferax more
// each level) the first three seconds.
BENCHMARK(BM_LevelStep)
    ->Args({21, 10, 80})
    ->Args({21, 10, 800})
    ->Args({21, 40, 240})
    ->Args({21, 80, 240})
    ->Args({21, 200, 240})
    ->Args({21, 500, 240})
    ->Args({20, 1, 80})
    ->Args({20, 1, 800})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
