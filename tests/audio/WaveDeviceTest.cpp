// What comes out: OpenAL Soft's wave-file device writes the mix to a file in real time, and the
// tests measure it.
#include <AL/al.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "audio/OpenALBackend.h"
#include "audio/OpenALDevice.h"
#include "audio/OpenALState.h"
#include "audio/SoundSystem.h"

using namespace tarvo_test;

namespace {

constexpr int kRate = 44100;
constexpr size_t kWindow = 2048; // about 46 ms

class WaveDeviceTest : public CDeviceTest {
protected:
    void StartSound(std::span<const SongRow> songs = GameSongs())
    {
        m_Sound = std::make_unique<SoundSystem>(m_Backend, songs);
        ASSERT_TRUE(m_Sound->Init());
        ASSERT_EQ(m_Sound->LoadPostSplashSounds(), 0);
    }
    // The music updated until done holds, every layer asked for at full gain (as the game's
    // sound update asks for layer 0 of an ordinary song). Time is the device's own: what the
    // music is told has passed is what the device has mixed, so a busy machine whose mixer
    // falls behind the wall clock measures the same fades and bursts.
    void Run(const std::function<bool()>& done, double limit = 10.0)
    {
        int64_t last = m_Backend.GetDeviceFrame();
        ASSERT_GE(last, 0) << "the wave device has no clock";
        auto step = [this, &last](float) {
            const int64_t now = m_Backend.GetDeviceFrame();
            m_Sound->UpdateMusic(static_cast<float>(now - last) / static_cast<float>(kRate), 1.0f);
            last = now;
            for (int i = 0; i < m_Sound->GetLayerCount(); ++i)
                m_Sound->SetLayerGain(i, 1.0f, 10.0f);
        };
        ASSERT_TRUE(RunInRealTime(step, done, limit));
    }
    // Until the device has mixed this many more seconds (the limit only guards against a hang).
    void RunFor(double seconds)
    {
        const int64_t until = m_Backend.GetDeviceFrame() + static_cast<int64_t>(seconds * kRate);
        Run([this, until] { return m_Backend.GetDeviceFrame() >= until; }, 10.0 * seconds + 10.0);
    }
    bool Settled()
    {
        CMusic* current = m_Sound->GetSong(m_Sound->GetCurrentSong());
        return m_Sound->GetPreviousSong() == 0 && m_Sound->GetStartCountdown() == 0 && current &&
               current->IsPlaying() && current->GetGain() >= 1.0f;
    }
    // Closes the device (which completes the file) and reads what it wrote, mixed to mono, up
    // to the moment the test ended: what the device mixes while the sounds are deleted is
    // silence of no interest (and longer on a busy machine).
    std::vector<float> Output()
    {
        const int64_t end = m_Backend.GetDeviceFrame();
        m_Sound->Shutdown();
        PcmSignal wave;
        EXPECT_TRUE(ReadWav(Wave(), wave));
        EXPECT_EQ(wave.m_Rate, kRate);
        std::vector<float> mono = MixToMono(wave);
        if (end > 0 && static_cast<size_t>(end) < mono.size())
            mono.resize(static_cast<size_t>(end));
        return mono;
    }

    COpenALBackend m_Backend;
    std::unique_ptr<SoundSystem> m_Sound;
};

class EffectOutputTest : public WaveDeviceTest, public ::testing::WithParamInterface<float> {};

TEST_P(EffectOutputTest, AnEffectSoundsAtItsGain)
{
    TARVO_USE_DEVICE("wave");
    const float effectsGain = GetParam();
    ASSERT_TRUE(WriteOgg(SoundPath("LifeormTerminated.ogg"), MakeTone(1, kRate, 0.3, 500.0, 0.9)));
    StartSound();
    m_Sound->SetEffectsGain(effectsGain);
    RunFor(0.1);
    m_Sound->PlayEffect(2, 1.0f, 1.0f);
    const ALuint source = GetOpenAL().m_EffectSources[0];
    WaitFor([&] {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state != AL_PLAYING;
    }, 5.0);
    RunFor(0.4);
    const std::vector<float> out = Output();
    ASSERT_GT(out.size(), static_cast<size_t>(0.45 * kRate));
    double loudest = 0.0, tone = 0.0;
    for (size_t at = 0; at + kWindow <= out.size(); at += kWindow) {
        loudest = std::max(loudest, Rms(out, at, at + kWindow));
        tone = std::max(tone, ToneAmplitude(out, at, at + kWindow, 500.0, kRate));
    }
    if (effectsGain > 0.0f) {
        EXPECT_GT(loudest, 0.2);
        EXPECT_GT(tone, 0.3);
    } else {
        EXPECT_LT(Peak(out, 0, out.size()), 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(Gains, EffectOutputTest, ::testing::Values(1.0f, 0.0f));

// Two test songs, a pure tone each, with quick fades.
const std::array<SongRow, 3> kToneSongs = {{
    {nullptr, 0.0f, false, 0, {}},
    {L"Low", 1.0f, false, 1, {{{L"low.ogg", 1.0f}}}},
    {L"High", 1.0f, false, 1, {{{L"high.ogg", 1.0f}}}},
}};

TEST_F(WaveDeviceTest, ACrossFadeLetsTheOldSongFallBeforeTheNewOneRises)
{
    TARVO_USE_DEVICE("wave");
    ASSERT_TRUE(WriteOgg(SoundPath("low.ogg"), MakeTone(2, kRate, 1.0, 440.0, 0.5)));
    ASSERT_TRUE(WriteOgg(SoundPath("high.ogg"), MakeTone(2, kRate, 1.0, 660.0, 0.5)));
    StartSound(kToneSongs);
    m_Sound->SelectSong(1, 0.0f);
    Run([this] { return Settled(); });
    RunFor(0.3);
    m_Sound->SelectSong(2, 0.0f);
    Run([this] { return Settled(); });
    RunFor(0.3);
    const std::vector<float> out = Output();

    std::vector<double> low, high;
    for (size_t at = 0; at + kWindow <= out.size(); at += kWindow) {
        low.push_back(ToneAmplitude(out, at, at + kWindow, 440.0, kRate));
        high.push_back(ToneAmplitude(out, at, at + kWindow, 660.0, kRate));
    }
    ASSERT_GT(low.size(), 20u);
    const size_t lowPeak = static_cast<size_t>(std::max_element(low.begin(), low.end()) - low.begin());
    const double lowMax = low[lowPeak];
    const double highMax = *std::max_element(high.begin(), high.end());
    ASSERT_GT(lowMax, 0.1);
    ASSERT_GT(highMax, 0.1);
    // The end: only the new song, at full gain.
    EXPECT_GT(high.back(), 0.8 * highMax);
    EXPECT_LT(low.back(), 0.05 * lowMax);
    // The old song falls steadily from its peak; the new one rises only once the old one is
    // out, and then steadily.
    size_t lowGone = lowPeak;
    while (lowGone < low.size() && low[lowGone] > 0.02 * lowMax)
        ++lowGone;
    ASSERT_LT(lowGone, low.size());
    size_t fadeStart = lowPeak;
    for (size_t i = lowPeak; i < lowGone; ++i) {
        if (low[i] > 0.95 * lowMax)
            fadeStart = i;
        EXPECT_LE(low[i + 1], low[i] + 0.03 * lowMax) << "window " << i;
    }
    for (size_t i = 0; i < lowGone; ++i)
        EXPECT_LT(high[i], 0.1 * highMax) << "window " << i;
    for (size_t i = lowGone; i + 1 < high.size() && high[i] < 0.95 * highMax; ++i)
        EXPECT_GE(high[i + 1], high[i] - 0.03 * highMax) << "window " << i;
    // A fade rate of 1 falls in 1 / 1.5 s.
    const double fadeSeconds = static_cast<double>((lowGone - fadeStart) * kWindow) / kRate;
    EXPECT_NEAR(fadeSeconds, 1.0 / 1.5, 0.2);
}

// Songs whose layers are tone bursts of their own pitch, all starting at the same moment of
// their files: one song streamed, one decoded whole.
constexpr double kLayerFile = 0.5;    // seconds; the files loop
constexpr double kBurstStart = 0.1;
constexpr double kBurstLength = 0.25;
const double kLayerPitches[] = {500.0, 800.0, 1100.0, 1400.0, 1700.0, 2000.0};

const std::array<SongRow, 3> kLayerSongs = {{
    {nullptr, 0.0f, false, 0, {}},
    {L"Streamed", 1.0f, false, 2, {{{L"layer0.ogg", 1.0f}, {L"layer1.ogg", 1.0f}}}},
    {L"Whole",
     1.0f,
     true,
     6,
     {{{L"layer0.ogg", 1.0f},
       {L"layer1.ogg", 1.0f},
       {L"layer2.ogg", 1.0f},
       {L"layer3.ogg", 1.0f},
       {L"layer4.ogg", 1.0f},
       {L"layer5.ogg", 1.0f}}}},
}};

PcmSignal Burst(double pitch)
{
    PcmSignal s = MakeTone(2, kRate, kLayerFile, pitch, 0.12);
    const int begin = static_cast<int>(kBurstStart * kRate), end = static_cast<int>((kBurstStart + kBurstLength) * kRate);
    for (int i = 0; i < s.Frames(); ++i)
        if (i < begin || i >= end)
            s.m_Samples[static_cast<size_t>(2 * i)] = s.m_Samples[static_cast<size_t>(2 * i + 1)] = 0.0f;
    return s;
}

// Where each burst of one pitch begins: the first short window past half of that burst's own
// level (a burst during the fade-in is quieter than the others).
std::vector<size_t> Onsets(const std::vector<float>& out, double pitch)
{
    constexpr size_t kShort = 512, kHop = 32;
    std::vector<double> level;
    for (size_t at = 0; at + kShort <= out.size(); at += kHop)
        level.push_back(ToneAmplitude(out, at, at + kShort, pitch, kRate));
    const double top = *std::max_element(level.begin(), level.end());
    const size_t burstHops = static_cast<size_t>(kBurstLength * kRate) / kHop;
    std::vector<size_t> onsets;
    for (size_t i = 0; i < level.size(); ++i) {
        if (level[i] < 0.1 * top)
            continue;
        const size_t end = std::min(level.size(), i + burstHops);
        const double own = *std::max_element(level.begin() + static_cast<long>(i), level.begin() + static_cast<long>(end));
        size_t onset = i;
        while (level[onset] < 0.5 * own)
            ++onset;
        onsets.push_back(onset * kHop);
        i = end;
        while (i < level.size() && level[i] >= 0.1 * top)
            ++i;
    }
    return onsets;
}

class LayerOutputTest : public WaveDeviceTest, public ::testing::WithParamInterface<int> {};

TEST_P(LayerOutputTest, LayersThatStartTogetherStayTogether)
{
    TARVO_USE_DEVICE("wave");
    const int song = GetParam();
    const int layers = kLayerSongs[static_cast<size_t>(song)].m_LayerCount;
    for (int i = 0; i < layers; ++i)
        ASSERT_TRUE(WriteOgg(SoundPath("layer" + std::to_string(i) + ".ogg"), Burst(kLayerPitches[i])));
    StartSound(kLayerSongs);
    m_Sound->SelectSong(song, 0.0f);
    Run([this] { return Settled(); });
    // Bursts are compared from here on, at full gain.
    const int64_t settled = m_Backend.GetDeviceFrame();
    ASSERT_GT(settled, 0);
    // Long enough on each side of the pause for at least two whole bursts (two a second) past
    // the margins left out around it, whatever the bursts' phase.
    RunFor(1.6);
    const int64_t pausedAt = m_Backend.GetDeviceFrame();
    m_Sound->SetMusicPaused(true);
    const int64_t pauseEnd = pausedAt + kRate * 3 / 10;
    WaitFor([&] { return m_Backend.GetDeviceFrame() >= pauseEnd; }, 10.0);
    m_Sound->SetMusicPaused(false);
    const int64_t resumedAt = m_Backend.GetDeviceFrame();
    RunFor(1.6);
    const std::vector<float> out = Output();

    // The first layer's bursts, less those cut by the pause (and the ones around it), are the
    // reference; every other layer's burst is the one nearest to each of them, so that a burst
    // at the edge of the left-out span counts for all layers or for none.
    std::vector<size_t> reference;
    for (size_t at : Onsets(out, kLayerPitches[0])) {
        const auto frame = static_cast<int64_t>(at);
        if (frame > settled && (frame < pausedAt - kRate / 4 || frame > resumedAt + kRate * 3 / 10))
            reference.push_back(at);
    }
    ASSERT_GE(reference.size(), 4u);
    for (int i = 1; i < layers; ++i) {
        SCOPED_TRACE(i);
        const std::vector<size_t> all = Onsets(out, kLayerPitches[i]);
        ASSERT_FALSE(all.empty());
        const auto apart = [&](size_t k) {
            long best = 0;
            for (size_t at : all) {
                const long d = static_cast<long>(at) - static_cast<long>(reference[k]);
                if (at == all.front() || std::labs(d) < std::labs(best))
                    best = d;
            }
            return best;
        };
        // Together: well within one mixer update (1024 frames), which is what a start in
        // separate calls can cost; the detector itself reads each pitch's onset a little
        // differently. Staying together: the same distance at every burst, give or take what a
        // loaded machine's mixer thread can slip in between the sources of one pause or resume
        // (seen: 96 frames), still far below what separate calls cost.
        EXPECT_LE(std::labs(apart(0)), 256);
        for (size_t k = 1; k < reference.size(); ++k)
            EXPECT_LE(std::labs(apart(k) - apart(0)), 256) << "burst " << k << " at frame " << reference[k];
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, LayerOutputTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param == 1 ? "Streamed" : "DecodedWhole"; });

} // namespace
