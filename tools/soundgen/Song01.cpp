// Song 1, the menu and the introduction: A major, 72 beats a minute, 32 bars. A warm pad and a
// plucked arpeggio turn through the progression; in the second half a bell sings the tune,
// whose last note lands on the loop's first beat.
#include <algorithm>
#include <cmath>

#include "Mix.h"
#include "Sounds.h"
#include "Tuning.h"

namespace {

constexpr const char* kChords =
    "1.3.5.7:2 6.1.3.5:2 4.6.1.3:2 5.1.2.4:1 5.7.2.4:1 "
    "3.5.7.2:2 6.1.3.5:2 2.4.6.1.3:2 4.6.1.3:1 5.7.2.4:1";

constexpr const char* kTune =
    "3:1.5 5:0.5 6:1 5:1 | 3:3 r:1 | 1:1.5 3:0.5 5:1 6:1 | 7-:1 1:2 r:1 | "
    "6:1.5 5:0.5 3:1 2:1 | 3:4 | 2:1 4:1 5:1.5 4:0.5 | 2:3 r:1 | "
    "5:1.5 3:0.5 5:1 7:1 | 7:2 5:2 | 8:1.5 7:0.5 6:1 5:1 | 3:3 r:1 | "
    "4:1.5 3:0.5 2:1 1:1 | 2:4 | 3:1 2:1 1:2 | 2:2 7-:2 | 1:3";

// The first half answers the pad with a few high bells.
constexpr const char* kCalls = "r:6 5+:2 | r:4 | r:2 3+:2 | 1+:4 | r:6 6:2 | 5:4 | r:4 | 3:2 5:2";

// A bowed line under the second phrase of each half.
constexpr const char* kBowed = "5-:8 | 6-:4 5-:4 | 4-:8 | 3-:4 2-:4";

} // namespace

std::vector<CSignal> RenderSong1()
{
    SGrid grid = SGrid::FromTempo(72.0, 4, 32);
    CKey key(kTonicSong1, EMode::kMajor);
    CSongMix mix(grid, key, 101);
    Progression chords = RepeatChords(ParseProgression(key, grid, kChords), 2);
    auto voicings = LeadVoices(chords, 4, -10, 10);

    CPad pad;
    pad.m_Cutoff = 1400.0;
    mix.Play(pad, ChordPart(chords, voicings, 0.8f), {0.3f, 0.45f, 0.0f});

    CBass bass;
    NoteList low = ChordPattern(chords, "0:6 2:2", -2, 0.8f);
    mix.Play(bass, low, {0.5f, 0.1f, 0.0f});

    CPluck pluck;
    pluck.m_Brightness = 0.45f;
    pluck.m_Decay = 2.5;
    NoteList arp = Arpeggio(chords, voicings, "0 2 1 3 2 4 3 1", 0.5, 1.5, 0.6f);
    AccentBars(arp, 4, 1.2f, 0.8f);
    // It grows over the first phrase of each half.
    Velocities(arp, [](const SNote& n) {
        return static_cast<float>(0.7 + 0.3 * std::min(1.0, std::fmod(n.m_Beat, 64.0) / 16.0));
    });
    Pans(arp, [](const SNote& n) { return static_cast<int>(n.m_Beat * 2.0) % 2 == 0 ? -0.45f : 0.45f; });
    Humanize(arp, 11, 0.01, 0.08f);
    mix.Play(pluck, arp, {2.2f, 0.35f, 0.25f});

    CBell bell;
    NoteList tune = ParseMelody(key, kTune, 64.0, 0.75f);
    Pans(tune, [](const SNote&) { return 0.1f; });
    Humanize(tune, 12, 0.008, 0.06f);
    mix.Play(bell, tune, {1.0f, 0.5f, 0.3f});

    CBell high;
    high.m_Index = 1.2;
    high.m_Decay = 5.0;
    NoteList calls = ParseMelody(key, kCalls, 0.0, 0.45f);
    Pans(calls, [](const SNote& n) { return static_cast<int>(n.m_Beat) % 3 == 0 ? -0.6f : 0.6f; });
    mix.Play(high, calls, {1.0f, 0.6f, 0.4f});

    CBowed bowed;
    NoteList line = Join({ParseMelody(key, kBowed, 32.0, 0.6f), ParseMelody(key, kBowed, 96.0, 0.5f)});
    Pans(line, [](const SNote&) { return -0.25f; });
    mix.Play(bowed, line, {0.6f, 0.5f, 0.0f});

    SReverbShape room;
    room.m_Seconds = 4.0;
    room.m_Size = 1.3;
    return {mix.Finish(room, EchoInBeats(grid, 0.75, 1.5, 0.35f, 3000.0), 0.5f)};
}
