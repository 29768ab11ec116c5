#include "app/Entry.h"
#include "app/GameAdapter.h"
#include "app/GameDisplay.h"
#include "app/GameFrontEnd.h"
#include "app/TimeDemo.h"
#include "app/X11Window.h"
#include "audio/GameSound.h"
#include "game/Game.h"
#include "progress/GameStats.h"
#include "sim/World.h"

int main(int argc, char** argv)
{
    CGameSound sound; // outlives the game that plays through it
    CGame game(GetWorld(), GetGameStats());
    game.SetSound(&sound);
    CGameDisplay display(game); // the GL renderer, and the windows it draws into
    CGameFrontEnd frontEnd(game, display.Renderer());
    CAppGameAdapter adapter(game);
    return RunGameApp(
        argc, argv, game, adapter, [&display]() -> std::unique_ptr<IAppWindow> { return display.MakeWindow(); },
        &display.Renderer());
}
