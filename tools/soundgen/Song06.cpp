// Song 6, the deep: F# minor, 64 beats a minute, 32 bars of four-bar chords. Low pads and a
// sub bass like deep water, a sonar-like ping every eight bars with its long echo, drops of
// bells, a slow current of noise, and in the second half a cello.
#include <cmath>

#include "Mix.h"
#include "Sounds.h"
#include "Tuning.h"

namespace {

constexpr const char* kChords = "1.3.5.7.2:4 6.1.3.5:4 3.5.7.2:4 7.2.4.6:4 4.6.1.3.5:4 6.1.3.5:4 5.7.2.4:4 7.3.4.6:4";

constexpr const char* kCello = "4-:6 3-:2 | 1-:8 | 3-:6 5-:2 | 6-:8 | 5-:6 7-:2 | 5-:8 | 4-:8 | 6-:4 7-:4";

} // namespace

std::vector<CSignal> RenderSong6()
{
    SGrid grid = SGrid::FromTempo(64.0, 4, 32);
    CKey key(kTonicOthers, EMode::kMinor);
    CSongMix mix(grid, key, 606);
    Progression chords = ParseProgression(key, grid, kChords);
    auto voicings = LeadVoices(chords, 5, -14, 10);

    CPad pad;
    pad.m_Cutoff = 650.0;
    pad.m_Saws = 5;
    pad.m_DetuneCents = 10.0;
    pad.m_Shape = {3.0, 6.0, 0.85f, 4.0};
    pad.m_BreathHz = 0.05;
    pad.m_Breath = 0.35;
    mix.Play(pad, ChordPart(chords, voicings, 0.8f), {0.32f, 0.6f, 0.0f});

    CBass sub;
    sub.m_Shape = {0.8, 8.0, 0.8f, 2.0};
    sub.m_Saw = 0.08f;
    mix.Play(sub, ChordPattern(chords, "0:16", -2, 0.9f), {0.55f, 0.1f, 0.0f});

    CBell ping;
    ping.m_Ratio = 1.0;
    ping.m_Index = 0.6;
    ping.m_Decay = 3.0;
    NoteList pings;
    for (int p = 0; p < 4; ++p)
        pings.push_back(
            {32.0 * p + 0.5, 1.0, static_cast<double>(key.Semitone(5) + 12), 0.6f, p % 2 == 0 ? -0.4f : 0.4f});
    mix.Play(ping, pings, {0.8f, 0.6f, 0.8f});

    CBell drop;
    drop.m_Decay = 4.0;
    drop.m_Index = 1.6;
    NoteList drops = Sprinkle(chords, 61, 18, 7, 19, 1.0, 3.0, 0.5f);
    mix.Play(drop, drops, {1.4f, 0.6f, 0.5f});

    CBowed cello;
    cello.m_Shape = {0.9, 4.0, 0.85f, 1.5};
    cello.m_Brightness = 3.0;
    cello.m_Vibrato = 0.1;
    NoteList line = ParseMelody(key, kCello, 64.0, 0.75f);
    Pans(line, [](const SNote&) { return 0.2f; });
    mix.Play(cello, line, {0.6f, 0.55f, 0.0f});

    CNoiseSwell current;
    current.m_From = 1.5;
    current.m_To = 0.7;
    current.m_Q = 1.0;
    current.m_Rise = 0.5;
    NoteList waves;
    for (int w = 0; w < 8; ++w)
        waves.push_back({16.0 * w, 16.0, 12.0, 0.5f, w % 2 == 0 ? -0.3f : 0.3f});
    mix.Play(current, waves, {0.5f, 0.5f, 0.0f});

    SReverbShape room;
    room.m_Seconds = 6.5;
    room.m_Size = 1.8;
    room.m_Damping = 0.75;
    room.m_PreDelay = 0.05;
    return {mix.Finish(room, EchoInBeats(grid, 1.5, 2.25, 0.55f, 1800.0), 0.7f)};
}
