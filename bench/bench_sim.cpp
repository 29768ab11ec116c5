// The world step at full capacity: plain blobs in a walled arena, one attractor, and a
// gravity-heavy dish of 200 attractors. Absorption thins a crowded dish out, so each benchmark
// re-deals its world (untimed) every `range(0)` steps: 10 keeps it near 3000 blobs, 60 lets it
// run down to about 2000. The per_blob figure is the step's time divided by the live blobs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "core/Math.h"
#include "sim/Gravity.h"
#include "sim/VectorLanes.h"
#include "sim/World.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void Deal(CDavodavuva& w, int attractors, float exponent)
{
    ResetSimGlobals();
    SeedRandom(4242);
    w.ClearGeometry();
    w.m_BlobCount = 0;
    w.m_Zone = 2;
    w.m_GravityExponent = exponent;
    g_ArenaShape = kArenaRectangle;
    g_ArenaLeft = -640, g_ArenaRight = 640, g_ArenaTop = -480, g_ArenaBottom = 480;
    w.BuildArenaWalls(false);
    CBlob& player = *w.AddBlob();
    player.SetRadius(8, 2);
    // One blob per cell of a 60 x 50 grid, apart at first and then colliding as they move.
    const float cellW = 1260.0f / 60.0f, cellH = 940.0f / 50.0f;
    for (int i = 1; i < kMaxBlobs; ++i) {
        CBlob& b = *w.AddBlob();
        b.m_IsAttractor = i <= attractors;
        if (b.m_IsAttractor && attractors == 1) {
            b.m_IsFrozen = true;
            b.SetRadius(6, w.m_AttractorRadiusExponent);
            continue;
        }
        const float r = RandomFloat(2.0f, 6.0f);
        b.SetRadius(r, w.ExponentFor(b));
        const int cx = i % 60, cy = i / 60;
        b.m_X = -630.0f + (static_cast<float>(cx) + 0.5f) * cellW + RandomFloat(-1.0f, 1.0f) * (0.5f * cellW - r);
        b.m_Y = -470.0f + (static_cast<float>(cy) + 0.5f) * cellH + RandomFloat(-1.0f, 1.0f) * (0.5f * cellH - r);
        b.m_VX = RandomFloat(-40, 40);
        b.m_VY = RandomFloat(-40, 40);
    }
    w.RebuildList();
}

void RunSteps(benchmark::State& state, int attractors, float exponent)
{
    const int stepsPerDeal = static_cast<int>(state.range(0));
    auto world = std::make_unique<CDavodavuva>();
    CManualClock clock(1000);
    world->SetClock(&clock);
    int sinceDeal = stepsPerDeal;
    double blobSteps = 0;
    for (auto _ : state) {
        if (sinceDeal == stepsPerDeal) {
            state.PauseTiming();
            Deal(*world, attractors, exponent);
            sinceDeal = 0;
            state.ResumeTiming();
        }
        blobSteps += world->m_BlobCount;
        world->Step(kFrame, true);
        clock.Advance(16);
        ++sinceDeal;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["blobs"] = blobSteps / static_cast<double>(state.iterations());
    state.counters["per_blob"] =
        benchmark::Counter(blobSteps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StepPlain(benchmark::State& state) { RunSteps(state, 0, 2.0f); }
void BM_StepOneAttractor(benchmark::State& state) { RunSteps(state, 1, 2.0f); }
void BM_StepGravityHeavy(benchmark::State& state) { RunSteps(state, 200, 2.0f); }
// The same dish with an exponent that needs the general power, for comparison.
void BM_StepGravityHeavyGeneralExponent(benchmark::State& state) { RunSteps(state, 200, 2.01f); }

// The force pass alone, 200 attractors among 3000 blobs.
void BM_GravityPass(benchmark::State& state)
{
    auto world = std::make_unique<CDavodavuva>();
    Deal(*world, 200, state.range(0) == 2 ? 2.0f : 2.01f);
    for (auto _ : state) {
        for (int i = 0; i < world->m_BlobCount; ++i)
            world->Blob(i).m_FX = world->Blob(i).m_FY = 0;
        world->ApplyGravity();
        benchmark::DoNotOptimize(world->Blob(1).m_FX);
    }
    state.SetItemsProcessed(state.iterations() * 200 * kMaxBlobs);
}

// The same on a processor with no more than 8 lanes.
void BM_GravityPassEightLanes(benchmark::State& state)
{
    CapVectorLanes(EVectorLanes::Eight);
    BM_GravityPass(state);
    CapVectorLanes(EVectorLanes::Sixteen);
}

#if defined(__x86_64__) && defined(__GNUC__)
// GCC 12 takes the "undefined" pass-through of several 512-bit intrinsics for a value used
// uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// What the divider leaves the force pass: per pair a square root and the divisions (three as
// the pair is written, two as the 16-lane pass takes them), 16 pairs to an instruction and many
// pairs in flight, as in the pass. No pass over these pairs can be quicker.
template <int kDivisions>
__attribute__((target("avx512f"))) void DividerFloor(benchmark::State& state)
{
    constexpr int kVectors = 256;
    std::vector<float> in(kVectors * 16), out(kVectors * 16);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 1.0f + static_cast<float>(i);
    const __m512 one = _mm512_set1_ps(1.0f), strength = _mm512_set1_ps(3.0f);
    for (auto _ : state) {
        for (int v = 0; v < kVectors; ++v) {
            const __m512 d = _mm512_sqrt_ps(_mm512_loadu_ps(in.data() + 16 * v));
            __m512 r = _mm512_add_ps(_mm512_div_ps(strength, _mm512_mul_ps(d, d)), _mm512_div_ps(one, d));
            if (kDivisions == 3)
                r = _mm512_add_ps(r, _mm512_div_ps(strength, d));
            _mm512_storeu_ps(out.data() + 16 * v, r);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVectors * 16);
}
#pragma GCC diagnostic pop

void BM_DividerFloor(benchmark::State& state)
{
    if (!__builtin_cpu_supports("avx512f")) {
        state.SkipWithError("no 16 lanes on this processor");
        return;
    }
    if (state.range(0) == 3)
        DividerFloor<3>(state);
    else
        DividerFloor<2>(state);
}
#endif

} // namespace

#if defined(__x86_64__) && defined(__GNUC__)
// Items are pairs: 1 / items_per_second is the divider's time per pair.
BENCHMARK(BM_DividerFloor)->Arg(3)->Arg(2);
#endif
BENCHMARK(BM_StepPlain)->Arg(10)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepOneAttractor)->Arg(10)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepGravityHeavy)->Arg(10)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepGravityHeavyGeneralExponent)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GravityPass)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GravityPassEightLanes)->Arg(2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
