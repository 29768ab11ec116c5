// Song 7, artificial life: G# mixolydian (the bounce at 0.95), 92 beats a minute, 48 bars. A
// curious marimba figure over a bouncing bass, a syncopated pluck and a soft shaker; in the
// second half a bell sings a slower tune over the same chords.
#include <cmath>

#include "Mix.h"
#include "Sounds.h"
#include "Tuning.h"

namespace {

// These lengths add up to 24 bars, half the song; RenderSong7 repeats them to reach 48. Two chords
// near the end last only one bar.
constexpr const char* kChords =
    "1.3.5.2:2 7.2.4.6:2 4.6.1.3:2 1.3.5.7:2 6.1.3.5:2 4.6.1.3:2 "
    "7.2.4.6:2 5.7.2.4:2 2.4.6.1:2 4.6.1.3:2 7.2.4.6:1 5.7.2:1 1.3.5.2:2";

// Each group between bars holds four beats, and the 24 groups cover one pass of the chords. A
// changed length would push all later notes off their chords.
constexpr const char* kFigure =
    "5:0.5 1+:0.5 r:0.5 5:0.5 3:1 2:1 | 1:2 r:2 | 7:0.5 2+:0.5 r:0.5 7:0.5 4:1 2:1 | 2:2 r:2 | "
    "1+:0.5 4:0.5 r:0.5 6:0.5 5:1 4:1 | 3:2 r:2 | 5:1 3:1 2:1 1:1 | 7-:1 1:1 r:2 | "
    "3:0.5 6:0.5 r:0.5 3:0.5 2:1 1:1 | 6-:2 r:2 | 4:0.5 6:0.5 r:0.5 1+:0.5 6:1 5:1 | 4:2 r:2 | "
    "7:1 2+:1 4+:1 2+:1 | 1+:2 r:2 | 5:1 7:1 2+:1 4+:1 | 5+:2 r:2 | "
    "2+:0.5 1+:0.5 r:0.5 6:0.5 4:1 2:1 | 4:2 r:2 | 1+:0.5 6:0.5 r:0.5 4:0.5 3:1 4:1 | 6:2 r:2 | "
    "7:1 4:1 2:1 4:1 | 5:1 7:1 2+:1 r:1 | 1+:3 r:1 | r:4";

// Also 24 bars, but begun at beat 96, so it lies over the second pass of the chords and ends at
// beat 192 with the song.
constexpr const char* kTune =
    "5:3 2:1 | 3:4 | 2:3 4:1 | 4:4 | 6:2 5:2 | 4:4 | 3:2 2:1 1:1 | 7-:4 | "
    "3:3 2:1 | 1:2 6-:2 | 4:3 5:1 | 6:4 | 7:4 | 2+:4 | 5:2 7:2 | 4:4 | "
    "4:4 | 2:4 | 1+:4 | 6:4 | 7:4 | 5:4 | 1+:3 r:1 | r:4";

} // namespace

std::vector<CSignal> RenderSong7()
{
    SGrid grid = SGrid::FromTempo(92.0, 4, 48);
    CKey key(kTonicSong7, EMode::kMixolydian);
    CSongMix mix(grid, key, 707);
    Progression chords = RepeatChords(ParseProgression(key, grid, kChords), 2);
    auto voicings = LeadVoices(chords, 4, -8, 10);

    CPad pad;
    pad.m_Cutoff = 1600.0;
    pad.m_Saws = 3;
    pad.m_Shape = {0.8, 3.0, 0.75f, 1.5};
    mix.Play(pad, ChordPart(chords, voicings, 0.7f), {0.2f, 0.4f, 0.0f});

    CBass bass;
    bass.m_Shape = {0.01, 0.8, 0.5f, 0.15};
    bass.m_Saw = 0.35f;
    // The steps add up to four beats, so the pattern fits the one-bar chords as well as the
    // two-bar ones.
    NoteList walk = ChordPattern(chords, "0:1.5 0:0.5 2:1 1:1", -2, 0.8f);
    AccentBars(walk, 4, 1.15f, 0.85f);
    mix.Play(bass, walk, {0.55f, 0.1f, 0.0f});

    CPluck pluck;
    pluck.m_Brightness = 0.4f;
    pluck.m_Decay = 1.2;
    pluck.m_Mute = 0.15;
    NoteList skip = ChordPattern(chords, "0+:0.75 2+:0.75 1+:0.5 3+:1 2+:0.5 1+:0.5", 0, 0.55f);
    // Notes at 0, 0.75 and 2 go to one side, those at 1.5, 3 and 3.5 to the other. This runs
    // before Humanize, so it tests the beats as the pattern wrote them.
    Pans(skip, [](const SNote& n) { return std::fmod(n.m_Beat, 2.0) < 1.0 ? -0.4f : 0.4f; });
    Humanize(skip, 71, 0.01, 0.1f);
    mix.Play(pluck, skip, {3.0f, 0.3f, 0.15f});

    CPulse marimba;
    marimba.m_Decay = 0.55;
    marimba.m_OvertoneRatio = 3.93;
    marimba.m_Overtone = 0.35f;
    marimba.m_Click = 0.15f;
    NoteList figure = ParseMelody(key, kFigure, 0.0, 0.8f);
    NoteList again = figure;
    // The copy moves by 96 beats, one whole pass of the chords, and gets its own velocity of 0.6
    // because the bell tune sounds over it.
    Shift(again, 96.0, 0.0);
    Velocities(again, [](const SNote&) { return 0.6f; });
    NoteList figures = Join({figure, again});
    Pans(figures, [](const SNote&) { return 0.2f; });
    Humanize(figures, 72, 0.006, 0.08f);
    mix.Play(marimba, figures, {1.8f, 0.35f, 0.2f});

    CTick shaker;
    shaker.m_Decay = 0.04;
    NoteList shakes;
    // Eight half-beat strokes a bar. Odd ones fall between the beats and are the louder, 0.5
    // against 0.225. The side changes with each beat, and the last stroke starts at 191.5, inside
    // the song's 192 beats.
    for (int i = 0; i < 48 * 8; ++i) {
        float accent = i % 2 == 1 ? 1.0f : 0.45f;
        shakes.push_back({0.5 * i, 0.25, 48.0, 0.5f * accent, i % 4 < 2 ? 0.3f : -0.3f});
    }
    Humanize(shakes, 73, 0.005, 0.15f);
    mix.Play(shaker, shakes, {1.0f, 0.15f, 0.0f});

    CBell bell;
    bell.m_Decay = 3.5;
    NoteList tune = ParseMelody(key, kTune, 96.0, 0.8f);
    Pans(tune, [](const SNote&) { return -0.2f; });
    Humanize(tune, 74, 0.008, 0.06f);
    mix.Play(bell, tune, {1.0f, 0.45f, 0.3f});

    SReverbShape room;
    room.m_Seconds = 3.0;
    room.m_Size = 1.1;
    return {mix.Finish(room, EchoInBeats(grid, 0.75, 1.5, 0.3f, 3500.0), 0.4f)};
}
