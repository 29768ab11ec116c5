#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "audio/Music.h"
#include "audio/RepeatedLog.h"
#include "audio/SoundBackend.h"
#include "audio/SoundTables.h"
#include "core/WideString.h"

// The game's sound: the songs with their cross-fades and layers, the music pitch that follows
// the time scale, the effects of world events and the three loop sounds. It starts in two steps
// (Init, then LoadPostSplashSounds) and stays silent for good when Init fails.
class SoundSystem {
public:
    // What an effect request became: the effect type, the sample slot (-1: the exit tone), the
    // gain and pitch it was played with, and the result of playing it.
    using EffectObserver = std::function<void(int type, int sample, float gain, float pitch, int result)>;

    explicit SoundSystem(ISoundBackend& backend, std::span<const SongRow> songs = GameSongs());
    virtual ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // ---- start-up and shut-down ----
    virtual bool Init();
    // The effects and the loop tracks, then the effect pool; the pool's error, 0 on success.
    int LoadPostSplashSounds();
    virtual void Shutdown();
    virtual bool IsInitialized() const { return m_Initialized; }

    // ---- music ----
    void LoadSongs();
    void SelectSong(int song, float delay);
    void UpdateMusic(float step, float timeScale);
    void PlaySong(int song);
    void StopSong(int song);
    void SetSongPaused(int song, bool paused);
    float GetSongGain(int song);
    void SetMusicPaused(bool paused);
    int GetLayerCount() const;
    void SetLayerGain(int layer, float gain, float rate);
    void GetSongTitle(CWideString& out) const;
    bool IsLoadingSong() const;
    bool IsStreamingMusic() const;

    // ---- effects and loops ----
    void PlayEffect(int type, float gain, float pitch);
    void UpdateConsumePart(float gain, float pitch, float rate, bool immediate);
    void UpdateConsumedPart(float gain, float pitch, float rate, bool immediate);
    void UpdateConsumeShort(float gain, float pitch, float rate, bool immediate);
    void SetLoopsPaused(bool paused);
    void SetMusicGain(float gain) { m_MusicGain = gain; }
    void SetEffectsGain(float gain) { m_EffectsGain = gain; }
    void SetEffectObserver(EffectObserver observer) { m_EffectObserver = std::move(observer); }

    // ---- state read by the display and the tests ----
    float GetPitch() const { return m_Pitch; }
    int GetCurrentSong() const { return m_CurrentSong; }
    int GetPreviousSong() const { return m_PreviousSong; }
    int GetStartCountdown() const { return m_StartCountdown; }
    float GetStartDelay() const { return m_StartDelay; }
    float GetSongTime() const { return m_SongTime; }
    bool AreSongsLoaded() const { return m_SongsLoaded; }
    bool AreEffectsLoaded() const { return m_EffectsLoaded; }
    float GetMusicGain() const { return m_MusicGain; }
    float GetEffectsGain() const { return m_EffectsGain; }
    // Null when the song table has not been built or the index is not a song.
    CMusic* GetSong(int song);
    const CMusic* GetSong(int song) const;
    ISoundTrack* GetConsumeShort() { return m_ConsumeShort.get(); }
    ISoundBackend& Backend() { return m_Backend; }

private:
    bool IsSongIndex(int song) const { return song >= 0 && song < static_cast<int>(m_SongTable.size()); }
    // Checks the index, logging the message when it is not a song.
    CMusic* FindSong(int song, const wchar_t* message);
    void UpdateLoop(ISoundTrack* track, float gain, float pitch, float rate, bool immediate, float gainScale,
                    float pitchScale);
    // The absorb variant: a draw of the sound system's own, never the simulation's.
    int NextAbsorbVariant();
    void DeleteSounds();

    ISoundBackend& m_Backend;
    std::span<const SongRow> m_SongTable;

    float m_Pitch = 1.0f;
    int m_CurrentSong = 0;
    int m_PreviousSong = 0;
    int m_StartCountdown = 0;
    float m_StartDelay = 0.0f;
    float m_SongTime = 0.0f;
    bool m_Initialized = false;
    bool m_SongsLoaded = false;
    bool m_EffectsLoaded = false;
    std::vector<std::unique_ptr<ISoundSample>> m_Effects;
    std::vector<std::unique_ptr<CMusic>> m_Songs;
    std::unique_ptr<ISoundTrack> m_ConsumePart;
    std::unique_ptr<ISoundTrack> m_ConsumedPart;
    std::unique_ptr<ISoundTrack> m_ConsumeShort;
    float m_EffectsGain = 1.0f;
    float m_MusicGain = 1.0f;

    uint32_t m_EffectRandom;
    EffectObserver m_EffectObserver;
    CRepeatedLog m_EarlyEffects; // effects asked for before the effects were loaded
    mutable CRepeatedLog m_EarlyLayers; // layer calls before the songs were built
};
