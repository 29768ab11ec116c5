/*
 * Packs the frames of a level attempt into a byte stream and reads them back one at a time. The
 * encoder and the decoder each carry a FrameStreamState and must begin from the same one, since
 * times and pointers are stored as differences from it. Add either lengthens a pending run or
 * writes that run out and then a record of its own, and Next undoes this. The parts of a record
 * are read in the order they were written: time, pointer, text, events.
 */
#include "replay/ReplayFrames.h"

#include <cmath>
#include <cstring>

namespace {

// The first byte of a frame: bit 7 starts a run of plain frames (bits 0-6: the count less one);
// otherwise bits 0-3 code the change of the frame's microseconds (0-14: zigzag -7..7, 15: a
// zigzag varint follows), bit 4 a pointer, bit 5 text, bit 6 events.
constexpr uint8_t kRunBit = 0x80;
// Seven bits hold the count less one, 0 to 127, so 128 is the longest run: 0x80 | 127 is 0xff.
constexpr int kMaxRun = 128;
constexpr uint8_t kTimeMask = 0x0f;
constexpr uint8_t kTimeEscape = 15;
constexpr uint8_t kPointerBit = 0x10;
constexpr uint8_t kTextBit = 0x20;
constexpr uint8_t kEventsBit = 0x40;

// Compares bit patterns, so a NaN equals itself and 0.0 differs from -0.0; with == a NaN frame
// time could never join a run.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

float MillisecondsOf(uint32_t microseconds) { return static_cast<float>(static_cast<double>(microseconds) / 1000.0); }

uint32_t MicrosecondsOf(float milliseconds)
{
    const double us = std::round(static_cast<double>(milliseconds) * 1000.0);
    // Written as a negation so that a NaN, which is not greater than anything, gives 0 like a
    // negative time.
    if (!(us > 0.0))
        return 0;
    // A double beyond the range of uint32_t has no defined conversion, so large times stop at the
    // maximum.
    return us >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(us);
}

// The time is not looked at: a plain frame still needs a record when its time differs from the
// frame before. Add makes its own test, which also accepts a pointer that has not moved.
bool FrameRecord::IsPlain() const
{
    return !m_HasPointer && m_Text.empty() && !m_ViewSize && m_Focus.empty() && !m_SongLoading && !m_Checkpoint;
}

void CFrameEncoder::Add(const FrameRecord& frame)
{
    ++m_Count;
    // What the decoder takes for the milliseconds unless told otherwise.
    const float expectedMs = frame.m_Timing.m_Microseconds == m_State.m_Timing.m_Microseconds
                                 ? m_State.m_Timing.m_Milliseconds
                                 : MillisecondsOf(frame.m_Timing.m_Microseconds);
    // True for 12.3456 ms stored with 12346 microseconds, which alone would give 12.346 ms. The
    // exact value then goes out as an event.
    const bool rawMs = !SameBits(frame.m_Timing.m_Milliseconds, expectedMs);
    const bool sameTime = frame.m_Timing.m_Microseconds == m_State.m_Timing.m_Microseconds && !rawMs;
    // A pointer that stayed where it was is not stored and decodes with m_HasPointer false, so a
    // reader has to keep the last position itself.
    const bool samePointer = !frame.m_HasPointer ||
                             (frame.m_PointerX == m_State.m_PointerX && frame.m_PointerY == m_State.m_PointerY);
    if (sameTime && samePointer && frame.m_Text.empty() && !frame.m_ViewSize && frame.m_Focus.empty() &&
        !frame.m_SongLoading && !frame.m_Checkpoint) {
        if (++m_Run == kMaxRun)
            Flush();
        return;
    }
    // The pending run holds earlier frames, so its byte has to come before this record.
    Flush();

    const int64_t delta = static_cast<int64_t>(frame.m_Timing.m_Microseconds) -
                          static_cast<int64_t>(m_State.m_Timing.m_Microseconds);
    const uint64_t zig = CByteWriter::ZigZag(delta);
    // A change of -7 is 13 and fits the low four bits. A change of -8 is 15, the escape value
    // itself, so it is written as 15 and then the varint 15.
    uint8_t first = zig < kTimeEscape ? static_cast<uint8_t>(zig) : kTimeEscape;
    if (!samePointer)
        first |= kPointerBit;
    if (!frame.m_Text.empty())
        first |= kTextBit;
    // This count has to agree with the events written below: the decoder reads just this many, and
    // a leftover byte would be taken for the start of the next frame.
    const uint64_t events = (frame.m_ViewSize ? 1 : 0) + frame.m_Focus.size() + (frame.m_SongLoading ? 1 : 0) +
                            (rawMs ? 1 : 0) + (frame.m_Checkpoint ? 1 : 0);
    if (events)
        first |= kEventsBit;
    m_Out.U8(first);
    if (zig >= kTimeEscape)
        m_Out.Varint(zig);
    if (!samePointer) {
        m_Out.Signed(static_cast<int64_t>(frame.m_PointerX) - m_State.m_PointerX);
        m_Out.Signed(static_cast<int64_t>(frame.m_PointerY) - m_State.m_PointerY);
        m_State.m_PointerX = frame.m_PointerX;
        m_State.m_PointerY = frame.m_PointerY;
    }
    if (!frame.m_Text.empty())
        m_Out.String(frame.m_Text);
    if (events) {
        m_Out.Varint(events);
        if (frame.m_ViewSize) {
            m_Out.U8(static_cast<uint8_t>(EFrameEvent::kViewSize));
            m_Out.Varint(static_cast<uint64_t>(frame.m_ViewSize->first));
            m_Out.Varint(static_cast<uint64_t>(frame.m_ViewSize->second));
        }
        for (bool focus : frame.m_Focus) {
            m_Out.U8(static_cast<uint8_t>(EFrameEvent::kFocus));
            m_Out.U8(focus ? 1 : 0);
        }
        if (frame.m_SongLoading) {
            m_Out.U8(static_cast<uint8_t>(EFrameEvent::kSongLoading));
            m_Out.U8(*frame.m_SongLoading ? 1 : 0);
        }
        if (rawMs) {
            m_Out.U8(static_cast<uint8_t>(EFrameEvent::kFrameMilliseconds));
            m_Out.F32(frame.m_Timing.m_Milliseconds);
        }
        if (frame.m_Checkpoint) {
            m_Out.U8(static_cast<uint8_t>(EFrameEvent::kCheckpoint));
            m_Out.U64(*frame.m_Checkpoint);
        }
    }
    // The milliseconds are kept too, so that a second frame of 12.3456 ms matches the state and
    // joins a run.
    m_State.m_Timing = frame.m_Timing;
}

void CFrameEncoder::Flush()
{
    if (m_Run == 0)
        return;
    m_Out.U8(static_cast<uint8_t>(kRunBit | (m_Run - 1)));
    m_Run = 0;
}

bool CFrameDecoder::Next(FrameRecord& frame)
{
    // A caller may pass the same record again, so the last frame's text and events are cleared
    // first.
    frame = FrameRecord();
    if (m_RunLeft > 0) {
        --m_RunLeft;
        frame.m_Timing = m_State.m_Timing;
        return true;
    }
    if (m_In.AtEnd() || !m_In.Ok())
        return false;
    const uint8_t first = m_In.U8();
    if (first & kRunBit) {
        m_RunLeft = first & 0x7f; // this frame, then that many more
        frame.m_Timing = m_State.m_Timing;
        return true;
    }
    const uint64_t zig = (first & kTimeMask) == kTimeEscape ? m_In.Varint() : (first & kTimeMask);
    const int64_t us = static_cast<int64_t>(m_State.m_Timing.m_Microseconds) + CByteReader::UnZigZag(zig);
    // Tested while still 64 bits wide; after the cast a negative time would look like a large
    // valid one.
    if (us < 0 || us > static_cast<int64_t>(UINT32_MAX)) {
        m_In.Fail();
        return false;
    }
    frame.m_Timing.m_Microseconds = static_cast<uint32_t>(us);
    // A frame whose microseconds did not change keeps the milliseconds it had.
    frame.m_Timing.m_Milliseconds = frame.m_Timing.m_Microseconds == m_State.m_Timing.m_Microseconds
                                        ? m_State.m_Timing.m_Milliseconds
                                        : MillisecondsOf(frame.m_Timing.m_Microseconds);
    if (first & kPointerBit) {
        // Two int32_t values differ by less than 2^32, so the bound admits every possible move and
        // keeps the sum well inside int64_t.
        const int64_t x = m_State.m_PointerX + m_In.BoundedSigned(-(int64_t(1) << 32), int64_t(1) << 32);
        const int64_t y = m_State.m_PointerY + m_In.BoundedSigned(-(int64_t(1) << 32), int64_t(1) << 32);
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
            m_In.Fail();
        frame.m_HasPointer = true;
        frame.m_PointerX = m_State.m_PointerX = static_cast<int32_t>(x);
        frame.m_PointerY = m_State.m_PointerY = static_cast<int32_t>(y);
    }
    if (first & kTextBit) {
        frame.m_Text = m_In.String(kMaxFrameText);
        if (frame.m_Text.empty())
            m_In.Fail(); // an empty text is never stored
    }
    if (first & kEventsBit) {
        const uint64_t events = m_In.Bounded(kMaxFrameEvents);
        if (events == 0)
            m_In.Fail();
        for (uint64_t e = 0; e < events && m_In.Ok(); ++e)
            if (!ReadEvent(frame))
                m_In.Fail();
    }
    // Saved after the events, because kFrameMilliseconds may have replaced the milliseconds and a
    // run that follows repeats them.
    m_State.m_Timing = frame.m_Timing;
    return m_In.Ok();
}

// Reads a kind byte and then its value. An unknown kind returns false, which fails the stream: its
// length is not known, so it cannot be skipped. Focus changes add up in order, while another kind
// that comes twice overwrites its earlier value.
bool CFrameDecoder::ReadEvent(FrameRecord& frame)
{
    switch (static_cast<EFrameEvent>(m_In.U8())) {
    case EFrameEvent::kViewSize: {
        const auto w = static_cast<int32_t>(m_In.Bounded(kMaxViewSide));
        const auto h = static_cast<int32_t>(m_In.Bounded(kMaxViewSide));
        frame.m_ViewSize = std::make_pair(w, h);
        return true;
    }
    case EFrameEvent::kFocus: frame.m_Focus.push_back(m_In.Bool()); return true;
    case EFrameEvent::kSongLoading: frame.m_SongLoading = m_In.Bool(); return true;
    case EFrameEvent::kFrameMilliseconds: frame.m_Timing.m_Milliseconds = m_In.F32(); return true;
    case EFrameEvent::kCheckpoint: frame.m_Checkpoint = m_In.U64(); return true;
    }
    return false;
}
