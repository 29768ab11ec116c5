/*
 * Two recursive filters that work one frame at a time and keep their state between calls, so each
 * stream of samples needs its own instance.
 */
#pragma once
#include <algorithm>
#include <cmath>

#include "Signal.h"

// A state-variable filter (trapezoidal form): low, band and high pass at once, stable under
// fast changes of its cutoff.
class CStateFilter {
public:
    struct SOut {
        float m_Low;
        float m_Band;
        float m_High;
    };

    CStateFilter() { Set(1000.0, 0.707); }
    CStateFilter(double hz, double q) { Set(hz, q); }

    void Set(double hz, double q)
    {
        // The clamp keeps the tangent finite: it runs to infinity at half the sample rate. Only
        // coefficients change here, so a sweep does not disturb the state.
        double g = std::tan(kPi * std::clamp(hz, 5.0, 0.45 * kSampleRate) / kSampleRate);
        double k = 1.0 / q;
        m_K = k;
        m_A1 = 1.0 / (1.0 + g * (g + k));
        m_A2 = g * m_A1;
        m_A3 = g * m_A2;
    }

    SOut Process(float x)
    {
        double v3 = x - m_Ic2;
        double v1 = m_A1 * m_Ic1 + m_A2 * v3;
        double v2 = m_Ic2 + m_A2 * m_Ic1 + m_A3 * v3;
        m_Ic1 = 2.0 * v1 - m_Ic1;
        m_Ic2 = 2.0 * v2 - m_Ic2;
        // Low + m_K * band + high gives back x. At the cutoff the band output has a gain of q.
        return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(x - m_K * v1 - v2)};
    }
    // Each of these three advances the filter by a frame; call Process to get several outputs of
    // one frame.
    float Low(float x) { return Process(x).m_Low; }
    float Band(float x) { return Process(x).m_Band; }
    float High(float x) { return Process(x).m_High; }

private:
    double m_K = 1.0, m_A1 = 0.0, m_A2 = 0.0, m_A3 = 0.0;
    double m_Ic1 = 0.0, m_Ic2 = 0.0;
};

// The gentlest low pass: one pole.
class COnePole {
public:
    // Until Set is called, m_A = 1 lets everything through.
    COnePole() = default;
    explicit COnePole(double hz) { Set(hz); }
    void Set(double hz) { m_A = static_cast<float>(1.0 - std::exp(-2.0 * kPi * hz / kSampleRate)); }
    float Low(float x) { return m_Y += m_A * (x - m_Y); }
    float High(float x) { return x - Low(x); }

private:
    float m_A = 1.0f;
    float m_Y = 0.0f;
};
