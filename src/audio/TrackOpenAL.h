#pragma once
#include <memory>
#include <span>
#include <vector>

#include <AL/al.h>

#include "audio/RepeatedLog.h"
#include "audio/SoundBackend.h"

struct CSoundBuffer;
class CStreamingSoundBuffer;

// One voice on OpenAL. A streaming track takes a streaming slot at Load and gives it back at
// Stop; any other track has a source of its own, made at construction, and its file decoded
// whole at Load and uploaded at the first Play; it loops at the source.
class CTrackOpenAL : public ISoundTrack {
public:
    CTrackOpenAL(const CWideString& name, float volume, bool streaming);
    ~CTrackOpenAL() override;
    CTrackOpenAL(const CTrackOpenAL&) = delete;
    CTrackOpenAL& operator=(const CTrackOpenAL&) = delete;

    const CWideString& GetName() const override { return m_Name; }
    void Load() override;
    bool IsLoaded() const override { return m_Loaded; }
    bool IsPlaying() const override { return m_Playing; }
    bool IsPaused() const override { return m_Paused; }
    int Play(float gain) override;
    int Stop() override;
    void SetPaused(bool paused) override;
    void UpdateGainTarget(float target, float rate, bool immediate, float scale) override;
    int SetPitch(float pitch, float rate, bool immediate, float scale) override;
    int ApplyGain(float master) override;
    float GetGain() const override { return m_Gain; }
    float GetPitch() const override { return m_Playing ? m_Pitch : 1.0f; }

    // The source it plays on: its slot's while streaming, else its own; 0 when it has none.
    ALuint GetSource() const;
    int GetStreamSlot() const { return m_StreamSlot; }
    bool IsStreaming() const { return m_Streaming; }

    // ---- starting several tracks on one sample ----
    enum EStartState { kStartAlready, kStartNothing, kStartReady, kStartFailed };
    // Everything of Play but the start itself; source is set when ready.
    EStartState PrepareStart(float gain, ALuint& source, int& result);
    void MarkStarted();
    void MarkPaused(bool paused) { m_Paused = paused; }
    // Wants to be paused or resumed (playing, and not in that state yet).
    bool WantsPause(bool paused) const { return m_Playing && m_Paused != paused && GetSource() != 0; }

    // ---- streaming ----
    // One step of queue upkeep: grows the queue by one buffer, or recycles one played buffer.
    void RefillStream();
    // Playing and not paused, with buffers queued, but the source has stopped (it ran dry).
    bool NeedsRestart() const;

private:
    bool UploadPending();
    bool FillStreamBuffer(ALuint buffer);
    void ReleaseStreamSlot();

    bool m_Loaded = false;
    bool m_Playing = false;
    bool m_Paused = false;
    bool m_HasSource = false;
    CWideString m_Name;
    ALuint m_Buffer = 0;
    ALuint m_Source = 0;
    float m_Gain = 1.0f;
    float m_Volume;
    float m_Pitch = 1.0f;
    bool m_Streaming;
    int m_StreamSlot = -1;
    std::unique_ptr<CSoundBuffer> m_Pending;
    std::unique_ptr<CStreamingSoundBuffer> m_Stream;
    std::vector<uint8_t> m_Chunk; // reused by every refill
    CRepeatedLog m_StreamLog;
};

// The group operations of the back end (every track one it made): all sources start or pause in
// one OpenAL call.
int StartTracksTogether(TrackList tracks, float gain);
void PauseTracksTogether(TrackList tracks, bool paused);
void UpdateStreamsTogether(TrackList tracks);
