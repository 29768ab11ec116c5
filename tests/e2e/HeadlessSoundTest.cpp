// A level played by the headless runner with the real sound system: on OpenAL Soft's wave-file
// device the music, the wall bounces and the absorb sounds are measured in what it wrote; with
// no sound device at all the run goes on silently.
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "../audio/AudioTestSupport.h"
#include "HeadlessSupport.h"
#include "audio/SoundBuffer.h"
#include "core/File.h"
#include "support/TestSupport.h"

using namespace tarvo_test;

namespace {

constexpr int kRate = 44100;
constexpr double kFrameSeconds = 0.0125;

// When the build has made no sounds of its own, the test makes some, each a tone of its own
// pitch, in the user's folder: the songs a low pad, the bounce a high ping, the absorbs a mid
// plop. Either way the effects are found in the output by their strongest pitch.
constexpr double kMusicPitch = 150.0;
constexpr double kBouncePitch = 2000.0, kBounceSeconds = 0.15;
constexpr double kAbsorbPitch = 700.0, kAbsorbSeconds = 0.08;

// An effect file as the game decodes it: its strongest pitch near its start and its length.
struct EffectShape {
    double m_Pitch = 0.0;
    double m_Seconds = 0.0;
};

EffectShape MeasureEffect(const std::string& home, const wchar_t* file)
{
    SetInstallDirectory(CWideString::FromUtf8(GameDir() + "/"));
    SetUserDirectory(CWideString::FromUtf8(home + "/.Tarvo/"));
    CSoundBuffer sound;
    EffectShape shape;
    if (!DecodeWholeFile(sound, CWideString(L"Sounds/") + file) || sound.m_Channels != 1)
        return shape;
    std::vector<float> mono(sound.m_Data.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) {
        int16_t v;
        std::memcpy(&v, &sound.m_Data[2 * i], 2);
        mono[i] = v / 32768.0f;
    }
    shape.m_Seconds = static_cast<double>(mono.size()) / sound.m_Rate;
    const size_t window = std::min(mono.size(), static_cast<size_t>(0.05 * sound.m_Rate));
    double best = 0.0;
    for (double f = 80.0; f < 8000.0; f *= 1.01) {
        const double a = ToneAmplitude(mono, 0, window, f, sound.m_Rate);
        if (a > best) {
            best = a;
            shape.m_Pitch = f;
        }
    }
    return shape;
}

PcmSignal Ping(double pitch, double seconds)
{
    PcmSignal s = MakeTone(1, kRate, seconds, pitch, 0.9);
    const int n = s.Frames();
    for (int i = 0; i < n; ++i)
        s.m_Samples[static_cast<size_t>(i)] *= static_cast<float>(1.0 - static_cast<double>(i) / n); // decays
    return s;
}

void WriteTestSounds(const std::string& home)
{
    const std::string dir = home + "/.Tarvo/Sounds/";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    ASSERT_TRUE(WriteOgg(dir + "WallBounce.ogg", Ping(kBouncePitch, kBounceSeconds)));
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(WriteOgg(dir + "MoteAbsorb" + std::to_string(i) + ".ogg", Ping(kAbsorbPitch, kAbsorbSeconds)));
    const PcmSignal pad = MakeTone(2, kRate, 4.0, kMusicPitch, 0.4);
    for (int i = 1; i <= 9; ++i)
        ASSERT_TRUE(WriteOgg(dir + "music0" + std::to_string(i) + ".ogg", pad));
}

struct TracedEffect {
    int m_Type = 0;
    int m_Sample = 0;
    double m_Gain = 0.0;
    double m_Pitch = 1.0;
    int m_Result = 0;
    long long m_Frame = 0;
};

std::vector<TracedEffect> ReadTrace(const std::string& path)
{
    std::vector<TracedEffect> effects;
    std::ifstream in(path);
    std::string word;
    TracedEffect e;
    while (in >> word >> e.m_Type >> e.m_Sample >> e.m_Gain >> e.m_Pitch >> e.m_Result >> e.m_Frame)
        effects.push_back(e);
    return effects;
}

// Whether a traced effect shows in the output: its tone, at the pitch it was played with, is
// much stronger just after it started than just before.
bool Heard(const std::vector<float>& out, const TracedEffect& e, double basePitch, double seconds)
{
    const double frequency = basePitch * e.m_Pitch;
    const auto start = static_cast<size_t>(e.m_Frame);
    const auto length = static_cast<size_t>(seconds / e.m_Pitch * kRate) + 2048; // and a mixer update or two
    const size_t before = start > length ? start - length : 0;
    const double after = ToneAmplitude(out, start, start + length, frequency, kRate);
    const double ahead = ToneAmplitude(out, before, start, frequency, kRate);
    return after > 0.002 && after > 4.0 * ahead;
}

class HeadlessSoundTest : public ::testing::Test {
protected:
    CTempHome m_Home;
    CTempDir m_Files;
};

TEST_F(HeadlessSoundTest, ALevelPlayedWithSoundWritesItsMusicBouncesAndAbsorbs)
{
    const bool ownSounds = PathExists(GameDir() + "/Sounds/WallBounce.ogg");
    if (!ownSounds)
        WriteTestSounds(m_Home.Home());
    const EffectShape bounce = MeasureEffect(m_Home.Home(), L"WallBounce.ogg");
    const EffectShape absorb = MeasureEffect(m_Home.Home(), L"MoteAbsorb1.ogg");
    ASSERT_GT(bounce.m_Pitch, 0.0);
    ASSERT_GT(absorb.m_Pitch, 0.0);
    const std::string wave = m_Files / "level.wav", trace = m_Files / "trace.txt";
    ConfigureOpenAL(m_Files / "alsoft.conf", "wave", wave);
    // First the music alone (the effects at gain 0), then the effects alone while the player
    // shoots its way down into the wall, eating its own shots.
    const std::string script = "ss_EffectsGain 0\n"
                               "changeLevel intro 2\n"
                               "@until control 2000\n"
                               "@seconds 6\n"
                               "@print\n"
                               "ss_MusicGain 0\n"
                               "ss_EffectsGain 1\n"
                               "@steer 0 -3000 500\n"
                               "@seconds 6\n"
                               "@print\n";
    const HeadlessResult result = RunHeadless(m_Home.Home(), script, false, {"--sound", "--sound-trace", trace});
    ::unsetenv("ALSOFT_CONF");
    ASSERT_EQ(result.m_Status, 0) << result.m_Out;
    const std::vector<StateLine> states = result.States();
    ASSERT_EQ(states.size(), 2u) << result.m_Out;
    ASSERT_TRUE(PathExists(wave));
    PcmSignal signal;
    ASSERT_TRUE(ReadWav(wave, signal));
    ASSERT_EQ(signal.m_Rate, kRate);
    const std::vector<float> out = MixToMono(signal);

    // The music: the last two seconds before the effects took over (frames are paced to the
    // wall clock, so that frame came no earlier than its time).
    const double musicEnd = Number(states[0], "frame") * kFrameSeconds - 0.2;
    ASSERT_GT(musicEnd, 3.0);
    const auto from = static_cast<size_t>((musicEnd - 2.0) * kRate), to = static_cast<size_t>(musicEnd * kRate);
    ASSERT_LT(to, out.size());
    EXPECT_GT(Rms(out, from, to), 0.01);
    if (!ownSounds) {
        EXPECT_GT(ToneAmplitude(out, from, to, kMusicPitch, kRate), 0.05);
    }

    int bounces = 0, bouncesHeard = 0, absorbs = 0, absorbsHeard = 0;
    for (const TracedEffect& e : ReadTrace(trace)) {
        if (e.m_Gain < 0.02 || e.m_Result != 0 || e.m_Frame < 0 || static_cast<size_t>(e.m_Frame) >= out.size())
            continue;
        if (e.m_Type == 1) {
            ++bounces;
            bouncesHeard += Heard(out, e, bounce.m_Pitch, bounce.m_Seconds);
        } else if (e.m_Type == 8) {
            ++absorbs;
            absorbsHeard += Heard(out, e, absorb.m_Pitch, absorb.m_Seconds);
        }
    }
    ASSERT_GT(bounces, 0);
    ASSERT_GT(absorbs, 0);
    EXPECT_EQ(bouncesHeard, bounces);
    EXPECT_GE(2 * absorbsHeard, absorbs) << absorbsHeard << " of " << absorbs << " absorb sounds found";
}

TEST_F(HeadlessSoundTest, WithNoSoundDeviceTheLevelPlaysSilentlyAndTheLogSaysSoOnce)
{
    ::unsetenv("ALSOFT_CONF");
    ::unsetenv("ALSOFT_DRIVERS");
    const HeadlessResult result =
        RunHeadless(m_Home.Home(), "changeLevel intro 2\n@until control 2000\n@seconds 1\n@print\n", false, {"--sound"});
    ASSERT_EQ(result.m_Status, 0);
    ASSERT_EQ(result.States().size(), 1u);
    const std::string log = ReadFileBytes(m_Home.UserDir() + "Tarvo.log");
    if (log.find("Opened device") != std::string::npos)
        GTEST_SKIP() << "this machine has a sound device";
    const std::string line = "Failed to initialize OpenAL";
    ASSERT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line), log.rfind(line));
}

} // namespace
