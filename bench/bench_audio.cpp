// The sound's cost per game frame (1/80 s): the sound system's update as the game drives it
// (music fades and stream refills, the loops, an effect now and then) and the OpenAL mix of
// that frame's 551 samples, rendered on the loopback device so that the mixer's work is
// measured on this thread. One streamed song; or the layered song, six voices decoded whole.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/OpenALBackend.h"
#include "audio/OpenALDevice.h"
#include "audio/SoundSystem.h"
#include "core/File.h"

namespace {

constexpr float kFrame = 1.0f / 80.0f;
constexpr int kRate = 44100;
constexpr int kFrameSamples = kRate / 80 + 1;

// Sound files for the benchmark in a folder of their own (the installation directory).
struct BenchSounds {
    BenchSounds()
    {
        char pattern[] = "/tmp/tarvo-bench-XXXXXX";
        m_Dir = mkdtemp(pattern);
        std::filesystem::create_directories(m_Dir + "/Sounds");
        SetInstallDirectory(CWideString::FromUtf8(m_Dir + "/"));
        const std::string s = m_Dir + "/Sounds/";
        using tarvo_test::MakeNoise;
        using tarvo_test::MakeTone;
        using tarvo_test::WriteOgg;
        WriteOgg(s + "music01.ogg", MakeNoise(2, kRate, 20.0, 0.2, 5));
        for (const char* layer : {"music10_beat", "music10_base", "music10_tones", "music10_zonepulse",
                                  "music10_wavewash", "music10_static"})
            WriteOgg(s + layer + ".ogg", MakeTone(2, kRate, 8.0, 220.0, 0.1));
        for (const char* loop : {"ConsumePart", "ConsumedPart", "ConsumeShort"})
            WriteOgg(s + loop + ".ogg", MakeTone(1, kRate, 2.0, 300.0, 0.3));
        for (const char* effect : {"WallBounce", "MoteAbsorb1", "MoteAbsorb2", "MoteAbsorb3", "MoteAbsorb4"})
            WriteOgg(s + effect + ".ogg", MakeTone(1, kRate, 0.2, 900.0, 0.8));
    }
    ~BenchSounds() { std::filesystem::remove_all(m_Dir); }
    std::string m_Dir;
};

// The back end on the loopback device instead of a device that plays.
class CLoopbackBackend : public COpenALBackend {
public:
    bool Open(int /*deviceIndex*/, bool streamMusic) override { return InitOpenALLoopback(kRate, streamMusic); }
};

// The sound system on the loopback device, playing a song at full gain.
struct LoopbackSound {
    explicit LoopbackSound(int song) : m_Sound(m_Backend)
    {
        if (!m_Sound.Init() || m_Sound.LoadPostSplashSounds() != 0)
            std::abort();
        m_Sound.SelectSong(song, 0.0f);
        for (int i = 0; i < 400; ++i)
            Frame(i);
    }
    ~LoopbackSound() { m_Sound.Shutdown(); }

    // One game frame of sound, then its mix.
    void Frame(int64_t n)
    {
        m_Sound.UpdateMusic(kFrame, 1.0f);
        for (int layer = 0; layer < m_Sound.GetLayerCount(); ++layer)
            m_Sound.SetLayerGain(layer, 0.8f, kFrame);
        m_Sound.UpdateConsumePart(0.5f, 1.0f, kFrame, false);
        m_Sound.UpdateConsumedPart(0.2f, 1.0f, kFrame, false);
        if (n % 8 == 0)
            m_Sound.PlayEffect(n % 16 == 0 ? 1 : 8, 0.3f, 1.0f);
        RenderLoopback(m_Mix.data(), kFrameSamples);
    }

    CLoopbackBackend m_Backend;
    SoundSystem m_Sound;
    std::vector<float> m_Mix = std::vector<float>(2 * kFrameSamples);
};

void BM_SoundFrame(benchmark::State& state)
{
    static BenchSounds sounds;
    LoopbackSound sound(static_cast<int>(state.range(0)));
    int64_t n = 0;
    for (auto _ : state)
        sound.Frame(n++);
    benchmark::DoNotOptimize(sound.m_Mix.data());
    // The level of the last frame's mix: proof that something played.
    double sum = 0.0;
    for (float v : sound.m_Mix)
        sum += static_cast<double>(v) * v;
    state.counters["mix_rms"] = std::sqrt(sum / static_cast<double>(sound.m_Mix.size()));
}
BENCHMARK(BM_SoundFrame)->Arg(1)->Arg(10)->ArgName("song")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
