#pragma once
#include <string>
#include <vector>

#include "console/Command.h"
#include "game/GameInterfaces.h"
#include "replay/ReplayFormat.h"

class CGame;
class CFrameEncoder;

// Where a recorded attempt goes once it is over.
class IReplaySink {
public:
    virtual ~IReplaySink() = default;
    virtual void OnAttemptRecorded(const ReplayData& replay) = 0;
};

// Records every level attempt as it is played: the state it started from, then each frame's
// time, the pointer where the frame read it, the command text that reached the game and the
// window's and the sound's events, until the level is won or lost, or left. While it records,
// the game's clock is its own: it moves by exactly each frame's time, so that what the game
// read is what was recorded.
class CReplayRecorder : public IFrameInput, public ICommandTap {
public:
    // Installs itself into the game (frame input, command tap, clock) at once, and out again
    // at destruction.
    CReplayRecorder(CGame& game, IReplaySink& sink);
    ~CReplayRecorder() override;
    CReplayRecorder(const CReplayRecorder&) = delete;
    CReplayRecorder& operator=(const CReplayRecorder&) = delete;

    bool IsRecording() const { return m_Encoder != nullptr; }
    // The bytes recorded of the attempt so far.
    size_t RecordedBytes() const;

    // ---- IFrameInput ----
    void BeginFrame() override;
    bool SongLoading(bool loading) override;
    float FrameTime(float milliseconds) override;
    void BeforeCommands() override;
    void EndUpdate() override;
    void OnLevelStarting(bool newLevel) override;
    void OnLevelStarted() override;
    void OnLevelLeft() override;
    bool AdmitFocusChange(bool focused) override;

    // ---- ICommandTap ----
    void OnOutsideText(const wchar_t* text, int length) override;

    // A checkpoint (the world's fingerprint) every this many frames.
    static constexpr uint32_t kCheckpointFrames = 256;
    // An attempt longer than this (hours of play) is dropped rather than kept in memory.
    static constexpr size_t kMaxAttemptBytes = 16u << 20;

private:
    void Finish(const ReplayEnd& end);
    void Drop(const wchar_t* reason);

    CGame& m_Game;
    IReplaySink& m_Sink;
    CManualGameClock m_Clock;
    IGameClock* m_PreviousClock;

    // The attempt being recorded (no encoder: none), or about to be (a start taken).
    ReplayData m_Data;
    std::unique_ptr<CFrameEncoder> m_Encoder;
    bool m_StartTaken = false;

    // What the frame has gathered so far.
    FrameRecord m_Frame;
    FrameTiming m_Timing;
    float m_SmoothedFpsBefore = 0.0f;
    uint32_t m_PointerReadsBefore = 0;
    std::string m_PendingText;
    std::vector<bool> m_PendingFocus;
    bool m_SongLoading = false;
    int32_t m_ViewWidth = 0, m_ViewHeight = 0;
    // How the level stood when the frame's commands began (they may leave it).
    ReplayEnd m_EndBeforeCommands;
    bool m_CommandsRunning = false;
    bool m_InUpdate = false;
};
