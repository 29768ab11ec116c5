/*
 * Runs the console side of the application without a real game: start-up first, then the buffered
 * commands on each update. Only the final teardown writes the configuration, and it does so before
 * the console is shut down.
 */
#include "app/StandInGame.h"

#include "console/Command.h"
#include "console/Startup.h"
#include "core/Log.h"
#include "core/Version.h"

void CStandInGame::PreInitialize()
{
    LogPrint(L"Preinitializing game: %ls version %d.%d.%d %d", L"MORV", kVersionMajor, kVersionMinor, kVersionPatch,
             GetBuildNumber());
    RunConsoleStartup([](CCommandController&) {});
}

bool CStandInGame::Initialize(bool, bool)
{
    LogPrint(L"Initializing game");
    return true;
}

void CStandInGame::Update(float frameMilliseconds)
{
    if (GetCommandController())
        GetCommandController()->ExecuteBuffer();
    ++m_Frames;
    m_LastFrameMs = frameMilliseconds;
}

void CStandInGame::Teardown(bool final)
{
    if (!final)
        return;
    WriteConfig();
    ShutdownConsole();
}
