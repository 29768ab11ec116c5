/*
 * Declares the OpenAL implementation of the sound interface. It adds no data members, because the
 * device, context and sources sit in one shared process state, so two instances would drive the
 * same device.
 */
#pragma once
#include "audio/SoundBackend.h"

// The sound layer on the OpenAL device of the process.
class COpenALBackend : public ISoundBackend {
public:
    bool Open(int deviceIndex, bool streamMusic) override;
    int CreateEffectSources() override;
    void ReleaseEffectSources() override;
    void Close() override;
    std::unique_ptr<ISoundTrack> MakeTrack(const CWideString& name, float volume, bool streaming) override;
    std::unique_ptr<ISoundSample> MakeSample(const wchar_t* file) override;
    int PlayTogether(TrackList tracks, float gain) override;
    void PauseTogether(TrackList tracks, bool paused) override;
    void UpdateStreams(TrackList tracks) override;
    int64_t GetDeviceFrame() const override;
};
