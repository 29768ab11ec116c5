// Song 4, growing huge: F# lydian, 56 beats a minute, 24 bars. Vast, slow chords that swell
// and breathe, a low bowed line, a deep bass on every chord, rare droplets of bells falling
// into long echoes, and wind.
#include <cmath>

#include "Mix.h"
#include "Sounds.h"
#include "Tuning.h"

namespace {

// Seven chords in 24 bars, or 96 beats; the two melodies below also add up to 96.
constexpr const char* kChords = "1.3.5.7:4 1.2.4.6:4 6.1.3.5:4 3.5.7.2:4 5.7.2.4:2 2.4.6.1:2 1.3.5.2:4";

// Each group between separators is 16 beats here, not one bar, so it spans a four-bar chord or the
// pair of two-bar chords.
constexpr const char* kLine = "5-:8 3-:8 | 4-:8 6-:8 | 3-:8 1-:4 2-:4 | 7--:8 5--:8 | 7--:8 6--:8 | 2-:4 1-:12";

constexpr const char* kDrops = "r:6 5+:2 | 9:4 r:4 | r:8 | 4+:2 3+:6 | r:12 6:4 | r:16 | r:4 9:4 6:8 | r:4 2+:4 1+:8";

} // namespace

std::vector<CSignal> RenderSong4()
{
    SGrid grid = SGrid::FromTempo(56.0, 4, 24);
    CKey key(kTonicOthers, EMode::kLydian);
    CSongMix mix(grid, key, 404);
    Progression chords = ParseProgression(key, grid, kChords);
    auto voicings = LeadVoices(chords, 5, -12, 12);

    CPad pad;
    pad.m_Shape = {3.5, 6.0, 0.85f, 4.0};
    pad.m_Cutoff = 1100.0;
    pad.m_Saws = 5;
    pad.m_DetuneCents = 11.0;
    pad.m_BreathHz = 0.07;
    pad.m_Breath = 0.3;
    mix.Play(pad, ChordPart(chords, voicings, 0.8f), {0.3f, 0.6f, 0.0f});

    CBass bass;
    bass.m_Shape = {0.6, 8.0, 0.8f, 2.0};
    bass.m_Saw = 0.15f;
    // One note as long as a four-bar chord. Because the pattern restarts at each chord, the
    // two-bar chords get a strike of their own too.
    mix.Play(bass, ChordPattern(chords, "0:16", -2, 0.8f), {0.5f, 0.15f, 0.0f});

    CBowed cello;
    cello.m_Shape = {1.2, 4.0, 0.8f, 2.0};
    cello.m_Brightness = 3.5;
    cello.m_Vibrato = 0.08;
    NoteList line = ParseMelody(key, kLine, 0.0, 0.7f);
    Pans(line, [](const SNote&) { return -0.3f; });
    mix.Play(cello, line, {0.7f, 0.55f, 0.0f});

    CBell drop;
    drop.m_Decay = 6.0;
    drop.m_Index = 1.0;
    drop.m_Shimmer = 0.4;
    NoteList drops = ParseMelody(key, kDrops, 0.0, 0.6f);
    // The first half of every 8 beats goes right, the second left: the drop at beat 6 is on the
    // left, the next, at beat 8, on the right.
    Pans(drops, [](const SNote& n) { return std::fmod(n.m_Beat, 8.0) < 4.0 ? 0.5f : -0.5f; });
    mix.Play(drop, drops, {1.0f, 0.7f, 0.6f});

    CNoiseSwell wind;
    wind.m_From = 1.0;
    wind.m_To = 2.5;
    wind.m_Q = 2.0;
    wind.m_Rise = 0.6;
    NoteList gusts;
    for (int g = 0; g < 6; ++g)
        gusts.push_back({16.0 * g + 2.0, 14.0, 24.0 + 7.0 * (g % 3), 0.5f, g % 2 == 0 ? -0.4f : 0.4f});
    mix.Play(wind, gusts, {0.25f, 0.7f, 0.0f});

    SReverbShape room;
    room.m_Seconds = 7.0;
    room.m_Size = 2.0;
    room.m_Damping = 0.55;
    room.m_PreDelay = 0.04;
    return {mix.Finish(room, EchoInBeats(grid, 1.5, 2.25, 0.5f, 2200.0), 0.7f)};
}
