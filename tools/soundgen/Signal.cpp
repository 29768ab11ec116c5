/*
 * Stores sound as one float vector per channel and mixes other sounds into it. Place and
 * PlaceStereo choose channels and gains, then leave the writing to AddTo, which clips or wraps the
 * frame range; Mix adds from frame 0 without wrapping. These calls add to what is already there,
 * so sounds may overlap.
 */
#include "Signal.h"

#include <algorithm>
#include <cmath>

CSignal::CSignal(int channels, int64_t frames, bool looped)
    : m_Data(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames), 0.0f)), m_Frames(frames),
      m_Looped(looped)
{
}

void CSignal::AddTo(int c, int64_t frame, const float* source, int64_t count, float gain)
{
    float* out = Channel(c);
    if (!m_Looped) {
        // Clips both ends: with frame -3, the first three source samples are skipped.
        int64_t begin = std::max<int64_t>(0, -frame);
        int64_t end = std::min(count, m_Frames - frame);
        for (int64_t i = begin; i < end; ++i)
            out[frame + i] += gain * source[i];
        return;
    }
    // Longer sounds than the loop fold over it several times.
    int64_t at = ((frame % m_Frames) + m_Frames) % m_Frames;
    int64_t done = 0;
    while (done < count) {
        int64_t run = std::min(count - done, m_Frames - at);
        for (int64_t i = 0; i < run; ++i)
            out[at + i] += gain * source[done + i];
        done += run;
        at = 0;
    }
}

void CSignal::Mix(const CSignal& other, float gain)
{
    for (int c = 0; c < Channels(); ++c) {
        const float* in = other.Channel(std::min(c, other.Channels() - 1));
        float* out = Channel(c);
        int64_t n = std::min(m_Frames, other.Frames());
        for (int64_t i = 0; i < n; ++i)
            out[i] += gain * in[i];
    }
}

void CSignal::Scale(float gain)
{
    for (auto& channel : m_Data)
        for (float& v : channel)
            v *= gain;
}

float CSignal::Peak() const
{
    float peak = 0.0f;
    for (const auto& channel : m_Data)
        for (float v : channel)
            peak = std::max(peak, std::fabs(v));
    return peak;
}

double CSignal::Rms() const { return Rms(0, m_Frames); }

double CSignal::Rms(int64_t begin, int64_t end) const
{
    // Summed in double to keep precision over long signals. The range isn't clamped, so it must
    // lie within the signal; an empty one gives 0.
    double sum = 0.0;
    for (const auto& channel : m_Data)
        for (int64_t i = begin; i < end; ++i)
            sum += static_cast<double>(channel[static_cast<size_t>(i)]) * channel[static_cast<size_t>(i)];
    double n = static_cast<double>((end - begin) * Channels());
    return n > 0 ? std::sqrt(sum / n) : 0.0;
}

void FadeOut(float* samples, int64_t frames, int64_t fade)
{
    fade = std::min(fade, frames);
    // Runs backwards from the last sample, which becomes exactly 0. A fade of 4 scales the last
    // four by 0.75, 0.5, 0.25 and 0.
    for (int64_t i = 0; i < fade; ++i)
        samples[frames - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

SPanGains PanGains(float pan)
{
    // Maps pan to an angle from 0 to a quarter turn. The factor of root 2 makes both gains 1 at
    // the centre; hard left gives about 1.41 and 0.
    double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kPi / 4.0;
    return {static_cast<float>(std::cos(angle) * std::sqrt(2.0)), static_cast<float>(std::sin(angle) * std::sqrt(2.0))};
}

void Place(CSignal& out, int64_t frame, const std::vector<float>& sound, float gain, float pan)
{
    auto count = static_cast<int64_t>(sound.size());
    if (out.Channels() == 1) {
        out.AddTo(0, frame, sound.data(), count, gain);
        return;
    }
    SPanGains g = PanGains(pan);
    out.AddTo(0, frame, sound.data(), count, gain * g.m_Left);
    out.AddTo(1, frame, sound.data(), count, gain * g.m_Right);
}

void PlaceStereo(CSignal& out, int64_t frame, const std::vector<float>& left, const std::vector<float>& right,
                 float gain)
{
    out.AddTo(0, frame, left.data(), static_cast<int64_t>(left.size()), gain);
    out.AddTo(out.Channels() - 1, frame, right.data(), static_cast<int64_t>(right.size()), gain);
}
