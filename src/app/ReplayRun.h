#pragma once
#include <memory>
#include <string>

#include "app/GameAdapter.h"

class CGame;
class CReplayPlayer;

// "replay FILE" on the game's command line (the word in any case, the file right after it).
enum class EReplayArgument { kNone, kPlay, kMissingFile };
EReplayArgument FindReplayArgument(int argc, char** argv, std::string& path);

// The game started to play one replay: once the game is up the replay plays (the pause key
// stops it), and when it is over its verdict is printed and logged and the game ends.
class CReplayRunGame : public CAppGameAdapter {
public:
    CReplayRunGame(CGame& game, std::unique_ptr<CReplayPlayer> player);
    ~CReplayRunGame() override;
    bool Initialize(bool sound, bool splash) override;
    void Update(float frameMilliseconds) override;
    // Whether it played as it was recorded.
    bool Matched() const;

private:
    std::unique_ptr<CReplayPlayer> m_Player;
    bool m_Reported = false;
};

// The whole program for "replay FILE": 0 when the replay played as it was recorded, 3 when it
// did not, 2 when the file cannot be played (the message says why), 1 without a window.
int RunReplay(int argc, char** argv, CGame& game, const AppWindowFactory& makeWindow, const std::string& path);
