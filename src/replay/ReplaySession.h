#pragma once
#include <memory>

#include "game/GameInterfaces.h"
#include "replay/ReplayStore.h"

class CGame;
class CReplayPlayer;
class CReplayRecorder;

// The replays of the game being played: every attempt recorded into the player's folder, and a
// level's best replay shown from the main menu when the menus ask (watchBestReplay), with the
// pause key to stop it and the main menu back at its end.
class CReplaySession : public IGameReplays {
public:
    // Installs itself as the game's replays, and out again at destruction; without recording
    // the attempts played are not kept.
    explicit CReplaySession(CGame& game, bool record = true);
    ~CReplaySession() override;
    CReplaySession(const CReplaySession&) = delete;
    CReplaySession& operator=(const CReplaySession&) = delete;

    bool HasBestReplay(int zone, int level) const override;
    bool WatchBestReplay(int zone, int level) override;
    bool IsWatching() const override;
    void StopRecording() override;

private:
    CGame& m_Game;
    CReplayStore m_Store;
    std::unique_ptr<CReplayRecorder> m_Recorder;
    std::unique_ptr<CReplayPlayer> m_Player; // the last one shown, kept until the next
};
