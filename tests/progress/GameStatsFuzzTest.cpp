/*
 * Feeds damaged statistics files to the loader and checks that whatever it keeps is consistent.
 * Each test fills a rich state, serialises it, harms the bytes by cutting, by one precise edit or
 * at random, and loads the result through a file in a temporary home. One shared check then looks
 * at the rules a loaded state must meet and saves and rereads it to see that the bytes agree. The
 * test with single edits also compares zone by zone, to show that damage does not spread.
 */
#include "progress/GameStats.h"

#include "StatsTestUtil.h"

#include <functional>
#include <random>

using namespace tarvo_test;
using namespace stats_test;

namespace {

// What must hold after loading any file at all.
void ExpectSaneAfterLoad(const CGameStats& s, const std::string& what)
{
    // The first two zones must be open after any load, each with an unlocked first level. The
    // check for an empty list has to come before level 0 is read. A failed ASSERT leaves only this
    // helper, not the test that called it.
    for (int z : {0, 1}) {
        ASSERT_EQ(s.m_Zones[z].m_Locked, 0) << what;
        ASSERT_FALSE(s.m_Zones[z].m_Levels.empty()) << what;
        ASSERT_EQ(s.m_Zones[z].m_Levels[0].locked, 0) << what;
    }
    // Index and level count repeat what the position in the array and the size of the vector
    // already say, so the copies must agree.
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
    // The local flag picks both the file name and the load mode, and the two must match: LoadStats
    // takes true for the remote file.
    void Load(CGameStats& s, const Bytes& b, bool local)
    {
        WriteFileBytes(m_Home.UserDir() + (local ? "Tarvo.sta" : "Tarvo_Remote.sta"), ToString(b));
        s.LoadStats(!local);
        // Drops the messages of this load, so they don't pile up over thousands of iterations.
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
    // The upper bound is inclusive: the last round loads the uncut file, which must come back byte
    // for byte.
    for (size_t n = 0; n <= file.size(); ++n) {
        CGameStats s;
        Load(s, Bytes(file.begin(), file.begin() + n), n % 97 == 0);
        ExpectSaneAfterLoad(s, "cut at " + std::to_string(n));
        if (n == file.size()) {
            ASSERT_EQ(s.WriteStatsBytes(), file);
        }
    }
}

bool SameZone(const ZoneStats& a, const ZoneStats& b)
{
    if (a.m_ZoneIndex != b.m_ZoneIndex || a.m_Locked != b.m_Locked || a.m_Completed != b.m_Completed ||
        a.m_Mastered != b.m_Mastered || a.m_LevelCount != b.m_LevelCount || a.m_Levels.size() != b.m_Levels.size())
        return false;
    // Level records are compared as raw blocks of 64 bytes. The sizes were found equal above, so
    // the comparison stays inside both vectors.
    return a.m_Levels.empty() || std::memcmp(a.m_Levels.data(), b.m_Levels.data(), a.m_Levels.size() * 64) == 0;
}

// One damaged zone header, in any zone and of any kind, costs that zone's records at most:
// every other zone reads back exactly as saved.
TEST_F(GameStatsFuzzTest, OneDamagedHeaderCostsOnlyItsZone)
{
    CGameStats rich;
    FillRichState(rich);
    const Bytes file = rich.WriteStatsBytes();
    // Each edit is given the offset of a zone header. In it the zone index is at +0, the locked
    // byte at +4, the completed byte at +5 and the 32-bit level count at +8.
    struct Damage {
        const char* name;
        std::function<void(Bytes&, size_t header, int zone)> apply;
    } damages[] = {
        {"count -1", [](Bytes& b, size_t at, int) { PutInt32(b, at + 8, -1); }},
        {"count 0x7fffffff", [](Bytes& b, size_t at, int) { PutInt32(b, at + 8, 0x7fffffff); }},
        {"count 0x80000000", [](Bytes& b, size_t at, int) { PutInt32(b, at + 8, static_cast<int32_t>(0x80000000u)); }},
        {"index of the next zone", [](Bytes& b, size_t at, int z) { PutInt32(b, at, z + 1); }},
        {"index -1", [](Bytes& b, size_t at, int) { PutInt32(b, at, -1); }},
        {"locked 2", [](Bytes& b, size_t at, int) { b[at + 4] = 2; }},
        {"completed 0xff", [](Bytes& b, size_t at, int) { b[at + 5] = 0xff; }},
        {"a byte inserted before it", [](Bytes& b, size_t at, int) { b.insert(b.begin() + static_cast<long>(at), 7); }},
        {"its first byte lost", [](Bytes& b, size_t at, int) { b.erase(b.begin() + static_cast<long>(at)); }},
    };
    CQuietStderr quiet;
    for (int z = 0; z < kZoneCount; ++z) {
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(d.name) + " in zone " + std::to_string(z));
            Bytes b = file;
            // The offset is taken from the intact file, before the edit can shift anything.
            d.apply(b, ZoneOffset(file, z), z);
            CGameStats s;
            s.ResetStats();
            // The read reports failure although it keeps the zones it could make out, so false
            // does not mean that nothing was loaded.
            EXPECT_FALSE(s.ReadStatsBytes(b.data(), static_cast<int>(b.size())));
            for (int k = 0; k < kZoneCount; ++k) {
                if (k == z) {
                    ZoneStats reset;
                    reset.Reset(z);
                    // Both outcomes are allowed, but not a mixture: a zone with some saved and
                    // some default values fails.
                    EXPECT_TRUE(SameZone(s.m_Zones[z], reset) || SameZone(s.m_Zones[z], rich.m_Zones[z]))
                        << "the damaged zone is either reset or read whole";
                } else {
                    EXPECT_TRUE(SameZone(s.m_Zones[k], rich.m_Zones[k])) << "zone " << k;
                }
            }
            CGameStats loaded;
            Load(loaded, b, true);
            ExpectSaneAfterLoad(loaded, d.name);
        }
    }
}

TEST_F(GameStatsFuzzTest, RandomCorruption)
{
    CGameStats rich;
    FillRichState(rich);
    const Bytes file = rich.WriteStatsBytes();
    // The fixed seed makes each run produce the same sequence, so a failing iteration can be
    // repeated.
    std::mt19937 rng(20260303);
    // Gives 0 to n - 1 and divides by n, so callers must not pass 0; hence the check for an empty
    // buffer in the loop below.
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
                    // The start is at most size - 4 and is then rounded down to a multiple of 4,
                    // so the write always fits. With 10 bytes the pick is 0 to 6 and the write
                    // lands at 0 or 4.
                    std::memcpy(b.data() + (pick(b.size() - 3) & ~size_t(3)), &v, 4);
                }
                break;
            // This can only shorten the buffer or leave it alone. It may become empty, which ends
            // the loop of changes.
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
        // One iteration in a hundred takes the local path, the others the remote one.
        Load(s, b, iteration % 100 == 0);
        ExpectSaneAfterLoad(s, "iteration " + std::to_string(iteration));
    }
}

} // namespace
