// The game's frame of the menu world drawn by the GL renderer into a real window (needs an X
// display). On Xvfb the frame is rasterised by Mesa's llvmpipe, whose thread count
// (LP_NUM_THREADS, one per core by default) decides the fill speed: report it with the figures.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "BenchGameSetup.h"
#include "app/GameDisplay.h"
#include "app/X11Window.h"
#include "progress/GameStats.h"
#include "sim/World.h"

namespace {

void BM_GLMenuWorldFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    CBenchGameSetup setup;
    if (!std::getenv("DISPLAY") || !setup.IsReady()) {
        state.SkipWithError("needs an X display (DISPLAY) and a temporary folder");
        return;
    }
    auto world = std::make_unique<CDavodavuva>();
    CGameStats stats;
    CGame game(*world, stats);
    CGameDisplay display(game);
    IWindowInput input;
    CX11Window window(input);
    window.SetRequestedSize(width, height);
    if (!window.Create(CWideString(L"Tarvo benchmark"), false, 0, nullptr)) {
        state.SkipWithError("no window");
        return;
    }
    game.Initialize(false, false);
    setup.RunStartupFrames(game, [&window] { window.SwapBuffers(); });
    // The swap waits for the rasteriser to finish the frame.
    for (auto _ : state) {
        game.DrawFrame();
        window.SwapBuffers();
    }
    game.Teardown(false);
    window.Destroy();
}
// Wall time: the rasteriser works on threads of its own.
BENCHMARK(BM_GLMenuWorldFrame)->Args({1280, 720})->Args({800, 600})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
