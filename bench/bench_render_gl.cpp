// The game's frame of the menu world drawn by the GL renderer into a real window (needs an X
// display). On Xvfb the frame is rasterised by Mesa's llvmpipe, whose thread count
// (LP_NUM_THREADS, one per core by default) decides the fill speed: report it with the figures.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GameDisplay.h"
#include "app/X11Window.h"
#include "core/File.h"
#include "game/Game.h"
#include "game/GameFlags.h"
#include "progress/GameStats.h"
#include "sim/SimGlobals.h"
#include "sim/World.h"

namespace {

void BM_GLMenuWorldFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    char folder[] = "/tmp/tarvo-bench-XXXXXX";
    if (!std::getenv("DISPLAY") || !mkdtemp(folder)) {
        state.SkipWithError("needs an X display (DISPLAY) and a temporary folder");
        return;
    }
    SetUserDirectory(CWideString::FromUtf8(std::string(folder) + "/"));
    SetInstallDirectory(CWideString::FromUtf8(std::string(TARVO_BENCH_GAME_DIR) + "/"));
    ResetSimGlobals();
    CManualGameClock clock(1000LL * 1000 * 1000);
    SetGameClock(&clock);
    {
        auto world = std::make_unique<CDavodavuva>();
        CGameStats stats;
        CGame game(*world, stats);
        CGameDisplay display(game);
        IWindowInput input;
        CX11Window window(input);
        window.SetRequestedSize(width, height);
        if (!window.Create(CWideString(L"Tarvo benchmark"), false, 0, nullptr)) {
            state.SkipWithError("no window");
        } else {
            game.Initialize(false, false);
            for (int i = 0; i < 3; ++i) { // past the start-up frames
                game.DrawFrame();
                clock.Advance(12500);
                game.Update(12.5f);
                window.SwapBuffers();
            }
            // The swap waits for the rasteriser to finish the frame.
            for (auto _ : state) {
                game.DrawFrame();
                window.SwapBuffers();
            }
            game.Teardown(false);
        }
        window.Destroy();
    }
    SetGameClock(nullptr);
    std::filesystem::remove_all(folder);
}
// Wall time: the rasteriser works on threads of its own.
BENCHMARK(BM_GLMenuWorldFrame)->Args({1280, 720})->Args({800, 600})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
