// The menus' share of a frame: the map of zones (every button, drifting, with a hovered zone
// open and its banner) and the game menu's sound page, each updated and drawn through the
// recording renderer with the build's fonts and pictures, from the update to the last flush.

#include <benchmark/benchmark.h>

#include "BenchGameSetup.h"
#include "console/Command.h"
#include "fakes/FakeRenderDevice.h"
#include "fakes/RecordingRenderer.h"
#include "game/GameFlags.h"
#include "progress/Achievements.h"
#include "progress/GameStats.h"
#include "render/Resources.h"
#include "sim/World.h"
#include "ui/GameMenus.h"
#include "ui/MainMenu.h"

namespace {

// The store's fonts and pictures, loaded once by a device of their own (made and gone before the
// benchmark's device, which it would otherwise replace).
bool LoadStore()
{
    CResources& store = GetResources();
    if (!store.GetFont(1).IsLoaded()) {
        tarvo_test::CScopedFakeDevice loader(800, 600, nullptr);
        store.LoadFonts();
        store.LoadTextures();
    }
    return true;
}

struct MenuBench {
    MenuBench() { m_Stats.LoadStats(false); }
    CBenchGameSetup m_Setup;
    bool m_Loaded = LoadStore();
    tarvo_test::CRecordingRenderer m_Renderer;
    tarvo_test::CScopedFakeDevice m_Device{1280, 720, nullptr};
    CGameStats m_Stats;
    CSmartPtr<CCommandController> m_Controller{new CCommandController};
};

void BM_MainMenuFrame(benchmark::State& state)
{
    MenuBench bench;
    for (int zone = 1; zone < kZoneCount; ++zone) // every zone on the map, endless ones too
        bench.m_Stats.m_Zones[zone].m_Completed = 1;
    CSmartPtr<CMainMenu> menu(new CMainMenu);
    menu->Build(bench.m_Controller, bench.m_Stats);
    menu->Activate();
    menu->OnMouseMove(640, 720 - 302); // resting on the intro zone
    for (auto _ : state) {
        menu->Update(0.0125f);
        menu->Draw(bench.m_Renderer);
        bench.m_Renderer.ClearRecord();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MainMenuFrame);

void BM_SoundPageFrame(benchmark::State& state)
{
    MenuBench bench;
    CDavodavuva world;
    CGame game(world, bench.m_Stats);
    CAchievementDB achievements(bench.m_Stats);
    achievements.RegisterAll();
    CGameMenus menus(game, achievements);
    menus.Build(bench.m_Controller);
    menus.SetMenuPage(kMenuSounds, false);
    CControlSet& set = menus.GetGameMenu();
    set.OnMouseMove(640, 720 - 420); // a tooltip over the music slider
    for (auto _ : state) {
        set.Update(0.0125f);
        set.Draw(bench.m_Renderer);
        bench.m_Renderer.ClearRecord();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SoundPageFrame);

} // namespace

BENCHMARK_MAIN();
