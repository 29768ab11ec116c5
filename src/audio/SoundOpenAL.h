#pragma once
#include <AL/al.h>

#include "audio/SoundBackend.h"

struct CSoundBuffer;

// Results of uploads besides OpenAL's errors.
enum EUploadResult {
    kUploadEmpty = 1,             // nothing decoded
    kUploadTooManyChannels = 777, // only mono and stereo are played
};

// The OpenAL format of 16-bit data with that many channels; 0 for anything but 1 or 2.
ALenum PcmFormat(int channels);
// Fills an OpenAL buffer with decoded sound (refused, logged, for more than two channels).
// 0 on success.
int UploadPcm(ALuint buffer, const CSoundBuffer& sound, const wchar_t* what);

// One effect sample in one OpenAL buffer.
class CSoundOpenAL : public ISoundSample {
public:
    CSoundOpenAL() = default;
    ~CSoundOpenAL() override;
    CSoundOpenAL(const CSoundOpenAL&) = delete;
    CSoundOpenAL& operator=(const CSoundOpenAL&) = delete;

    // 0 on success, kUploadEmpty for an empty buffer, else the error.
    int Upload(const CSoundBuffer& sound, const wchar_t* name);
    bool HasBuffer() const override { return m_HasBuffer; }
    // 1 without a buffer, else what PlayBuffer says.
    int Play(float gain, float pitch) override;
    ALuint GetBuffer() const { return m_Buffer; }

private:
    bool m_HasBuffer = false;
    ALuint m_Buffer = 0;
};
