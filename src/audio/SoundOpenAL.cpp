/*
 * Turns decoded 16-bit sound into OpenAL buffers and plays effect samples from them. UploadPcm
 * does the transfer for a buffer its caller owns; CSoundOpenAL::Upload generates the sample's
 * buffer, fills it that way and keeps it only on success. Play depends on that success, and the
 * destructor frees the buffer only while the device is open.
 */
#include "audio/SoundOpenAL.h"

#include "audio/OpenALDevice.h"
#include "audio/OpenALState.h"
#include "audio/SoundBuffer.h"
#include "core/Log.h"

ALenum PcmFormat(int channels)
{
    switch (channels) {
    case 1: return AL_FORMAT_MONO16;
    case 2: return AL_FORMAT_STEREO16;
    default: return 0;
    }
}

int UploadPcm(ALuint buffer, const CSoundBuffer& sound, const wchar_t* what)
{
    const ALenum format = PcmFormat(sound.m_Channels);
    if (format == 0) {
        LogWarning(L"%ls has %d channels: only mono and stereo sounds are played", what, sound.m_Channels);
        return kUploadTooManyChannels;
    }
    // Whole frames only.
    const size_t frame = static_cast<size_t>(sound.m_Channels) * 2;
    // A trailing partial frame is dropped: 4099 bytes of stereo, at 4 bytes a frame, go up as
    // 4096.
    const size_t bytes = sound.m_Data.size() / frame * frame;
    CheckAL();
    alBufferData(buffer, format, sound.m_Data.data(), static_cast<ALsizei>(bytes), sound.m_Rate);
    return CheckAL();
}

CSoundOpenAL::~CSoundOpenAL()
{
    if (m_HasBuffer && IsOpenALOpen()) {
        alDeleteBuffers(1, &m_Buffer);
        const int error = CheckAL();
        if (error != AL_NO_ERROR)
            LogWarning(L"error (%d) deleting buffer %u", error, m_Buffer);
    }
}

int CSoundOpenAL::Upload(const CSoundBuffer& sound, const wchar_t* name)
{
    if (sound.m_Data.empty())
        return kUploadEmpty;
    // Buffer 0 is never touched here: UploadPcm refuses the channel count first, and is called for
    // its warning and result.
    if (PcmFormat(sound.m_Channels) == 0)
        return UploadPcm(0, sound, name);
    CheckAL();
    alGenBuffers(1, &m_Buffer);
    int error = CheckAL();
    if (error == AL_NO_ERROR) {
        error = UploadPcm(m_Buffer, sound, name);
        if (error != AL_NO_ERROR) {
            LogWarning(L"error (%d) uploading data to buffer %u", error, m_Buffer);
            alDeleteBuffers(1, &m_Buffer);
            CheckAL();
        }
    }
    m_HasBuffer = error == AL_NO_ERROR;
    if (!m_HasBuffer)
        m_Buffer = 0;
    return error;
}

int CSoundOpenAL::Play(float gain, float pitch)
{
    if (!m_HasBuffer)
        return 1;
    return PlayBuffer(m_Buffer, gain, pitch, false);
}
