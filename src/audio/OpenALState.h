#pragma once
#include <array>

#include <AL/al.h>
#include <AL/alc.h>

// The back end's process-wide state: one device and one context per process, the pool of effect
// sources and the streaming slots.
constexpr int kMaxProbeSources = 256;
constexpr int kMaxEffectSources = 28;
constexpr int kStreamSlots = 6;
constexpr int kStreamBuffersPerSlot = 20;

// One source with its own row of buffers, taken by one streaming track at a time.
struct StreamSlot {
    ALuint m_Source = 0;
    std::array<ALuint, kStreamBuffersPerSlot> m_Buffers{};
    // Buffers now in the source's queue.
    int m_Queued = 0;
    // Buffers out of the queue, the next to fill first: at the start every buffer in its row
    // order, later any that a failed refill left out.
    std::array<ALuint, kStreamBuffersPerSlot> m_Idle{};
    int m_IdleCount = 0;
    bool m_Free = true;

    // Every buffer idle, none queued (the source's queue must already be detached).
    void ResetQueue();
    ALuint TakeIdle();
    void GiveBackIdle(ALuint buffer);
};

struct OpenALState {
    ALCdevice* m_Device = nullptr;
    ALCcontext* m_Context = nullptr;
    int m_MaxSources = 0;   // sources the device could make when it opened
    int m_SourcesInUse = 0; // sources of the streaming slots and of tracks that own one
    std::array<ALuint, kMaxEffectSources> m_EffectSources{};
    int m_EffectSourceCount = 0;
    bool m_EffectSourcesReady = false;
    std::array<StreamSlot, kStreamSlots> m_Slots{};
    int m_StreamSlotCount = 0;
    int m_LastError = AL_NO_ERROR;
};

OpenALState& GetOpenAL();

// alGetError, kept as the last error seen.
int CheckAL();
