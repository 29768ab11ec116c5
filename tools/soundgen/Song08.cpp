// Song 8, dangerous dishes: F# minor, 80 beats a minute, 40 bars of four-bar chords. A slow
// heartbeat, a muted plucked figure and a dark pad keep a quiet tension; breaths of noise
// come and go, and from bar 17 a bowed line rises over it.
#include <cmath>

#include "Mix.h"
#include "Sounds.h"
#include "Tuning.h"

namespace {

// Ten chords of four bars make the 40 bars of the grid.
constexpr const char* kChords =
    "1.3.5.7:4 6.1.3.5:4 3.5.7.2:4 7.2.4.6:4 1.3.5.2:4 4.6.1.3:4 6.1.3.5:4 5.7.2.4:4 6.1.3.5.7:4 7.2.4.6:4";

// Each group is sixteen beats, the length of one chord. Six groups make 96 beats, so the line
// begun at beat 64 ends at 160 with the song.
constexpr const char* kLine = "5:6 4:2 3:8 | 4:6 6:2 3:4 4:4 | 3:8 5:4 6:4 | 5:6 7-:2 2:8 | 6:8 8:4 7:4 | 7:8 6:8";

// Two notes a step apart that lean on each other, now and then.
constexpr const char* kSighs = "r:10 2+:2 1+:4 | r:26 6:2 5:4 | r:28 4+:2 3+:4 | r:24 7:2 6:4 | r:26 9:2 8:4 | r:16";

} // namespace

std::vector<CSignal> RenderSong8()
{
    SGrid grid = SGrid::FromTempo(80.0, 4, 40);
    CKey key(kTonicOthers, EMode::kMinor);
    CSongMix mix(grid, key, 808);
    Progression chords = ParseProgression(key, grid, kChords);
    auto voicings = LeadVoices(chords, 4, -10, 8);

    CPad pad;
    pad.m_Cutoff = 700.0;
    pad.m_Shape = {2.5, 5.0, 0.8f, 3.0};
    pad.m_Breath = 0.35;
    pad.m_BreathHz = 0.1;
    mix.Play(pad, ChordPart(chords, voicings, 0.8f), {0.3f, 0.5f, 0.0f});

    CBass bass;
    bass.m_Shape = {0.2, 6.0, 0.75f, 1.0};
    mix.Play(bass, ChordPattern(chords, "0:8", -2, 0.8f), {0.45f, 0.1f, 0.0f});

    CPulse heart;
    heart.m_Decay = 0.45;
    heart.m_Drop = 1.0;
    heart.m_Overtone = 0.0f;
    NoteList beats;
    // The heartbeat stays at a fixed pitch of -36 and does not follow the chords. The second
    // stroke comes 0.4 beats after the first, 0.3 seconds at this tempo, just as the first ends,
    // and is softer.
    for (int bar = 0; bar < 40; ++bar) {
        beats.push_back({4.0 * bar, 0.4, -36.0, 0.8f, 0.0f});
        beats.push_back({4.0 * bar + 0.4, 0.4, -36.0, 0.5f, 0.0f});
    }
    mix.Play(heart, beats, {0.9f, 0.15f, 0.0f});

    CPluck figure;
    figure.m_Brightness = 0.15f;
    figure.m_Decay = 1.2;
    figure.m_Mute = 0.1;
    NoteList steps = Arpeggio(chords, voicings, "0 1 2 1", 0.5, 0.45, 0.5f);
    AccentBars(steps, 4, 1.2f, 0.8f);
    // Steps are half a beat long, so notes on the beat go to one side and notes between beats to
    // the other. The test comes before Humanize, while the beats are still as Arpeggio gave them.
    Pans(steps, [](const SNote& n) { return std::fmod(n.m_Beat, 1.0) < 0.5 ? -0.3f : 0.3f; });
    Humanize(steps, 81, 0.006, 0.1f);
    mix.Play(figure, steps, {2.0f, 0.3f, 0.3f});

    CBell sigh;
    sigh.m_Ratio = 1.41;
    sigh.m_Index = 1.5;
    sigh.m_Decay = 4.0;
    NoteList sighs = ParseMelody(key, kSighs, 0.0, 0.55f);
    // The sighs begin at beats 10, 42, 76, 106 and 138. Modulo 64 these are 10, 42, 12, 42 and 10,
    // so the sides alternate from one sigh to the next.
    Pans(sighs, [](const SNote& n) { return std::fmod(n.m_Beat, 64.0) < 32.0 ? 0.5f : -0.5f; });
    mix.Play(sigh, sighs, {2.0f, 0.6f, 0.5f});

    CBowed bowed;
    bowed.m_Shape = {0.8, 4.0, 0.85f, 1.2};
    bowed.m_Vibrato = 0.14;
    NoteList line = ParseMelody(key, kLine, 64.0, 0.75f);
    Pans(line, [](const SNote&) { return -0.15f; });
    mix.Play(bowed, line, {0.45f, 0.5f, 0.1f});

    CNoiseSwell breath;
    breath.m_From = 0.6;
    breath.m_To = 1.4;
    breath.m_Q = 1.2;
    breath.m_Rise = 0.45;
    NoteList breaths;
    // A breath every 32 beats, twelve beats long. The last runs from beat 140 to 152 and leaves
    // the final two bars without one.
    for (int b = 0; b < 5; ++b)
        breaths.push_back({32.0 * b + 12.0, 12.0, 19.0, 0.5f, b % 2 == 0 ? 0.45f : -0.45f});
    mix.Play(breath, breaths, {0.2f, 0.6f, 0.0f});

    SReverbShape room;
    room.m_Seconds = 4.5;
    room.m_Size = 1.5;
    room.m_Damping = 0.65;
    return {mix.Finish(room, EchoInBeats(grid, 0.75, 1.5, 0.35f, 2200.0), 0.5f)};
}
