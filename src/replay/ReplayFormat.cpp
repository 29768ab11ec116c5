/*
 * Turns a ReplayData into the bytes of a replay file and back. A file is the magic, version and
 * length, then the build, the start state, the frame stream and the end state, and last a
 * checksum. EncodeReplay writes the parts in that order and SealReplay fills in length and
 * checksum; Decode checks the outer layers first and parses the contents only when those hold.
 * Fields carry no tags, so each Write function and its Read partner must agree on order and
 * encoding.
 */
#include "replay/ReplayFormat.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// The longest setting name and value, and the most settings, a file may hold.
constexpr size_t kMaxSettingName = 64;
constexpr size_t kMaxSettingValue = 256;
constexpr uint64_t kMaxSettings = 64;
constexpr size_t kMaxPendingText = 1 << 20;
// About 268 million frames, which leaves room to count one past the limit in 32 bits.
constexpr uint64_t kMaxFrames = 1u << 28;
// Magic, version and length come first; the checksum is last.
constexpr size_t kPrefixSize = sizeof kReplayMagic + 2 + 4;
constexpr size_t kChecksumSize = 4;

// Nothing is checked on writing: a direction outside -1 to 1 or a tap outside 0 to 2 makes a file
// that ReadRamp refuses.
void WriteRamp(CByteWriter& w, const ReplayRamp& r)
{
    w.F32(r.m_Delay);
    w.Signed(r.m_Direction);
    w.Signed(r.m_Tap);
}

ReplayRamp ReadRamp(CByteReader& r)
{
    ReplayRamp ramp;
    ramp.m_Delay = r.F32();
    ramp.m_Direction = static_cast<int32_t>(r.BoundedSigned(-1, 1));
    ramp.m_Tap = static_cast<int32_t>(r.BoundedSigned(0, 2));
    return ramp;
}

void WriteBuild(CByteWriter& w, const ReplayBuild& b)
{
    w.U8(b.m_Major);
    w.U8(b.m_Minor);
    w.U8(b.m_Patch);
    w.Varint(b.m_BuildNumber);
    w.U64(b.m_SourceStamp);
}

ReplayBuild ReadBuild(CByteReader& r)
{
    ReplayBuild b;
    b.m_Major = r.U8();
    b.m_Minor = r.U8();
    b.m_Patch = r.U8();
    b.m_BuildNumber = static_cast<uint32_t>(r.Bounded(UINT32_MAX));
    b.m_SourceStamp = r.U64();
    return b;
}

// A field added, removed or moved here has to change in ReadStart as well, or every value after it
// is read from the wrong bytes.
void WriteStart(CByteWriter& w, const ReplayStart& s)
{
    w.Signed(s.m_Zone);
    w.Signed(s.m_Level);
    w.Signed(s.m_Attempt);
    w.Signed(s.m_VariantSeed);
    // Flags are written as a plain byte but read by Bool as a varint. The two agree because 0 and
    // 1 are below 0x80 and so are one-byte varints.
    w.U8(s.m_NewLevel);
    w.F32(s.m_TargetTimeDilation);
    w.U8(s.m_MultiTouch);
    w.U8(s.m_EnteredFromPreviousZone);
    w.U8(s.m_VariantWinCounted);
    w.U8(s.m_TutorialCompletePending);
    w.Signed(s.m_Failures);
    w.Signed(s.m_RunStartLevel);
    w.Signed(s.m_NextZone);
    w.F32(s.m_EjectFraction);
    w.Varint(s.m_MsSinceLastEject);
    w.F32(s.m_SmoothedFps);
    WriteRamp(w, s.m_TimeRamp);
    WriteRamp(w, s.m_ZoomRamp);
    w.U8(s.m_FireHeld);
    w.F32(s.m_HudFade);
    w.Signed(s.m_UsSinceTimeWarp);
    w.U8(s.m_Paused);
    w.Signed(s.m_MenuMode);
    w.U8(s.m_ZoomEnabled);
    w.U8(s.m_SongLoading);
    // A negative count would turn into a huge unsigned number, which the reader's limit of 16
    // refuses. The view sizes below work the same way.
    w.Varint(static_cast<uint64_t>(s.m_StartupFrames));
    w.U8(s.m_BetweenFrames);
    w.Varint(static_cast<uint64_t>(s.m_ViewWidth));
    w.Varint(static_cast<uint64_t>(s.m_ViewHeight));
    for (float f : {s.m_Zoom, s.m_TargetZoom, s.m_MinZoom, s.m_MaxZoom, s.m_EdgeMarginX, s.m_EdgeMarginY,
                    s.m_ViewLeft, s.m_ViewRight, s.m_ViewTop, s.m_ViewBottom, s.m_Fade})
        w.F32(f);
    w.Signed(s.m_PointerX);
    w.Signed(s.m_PointerY);
    w.Signed(s.m_ClockMicroseconds);
    w.Varint(s.m_Timing.m_Microseconds);
    w.F32(s.m_Timing.m_Milliseconds);
    // More than kMaxSettings pairs, or a longer name or value than the limits above, would still
    // be written but not read back.
    w.Varint(s.m_Settings.size());
    for (const auto& [name, value] : s.m_Settings) {
        w.String(name);
        w.String(value);
    }
    w.String(s.m_PendingText);
    w.U64(s.m_SetupFingerprint);
}

void ReadStart(CByteReader& r, ReplayStart& s)
{
    s.m_Zone = r.Int32();
    s.m_Level = r.Int32();
    s.m_Attempt = r.Int32();
    s.m_VariantSeed = r.Int32();
    s.m_NewLevel = r.Bool();
    s.m_TargetTimeDilation = r.F32();
    s.m_MultiTouch = r.Bool();
    s.m_EnteredFromPreviousZone = r.Bool();
    s.m_VariantWinCounted = r.Bool();
    s.m_TutorialCompletePending = r.Bool();
    s.m_Failures = r.Int32();
    s.m_RunStartLevel = r.Int32();
    s.m_NextZone = r.Int32();
    s.m_EjectFraction = r.F32();
    s.m_MsSinceLastEject = static_cast<uint32_t>(r.Bounded(UINT32_MAX));
    s.m_SmoothedFps = r.F32();
    s.m_TimeRamp = ReadRamp(r);
    s.m_ZoomRamp = ReadRamp(r);
    s.m_FireHeld = r.Bool();
    s.m_HudFade = r.F32();
    s.m_UsSinceTimeWarp = r.Signed();
    s.m_Paused = r.Bool();
    s.m_MenuMode = r.Int32();
    s.m_ZoomEnabled = r.Bool();
    s.m_SongLoading = r.Bool();
    s.m_StartupFrames = static_cast<int32_t>(r.Bounded(16));
    s.m_BetweenFrames = r.Bool();
    s.m_ViewWidth = static_cast<int32_t>(r.Bounded(kMaxViewSide));
    s.m_ViewHeight = static_cast<int32_t>(r.Bounded(kMaxViewSide));
    for (float* f : {&s.m_Zoom, &s.m_TargetZoom, &s.m_MinZoom, &s.m_MaxZoom, &s.m_EdgeMarginX, &s.m_EdgeMarginY,
                     &s.m_ViewLeft, &s.m_ViewRight, &s.m_ViewTop, &s.m_ViewBottom, &s.m_Fade})
        *f = r.F32();
    s.m_PointerX = r.Int32();
    s.m_PointerY = r.Int32();
    s.m_ClockMicroseconds = r.Signed();
    s.m_Timing.m_Microseconds = static_cast<uint32_t>(r.Bounded(UINT32_MAX));
    s.m_Timing.m_Milliseconds = r.F32();
    const uint64_t settings = r.Bounded(kMaxSettings);
    s.m_Settings.clear();
    // Stops at the first failure; otherwise a damaged file would add empty pairs up to the stated
    // count.
    for (uint64_t i = 0; i < settings && r.Ok(); ++i) {
        std::string name = r.String(kMaxSettingName);
        std::string value = r.String(kMaxSettingValue);
        s.m_Settings.emplace_back(std::move(name), std::move(value));
    }
    s.m_PendingText = r.String(kMaxPendingText);
    s.m_SetupFingerprint = r.U64();
}

void WriteEnd(CByteWriter& w, const ReplayEnd& e)
{
    w.U8(static_cast<uint8_t>(e.m_Outcome));
    w.U8(e.m_CountsForBests);
    w.F32(e.m_LevelTime);
    w.F32(e.m_PlayerMass);
    w.F32(e.m_ActiveTime);
    w.F32(e.m_MassSpent);
    w.U64(e.m_Fingerprint);
}

void ReadEnd(CByteReader& r, ReplayEnd& e)
{
    // An unknown outcome fails the reader but is still stored by the cast below; Decode throws the
    // whole data away in that case.
    const uint8_t outcome = r.U8();
    if (outcome > static_cast<uint8_t>(EReplayOutcome::kLost))
        r.Fail();
    e.m_Outcome = static_cast<EReplayOutcome>(outcome);
    e.m_CountsForBests = r.Bool();
    e.m_LevelTime = r.F32();
    e.m_PlayerMass = r.F32();
    e.m_ActiveTime = r.F32();
    e.m_MassSpent = r.F32();
    e.m_Fingerprint = r.U64();
}

// Compares bit patterns, so a NaN equals the same NaN and 0.0 differs from -0.0, as an exact
// playback check needs.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The whole frame stream decodes into exactly the frames the file counts.
bool FramesDecode(const ReplayData& data)
{
    CFrameDecoder decoder(data.m_Frames.data(), data.m_Frames.size(), data.StreamStart());
    FrameRecord frame;
    uint32_t count = 0;
    // Goes one frame past the stated count on purpose: with a count of 3 a fourth frame is tried,
    // and if it decodes, count ends at 4 and the comparison fails. It also keeps a long stream
    // from being decoded to its end in vain.
    while (count <= data.m_FrameCount && decoder.Next(frame))
        ++count;
    return !decoder.Failed() && count == data.m_FrameCount && decoder.AtEnd();
}

} // namespace

std::string ReplayBuild::Describe() const
{
    // The longest text is 56 characters, with three-digit version parts and a ten-digit build
    // number, so it fits with room to spare.
    char text[96];
    std::snprintf(text, sizeof text, "%u.%u.%u (build %u, sources %016" PRIx64 ")", m_Major, m_Minor, m_Patch,
                  m_BuildNumber, m_SourceStamp);
    return text;
}

bool ReplayEnd::operator==(const ReplayEnd& o) const
{
    return m_Outcome == o.m_Outcome && m_CountsForBests == o.m_CountsForBests && SameBits(m_LevelTime, o.m_LevelTime) &&
           SameBits(m_PlayerMass, o.m_PlayerMass) && SameBits(m_ActiveTime, o.m_ActiveTime) &&
           SameBits(m_MassSpent, o.m_MassSpent) && m_Fingerprint == o.m_Fingerprint;
}

// The state before the first frame. It comes from the start record and is not stored again with
// the stream, so a change to the start's timing or pointer also changes what the stream is decoded
// from.
FrameStreamState ReplayData::StreamStart() const
{
    FrameStreamState state;
    state.m_Timing = m_Start.m_Timing;
    state.m_PointerX = m_Start.m_PointerX;
    state.m_PointerY = m_Start.m_PointerY;
    return state;
}

std::vector<uint8_t> EncodeReplay(const ReplayData& data)
{
    CByteWriter w;
    for (char c : kReplayMagic)
        w.U8(static_cast<uint8_t>(c));
    w.U16(kReplayFormatVersion);
    w.U32(0); // the length, filled in below
    WriteBuild(w, data.m_Build);
    WriteStart(w, data.m_Start);
    w.Varint(data.m_FrameCount);
    w.Varint(data.m_Frames.size());
    w.Bytes(data.m_Frames.data(), data.m_Frames.size());
    WriteEnd(w, data.m_End);
    // Has to be there before sealing, because SealReplay overwrites the last four bytes and does
    // not append.
    w.U32(0); // the checksum
    SealReplay(w.Data());
    // Data returns a reference, so without the move the whole file would be copied.
    return std::move(w.Data());
}

// Can be run again after bytes of a file have been changed or added before the checksum: both
// fields are worked out afresh. A file too short to hold them is left as it is.
void SealReplay(std::vector<uint8_t>& file)
{
    if (file.size() < kPrefixSize + kChecksumSize)
        return;
    const auto length = static_cast<uint32_t>(file.size());
    // Lowest byte first, as U32 reads it: 300 bytes are stored as 2C 01 00 00.
    for (size_t i = 0; i < 4; ++i)
        file[sizeof kReplayMagic + 2 + i] = static_cast<uint8_t>(length >> (8 * i));
    // Comes after the length is in place, since the checksum covers it; it leaves out only its own
    // four bytes.
    const uint32_t crc = Crc32(file.data(), file.size() - kChecksumSize);
    for (size_t i = 0; i < 4; ++i)
        file[file.size() - kChecksumSize + i] = static_cast<uint8_t>(crc >> (8 * i));
}

namespace {

EReplayRead Decode(const uint8_t* bytes, size_t size, const ReplayBuild* thisBuild, ReplayData& data,
                   std::string& message)
{
    // Clears what the caller passed in, so the early returns below leave no contents of an earlier
    // replay.
    data = ReplayData();
    if (size < sizeof kReplayMagic || std::memcmp(bytes, kReplayMagic, sizeof kReplayMagic) != 0 ||
        size > kMaxReplayFileSize) {
        message = "it is not a Tarvo replay";
        return EReplayRead::kNotAReplay;
    }
    CByteReader prefix(bytes + sizeof kReplayMagic, size - sizeof kReplayMagic);
    const uint16_t version = prefix.U16();
    const uint32_t length = prefix.U32();
    if (!prefix.Ok()) {
        message = "it is cut short";
        return EReplayRead::kTruncated;
    }
    // Tested before length and checksum, so that a file of another format is reported as such and
    // not as damaged.
    if (version != kReplayFormatVersion) {
        message = "it is in replay format " + std::to_string(version) + ", and this version of Tarvo reads format " +
                  std::to_string(kReplayFormatVersion);
        return EReplayRead::kOtherFormat;
    }
    // A file shorter than its stated length was cut; one that is longer falls through to the
    // damaged case below.
    if (size < length) {
        message = "it is cut short (" + std::to_string(size) + " of its " + std::to_string(length) + " bytes)";
        return EReplayRead::kTruncated;
    }
    // The second half covers a tiny file whose length is honest: without it the subtractions below
    // would wrap round.
    if (size != length || length < kPrefixSize + kChecksumSize) {
        message = "it is damaged (its length does not hold)";
        return EReplayRead::kDamaged;
    }
    CByteReader tail(bytes + size - kChecksumSize, kChecksumSize);
    if (Crc32(bytes, size - kChecksumSize) != tail.U32()) {
        message = "it is damaged (its checksum does not match)";
        return EReplayRead::kDamaged;
    }

    // Spans only what lies between the length and the checksum, so AtEnd later means that the
    // contents were used up exactly.
    CByteReader r(bytes + kPrefixSize, size - kPrefixSize - kChecksumSize);
    data.m_Build = ReadBuild(r);
    // The build is compared before the rest is parsed. On a mismatch, data keeps the build that
    // was read and nothing else.
    if (r.Ok() && thisBuild && !data.m_Build.PlaysLike(*thisBuild)) {
        message = "it was recorded by Tarvo " + data.m_Build.Describe() + ", and only the same build plays it back as "
                  "it was played; this is Tarvo " + thisBuild->Describe();
        return EReplayRead::kOtherBuild;
    }
    ReadStart(r, data.m_Start);
    data.m_FrameCount = static_cast<uint32_t>(r.Bounded(kMaxFrames));
    // Left is taken before the length's own bytes are read, so this bound is slightly loose; Take
    // makes the exact check, before anything is allocated.
    const uint64_t frameBytes = r.Bounded(r.Left());
    if (const uint8_t* frames = r.Take(static_cast<size_t>(frameBytes)))
        data.m_Frames.assign(frames, frames + frameBytes);
    ReadEnd(r, data.m_End);
    // One test serves all the reads above, since AtEnd is false once any has failed. The frames
    // are decoded last, and only for contents that were read in full; a replay without frames is
    // refused.
    if (!r.AtEnd() || data.m_FrameCount == 0 || !FramesDecode(data)) {
        message = "it is damaged (its contents do not hold)";
        data = ReplayData();
        return EReplayRead::kDamaged;
    }
    return EReplayRead::kOk;
}

} // namespace

EReplayRead DecodeReplay(const uint8_t* bytes, size_t size, const ReplayBuild& thisBuild, ReplayData& data,
                         std::string& message)
{
    return Decode(bytes, size, &thisBuild, data, message);
}

EReplayRead DecodeReplayOfAnyBuild(const uint8_t* bytes, size_t size, ReplayData& data, std::string& message)
{
    // The null build skips the comparison and nothing else: format, length, checksum and contents
    // are checked just the same.
    return Decode(bytes, size, nullptr, data, message);
}
