// Song 3, the first ambient dishes: F# major, 66 beats a minute, 32 bars. A harp-like pluck
// rises through every chord under a warm pad; a bell sings two phrases, and high glass
// answers the second.
#include <cmath>

#include "Mix.h"
#include "Sounds.h"
#include "Tuning.h"

namespace {

// The lengths add up to 16 bars in each line, filling the grid's 32 bars, or 128 beats. Change one
// chord's length and another must make up for it.
constexpr const char* kChords =
    "1.3.5.2:2 5.7.2.4:2 6.1.3.5:2 4.6.1.3:2 1.3.5.7:2 3.5.7.2:2 4.6.1.3:2 5.1.2.4:1 5.7.2.4:1 "
    "6.1.3.5:2 3.5.7.2:2 4.6.1.3:2 1.3.5.2:2 2.4.6.1:2 5.7.2.4:2 4.6.1.3:2 5.1.2.4:2";

// Sixteen bars of four beats, rests included, so this phrase fills beats 0 to 64 and kSecond, just
// as long, can start at 64.
constexpr const char* kFirst =
    "3:2 2:1 1:1 | 2:4 | 5:1.5 4:0.5 2:1 5:1 | 7:2 5:2 | 3:2 5:1 6:1 | 5:4 | 6:1.5 5:0.5 4:1 3:1 | 2:2 r:2 | "
    "5:3 8:1 | 7:4 | 6:1 5:1 3:2 | 5:4 | 4:1.5 5:0.5 6:1 8:1 | 6:2 5:2 | 5:2 4:1 2:1 | 2:3 r:1";

constexpr const char* kSecond =
    "r:1 3:1 5:1 6:1 | 8:3 r:1 | 7:1.5 6:0.5 5:2 | 3:4 | 4:1 6:1 8:1 9:1 | 8:4 | 8:1 6:1 5:2 | 5:4 | "
    "4:2 6:2 | 8:4 | 7:1.5 5:0.5 4:2 | 2:4 | 3:1.5 4:0.5 6:2 | 5:4 | 4:2 2:2 | 1:4";

} // namespace

std::vector<CSignal> RenderSong3()
{
    SGrid grid = SGrid::FromTempo(66.0, 4, 32);
    CKey key(kTonicOthers, EMode::kMajor);
    CSongMix mix(grid, key, 303);
    Progression chords = ParseProgression(key, grid, kChords);
    auto voicings = LeadVoices(chords, 4, -10, 9);

    CPad pad;
    pad.m_Cutoff = 1300.0;
    pad.m_Saws = 3;
    mix.Play(pad, ChordPart(chords, voicings, 0.8f), {0.3f, 0.45f, 0.0f});

    CBass bass;
    // The pattern lasts 8 beats, exactly a two-bar chord. It restarts with each chord, so the
    // one-bar chords have room only for the first note.
    mix.Play(bass, ChordPattern(chords, "0:4 0:2.5 2:1.5", -2, 0.75f), {0.45f, 0.1f, 0.0f});

    CPluck harp;
    harp.m_Brightness = 0.35f;
    harp.m_Decay = 3.5;
    harp.m_Mute = 0.6;
    NoteList rise = Arpeggio(chords, voicings, "0 1 2 3 4 5 6 5", 0.5, 2.0, 0.6f);
    AccentBars(rise, 4, 1.25f, 0.8f);
    // Moves from -0.6 on the downbeat to -0.3 at beat 3.5, the bar's last step. It must come
    // before Humanize: a downbeat shifted slightly early would count as the end of the previous
    // bar and jump to the other end of the sweep.
    Pans(rise, [](const SNote& n) { return static_cast<float>(-0.6 + 0.15 * std::fmod(n.m_Beat, 4.0) * 2.0 / 3.5); });
    Humanize(rise, 31, 0.01, 0.1f);
    mix.Play(harp, rise, {2.0f, 0.4f, 0.2f});

    CBell bell;
    bell.m_Decay = 4.5;
    NoteList first = ParseMelody(key, kFirst, 0.0, 0.75f);
    NoteList second = ParseMelody(key, kSecond, 64.0, 0.75f);
    Humanize(first, 32, 0.008, 0.06f);
    Humanize(second, 33, 0.008, 0.06f);
    NoteList tune = Join({first, second});
    Pans(tune, [](const SNote&) { return 0.15f; });
    mix.Play(bell, tune, {1.0f, 0.5f, 0.3f});

    // High glass answers the second phrase with tones of its chords.
    CBell glass;
    glass.m_Ratio = 2.0;
    glass.m_Index = 0.9;
    glass.m_Decay = 5.0;
    // The 40 notes are scattered over all 128 beats, then those before beat 64 are dropped, so
    // fewer than 40 may remain to sound with the second phrase.
    NoteList answer = Between(Sprinkle(chords, 34, 40, 12, 24, 1.0, 2.0, 0.5f), 64.0, 128.0);
    mix.Play(glass, answer, {0.5f, 0.7f, 0.4f});

    SReverbShape room;
    room.m_Seconds = 4.5;
    room.m_Size = 1.4;
    return {mix.Finish(room, EchoInBeats(grid, 0.75, 1.0, 0.3f, 3000.0), 0.5f)};
}
