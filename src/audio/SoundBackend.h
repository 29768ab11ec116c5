#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "core/WideString.h"

// What the songs and the effect player need of the layer below them. The OpenAL back end
// implements it; the tests of the music logic put a recording stand-in in its place.

// One effect sample.
class ISoundSample {
public:
    virtual ~ISoundSample() = default;
    virtual bool HasBuffer() const = 0;
    // 0 on success; a sample without data plays nothing.
    virtual int Play(float gain, float pitch) = 0;
};

// One voice: a song's layer (streamed or decoded whole) or a loop sound, with its own gain and
// pitch that move toward their targets.
class ISoundTrack {
public:
    virtual ~ISoundTrack() = default;
    virtual const CWideString& GetName() const = 0;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsPaused() const = 0;
    // 0 on success or when already playing, 1 when there is nothing to play.
    virtual int Play(float gain) = 0;
    virtual int Stop() = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual void UpdateGainTarget(float target, float rate, bool immediate, float scale) = 0;
    virtual int SetPitch(float pitch, float rate, bool immediate, float scale) = 0;
    virtual int ApplyGain(float master) = 0;
    virtual float GetGain() const = 0;
    // The pitch while playing, else 1.
    virtual float GetPitch() const = 0;
};

using TrackList = std::span<ISoundTrack* const>;

class ISoundBackend {
public:
    virtual ~ISoundBackend() = default;
    // The device, its context and (when music is streamed) the streaming slots.
    virtual bool Open(int deviceIndex, bool streamMusic) = 0;
    // The effect pool, made after every track that owns a voice. 0 on success.
    virtual int CreateEffectSources() = 0;
    // Stops the effect pool and lets go of its buffers, before the samples are deleted.
    virtual void ReleaseEffectSources() = 0;
    // Everything else of the device, after every sample and track is gone.
    virtual void Close() = 0;

    virtual std::unique_ptr<ISoundTrack> MakeTrack(const CWideString& name, float volume, bool streaming) = 0;
    // A sample decoded from "Sounds/" + file; null file: a sample that never sounds.
    virtual std::unique_ptr<ISoundSample> MakeSample(const wchar_t* file) = 0;

    // The tracks of one song start, pause and resume on the same sample, so that layers stay
    // together. 0 on success.
    virtual int PlayTogether(TrackList tracks, float gain) = 0;
    virtual void PauseTogether(TrackList tracks, bool paused) = 0;
    // Keeps the streaming tracks' queues filled; tracks that ran dry start again together.
    virtual void UpdateStreams(TrackList tracks) = 0;

    // Frames mixed since the device opened; -1 when unknown.
    virtual int64_t GetDeviceFrame() const { return -1; }
};
