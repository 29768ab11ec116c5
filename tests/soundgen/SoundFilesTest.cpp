// The game's sound files as the build makes them: every file the game loads is there and
// decodes, in the format it needs; effects are loud and immediate, plops short, loops and songs
// join at their end without a click and carry no fades, the layers of a song share one length,
// and the generator makes the same bytes every time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include "support/TestSupport.h"

namespace {

enum class EKind { kEffect, kLoop, kSong };

struct SExpected {
    const char* m_Name;
    EKind m_Kind;
    int m_Channels;
};

// Every sound file the game loads by name.
const SExpected kFiles[] = {
    {"Start.ogg", EKind::kEffect, 1},
    {"WallBounce.ogg", EKind::kEffect, 1},
    {"LifeormTerminated.ogg", EKind::kEffect, 1},
    {"AttractorAbsorb.ogg", EKind::kEffect, 1},
    {"MoteAbsorb1.ogg", EKind::kEffect, 1},
    {"MoteAbsorb2.ogg", EKind::kEffect, 1},
    {"MoteAbsorb3.ogg", EKind::kEffect, 1},
    {"MoteAbsorb4.ogg", EKind::kEffect, 1},
    {"ConsumePart.ogg", EKind::kLoop, 1},
    {"ConsumedPart.ogg", EKind::kLoop, 1},
    {"ConsumeShort.ogg", EKind::kLoop, 1},
    {"music01.ogg", EKind::kSong, 2},
    {"music02.ogg", EKind::kSong, 2},
    {"music03.ogg", EKind::kSong, 2},
    {"music04.ogg", EKind::kSong, 2},
    {"music05.ogg", EKind::kSong, 2},
    {"music06.ogg", EKind::kSong, 2},
    {"music07.ogg", EKind::kSong, 2},
    {"music08.ogg", EKind::kSong, 2},
    {"music09.ogg", EKind::kSong, 2},
    {"music10_beat.ogg", EKind::kSong, 2},
    {"music10_base.ogg", EKind::kSong, 2},
    {"music10_tones.ogg", EKind::kSong, 2},
    {"music10_zonepulse.ogg", EKind::kSong, 2},
    {"music10_wavewash.ogg", EKind::kSong, 2},
    {"music10_static.ogg", EKind::kSong, 2},
    {"music11_layer1.ogg", EKind::kSong, 2},
    {"music11_layer2.ogg", EKind::kSong, 2},
};

constexpr int kRate = 44100;

void PrintTo(const SExpected& e, std::ostream* out) { *out << e.m_Name; }

std::vector<SExpected> LoopingFiles() {
    std::vector<SExpected> out;
    for (const SExpected& e : kFiles)
        if (e.m_Kind != EKind::kEffect)
            out.push_back(e);
    return out;
}

std::string TestName(const ::testing::TestParamInfo<SExpected>& param) {
    std::string name = param.param.m_Name;
    name = name.substr(0, name.find('.'));
    std::replace(name.begin(), name.end(), '_', 'X');
    return name;
}

struct SDecoded {
    bool m_Ok = false;
    int m_Channels = 0;
    long m_Rate = 0;
    std::vector<float> m_Samples; // interleaved, full scale 1
    int64_t Frames() const { return m_Channels ? static_cast<int64_t>(m_Samples.size()) / m_Channels : 0; }
    float At(int64_t frame, int channel) const { return m_Samples[static_cast<size_t>(frame * m_Channels + channel)]; }
};

SDecoded Decode(const std::string& path) {
    SDecoded out;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return out;
    vorbis_info* info = ov_info(&file, -1);
    out.m_Channels = info->channels;
    out.m_Rate = info->rate;
    std::vector<char> buffer(32768);
    int section = 0;
    out.m_Ok = true;
    for (;;) {
        long n = ov_read(&file, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section);
        if (n == 0)
            break;
        if (n < 0) {
            out.m_Ok = false;
            break;
        }
        for (long i = 0; i + 1 < n; i += 2) {
            auto v = static_cast<int16_t>(static_cast<uint8_t>(buffer[static_cast<size_t>(i)]) |
                                          (static_cast<uint8_t>(buffer[static_cast<size_t>(i + 1)]) << 8));
            out.m_Samples.push_back(static_cast<float>(v) / 32768.0f);
        }
    }
    ov_clear(&file);
    return out;
}

std::string SoundPath(const std::string& name) { return tarvo_test::GameDir() + "/Sounds/" + name; }

double Decibels(double x) { return 20.0 * std::log10(std::max(x, 1e-12)); }

float PeakOf(const SDecoded& d, int64_t from, int64_t to) {
    float peak = 0.0f;
    for (int64_t f = from; f < to; ++f)
        for (int c = 0; c < d.m_Channels; ++c)
            peak = std::max(peak, std::fabs(d.At(f, c)));
    return peak;
}

double RmsOf(const SDecoded& d, int64_t from, int64_t to) {
    double sum = 0.0;
    for (int64_t f = from; f < to; ++f)
        for (int c = 0; c < d.m_Channels; ++c)
            sum += static_cast<double>(d.At(f, c)) * d.At(f, c);
    return std::sqrt(sum / static_cast<double>((to - from) * d.m_Channels));
}

// The step from a loop's last frame to its first, against the steps the signal takes on
// either side of the seam (six milliseconds each way): a click is a step far larger than its
// neighbours. Lossy coding adds noise of the size of a smooth sound's own steps, so the seam may
// take up to twice the largest of them.
struct SSeam {
    float m_Jump = 0.0f;
    float m_Neighbours = 0.0f;
};

SSeam MeasureSeam(const SDecoded& d, int channel) {
    constexpr int64_t kAround = 256;
    int64_t n = d.Frames();
    SSeam seam;
    seam.m_Jump = std::fabs(d.At(0, channel) - d.At(n - 1, channel));
    for (int64_t i = 0; i + 1 < kAround; ++i)
        seam.m_Neighbours = std::max({seam.m_Neighbours, std::fabs(d.At(i + 1, channel) - d.At(i, channel)),
                                      std::fabs(d.At(n - 1 - i, channel) - d.At(n - 2 - i, channel))});
    return seam;
}

class SoundFileTest : public ::testing::TestWithParam<SExpected> {};

TEST_P(SoundFileTest, DecodesInTheFormatTheGameNeeds) {
    const SExpected& e = GetParam();
    SDecoded d = Decode(SoundPath(e.m_Name));
    ASSERT_TRUE(d.m_Ok) << SoundPath(e.m_Name) << " is missing or does not decode";
    EXPECT_EQ(d.m_Channels, e.m_Channels);
    EXPECT_EQ(d.m_Rate, kRate);
    EXPECT_GT(d.Frames(), kRate / 20);
}

TEST_P(SoundFileTest, MeetsWhatItsKindAsks) {
    const SExpected& e = GetParam();
    SDecoded d = Decode(SoundPath(e.m_Name));
    ASSERT_TRUE(d.m_Ok);
    double seconds = static_cast<double>(d.Frames()) / kRate;
    double peakDb = Decibels(PeakOf(d, 0, d.Frames()));
    switch (e.m_Kind) {
    case EKind::kEffect: {
        EXPECT_NEAR(peakDb, -1.0, 0.6);
        // Sounding at once: its first five milliseconds come within 20 dB of its peak.
        EXPECT_GT(Decibels(PeakOf(d, 0, kRate / 200)), peakDb - 20.0);
        // The absorption plops are played by the dozen: each must be over quickly.
        if (std::string(e.m_Name).rfind("MoteAbsorb", 0) == 0) {
            EXPECT_LE(seconds, 0.2);
        }
        break;
    }
    case EKind::kLoop:
        EXPECT_NEAR(peakDb, -1.0, 0.6);
        break;
    case EKind::kSong: {
        EXPECT_GE(seconds, 60.0);
        EXPECT_LE(seconds, 180.0);
        EXPECT_LT(peakDb, -0.5);
        // No fade of its own at either end: the first and the last second are not much quieter
        // than the song as a whole (the game does the fading).
        double whole = Decibels(RmsOf(d, 0, d.Frames()));
        EXPECT_GT(Decibels(RmsOf(d, 0, kRate)), whole - 15.0);
        EXPECT_GT(Decibels(RmsOf(d, d.Frames() - kRate, d.Frames())), whole - 15.0);
        break;
    }
    }
}

class LoopingFileTest : public ::testing::TestWithParam<SExpected> {};

TEST_P(LoopingFileTest, JoinsItsEndToItsStartWithoutAClick) {
    const SExpected& e = GetParam();
    SDecoded d = Decode(SoundPath(e.m_Name));
    ASSERT_TRUE(d.m_Ok);
    for (int c = 0; c < d.m_Channels; ++c) {
        SSeam seam = MeasureSeam(d, c);
        EXPECT_LE(seam.m_Jump, 2.0f * seam.m_Neighbours + 2.0f / 32768.0f)
            << "channel " << c << ": a step of " << seam.m_Jump << " at the seam, where the signal moves by at most "
            << seam.m_Neighbours;
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundFileTest, ::testing::ValuesIn(kFiles), TestName);
INSTANTIATE_TEST_SUITE_P(Sounds, LoopingFileTest, ::testing::ValuesIn(LoopingFiles()), TestName);

TEST(SoundFiles, LayersOfASongShareOneLength) {
    const std::vector<std::vector<std::string>> songs = {
        {"music10_beat.ogg", "music10_base.ogg", "music10_tones.ogg", "music10_zonepulse.ogg",
         "music10_wavewash.ogg", "music10_static.ogg"},
        {"music11_layer1.ogg", "music11_layer2.ogg"}};
    for (const auto& layers : songs) {
        SDecoded first = Decode(SoundPath(layers[0]));
        ASSERT_TRUE(first.m_Ok) << layers[0];
        for (const std::string& layer : layers) {
            SDecoded d = Decode(SoundPath(layer));
            ASSERT_TRUE(d.m_Ok) << layer;
            EXPECT_EQ(d.Frames(), first.Frames()) << layer << " against " << layers[0];
            // Each layer sounds on its own.
            EXPECT_GT(Decibels(RmsOf(d, 0, d.Frames())), -45.0) << layer;
        }
    }
}

TEST(SoundFiles, TheGeneratorMakesTheSameBytesEveryRun) {
    tarvo_test::CTempDir again;
    std::string command = std::string("'") + TARVO_SOUNDGEN_PATH + "' '" + again.Path() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const SExpected& e : kFiles) {
        std::string built = tarvo_test::ReadFileBytes(SoundPath(e.m_Name));
        std::string made = tarvo_test::ReadFileBytes(again / e.m_Name);
        EXPECT_FALSE(made.empty()) << e.m_Name;
        EXPECT_TRUE(built == made) << e.m_Name << " differs between two runs of the generator";
    }
}

} // namespace
