/*
 * Passes the game's sound calls on to one SoundSystem, which plays through the OpenAL backend held
 * beside it. Start returns false if the system's Init fails; otherwise it applies the volume
 * settings before loading sounds. UpdateMusic applies those settings again on every call, then
 * advances the music by the given step.
 */
#pragma once
#include "audio/OpenALBackend.h"
#include "audio/SoundSystem.h"
#include "game/GameInterfaces.h"

// The game's sound as the game sees it: the sound system on the OpenAL device. Start opens
// the device and loads everything; when no device opens the game stays silent.
class CGameSound : public IGameSound {
public:
    CGameSound();
    ~CGameSound() override;

    bool Start() override;
    // The destructor shuts the system down again, so an explicit call here is followed by a second
    // one.
    void Shutdown() override;
    void UpdateMusic(float step, float timeScale) override;
    void SelectSong(int song, float delay) override { m_System.SelectSong(song, delay); }
    bool IsLoadingSong() const override { return m_System.IsLoadingSong(); }
    int GetLayerCount() const override { return m_System.GetLayerCount(); }
    void SetLayerGain(int layer, float gain, float rate) override { m_System.SetLayerGain(layer, gain, rate); }
    void SetMusicPaused(bool paused) override { m_System.SetMusicPaused(paused); }
    void PlayEffect(int type, float gain, float pitch) override { m_System.PlayEffect(type, gain, pitch); }
    void UpdateConsumePart(float gain, float pitch, float rate, bool immediate) override
    {
        m_System.UpdateConsumePart(gain, pitch, rate, immediate);
    }
    void UpdateConsumedPart(float gain, float pitch, float rate, bool immediate) override
    {
        m_System.UpdateConsumedPart(gain, pitch, rate, immediate);
    }
    void UpdateConsumeShort(float gain, float pitch, float rate, bool immediate) override
    {
        m_System.UpdateConsumeShort(gain, pitch, rate, immediate);
    }
    void SetLoopsPaused(bool paused) override { m_System.SetLoopsPaused(paused); }
    // Holds only until the next UpdateMusic, which sets both gains from the settings again; a
    // lasting change must go into the setting.
    void SetMusicGain(float gain) override { m_System.SetMusicGain(gain); }
    void SetEffectsGain(float gain) override { m_System.SetEffectsGain(gain); }
    void GetSongTitle(CWideString& out) const override { m_System.GetSongTitle(out); }
    float GetSongTime() const override { return m_System.GetSongTime(); }

    SoundSystem& System() { return m_System; }
    const SoundSystem& System() const { return m_System; }

private:
    void ApplyVolumeSettings();

    // Must stay declared before m_System, which is constructed with it: members are built in this
    // order and destroyed in reverse, so the backend outlives the system.
    COpenALBackend m_Backend;
    SoundSystem m_System;
};
