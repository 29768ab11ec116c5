// Song 10, the layered one: F# minor, 88 beats a minute, 40 bars, in six layers that the game
// mixes by how close the player is to the blobs it follows. Every layer is the same length on
// the same grid and chords, each complete on its own: a soft beat, the bass and chords, a bell
// tune, a rippling pulse with echoes, waves of noise under a high wash, and a glitter of tiny
// grains and blips.
#include <cmath>

#include "Mix.h"
#include "Random.h"
#include "Sounds.h"
#include "Tuning.h"

namespace {

// The lengths add up to 40 bars. Changes fall on multiples of eight beats, which WaveWash counts
// on when it picks one chord for a whole wave.
constexpr const char* kChords =
    "1.3.5.7:4 6.1.3.5:4 4.6.1.3:4 5.7.2.4:4 1.3.5.2:4 7.2.4.6:4 6.1.3.5:4 3.5.7.2:4 4.6.1.3:4 5.1.2.4:2 5.7.2.4:2";

// One phrase for each four bars. The first nine rest in their fourth bar, just where Beat plays
// its fills; the last phrase sings through to the end.
constexpr const char* kTune =
    "5:2 3:1 5:1 | 8:3 7:1 | 5:4 | r:4 | 6:2 5:1 3:1 | 5:3 1:1 | 3:4 | r:4 | "
    "4:2 6:1 8:1 | 7:3 6:1 | 4:4 | r:4 | 2:2 4:1 5:1 | 7:3 5:1 | 2:4 | r:4 | "
    "1+:2 7:1 5:1 | 2+:3 1+:1 | 8:4 | r:4 | 7:2 9:1 8:1 | 7:3 4:1 | 6:4 | r:4 | "
    "6:2 8:1 3+:1 | 1+:3 5:1 | 6:4 | r:4 | 5:2 7:1 9:1 | 8:3 7:1 | 5:4 | r:4 | "
    "4:2 3:1 1:1 | 3:3 4:1 | 6:4 | r:4 | 4:2 1:2 | 2:4 | 4:2 2:2 | 7-:4";

constexpr int kBars = 40;

// What the six layers share, built once and passed to them as const. Members are initialised in
// the order they are declared, and the chords need the key and grid, the voicings the chords, so
// this order must stay.
struct SSong {
    SGrid m_Grid = SGrid::FromTempo(88.0, 4, kBars);
    CKey m_Key{kTonicOthers, EMode::kMinor};
    Progression m_Chords = ParseProgression(m_Key, m_Grid, kChords);
    std::vector<std::vector<int>> m_Voicings = LeadVoices(m_Chords, 4, -9, 9);
};

SReverbShape Room(double seconds, double size)
{
    SReverbShape room;
    room.m_Seconds = seconds;
    room.m_Size = size;
    return room;
}

CSignal Beat(const SSong& song)
{
    CSongMix mix(song.m_Grid, song.m_Key, 1001);
    CPulse kick;
    kick.m_Decay = 0.4;
    kick.m_Drop = 1.2;
    kick.m_DropTime = 0.015;
    kick.m_Overtone = 0.0f;
    kick.m_Click = 0.25f;
    CTick hat;
    hat.m_Decay = 0.03;
    CTick rim;
    rim.m_Decay = 0.02;
    rim.m_Tone = 0.6f;
    rim.m_ToneDecay = 0.05;
    NoteList kicks, hats, rims;
    for (int bar = 0; bar < kBars; ++bar) {
        double at = 4.0 * bar;
        // True in bars 4, 8, 12 and so on, the last of each group of four.
        bool fill = bar % 4 == 3;
        for (double b : {0.0, 2.5})
            kicks.push_back({at + b, 0.5, -33.0, b == 0.0 ? 0.9f : 0.7f, 0.0f});
        if (fill)
            kicks.push_back({at + 3.5, 0.5, -33.0, 0.6f, 0.0f});
        for (double b : {1.0, 3.0})
            rims.push_back({at + b, 0.25, 36.0, 0.5f, -0.2f});
        for (int e = 0; e < 8; ++e)
            hats.push_back({at + 0.5 * e, 0.25, 48.0, e % 2 == 1 ? 0.6f : 0.3f, 0.3f});
        // With the strokes at 3 and 3.5 these two make an even run of quarter beats into the next
        // bar. They are added after the stroke at 3.5, so the list is not in time order.
        if (fill)
            for (double b : {3.25, 3.75})
                hats.push_back({at + b, 0.25, 48.0, 0.35f, 0.4f});
    }
    Humanize(hats, 1002, 0.004, 0.15f);
    mix.Play(kick, kicks, {3.0f, 0.1f, 0.0f});
    mix.Play(rim, rims, {1.5f, 0.3f, 0.0f});
    mix.Play(hat, hats, {1.0f, 0.2f, 0.0f});
    return mix.Finish(Room(1.5, 0.8), EchoInBeats(song.m_Grid, 0.75, 0.75, 0.0f, 3000.0), 0.0f);
}

CSignal Base(const SSong& song)
{
    CSongMix mix(song.m_Grid, song.m_Key, 1003);
    CPad pad;
    pad.m_Cutoff = 1000.0;
    pad.m_Shape = {2.0, 4.0, 0.8f, 2.5};
    mix.Play(pad, ChordPart(song.m_Chords, song.m_Voicings, 0.8f), {0.3f, 0.45f, 0.0f});
    CBass bass;
    bass.m_Shape = {0.02, 1.5, 0.6f, 0.3};
    bass.m_Saw = 0.3f;
    // The bass sounds at 0, 2.5 and 3.5. The first two meet the kicks in Beat, and the third meets
    // the extra kick of the fills, so a change of rhythm here affects how the two layers lock.
    NoteList line = ChordPattern(song.m_Chords, "0:2.5 0:1 2:0.5", -2, 0.8f);
    AccentBars(line, 4, 1.15f, 0.9f);
    mix.Play(bass, line, {0.6f, 0.1f, 0.0f});
    return mix.Finish(Room(4.0, 1.4), EchoInBeats(song.m_Grid, 0.75, 0.75, 0.0f, 3000.0), 0.0f);
}

CSignal Tones(const SSong& song)
{
    CSongMix mix(song.m_Grid, song.m_Key, 1004);
    CBell bell;
    bell.m_Decay = 3.5;
    NoteList tune = ParseMelody(song.m_Key, kTune, 0.0, 0.8f);
    Humanize(tune, 1005, 0.006, 0.06f);
    Pans(tune, [](const SNote&) { return 0.1f; });
    mix.Play(bell, tune, {1.0f, 0.5f, 0.35f});
    return mix.Finish(Room(4.5, 1.4), EchoInBeats(song.m_Grid, 0.75, 1.5, 0.35f, 3000.0), 0.5f);
}

CSignal ZonePulse(const SSong& song)
{
    CSongMix mix(song.m_Grid, song.m_Key, 1006);
    CPulse pulse;
    pulse.m_Decay = 0.3;
    pulse.m_OvertoneRatio = 2.0;
    pulse.m_Overtone = 0.3f;
    // Eight half-beat steps last one bar, so the ripple starts afresh with each bar and suits the
    // two-bar chords at the end too.
    NoteList ripple = Arpeggio(song.m_Chords, song.m_Voicings, "0+ 1+ 2+ 1+ 3+ 2+ 1+ 2+", 0.5, 0.5, 0.6f);
    AccentBars(ripple, 4, 1.3f, 0.8f);
    // One swing takes sixteen beats: 0.6 at beat 4, -0.6 at beat 12.
    Pans(ripple, [](const SNote& n) { return static_cast<float>(0.6 * std::sin(2.0 * kPi * n.m_Beat / 16.0)); });
    mix.Play(pulse, ripple, {1.25f, 0.35f, 0.5f});
    return mix.Finish(Room(3.5, 1.2), EchoInBeats(song.m_Grid, 0.75, 1.5, 0.45f, 2500.0), 0.4f);
}

CSignal WaveWash(const SSong& song)
{
    CSongMix mix(song.m_Grid, song.m_Key, 1007);
    CNoiseSwell wave;
    wave.m_From = 0.7;
    wave.m_To = 2.0;
    wave.m_Q = 1.4;
    wave.m_Rise = 0.4;
    NoteList waves;
    // Twenty waves of eight beats cover the 160 beats without a gap, alternating in strength and
    // side.
    for (int w = 0; w < kBars / 2; ++w) {
        const SChord& chord = ChordAt(song.m_Chords, 8.0 * w);
        // Folds the chord's first tone into one octave, 24 to 35. The remainder of a negative
        // number is negative in C++, hence the added 12: a tone of -5 stays -5, becomes 7, and
        // gives 31.
        double root = ((chord.m_Tones[0] % 12) + 12) % 12 + 24.0;
        waves.push_back({8.0 * w, 8.0, root, w % 2 == 0 ? 0.6f : 0.45f, w % 2 == 0 ? -0.5f : 0.5f});
    }
    mix.Play(wave, waves, {0.7f, 0.5f, 0.0f});
    CPad air;
    air.m_Saws = 2;
    air.m_Cutoff = 3000.0;
    air.m_Sine = 0.6f;
    air.m_Shape = {3.0, 5.0, 0.8f, 3.0};
    NoteList high = ChordPart(song.m_Chords, song.m_Voicings, 0.5f);
    // The wash uses the voicings of the pad in Base, twelve semitones higher, so the two layers
    // agree whenever they sound together.
    Shift(high, 0.0, 12.0);
    mix.Play(air, high, {0.17f, 0.7f, 0.0f});
    return mix.Finish(Room(6.0, 1.8), EchoInBeats(song.m_Grid, 0.75, 0.75, 0.0f, 3000.0), 0.0f);
}

CSignal Static(const SSong& song)
{
    CSongMix mix(song.m_Grid, song.m_Key, 1008);
    CTick grain;
    grain.m_Decay = 0.012;
    CRandom rng(1009);
    NoteList grains;
    for (int i = 0; i < kBars * 7; ++i)
        grains.push_back({0.25 * rng.Below(kBars * 16), 0.1, 40.0 + rng.Range(0.0f, 12.0f), rng.Range(0.2f, 0.7f),
                          rng.Range(-0.9f, 0.9f)});
    mix.Play(grain, grains, {2.0f, 0.4f, 0.2f});
    CBell blip;
    blip.m_Decay = 0.6;
    blip.m_Ratio = 2.0;
    blip.m_Index = 1.5;
    blip.m_Release = 0.3;
    NoteList blips = Sprinkle(song.m_Chords, 1010, kBars * 3, 24, 36, 0.25, 0.25, 0.5f);
    mix.Play(blip, blips, {2.5f, 0.5f, 0.4f});
    return mix.Finish(Room(3.0, 1.0), EchoInBeats(song.m_Grid, 0.5, 0.75, 0.4f, 5000.0), 0.5f);
}

} // namespace

std::vector<CSignal> RenderSong10()
{
    SSong song;
    // The caller matches signals to file names by position, so this order must be that of the
    // set's file list.
    return {Beat(song), Base(song), Tones(song), ZonePulse(song), WaveWash(song), Static(song)};
}
