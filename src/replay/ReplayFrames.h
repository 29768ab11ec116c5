#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "replay/ReplayBytes.h"

// One frame of a level attempt as it reached the game: the frame's time, the pointer where the
// frame read it, the command text queued since the last frame's commands ran, and the rare
// events of the window and the sound. Each frame is stored against the one before it, so that a
// frame that only lets time pass costs a byte or less (see docs/replay-format.md).

// The frame's time: whole microseconds (the clock the game reads moves by these), and the
// milliseconds the update runs on, which are the microseconds / 1000 unless a frame said
// otherwise (a runner's frame time such as 12.3456 ms).
struct FrameTiming {
    uint32_t m_Microseconds = 0;
    float m_Milliseconds = 0.0f;
};

// The milliseconds that whole microseconds give, as the frame loop measures them.
float MillisecondsOf(uint32_t microseconds);
// The microseconds a frame time stands for (rounded to the nearest).
uint32_t MicrosecondsOf(float milliseconds);

struct FrameRecord {
    FrameTiming m_Timing;
    bool m_HasPointer = false; // the frame turned the pointer into a world point
    int32_t m_PointerX = 0, m_PointerY = 0;
    std::string m_Text; // UTF-8
    // Events, present when set.
    std::optional<std::pair<int32_t, int32_t>> m_ViewSize;
    std::vector<bool> m_Focus; // each change of the window's focus, in order
    std::optional<bool> m_SongLoading;
    std::optional<uint64_t> m_Checkpoint; // the world's fingerprint at the end of the frame

    bool IsPlain() const;
};

// The event kinds of a frame record, as stored.
enum class EFrameEvent : uint8_t {
    kViewSize = 1,
    kFocus = 2,
    kSongLoading = 3,
    kFrameMilliseconds = 4,
    kCheckpoint = 5,
};

// The state both ends of the stream carry from frame to frame.
struct FrameStreamState {
    FrameTiming m_Timing;
    int32_t m_PointerX = 0, m_PointerY = 0;
};

class CFrameEncoder {
public:
    explicit CFrameEncoder(const FrameStreamState& start) : m_State(start) {}
    void Add(const FrameRecord& frame);
    // Ends a pending run of plain frames; call before taking the bytes.
    void Flush();
    const std::vector<uint8_t>& Bytes() const { return m_Out.Data(); }
    size_t Size() const { return m_Out.Data().size() + (m_Run > 0 ? 1 : 0); }
    uint32_t Count() const { return m_Count; }

private:
    CByteWriter m_Out;
    FrameStreamState m_State;
    int m_Run = 0;
    uint32_t m_Count = 0;
};

// The longest command text one frame carries, and the most events: a file claiming more is
// damaged.
inline constexpr size_t kMaxFrameText = 1 << 20;
inline constexpr uint64_t kMaxFrameEvents = 64;
inline constexpr int32_t kMaxViewSide = 100000;

class CFrameDecoder {
public:
    CFrameDecoder(const uint8_t* data, size_t size, const FrameStreamState& start) : m_In(data, size), m_State(start) {}
    // The next frame; false at the end of the bytes or on damage (Failed tells them apart).
    bool Next(FrameRecord& frame);
    bool Failed() const { return !m_In.Ok(); }
    bool AtEnd() const { return m_RunLeft == 0 && m_In.AtEnd(); }

private:
    bool ReadEvent(FrameRecord& frame);

    CByteReader m_In;
    FrameStreamState m_State;
    int m_RunLeft = 0;
};
