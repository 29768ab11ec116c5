#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

// Every sound we make is 44.1 kHz.
constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;

inline int64_t SecondsToFrames(double seconds) { return static_cast<int64_t>(seconds * kSampleRate + 0.5); }
inline double FramesToSeconds(int64_t frames) { return static_cast<double>(frames) / kSampleRate; }
inline float DecibelsToGain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

// One or two channels of float samples. A looped signal wraps every write past its end round
// to its start (and every write before its start round to its end), so a note that rings over
// the loop point sounds at the loop's beginning, as it would on the next time round.
class CSignal {
public:
    CSignal() = default;
    CSignal(int channels, int64_t frames, bool looped);

    int Channels() const { return static_cast<int>(m_Data.size()); }
    int64_t Frames() const { return m_Frames; }
    bool IsLooped() const { return m_Looped; }
    float* Channel(int c) { return m_Data[static_cast<size_t>(c)].data(); }
    const float* Channel(int c) const { return m_Data[static_cast<size_t>(c)].data(); }

    // Adds `count` samples of `source` times `gain` to channel c from `frame` on.
    void AddTo(int c, int64_t frame, const float* source, int64_t count, float gain);
    // Adds another signal of the same length and channel count (a mono one goes to every
    // channel), times gain.
    void Mix(const CSignal& other, float gain);
    void Scale(float gain);

    float Peak() const;
    double Rms() const;
    // Root mean square of frames [begin, end) over all channels.
    double Rms(int64_t begin, int64_t end) const;

private:
    std::vector<std::vector<float>> m_Data;
    int64_t m_Frames = 0;
    bool m_Looped = false;
};

// Closes the last `fade` frames of a sound to silence along a straight line, so that a sound cut
// short ends without a click.
void FadeOut(float* samples, int64_t frames, int64_t fade);
inline void FadeOut(std::vector<float>& samples, int64_t fade)
{
    FadeOut(samples.data(), static_cast<int64_t>(samples.size()), fade);
}

// A mono sound placed at a position between the left (-1) and right (+1) speaker with equal
// power.
struct SPanGains {
    float m_Left;
    float m_Right;
};
SPanGains PanGains(float pan);

// Adds a mono sound to a stereo (or mono) signal at `frame`, panned.
void Place(CSignal& out, int64_t frame, const std::vector<float>& sound, float gain, float pan);
// Adds a stereo sound (left, right) to a stereo signal at `frame`.
void PlaceStereo(CSignal& out, int64_t frame, const std::vector<float>& left, const std::vector<float>& right,
                 float gain);
