// Song 2, the attractors: F# dorian, three beats a bar at 90 a minute, 48 bars. Bells circle
// the listener like bodies in orbit (each round takes four bars), over a dark pad, a bass that
// moves every two bars and a soft pulse on every downbeat; a bowed tune takes the last two
// thirds.
#include <cmath>

#include "Mix.h"
#include "Sounds.h"
#include "Tuning.h"

namespace {

constexpr const char* kChords =
    "1.3.5.7.2:4 4.6.1.3:4 7.2.4.6:4 1.3.5.7:4 "
    "3.5.7.2:4 4.6.1.3:4 5.7.2.4:4 1.3.5.7:4 "
    "2.4.6.1:4 7.2.4.6:4 4.6.1.3:2 5.7.2.4:2 1.3.5.7:4";

constexpr const char* kTune =
    "5:4.5 7:1.5 | 5:3 3:3 | 4:4.5 5:1.5 | 6:6 | "
    "7:3 5:3 | 4:6 | 5:3 3:3 | 1:6 | "
    "2:4.5 4:1.5 | 6:3 5:3 | 4:3 2:3 | 7-:6 | "
    "4:3 3:3 | 2:3 7-:3 | 1:6 | r:6";

} // namespace

std::vector<CSignal> RenderSong2()
{
    SGrid grid = SGrid::FromTempo(90.0, 3, 48);
    CKey key(kTonicOthers, EMode::kDorian);
    CSongMix mix(grid, key, 202);
    Progression chords = ParseProgression(key, grid, kChords);
    auto voicings = LeadVoices(chords, 4, -8, 12);

    CPad pad;
    pad.m_Cutoff = 900.0;
    pad.m_Shape = {2.5, 4.0, 0.8f, 3.0};
    mix.Play(pad, ChordPart(chords, voicings, 0.8f), {0.3f, 0.5f, 0.0f});

    CBass bass;
    bass.m_Shape = {0.08, 4.0, 0.75f, 0.8};
    mix.Play(bass, ChordPattern(chords, "0:6 2:6", -2, 0.8f), {0.5f, 0.1f, 0.0f});

    CPulse pulse;
    pulse.m_Decay = 0.9;
    pulse.m_Drop = 0.6;
    pulse.m_Overtone = 0.1f;
    NoteList beats = ChordPattern(chords, "0:3", -3, 0.7f);
    mix.Play(pulse, beats, {0.8f, 0.2f, 0.0f});

    CBell orbit;
    orbit.m_Decay = 3.0;
    orbit.m_Index = 1.4;
    orbit.m_Ratio = 2.0;
    NoteList ring = Arpeggio(chords, voicings, "0+ 1+ 2+ 3+ 2+ 1+", 0.5, 1.0, 0.55f);
    AccentBars(ring, 3, 1.3f, 0.85f);
    Pans(ring, [](const SNote& n) { return static_cast<float>(0.8 * std::sin(2.0 * kPi * n.m_Beat / 12.0)); });
    Humanize(ring, 21, 0.006, 0.08f);
    mix.Play(orbit, ring, {0.9f, 0.45f, 0.3f});

    CBowed bowed;
    bowed.m_Shape = {0.6, 3.0, 0.85f, 1.2};
    bowed.m_Vibrato = 0.1;
    NoteList tune = ParseMelody(key, kTune, 48.0, 0.75f);
    Pans(tune, [](const SNote&) { return -0.15f; });
    mix.Play(bowed, tune, {0.7f, 0.5f, 0.15f});

    SReverbShape room;
    room.m_Seconds = 5.0;
    room.m_Size = 1.5;
    room.m_Damping = 0.6;
    return {mix.Finish(room, EchoInBeats(grid, 1.5, 3.0, 0.35f, 2500.0), 0.6f)};
}
