#include "app/Entry.h"
#include "app/GameAdapter.h"
#include "app/GameDisplay.h"
#include "app/GameFrontEnd.h"
#include "app/ReplayRun.h"
#include "app/TimeDemo.h"
#include "app/X11Window.h"
#include "audio/GameSound.h"
#include "game/Game.h"
#include "progress/GameStats.h"
#include "replay/ReplaySession.h"
#include "sim/World.h"

#include <cstdio>

int main(int argc, char** argv)
{
    CGameSound sound; // outlives the game that plays through it
    CGame game(GetWorld(), GetGameStats());
    game.SetSound(&sound);
    CGameDisplay display(game); // the GL renderer, and the windows it draws into
    CGameFrontEnd frontEnd(game, display.Renderer());
    const AppWindowFactory makeWindow = [&display]() -> std::unique_ptr<IAppWindow> { return display.MakeWindow(); };

    std::string replay;
    switch (FindReplayArgument(argc, argv, replay)) {
    case EReplayArgument::kPlay: return RunReplay(argc, argv, game, makeWindow, replay);
    case EReplayArgument::kMissingFile: std::fprintf(stderr, "tarvo: replay needs a replay file\n"); return 2;
    case EReplayArgument::kNone: break;
    }
    // Every level attempt is recorded into the player's folder.
    CReplaySession replays(game);
    CAppGameAdapter adapter(game);
    return RunGameApp(argc, argv, game, adapter, makeWindow, &display.Renderer());
}
