#include "progress/GameStats.h"

#include "StatsTestUtil.h"

#include <random>

using namespace tarvo_test;
using namespace stats_test;

namespace {

// What must hold after loading any file at all.
void ExpectSaneAfterLoad(const CGameStats& s, const std::string& what)
{
    for (int z : {0, 1}) {
        ASSERT_EQ(s.m_Zones[z].m_Locked, 0) << what;
        ASSERT_FALSE(s.m_Zones[z].m_Levels.empty()) << what;
        ASSERT_EQ(s.m_Zones[z].m_Levels[0].locked, 0) << what;
    }
    for (int z = 0; z < kZoneCount; ++z) {
        ASSERT_EQ(s.m_Zones[z].m_ZoneIndex, z) << what;
        ASSERT_EQ(s.m_Zones[z].m_LevelCount, static_cast<int>(s.m_Zones[z].m_Levels.size())) << what;
    }
    // Whatever was kept saves and reads back to the same bytes.
    Bytes saved = s.WriteStatsBytes();
    CGameStats again;
    ASSERT_TRUE(again.ReadStatsBytes(saved.data(), static_cast<int>(saved.size()))) << what;
    ASSERT_EQ(again.WriteStatsBytes(), saved) << what;
}

class GameStatsFuzzTest : public ::testing::Test {
protected:
    void Load(CGameStats& s, const Bytes& b, bool local)
    {
        WriteFileBytes(m_Home.UserDir() + (local ? "Tarvo.sta" : "Tarvo_Remote.sta"), ToString(b));
        s.LoadStats(!local);
        m_Log.Clear();
    }

    CTempHome m_Home;
    CScopedLogCapture m_Log;
};

TEST_F(GameStatsFuzzTest, TruncationAtEveryByte)
{
    CGameStats rich;
    FillRichState(rich);
    const Bytes file = rich.WriteStatsBytes();
    CQuietStderr quiet;
    for (size_t n = 0; n <= file.size(); ++n) {
        CGameStats s;
        Load(s, Bytes(file.begin(), file.begin() + n), n % 97 == 0);
        ExpectSaneAfterLoad(s, "cut at " + std::to_string(n));
        if (n == file.size()) {
            ASSERT_EQ(s.WriteStatsBytes(), file);
        }
    }
}

TEST_F(GameStatsFuzzTest, RandomCorruption)
{
    CGameStats rich;
    FillRichState(rich);
    const Bytes file = rich.WriteStatsBytes();
    std::mt19937 rng(20260303);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    const uint32_t interesting[] = {0, 1, 0xffffffffu, 0x7fffffffu, 0x80000000u, 0x10000u, 23, 64};
    CQuietStderr quiet;
    for (int iteration = 0; iteration < 2000; ++iteration) {
        Bytes b = file;
        int changes = 1 + static_cast<int>(pick(6));
        for (int c = 0; c < changes && !b.empty(); ++c) {
            switch (pick(5)) {
            case 0: b[pick(b.size())] = static_cast<uint8_t>(rng()); break;
            case 1: b[pick(b.size())] ^= static_cast<uint8_t>(1u << pick(8)); break;
            case 2:
                if (b.size() >= 4) {
                    uint32_t v = interesting[pick(std::size(interesting))];
                    std::memcpy(b.data() + (pick(b.size() - 3) & ~size_t(3)), &v, 4);
                }
                break;
            case 3: b.resize(pick(b.size() + 1)); break;
            case 4: b.insert(b.begin() + pick(b.size() + 1), static_cast<uint8_t>(rng())); break;
            }
        }
        // A level count of some zone made huge, the likeliest damage to cost memory.
        if (iteration % 10 == 0 && b.size() == file.size()) {
            int z = static_cast<int>(pick(kZoneCount));
            PutInt32(b, ZoneOffset(file, z) + 8, static_cast<int32_t>(interesting[pick(std::size(interesting))]));
        }
        CGameStats s;
        Load(s, b, iteration % 100 == 0);
        ExpectSaneAfterLoad(s, "iteration " + std::to_string(iteration));
    }
}

} // namespace
