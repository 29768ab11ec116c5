#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Real sound files for the audio tests: Ogg Vorbis written with libvorbisenc, the wave-file
// device's output read back, and a few measures of a signal.
namespace tarvo_test {

// Interleaved samples in -1..1.
struct PcmSignal {
    int m_Channels = 1;
    int m_Rate = 44100;
    std::vector<float> m_Samples;
    int Frames() const { return static_cast<int>(m_Samples.size()) / m_Channels; }
};

// A sine of that frequency and amplitude on every channel.
PcmSignal MakeTone(int channels, int rate, double seconds, double frequency, double amplitude);
// Uniform white noise from a fixed seed, the same on every channel.
PcmSignal MakeNoise(int channels, int rate, double seconds, double amplitude, uint32_t seed);
// Encodes to Ogg Vorbis (fixed stream serial); false when the encoder refuses.
bool WriteOgg(const std::string& path, const PcmSignal& signal);

// Reads a WAV file of 16-bit or 32-bit float samples.
bool ReadWav(const std::string& path, PcmSignal& out);

// The channels averaged, one value per frame.
std::vector<float> MixToMono(const PcmSignal& signal);
double Rms(const std::vector<float>& mono, size_t begin, size_t end);
double Peak(const std::vector<float>& mono, size_t begin, size_t end);
// Amplitude of one frequency over a window (Goertzel), about the sine's amplitude for a pure tone.
double ToneAmplitude(const std::vector<float>& mono, size_t begin, size_t end, double frequency, int rate);
// Normalised autocorrelation at a lag, over the whole signal.
double Autocorrelation(const std::vector<float>& mono, size_t lag);

// Writes an OpenAL Soft configuration (ALSOFT_CONF) for one test: a driver ("null" or
// "wave"), the wave device's output file and further lines for [general]. Must run before the
// process's first OpenAL call: OpenAL reads its configuration once.
void ConfigureOpenAL(const std::string& confPath, const std::string& driver, const std::string& waveFile,
                     const std::string& generalExtra = "");

} // namespace tarvo_test
