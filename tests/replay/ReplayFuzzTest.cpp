// Damaged replay files, many of them: whatever a file holds, reading it never crashes, and a
// file that reads is whole (its frames decode to the end, and it writes and reads again).
// The checksum of each damaged file is made right again, so that the damage reaches the reader
// of the contents instead of stopping at the checksum.

#include "ReplayTestData.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>

using namespace replay_test;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSeed = 16016;

void ExpectWholeOrRefused(const Bytes& file, const std::string& what)
{
    ReplayData data;
    std::string message;
    const EReplayRead result = DecodeReplay(file.data(), file.size(), TestBuild(), data, message);
    if (result != EReplayRead::kOk) {
        ASSERT_FALSE(message.empty()) << what;
        return;
    }
    ASSERT_EQ(DecodeAll(data).size(), data.m_FrameCount) << what;
    // What was read writes and reads again to the same (a number may have come in a longer
    // spelling than ours: the bytes need not be the same).
    const Bytes again = EncodeReplay(data);
    ReplayData reread;
    ASSERT_EQ(DecodeReplay(again.data(), again.size(), TestBuild(), reread, message), EReplayRead::kOk) << what;
    ASSERT_EQ(EncodeReplay(reread), again) << what;
}

TEST(ReplayFuzz, DamagedContentsAreRefusedOrReadWhole)
{
    std::printf("replay fuzz seed %u\n", kSeed);
    std::mt19937 random(kSeed);
    const Bytes good = EncodeReplay(RichReplay());
    for (int round = 0; round < 4000; ++round) {
        Bytes file = good;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int c = 0; c < changes; ++c) {
            // Past the magic and the version, which have their own refusals.
            const size_t at = 10 + random() % (file.size() - 14);
            switch (random() % 4) {
            case 0: file[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
            case 1: file[at] = static_cast<uint8_t>(random()); break;
            case 2: file[at] = random() % 2 ? 0xff : 0x00; break;
            case 3:
                file.erase(file.begin() + static_cast<std::ptrdiff_t>(at),
                           file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size() - 4, at + random() % 16)));
                break;
            }
        }
        SealReplay(file);
        ExpectWholeOrRefused(file, "round " + std::to_string(round));
    }
}

TEST(ReplayFuzz, RandomFramesAfterAGoodStartAreRefusedOrReadWhole)
{
    std::mt19937 random(kSeed + 1);
    for (int round = 0; round < 2000; ++round) {
        ReplayData replay = RichReplay();
        replay.m_Frames.resize(random() % 64);
        for (uint8_t& b : replay.m_Frames)
            b = static_cast<uint8_t>(random());
        replay.m_FrameCount = static_cast<uint32_t>(random() % 200);
        ExpectWholeOrRefused(EncodeReplay(replay), "round " + std::to_string(round));
    }
}

} // namespace
