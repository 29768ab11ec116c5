/*
 * Forwards the sound interface to the process-wide OpenAL functions and builds the tracks and
 * samples that play through them. The class holds no state, so Open has to come first and Close
 * last, after the tracks and samples are gone.
 */
#include "audio/OpenALBackend.h"

#include "audio/OpenALDevice.h"
#include "audio/SoundBuffer.h"
#include "audio/SoundOpenAL.h"
#include "audio/TrackOpenAL.h"

bool COpenALBackend::Open(int deviceIndex, bool streamMusic) { return InitOpenAL(deviceIndex, streamMusic); }

// The leading :: picks the free function; without it the name would find this member again and
// recurse without end.
int COpenALBackend::CreateEffectSources() { return ::CreateEffectSources(); }

void COpenALBackend::ReleaseEffectSources() { ::ReleaseEffectSources(); }

void COpenALBackend::Close() { ShutdownOpenAL(); }

std::unique_ptr<ISoundTrack> COpenALBackend::MakeTrack(const CWideString& name, float volume, bool streaming)
{
    return std::make_unique<CTrackOpenAL>(name, volume, streaming);
}

std::unique_ptr<ISoundSample> COpenALBackend::MakeSample(const wchar_t* file)
{
    auto sample = std::make_unique<CSoundOpenAL>();
    if (file) {
        // The decoded data lives only until it is uploaded.
        CSoundBuffer decoded;
        const CWideString path = CWideString(L"Sounds/") + file;
        if (DecodeWholeFile(decoded, path))
            sample->Upload(decoded, path.CStr());
    }
    // A failed decode still gives a sample, one that never had Upload called.
    return sample;
}

int COpenALBackend::PlayTogether(TrackList tracks, float gain) { return StartTracksTogether(tracks, gain); }

void COpenALBackend::PauseTogether(TrackList tracks, bool paused) { PauseTracksTogether(tracks, paused); }

void COpenALBackend::UpdateStreams(TrackList tracks) { UpdateStreamsTogether(tracks); }

int64_t COpenALBackend::GetDeviceFrame() const { return ::GetDeviceFrame(); }
