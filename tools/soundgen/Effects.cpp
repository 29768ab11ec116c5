// The one-shot effects: the wall bounce's ping, the four plops of absorption, the attractor's
// deep impact, the falling tone of a death and the stinger. Each sounds from its first frame;
// the catalogue levels its peak.
#include <algorithm>
#include <array>
#include <cmath>

#include "Filters.h"
#include "Instruments.h"
#include "Oscillators.h"
#include "Random.h"
#include "Sounds.h"
#include "Space.h"
#include "Tuning.h"

namespace {

// A rise over `frames` frames along half a cosine.
float Rise(int64_t i, int64_t frames)
{
    if (i >= frames)
        return 1.0f;
    return static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(frames)));
}

// A bubble closing: a sine whose pitch rises from `m_From` toward `m_To` (with time constant
// `m_Glide`); it holds its level for `m_Hold` and then dies away in `m_Decay`.
struct SBubble {
    double m_At;
    double m_From;
    double m_To;
    double m_Glide;
    double m_Decay;
    float m_Level;
    double m_Hold = 0.0;
};

void AddBubble(CSignal& out, const SBubble& b)
{
    auto n = SecondsToFrames(b.m_Hold + b.m_Decay * 1.1);
    std::vector<float> sound(static_cast<size_t>(n));
    double phase = 0.0, level = b.m_Level, fall = FallPerFrame(b.m_Decay);
    int64_t attack = SecondsToFrames(0.0015);
    int64_t hold = SecondsToFrames(b.m_Hold);
    for (int64_t i = 0; i < n; ++i) {
        double t = FramesToSeconds(i);
        double hz = b.m_To + (b.m_From - b.m_To) * std::exp(-t / b.m_Glide);
        sound[static_cast<size_t>(i)] = static_cast<float>(level) * Rise(i, attack) * SineOfCycles(phase);
        phase += hz / kSampleRate;
        if (i >= hold)
            level *= fall;
    }
    FadeOut(sound, 64);
    out.AddTo(0, SecondsToFrames(b.m_At), sound.data(), n, 1.0f);
}

CSignal Plop(std::initializer_list<SBubble> bubbles)
{
    double length = 0.0;
    for (const SBubble& b : bubbles)
        length = std::max(length, b.m_At + b.m_Hold + b.m_Decay * 1.1);
    CSignal out(1, SecondsToFrames(length), false);
    for (const SBubble& b : bubbles)
        AddBubble(out, b);
    // Soft, not glassy.
    COnePole soft(5000.0);
    float* x = out.Channel(0);
    for (int64_t i = 0; i < out.Frames(); ++i)
        x[i] = soft.Low(x[i]);
    return out;
}

CSignal ToMono(const CSignal& stereo)
{
    CSignal out(1, stereo.Frames(), false);
    const float* l = stereo.Channel(0);
    const float* r = stereo.Channel(1);
    float* x = out.Channel(0);
    for (int64_t i = 0; i < stereo.Frames(); ++i)
        x[i] = 0.5f * (l[i] + r[i]);
    return out;
}

void AddNote(CSignal& out, const IInstrument& instrument, double at, double hz, double held, float velocity,
             uint64_t seed)
{
    SNoteSound sound;
    instrument.Render({hz, SecondsToFrames(held), velocity, seed}, sound);
    int64_t frame = SecondsToFrames(at);
    out.AddTo(0, frame, sound.m_Left.data(), static_cast<int64_t>(sound.m_Left.size()), 1.0f);
    const std::vector<float>& right = sound.IsStereo() ? sound.m_Right : sound.m_Left;
    out.AddTo(out.Channels() - 1, frame, right.data(), static_cast<int64_t>(right.size()), 1.0f);
}

} // namespace

// A small glassy ping on the bounce's pitch, with a tick of the hit.
std::vector<CSignal> RenderWallBounce()
{
    struct SPartial {
        double m_Ratio;
        float m_Level;
        double m_Decay;
    };
    constexpr SPartial kPartials[] = {{1.0, 1.0f, 0.40}, {2.0, 0.35f, 0.18}, {3.0, 0.12f, 0.09}, {4.17, 0.08f, 0.04}};
    CSignal out(1, SecondsToFrames(0.45), false);
    float* x = out.Channel(0);
    int64_t attack = SecondsToFrames(0.0015);
    for (const SPartial& p : kPartials) {
        CSine sine(kBounceHz * p.m_Ratio, 0.0);
        double level = p.m_Level, fall = FallPerFrame(p.m_Decay);
        for (int64_t i = 0; i < out.Frames(); ++i) {
            x[i] += static_cast<float>(level) * Rise(i, attack) * sine.Next();
            level *= fall;
        }
    }
    CRandom rng(1);
    CStateFilter tick(5000.0, 1.5);
    int64_t tickFrames = SecondsToFrames(0.004);
    for (int64_t i = 0; i < tickFrames; ++i)
        x[i] += 0.3f * tick.Band(rng.Noise()) * (1.0f - static_cast<float>(i) / static_cast<float>(tickFrames));
    FadeOut(x, out.Frames(), 256);
    return {out};
}

// The four plops differ in the gulp that opens them (a quick rise from below), how long they
// ring and what rings with them, but each rings on one pitch, so that many of them together make
// one soft voice (the game raises it for small morsels).
constexpr double kPlopHz = 440.0;

std::vector<CSignal> RenderMoteAbsorb1()
{
    return {Plop({{0.0, kPlopHz, kPlopHz, 1.0, 0.1, 1.0f, 0.05}, {0.0, 200.0, kPlopHz, 0.006, 0.03, 0.6f}})};
}

std::vector<CSignal> RenderMoteAbsorb2()
{
    return {Plop({{0.0, kPlopHz, kPlopHz, 1.0, 0.12, 1.0f, 0.045},
                  {0.0, 280.0, kPlopHz, 0.008, 0.035, 0.6f},
                  {0.0, 150.0, 120.0, 0.03, 0.06, 0.4f}})};
}

std::vector<CSignal> RenderMoteAbsorb3()
{
    return {Plop({{0.0, kPlopHz, kPlopHz, 1.0, 0.08, 1.0f, 0.055},
                  {0.0, 160.0, kPlopHz, 0.004, 0.025, 0.6f},
                  {0.035, kPlopHz * 1.5, kPlopHz * 1.5, 1.0, 0.05, 0.35f}})};
}

std::vector<CSignal> RenderMoteAbsorb4()
{
    return {Plop({{0.0, kPlopHz, kPlopHz, 1.0, 0.12, 1.0f, 0.045},
                  {0.0, 240.0, kPlopHz, 0.01, 0.04, 0.6f},
                  {0.0, 130.0, 90.0, 0.02, 0.08, 0.5f}})};
}

// Something heavy swallowed: a falling sub-bass thump, a deep gong with a higher one inside it
// (so that small speakers hear it too), a gulp of noise sweeping down and a crunch that darkens.
std::vector<CSignal> RenderAttractorAbsorb()
{
    constexpr double kLength = 2.4;
    CSignal stereo(2, SecondsToFrames(kLength), false);
    CBell gong;
    gong.m_Ratio = 1.41;
    gong.m_Index = 4.0;
    gong.m_IndexFall = 0.6;
    gong.m_Decay = 2.2;
    gong.m_Shimmer = 0.9;
    AddNote(stereo, gong, 0.0, 73.0, 2.0, 0.9f, 3);
    gong.m_Decay = 1.4;
    AddNote(stereo, gong, 0.0, 73.0 * 3.0, 1.0, 0.45f, 5);
    CNoiseSwell gulp;
    gulp.m_From = 6.0;
    gulp.m_To = 1.0;
    gulp.m_Q = 2.5;
    gulp.m_Rise = 0.05;
    SNoteSound sound;
    gulp.Render({130.0, SecondsToFrames(0.45), 0.8f, 6}, sound);
    for (int c = 0; c < 2; ++c) {
        const std::vector<float>& side = c == 0 ? sound.m_Left : sound.m_Right;
        stereo.AddTo(c, 0, side.data(), static_cast<int64_t>(side.size()), 1.0f);
    }
    CSignal out = ToMono(stereo);
    float* x = out.Channel(0);
    CRandom rng(2);
    double phase = 0.0, sub = 1.0, subFall = FallPerFrame(1.8), crunch = 0.6, crunchFall = FallPerFrame(0.5);
    CStateFilter dark;
    int64_t attack = SecondsToFrames(0.002);
    for (int64_t i = 0; i < out.Frames(); ++i) {
        double t = FramesToSeconds(i);
        double hz = 36.0 + (120.0 - 36.0) * std::exp(-t / 0.06);
        if (i % 32 == 0)
            dark.Set(150.0 + 2400.0 * std::exp(-t / 0.08), 0.9);
        float body = static_cast<float>(sub) * SineOfCycles(phase) + static_cast<float>(crunch) * dark.Low(rng.Noise());
        phase += hz / kSampleRate;
        sub *= subFall;
        crunch *= crunchFall;
        float v = Rise(i, attack) * (body + 0.8f * x[i]);
        x[i] = std::tanh(1.6f * v) / std::tanh(1.6f);
    }
    FadeOut(x, out.Frames(), 2048);
    return {out};
}

// A life ends: a tone and its minor third fall together, slowly and then faster, their vibrato
// widening, darkening as they go.
std::vector<CSignal> RenderLifeformTerminated()
{
    constexpr double kFall = 2.0;
    constexpr double kLength = 2.2;
    CSignal out(1, SecondsToFrames(kLength), false);
    float* x = out.Channel(0);
    struct SVoicePart {
        double m_Ratio;
        float m_Level;
    };
    constexpr SVoicePart kVoices[] = {{1.0, 1.0f}, {0.8409, 0.6f}, {0.5, 0.35f}};
    CRandom rng(4);
    COnePole shade;
    CStateFilter breath;
    std::array<double, 3> phases{};
    double vibrato = 0.0;
    int64_t attack = SecondsToFrames(0.004);
    for (int64_t i = 0; i < out.Frames(); ++i) {
        double t = FramesToSeconds(i);
        double s = std::pow(std::min(t / kFall, 1.0), 1.6);
        double depth = 0.05 + 0.45 * s;
        double rate = 5.5 - 2.5 * s;
        vibrato += rate / kSampleRate;
        double hz = 440.0 * std::pow(2.0, -1.6 * s + depth * std::sin(2.0 * kPi * vibrato) / 12.0);
        if (i % 32 == 0) {
            shade.Set(4000.0 * std::pow(600.0 / 4000.0, s));
            breath.Set(hz * 2.0, 2.0);
        }
        float v = 0.0f;
        for (size_t k = 0; k < phases.size(); ++k) {
            double p = phases[k];
            v += kVoices[k].m_Level * (SineOfCycles(p) + 0.35f * SineOfCycles(2.0 * p) + 0.12f * SineOfCycles(3.0 * p));
            phases[k] += hz * kVoices[k].m_Ratio / kSampleRate;
        }
        v += 0.06f * breath.Band(rng.Noise());
        double fade = t < 0.6 ? 1.0 : std::cos(0.5 * kPi * std::min(1.0, (t - 0.6) / (kLength - 0.6)));
        x[i] = Rise(i, attack) * static_cast<float>(fade * fade) * shade.Low(v);
    }
    return {out};
}

// The stinger: bells rising through a major ninth chord over a soft swell, in the key of the
// layered song that follows it.
std::vector<CSignal> RenderStart()
{
    constexpr double kLength = 3.4;
    CSignal stereo(2, SecondsToFrames(kLength), false);
    CBell bell;
    bell.m_Decay = 2.6;
    bell.m_Index = 2.2;
    constexpr int kRise[] = {-12, -5, 0, 4, 7, 14};
    double at = 0.0;
    float velocity = 0.7f;
    uint64_t seed = 10;
    for (int semitone : kRise) {
        AddNote(stereo, bell, at, kTonicOthers * std::pow(2.0, semitone / 12.0), 2.0, velocity, seed++);
        at += 0.07;
        velocity += 0.05f;
    }
    CBell glint;
    glint.m_Ratio = 2.0;
    glint.m_Index = 1.0;
    glint.m_Decay = 2.2;
    AddNote(stereo, glint, 0.45, kTonicOthers * std::pow(2.0, 19 / 12.0), 1.5, 0.5f, seed++);
    AddNote(stereo, glint, 0.52, kTonicOthers * 4.0, 1.5, 0.45f, seed++);
    CPad swell;
    swell.m_Shape = {0.3, 2.5, 0.0f, 1.5};
    swell.m_Cutoff = 2500.0;
    for (int semitone : {0, 7, 16})
        AddNote(stereo, swell, 0.0, kTonicOthers * std::pow(2.0, (semitone - 12) / 12.0), 2.4, 0.5f, seed++);
    SReverbShape shape;
    shape.m_Seconds = 2.5;
    shape.m_PreDelay = 0.01;
    CReverb room(shape);
    CSignal wet = ProcessSignal(stereo, room);
    stereo.Mix(wet, 0.5f);
    CSignal out = ToMono(stereo);
    FadeOut(out.Channel(0), out.Frames(), 8192);
    return {out};
}
