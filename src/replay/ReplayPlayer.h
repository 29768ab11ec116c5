#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/Command.h"
#include "game/GameInterfaces.h"
#include "replay/ReplayFormat.h"

class CGame;
class CFrameDecoder;

// How a replay went.
enum class EReplayVerdict {
    kPlaying = 0,
    kMatch,         // every checkpoint and the end came out as recorded, bit for bit
    kSetupDiffers,  // the level did not set up as it was recorded
    kDiverged,      // a checkpoint on the way came out differently
    kEndedEarly,    // the level ended, or was left, before the recorded end
    kEndDiffers,    // the end came out differently
    kStopped,       // the viewer stopped it
    kNeedsFreshStart, // it started in the game's first frames, and this game is past them
};

// Plays a recorded attempt back through the game's own code: from the game's main menu it puts
// back the state the attempt started from, sets the level up the same way, and then feeds each
// frame the recorded time, pointer, command text and events, in place of the game's own input,
// which is kept out (but for a request to stop). The player's records are left alone. At the
// end the level is compared with how it ended when it was played.
class CReplayPlayer : public IFrameInput, public ICommandTap {
public:
    CReplayPlayer(CGame& game, ReplayData replay);
    ~CReplayPlayer() override;
    CReplayPlayer(const CReplayPlayer&) = delete;
    CReplayPlayer& operator=(const CReplayPlayer&) = delete;

    // Takes over the game's input, clock and records until the replay is over; the first frame
    // is played once the game is past its start-up and has no command text queued.
    void Start();
    // Ends it at the end of this frame (at once between frames).
    void Stop();
    // A request to stop from the game's own input ends it at the end of its frame.
    void SetStopsWhenAsked(bool stops) { m_StopsWhenAsked = stops; }
    // Called once it is over and the game has its own input, clock and records back.
    void SetOnOver(std::function<void()> onOver) { m_OnOver = std::move(onOver); }
    bool IsOver() const { return m_Phase == EPhase::kOver; }
    // A request to stop came from the game's own input (the pause key or menu).
    bool IsStopRequested() const { return m_StopRequested; }
    EReplayVerdict GetVerdict() const { return m_Verdict; }
    bool Matched() const { return m_Verdict == EReplayVerdict::kMatch; }
    // The verdict in a sentence for the player.
    std::string Describe() const;
    const ReplayData& Replay() const { return m_Replay; }
    uint32_t FramesPlayed() const { return m_Index; }
    // How the level stood when the replay ended.
    const ReplayEnd& Played() const { return m_Played; }

    // ---- IFrameInput ----
    void BeginFrame() override;
    bool SongLoading(bool loading) override;
    float FrameTime(float milliseconds) override;
    void BeforeCommands() override;
    void EndUpdate() override;
    void OnLevelStarting(bool newLevel) override;
    void OnLevelLeft() override;
    bool AdmitFocusChange(bool focused) override;

    // ---- ICommandTap ----
    bool AdmitOutsideText(const wchar_t* text, int length) override;
    bool AdmitLine(const CTokenizer& tokens) override;

private:
    enum class EPhase { kIdle, kWaiting, kPlaying, kEnding, kOver };

    void StartLevel();
    // The first frame's start at its moment: before the frame, or before its commands.
    void StartFirstFrame(bool betweenFrames);
    void Inject(const std::string& text);
    void End(EReplayVerdict verdict);
    void Finish();
    bool Playing() const { return m_Phase == EPhase::kPlaying; }

    CGame& m_Game;
    ReplayData m_Replay;
    std::unique_ptr<CFrameDecoder> m_Decoder;
    EPhase m_Phase = EPhase::kIdle;
    EReplayVerdict m_Verdict = EReplayVerdict::kPlaying;
    uint32_t m_Index = 0; // the frame being played
    uint32_t m_FailedFrame = 0;
    uint64_t m_PlayedMicroseconds = 0;
    FrameRecord m_Frame;
    bool m_SongLoading = false;
    int32_t m_PointerX = 0, m_PointerY = 0;
    int32_t m_ViewWidth = 0, m_ViewHeight = 0;
    bool m_Starting = false;  // the replay sets the level up itself
    bool m_Injecting = false; // the replay's own text and focus changes go in
    bool m_StopRequested = false;
    bool m_StopsWhenAsked = false;
    std::function<void()> m_OnOver;
    ReplayEnd m_Played;

    // What the game had before the replay took over, given back at the end.
    CManualGameClock m_Clock;
    IGameClock* m_PreviousClock = nullptr;
    IFrameInput* m_PreviousInput = nullptr;
    ICommandTap* m_PreviousTap = nullptr;
    std::vector<std::pair<std::string, std::string>> m_PreviousSettings;
    bool m_PreviousMultiTouch = false;
};

// The outcome as a word ("won", "lost", "left").
const char* OutcomeName(EReplayOutcome outcome);
