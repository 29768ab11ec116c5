#include "app/Entry.h"
#include "app/HeadlessWindow.h"
#include "app/StandInGame.h"

int main(int argc, char** argv)
{
    CStandInGame game;
    return RunApp(argc, argv, game, [] { return std::make_unique<CHeadlessWindow>(); });
}
