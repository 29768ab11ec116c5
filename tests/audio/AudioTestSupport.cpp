/*
 * Makes test signals, writes and reads them as sound files, and measures what came out, so that
 * audio tests can compare numbers instead of listening. Signals are interleaved float samples in a
 * PcmSignal, either generated here or read from a WAV file. The measuring functions take a single
 * channel, so a signal passes through MixToMono first; those with a begin and an end count in mono
 * samples and clip the end to the data. ConfigureOpenAL points OpenAL Soft at a driver and, if
 * wanted, at a WAV file for its output, which ReadWav can then load.
 */
#include "AudioTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <vorbis/vorbisenc.h>

#include "support/TestSupport.h"

namespace tarvo_test {

PcmSignal MakeTone(int channels, int rate, double seconds, double frequency, double amplitude)
{
    PcmSignal s{channels, rate, {}};
    const int frames = static_cast<int>(seconds * rate);
    s.m_Samples.resize(static_cast<size_t>(frames * channels));
    for (int i = 0; i < frames; ++i) {
        const float v = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
        for (int c = 0; c < channels; ++c)
            s.m_Samples[static_cast<size_t>(i * channels + c)] = v;
    }
    return s;
}

PcmSignal MakeNoise(int channels, int rate, double seconds, double amplitude, uint32_t seed)
{
    PcmSignal s{channels, rate, {}};
    const int frames = static_cast<int>(seconds * rate);
    s.m_Samples.resize(static_cast<size_t>(frames * channels));
    // The xorshift steps below turn zero into zero for ever, so a seed of 0 is replaced by 1. The
    // same seed gives the same noise each time.
    uint32_t x = seed ? seed : 1u;
    for (int i = 0; i < frames; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Scales the 32-bit value to the range from -1 to 1 before applying the amplitude.
        const float v = static_cast<float>(amplitude * (static_cast<double>(x) / 4294967295.0 * 2.0 - 1.0));
        for (int c = 0; c < channels; ++c)
            s.m_Samples[static_cast<size_t>(i * channels + c)] = v;
    }
    return s;
}

// Returns false when the file can't be opened, the encoder refuses the channels or rate, or
// closing fails.
bool WriteOgg(const std::string& path, const PcmSignal& signal)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, signal.m_Channels, signal.m_Rate, 0.5f) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(out);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x7a7a0001);
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    // Flushing forces the three header packets out even though they don't fill a page, because
    // Vorbis audio has to begin on a new page.
    while (ogg_stream_flush(&os, &page)) {
        std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
    }
    const int frames = signal.Frames();
    int done = 0;
    bool eos = false;
    while (!eos) {
        // 10000 frames go in as 4096, 4096 and 1808. The fourth round has n = 0 and tells the
        // encoder that the signal is over; an empty signal gets there at once.
        const int n = std::min(4096, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, n);
            // The encoder wants one array per channel, so the interleaved samples are separated
            // here.
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < signal.m_Channels; ++c)
                    buffer[c][i] = signal.m_Samples[static_cast<size_t>((done + i) * signal.m_Channels + c)];
            vorbis_analysis_wrote(&vd, n);
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        // The encoder gives out blocks only when it has enough input, so one round may yield none
        // or several; all must be taken before more is written.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (!eos && ogg_stream_pageout(&os, &page)) {
                    std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
                    std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
                    // The outer loop ends on this flag alone, once the page marked as the stream's
                    // last has been written.
                    eos = ogg_page_eos(&page) != 0;
                }
            }
        }
    }
    // The info is cleared last because the encoder state still refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // Buffered data may reach the disk only now, so a failed close means an incomplete file.
    return std::fclose(out) == 0;
}

namespace {

// The casts to uint8_t keep bytes above 127 from being sign-extended. The bytes 44 AC 00 00 give
// 0xAC44, which is 44100. The caller makes sure the bytes exist.
uint32_t Le32(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

} // namespace

// Walks the chunks until it meets "data", skipping unknown ones. "fmt " has to come first, since
// without it the sample format is unknown and the result is false. On failure, out may already
// have been changed.
bool ReadWav(const std::string& path, PcmSignal& out)
{
    const std::string b = ReadFileBytes(path);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return false;
    int format = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        size_t size = Le32(b, at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= b.size()) {
            format = Le16(b, body);
            out.m_Channels = Le16(b, body + 2);
            out.m_Rate = static_cast<int>(Le32(b, body + 4));
            bits = Le16(b, body + 14);
            // 0xFFFE marks the extensible header, which keeps the real format 24 bytes into the
            // chunk.
            if (format == 0xFFFE && size >= 26)
                format = Le16(b, body + 24); // the sub-format's first word
        } else if (id == "data") {
            // A file still being written may say less (or more) than is there.
            size = std::min(size, b.size() - body);
            out.m_Samples.clear();
            if (format == 3 && bits == 32) {
                for (size_t i = 0; i + 4 <= size; i += 4) {
                    uint32_t u = Le32(b, body + i);
                    float f;
                    std::memcpy(&f, &u, 4);
                    out.m_Samples.push_back(f);
                }
            } else if (format == 1 && bits == 16) {
                // Dividing by 32768 maps -32768 to exactly -1, while 32767 stays just below 1. An
                // odd last byte is dropped.
                for (size_t i = 0; i + 2 <= size; i += 2)
                    out.m_Samples.push_back(static_cast<int16_t>(Le16(b, body + i)) / 32768.0f);
            } else {
                return false;
            }
            return out.m_Channels > 0;
        }
        // Chunks are padded to an even length, and the padding isn't counted in the size: after a
        // body of 5 bytes the next chunk starts 6 bytes on.
        at = body + size + (size & 1);
    }
    return false;
}

// Averages rather than adds, so equal channels keep their level; opposite ones cancel out.
std::vector<float> MixToMono(const PcmSignal& signal)
{
    std::vector<float> mono(static_cast<size_t>(signal.Frames()));
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0.0f;
        for (int c = 0; c < signal.m_Channels; ++c)
            sum += signal.m_Samples[i * static_cast<size_t>(signal.m_Channels) + static_cast<size_t>(c)];
        mono[i] = sum / static_cast<float>(signal.m_Channels);
    }
    return mono;
}

// A sine of amplitude 1 over whole periods gives about 0.707. An empty range gives 0 instead of
// dividing by zero.
double Rms(const std::vector<float>& mono, size_t begin, size_t end)
{
    end = std::min(end, mono.size());
    if (begin >= end)
        return 0.0;
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double>(mono[i]) * mono[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

double Peak(const std::vector<float>& mono, size_t begin, size_t end)
{
    end = std::min(end, mono.size());
    double peak = 0.0;
    for (size_t i = begin; i < end; ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(mono[i])));
    return peak;
}

// The Goertzel algorithm: a two-term recurrence that yields the strength of one frequency without
// a full transform. Scaled by 2 / N, a sine of amplitude 0.5 over whole periods reads about 0.5.
double ToneAmplitude(const std::vector<float>& mono, size_t begin, size_t end, double frequency, int rate)
{
    end = std::min(end, mono.size());
    if (begin >= end)
        return 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    const double k = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = begin; i < end; ++i) {
        const double s = mono[i] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    // Rounding can push a power near zero slightly below it, and the square root would then be
    // NaN.
    return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(end - begin);
}

// Lag 0 gives 1, and silence gives 0. Pairs running past the end are left out of the cross sum but
// not of the energy, so a signal of 1000 samples repeating every 100 gives about 0.9 at lag 100.
double Autocorrelation(const std::vector<float>& mono, size_t lag)
{
    double cross = 0.0, energy = 0.0;
    for (size_t i = 0; i < mono.size(); ++i) {
        energy += static_cast<double>(mono[i]) * mono[i];
        if (i + lag < mono.size())
            cross += static_cast<double>(mono[i]) * mono[i + lag];
    }
    return energy > 0.0 ? cross / energy : 0.0;
}

// Has to run before OpenAL Soft reads its settings. ALSOFT_DRIVERS is removed because it would
// override the driver named in the file.
void ConfigureOpenAL(const std::string& confPath, const std::string& driver, const std::string& waveFile,
                     const std::string& generalExtra)
{
    // generalExtra lands in the [general] section and must end with a newline, or the [wave]
    // heading would be joined to its last line.
    std::string text = "[general]\ndrivers = " + driver + "\n" + generalExtra;
    if (!waveFile.empty())
        text += "[wave]\nfile = " + waveFile + "\n";
    WriteFileBytes(confPath, text);
    ::setenv("ALSOFT_CONF", confPath.c_str(), 1);
    ::unsetenv("ALSOFT_DRIVERS");
}

} // namespace tarvo_test
