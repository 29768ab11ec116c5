/*
 * Starts and pauses a song's tracks as a group through the backend, while stop, gain and pitch go
 * to each track in turn. UpdateGain changes only the stored fade gain; ApplyGain sends it on, so a
 * fade needs both calls.
 */
#include "audio/Music.h"

#include <algorithm>

#include "audio/Slew.h"
#include "core/Log.h"
#include "core/Math.h"

CMusic::CMusic(ISoundBackend& backend, float fadeRate, bool noStream)
    : m_Backend(backend), m_NoStream(noStream), m_FadeRate(fadeRate)
{
}

void CMusic::AddTrack(const wchar_t* file, float volume, bool streamMusic)
{
    m_Tracks.push_back(m_Backend.MakeTrack(file, volume, streamMusic && !m_NoStream));
    // The raw pointer stays valid when m_Tracks grows, since only the unique_ptrs move.
    m_TrackList.push_back(m_Tracks.back().get());
}

void CMusic::Play(float gain)
{
    if (m_Playing || m_Tracks.empty())
        return;
    for (auto& track : m_Tracks)
        if (!track->IsLoaded())
            track->Load();
    m_Backend.PlayTogether(Tracks(), gain);
    m_Playing = true;
    m_Paused = false;
}

void CMusic::Stop()
{
    if (!m_Playing)
        return;
    for (auto& track : m_Tracks)
        track->Stop();
    m_Playing = false;
    m_Paused = false;
}

void CMusic::SetPaused(bool paused)
{
    if (!m_Playing || m_Paused == paused)
        return;
    m_Paused = paused;
    m_Backend.PauseTogether(Tracks(), paused);
}

void CMusic::UpdateGain(float target, float rate, bool immediate)
{
    // A paused song holds its fade where it is; only an immediate change gets through.
    if (m_Paused && !immediate)
        return;
    // std::clamp would return NaN unchanged, and it could then stick in m_Gain.
    if (IsNaN(target)) {
        LogWarning(L"CMusic::UpdateGain() setting gain to %f", static_cast<double>(target));
        return;
    }
    target = std::clamp(target, 0.0f, 1.0f);
    m_Gain = immediate ? target : StepToward(m_Gain, target, rate * m_FadeRate);
}

void CMusic::ApplyGain(float master)
{
    for (auto& track : m_Tracks)
        track->ApplyGain(master * m_Gain);
    m_Backend.UpdateStreams(Tracks());
}

void CMusic::SetPitch(float pitch)
{
    for (auto& track : m_Tracks)
        track->SetPitch(pitch, 1.0f, true, 0.0f);
}
