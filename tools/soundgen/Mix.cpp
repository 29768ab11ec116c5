/*
 * Renders a song's notes into three loops of equal length, one heard dry and two that feed the
 * echoes and the room, and adds the results up at the end. Play adds one part at a time to all
 * three, at levels set by its sends. Finish runs the effects and sums them, and it mixes the
 * echoes into the room's own loop, so it belongs once, after the last Play.
 */
#include "Mix.h"

#include "Filters.h"

namespace {

// Scrambles the song's seed with a note's number, so that neighbouring notes get seeds far apart;
// the products wrap at 64 bits.
uint64_t MixSeed(uint64_t a, uint64_t b)
{
    uint64_t x = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return x;
}

void PlaceNote(CSignal& out, int64_t frame, const SNoteSound& sound, float gain, float pan)
{
    if (gain == 0.0f)
        return;
    if (sound.IsStereo()) {
        // A stereo note is panned by leaning its two sides.
        SPanGains g = PanGains(pan);
        out.AddTo(0, frame, sound.m_Left.data(), static_cast<int64_t>(sound.m_Left.size()), gain * g.m_Left);
        out.AddTo(1, frame, sound.m_Right.data(), static_cast<int64_t>(sound.m_Right.size()), gain * g.m_Right);
    } else {
        Place(out, frame, sound.m_Left, gain, pan);
    }
}

} // namespace

SEchoShape EchoInBeats(const SGrid& grid, double leftBeats, double rightBeats, float feedback, double tone)
{
    return {grid.FrameAt(leftBeats), grid.FrameAt(rightBeats), feedback, tone};
}

CSongMix::CSongMix(const SGrid& grid, const CKey& key, uint64_t seed)
    : m_Grid(grid), m_Key(key), m_Seed(seed), m_Dry(2, grid.Frames(), true), m_Room(2, grid.Frames(), true),
      m_Echo(2, grid.Frames(), true)
{
}

void CSongMix::Play(const IInstrument& instrument, const NoteList& notes, const SSends& sends)
{
    SNoteSound sound;
    for (const SNote& note : notes) {
        int64_t start = m_Grid.FrameAt(note.m_Beat);
        // The length is the difference of two rounded positions, so a note ends on the very frame
        // where one starting at that beat begins.
        int64_t held = m_Grid.FrameAt(note.m_Beat + note.m_Beats) - start;
        SVoice voice{m_Key.Hz(note.m_Semitone), held, note.m_Velocity, MixSeed(m_Seed, m_Notes++)};
        instrument.Render(voice, sound);
        PlaceNote(m_Dry, start, sound, sends.m_Level, note.m_Pan);
        PlaceNote(m_Room, start, sound, sends.m_Level * sends.m_Room, note.m_Pan);
        PlaceNote(m_Echo, start, sound, sends.m_Level * sends.m_Echo, note.m_Pan);
        m_EchoUsed = m_EchoUsed || sends.m_Echo > 0.0f;
    }
}

CSignal CSongMix::Finish(const SReverbShape& room, const SEchoShape& echo, float echoIntoRoom)
{
    CSignal out = m_Dry;
    if (m_EchoUsed) {
        CEcho echoes(echo);
        CSignal repeats = ProcessSignal(m_Echo, echoes);
        out.Mix(repeats, 1.0f);
        // This must come before the reverb runs, or the echoes would stay out of the room.
        m_Room.Mix(repeats, echoIntoRoom);
    }
    CReverb reverb(room);
    out.Mix(ProcessSignal(m_Room, reverb), 1.0f);
    RemoveRumble(out, 28.0);
    return out;
}

void RemoveRumble(CSignal& signal, double hz)
{
    for (int c = 0; c < signal.Channels(); ++c) {
        CStateFilter high(hz, 0.6);
        float* x = signal.Channel(c);
        int64_t n = signal.Frames();
        // The first pass writes nothing: it leaves the filter in the state it has at the loop's
        // end, so the seam doesn't click.
        if (signal.IsLooped())
            for (int64_t i = 0; i < n; ++i)
                high.High(x[i]);
        for (int64_t i = 0; i < n; ++i)
            x[i] = high.High(x[i]);
    }
}
