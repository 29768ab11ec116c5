// The drawing's CPU side: quads through the batcher with the render state changing from quad to
// quad (glyphs of text, layers of blobs), one whole frame of a level of 3000 blobs through the
// recording renderer with the game's own pictures (every blob's layers, the stars, the walls and
// the HUD), and the game's own frame of the menu world, from its view update to the renderer's
// last flush.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchGameSetup.h"
#include "fakes/FakeRenderDevice.h"
#include "fakes/RecordingRenderer.h"
#include "game/GameView.h"
#include "game/LevelSetup.h"
#include "progress/GameStats.h"
#include "render/Batcher.h"
#include "render/Resources.h"
#include "render/GameRenderer.h"
#include "sim/World.h"

namespace {

// A frame's worth of quads between flushes.
constexpr int kQuadsPerFrame = 4096;

// range(0) states taken in turn, one quad each.
void BM_BatcherAlternatingStates(benchmark::State& state)
{
    const int states = static_cast<int>(state.range(0));
    tarvo_test::CFakeRenderDevice device;
    std::vector<std::unique_ptr<CTexture>> textures;
    for (int i = 0; i < states; ++i)
        textures.push_back(device.CreateTexture());
    CBatcher batcher;
    int next = 0, inFrame = 0;
    for (auto _ : state) {
        const BlendPair blend = (next & 1) ? kAdditiveBlend : kAlphaBlend;
        batcher.SetState(textures[static_cast<size_t>(next)].get(), blend);
        batcher.SetColor(1.0f, 0.5f, 0.25f, 1.0f);
        batcher.AddRotatedSquare(static_cast<float>(inFrame), 2.0f, 3.0f, 30.0f);
        if (++next == states)
            next = 0;
        if (++inFrame == kQuadsPerFrame) {
            batcher.Clear(); // what a flush leaves: empty groups with their storage
            inFrame = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// Two states (alpha and additive layers of one blob), 64, and a screen of text's glyphs.
BENCHMARK(BM_BatcherAlternatingStates)->Arg(2)->Arg(64)->Arg(2300);

// range(0): 0 at the level's own zoom, 1 zoomed out until all of the level (all 3000 blobs) is
// in view. The game's own pictures, the stars and the HUD are drawn as the game draws them.
void BM_FrameOf3000Blobs(benchmark::State& state)
{
    CBenchGameSetup setup;
    if (!setup.IsReady()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    auto world = std::make_unique<CDavodavuva>();
    CLevelDefinitions definitions;
    definitions.m_MenuWorldSeed = [] { return 1; };
    CManualClock clock{1000};
    world->SetLevelDefinitions(&definitions);
    world->SetClock(&clock);
    world->m_Zone = 22;
    world->StartLevel(2);
    world->RestartLevel(true);

    tarvo_test::CRecordingRenderer renderer;
    tarvo_test::CScopedFakeDevice device(1280, 720, &renderer);
    GetResources().LoadTextures();
    renderer.SetWorld(world.get());
    renderer.Init();
    renderer.ResetForLevel();
    CGameView view(*world);
    view.SetViewSize(1280, 720);
    view.ResetForLevel(nullptr);
    if (state.range(0) == 1)
        view.SetZoom(view.m_MinZoom);
    view.UpdateViewRect();
    view.m_Fade = 1.0f; // the level's cards are over
    view.m_HudFade = 1.0f;
    size_t vertices = 0;
    for (auto _ : state) {
        renderer.ClearRecord();
        renderer.Update(1.0f / 80.0f);
        renderer.Render(view);
    }
    for (const tarvo_test::DrawnBatch& batch : renderer.m_Draws)
        vertices += batch.vertices.size();
    state.counters["blobs"] = world->m_BlobCount;
    state.counters["quads"] = static_cast<double>(vertices / 6);
    world->SetLevelDefinitions(nullptr);
    world->SetClock(nullptr);
}
BENCHMARK(BM_FrameOf3000Blobs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The frame the game draws behind the main menu: the game's view update and the renderer's
// whole frame through the game's renderer seam, as the windowed game runs it.
void BM_MenuWorldFrame(benchmark::State& state)
{
    CBenchGameSetup setup;
    if (!setup.IsReady()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    auto world = std::make_unique<CDavodavuva>();
    CGameStats stats;
    tarvo_test::CRecordingRenderer renderer;
    tarvo_test::CScopedFakeDevice device(1280, 720, &renderer);
    CGameRenderer gameRenderer(renderer);
    CGame game(*world, stats);
    game.SetRenderer(&gameRenderer);
    game.Initialize(false, false);
    setup.RunStartupFrames(game, [] {});
    for (auto _ : state) {
        renderer.ClearRecord();
        game.DrawFrame();
    }
    state.counters["blobs"] = world->m_BlobCount;
    state.counters["draws"] = static_cast<double>(renderer.m_Draws.size());
    game.SetRenderer(nullptr);
}
BENCHMARK(BM_MenuWorldFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
