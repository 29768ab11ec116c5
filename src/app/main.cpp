#include "app/Entry.h"
#include "app/GameAdapter.h"
#include "app/HeadlessWindow.h"
#include "audio/GameSound.h"
#include "game/Game.h"
#include "progress/GameStats.h"
#include "sim/World.h"

int main(int argc, char** argv)
{
    CGameSound sound; // outlives the game that plays through it
    CGame game(GetWorld(), GetGameStats());
    game.SetSound(&sound);
    CAppGameAdapter adapter(game);
    return RunApp(argc, argv, adapter, [&game] {
        return std::make_unique<CHeadlessWindow>([&game] { game.OnWindowClosed(); });
    });
}
