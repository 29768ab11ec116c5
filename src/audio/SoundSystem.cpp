/*
 * Runs songs, one-shot effects and loop tracks on top of a sound backend. Init opens the backend
 * and builds the songs; LoadPostSplashSounds then adds the effects and loops. SelectSong only
 * records a change in m_PreviousSong, m_CurrentSong, m_StartDelay and m_StartCountdown, and
 * repeated UpdateMusic calls carry it out: wait, fade the previous song out, raise the current
 * one. UpdateMusic also derives m_Pitch from the time scale, and PlayEffect multiplies it into the
 * pitch of each effect.
 */
#include "audio/SoundSystem.h"

#include <cmath>

#include "console/Localization.h"
#include "console/Settings.h"
#include "core/Log.h"

namespace {

// Effect types: the world's event numbers, and the start sound the game plays itself.
enum EEffectType {
    // Types 0, 2, 3 and 4 double as sample slots in PlayEffect, so their numbers are tied to the
    // order of the effect files.
    kEffectStart = 0,
    kEffectWallBounce = 1,
    kEffectPlayerDied = 2,
    kEffectAttractorAbsorbed = 3,
    kEffectSilent = 4,
    kEffectExitEntered = 5,
    kEffectExitDone = 6,
    kEffectAbsorbed = 8,
};

// Wall bounces are tuned to the song playing: its key sits at these fractions of the bounce.
constexpr int kSongInBounceKey = 1;   // quieter instead of retuned
constexpr int kSongAtFivePitch = 5;   // lowered, gain kept
constexpr int kSongAtHighPitch = 7;   // 0.95 of the bounce
constexpr float kUsualBounceTuning = 0.85f;
constexpr float kHighBounceTuning = 0.95f;
constexpr float kBounceKeyGain = 0.4f;

// Fades: a song rises at 1.33 and falls at 1.5 times its fade rate per second.
constexpr float kFadeInSpeed = 1.33f;
constexpr float kFadeOutSpeed = 1.5f;
// Updates between a selection and the start: 2 from silence, 3 after a fade-out.
constexpr int kStartFromSilence = 2;
constexpr int kStartAfterFade = 3;
constexpr float kStartSoundGain = 0.5f;

// Gain and pitch speed factors of the loops.
constexpr float kConsumePartGainScale = 0.5f;
constexpr float kConsumePartPitchScale = 0.5f;
constexpr float kConsumedPartGainScale = 1.0f;
constexpr float kConsumedPartPitchScale = 0.5f;
constexpr float kConsumeShortGainScale = 1.0f;
constexpr float kConsumeShortPitchScale = 2.0f;
constexpr float kLayerGainScale = 0.5f;

// Must not be zero: xorshift32 never leaves a state of 0, and each absorb would then play the
// first variant.
constexpr uint32_t kEffectRandomSeed = 0x9E3779B9u;

} // namespace

SoundSystem::SoundSystem(ISoundBackend& backend, std::span<const SongRow> songs)
    : m_Backend(backend), m_SongTable(songs), m_EffectRandom(kEffectRandomSeed)
{
}

// Shutdown is virtual, but inside a destructor the call reaches this class's version, as the
// qualified name shows. After an explicit Shutdown it returns at once.
SoundSystem::~SoundSystem() { SoundSystem::Shutdown(); }

// ---- start-up and shut-down ----

bool SoundSystem::Init()
{
    if (m_Initialized)
        return true;
    LogPrint(L"Initializing SoundSystem...");
    // m_CurrentSong is deliberately not among the values reset: SelectSong may have stored a
    // choice before the start, and that song is the one to begin with.
    m_Pitch = 1.0f;
    m_SongsLoaded = m_EffectsLoaded = false;
    m_StartCountdown = 0;
    m_StartDelay = 0.0f;
    m_SongTime = 0.0f;
    if (!m_Backend.Open(g_SoundDeviceVar.GetInt(), IsStreamingMusic()))
        return false;
    LoadSongs();
    m_Initialized = true;
    return true;
}

int SoundSystem::LoadPostSplashSounds()
{
    if (m_EffectsLoaded)
        return 0;
    if (!m_Initialized) {
        LogWarning(L"The effects cannot load: the sound system did not start");
        return -1;
    }
    LogPrint(L"Loading post-splash sounds");
    m_Effects.clear();
    // One entry is pushed per slot, even for a slot without a file, because PlayEffect uses the
    // slot number as the index.
    for (const wchar_t* file : EffectSampleFiles())
        m_Effects.push_back(m_Backend.MakeSample(file));
    m_ConsumePart = m_Backend.MakeTrack(kConsumePartLoop.m_File, kConsumePartLoop.m_Volume, false);
    m_ConsumedPart = m_Backend.MakeTrack(kConsumedPartLoop.m_File, kConsumedPartLoop.m_Volume, false);
    m_ConsumeShort = m_Backend.MakeTrack(kConsumeShortLoop.m_File, kConsumeShortLoop.m_Volume, false);
    m_ConsumePart->Load();
    m_ConsumedPart->Load();
    m_ConsumeShort->Load();
    m_EffectsLoaded = true;
    // Last, so that the pool gets what the tracks left.
    return m_Backend.CreateEffectSources();
}

void SoundSystem::DeleteSounds()
{
    m_Effects.clear();
    m_Songs.clear();
    m_ConsumePart.reset();
    m_ConsumedPart.reset();
    m_ConsumeShort.reset();
}

void SoundSystem::Shutdown()
{
    if (!m_Initialized)
        return;
    LogPrint(L"Deinitializing SoundSystem");
    // The pool lets go of the effect buffers before they are deleted.
    m_Backend.ReleaseEffectSources();
    // This has to come before Close: the OpenAL samples and tracks free their buffers and sources
    // only while the device is open.
    DeleteSounds();
    m_Backend.Close();
    m_Initialized = false;
    m_SongsLoaded = m_EffectsLoaded = false;
}

// ---- music ----

void SoundSystem::LoadSongs()
{
    if (m_SongsLoaded)
        return;
    LogPrint(L"Loading pre-splash sounds");
    const bool stream = IsStreamingMusic();
    m_Songs.clear();
    // Each row gets a CMusic, the silent row 0 included, so that a song number is also its index
    // in m_Songs.
    for (const SongRow& row : m_SongTable) {
        auto song = std::make_unique<CMusic>(m_Backend, row.m_FadeRate, row.m_NoStream);
        for (int i = 0; i < row.m_LayerCount; ++i)
            song->AddTrack(row.m_Layers[static_cast<size_t>(i)].m_File, row.m_Layers[static_cast<size_t>(i)].m_Volume,
                           stream);
        m_Songs.push_back(std::move(song));
    }
    // UpdateMusic starts a wholly decoded song only when the countdown passes 1, and after Init
    // the countdown is 0. A song chosen before Init is therefore started here, at gain 0, and the
    // updates raise it.
    if (!stream)
        PlaySong(m_CurrentSong);
    m_SongsLoaded = true;
}

CMusic* SoundSystem::GetSong(int song)
{
    if (song < 0 || song >= static_cast<int>(m_Songs.size()))
        return nullptr;
    return m_Songs[static_cast<size_t>(song)].get();
}

// The cast is sound because the other overload changes no member.
const CMusic* SoundSystem::GetSong(int song) const { return const_cast<SoundSystem*>(this)->GetSong(song); }

// The index is checked against the table, while GetSong checks it against the songs built so far.
// A valid number asked for before LoadSongs thus gives null without an error in the log, and
// callers must test for null in both cases.
CMusic* SoundSystem::FindSong(int song, const wchar_t* message)
{
    if (!IsSongIndex(song)) {
        LogError(L"%ls", message);
        return nullptr;
    }
    return GetSong(song);
}

void SoundSystem::PlaySong(int song)
{
    if (CMusic* music = FindSong(song, L"Play what song!?"))
        music->Play(0.0f);
}

void SoundSystem::StopSong(int song)
{
    if (CMusic* music = FindSong(song, L"Stop what song!?"))
        music->Stop();
}

void SoundSystem::SetSongPaused(int song, bool paused)
{
    if (CMusic* music = FindSong(song, L"Stop what song!?"))
        music->SetPaused(paused);
}

float SoundSystem::GetSongGain(int song)
{
    CMusic* music = FindSong(song, L"GetGain for what song!?");
    return music ? music->GetGain() : 0.0f;
}

// Decides which song is wanted and which has to fade out first. From silence the new song only
// waits for the countdown; if another song plays, that one becomes m_PreviousSong; if a fade-out
// is already under way, just the target changes. Choosing the current song again does nothing,
// except for the layered song.
void SoundSystem::SelectSong(int song, float delay)
{
    if (!IsSongIndex(song)) {
        LogError(L"Select what song!? (%d)", song);
        return;
    }
    if (!m_Initialized) {
        m_CurrentSong = song; // kept for when the music starts
        return;
    }
    if (song == kLayeredSong) {
        // The layered song always starts afresh, from silence, after the start sound.
        for (int playing : {m_PreviousSong, m_CurrentSong}) {
            if (CMusic* music = GetSong(playing)) {
                music->UpdateGain(0.0f, 0.0f, true);
                music->Stop();
            }
        }
        // With the current song cleared, the comparison below no longer matches when the layered
        // song is chosen while it plays, so it restarts instead of returning.
        m_PreviousSong = m_CurrentSong = 0;
        PlayEffect(kEffectStart, kStartSoundGain, m_Pitch);
    }
    if (song == m_CurrentSong)
        return;
    m_SongTime = 0.0f;
    CMusic* previous = GetSong(m_PreviousSong);
    if (previous && previous->IsPlaying()) {
        // A fade-out is under way: the new song waits for it.
        m_CurrentSong = song;
        if (song == m_PreviousSong) {
            // The song fading out comes back from the gain it has now.
            m_PreviousSong = 0;
            return;
        }
    } else {
        CMusic* current = GetSong(m_CurrentSong);
        if (!current || !current->IsPlaying()) {
            m_PreviousSong = 0;
            m_CurrentSong = song;
            m_StartCountdown = kStartFromSilence;
            m_StartDelay = 0.0f;
            return;
        }
        m_PreviousSong = m_CurrentSong;
        m_CurrentSong = song;
    }
    // This count runs before the fade-out, not after it: two updates only take 3 down to 1, and
    // the third begins to lower the old song, which keeps its gain until then.
    m_StartCountdown = kStartAfterFade;
    CMusic* next = GetSong(song);
    // The first track stands for the whole song. If it is loaded, the caller's delay is dropped.
    const bool ready = next && next->GetTrackCount() > 0 && next->GetTrack(0).IsLoaded();
    m_StartDelay = ready ? 0.0f : delay;
}

// Each call does one stage of a song change and returns. With a delay of 0.5 and steps of 0.25,
// two updates use up the delay, two more take the countdown from 3 to 1, and the fifth clears it
// and starts the fade-out. Only when the previous song has stopped does the current one rise.
void SoundSystem::UpdateMusic(float step, float timeScale)
{
    if (!m_Initialized)
        return;
    if (m_StartDelay > 0.0f) {
        m_StartDelay -= step;
        return;
    }
    if (m_StartCountdown >= 2) {
        --m_StartCountdown;
        return;
    }
    if (m_StartCountdown == 1) {
        if (!IsStreamingMusic())
            PlaySong(m_CurrentSong); // decoded whole now, and started silent
        m_StartCountdown = 0;
    }
    CMusic* previous = GetSong(m_PreviousSong);
    if (!previous || !previous->IsPlaying()) {
        CMusic* current = GetSong(m_CurrentSong);
        if (!current)
            return;
        // Streamed songs are asked to play on each update that reaches this point, unlike the
        // single start that decoded songs get from the countdown.
        if (IsStreamingMusic())
            PlaySong(m_CurrentSong);
        m_SongTime += step;
        current->UpdateGain(1.0f, kFadeInSpeed * step, false);
        current->ApplyGain(m_MusicGain);
        // The sixteenth root: a time scale of 16 raises the music by a quarter of an octave.
        m_Pitch = std::sqrt(std::sqrt(std::sqrt(std::sqrt(timeScale))));
        current->SetPitch(m_Pitch);
        return;
    }
    if (previous->GetGain() > 0.0f) {
        previous->UpdateGain(0.0f, kFadeOutSpeed * step, false);
        previous->ApplyGain(m_MusicGain);
        return;
    }
    // Reached on the update after the gain came down to 0. Clearing m_PreviousSong lets the next
    // update begin raising the current song.
    StopSong(m_PreviousSong);
    m_PreviousSong = 0;
}

void SoundSystem::SetMusicPaused(bool paused)
{
    if (!m_Initialized)
        return;
    // Both songs are paused, since in the middle of a change the old one may still be sounding
    // while the new one has already started silent.
    SetSongPaused(m_PreviousSong, paused);
    SetSongPaused(m_CurrentSong, paused);
}

int SoundSystem::GetLayerCount() const
{
    if (!m_Initialized)
        return 0;
    const CMusic* current = GetSong(m_CurrentSong);
    if (!current) {
        m_EarlyLayers.Report(CRepeatedLog::kWarning, L"Music layers asked for before the songs were loaded");
        return 0;
    }
    return current->GetTrackCount();
}

void SoundSystem::SetLayerGain(int layer, float gain, float rate)
{
    if (!m_Initialized)
        return;
    CMusic* current = GetSong(m_CurrentSong);
    if (!current) {
        m_EarlyLayers.Report(CRepeatedLog::kWarning, L"Music layers asked for before the songs were loaded");
        return;
    }
    // A layer outside the song is ignored without a log line. The call moves only the track's
    // stored gain, at half the given rate; the sound changes when the gain is next applied.
    if (layer >= 0 && layer < current->GetTrackCount())
        current->GetTrack(layer).UpdateGainTarget(gain, rate, false, kLayerGainScale);
}

void SoundSystem::GetSongTitle(CWideString& out) const
{
    if (!m_Initialized) {
        out = Localize(L"NoMusic");
        return;
    }
    const wchar_t* title = nullptr;
    if (m_CurrentSong >= 1 && IsSongIndex(m_CurrentSong))
        title = m_SongTable[static_cast<size_t>(m_CurrentSong)].m_Title;
    out = title ? title : L"No Music!";
}

// True only between a selection and the end of its countdown, and only while the first track is
// not loaded. A song without tracks counts as loading for that time.
bool SoundSystem::IsLoadingSong() const
{
    if (m_StartCountdown <= 0)
        return false;
    if (m_CurrentSong < 0 || m_CurrentSong >= static_cast<int>(m_Songs.size()))
        return false;
    CMusic& current = *m_Songs[static_cast<size_t>(m_CurrentSong)];
    return current.GetTrackCount() == 0 || !current.GetTrack(0).IsLoaded();
}

bool SoundSystem::IsStreamingMusic() const { return g_StreamMusicVar.GetBool(); }

// ---- effects and loops ----

int SoundSystem::NextAbsorbVariant()
{
    // xorshift32: the simulation's generator stays untouched, so a game plays the same with
    // sound on and off.
    uint32_t x = m_EffectRandom;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_EffectRandom = x;
    return static_cast<int>(x >> 30); // 0 to 3, evenly
}

// Turns an event type into a sample slot, adjusts gain and pitch, plays the sample and tells the
// observer. The exit tone is the exception: it uses a loop track, so it leaves the function from
// inside the switch.
void SoundSystem::PlayEffect(int type, float gain, float pitch)
{
    if (!m_Initialized)
        return;
    pitch *= m_Pitch;
    int sample = -1;
    switch (type) {
    case kEffectWallBounce:
        if (m_CurrentSong == kSongAtFivePitch) {
            pitch *= kUsualBounceTuning;
        } else if (m_CurrentSong == kSongAtHighPitch) {
            pitch *= kHighBounceTuning;
            gain /= kHighBounceTuning;
        } else if (m_CurrentSong == kSongInBounceKey) {
            gain *= kBounceKeyGain;
        } else {
            // The lower pitch goes with a higher gain: a bounce at gain 0.5 and pitch 1 is played
            // at about 0.59 and 0.85.
            pitch *= kUsualBounceTuning;
            gain /= kUsualBounceTuning;
        }
        sample = kSampleWallBounce;
        break;
    case kEffectStart:
    case kEffectPlayerDied:
    case kEffectAttractorAbsorbed:
    case kEffectSilent:
        sample = type;
        break;
    case kEffectExitEntered:
        if (!m_ConsumeShort) {
            m_EarlyEffects.Report(CRepeatedLog::kWarning, L"Sound effects asked for before they were loaded");
            return;
        }
        // Play ignores a track that is already playing, so without this Stop a second exit would
        // not begin the tone again. Play must then precede the gain and pitch calls, because it
        // resets the stored gain and a stopped track refuses ApplyGain and SetPitch.
        m_ConsumeShort->Stop();
        m_ConsumeShort->Play(0.0f);
        m_ConsumeShort->UpdateGainTarget(gain, 0.0f, true, 0.0f);
        m_ConsumeShort->ApplyGain(m_EffectsGain);
        m_ConsumeShort->SetPitch(pitch, 0.0f, true, 0.0f);
        if (m_EffectObserver)
            m_EffectObserver(type, -1, gain * m_EffectsGain, pitch, 0);
        return;
    case kEffectExitDone:
        sample = kSampleExitDone;
        break;
    case kEffectAbsorbed:
        sample = kSampleAbsorbFirst + NextAbsorbVariant();
        break;
    default:
        LogWarning(L"can't play requested sound type %d", type);
        return;
    }
    // A slot whose sample is null takes the same way out as effects that are not loaded yet.
    if (!m_EffectsLoaded || sample >= static_cast<int>(m_Effects.size()) || !m_Effects[static_cast<size_t>(sample)]) {
        m_EarlyEffects.Report(CRepeatedLog::kWarning, L"Sound effects asked for before they were loaded");
        return;
    }
    const float played = gain * m_EffectsGain;
    const int result = m_Effects[static_cast<size_t>(sample)]->Play(played, pitch);
    if (m_EffectObserver)
        m_EffectObserver(type, sample, played, pitch, result);
}

// Keeps a loop running and moves it toward the wanted gain and pitch. Play at gain 0 affects only
// a stopped track, which then rises from silence; one that is playing keeps its gain. ApplyGain
// has to follow UpdateGainTarget, which changes only the stored value.
void SoundSystem::UpdateLoop(ISoundTrack* track, float gain, float pitch, float rate, bool immediate, float gainScale,
                             float pitchScale)
{
    if (!m_Initialized || !track)
        return;
    track->Play(0.0f);
    track->UpdateGainTarget(gain, rate, immediate, gainScale);
    track->ApplyGain(m_EffectsGain);
    track->SetPitch(pitch, rate, immediate, pitchScale);
}

void SoundSystem::UpdateConsumePart(float gain, float pitch, float rate, bool immediate)
{
    UpdateLoop(m_ConsumePart.get(), gain, pitch, rate, immediate, kConsumePartGainScale, kConsumePartPitchScale);
}

void SoundSystem::UpdateConsumedPart(float gain, float pitch, float rate, bool immediate)
{
    UpdateLoop(m_ConsumedPart.get(), gain, pitch, rate, immediate, kConsumedPartGainScale, kConsumedPartPitchScale);
}

void SoundSystem::UpdateConsumeShort(float gain, float pitch, float rate, bool immediate)
{
    if (!m_Initialized || !m_ConsumeShort)
        return;
    // Stops the tone once it is both unwanted and silent; otherwise UpdateLoop would keep it
    // playing at gain 0. A request for 0 while the gain is still 0.4 goes on to UpdateLoop and
    // fades. The tone started by PlayEffect is this same track, so these calls also take over its
    // gain.
    if (gain <= 0.0f && m_ConsumeShort->GetGain() <= 0.0f) {
        m_ConsumeShort->Stop();
        return;
    }
    UpdateLoop(m_ConsumeShort.get(), gain, pitch, rate, immediate, kConsumeShortGainScale, kConsumeShortPitchScale);
}

void SoundSystem::SetLoopsPaused(bool paused)
{
    if (!m_Initialized)
        return;
    if (m_ConsumePart)
        m_ConsumePart->SetPaused(paused);
    if (m_ConsumedPart)
        m_ConsumedPart->SetPaused(paused);
}
