#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Signal.h"

// How a note's loudness moves: a smooth rise over the attack, a fall toward the sustain level
// (the decay time is what a fall to a thousandth would take), held until the note ends, then
// the release (again the time to a thousandth).
struct SEnvelopeShape {
    double m_Attack = 0.01;
    double m_Decay = 1.0;
    float m_Sustain = 1.0f;
    double m_Release = 0.5;
};

// Multiplier per frame that falls to a thousandth (-60 dB) in `seconds`.
inline double FallPerFrame(double seconds)
{
    return std::exp(std::log(0.001) / (std::max(seconds, 1e-4) * kSampleRate));
}

class CEnvelope {
public:
    CEnvelope(const SEnvelopeShape& shape, int64_t held)
        : m_AttackFrames(std::max<int64_t>(1, SecondsToFrames(shape.m_Attack))), m_Held(held),
          m_Decay(FallPerFrame(shape.m_Decay)), m_Release(FallPerFrame(shape.m_Release)), m_Sustain(shape.m_Sustain),
          m_ReleaseFrames(SecondsToFrames(shape.m_Release * 1.2))
    {
    }

    // Frames until the release has died away (about -70 dB).
    int64_t Length() const { return std::max(m_Held, m_AttackFrames) + m_ReleaseFrames; }

    float Next()
    {
        int64_t i = m_Frame++;
        if (i < m_AttackFrames && i < m_Held) {
            double x = static_cast<double>(i) / static_cast<double>(m_AttackFrames);
            m_Level = 0.5 - 0.5 * std::cos(kPi * x);
        } else if (i < m_Held) {
            m_Level = m_Sustain + (m_Level - m_Sustain) * m_Decay;
        } else {
            m_Level *= m_Release;
        }
        // The last few milliseconds close to exact silence so that the cut is inaudible.
        int64_t left = Length() - i;
        if (left < 128)
            return static_cast<float>(m_Level * static_cast<double>(left) / 128.0);
        return static_cast<float>(m_Level);
    }

private:
    int64_t m_AttackFrames;
    int64_t m_Held;
    double m_Decay;
    double m_Release;
    double m_Sustain;
    int64_t m_ReleaseFrames;
    int64_t m_Frame = 0;
    double m_Level = 0.0;
};
