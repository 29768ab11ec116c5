// Song 11, epicycles: F# major, 76 beats a minute, 36 bars, in two layers. The first is whole
// in itself: a pad, a bass and two plucked cycles turning against each other, three notes
// every two beats and four every three. The second, which the game brings in as the player
// nears an attractor or a creature, adds a quicker cycle of bells, soft pulses and a bowed tune.
#include <cmath>

#include "Mix.h"
#include "Sounds.h"
#include "Tuning.h"

namespace {

constexpr const char* kChords =
    "1.3.5.2:4 6.1.3.5:4 4.6.1.3:4 5.1.2.4:2 5.7.2.4:2 3.5.7.2:4 6.1.3.5:4 2.4.6.1:4 4.6.1.3:4 5.7.2.4:4";

constexpr const char* kTune =
    "3:6 2:2 | 1:4 5:4 | 6:6 5:2 | 3:8 | 4:6 6:2 | 8:8 | 8:8 | 7:4 5:4 | 5:6 6:2 | 7:8 | "
    "8:6 7:2 | 6:8 | 6:4 4:4 | 2:8 | 3:6 4:2 | 6:8 | 5:6 4:2 | 2:4 7-:4";

struct SSong {
    SGrid m_Grid = SGrid::FromTempo(76.0, 4, 36);
    CKey m_Key{kTonicOthers, EMode::kMajor};
    Progression m_Chords = ParseProgression(m_Key, m_Grid, kChords);
    std::vector<std::vector<int>> m_Voicings = LeadVoices(m_Chords, 4, -9, 9);
};

SReverbShape Room()
{
    SReverbShape room;
    room.m_Seconds = 5.0;
    room.m_Size = 1.5;
    return room;
}

CSignal Cycles(const SSong& song)
{
    CSongMix mix(song.m_Grid, song.m_Key, 1101);
    CPad pad;
    pad.m_Cutoff = 1200.0;
    pad.m_Shape = {2.5, 5.0, 0.8f, 3.0};
    mix.Play(pad, ChordPart(song.m_Chords, song.m_Voicings, 0.8f), {0.35f, 0.5f, 0.0f});
    CBass bass;
    bass.m_Shape = {0.1, 4.0, 0.75f, 0.8};
    mix.Play(bass, ChordPattern(song.m_Chords, "0:6 2:2", -2, 0.8f), {0.5f, 0.1f, 0.0f});
    CPluck pluck;
    pluck.m_Brightness = 0.35f;
    pluck.m_Decay = 2.5;
    pluck.m_Mute = 0.5;
    NoteList three = Arpeggio(song.m_Chords, song.m_Voicings, "0 1 2", 2.0 / 3.0, 1.5, 0.55f);
    Pans(three, [](const SNote& n) { return static_cast<float>(0.6 * std::sin(2.0 * kPi * n.m_Beat / 2.0)); });
    NoteList four = Arpeggio(song.m_Chords, song.m_Voicings, "3+ 2+ 1+ 0+", 0.75, 1.5, 0.45f);
    Pans(four, [](const SNote& n) { return static_cast<float>(-0.6 * std::sin(2.0 * kPi * n.m_Beat / 3.0)); });
    NoteList cycles = Join({three, four});
    Humanize(cycles, 1102, 0.004, 0.08f);
    mix.Play(pluck, cycles, {2.3f, 0.4f, 0.25f});
    return mix.Finish(Room(), EchoInBeats(song.m_Grid, 1.0, 1.5, 0.3f, 3000.0), 0.5f);
}

CSignal Pull(const SSong& song)
{
    CSongMix mix(song.m_Grid, song.m_Key, 1103);
    CBell bell;
    bell.m_Decay = 1.5;
    bell.m_Index = 1.2;
    bell.m_Ratio = 2.0;
    NoteList five = Arpeggio(song.m_Chords, song.m_Voicings, "0+ 2+ 4+ 1+ 3+", 0.25, 0.5, 0.4f);
    AccentBars(five, 4, 1.3f, 0.9f);
    Pans(five, [](const SNote& n) { return static_cast<float>(0.7 * std::sin(2.0 * kPi * n.m_Beat / 1.25)); });
    mix.Play(bell, five, {0.5f, 0.4f, 0.3f});
    CPulse pulse;
    pulse.m_Decay = 0.3;
    pulse.m_Drop = 0.5;
    pulse.m_Overtone = 0.1f;
    NoteList pulses = ChordPattern(song.m_Chords, "0:0.5", -2, 0.5f);
    AccentBars(pulses, 4, 1.4f, 0.7f);
    mix.Play(pulse, pulses, {0.7f, 0.2f, 0.0f});
    CBowed bowed;
    bowed.m_Shape = {0.7, 4.0, 0.85f, 1.2};
    NoteList tune = ParseMelody(song.m_Key, kTune, 0.0, 0.75f);
    Pans(tune, [](const SNote&) { return 0.2f; });
    mix.Play(bowed, tune, {0.45f, 0.5f, 0.15f});
    return mix.Finish(Room(), EchoInBeats(song.m_Grid, 0.75, 1.5, 0.35f, 3000.0), 0.5f);
}

} // namespace

std::vector<CSignal> RenderSong11()
{
    SSong song;
    return {Cycles(song), Pull(song)};
}
