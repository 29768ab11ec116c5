#pragma once
#include <array>
#include <vector>

#include "Signal.h"

// The rooms and echoes our sounds ring in.

struct SReverbShape {
    double m_Seconds = 3.5; // time for the tail to fall to a thousandth
    double m_Size = 1.0;    // scales the room's delay lines
    double m_Damping = 0.5; // 0: highs ring as long as lows; 1: they die much sooner
    double m_PreDelay = 0.02;
    float m_Width = 1.0f;
};

// A reverberator of eight delay lines fed back through a mixing matrix that keeps energy
// (each line's loss sets the decay), with the input smeared by all-pass filters first.
class CReverb {
public:
    explicit CReverb(const SReverbShape& shape);
    void Process(float inLeft, float inRight, float& outLeft, float& outRight);

private:
    static constexpr int kLines = 8;
    struct SDelay {
        std::vector<float> m_Data;
        size_t m_At = 0;
        float Read() const { return m_Data[m_At]; }
        void Write(float v)
        {
            m_Data[m_At] = v;
            m_At = m_At + 1 == m_Data.size() ? 0 : m_At + 1;
        }
    };
    struct SAllpass {
        SDelay m_Delay;
        float m_Gain = 0.6f;
        float Process(float x)
        {
            float held = m_Delay.Read();
            float v = x + m_Gain * held;
            m_Delay.Write(v);
            return held - m_Gain * v;
        }
    };
    std::array<SDelay, kLines> m_Lines;
    std::array<float, kLines> m_Loss{};
    std::array<float, kLines> m_DampState{};
    float m_DampCoefficient;
    SDelay m_PreLeft, m_PreRight;
    std::array<SAllpass, 3> m_DiffuseLeft, m_DiffuseRight;
    float m_Width;
};

struct SEchoShape {
    int64_t m_LeftFrames = 11025;
    int64_t m_RightFrames = 16538;
    float m_Feedback = 0.45f;
    double m_Tone = 3500.0; // each repeat loses what lies above this
};

// Echoes bouncing between the two sides: the input goes out on the left after one delay, is
// heard on the right after the other, and so on, darker each time.
class CEcho {
public:
    explicit CEcho(const SEchoShape& shape);
    void Process(float inLeft, float inRight, float& outLeft, float& outRight);

private:
    std::vector<float> m_Left, m_Right;
    size_t m_AtLeft = 0, m_AtRight = 0;
    float m_Feedback;
    float m_ToneCoefficient;
    float m_ToneLeft = 0.0f, m_ToneRight = 0.0f;
};

// Runs a stereo processor over a signal. A looped signal is run twice round and only the
// second time is kept, so that the tail of the loop's end rings on into its beginning exactly
// as it will when the game plays the loop again; a one-shot is run once.
template <class Processor>
CSignal ProcessSignal(const CSignal& in, Processor& processor)
{
    CSignal out(2, in.Frames(), in.IsLooped());
    const float* l = in.Channel(0);
    const float* r = in.Channel(in.Channels() - 1);
    float* ol = out.Channel(0);
    float* orr = out.Channel(1);
    int64_t n = in.Frames();
    float a = 0.0f, b = 0.0f;
    if (in.IsLooped())
        for (int64_t i = 0; i < n; ++i)
            processor.Process(l[i], r[i], a, b);
    for (int64_t i = 0; i < n; ++i)
        processor.Process(l[i], r[i], ol[i], orr[i]);
    return out;
}
