// Song 5, antimatter: F# harmonic minor, 70 beats a minute, 32 bars. A hypnotic plucked
// figure over a dark pad and a soft double pulse; strange bells (their overtones are not
// harmonics) call in the first half, a bowed tune sings the second over the raised seventh.
#include <cmath>

#include "Mix.h"
#include "Sounds.h"
#include "Tuning.h"

namespace {

// Sixteen chords of two bars each fill the 32 bars given to the grid. If one length changes,
// another must make up for it.
constexpr const char* kChords =
    "1.3.5.2:2 6.1.3.5:2 4.6.1.3:2 5.7.2.4:2 1.3.5:2 3.5.7.2:2 6.1.3:2 5.7.2:2 "
    "4.6.1.3:2 1.3.5.2:2 6.1.3.5:2 5.7.2.4:2 4.6.1:2 5.7.2.4:2 1.3.5:2 5.7.2:2";

// These lengths are in beats and add up to 64. The last call ends at beat 60, so the bells are
// done before the bowed tune enters at 64.
constexpr const char* kCalls = "r:8 5+:2 6+:1 5+:1 r:4 3+:2 4+:1 3+:1 r:20 3+:2 5+:2 r:12 7+:2 5+:2 r:4";

constexpr const char* kTune =
    "6:3 5:1 4:2 3:2 | 2:4 1:2 3:2 | 5:3 6:1 8:4 | 7:4 6:2 5:2 | "
    "4:3 6:1 8:2 6:2 | 7:3 5:1 4:2 2:2 | 3:4 1:4 | 2:4 7-:4";

} // namespace

std::vector<CSignal> RenderSong5()
{
    SGrid grid = SGrid::FromTempo(70.0, 4, 32);
    CKey key(kTonicOthers, EMode::kHarmonicMinor);
    CSongMix mix(grid, key, 505);
    Progression chords = ParseProgression(key, grid, kChords);
    auto voicings = LeadVoices(chords, 4, -9, 10);

    CPad pad;
    pad.m_Cutoff = 800.0;
    pad.m_Shape = {2.0, 4.0, 0.8f, 3.0};
    pad.m_Breath = 0.3;
    mix.Play(pad, ChordPart(chords, voicings, 0.8f), {0.3f, 0.5f, 0.0f});

    CBass bass;
    mix.Play(bass, ChordPattern(chords, "0:8", -2, 0.8f), {0.45f, 0.1f, 0.0f});

    CPulse heart;
    heart.m_Decay = 0.5;
    heart.m_Drop = 0.8;
    heart.m_Overtone = 0.05f;
    NoteList beats = ChordPattern(chords, "0:1.5 0:1 r:1.5", -3, 0.8f);
    // The pattern sounds at 0 and 1.5 in a four-beat bar. The first gives 0 here and gets 1.0, the
    // second gives 1.5 and gets 0.6, a strong beat and a weak one.
    Velocities(beats, [](const SNote& n) { return std::fmod(n.m_Beat, 4.0) < 1.0 ? 1.0f : 0.6f; });
    mix.Play(heart, beats, {0.8f, 0.2f, 0.0f});

    CPluck figure;
    figure.m_Brightness = 0.25f;
    figure.m_Decay = 1.8;
    NoteList circle = Arpeggio(chords, voicings, "0 2 1 2", 0.5, 0.9, 0.55f);
    AccentBars(circle, 4, 1.2f, 0.85f);
    Pans(circle, [](const SNote&) { return 0.35f; });
    Humanize(circle, 51, 0.008, 0.08f);
    mix.Play(figure, circle, {2.0f, 0.35f, 0.35f});

    CBell strange;
    strange.m_Ratio = 1.41;
    strange.m_Index = 2.5;
    strange.m_Decay = 5.0;
    NoteList calls = ParseMelody(key, kCalls, 0.0, 0.6f);
    // The side changes every sixteen beats: calls that begin at beats 8 and 40 get -0.55, those at
    // 16 and 56 get 0.55.
    Pans(calls, [](const SNote& n) { return std::fmod(n.m_Beat, 32.0) < 16.0 ? -0.55f : 0.55f; });
    mix.Play(strange, calls, {1.6f, 0.6f, 0.5f});

    CBowed bowed;
    bowed.m_Shape = {0.5, 3.0, 0.85f, 1.0};
    // Eight groups of eight beats, begun at beat 64, end at 128, exactly the length of the song.
    NoteList tune = ParseMelody(key, kTune, 64.0, 0.75f);
    Pans(tune, [](const SNote&) { return -0.2f; });
    mix.Play(bowed, tune, {0.45f, 0.5f, 0.15f});

    // Breaths that rise and vanish, once every four bars.
    CNoiseSwell breath;
    breath.m_From = 0.5;
    breath.m_To = 2.0;
    breath.m_Rise = 0.85;
    breath.m_Q = 1.5;
    NoteList breaths;
    // The first breath lasts from beat 8 to 16 and the last from 120 to 128, so none runs past the
    // final bar.
    for (int b = 0; b < 8; ++b)
        breaths.push_back({16.0 * b + 8.0, 8.0, 24.0, 0.5f, b % 2 == 0 ? 0.5f : -0.5f});
    mix.Play(breath, breaths, {0.2f, 0.6f, 0.0f});

    SReverbShape room;
    room.m_Seconds = 5.0;
    room.m_Size = 1.6;
    room.m_Damping = 0.6;
    // Finish comes after the last Play, when all parts are in the mix. At 70 beats a minute the
    // echo times of 0.75 and 1.5 beats are about 0.64 and 1.29 seconds.
    return {mix.Finish(room, EchoInBeats(grid, 0.75, 1.5, 0.4f, 2500.0), 0.6f)};
}
