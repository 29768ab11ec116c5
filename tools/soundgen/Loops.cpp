// The three loops the game holds while something lasts: feeding, shrinking and standing in the
// exit. Each is exactly periodic: what is scattered in it wraps round the loop, what is
// filtered is filtered twice round with the second kept, and what is steady completes a whole
// number of cycles in the loop.
#include <array>
#include <cmath>

#include "Envelope.h"
#include "Filters.h"
#include "Oscillators.h"
#include "Random.h"
#include "Sounds.h"

namespace {

// Filtered noise that repeats with the loop: the noise is one loop long and the filter runs
// round it twice.
std::vector<float> LoopedNoise(int64_t frames, uint64_t seed, double hz, double q)
{
    CRandom rng(seed);
    std::vector<float> noise(static_cast<size_t>(frames));
    for (float& v : noise)
        v = rng.Noise();
    CStateFilter band(hz, q);
    for (float v : noise)
        band.Band(v);
    for (float& v : noise)
        v = band.Band(v);
    return noise;
}

// A cycle count that fits the loop exactly: the nearest frequency with whole cycles in it.
double LoopHz(double hz, double seconds) { return std::round(hz * seconds) / seconds; }

} // namespace

// Feeding: tiny bubbles rising, a flow of water and a soft hum that gulps four times a loop.
std::vector<CSignal> RenderConsumePart()
{
    constexpr double kSeconds = 2.0;
    CSignal out(1, SecondsToFrames(kSeconds), true);
    CRandom rng(20);
    for (int b = 0; b < 44; ++b) {
        double at = rng.Range(0.0f, static_cast<float>(kSeconds));
        double from = rng.Range(500.0f, 1100.0f);
        double to = from * rng.Range(1.6f, 2.4f);
        double glide = rng.Range(0.01f, 0.02f);
        double decay = rng.Range(0.025f, 0.05f);
        float level = rng.Range(0.3f, 0.8f);
        auto n = SecondsToFrames(decay * 1.1);
        std::vector<float> bubble(static_cast<size_t>(n));
        double phase = 0.0, amp = level, fall = FallPerFrame(decay);
        for (int64_t i = 0; i < n; ++i) {
            double t = FramesToSeconds(i);
            float rise = std::min(1.0f, static_cast<float>(i) / 60.0f);
            bubble[static_cast<size_t>(i)] = static_cast<float>(amp) * rise * SineOfCycles(phase);
            phase += (to + (from - to) * std::exp(-t / glide)) / kSampleRate;
            amp *= fall;
        }
        FadeOut(bubble, 32);
        out.AddTo(0, SecondsToFrames(at), bubble.data(), n, 1.0f);
    }
    std::vector<float> flow = LoopedNoise(out.Frames(), 21, 700.0, 0.8);
    CSine humLow(LoopHz(220.0, kSeconds), 0.0), humFifth(LoopHz(330.0, kSeconds), 0.0);
    float* x = out.Channel(0);
    for (int64_t i = 0; i < out.Frames(); ++i) {
        double cycle = static_cast<double>(i) / static_cast<double>(out.Frames());
        auto swell = static_cast<float>(0.5 + 0.5 * std::sin(2.0 * kPi * 2.0 * cycle));
        auto gulp = static_cast<float>(0.6 + 0.4 * std::sin(2.0 * kPi * 4.0 * cycle));
        x[i] += 0.45f * swell * flow[static_cast<size_t>(i)] + 0.08f * gulp * (humLow.Next() + 0.6f * humFifth.Next());
    }
    return {out};
}

// Shrinking: tones an octave apart that fall for ever, the highest fading in as the lowest fades
// out, so the fall never ends; under it a soft draining hiss.
std::vector<CSignal> RenderConsumedPart()
{
    constexpr double kSeconds = 3.0; // the time each tone takes to fall an octave
    constexpr int kTones = 7;
    constexpr double kLowest = 70.0;
    CSignal out(1, SecondsToFrames(kSeconds), true);
    // Tone k falls from k + 1 to k octaves above the lowest; at the loop's end it stands where
    // tone k - 1 began, so its phase at the end must be that tone's phase at the start.
    std::array<double, kTones> start{};
    for (int k = kTones - 1; k > 0; --k) {
        double turned = kLowest * std::pow(2.0, k) * kSeconds / std::log(2.0);
        start[static_cast<size_t>(k - 1)] = start[static_cast<size_t>(k)] + turned - std::floor(turned);
    }
    std::vector<float> hiss = LoopedNoise(out.Frames(), 30, 500.0, 0.7);
    float* x = out.Channel(0);
    int64_t n = out.Frames();
    for (int64_t i = 0; i < n; ++i) {
        double t = FramesToSeconds(i);
        double fallen = 1.0 - std::pow(2.0, -t / kSeconds);
        double v = 0.0;
        for (int k = 0; k < kTones; ++k) {
            double octaves = k + 1 - t / kSeconds;
            double window = std::sin(kPi * octaves / kTones);
            double phase =
                start[static_cast<size_t>(k)] + kLowest * std::pow(2.0, k + 1) * kSeconds * fallen / std::log(2.0);
            v += window * window * SineOfCycles(phase);
        }
        double cycle = static_cast<double>(i) / static_cast<double>(n);
        double tremolo = 0.85 + 0.15 * std::sin(2.0 * kPi * 6.0 * cycle);
        x[i] = static_cast<float>(0.3 * tremolo * v) + 0.25f * hiss[static_cast<size_t>(i)];
    }
    return {out};
}

// The exit's steady tone: the game plays it at 0.7 of its pitch, where its root is the A of the
// introduction's song. A root, a slowly beating twin, a fifth and the octave, every one with a
// whole number of cycles in the loop.
std::vector<CSignal> RenderConsumeShort()
{
    constexpr double kSeconds = 4.0;
    constexpr double kRoot = 220.0 / 0.7;
    // The tones start at scattered phases, so the loop's seam falls nowhere special.
    struct STone {
        double m_Hz;
        float m_Level;
        double m_Phase;
    };
    const STone tones[] = {{LoopHz(kRoot, kSeconds), 1.0f, 0.11},
                           {LoopHz(kRoot, kSeconds) + 1.0 / kSeconds, 0.7f, 0.62},
                           {LoopHz(kRoot * 1.5, kSeconds), 0.45f, 0.37},
                           {LoopHz(kRoot * 2.0, kSeconds), 0.3f, 0.85},
                           {LoopHz(kRoot * 3.0, kSeconds), 0.12f, 0.24}};
    CSignal out(1, SecondsToFrames(kSeconds), true);
    float* x = out.Channel(0);
    for (const STone& tone : tones) {
        CSine sine(tone.m_Hz, tone.m_Phase);
        for (int64_t i = 0; i < out.Frames(); ++i)
            x[i] += tone.m_Level * sine.Next();
    }
    for (int64_t i = 0; i < out.Frames(); ++i) {
        double cycle = static_cast<double>(i) / static_cast<double>(out.Frames());
        x[i] *= static_cast<float>(0.85 + 0.15 * std::sin(2.0 * kPi * 8.0 * cycle));
    }
    return {out};
}
