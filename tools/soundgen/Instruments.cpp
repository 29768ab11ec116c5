/*
 * Turns one voice (pitch, held frames, velocity, seed) into the samples of one note. Each Render
 * sizes its buffers first, then runs its oscillators or noise frame by frame through filters and a
 * loudness curve. All randomness comes from a generator seeded by the voice, so the order of the
 * draws is part of the sound. CPad, CBell and CNoiseSwell write both sides; the others write only
 * m_Left and leave m_Right as they found it.
 */
#include "Instruments.h"

#include <algorithm>
#include <cmath>

#include "Filters.h"
#include "Oscillators.h"
#include "Random.h"

namespace {

// Coefficients of filters that move are refreshed this often (frames).
constexpr int64_t kControlFrames = 32;
// A vibrato is smooth enough at this rate too.
constexpr size_t kVibratoFrames = 8;

// A frequency ratio: 1200 cents double the pitch, 100 cents give about 1.0595.
double Cents(double cents) { return std::pow(2.0, cents / 1200.0); }

// Closes the last few milliseconds of a note to silence.
void CloseTail(std::vector<float>& v) { FadeOut(v, 256); }

} // namespace

// A stack of detuned saws through one moving low pass per side, with a plain sine beneath. The
// envelope sets the length and closes to silence by itself, so no CloseTail is needed.
void CPad::Render(const SVoice& voice, SNoteSound& out) const
{
    CEnvelope env(m_Shape, voice.m_Held);
    auto n = static_cast<size_t>(env.Length());
    out.m_Left.assign(n, 0.0f);
    out.m_Right.assign(n, 0.0f);
    CRandom rng(voice.m_Seed);

    std::vector<CSaw> saws;
    std::vector<SPanGains> pans;
    for (int k = 0; k < m_Saws; ++k) {
        // Runs evenly from -1 to 1, and is 0 for a single saw, where the division would fail. Five
        // saws get -1, -0.5, 0, 0.5 and 1, and their sides become 1, -0.75, 0.5, -0.75 and 1 times
        // m_Spread.
        double spread = m_Saws > 1 ? 2.0 * k / (m_Saws - 1) - 1.0 : 0.0;
        double hz = voice.m_Hz * Cents(m_DetuneCents * spread + rng.Range(-1.5f, 1.5f));
        saws.emplace_back(hz, rng.Unit());
        // Alternate sides so that neighbouring detunings do not sit together.
        float side = (k % 2 == 0 ? 1.0f : -1.0f) * m_Spread * static_cast<float>(std::fabs(spread) * 0.5 + 0.5);
        pans.push_back(PanGains(side));
    }
    CSine sine(voice.m_Hz, 0.0);
    CStateFilter left, right;
    // Is 1 at 261.6 Hz. With m_KeyTrack at 0.5, a note an octave higher opens the filter 1.41
    // times as far.
    double track = std::pow(voice.m_Hz / 261.6, m_KeyTrack);
    double breathPhase = rng.Unit();
    // Saws at unrelated phases add up in power, not in amplitude, so the root keeps the loudness
    // about even: four saws are scaled by 0.5.
    float norm = 1.0f / std::sqrt(static_cast<float>(m_Saws));
    float gain = 0.45f * voice.m_Velocity;
    for (size_t i = 0; i < n; ++i) {
        float e = env.Next();
        if (i % kControlFrames == 0) {
            double t = FramesToSeconds(static_cast<int64_t>(i));
            double breath = 1.0 + m_Breath * std::sin(2.0 * kPi * (m_BreathHz * t + breathPhase));
            // The cutoff follows the envelope from 30% to 100%, so the pad brightens as it rises
            // and dulls as it fades. A velocity of 0.5 lowers it to 0.8 of its full value.
            double cutoff = m_Cutoff * track * (0.3 + 0.7 * e) * breath * (0.6 + 0.4 * voice.m_Velocity);
            left.Set(cutoff, m_Q);
            right.Set(cutoff, m_Q);
        }
        float l = 0.0f, r = 0.0f;
        for (size_t k = 0; k < saws.size(); ++k) {
            float s = saws[k].Next();
            l += s * pans[k].m_Left;
            r += s * pans[k].m_Right;
        }
        // Bypasses the filters and is the same on both sides, which keeps the pitch firm and
        // centred when the cutoff is low.
        float fundamental = m_Sine * sine.Next();
        out.m_Left[i] = gain * e * (left.Low(l * norm) + fundamental);
        out.m_Right[i] = gain * e * (right.Low(r * norm) + fundamental);
    }
}

// Frequency modulation: on each side one sine bends the phase of another, and the bending dies
// away, so a bright strike settles into a nearly pure tone.
void CBell::Render(const SVoice& voice, SNoteSound& out) const
{
    SEnvelopeShape shape{0.002, m_Decay, 0.0f, m_Release};
    CEnvelope env(shape, voice.m_Held);
    // At 1.15 times m_Decay the level is near -69 dB, so a long held note stops there instead of
    // rendering silence.
    auto n = static_cast<size_t>(std::min(env.Length(), SecondsToFrames(m_Decay * 1.15 + 0.01)));
    out.m_Left.assign(n, 0.0f);
    out.m_Right.assign(n, 0.0f);
    CRandom rng(voice.m_Seed);
    double hzLeft = voice.m_Hz;
    // m_Shimmer is in hertz, so the two sides beat at the same speed on every pitch: 0.9 gives
    // nine beats in ten seconds.
    double hzRight = voice.m_Hz + m_Shimmer;
    CPhase carrierL(hzLeft, rng.Unit()), carrierR(hzRight, rng.Unit());
    CPhase modL(hzLeft * m_Ratio, 0.0), modR(hzRight * m_Ratio, 0.0);
    CSine octave(voice.m_Hz * 2.0, 0.0);
    // SineOfCycles counts phase in cycles, hence the division by 2 pi. Softer notes get a smaller
    // index and sound duller.
    double index = m_Index * (0.4 + 0.6 * voice.m_Velocity) / (2.0 * kPi);
    double indexFall = FallPerFrame(m_IndexFall);
    double octaveLevel = m_Octave;
    // This fall comes on top of the envelope's, so the octave is gone in about a third of m_Decay.
    double octaveFall = FallPerFrame(m_Decay * 0.5);
    float gain = 0.4f * voice.m_Velocity;
    float side = 0.5f * m_Width;
    for (size_t i = 0; i < n; ++i) {
        float e = env.Next();
        float l = SineOfCycles(carrierL.Advance() + index * SineOfCycles(modL.Advance()));
        float r = SineOfCycles(carrierR.Advance() + index * SineOfCycles(modR.Advance()));
        float o = static_cast<float>(octaveLevel) * octave.Next();
        index *= indexFall;
        octaveLevel *= octaveFall;
        float mid = 0.5f * (l + r) + o;
        // With m_Width at 1 the outputs are exactly l and r plus the octave; at 0 both sides are
        // the same.
        float diff = side * (l - r);
        out.m_Left[i] = gain * e * (mid + diff);
        out.m_Right[i] = gain * e * (mid - diff);
    }
    CloseTail(out.m_Left);
    CloseTail(out.m_Right);
}

// A plucked string: a burst of noise circles in a delay line one period long, and each pass
// averages neighbouring frames, so high overtones die first.
void CPluck::Render(const SVoice& voice, SNoteSound& out) const
{
    double period = kSampleRate / voice.m_Hz - 0.5; // the averaging filter adds half a frame
    auto length = static_cast<int>(period);
    double frac = period - length;
    // The line holds whole frames, and an all-pass filter adds the fraction. A tiny fraction would
    // put its coefficient near 1 and make it ring, so a frame is borrowed: a period of 100.05
    // becomes 99 + 1.05.
    if (frac < 0.1) {
        length -= 1;
        frac += 1.0;
    }
    length = std::max(length, 2);
    auto a = static_cast<float>((1.0 - frac) / (1.0 + frac));
    double passes = voice.m_Hz * m_Decay;
    // The gain per pass that reaches a thousandth after m_Decay seconds: 100 Hz for 2 s is 200
    // passes at about 0.966. The cosine makes up for what the averaging takes from the
    // fundamental.
    double held = std::pow(0.001, 1.0 / passes) / std::cos(kPi * voice.m_Hz / kSampleRate);
    // The cap keeps the loop gain below 1; without it high notes could grow instead of fading.
    auto ringing = static_cast<float>(std::min(held, 0.99995));
    auto muted = static_cast<float>(std::pow(0.001, 1.0 / (voice.m_Hz * m_Mute)));

    // The pluck: noise, darker for softer strikes, with the notch of the pluck position.
    CRandom rng(voice.m_Seed);
    std::vector<float> burst(static_cast<size_t>(length));
    COnePole tone(voice.m_Hz * (2.0 + 24.0 * m_Brightness * voice.m_Velocity));
    float mean = 0.0f;
    for (float& b : burst) {
        b = tone.Low(rng.Noise());
        mean += b;
    }
    // The averaging does not weaken a constant offset, so one left in the burst would circle as
    // long as the note.
    mean /= static_cast<float>(length);
    auto notch = static_cast<size_t>(m_Position * static_cast<float>(length));
    std::vector<float> excitation(burst.size());
    float peak = 1e-6f;
    for (size_t i = 0; i < burst.size(); ++i) {
        // Subtracting a delayed copy weakens the harmonics that fit the delay: a position of 0.25
        // dulls every fourth one.
        excitation[i] = (burst[i] - mean) - (i >= notch ? burst[i - notch] - mean : 0.0f);
        peak = std::max(peak, std::fabs(excitation[i]));
    }
    for (float& e : excitation)
        e /= peak;

    int64_t total = std::min(voice.m_Held + SecondsToFrames(m_Mute * 1.2), SecondsToFrames(m_Decay * 1.2));
    // Leaves room for the whole burst to enter the line, even for a very short note.
    total = std::max<int64_t>(total, length + 64);
    out.m_Left.assign(static_cast<size_t>(total), 0.0f);
    std::vector<float> line(static_cast<size_t>(length), 0.0f);
    size_t at = 0;
    float previous = 0.0f, apIn = 0.0f, apOut = 0.0f;
    float gain = 0.4f * voice.m_Velocity;
    // A pluck is a finger, not a spark: its first millisecond and a half rises from silence.
    int64_t soften = SecondsToFrames(0.0015);
    for (int64_t i = 0; i < total; ++i) {
        float delayed = line[at];
        float average = 0.5f * (delayed + previous);
        previous = delayed;
        float shifted = a * average + apIn - a * apOut;
        apIn = average;
        apOut = shifted;
        float in = i < length ? excitation[static_cast<size_t>(i)] : 0.0f;
        // After the first period the line feeds only on itself. When the note ends, the lower gain
        // damps the string over about m_Mute seconds.
        float y = in + (i < voice.m_Held ? ringing : muted) * shifted;
        line[at] = y;
        at = at + 1 == line.size() ? 0 : at + 1;
        // Applied to the output only, so the line still receives the full burst.
        float rise = i < soften ? static_cast<float>(i) / static_cast<float>(soften) : 1.0f;
        out.m_Left[static_cast<size_t>(i)] = gain * rise * y;
    }
    CloseTail(out.m_Left);
}

void CBowed::Render(const SVoice& voice, SNoteSound& out) const
{
    CEnvelope env(m_Shape, voice.m_Held);
    auto n = static_cast<size_t>(env.Length());
    out.m_Left.assign(n, 0.0f);
    CRandom rng(voice.m_Seed);
    CSaw saw(voice.m_Hz, rng.Unit());
    // The two body resonances stay at fixed frequencies whatever the note, while the breath
    // follows the pitch.
    CStateFilter tone, bodyLow(450.0, 2.5), bodyHigh(1900.0, 3.0), breath(voice.m_Hz * 3.0, 1.0);
    double vibratoPhase = rng.Unit();
    float gain = 0.5f * voice.m_Velocity;
    for (size_t i = 0; i < n; ++i) {
        float e = env.Next();
        if (i % kVibratoFrames == 0) {
            double t = FramesToSeconds(static_cast<int64_t>(i));
            // m_Vibrato is in semitones. It sets in after the delay and takes 0.6 s to grow to
            // full depth.
            double depth = m_Vibrato * std::clamp((t - m_VibratoDelay) / 0.6, 0.0, 1.0);
            double bend = depth * std::sin(2.0 * kPi * (m_VibratoHz * t + vibratoPhase));
            saw.SetHz(voice.m_Hz * std::pow(2.0, bend / 12.0));
        }
        if (i % kControlFrames == 0)
            tone.Set(voice.m_Hz * (1.5 + m_Brightness * e * (0.5 + 0.5 * voice.m_Velocity)), 0.6);
        float s = saw.Next();
        float body = m_Body * (bodyLow.Band(s) + 0.6f * bodyHigh.Band(s));
        float air = m_Breath * breath.Band(rng.Noise());
        out.m_Left[i] = gain * e * (tone.Low(s) + body + air);
    }
}

// A drum-like hit whose length comes from m_Decay; the voice's held time is not used.
void CPulse::Render(const SVoice& voice, SNoteSound& out) const
{
    SEnvelopeShape shape{m_Attack, m_Decay, 0.0f, m_Decay};
    CEnvelope env(shape, SecondsToFrames(m_Decay * 1.2));
    auto n = static_cast<size_t>(SecondsToFrames(m_Decay * 1.15 + m_Attack + 0.005));
    out.m_Left.assign(n, 0.0f);
    CRandom rng(voice.m_Seed);
    CPhase phase(voice.m_Hz, 0.0);
    CPhase overtonePhase(voice.m_Hz * m_OvertoneRatio, 0.0);
    double drop = m_Drop;
    // 6.9 is about ln 1000, which makes m_DropTime a time constant. A 50 Hz note with a drop of 1
    // starts at 100 Hz and is near 68 Hz after m_DropTime.
    double dropFall = FallPerFrame(m_DropTime * 6.9);
    double overtone = m_Overtone;
    double overtoneFall = FallPerFrame(m_Decay * 0.25);
    auto clickFrames = static_cast<size_t>(SecondsToFrames(0.004));
    COnePole clickTone(3000.0);
    float gain = 0.5f * voice.m_Velocity;
    for (size_t i = 0; i < n; ++i) {
        float e = env.Next();
        phase.SetHz(voice.m_Hz * (1.0 + drop));
        drop *= dropFall;
        float s = SineOfCycles(phase.Advance()) + static_cast<float>(overtone) * SineOfCycles(overtonePhase.Advance());
        overtone *= overtoneFall;
        if (i < clickFrames)
            s +=
                m_Click * clickTone.Low(rng.Noise()) * (1.0f - static_cast<float>(i) / static_cast<float>(clickFrames));
        out.m_Left[i] = gain * e * s;
    }
    CloseTail(out.m_Left);
}

void CBass::Render(const SVoice& voice, SNoteSound& out) const
{
    CEnvelope env(m_Shape, voice.m_Held);
    auto n = static_cast<size_t>(env.Length());
    out.m_Left.assign(n, 0.0f);
    CRandom rng(voice.m_Seed);
    CSine sine(voice.m_Hz, 0.0);
    CSaw saw(voice.m_Hz, rng.Unit());
    CStateFilter tone(voice.m_Hz * 3.0, 0.7);
    float drive = m_Drive;
    // Brings a full-scale input back to 1 after the saturation; m_Drive must not be zero.
    float norm = 1.0f / std::tanh(drive);
    float gain = 0.4f * voice.m_Velocity;
    for (size_t i = 0; i < n; ++i) {
        float e = env.Next();
        float s = sine.Next() + m_Saw * tone.Low(saw.Next());
        // The envelope acts after the tanh, so the amount of distortion stays the same as the note
        // fades.
        out.m_Left[i] = gain * e * norm * std::tanh(drive * s * 0.8f);
    }
}

// Lasts exactly the held time, with no release. The squared sine and cosine start and end near
// zero, so no fade is added.
void CNoiseSwell::Render(const SVoice& voice, SNoteSound& out) const
{
    auto n = static_cast<size_t>(std::max<int64_t>(voice.m_Held, 64));
    out.m_Left.assign(n, 0.0f);
    out.m_Right.assign(n, 0.0f);
    CRandom rng(voice.m_Seed);
    CStateFilter left, right;
    float gain = 0.9f * voice.m_Velocity;
    // Kept off 0 and 1 because both rise and 1 - rise are divisors below.
    double rise = std::clamp(m_Rise, 0.01, 0.99);
    for (size_t i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / static_cast<double>(n);
        if (i % kControlFrames == 0) {
            // Glides by equal ratios, so m_From and m_To must be positive: 130 Hz from 6 to 1
            // passes 780, 318 and 130 Hz.
            double centre = voice.m_Hz * m_From * std::pow(m_To / m_From, x);
            left.Set(centre, m_Q);
            right.Set(centre * 1.03, m_Q);
        }
        double shape = x < rise ? std::sin(0.5 * kPi * x / rise) : std::cos(0.5 * kPi * (x - rise) / (1.0 - rise));
        auto a = static_cast<float>(shape * shape);
        // Each side draws its own noise, which makes the swell wide.
        out.m_Left[i] = gain * a * left.Band(rng.Noise());
        out.m_Right[i] = gain * a * right.Band(rng.Noise());
    }
}

void CTick::Render(const SVoice& voice, SNoteSound& out) const
{
    // The slower of the two decays sets the length; the held time plays no part.
    double length = std::max(m_Decay, m_ToneDecay) * 1.15 + 0.002;
    auto n = static_cast<size_t>(SecondsToFrames(length));
    out.m_Left.assign(n, 0.0f);
    CRandom rng(voice.m_Seed);
    CStateFilter high(voice.m_Hz, 0.8);
    CSine knock(voice.m_Hz * 0.25, 0.0);
    double level = 1.0, fall = FallPerFrame(m_Decay);
    double tone = m_Tone, toneFall = FallPerFrame(m_ToneDecay);
    float gain = 1.2f * voice.m_Velocity;
    for (size_t i = 0; i < n; ++i) {
        // Forty frames of rise from zero keep the start from clicking.
        float attack = std::min(1.0f, static_cast<float>(i) / 40.0f);
        float s = static_cast<float>(level) * high.High(rng.Noise()) + static_cast<float>(tone) * knock.Next();
        level *= fall;
        tone *= toneFall;
        out.m_Left[i] = gain * attack * s;
    }
    CloseTail(out.m_Left);
}
