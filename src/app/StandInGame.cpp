#include "app/StandInGame.h"

#include "core/Log.h"
#include "core/Version.h"

void CStandInGame::PreInitialize()
{
    LogPrint(L"Preinitializing game: %ls version %d.%d.%d %d", L"MORV", kVersionMajor, kVersionMinor, kVersionPatch,
             GetBuildNumber());
}

bool CStandInGame::Initialize(bool, bool)
{
    LogPrint(L"Initializing game");
    return true;
}

void CStandInGame::Update(float frameMilliseconds)
{
    ++m_Frames;
    m_LastFrameMs = frameMilliseconds;
}

void CStandInGame::Teardown(bool) {}
