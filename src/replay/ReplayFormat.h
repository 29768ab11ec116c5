#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "replay/ReplayFrames.h"

// A replay file: one level attempt as it was played, from the state the attempt started from,
// through every frame's input, to how it ended. docs/replay-format.md describes the bytes.

inline constexpr char kReplayMagic[8] = {'T', 'A', 'R', 'V', 'O', 'R', 'P', 'L'};
inline constexpr uint16_t kReplayFormatVersion = 1;
// A file larger than this is not a replay of ours.
inline constexpr size_t kMaxReplayFileSize = 64u << 20;

// The build that recorded a replay. Only the same build plays it back the same: the version,
// and a fingerprint of the sources (and the compiler) the game was built from. The build
// number (a day count) is kept to name the build in messages.
struct ReplayBuild {
    uint8_t m_Major = 0, m_Minor = 0, m_Patch = 0;
    uint32_t m_BuildNumber = 0;
    uint64_t m_SourceStamp = 0;

    bool PlaysLike(const ReplayBuild& other) const
    {
        return m_Major == other.m_Major && m_Minor == other.m_Minor && m_Patch == other.m_Patch &&
               m_SourceStamp == other.m_SourceStamp;
    }
    // "1.6.1 (build 7043, sources 0123456789abcdef)"
    std::string Describe() const;
};

// One ramp of the time or zoom keys: the game's GameRamp.
struct ReplayRamp {
    float m_Delay = -1.0f;
    int32_t m_Direction = 0;
    int32_t m_Tap = 0;
};

// The state an attempt started from, as far as the level's own set-up does not make it: taken
// just before the level was set up (after the update's frame time was smoothed), and put back
// before the replay sets the level up the same way.
struct ReplayStart {
    // The level.
    int32_t m_Zone = 0, m_Level = 0, m_Attempt = 0;
    int32_t m_VariantSeed = 0;
    bool m_NewLevel = false;
    // The world's state that carries over from the attempt before.
    float m_TargetTimeDilation = 1.0f;
    bool m_MultiTouch = false, m_EnteredFromPreviousZone = false, m_VariantWinCounted = false,
         m_TutorialCompletePending = false;
    int32_t m_Failures = 0, m_RunStartLevel = 0, m_NextZone = 0;
    float m_EjectFraction = 0.0f;
    uint32_t m_MsSinceLastEject = 0;
    // The game's.
    float m_SmoothedFps = 0.0f; // before the first frame's update smoothed it
    ReplayRamp m_TimeRamp, m_ZoomRamp;
    bool m_FireHeld = false;
    float m_HudFade = 0.0f;
    int64_t m_UsSinceTimeWarp = 0;
    bool m_Paused = false;
    int32_t m_MenuMode = 0;
    bool m_ZoomEnabled = true;
    bool m_SongLoading = false;
    // The game's start-up frames still to run (they step no world): an attempt started in them
    // plays back only from a fresh start of the game.
    int32_t m_StartupFrames = 0;
    // Set up between two frames (a command run at once, not in a frame's update): the first
    // frame is then the next one, whole.
    bool m_BetweenFrames = false;
    // The view.
    int32_t m_ViewWidth = 0, m_ViewHeight = 0;
    float m_Zoom = 1.0f, m_TargetZoom = 1.0f, m_MinZoom = 0.0f, m_MaxZoom = 10.0f;
    float m_EdgeMarginX = 50.0f, m_EdgeMarginY = 50.0f;
    float m_ViewLeft = 0.0f, m_ViewRight = 0.0f, m_ViewTop = 0.0f, m_ViewBottom = 0.0f;
    float m_Fade = 0.0f;
    int32_t m_PointerX = 0, m_PointerY = 0;
    // The first frame: the clock the game read then, and its time.
    int64_t m_ClockMicroseconds = 0;
    FrameTiming m_Timing;
    // The settings that shape a run (name, value), and the command text that was still queued
    // behind the command that started the attempt (UTF-8).
    std::vector<std::pair<std::string, std::string>> m_Settings;
    std::string m_PendingText;
    // The world's fingerprint once the level was set up.
    uint64_t m_SetupFingerprint = 0;
};

enum class EReplayOutcome : uint8_t {
    kLeft = 0, // the level was left (or the game closed) before its end
    kWon = 1,
    kLost = 2, // the player was absorbed
};

struct ReplayEnd {
    EReplayOutcome m_Outcome = EReplayOutcome::kLeft;
    bool m_CountsForBests = false; // a win the records keep (not a random variant's)
    float m_LevelTime = 0.0f;
    float m_PlayerMass = 0.0f;
    float m_ActiveTime = 0.0f; // the time the records keep as the best time
    float m_MassSpent = 0.0f;  // the fraction of mass ejected, the records' least mass spent
    uint64_t m_Fingerprint = 0;

    bool operator==(const ReplayEnd& other) const;
};

struct ReplayData {
    ReplayBuild m_Build;
    ReplayStart m_Start;
    uint32_t m_FrameCount = 0;
    std::vector<uint8_t> m_Frames; // the frame stream (ReplayFrames.h)
    ReplayEnd m_End;

    // Where the frame stream starts from.
    FrameStreamState StreamStart() const;
};

std::vector<uint8_t> EncodeReplay(const ReplayData& data);
// Writes a file's length and checksum over its last bytes and the length field: what the encoder
// does last (and what a tool that changes a file's bytes does after). Too short a file stays.
void SealReplay(std::vector<uint8_t>& file);

enum class EReplayRead {
    kOk = 0,
    kNotAReplay,   // no replay's first bytes, or far too large
    kOtherFormat,  // a format version this build cannot read
    kTruncated,    // shorter than the file says it is
    kDamaged,      // the checksum or the contents do not hold
    kOtherBuild,   // recorded by a build that does not play the same
};

// Reads a whole file's bytes; the message says what is wrong in a sentence for the player.
// Every frame is decoded once here, so that a file that reads is played to its end.
EReplayRead DecodeReplay(const uint8_t* bytes, size_t size, const ReplayBuild& thisBuild, ReplayData& data,
                         std::string& message);
// The same for a file of any build (tools that only look at files, the fuzzer).
EReplayRead DecodeReplayOfAnyBuild(const uint8_t* bytes, size_t size, ReplayData& data, std::string& message);
