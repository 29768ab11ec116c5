// Song 9, survival of the fittest: F# dorian, 100 beats a minute, 48 bars: one sixteen-bar
// progression three times, growing. A running plucked arpeggio, a soft kick and a shaker drive
// it; the second time a bell sings the tune, the third time a bowed line joins and the bell
// sings it an octave higher.
#include <cmath>

#include "Mix.h"
#include "Sounds.h"
#include "Tuning.h"

namespace {

// Eight chords of two bars make one pass of sixteen bars. The tune and the counter line are
// written to this length, so all three must change together.
constexpr const char* kChords = "1.3.5.7:2 4.6.1.3:2 7.2.4.6:2 1.3.5.2:2 3.5.7.2:2 4.6.1.3:2 5.7.2.4:2 1.3.5.7:2";

constexpr const char* kTune =
    "1:1 3:1 5:1 7:1 | 8:2 7:1 5:1 | 6:1.5 5:0.5 4:2 | 3:2 r:2 | 7-:1 2:1 4:1 6:1 | 5:2 4:2 | 3:3 2:1 | 1:4 | "
    "3:1 5:1 7:1 9:1 | 8:3 7:1 | 6:2 8:2 | 8:2 6:1 4:1 | 5:1.5 4:0.5 5:1 7:1 | 9:3 r:1 | 8:1.5 7:0.5 5:1 3:1 | 1:2 r:2";

// Each group is eight beats, one chord, which makes 64 beats in all: a single pass, played only in
// the third.
constexpr const char* kCounter = "5-:8 | 6-:8 | 7-:4 6-:4 | 5-:8 | 5-:8 | 4-:8 | 5-:4 4-:4 | 3-:8";

} // namespace

std::vector<CSignal> RenderSong9()
{
    SGrid grid = SGrid::FromTempo(100.0, 4, 48);
    CKey key(kTonicOthers, EMode::kDorian);
    CSongMix mix(grid, key, 909);
    Progression chords = RepeatChords(ParseProgression(key, grid, kChords), 3);
    auto voicings = LeadVoices(chords, 4, -9, 9);

    CPad pad;
    pad.m_Cutoff = 1200.0;
    pad.m_Shape = {1.0, 3.0, 0.8f, 2.0};
    mix.Play(pad, ChordPart(chords, voicings, 0.75f), {0.25f, 0.4f, 0.0f});

    CBass bass;
    bass.m_Shape = {0.01, 1.0, 0.55f, 0.2};
    bass.m_Saw = 0.4f;
    NoteList line = ChordPattern(chords, "0:1.5 0:1 2:1.5", -2, 0.8f);
    AccentBars(line, 4, 1.15f, 0.9f);
    mix.Play(bass, line, {0.9f, 0.05f, 0.0f});

    CPluck run;
    run.m_Brightness = 0.3f;
    run.m_Decay = 1.0;
    run.m_Mute = 0.12;
    NoteList arp = Arpeggio(chords, voicings, "0 1 2 3 4 3 2 1", 0.25, 0.4, 0.5f);
    AccentBars(arp, 4, 1.25f, 0.85f);
    // The running notes are a quarter beat apart, which binary fractions hold exactly, so notes on
    // the beat give 0 and pass the test. A step such as a third could land just under a whole beat
    // and miss its accent.
    Velocities(arp, [](const SNote& n) { return std::fmod(n.m_Beat, 1.0) < 1e-6 ? 1.15f : 1.0f; });
    // The pan swings once in eight beats: 0.5 at beat 2, back to the middle at 4, -0.5 at 6. It is
    // set before Humanize and so follows the written beats.
    Pans(arp, [](const SNote& n) { return static_cast<float>(0.5 * std::sin(2.0 * kPi * n.m_Beat / 8.0)); });
    Humanize(arp, 91, 0.004, 0.08f);
    mix.Play(run, arp, {1.8f, 0.3f, 0.2f});

    CPulse kick;
    kick.m_Decay = 0.35;
    kick.m_Drop = 1.5;
    kick.m_DropTime = 0.015;
    kick.m_Overtone = 0.0f;
    kick.m_Click = 0.2f;
    NoteList kicks;
    for (int bar = 0; bar < 48; ++bar)
        for (double b : {0.0, 2.0, 2.75})
            kicks.push_back({4.0 * bar + b, 0.5, -33.0, b == 0.0 ? 0.9f : 0.65f, 0.0f});
    mix.Play(kick, kicks, {0.5f, 0.08f, 0.0f});

    CTick shaker;
    shaker.m_Decay = 0.035;
    NoteList shakes;
    for (int i = 0; i < 48 * 8; ++i) {
        // Stroke 256 is beat 128, where the third pass begins. From there the strokes on the beat
        // double from 0.125 to 0.25, while those between stay at 0.45, so the shaker fills out
        // without losing its sway.
        bool third = i >= 32 * 8;
        float v = i % 2 == 1 ? 0.9f : (third ? 0.5f : 0.25f);
        shakes.push_back({0.5 * i, 0.25, 45.0, 0.5f * v, 0.25f});
    }
    Humanize(shakes, 92, 0.004, 0.15f);
    mix.Play(shaker, shakes, {1.0f, 0.15f, 0.0f});

    CBell bell;
    bell.m_Decay = 3.0;
    NoteList tune = ParseMelody(key, kTune, 64.0, 0.8f);
    // The same score is parsed again for the third pass, a little softer, and then raised by
    // twelve semitones. Joining the two before Humanize lets one call and one seed serve both.
    NoteList high = ParseMelody(key, kTune, 128.0, 0.7f);
    Shift(high, 0.0, 12.0);
    NoteList tunes = Join({tune, high});
    Humanize(tunes, 93, 0.006, 0.06f);
    Pans(tunes, [](const SNote&) { return 0.1f; });
    mix.Play(bell, tunes, {0.8f, 0.45f, 0.3f});

    CBowed bowed;
    bowed.m_Shape = {0.5, 3.0, 0.85f, 0.8};
    // Starts with the third pass at beat 128 and ends at 192, together with the high bell.
    NoteList counter = ParseMelody(key, kCounter, 128.0, 0.7f);
    Pans(counter, [](const SNote&) { return -0.3f; });
    mix.Play(bowed, counter, {0.5f, 0.45f, 0.0f});

    SReverbShape room;
    room.m_Seconds = 3.0;
    room.m_Size = 1.2;
    return {mix.Finish(room, EchoInBeats(grid, 0.75, 1.5, 0.3f, 3000.0), 0.4f)};
}
