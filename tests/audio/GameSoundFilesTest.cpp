// The game folder's own sounds, as the build makes them: every file the song, effect and loop
// tables name is there, decodes with the game's reader in the expected shape, and every file
// that loops joins its end to its start without a click.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "audio/SoundBuffer.h"
#include "audio/SoundTables.h"
#include "core/File.h"
#include "support/TestSupport.h"

using namespace tarvo_test;

namespace {

struct Expected {
    std::wstring m_File;
    int m_Channels;
    bool m_Loops;
};

std::vector<Expected> TableFiles()
{
    std::vector<Expected> files;
    for (const SongRow& song : GameSongs())
        for (int i = 0; i < song.m_LayerCount; ++i)
            files.push_back({song.m_Layers[static_cast<size_t>(i)].m_File, 2, true});
    for (const wchar_t* effect : EffectSampleFiles())
        if (effect)
            files.push_back({effect, 1, false});
    for (const LoopRow& loop : {kConsumePartLoop, kConsumedPartLoop, kConsumeShortLoop})
        files.push_back({loop.m_File, 1, true});
    return files;
}

std::vector<float> Samples(const CSoundBuffer& sound)
{
    std::vector<float> out(sound.m_Data.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int16_t v;
        std::memcpy(&v, &sound.m_Data[2 * i], 2);
        out[i] = v / 32768.0f;
    }
    return out;
}

TEST(GameSoundFiles, EveryNamedFileDecodesAndEveryLoopJoinsWithoutAClick)
{
    const std::string sounds = GameDir() + "/Sounds";
    if (!PathExists(sounds))
        GTEST_SKIP() << "the game folder has no Sounds/ (the sound generator is not part of this build)";
    SetInstallDirectory(CWideString::FromUtf8(GameDir() + "/"));
    SetUserDirectory(CWideString::FromUtf8(GameDir() + "/no-user-directory/"));
    for (const Expected& e : TableFiles()) {
        SCOPED_TRACE(std::string(e.m_File.begin(), e.m_File.end()));
        CSoundBuffer sound;
        ASSERT_TRUE(DecodeWholeFile(sound, CWideString(L"Sounds/") + e.m_File.c_str()));
        EXPECT_EQ(sound.m_Channels, e.m_Channels);
        EXPECT_EQ(sound.m_Rate, 44100);
        if (!e.m_Loops)
            continue;
        // The step across the seam, per channel, against the largest step inside the file.
        const std::vector<float> s = Samples(sound);
        const size_t c = static_cast<size_t>(sound.m_Channels), frames = s.size() / c;
        ASSERT_GT(frames, 1000u);
        for (size_t ch = 0; ch < c; ++ch) {
            float largest = 0.0f;
            for (size_t i = 1; i < frames; ++i)
                largest = std::max(largest, std::fabs(s[i * c + ch] - s[(i - 1) * c + ch]));
            const float seam = std::fabs(s[ch] - s[(frames - 1) * c + ch]);
            EXPECT_LE(seam, std::max(0.6f * largest, 1e-3f)) << "channel " << ch;
        }
    }
}

} // namespace
