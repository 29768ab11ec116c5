#pragma once
#include <cmath>

#include "Signal.h"

// sin(2 pi x) for any x, from a table with linear interpolation (far below what 16-bit output
// can show, and much cheaper than the library's sine at millions of calls per song).
float SineOfCycles(double cycles);

// Phase in cycles [0, 1) with a step per sample.
class CPhase {
public:
    CPhase() = default;
    CPhase(double hz, double start) : m_Phase(start - std::floor(start)), m_Step(hz / kSampleRate) {}
    void SetHz(double hz) { m_Step = hz / kSampleRate; }
    double Step() const { return m_Step; }
    double Value() const { return m_Phase; }
    // Returns the phase before advancing.
    double Advance()
    {
        double p = m_Phase;
        m_Phase += m_Step;
        if (m_Phase >= 1.0)
            m_Phase -= std::floor(m_Phase);
        return p;
    }

private:
    double m_Phase = 0.0;
    double m_Step = 0.0;
};

class CSine {
public:
    CSine() = default;
    CSine(double hz, double start) : m_Phase(hz, start) {}
    void SetHz(double hz) { m_Phase.SetHz(hz); }
    float Next() { return SineOfCycles(m_Phase.Advance()); }

private:
    CPhase m_Phase;
};

// A sawtooth with its jumps smoothed over two samples, so that it does not alias into
// whistles above the fundamental.
class CSaw {
public:
    CSaw() = default;
    CSaw(double hz, double start) : m_Phase(hz, start) {}
    void SetHz(double hz) { m_Phase.SetHz(hz); }
    float Next()
    {
        double dt = m_Phase.Step();
        double t = m_Phase.Advance();
        return static_cast<float>(2.0 * t - 1.0 - Blep(t, dt));
    }

private:
    static double Blep(double t, double dt)
    {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
    CPhase m_Phase;
};
