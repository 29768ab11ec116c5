#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <AL/al.h>

#include "core/WideString.h"

// The playback devices the library lists, in its order, and which one is its default.
struct COpenALDeviceList {
    std::vector<std::string> m_Names;
    int m_DefaultIndex = 0;

    // Asks the library (no device needed).
    void Enumerate();
};

// The device choice in up to three passes: the device the player asked for ("soundDevice"),
// the last software mixer of the old sound interface, the library's default. Fills the listing
// lines for the log with their marks and returns each pass's candidate index (-1: none).
std::array<int, 3> PlanDevicePasses(const COpenALDeviceList& list, int preferred, std::vector<CWideString>& lines);

// Opens a device and its context, probes the source limit and makes the streaming slots (when
// music is streamed). On failure everything opened so far is closed again.
bool InitOpenAL(int deviceIndex, bool streamMusic);
// The same on a device that plays into memory (OpenAL Soft's loopback): nothing is heard; the
// mix comes out of RenderLoopback, as fast as it is asked for. For measuring and testing.
bool InitOpenALLoopback(int rate, bool streamMusic);
// Mixes the next frames into out (interleaved stereo floats, 2 x frames).
void RenderLoopback(float* out, int frames);
// The effect pool from the sources left under the probed limit, at most 28: made after every
// track that owns a source. The OpenAL error, 0 on success.
int CreateEffectSources();
// Stops the effect pool, takes the buffers off its sources and deletes them (before the effect
// buffers are deleted).
void ReleaseEffectSources();
// Deletes the streaming slots (sources before their buffers), the context and the device.
// The last OpenAL error.
int ShutdownOpenAL();
bool IsOpenALOpen();

// Results of PlayBuffer besides OpenAL's errors.
enum EPlayBufferResult {
    kPlayBufferNoBuffer = 555, // the buffer name is 0
    kPlayBufferAllBusy = 666,  // every pool source is playing: the sound is dropped
};
// Plays a buffer once on the first pool source that is not playing. 0 on success (a gain of 0
// or less plays nothing and counts as success; above 1 plays at 1).
int PlayBuffer(ALuint buffer, float gain, float pitch, bool loop);

// Frames the device has mixed since it opened; -1 when the device cannot tell.
int64_t GetDeviceFrame();
