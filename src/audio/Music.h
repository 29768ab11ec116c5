#pragma once
#include <memory>
#include <vector>

#include "audio/SoundBackend.h"

// A song: one or more tracks that play in step (track 0 the main one, the others layers with
// gains of their own), with the song's fade gain over them.
class CMusic {
public:
    CMusic(ISoundBackend& backend, float fadeRate, bool noStream);
    CMusic(const CMusic&) = delete;
    CMusic& operator=(const CMusic&) = delete;

    // A track streamed when music is streamed, unless the song is always decoded whole.
    void AddTrack(const wchar_t* file, float volume, bool streamMusic);

    void Play(float gain);
    void Stop();
    void SetPaused(bool paused);
    void UpdateGain(float target, float rate, bool immediate);
    // Sends master x fade gain to every track and keeps the streams filled.
    void ApplyGain(float master);
    void SetPitch(float pitch);

    int GetTrackCount() const { return static_cast<int>(m_Tracks.size()); }
    ISoundTrack& GetTrack(int i) { return *m_Tracks[static_cast<size_t>(i)]; }
    bool IsPlaying() const { return m_Playing; }
    bool IsPaused() const { return m_Paused; }
    float GetGain() const { return m_Gain; }
    float GetFadeRate() const { return m_FadeRate; }

private:
    TrackList Tracks() const { return TrackList(m_TrackList.data(), m_TrackList.size()); }

    ISoundBackend& m_Backend;
    std::vector<std::unique_ptr<ISoundTrack>> m_Tracks;
    std::vector<ISoundTrack*> m_TrackList; // the same tracks, for the group calls
    bool m_Playing = false;
    bool m_NoStream;
    bool m_Paused = false;
    float m_Gain = 0.0f;
    float m_FadeRate;
};
