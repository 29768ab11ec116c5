// The game's sound files as the build makes them, read with the game's own decoder: effects
// are loud and sound at once, plops are short, loops and songs join their end to their start
// without a click and carry no fades, songs last one to three minutes, the layers of a song
// share one length, and the generator makes the same bytes every time.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/SoundBuffer.h"
#include "audio/SoundTables.h"
#include "core/File.h"
#include "support/TestSupport.h"

namespace {

enum class EKind { kEffect, kLoop, kSong };

struct SFile {
    std::string m_Name;
    EKind m_Kind;
};

void PrintTo(const SFile& f, std::ostream* out) { *out << f.m_Name; }

std::string Narrow(const wchar_t* name) { return CWideString(name).ToUtf8(); }

// Every file the game's sound tables name, with what it is used for.
std::vector<SFile> GameFiles()
{
    std::vector<SFile> files;
    for (const wchar_t* effect : EffectSampleFiles())
        if (effect)
            files.push_back({Narrow(effect), EKind::kEffect});
    for (const LoopRow& loop : {kConsumePartLoop, kConsumedPartLoop, kConsumeShortLoop})
        files.push_back({Narrow(loop.m_File), EKind::kLoop});
    for (const SongRow& song : GameSongs())
        for (int i = 0; i < song.m_LayerCount; ++i)
            files.push_back({Narrow(song.m_Layers[static_cast<size_t>(i)].m_File), EKind::kSong});
    return files;
}

std::vector<SFile> LoopingFiles()
{
    std::vector<SFile> out;
    for (const SFile& f : GameFiles())
        if (f.m_Kind != EKind::kEffect)
            out.push_back(f);
    return out;
}

std::string TestName(const ::testing::TestParamInfo<SFile>& param)
{
    std::string name = param.param.m_Name.substr(0, param.param.m_Name.find('.'));
    std::replace(name.begin(), name.end(), '_', 'X');
    return name;
}

constexpr int kRate = 44100;

struct SDecoded {
    int m_Channels = 0;
    std::vector<float> m_Samples; // interleaved, full scale 1
    int64_t Frames() const { return m_Channels ? static_cast<int64_t>(m_Samples.size()) / m_Channels : 0; }
    float At(int64_t frame, int channel) const { return m_Samples[static_cast<size_t>(frame * m_Channels + channel)]; }
};

// Decodes with the game's reader, from the game folder.
bool Decode(const std::string& name, SDecoded& out)
{
    SetInstallDirectory(CWideString::FromUtf8(tarvo_test::GameDir() + "/"));
    SetUserDirectory(CWideString::FromUtf8(tarvo_test::GameDir() + "/no-user-directory/"));
    CSoundBuffer sound;
    if (!DecodeWholeFile(sound, CWideString::FromUtf8("Sounds/" + name)) || sound.m_Rate != kRate)
        return false;
    out.m_Channels = sound.m_Channels;
    out.m_Samples.resize(sound.m_Data.size() / 2);
    for (size_t i = 0; i < out.m_Samples.size(); ++i) {
        int16_t v;
        std::memcpy(&v, &sound.m_Data[2 * i], 2);
        out.m_Samples[i] = static_cast<float>(v) / 32768.0f;
    }
    return out.Frames() > 0;
}

double Decibels(double x) { return 20.0 * std::log10(std::max(x, 1e-12)); }

float PeakOf(const SDecoded& d, int64_t from, int64_t to)
{
    float peak = 0.0f;
    for (int64_t f = from; f < to; ++f)
        for (int c = 0; c < d.m_Channels; ++c)
            peak = std::max(peak, std::fabs(d.At(f, c)));
    return peak;
}

double RmsOf(const SDecoded& d, int64_t from, int64_t to)
{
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

SSeam MeasureSeam(const SDecoded& d, int channel)
{
    constexpr int64_t kAround = 256;
    int64_t n = d.Frames();
    SSeam seam;
    seam.m_Jump = std::fabs(d.At(0, channel) - d.At(n - 1, channel));
    for (int64_t i = 0; i + 1 < kAround; ++i)
        seam.m_Neighbours = std::max({seam.m_Neighbours, std::fabs(d.At(i + 1, channel) - d.At(i, channel)),
                                      std::fabs(d.At(n - 1 - i, channel) - d.At(n - 2 - i, channel))});
    return seam;
}

class SoundFileTest : public ::testing::TestWithParam<SFile> {};

TEST_P(SoundFileTest, MeetsWhatItsUseAsks)
{
    const SFile& f = GetParam();
    SDecoded d;
    ASSERT_TRUE(Decode(f.m_Name, d)) << f.m_Name << " is missing or does not decode at 44.1 kHz";
    double seconds = static_cast<double>(d.Frames()) / kRate;
    double peakDb = Decibels(PeakOf(d, 0, d.Frames()));
    switch (f.m_Kind) {
    case EKind::kEffect:
        EXPECT_NEAR(peakDb, -1.0, 0.6);
        // Sounding at once: its first five milliseconds come within 20 dB of its peak.
        EXPECT_GT(Decibels(PeakOf(d, 0, kRate / 200)), peakDb - 20.0);
        // The absorption plops are played by the dozen: each must be over quickly.
        if (f.m_Name.rfind("MoteAbsorb", 0) == 0) {
            EXPECT_LE(seconds, 0.2);
        }
        break;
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

class LoopingFileTest : public ::testing::TestWithParam<SFile> {};

TEST_P(LoopingFileTest, JoinsItsEndToItsStartWithoutAClick)
{
    const SFile& f = GetParam();
    SDecoded d;
    ASSERT_TRUE(Decode(f.m_Name, d)) << f.m_Name;
    for (int c = 0; c < d.m_Channels; ++c) {
        SSeam seam = MeasureSeam(d, c);
        EXPECT_LE(seam.m_Jump, 2.0f * seam.m_Neighbours + 2.0f / 32768.0f)
            << "channel " << c << ": a step of " << seam.m_Jump << " at the seam, where the signal moves by at most "
            << seam.m_Neighbours;
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundFileTest, ::testing::ValuesIn(GameFiles()), TestName);
INSTANTIATE_TEST_SUITE_P(Sounds, LoopingFileTest, ::testing::ValuesIn(LoopingFiles()), TestName);

TEST(SoundFiles, LayersOfASongShareOneLength)
{
    for (const SongRow& song : GameSongs()) {
        if (song.m_LayerCount < 2)
            continue;
        std::string first = Narrow(song.m_Layers[0].m_File);
        SDecoded base;
        ASSERT_TRUE(Decode(first, base)) << first;
        for (int i = 1; i < song.m_LayerCount; ++i) {
            std::string layer = Narrow(song.m_Layers[static_cast<size_t>(i)].m_File);
            SDecoded d;
            ASSERT_TRUE(Decode(layer, d)) << layer;
            EXPECT_EQ(d.Frames(), base.Frames()) << layer << " against " << first;
            // Each layer sounds on its own.
            EXPECT_GT(Decibels(RmsOf(d, 0, d.Frames())), -45.0) << layer;
        }
    }
}

TEST(SoundFiles, TheGeneratorMakesTheSameBytesEveryRun)
{
    tarvo_test::CTempDir again;
    std::string command = std::string("'") + TARVO_SOUNDGEN_PATH + "' '" + again.Path() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const SFile& f : GameFiles()) {
        std::string built = tarvo_test::ReadFileBytes(tarvo_test::GameDir() + "/Sounds/" + f.m_Name);
        std::string made = tarvo_test::ReadFileBytes(again / f.m_Name);
        EXPECT_FALSE(made.empty()) << f.m_Name;
        EXPECT_TRUE(built == made) << f.m_Name << " differs between two runs of the generator";
    }
}

} // namespace
