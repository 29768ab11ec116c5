/*
 * Two stereo effects, a reverberator and a cross-feeding echo, each turning one dry frame into one
 * wet frame per call with none of the dry signal mixed in. The constructors size the delay buffers
 * and turn seconds and hertz into per-frame coefficients, so Process only reads, filters and
 * writes. Buffers, cursors and filter states carry over between calls, so frames must arrive in
 * order and a second signal through the same object begins with the tail of the first.
 */
#include "Space.h"

#include <algorithm>
#include <cmath>

namespace {

// Line lengths at 44.1 kHz, mutually prime so that their echoes never line up.
constexpr std::array<int, 8> kLineFrames = {1063, 1277, 1433, 1601, 1789, 1999, 2207, 2437};
constexpr std::array<int, 3> kDiffuseFrames = {211, 353, 499};
// Which sign each line takes in the left and right outputs: two orthogonal patterns, so the
// sides are as unlike each other as the room allows.
constexpr std::array<float, 8> kLeftSigns = {1, -1, 1, -1, 1, -1, 1, -1};
constexpr std::array<float, 8> kRightSigns = {1, 1, -1, -1, 1, 1, -1, -1};

} // namespace

CReverb::CReverb(const SReverbShape& shape) : m_Width(shape.m_Width)
{
    for (int i = 0; i < kLines; ++i) {
        // At least two frames are kept whatever the size, because Read and Write index the buffer
        // unchecked.
        auto frames = static_cast<size_t>(std::max(2.0, kLineFrames[static_cast<size_t>(i)] * shape.m_Size));
        m_Lines[static_cast<size_t>(i)].m_Data.assign(frames, 0.0f);
        // A longer line loses more per pass, so that all decay at one rate: at 44.1 kHz and 3.5 s,
        // 1063 frames give about 0.954 and 2437 about 0.897.
        m_Loss[static_cast<size_t>(i)] =
            static_cast<float>(std::pow(0.001, static_cast<double>(frames) / (shape.m_Seconds * kSampleRate)));
    }
    // Highs are damped inside the loop: the more damping, the lower the corner.
    double corner = 12000.0 * std::pow(1500.0 / 12000.0, shape.m_Damping);
    // One-pole low-pass coefficient; a damping of 0.5 puts the corner near 4243 Hz.
    m_DampCoefficient = static_cast<float>(1.0 - std::exp(-2.0 * kPi * corner / kSampleRate));
    auto pre = static_cast<size_t>(std::max<int64_t>(1, SecondsToFrames(shape.m_PreDelay)));
    m_PreLeft.m_Data.assign(pre, 0.0f);
    m_PreRight.m_Data.assign(pre + 7, 0.0f);
    for (size_t i = 0; i < m_DiffuseLeft.size(); ++i) {
        m_DiffuseLeft[i].m_Delay.m_Data.assign(static_cast<size_t>(kDiffuseFrames[i]), 0.0f);
        m_DiffuseRight[i].m_Delay.m_Data.assign(static_cast<size_t>(kDiffuseFrames[i] + 23), 0.0f);
    }
}

void CReverb::Process(float inLeft, float inRight, float& outLeft, float& outRight)
{
    // Reading before writing the same slot makes the delay exactly the buffer's length.
    float l = m_PreLeft.Read();
    float r = m_PreRight.Read();
    m_PreLeft.Write(inLeft);
    m_PreRight.Write(inRight);
    for (size_t i = 0; i < m_DiffuseLeft.size(); ++i) {
        l = m_DiffuseLeft[i].Process(l);
        r = m_DiffuseRight[i].Process(r);
    }
    std::array<float, kLines> y{};
    float sum = 0.0f;
    // Every line is read before any is written, since the reflection needs the whole sum.
    for (size_t i = 0; i < kLines; ++i) {
        float v = m_Lines[i].Read();
        m_DampState[i] += m_DampCoefficient * (v - m_DampState[i]);
        y[i] = m_DampState[i];
        sum += y[i];
    }
    // A reflection that keeps energy: every line gets itself minus a quarter of the sum.
    float reflect = sum * (2.0f / kLines);
    float wetLeft = 0.0f, wetRight = 0.0f;
    for (size_t i = 0; i < kLines; ++i) {
        float in = (i % 2 == 0 ? l : r) * 0.5f;
        m_Lines[i].Write(in + m_Loss[i] * (y[i] - reflect));
        wetLeft += kLeftSigns[i] * y[i];
        wetRight += kRightSigns[i] * y[i];
    }
    wetLeft *= 0.6f;
    wetRight *= 0.6f;
    // Width scales only the difference between the sides: 0 gives mono, 1 leaves both as they
    // were.
    float mid = 0.5f * (wetLeft + wetRight);
    float side = 0.5f * (wetLeft - wetRight) * m_Width;
    outLeft = mid + side;
    outRight = mid - side;
}

CEcho::CEcho(const SEchoShape& shape)
    : m_Left(static_cast<size_t>(std::max<int64_t>(1, shape.m_LeftFrames)), 0.0f),
      m_Right(static_cast<size_t>(std::max<int64_t>(1, shape.m_RightFrames)), 0.0f), m_Feedback(shape.m_Feedback),
      m_ToneCoefficient(static_cast<float>(1.0 - std::exp(-2.0 * kPi * shape.m_Tone / kSampleRate)))
{
}

void CEcho::Process(float inLeft, float inRight, float& outLeft, float& outRight)
{
    float l = m_Left[m_AtLeft];
    float r = m_Right[m_AtRight];
    m_ToneLeft += m_ToneCoefficient * (l - m_ToneLeft);
    m_ToneRight += m_ToneCoefficient * (r - m_ToneRight);
    // Only the left line takes input. With the default shape a click is heard left after 11025
    // frames, right after 27563 at 0.45, and left again after 38588 at about 0.2.
    m_Left[m_AtLeft] = 0.5f * (inLeft + inRight) + m_Feedback * m_ToneRight;
    m_Right[m_AtRight] = m_Feedback * m_ToneLeft;
    m_AtLeft = m_AtLeft + 1 == m_Left.size() ? 0 : m_AtLeft + 1;
    m_AtRight = m_AtRight + 1 == m_Right.size() ? 0 : m_AtRight + 1;
    outLeft = l;
    outRight = r;
}
