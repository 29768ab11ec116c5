// The world step in the two dishes where creatures think hardest: eleven feraxes among some
// 1100 blobs (the last endless level mix of the smart branch, level 10), and twenty ovaria with
// twenty nemocytes among 80 blobs (its first deadly ecosystem). The dishes are dealt here with
// the same arena, sizes, counts and creature mix as those levels; each benchmark re-deals every
// few seconds of play (untimed), since creatures and the player's absence change a dish fast.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

namespace {

constexpr float kFrame = 1.0f / 80.0f;
constexpr int kStepsPerDeal = 400; // five seconds at 80 frames per second

enum class EDish { Feraxes, Ecosystem };

struct DishShape {
    float m_Scale;
    float m_SpawnSize;
    int m_Count;
};

DishShape ShapeOf(EDish dish)
{
    if (dish == EDish::Feraxes) {
        const float scale = 0.3f * std::sqrt(19.0f) + 3.0f;
        const float area = (1280.0f * scale) * (960.0f * scale);
        return {scale, 50.0f, static_cast<int>(std::lround(area)) / 20000};
    }
    return {2.0f, 60.0f, 80};
}

// True when blob i may stay where it was dealt: inside the arena, clear of the player now and
// over the next three seconds, and touching no earlier blob.
bool Fits(CDavodavuva& w, int i)
{
    const CBlob& b = w.Blob(i);
    if (b.m_X - b.m_Radius < g_ArenaLeft || b.m_X + b.m_Radius > g_ArenaRight || b.m_Y - b.m_Radius < g_ArenaTop ||
        b.m_Y + b.m_Radius > g_ArenaBottom)
        return false;
    const CBlob& player = w.Blob(0);
    const float clearance = (b.m_Radius + player.m_Radius) * 1.2f;
    float t = player.TimeOfClosestApproach(b);
    t = std::fmin(std::fmax(t, 0.0f), 3.0f);
    if (player.SeparationAt(b, 0.0f) < clearance || player.SeparationAt(b, t) < clearance)
        return false;
    for (int j = 1; j < i; ++j) {
        if (b.Overlaps(w.Blob(j)))
            return false;
    }
    return true;
}

void Deal(CDavodavuva& w, EDish dish, uint32_t seed)
{
    const DishShape shape = ShapeOf(dish);
    ResetSimGlobals();
    SeedRandom(seed);
    w.ClearGeometry();
    for (int i = 0; i < w.m_BlobCount; ++i)
        w.Blob(i).Reset(i);
    w.m_BlobCount = 0;
    w.m_Zone = dish == EDish::Feraxes ? 21 : 20;
    w.m_Level = dish == EDish::Feraxes ? 10 : 1;
    w.m_SpawnSize = shape.m_SpawnSize;
    w.m_BlobSpeed = 40.0f;
    w.m_GoalFlags = dish == EDish::Feraxes ? (kGoalMajority | kGoalSpecials) : kGoalMajority;
    g_ArenaShape = kArenaRectangle;
    g_ArenaRight = 640.0f * shape.m_Scale;
    g_ArenaLeft = -g_ArenaRight;
    g_ArenaBottom = 480.0f * shape.m_Scale;
    g_ArenaTop = -g_ArenaBottom;
    g_ArenaArea = (g_ArenaRight - g_ArenaLeft) * (g_ArenaBottom - g_ArenaTop);
    w.BuildArenaWalls(false);

    CBlob& player = *w.AddBlob();
    player.SetRadius(0.6f * shape.m_SpawnSize, w.m_RadiusExponent);
    const float P = player.m_Mass;
    const float M = MassForRadius(shape.m_SpawnSize, w.m_RadiusExponent);
    const int creatures = dish == EDish::Feraxes ? 11 : 40;
    for (int i = 1; i < shape.m_Count; ++i) {
        CBlob* b = w.AddBlob();
        for (int attempt = 0; attempt < 200; ++attempt) {
            b->Reset(i);
            b->m_X = RandomFloat(g_ArenaLeft, g_ArenaRight);
            b->m_Y = RandomFloat(g_ArenaTop, g_ArenaBottom);
            b->m_VX = RandomFloat(-w.m_BlobSpeed, w.m_BlobSpeed);
            b->m_VY = RandomFloat(-w.m_BlobSpeed, w.m_BlobSpeed);
            float mass;
            int type = 0;
            if (dish == EDish::Feraxes) {
                type = i <= creatures ? kBrainFerax : 0;
                mass = type ? 0.9f * P : RandomPowerLaw(0.001f * P, M, -1.0f);
            } else if (i <= creatures / 2) {
                type = kBrainOvarium;
                mass = 3.0f * static_cast<float>(i) * P / static_cast<float>(creatures);
            } else if (i <= creatures) {
                type = kBrainNemocyte;
                mass = 3.0f * static_cast<float>(creatures + 1 - i) * P / static_cast<float>(creatures);
            } else {
                mass = RandomPowerLaw(0.05f * P, 0.25f * P, -1.0f);
            }
            b->SetMass(mass, w.m_RadiusExponent);
            if (Fits(w, i)) {
                if (type) {
                    b->m_HasBrain = true;
                    b->m_Brain = new CBlobBrain(type);
                }
                break;
            }
        }
    }
    w.RebuildList();
}

void RunDish(benchmark::State& state, EDish dish, bool thinking)
{
    auto world = std::make_unique<CDavodavuva>();
    CManualClock clock(1000);
    world->SetClock(&clock);
    CDavodavuva& w = *world;
    int sinceDeal = kStepsPerDeal;
    uint32_t seed = 7;
    double blobSteps = 0, creatureSteps = 0;
    std::vector<double> times;
    times.reserve(1 << 20);
    for (auto _ : state) {
        if (sinceDeal == kStepsPerDeal) {
            state.PauseTiming();
            Deal(w, dish, seed++);
            // Without thinking the creatures are plain blobs of the same sizes.
            if (!thinking) {
                for (int i = 0; i < w.m_BlobCount; ++i) {
                    CBlob& b = w.Blob(i);
                    delete b.m_Brain;
                    b.m_Brain = nullptr;
                    b.m_HasBrain = false;
                }
            }
            sinceDeal = 0;
            state.ResumeTiming();
        }
        blobSteps += w.m_BlobCount;
        for (int i = 0; i < w.m_BlobCount; ++i)
            creatureSteps += w.Blob(i).m_HasBrain ? 1 : 0;
        const auto start = std::chrono::steady_clock::now();
        w.Step(kFrame, false);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        if (times.size() < times.capacity())
            times.push_back(took.count());
        clock.Advance(12);
        ++sinceDeal;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["blobs"] = blobSteps / n;
    state.counters["creatures"] = creatureSteps / n;
    // The slow tail: steps where many creatures decide at once.
    std::sort(times.begin(), times.end());
    if (!times.empty())
        state.counters["p99_us"] = times[times.size() * 99 / 100];
    state.counters["steps_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}

void BM_FeraxDish(benchmark::State& state) { RunDish(state, EDish::Feraxes, true); }
void BM_FeraxDishWithoutThinking(benchmark::State& state) { RunDish(state, EDish::Feraxes, false); }
void BM_EcosystemDish(benchmark::State& state) { RunDish(state, EDish::Ecosystem, true); }
void BM_EcosystemDishWithoutThinking(benchmark::State& state) { RunDish(state, EDish::Ecosystem, false); }

// One decision of a ferax in a fresh dish, planning against every blob it could eat.
void BM_FeraxDecision(benchmark::State& state)
{
    auto world = std::make_unique<CDavodavuva>();
    CDavodavuva& w = *world;
    Deal(w, EDish::Feraxes, 11);
    CBlobBrain& brain = *w.Blob(1).m_Brain;
    g_SimClock = 1.0f;
    for (auto _ : state) {
        brain.Prepare(&w.Blob(0), w.m_BlobCount, 1);
        brain.m_NextThinkTime = 0.5f;
        EjectRequest request;
        brain.Think(request, kFrame);
        benchmark::DoNotOptimize(request);
    }
    state.counters["plans"] = brain.m_PlanCount;
}

} // namespace

BENCHMARK(BM_FeraxDish)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeraxDishWithoutThinking)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EcosystemDish)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EcosystemDishWithoutThinking)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeraxDecision)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
