#include "replay/ReplaySession.h"

#include "console/Command.h"
#include "core/Log.h"
#include "game/Game.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayRecorder.h"

CReplaySession::CReplaySession(CGame& game, bool record) : m_Game(game)
{
    if (record)
        m_Recorder = std::make_unique<CReplayRecorder>(m_Game, m_Store);
    m_Game.SetReplays(this);
}

CReplaySession::~CReplaySession()
{
    m_Game.SetReplays(nullptr);
    m_Player.reset(); // gives the game its own input back (the recorder's)
    m_Recorder.reset();
}

bool CReplaySession::HasBestReplay(int zone, int level) const { return CReplayStore::HasBestReplay(zone, level); }

bool CReplaySession::IsWatching() const { return m_Player && !m_Player->IsOver(); }

void CReplaySession::StopRecording()
{
    m_Player.reset(); // first, as at the end: it hands the game's input back to the recorder
    m_Recorder.reset();
}

bool CReplaySession::WatchBestReplay(int zone, int level)
{
    if (IsWatching() || m_Game.IsInLevel()) {
        LogWarning(L"A best replay is shown from the main menu only");
        return false;
    }
    ReplayData replay;
    std::string message;
    const std::string path = CReplayStore::BestReplayPath(zone, level);
    if (LoadReplayFile(path, replay, message) != EReplayRead::kOk) {
        LogWarning(L"The best replay of zone %d level %d cannot be shown: %ls", zone, level,
                   CWideString::FromUtf8(message).CStr());
        return false;
    }
    m_Player = std::make_unique<CReplayPlayer>(m_Game, std::move(replay));
    m_Player->SetStopsWhenAsked(true);
    // The main menu comes back as a command, once the game has its own input again.
    m_Player->SetOnOver([] {
        if (CSmartPtr<CCommandController> controller = GetCommandController())
            controller->AddText(L"gotoMainMenu\n");
    });
    m_Player->Start();
    LogPrint(L"Showing the best replay of zone %d level %d", zone, level);
    return true;
}
