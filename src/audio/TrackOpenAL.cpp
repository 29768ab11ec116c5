/*
 * Plays sound tracks through OpenAL in two forms: decoded whole, with a source and buffer of their
 * own, or streamed through a slot borrowed from a shared set. After Load, a start goes through
 * StartTracksTogether, which prepares each track, starts the sources in one call and then marks
 * the tracks as playing. Gain and pitch are first stored in the track and sent to its source
 * separately. Streams also need UpdateStreamsTogether called regularly, as it refills their queues
 * and restarts sources that ran dry. Stop returns a stream's slot, so the track must be loaded
 * again before it can play.
 */
#include "audio/TrackOpenAL.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/OpenALDevice.h"
#include "audio/OpenALState.h"
#include "audio/Slew.h"
#include "audio/SoundBuffer.h"
#include "audio/SoundOpenAL.h"
#include "core/Log.h"
#include "core/Math.h"

namespace {

constexpr float kSendThreshold = 0.01f; // gains and pitches closer than this are not re-sent
constexpr float kMaxPitch = 2.0f;

// A track without a slot carries the index -1, which gives null here like any other index out of
// range.
StreamSlot* SlotOf(int index)
{
    if (index < 0 || index >= GetOpenAL().m_StreamSlotCount)
        return nullptr;
    return &GetOpenAL().m_Slots[static_cast<size_t>(index)];
}

// The slot is marked as taken before it is returned, and ReleaseStreamSlot is what frees it again.
// The result is -1 when all are in use.
int TakeFreeSlot()
{
    OpenALState& al = GetOpenAL();
    for (int i = 0; i < al.m_StreamSlotCount; ++i) {
        if (al.m_Slots[static_cast<size_t>(i)].m_Free) {
            al.m_Slots[static_cast<size_t>(i)].m_Free = false;
            return i;
        }
    }
    return -1;
}

void LogStartError(const CTrackOpenAL& track, int error)
{
    LogWarning(L"error (%d) playing track (%ls) source %d", error, track.GetName().CStr(),
               static_cast<int>(track.GetSource()));
}

} // namespace

CTrackOpenAL::CTrackOpenAL(const CWideString& name, float volume, bool streaming)
    : m_Name(name), m_Volume(volume), m_Streaming(streaming)
{
    // A streamed track owns no source; it borrows one along with its slot in Load. If generating a
    // source fails below, the track still exists, but GetSource gives 0 and starting it returns 1.
    if (streaming || !IsOpenALOpen())
        return;
    CheckAL();
    alGenSources(1, &m_Source);
    const int error = CheckAL();
    if (error != AL_NO_ERROR) {
        LogWarning(L"error (%d) generating track source %ls", error, m_Name.CStr());
        m_Source = 0;
        return;
    }
    m_HasSource = true;
    ++GetOpenAL().m_SourcesInUse;
}

CTrackOpenAL::~CTrackOpenAL()
{
    if (!IsOpenALOpen())
        return;
    if (m_StreamSlot >= 0)
        ReleaseStreamSlot();
    if (m_HasSource) {
        // The source lets go of the buffer before the buffer is deleted.
        alSourceStop(m_Source);
        alSourcei(m_Source, AL_BUFFER, 0);
        alDeleteSources(1, &m_Source);
        int error = CheckAL();
        // OpenAL refuses to delete a buffer that is still attached to a source, so the buffer is
        // deleted only if the source went without an error.
        if (error == AL_NO_ERROR && m_Buffer != 0) {
            alDeleteBuffers(1, &m_Buffer);
            error = CheckAL();
        }
        if (error != AL_NO_ERROR)
            LogWarning(L"error (%d) deleting track %ls", error, m_Name.CStr());
    }
}

// 0 means there is nothing to play on. For a streamed track that is the normal state between Stop
// and the next Load.
ALuint CTrackOpenAL::GetSource() const
{
    if (!m_Streaming)
        return m_HasSource ? m_Source : 0;
    const StreamSlot* slot = SlotOf(m_StreamSlot);
    return slot ? slot->m_Source : 0;
}

// A stream is ready once it holds a slot and a reader. A whole file is only decoded into m_Pending
// here; its upload waits for the first start, and m_Loaded stays false until then.
void CTrackOpenAL::Load()
{
    const CWideString path = CWideString(L"Sounds/") + m_Name;
    if (m_Streaming) {
        if (m_StreamSlot < 0)
            m_StreamSlot = TakeFreeSlot();
        if (m_StreamSlot < 0) {
            CWideString line;
            line.Format(L"no free streaming slot for %ls: it stays silent", m_Name.CStr());
            m_StreamLog.Report(CRepeatedLog::kWarning, line);
            return;
        }
        m_Stream = std::make_unique<CStreamingSoundBuffer>(path);
        m_Loaded = true;
        return;
    }
    m_Pending = std::make_unique<CSoundBuffer>();
    DecodeWholeFile(*m_Pending, path);
}

bool CTrackOpenAL::UploadPending()
{
    // The caller guarantees that m_Pending is set. Moving it out frees the decoded data on every
    // way out, so a failed upload is not repeated until Load decodes the file again.
    std::unique_ptr<CSoundBuffer> pending = std::move(m_Pending);
    if (!m_HasSource || pending->m_Data.empty())
        return false;
    CheckAL();
    alGenBuffers(1, &m_Buffer);
    int error = CheckAL();
    if (error != AL_NO_ERROR) {
        m_Buffer = 0;
        return false;
    }
    error = UploadPcm(m_Buffer, *pending, m_Name.CStr());
    if (error == AL_NO_ERROR) {
        alSourcei(m_Source, AL_BUFFER, static_cast<ALint>(m_Buffer));
        error = CheckAL();
        if (error != AL_NO_ERROR)
            LogWarning(L"error (%d) attaching track buffer %d to source %d", error, static_cast<int>(m_Buffer),
                       static_cast<int>(m_Source));
    } else if (error != kUploadTooManyChannels) {
        LogWarning(L"error (%d) uploading data to buffer %d", error, static_cast<int>(m_Buffer));
    }
    // Covers a failed upload and a failed attachment alike. In both the buffer is not in use by
    // the source, so it can be deleted, and m_Buffer goes back to 0 so that the destructor does
    // not delete it twice.
    if (error != AL_NO_ERROR) {
        alDeleteBuffers(1, &m_Buffer);
        CheckAL();
        m_Buffer = 0;
        return false;
    }
    m_Loaded = true;
    return true;
}

// Does all of a start except the start itself, so that the caller can launch several sources at
// once. Only kStartReady promises a usable source. A track that already plays reports result 0 and
// keeps its gain, which makes repeated Play calls harmless; one without data or source reports 1.
CTrackOpenAL::EStartState CTrackOpenAL::PrepareStart(float gain, ALuint& source, int& result)
{
    result = 0;
    if (m_Playing)
        return kStartAlready;
    if (!m_Streaming && !m_Loaded && m_Pending)
        UploadPending();
    source = GetSource();
    if (!m_Loaded || source == 0) {
        result = 1;
        return kStartNothing;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        LogPrint(L"track already playing?? (%ls)", m_Name.CStr());
        result = CheckAL();
        return kStartFailed;
    }
    int error = AL_NO_ERROR;
    // Only a wholly decoded track loops in OpenAL. A looping source never reports queued buffers
    // as processed, so a stream set to loop would get no refills.
    if (!m_Streaming) {
        alSourcei(source, AL_LOOPING, AL_TRUE);
        if ((error = CheckAL()) != AL_NO_ERROR)
            LogWarning(L"error (%d) setting track (%ls) to looping %d", error, m_Name.CStr(), static_cast<int>(source));
    } else if (SlotOf(m_StreamSlot)->m_Queued == 0) {
        // A stream starts with its first chunk queued, so that the tracks of a song begin
        // together instead of each at its first refill.
        RefillStream();
    }
    // The start gain is used as given, without m_Volume, which comes in with the next
    // UpdateGainTarget.
    m_Gain = gain;
    alSourcef(source, AL_GAIN, gain);
    if ((error = CheckAL()) != AL_NO_ERROR)
        LogWarning(L"error (%d) setting track %d gain to %f", error, static_cast<int>(source), static_cast<double>(gain));
    return kStartReady;
}

// To be called only once the source really plays: Stop, SetPitch and ApplyGain do nothing for a
// track that is not marked.
void CTrackOpenAL::MarkStarted()
{
    m_Playing = true;
    m_Paused = false;
}

int CTrackOpenAL::Play(float gain)
{
    ISoundTrack* self = this;
    return StartTracksTogether(TrackList(&self, 1), gain);
}

void CTrackOpenAL::ReleaseStreamSlot()
{
    StreamSlot* slot = SlotOf(m_StreamSlot);
    if (slot) {
        // A stopped source has played every buffer; detaching the whole queue at once leaves
        // nothing behind, whatever the count says.
        alSourceStop(slot->m_Source);
        alSourcei(slot->m_Source, AL_BUFFER, 0);
        const int error = CheckAL();
        if (error != AL_NO_ERROR)
            LogWarning(L"error (%d) unqueueing buffer on source %d", error, static_cast<int>(slot->m_Source));
        slot->ResetQueue();
        // Freed only after the source is stopped and its queue emptied, since the next track to
        // take the slot uses the same source and buffers.
        slot->m_Free = true;
    }
    m_StreamSlot = -1;
}

int CTrackOpenAL::Stop()
{
    if (!m_Playing)
        return 1;
    // Fetched before the slot is released, because afterwards a streamed track has no source left
    // to stop.
    const ALuint source = GetSource();
    int error = AL_NO_ERROR;
    if (source != 0) {
        alSourceStop(source);
        if ((error = CheckAL()) != AL_NO_ERROR)
            LogWarning(L"error (%d) stopping track (%ls) source %d", error, m_Name.CStr(), static_cast<int>(source));
    }
    m_Playing = false;
    m_Paused = false;
    if (m_Streaming) {
        ReleaseStreamSlot();
        if (m_Stream)
            m_Stream->Rewind();
        // Together with the lost slot, this makes the next start fail until Load has run. A wholly
        // decoded track keeps its buffer and can be started again directly.
        m_Loaded = false;
    }
    return error;
}

void CTrackOpenAL::SetPaused(bool paused)
{
    ISoundTrack* self = this;
    PauseTracksTogether(TrackList(&self, 1), paused);
}

void CTrackOpenAL::UpdateGainTarget(float target, float rate, bool immediate, float scale)
{
    // A pause freezes a fade where it is; only an immediate change gets through.
    if (m_Paused && !immediate)
        return;
    // Clamping would not stop a NaN, since its comparisons with the limits are false, and the
    // stored gain would never recover from it by stepping.
    if (IsNaN(target)) {
        LogWarning(L"CTrackOpenAL::UpdateGainTarget() setting gain to %f", static_cast<double>(target));
        return;
    }
    // The target is scaled by the track's own volume before the limits apply: 0.8 on a track of
    // volume 0.7 gives 0.56, and 1.5 gives 1.05, cut to 1. Nothing reaches OpenAL until ApplyGain.
    const float e = std::clamp(target * m_Volume, 0.0f, 1.0f);
    m_Gain = immediate ? e : StepToward(m_Gain, e, rate * scale);
}

int CTrackOpenAL::SetPitch(float pitch, float rate, bool immediate, float scale)
{
    if (!m_Playing)
        return 1;
    if (IsNaN(pitch)) {
        LogWarning(L"CTrackOpenAL::SetPitch() setting ptich to %f", static_cast<double>(pitch));
        return 1;
    }
    pitch = std::clamp(pitch, 0.0f, kMaxPitch);
    if (immediate) {
        m_Pitch = pitch;
    } else {
        if (pitch == m_Pitch)
            return 0;
        m_Pitch = StepToward(m_Pitch, pitch, rate * scale);
    }
    const ALuint source = GetSource();
    if (source == 0)
        return 1;
    ALfloat current = 0.0f;
    // The source itself is asked, not a remembered value: a stream's source is shared through its
    // slot and may still carry the pitch of the track that used it before.
    alGetSourcef(source, AL_PITCH, &current);
    int error = CheckAL();
    if (error != AL_NO_ERROR)
        LogWarning(L"error (%d) getting track %d pitch", error, static_cast<int>(source));
    // For a stored pitch of 0 the source holds 0.001, which is within the threshold of 0.01, so
    // the value is not sent again on each update.
    if (std::fabs(current - m_Pitch) > kSendThreshold) {
        // OpenAL takes no pitch of 0: the slowest it plays is just above.
        alSourcef(source, AL_PITCH, std::max(m_Pitch, 1e-3f));
        if ((error = CheckAL()) != AL_NO_ERROR)
            LogWarning(L"error (%d) setting track %d pitch to %f", error, static_cast<int>(source),
                       static_cast<double>(m_Pitch));
    }
    return 0;
}

int CTrackOpenAL::ApplyGain(float master)
{
    if (!m_Playing)
        return 1;
    const ALuint source = GetSource();
    if (source == 0)
        return 1;
    // The master gain is not stored, so a stored gain of 0.5 under a master of 0.8 sends 0.4.
    // Because small differences are skipped, the source may rest up to 0.01 away from this value.
    const float g = master * m_Gain;
    ALfloat current = 0.0f;
    alGetSourcef(source, AL_GAIN, &current);
    int error = CheckAL();
    if (error != AL_NO_ERROR)
        LogWarning(L"error (%d) getting track %d gain", error, static_cast<int>(source));
    if (std::fabs(current - g) > kSendThreshold) {
        alSourcef(source, AL_GAIN, g);
        if ((error = CheckAL()) != AL_NO_ERROR)
            LogWarning(L"error (%d) setting track %d gain to %f", error, static_cast<int>(source), static_cast<double>(g));
    }
    return 0;
}

// Reads the next chunk into m_Chunk and copies it to the buffer. False means the buffer holds
// nothing new and must not be queued; the caller keeps charge of it. A read of 0 bytes counts as a
// failure, just like a negative result.
bool CTrackOpenAL::FillStreamBuffer(ALuint buffer)
{
    CWideString line;
    const int bytes = m_Stream ? m_Stream->ReadChunk(m_Chunk) : 0;
    if (bytes <= 0) {
        line.Format(L"error (%d) loading a new streaming buffer for %ls", bytes, m_Name.CStr());
        m_StreamLog.Report(CRepeatedLog::kWarning, line);
        return false;
    }
    const ALenum format = PcmFormat(m_Stream->GetChannels());
    if (format == 0) {
        line.Format(L"%ls has %d channels: only mono and stereo sounds are played", m_Name.CStr(),
                    m_Stream->GetChannels());
        m_StreamLog.Report(CRepeatedLog::kWarning, line);
        return false;
    }
    const int frame = m_Stream->GetChannels() * 2;
    CheckAL();
    alBufferData(buffer, format, m_Chunk.data(), bytes / frame * frame, m_Stream->GetRate());
    const int error = CheckAL();
    if (error != AL_NO_ERROR) {
        line.Format(L"error (%d) uploading streamed data to buffer %d, %ls", error, static_cast<int>(buffer),
                    m_Stream->GetPath().CStr());
        m_StreamLog.Report(CRepeatedLog::kWarning, line);
        return false;
    }
    m_StreamLog.Flush();
    return true;
}

// Adds at most one buffer to the queue per call. While nothing has been played, it takes an idle
// buffer, so a new stream fills its queue over several calls; later it reuses a played one.
// m_Queued has to match the real queue at each way out, because PrepareStart and NeedsRestart rely
// on it.
void CTrackOpenAL::RefillStream()
{
    StreamSlot* slot = m_Streaming ? SlotOf(m_StreamSlot) : nullptr;
    if (!slot || !m_Stream)
        return;
    const ALuint source = slot->m_Source;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    CheckAL();
    ALuint buffer = 0;
    if (processed <= 0) {
        buffer = slot->TakeIdle();
        if (buffer == 0)
            return; // the queue is full
    } else {
        // One buffer is recycled per call, however many were played.
        alSourceUnqueueBuffers(source, 1, &buffer);
        // If unqueueing fails, the buffer is taken to be still in the queue, so the count is left
        // alone.
        if (CheckAL() != AL_NO_ERROR)
            return;
        --slot->m_Queued;
    }
    if (!FillStreamBuffer(buffer)) {
        // It stays out of the queue; the count says so, and the next call tries it again.
        slot->GiveBackIdle(buffer);
        return;
    }
    alSourceQueueBuffers(source, 1, &buffer);
    const int error = CheckAL();
    if (error != AL_NO_ERROR) {
        LogWarning(L"error (%d) re-enqueueing buffer on source %d", error, static_cast<int>(source));
        // The buffer was filled but not queued, so it becomes idle again and its data is replaced
        // on the next attempt.
        slot->GiveBackIdle(buffer);
        return;
    }
    ++slot->m_Queued;
}

// Detects a source that ran out of buffers and stopped by itself although its track should be
// sounding. The m_Paused test matters because a paused source is not AL_PLAYING either and would
// be started again. Without a queued buffer a restart would have nothing to play.
bool CTrackOpenAL::NeedsRestart() const
{
    const StreamSlot* slot = m_Streaming ? SlotOf(m_StreamSlot) : nullptr;
    if (!slot || !m_Playing || m_Paused || slot->m_Queued <= 0)
        return false;
    ALint state = AL_STOPPED;
    alGetSourcei(slot->m_Source, AL_SOURCE_STATE, &state);
    CheckAL();
    return state != AL_PLAYING;
}

namespace {

// The sources of one group call, without a heap allocation per frame (a song has at most six
// tracks; a longer list goes in several calls).
struct SourceBatch {
    static constexpr int kCapacity = 16;
    std::array<ALuint, kCapacity> m_Sources{};
    std::array<CTrackOpenAL*, kCapacity> m_Tracks{};
    int m_Count = 0;

    bool IsFull() const { return m_Count == kCapacity; }
    // There is no bounds check: the caller must empty the batch as soon as IsFull is true. Setting
    // m_Count to 0 is enough for that, as the old entries are then ignored.
    void Add(ALuint source, CTrackOpenAL* track)
    {
        m_Sources[static_cast<size_t>(m_Count)] = source;
        m_Tracks[static_cast<size_t>(m_Count++)] = track;
    }
    std::span<CTrackOpenAL* const> Tracks() const { return {m_Tracks.data(), static_cast<size_t>(m_Count)}; }
};

// Starts the batch's sources on one sample; the OpenAL error.
int PlayBatch(const SourceBatch& batch)
{
    if (batch.m_Count == 0)
        return AL_NO_ERROR;
    alSourcePlayv(batch.m_Count, batch.m_Sources.data());
    const int error = CheckAL();
    // The group call yields one error for the whole batch, so each track in it is logged.
    if (error != AL_NO_ERROR)
        for (CTrackOpenAL* track : batch.Tracks())
            LogStartError(*track, error);
    return error;
}

} // namespace

// Prepares each track and starts the ready ones in groups of up to 16, so that the layers of a
// song stay in step. A track that cannot start does not hold back the rest; the result is the last
// error met, or 0.
int StartTracksTogether(TrackList tracks, float gain)
{
    int result = 0;
    SourceBatch batch;
    auto flush = [&] {
        const int error = PlayBatch(batch);
        // After a failed group start no track is marked as playing, so a later call can try them
        // again.
        if (error != AL_NO_ERROR)
            result = error;
        else
            for (CTrackOpenAL* track : batch.Tracks())
                track->MarkStarted();
        batch.m_Count = 0;
    };
    for (ISoundTrack* base : tracks) {
        // The cast is unchecked: the list may hold only tracks of this class. The same goes for
        // the other two group functions.
        auto* track = static_cast<CTrackOpenAL*>(base);
        ALuint source = 0;
        int r = 0;
        if (track->PrepareStart(gain, source, r) == CTrackOpenAL::kStartReady) {
            batch.Add(source, track);
            if (batch.IsFull())
                flush();
        } else if (r != 0) {
            result = r;
        }
    }
    // Starts what is left over: 20 ready tracks go as 16 in the loop and 4 here.
    flush();
    return result;
}

void PauseTracksTogether(TrackList tracks, bool paused)
{
    SourceBatch batch;
    auto flush = [&] {
        if (batch.m_Count == 0)
            return;
        // Playing a paused source resumes it where it was, so the same group call serves to end a
        // pause, and layers paused together also go on together.
        if (paused)
            alSourcePausev(batch.m_Count, batch.m_Sources.data());
        else
            alSourcePlayv(batch.m_Count, batch.m_Sources.data());
        const int error = CheckAL();
        if (error != AL_NO_ERROR)
            LogWarning(L"error (%d) pausing track (%ls) source %d", error, batch.m_Tracks[0]->GetName().CStr(),
                       static_cast<int>(batch.m_Sources[0]));
        for (CTrackOpenAL* track : batch.Tracks())
            track->MarkPaused(paused);
        batch.m_Count = 0;
    };
    for (ISoundTrack* base : tracks) {
        auto* track = static_cast<CTrackOpenAL*>(base);
        if (track->WantsPause(paused)) {
            batch.Add(track->GetSource(), track);
            if (batch.IsFull())
                flush();
        }
    }
    flush();
}

void UpdateStreamsTogether(TrackList tracks)
{
    // All refills come before any restart, so that a source that ran dry has fresh data queued
    // when it is started again. Collecting the stalled sources in a second pass lets the layers of
    // one song restart in a single call instead of drifting apart.
    for (ISoundTrack* base : tracks)
        static_cast<CTrackOpenAL*>(base)->RefillStream();
    SourceBatch stalled;
    for (ISoundTrack* base : tracks) {
        auto* track = static_cast<CTrackOpenAL*>(base);
        if (track->NeedsRestart()) {
            stalled.Add(track->GetSource(), track);
            if (stalled.IsFull()) {
                PlayBatch(stalled);
                stalled.m_Count = 0;
            }
        }
    }
    PlayBatch(stalled);
}
