#include "app/Entry.h"
#include "app/GameAdapter.h"
#include "app/HeadlessWindow.h"
#include "game/Game.h"
#include "progress/GameStats.h"
#include "sim/World.h"

int main(int argc, char** argv)
{
    CGame game(GetWorld(), GetGameStats());
    CAppGameAdapter adapter(game);
    return RunApp(argc, argv, adapter, [] { return std::make_unique<CHeadlessWindow>(); });
}
