/*
 * Recognises a replay request on the command line and runs the game around one recorded replay.
 * RunReplay loads the file first, then gives the player to a game adapter that starts it after
 * initialisation and checks it after each update. The verdict is printed once, an exit is
 * requested, and the process status is taken from the verdict.
 */
#include "app/ReplayRun.h"

#include "core/AppControl.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayStore.h"

#include <cstdio>
#include <strings.h>

// The first "replay" after the program name decides; path is written only for kPlay. An empty next
// argument counts as missing.
EReplayArgument FindReplayArgument(int argc, char** argv, std::string& path)
{
    for (int i = 1; i < argc; ++i) {
        if (strcasecmp(argv[i], "replay") != 0)
            continue;
        if (i + 1 >= argc || !argv[i + 1][0])
            return EReplayArgument::kMissingFile;
        path = argv[i + 1];
        return EReplayArgument::kPlay;
    }
    return EReplayArgument::kNone;
}

CReplayRunGame::CReplayRunGame(CGame& game, std::unique_ptr<CReplayPlayer> player)
    : CAppGameAdapter(game), m_Player(std::move(player))
{
}

CReplayRunGame::~CReplayRunGame() = default;

bool CReplayRunGame::Initialize(bool sound, bool)
{
    // No splash: it would run the world at its own pace under the replay.
    const bool ok = CAppGameAdapter::Initialize(sound, false);
    m_Player->Start(); // once: a new window for the same game goes on with the same replay
    return ok;
}

void CReplayRunGame::Update(float frameMilliseconds)
{
    CAppGameAdapter::Update(frameMilliseconds);
    // Frames may still run after the exit request, so m_Reported keeps the verdict to one line.
    if (!m_Player->IsOver() || m_Reported)
        return;
    m_Reported = true;
    std::printf("replay %s: %s\n", m_Player->Matched() ? "match" : "mismatch", m_Player->Describe().c_str());
    std::fflush(stdout);
    RequestAppExit();
}

bool CReplayRunGame::Matched() const { return m_Player->Matched(); }

int RunReplay(int argc, char** argv, CGame& game, const AppWindowFactory& makeWindow, const std::string& path)
{
    ReplayData replay;
    std::string message;
    if (LoadReplayFile(path, replay, message) != EReplayRead::kOk) {
        std::fprintf(stderr, "tarvo: cannot play %s: %s\n", path.c_str(), message.c_str());
        return 2;
    }
    auto player = std::make_unique<CReplayPlayer>(game, std::move(replay));
    player->SetStopsWhenAsked(true); // the pause key ends the replay, and the game
    CReplayRunGame run(game, std::move(player));
    const int status = RunApp(argc, argv, run, makeWindow);
    // A failure of the application itself outranks the verdict: 3 is returned only when the run
    // ended with 0.
    return status != 0 ? status : run.Matched() ? 0 : 3;
}
