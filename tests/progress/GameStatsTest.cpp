/*
 * Exercises the player statistics object through the bytes it reads and writes, the files it keeps
 * in a user directory, and the unlock rules that run when a level is won. The usual path is to
 * build a state or a byte image, put it on disk, load it into a new object, then compare zones,
 * records, achievements and logged messages with what was put in. Damaged images are made by
 * patching a good one at offsets taken from its zone headers. Loading comes before saving
 * throughout, because a save on an object that was not loaded is refused. Tests in the fixture
 * share one home directory and one log capture for their whole body, so those with several cases
 * clear the log, and remove the stats file where it would carry over.
 */
#include "progress/GameStats.h"

#include "StatsTestUtil.h"
#include "core/File.h"

#include <filesystem>
#include <functional>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvo_test;
using namespace stats_test;
namespace fs = std::filesystem;

namespace {

// gtest builds a new fixture for each test, so the home directory and the captured log start
// afresh per test but not per case inside a test's loop.
class GameStatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backup directory has to exist before a local load of an existing file. Without it
        // the load logs a backup failure, as BackupFailuresAreLoggedAndLoadingGoesOn shows.
        fs::create_directories(m_Home.UserDir() + "Stats/Backup");
        // Drops anything logged during set-up, so that a test can demand an empty log.
        m_Log.Clear();
    }

    std::string StatsPath() const { return m_Home.UserDir() + "Tarvo.sta"; }
    void WriteStats(const Bytes& b) { WriteFileBytes(StatsPath(), ToString(b)); }
    Bytes ReadStats() const { return ToBytes(ReadFileBytes(StatsPath())); }

    // A valid file of the rich state, little-endian version 3.
    static Bytes RichFile()
    {
        // The bytes come from an object that was filled but not loaded. WriteStatsBytes has no
        // loaded-first rule; SaveStats does.
        CGameStats s;
        FillRichState(s);
        return s.WriteStatsBytes();
    }

    // Loads the given file content into a fresh object (no backup: remote name).
    void LoadBytes(CGameStats& s, const Bytes& b)
    {
        // Loading with true reads "Tarvo_Remote.sta" and makes no backup, so cases in a loop do
        // not pile up backup files or backup messages in the log.
        WriteFileBytes(m_Home.UserDir() + "Tarvo_Remote.sta", ToString(b));
        s.LoadStats(true);
    }

    // Members are built in this order and destroyed in reverse, so the home directory outlives the
    // log capture.
    CTempHome m_Home;
    CScopedLogCapture m_Log;
};

std::string TodaysDateText()
{
    // Gives the date part of a backup name for the current local day. Callers take it before a
    // load and compare again afterwards, because a test that runs across midnight would look for
    // the wrong file name.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return MakeBackupDateText(local).ToUtf8();
}

// Checks the state that a load leaves even when the file gave nothing: zones 0 and 1 open, each
// with an open first level. ResetStats alone does not do this, so the helper holds only after
// LoadStats.
void ExpectStartZonesOpen(CGameStats& s)
{
    for (int z : {0, 1}) {
        EXPECT_EQ(s.m_Zones[z].m_ZoneIndex, z);
        EXPECT_EQ(s.m_Zones[z].m_Locked, 0) << "zone " << z;
        // Guards the access to element 0 below. A failed ASSERT returns from this helper only, and
        // the calling test carries on.
        ASSERT_GE(s.m_Zones[z].m_Levels.size(), 1u);
        EXPECT_EQ(s.m_Zones[z].m_Levels[0].locked, 0) << "zone " << z;
    }
}

TEST_F(GameStatsTest, FreshStartOpensTheFirstZonesAndWritesA420ByteFile)
{
    CGameStats s;
    // The zones are numbered 0 to 22, so 23 is one past the last and marks a zone whose index is
    // not set yet.
    EXPECT_EQ(s.m_Zones[5].m_ZoneIndex, 23) << "indices are set by the first load";
    s.LoadStats(false);
    EXPECT_EQ(m_Log.Text(), L"") << "a missing file is no news";
    // With no stats file there is nothing to copy, so the backup directory stays empty.
    EXPECT_TRUE(fs::is_empty(m_Home.UserDir() + "Stats/Backup"));
    ExpectStartZonesOpen(s);
    for (int z = 2; z < kZoneCount; ++z) {
        EXPECT_EQ(s.m_Zones[z].m_ZoneIndex, z);
        EXPECT_EQ(s.m_Zones[z].m_Locked, 1) << z;
        EXPECT_EQ(s.m_Zones[z].m_LevelCount, 0) << z;
    }
    // Opening the start zones during a load is not reported to the player as a new unlock.
    EXPECT_FALSE(s.m_NewUnlocks);

    ASSERT_TRUE(s.SaveStats());
    Bytes f = ReadStats();
    // 1 byte order flag, 4 version bytes and 11 achievement bytes make 16; 23 zone headers of 12
    // bytes make 276; the two open start zones hold one 64-byte record each, 128. Together 420.
    ASSERT_EQ(f.size(), 420u);
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(GetInt32(f, 1), 3);
    // The 11 achievement bytes sit at 5 to 15, which puts the first zone header at 16.
    for (int i = 5; i < 16; ++i)
        EXPECT_EQ(f[i], 0);
    // zone 0: header then its one level record
    EXPECT_EQ(GetInt32(f, 16), 0);
    EXPECT_EQ(f[20], 0) << "unlocked";
    EXPECT_EQ(GetInt32(f, 24), 1) << "level count";
    // Zone 0's header ends at 16 + 12 = 28, where its record begins with the level number. The
    // record's locked byte follows at offset 4, file byte 32.
    EXPECT_EQ(GetInt32(f, 28), 1) << "level number";
    EXPECT_EQ(f[32], 0) << "level unlocked";
    float best;
    // The best time lies 40 bytes into the record, file byte 68. Copying the bytes avoids reading
    // a float through a pointer into a byte array.
    std::memcpy(&best, f.data() + 28 + 40, 4);
    EXPECT_EQ(best, 1.0e30f);
    // zone 22 is last and locked with no records
    size_t last = ZoneOffset(f, 22);
    // Zone 22 starts after 16 bytes of preamble, 22 headers and the two records: 16 + 264 + 128 =
    // 408.
    EXPECT_EQ(last, 420u - 12u);
    EXPECT_EQ(GetInt32(f, last), 22);
    EXPECT_EQ(f[last + 4], 1);
    EXPECT_EQ(GetInt32(f, last + 8), 0);
    // The save goes through a ".tmp" file beside the real one, and a successful save must not
    // leave it behind.
    EXPECT_FALSE(PathExists(StatsPath() + ".tmp"));
}

TEST_F(GameStatsTest, RoundTripKeepsEveryFieldAndBacksUpTheOldFile)
{
    // This image doubles as the expected result. Comparing whole byte strings catches a lost or
    // altered field that the single checks below do not name.
    Bytes rich = RichFile();
    WriteStats(rich);
    const std::string date = TodaysDateText();

    CGameStats s;
    s.LoadStats(false);
    // The load may have named its backup with the new day, which would make the file checks below
    // look for the wrong name.
    if (TodaysDateText() != date)
        GTEST_SKIP() << "the day changed during the test";
    EXPECT_EQ(m_Log.Text().find(L"WARNING"), std::wstring::npos) << std::string(m_Log.Text().begin(), m_Log.Text().end());
    // The rich state already had zones 0 and 1 open: loading changes nothing, saving is exact.
    EXPECT_EQ(s.WriteStatsBytes(), rich);
    EXPECT_EQ(s.m_Achievements[7], 1);
    EXPECT_EQ(s.GetLevelStats(7, 5).TimeSpent[3], 503.5f);
    EXPECT_EQ(s.m_Zones[1].m_Mastered, 1);
    ASSERT_TRUE(s.SaveStats());
    EXPECT_EQ(ReadStats(), rich);

    // The counter starts at 0000 for a day. The logged path is relative to the user directory,
    // while the existence check needs the full one.
    std::string first = "Stats/Backup/Tarvo_" + date + "0000.sta";
    ASSERT_TRUE(PathExists(m_Home.UserDir() + first)) << first;
    EXPECT_EQ(ReadFileBytes(m_Home.UserDir() + first), ToString(rich));
    EXPECT_TRUE(m_Log.Contains(std::wstring(L"Backed up stats to ") + CWideString::FromUtf8(first).CStr()));

    CGameStats again;
    again.LoadStats(false);
    // A second load on the same day takes the next free number, 0001, instead of overwriting the
    // first backup.
    EXPECT_TRUE(PathExists(m_Home.UserDir() + "Stats/Backup/Tarvo_" + date + "0001.sta"));
    EXPECT_EQ(again.WriteStatsBytes(), rich);
}

// ctime pads the day of the month to two places with a blank, and blanks become underscores, so
// March 3 gives "Mar__3_" and December 24 gives "Dec_24_". The weekday and the clock time are left
// out, and the closing underscore separates the date from the counter.
TEST(GameStatsBackupName, DateTextFollowsTheCtimeLayout)
{
    struct Case {
        int year, month, day, wday;
        const wchar_t* text;
    } cases[] = {
        {2026, 2, 3, 2, L"Mar__3_2026_"},
        {2026, 11, 24, 4, L"Dec_24_2026_"},
        {1999, 0, 1, 5, L"Jan__1_1999_"},
    };
    for (const Case& c : cases) {
        std::tm t{};
        // tm_year counts from 1900, so 2026 is stored as 126. tm_mon counts from 0, so month 2 in
        // the table is March.
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month;
        t.tm_mday = c.day;
        t.tm_wday = c.wday;
        t.tm_hour = 12;
        t.tm_min = 34;
        t.tm_sec = 56;
        EXPECT_STREQ(MakeBackupDateText(t).CStr(), c.text);
    }
}

TEST_F(GameStatsTest, BackupFailuresAreLoggedAndLoadingGoesOn)
{
    WriteStats(RichFile());
    const std::string today = TodaysDateText();
    std::string base = m_Home.UserDir() + "Stats/Backup/Tarvo_" + today;

    // Every name of the day taken: the name stays empty.
    for (int i = 0; i < 10000; ++i) {
        // Four digits and the terminating zero need 5 bytes. The counter runs from 0000 to 9999,
        // so 10000 files use up the names of one day.
        char counter[8];
        std::snprintf(counter, sizeof counter, "%04d", i);
        std::FILE* f = std::fopen((base + counter + ".sta").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    CGameStats s;
    s.LoadStats(false);
    if (TodaysDateText() != today)
        GTEST_SKIP() << "the day changed while the names were taken";
    // With no free name left the path in the message is empty, and the line break directly after
    // "to " proves it. The load itself must still deliver the full state.
    EXPECT_TRUE(m_Log.Contains(L"Couldn't back up stats to \n")) << "empty path";
    EXPECT_EQ(s.WriteStatsBytes(), RichFile());

    // No backup directory at all.
    fs::remove_all(m_Home.UserDir() + "Stats");
    m_Log.Clear();
    CGameStats t;
    t.LoadStats(false);
    EXPECT_TRUE(m_Log.Contains(L"Couldn't back up stats to Stats/Backup/Tarvo_"));
    EXPECT_EQ(t.WriteStatsBytes(), RichFile());
}

// Older versions and the other byte order.
Bytes ToVersion(const Bytes& v3, int version)
{
    Bytes b = v3;
    PutInt32(b, 1, version);
    if (version == 1)
        b.erase(b.begin() + 5, b.begin() + 16);
    return b;
}

// Turns a little-endian image into its big-endian twin by reversing each 4-byte number in place.
// The single-byte fields, namely the achievements and the locked, completed and mastered flags,
// keep their positions.
Bytes ToBigEndian(const Bytes& le)
{
    Bytes b = le;
    auto swapAt = [&](size_t at) { std::reverse(b.begin() + at, b.begin() + at + 4); };
    b[0] = 1;
    swapAt(1);
    size_t at = 16;
    for (int z = 0; z < kZoneCount; ++z) {
        // The count is taken from the untouched little-endian input, because it steers the walk
        // and its copy in b is about to be reversed.
        int count = GetInt32(le, at + 8);
        swapAt(at);
        swapAt(at + 8);
        at += 12;
        for (int i = 0; i < count; ++i, at += 64)
            for (size_t w = 0; w < 64; w += 4)
                if (w != 4)
                    swapAt(at + w);
    }
    return b;
}

TEST_F(GameStatsTest, ReadsOlderVersionsAndTheOtherByteOrder)
{
    const Bytes rich = RichFile();
    // The reference is filled directly and not read from a file, so a fault shared by reader and
    // writer cannot hide in the comparison of the zones.
    CGameStats reference;
    FillRichState(reference);

    struct Case {
        const char* name;
        Bytes file;
        std::vector<int> clearedAchievements; // bytes expected 0 whatever the file says
        bool allAchievementsZero;
    } cases[] = {
        {"version 1", ToVersion(rich, 1), {}, true},
        {"version 2", ToVersion(rich, 2), {6, 7, 8, 9}, false},
        {"version 3", rich, {}, false},
        {"big-endian", ToBigEndian(rich), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        CGameStats s;
        LoadBytes(s, c.file);
        // Old versions and the other byte order are normal input and log nothing.
        EXPECT_EQ(m_Log.Text(), L"");
        for (int z = 0; z < kZoneCount; ++z) {
            const ZoneStats& a = s.m_Zones[z];
            const ZoneStats& e = reference.m_Zones[z];
            EXPECT_EQ(a.m_ZoneIndex, z);
            EXPECT_EQ(a.m_Locked, e.m_Locked) << z;
            EXPECT_EQ(a.m_Completed, e.m_Completed) << z;
            EXPECT_EQ(a.m_Mastered, e.m_Mastered) << z;
            // Both counts are asserted before the records are compared, so the loop below cannot
            // index past the shorter list.
            ASSERT_EQ(a.m_LevelCount, e.m_LevelCount) << z;
            ASSERT_EQ(a.m_Levels.size(), e.m_Levels.size()) << z;
            for (size_t i = 0; i < a.m_Levels.size(); ++i)
                EXPECT_EQ(std::memcmp(&a.m_Levels[i], &e.m_Levels[i], 64), 0) << z << "/" << i;
        }
        for (int i = 0; i < kAchievementCount; ++i) {
            bool cleared = c.allAchievementsZero ||
                           std::find(c.clearedAchievements.begin(), c.clearedAchievements.end(), i) !=
                               c.clearedAchievements.end();
            EXPECT_EQ(s.m_Achievements[i], cleared ? 0 : reference.m_Achievements[i]) << "achievement " << i;
        }
        // Whatever was read, the next save is little-endian version 3.
        std::vector<uint8_t> out = s.WriteStatsBytes();
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(GetInt32(out, 1), 3);
    }
}

TEST_F(GameStatsTest, UnsupportedVersionReadsNothing)
{
    // 0x03000000 is the number 3 with its bytes reversed while the order flag still says
    // little-endian. The reader has to go by the flag and not guess the order from the version.
    for (int version : {0, 4, -1, 0x03000000}) {
        SCOPED_TRACE(version);
        m_Log.Clear();
        CGameStats s;
        LoadBytes(s, ToVersion(RichFile(), version));
        EXPECT_TRUE(m_Log.Contains(L"WARNING: stats file version " + std::to_wstring(version) + L", latest is 3"));
        // Zone 2 is completed in the file, so a locked zone 2 here proves that the zones after the
        // version number were not taken over.
        EXPECT_EQ(s.m_Zones[2].m_Locked, 1);
        EXPECT_EQ(s.m_Zones[1].m_Completed, 0);
        EXPECT_EQ(s.m_Achievements[0], 0);
        ExpectStartZonesOpen(s);
    }
}

TEST_F(GameStatsTest, ZoneHeaderThatFailsValidationResetsOnlyThatZone)
{
    // Zones 5 and 6 made open with no records, so that the reader's position stays in step.
    CGameStats src;
    FillRichState(src);
    // Zone 6 is marked completed so that the cases below can tell that the zone directly after the
    // damaged one was read and not left at its defaults.
    src.m_Zones[6].m_Locked = 0;
    src.m_Zones[6].m_Completed = 1;
    src.m_Zones[5].m_Locked = 0;
    const Bytes good = src.WriteStatsBytes();

    struct Case {
        const char* name;
        std::function<void(Bytes&, size_t)> damage; // given zone 5's header offset
        std::wstring message;
    } cases[] = {
        {"index", [](Bytes& b, size_t at) { PutInt32(b, at, 6); }, L"ZoneStats: m_ZoneIndex != InGameMode (6/5)"},
        {"mastered, not completed", [](Bytes& b, size_t at) { b[at + 6] = 1; },
         L"ZoneStats: mastered && (!completed || locked) (1/0/0)"},
        {"mastered, locked",
         [](Bytes& b, size_t at) {
             b[at + 4] = 1;
             b[at + 5] = 1;
             b[at + 6] = 1;
         },
         L"ZoneStats: mastered && (!completed || locked) (1/1/1)"},
        {"completed, locked",
         [](Bytes& b, size_t at) {
             b[at + 4] = 1;
             b[at + 5] = 1;
         },
         L"ZoneStats: completed && locked (1/1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        c.damage(b, ZoneOffset(b, 5));
        m_Log.Clear();
        CGameStats s;
        LoadBytes(s, b);
        EXPECT_TRUE(m_Log.Contains(L"WARNING: " + c.message)) << std::string(m_Log.Text().begin(), m_Log.Text().end());
        EXPECT_EQ(s.m_Zones[5].m_ZoneIndex, 5);
        // A rejected zone falls back to locked but keeps its own index 5, not the wrong one from
        // the file.
        EXPECT_EQ(s.m_Zones[5].m_Locked, 1);
        EXPECT_EQ(s.m_Zones[6].m_Completed, 1) << "the next zone is still read";
        EXPECT_EQ(s.m_Zones[7].m_LevelCount, 5);
        EXPECT_EQ(s.m_Zones[18].m_Locked, 0);
    }

    // A rejected header with records behind it: the records are passed over and the zones
    // after it still load.
    {
        Bytes b = good;
        // Only the index is damaged here; the count stays good, so the reader can still work out
        // where zone 4 begins.
        PutInt32(b, ZoneOffset(b, 3), 4);
        m_Log.Clear();
        CGameStats s;
        LoadBytes(s, b);
        EXPECT_TRUE(m_Log.Contains(L"ZoneStats: m_ZoneIndex != InGameMode (4/3)"));
        EXPECT_EQ(s.m_Zones[3].m_Locked, 1);
        EXPECT_TRUE(s.m_Zones[3].m_Levels.empty());
        EXPECT_EQ(s.m_Zones[2].m_Completed, 1);
        EXPECT_EQ(s.m_Zones[6].m_Completed, 1);
        EXPECT_EQ(s.m_Zones[7].m_LevelCount, 5);
        EXPECT_EQ(s.m_Zones[18].m_LevelCount, 2);
        // Searches from the first rejection onwards for a second one. If the records of zone 3
        // were not passed over, their bytes would be taken for headers and fail the same index
        // check.
        EXPECT_EQ(m_Log.Text().find(L"ZoneStats: m_ZoneIndex != InGameMode (", m_Log.Text().find(L"(4/3)")),
                  std::wstring::npos)
            << "only zone 3 is rejected";
    }
    // The same with a count the file cannot hold: reading goes on after the header, and
    // whatever follows is judged as the next zone.
    {
        Bytes b = good;
        PutInt32(b, ZoneOffset(b, 3), 4);
        // 0x7fffffff records of 64 bytes would be far more than a 32-bit size can express, so the
        // count cannot be used to find the next header.
        PutInt32(b, ZoneOffset(good, 3) + 8, 0x7fffffff);
        CGameStats s;
        {
            CQuietStderr quiet;
            LoadBytes(s, b);
        }
        EXPECT_EQ(s.m_Zones[3].m_Locked, 1);
        EXPECT_EQ(s.m_Zones[2].m_Completed, 1) << "zones before it keep what they read";
        ExpectStartZonesOpen(s);
    }
}

TEST_F(GameStatsTest, InvalidLevelRecordsAreLoggedAndKeptAsRead)
{
    struct Case {
        const char* name;
        std::function<void(LevelStats&)> damage;
        std::wstring message;
    } cases[] = {
        {"level number", [](LevelStats& r) { r.levelNumber = 0; }, L"LevelStats: levelNumber < 1 (0)"},
        {"time", [](LevelStats& r) { r.TimeSpent[2] = -1; },
         L"LevelStats: TimeSpent < 0 (100.500000/101.500000/-1.000000/103.500000)"},
        {"best time", [](LevelStats& r) { r.bestTime = -2; }, L"LevelStats: bestTime/bestMassSpent < 0 (-2.000000/0.250000)"},
        {"best mass", [](LevelStats& r) { r.bestMassSpent = -0.5f; },
         L"LevelStats: bestTime/bestMassSpent < 0 (13.500000/-0.500000)"},
        {"wins", [](LevelStats& r) { r.wins = 13; }, L"LevelStats: wins > attempts (13/12)"},
        {"variants won", [](LevelStats& r) { r.variantsWon = 3; }, L"LevelStats: variantsWon > variantsPlayed (3/2)"},
        {"variants played", [](LevelStats& r) { r.variantsPlayed = 13; }, L"LevelStats: variantsPlayed > attempts (13/12)"},
        {"variants won over wins",
         [](LevelStats& r) {
             // Wins drop to 1 while 2 variants won still fits the 2 played, so the comparison with
             // wins is the one that objects.
             r.wins = 1;
             r.variantsWon = 2;
         },
         L"LevelStats: variantsWon > wins (2/1)"},
        {"deaths", [](LevelStats& r) { r.deaths[3] = 6; }, L"LevelStats: deaths > attempts - wins (1/2/2/6 12/4)"},
        {"deaths that wrap round 32 bits",
         [](LevelStats& r) {
             // Twice 0x80000000 is 2 to the power 32, which is 0 in a 32-bit sum and would pass as
             // no deaths. The check has to add up in a wider type.
             r.deaths[0] = 0x80000000u;
             r.deaths[1] = 0x80000000u;
             r.deaths[2] = 0;
         },
         L"LevelStats: deaths > attempts - wins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGameStats src;
        FillRichState(src);
        c.damage(src.m_Zones[2].m_Levels[0]); // attempts 12, wins 4, deaths 1/2/2/0
        LevelStats damaged = src.m_Zones[2].m_Levels[0];
        m_Log.Clear();
        CGameStats s;
        LoadBytes(s, src.WriteStatsBytes());
        EXPECT_TRUE(m_Log.Contains(L"WARNING: " + c.message)) << std::string(m_Log.Text().begin(), m_Log.Text().end());
        // The warning counts levels from 0, so "level 0" is the first record, whose level number
        // is 1.
        EXPECT_TRUE(m_Log.Contains(L"WARNING: invalid level stats for mode A1, level 0"));
        ASSERT_EQ(s.m_Zones[2].m_Levels.size(), 2u);
        // Unlike a bad zone header, a bad record is only reported. It keeps its bytes, and the
        // zone keeps both of its records.
        EXPECT_EQ(std::memcmp(&s.m_Zones[2].m_Levels[0], &damaged, 64), 0) << "kept as read";
        EXPECT_EQ(s.m_Zones[18].m_LevelCount, 2) << "reading went on";
    }
}

// A file cut short keeps everything read whole before the cut: whole zones, the header of the
// zone cut in two and its whole records.
TEST_F(GameStatsTest, ShortFilesKeepWhatWasReadWhole)
{
    const Bytes rich = RichFile();
    CGameStats original;
    FillRichState(original);
    const size_t zone1 = ZoneOffset(rich, 1), zone2 = ZoneOffset(rich, 2);
    struct Case {
        size_t size;
        std::vector<std::wstring> messages;
        int zone1Records; // -1: zone 1 keeps its defaults
        int zone2Records; // -1: zone 2 keeps its defaults
    } cases[] = {
        {0, {L"unable to read endian-ness"}, -1, -1},
        {3, {L"unable to read stats version number"}, -1, -1},
        {10, {L"can't read achievement 5 from stats file"}, -1, -1},
        {zone1 + 12 + 64 + 10,
         {L"level count 2 for mode I is more than the file holds", L"unable to read level stats for mode I, level 1",
          L"Can't read zone I"},
         1, -1},
        {zone2 + 5, {L"Not enough info in .sta for mode A1", L"Can't read zone A1"}, 2, -1},
        {zone2 + 12 + 63, {L"unable to read level stats for mode A1, level 0", L"Can't read zone A1"}, 2, 0},
        {zone2 + 12 + 64 + 1, {L"unable to read level stats for mode A1, level 1", L"Can't read zone A1"}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        m_Log.Clear();
        CGameStats s;
        // ReadStatsBytes is called directly, so the defaults have to be set first. LoadStats would
        // also open zones 0 and 1 and hide whether zone 1 kept its defaults.
        s.ResetStats();
        EXPECT_FALSE(s.ReadStatsBytes(rich.data(), static_cast<int>(c.size)));
        for (const std::wstring& m : c.messages)
            EXPECT_TRUE(m_Log.Contains(L"WARNING: " + m + L"\n")) << std::string(m.begin(), m.end());
        const int records[] = {c.zone1Records, c.zone2Records};
        for (int z : {1, 2}) {
            const ZoneStats& got = s.m_Zones[z];
            const ZoneStats& was = original.m_Zones[z];
            const int kept = records[z - 1];
            // A negative entry means the header was not read whole, so the defaults apply: locked
            // and not completed. Zero means that the header was kept without a record.
            EXPECT_EQ(got.m_Locked, kept < 0 ? 1 : was.m_Locked) << "zone " << z;
            EXPECT_EQ(got.m_Completed, kept < 0 ? 0 : was.m_Completed) << "zone " << z;
            ASSERT_EQ(got.m_Levels.size(), static_cast<size_t>(std::max(kept, 0))) << "zone " << z;
            // The count follows the records actually kept and not the number in the header, so a
            // later save writes a consistent file.
            EXPECT_EQ(got.m_LevelCount, std::max(kept, 0));
            for (int i = 0; i < kept; ++i)
                EXPECT_EQ(std::memcmp(&got.m_Levels[i], &was.m_Levels[i], 64), 0) << "zone " << z << " level " << i;
        }
        EXPECT_EQ(s.m_Zones[10].m_Locked, 1) << "zones after the cut keep their defaults";
        CGameStats loaded;
        LoadBytes(loaded, Bytes(rich.begin(), rich.begin() + c.size));
        ExpectStartZonesOpen(loaded);
    }
}

// A level count that is negative or more than the file holds costs only its own zone: reading
// resynchronises on the next zone's header and every other zone loads as it was saved.
TEST_F(GameStatsTest, ADamagedLevelCountLosesOnlyItsZone)
{
    const Bytes rich = RichFile();
    CGameStats original;
    FillRichState(original);
    const size_t zone2 = ZoneOffset(rich, 2);
    // Counts how many records would fit if the rest of the file after zone 2's header were nothing
    // but records. One more than this is the smallest count that is provably too large.
    const int recordsLeft = static_cast<int>((rich.size() - zone2 - 12) / 64);
    struct Case {
        int32_t count;
        std::wstring message;
    } cases[] = {
        {0x7fffffff, L"level count 2147483647 for mode A1 is more than the file holds"},
        {recordsLeft + 1,
         L"level count " + std::to_wstring(recordsLeft + 1) + L" for mode A1 is more than the file holds"},
        {-1, L"invalid level count -1 for mode A1"},
        {static_cast<int32_t>(0x80000000u), L"invalid level count -2147483648 for mode A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Bytes b = rich;
        PutInt32(b, zone2 + 8, c.count);
        m_Log.Clear();
        CGameStats s;
        s.ResetStats();
        // The result is false although the other zones load, so a caller must not take false to
        // mean that nothing was read.
        EXPECT_FALSE(s.ReadStatsBytes(b.data(), static_cast<int>(b.size())));
        EXPECT_TRUE(m_Log.Contains(L"WARNING: " + c.message + L"\n"))
            << std::string(m_Log.Text().begin(), m_Log.Text().end());
        EXPECT_TRUE(m_Log.Contains(L"WARNING: the records of mode A1 are lost: its block is damaged\n"));
        EXPECT_EQ(s.m_Zones[2].m_Locked, 1);
        EXPECT_TRUE(s.m_Zones[2].m_Levels.empty());
        // Bounds the memory set aside for the zone by the file's size, so a count of 2147483647
        // cannot trigger a huge allocation.
        EXPECT_LE(s.m_Zones[2].m_Levels.capacity(), static_cast<size_t>(recordsLeft));
        for (int z = 0; z < kZoneCount; ++z) {
            if (z == 2)
                continue;
            EXPECT_EQ(s.m_Zones[z].m_Locked, original.m_Zones[z].m_Locked) << "zone " << z;
            EXPECT_EQ(s.m_Zones[z].m_Completed, original.m_Zones[z].m_Completed) << "zone " << z;
            ASSERT_EQ(s.m_Zones[z].m_Levels.size(), original.m_Zones[z].m_Levels.size()) << "zone " << z;
        }
        // Checks the contents of a far zone's last record, since a reader that came back in step
        // at the wrong byte could still end up with matching sizes.
        EXPECT_EQ(s.m_Zones[7].m_Levels.back().attempts, original.m_Zones[7].m_Levels.back().attempts);
        CGameStats loaded;
        LoadBytes(loaded, b);
        ExpectStartZonesOpen(loaded);
    }
}

TEST_F(GameStatsTest, GetLevelStatsGrowsTheZoneWithNumberedRecords)
{
    CGameStats s;
    s.LoadStats(false);
    // Zone 4 has no records yet, so asking for level 2 creates levels 1 and 2. Merely looking up a
    // level can therefore change what the next save writes.
    s.GetLevelStats(4, 2).attempts = 7;
    ASSERT_EQ(s.m_Zones[4].m_LevelCount, 2);
    LevelStats& fifth = s.GetLevelStats(4, 5);
    EXPECT_EQ(fifth.levelNumber, 5);
    ASSERT_EQ(s.m_Zones[4].m_LevelCount, 5);
    ASSERT_EQ(s.m_Zones[4].m_Levels.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.m_Zones[4].m_Levels[i].levelNumber, i + 1);
        // Records made to fill the gap start locked; growing a zone unlocks nothing.
        EXPECT_EQ(s.m_Zones[4].m_Levels[i].locked, 1);
        EXPECT_EQ(s.m_Zones[4].m_Levels[i].bestTime, kNoBestValue);
    }
    EXPECT_EQ(s.GetLevelStats(4, 2).attempts, 7u) << "existing records stay";
    EXPECT_EQ(s.m_Zones[4].m_LevelCount, 5) << "asking for a lower level shrinks nothing";

    // A record read with level number 0 takes its number when asked for.
    s.m_Zones[4].m_Levels[2].levelNumber = 0;
    EXPECT_EQ(s.GetLevelStats(4, 3).levelNumber, 3);

    // Outside the table: a scratch record, logged, nothing kept.
    m_Log.Clear();
    // Zone 23 is one past the last zone, and levels count from 1, so level 0 is outside too.
    // Callers still get a writable object, so bad indices need no check at the call.
    s.GetLevelStats(23, 1).wins = 5;
    s.GetLevelStats(3, 0).wins = 5;
    s.GetZoneStats(-1).m_Locked = 0;
    EXPECT_TRUE(m_Log.Contains(L"ERR: "));
    // Looks up a valid level after the writes to the scratch record, to show that those 5 wins did
    // not leak into a new one.
    EXPECT_EQ(s.GetLevelStats(3, 1).wins, 0u);
    EXPECT_EQ(&s.GetZoneStats(3), &s.m_Zones[3]);
}

// One row of the unlock table. The before step runs after the load and before the win; the result
// is the expected return value of RecordLevelWin, which in the rows below is true only when the
// win makes the zone mastered.
struct WinCase {
    const char* name;
    std::function<void(CGameStats&)> before;
    int zone, level;
    bool mastered;
    bool result;
    std::vector<int> newlyUnlocked; // zones that must now be open with the new-unlock flag
    std::function<void(CGameStats&)> check;
};

TEST_F(GameStatsTest, RecordLevelWinFollowsTheUnlockRules)
{
    auto none = [](CGameStats&) {};
    // Completes six of the seven final zones and leaves zone 20 open but unfinished, so that a win
    // in zone 20 decides whether the endless zones open.
    auto completeFinals = [](CGameStats& s) {
        for (int z : {4, 5, 6, 12, 13, 14}) {
            s.m_Zones[z].m_Locked = 0;
            s.m_Zones[z].m_Completed = 1;
        }
        s.m_Zones[20].m_Locked = 0;
    };
    const WinCase cases[] = {
        {"first intro level opens the second", none, 1, 1, true, false, {},
         [](CGameStats& s) {
             EXPECT_EQ(s.m_Zones[1].m_Completed, 0);
             EXPECT_EQ(s.GetLevelStats(1, 2).locked, 0);
             EXPECT_EQ(s.GetLevelStats(1, 1).wins, 1u);
         }},
        {"last intro level completes the intro and opens zone 2", none, 1, 2, false, false, {2},
         [](CGameStats& s) {
             EXPECT_EQ(s.m_Zones[1].m_Completed, 1);
             EXPECT_EQ(s.m_Zones[1].m_Mastered, 0);
             EXPECT_EQ(s.m_Zones[2].m_LevelCount, 1);
             EXPECT_EQ(s.m_Zones[10].m_Locked, 1);
         }},
        {"a mastery run masters the zone", none, 1, 2, true, true, {2},
         [](CGameStats& s) { EXPECT_EQ(s.m_Zones[1].m_Mastered, 1); }},
        {"an endless zone's level opens the next one", none, 7, 1, true, false, {},
         [](CGameStats& s) {
             EXPECT_EQ(s.m_Zones[7].m_LevelCount, 2);
             EXPECT_EQ(s.m_Zones[7].m_Levels[1].levelNumber, 2);
             EXPECT_EQ(s.m_Zones[7].m_Levels[1].locked, 0);
             EXPECT_EQ(s.m_Zones[7].m_Completed, 0);
         }},
        {"the smart tutorial opens three zones", [](CGameStats& s) { s.m_Zones[18].m_Locked = 0; }, 18, 2, false,
         false, {3, 11, 19}, none},
        {"a zone already open is not newly unlocked",
         [](CGameStats& s) { s.m_Zones[2].m_Locked = 0; }, 1, 2, false, false, {},
         [](CGameStats& s) {
             EXPECT_EQ(s.m_Zones[2].m_Locked, 0);
             EXPECT_FALSE(s.m_Zones[2].m_NewlyUnlocked);
             EXPECT_FALSE(s.m_NewUnlocks);
         }},
        {"the last final zone opens the endless zones", completeFinals, 20, 3, false, false,
         {7, 8, 9, 15, 16, 17, 21, 22},
         [](CGameStats& s) {
             EXPECT_TRUE(s.AreFinalZonesCompleted());
             EXPECT_EQ(s.m_Zones[7].m_LevelCount, 0) << "endless zones open without a level record";
         }},
        {"a level of a zone with one level left to win", completeFinals, 20, 2, false, false, {},
         [](CGameStats& s) {
             EXPECT_FALSE(s.AreFinalZonesCompleted());
             EXPECT_EQ(s.m_Zones[7].m_Locked, 1);
         }},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves its win. Without this removal the next case would load that progress and
        // start with zones already open.
        fs::remove(StatsPath());
        CGameStats s;
        s.LoadStats(false);
        c.before(s);
        EXPECT_EQ(s.RecordLevelWin(c.zone, c.level, c.mastered), c.result);
        EXPECT_EQ(s.m_NewUnlocks, !c.newlyUnlocked.empty());
        for (int z = 0; z < kZoneCount; ++z) {
            bool expectNew = std::find(c.newlyUnlocked.begin(), c.newlyUnlocked.end(), z) != c.newlyUnlocked.end();
            // Compares the flag for each of the zones, so an unlock that the row does not list
            // fails as well.
            EXPECT_EQ(s.m_Zones[z].m_NewlyUnlocked, expectNew) << "zone " << z;
            if (expectNew) {
                EXPECT_EQ(s.m_Zones[z].m_Locked, 0) << "zone " << z;
                // Endless zones open without a record. Asking for level 1 would create one, which
                // is locked and would also break the count of 0 checked by the row.
                if (!IsEndlessZone(z)) {
                    EXPECT_EQ(s.GetLevelStats(z, 1).locked, 0) << "zone " << z;
                }
            }
        }
        c.check(s);

        // Every win is saved: a second program run sees the same progress.
        ASSERT_TRUE(PathExists(StatsPath()));
        CGameStats reloaded;
        reloaded.LoadStats(false);
        // The lookups above may add records to s in memory after the save, so equal bytes also
        // show that the levels they asked for were already there when the win was saved.
        EXPECT_EQ(reloaded.WriteStatsBytes(), s.WriteStatsBytes());
    }
}

// The reader rejects a zone that is completed and locked at once. Completing a locked zone must
// therefore also unlock it, or its records would be dropped at the next start.
TEST_F(GameStatsTest, CompletingALockedZoneKeepsItsRecordsAcrossARestart)
{
    CGameStats s;
    s.LoadStats(false);
    ASSERT_EQ(s.m_Zones[12].m_Locked, 1);
    for (int level = 1; level <= 3; ++level)
        s.RecordLevelWin(12, level, level == 1);
    EXPECT_EQ(s.m_Zones[12].m_Completed, 1);
    EXPECT_EQ(s.m_Zones[12].m_Locked, 0);
    CGameStats reloaded;
    reloaded.LoadStats(false);
    EXPECT_EQ(reloaded.m_Zones[12].m_Completed, 1);
    EXPECT_EQ(reloaded.m_Zones[12].m_Levels.size(), 3u);
    EXPECT_EQ(reloaded.m_Zones[12].m_Levels[2].wins, 1u);
}

TEST_F(GameStatsTest, FinalZonesAndNewlyUnlockedFlags)
{
    CGameStats s;
    s.LoadStats(false);
    const int finals[] = {4, 5, 6, 12, 13, 14, 20};
    for (int missing : finals) {
        // Leaves out one final zone per round, so a zone forgotten in the check would show as a
        // wrong true in its own round.
        for (int z : finals)
            s.m_Zones[z].m_Completed = z != missing;
        EXPECT_FALSE(s.AreFinalZonesCompleted()) << missing;
    }
    for (int z : finals)
        s.m_Zones[z].m_Completed = 1;
    EXPECT_TRUE(s.AreFinalZonesCompleted());

    s.RecordLevelWin(1, 2, false);
    ASSERT_TRUE(s.m_NewUnlocks);
    s.ClearNewlyUnlocked();
    EXPECT_FALSE(s.m_NewUnlocks);
    for (const ZoneStats& z : s.m_Zones)
        EXPECT_FALSE(z.m_NewlyUnlocked);
    EXPECT_EQ(s.m_Zones[2].m_Locked, 0) << "the unlock itself stays";
}

TEST_F(GameStatsTest, AchievementFlagsAndReset)
{
    CGameStats s;
    s.LoadStats(false);
    s.SetAchievementFlag(0, 1);
    s.SetAchievementFlag(10, 1);
    m_Log.Clear();
    // Valid numbers are 0 to 10. Number 11 is the first outside, and in the file its place, byte
    // 16, belongs to zone 0's index.
    s.SetAchievementFlag(11, 1);
    s.SetAchievementFlag(-1, 1);
    EXPECT_TRUE(m_Log.Contains(L"WARNING: "));
    ASSERT_TRUE(s.SaveStats());
    Bytes f = ReadStats();
    EXPECT_EQ(f[5], 1);
    EXPECT_EQ(f[15], 1);
    EXPECT_EQ(GetInt32(f, 16), 0) << "zone 0 follows the 11 bytes";
    EXPECT_EQ(GetInt32(f, 24), 1);

    // Dirties zone 9 in its records, its lock and its new-unlock flag, so that the reset has
    // something to undo in each of them.
    s.GetLevelStats(9, 3).wins = 1;
    s.m_Zones[9].m_Locked = 0;
    s.m_Zones[9].m_NewlyUnlocked = true;
    s.ResetStats();
    for (int z = 0; z < kZoneCount; ++z) {
        EXPECT_EQ(s.m_Zones[z].m_ZoneIndex, z);
        // Zones 0 and 1 are locked here too. Opening them belongs to LoadStats, so a reset alone
        // leaves nothing to play.
        EXPECT_EQ(s.m_Zones[z].m_Locked, 1);
        EXPECT_TRUE(s.m_Zones[z].m_Levels.empty());
        EXPECT_FALSE(s.m_Zones[z].m_NewlyUnlocked);
    }
    for (uint8_t a : s.m_Achievements)
        EXPECT_EQ(a, 0);
}

TEST_F(GameStatsTest, NeverSavesBeforeLoading)
{
    WriteStats(RichFile());
    CGameStats s;
    // Changes an object that holds no loaded data. Writing it out would replace the player's file
    // with a nearly empty state, so the saves below, including the one inside RecordLevelWin, must
    // refuse.
    s.GetLevelStats(1, 1).wins = 1;
    EXPECT_FALSE(s.SaveStats());
    s.SaveStatsIfLocal();
    s.RecordLevelWin(1, 2, false);
    EXPECT_TRUE(m_Log.Contains(L"WARNING: Stats not saved: they have not been loaded yet"));
    EXPECT_EQ(ReadStats(), RichFile()) << "the player's file is untouched";

    // A load lifts the refusal for the same object.
    s.LoadStats(false);
    EXPECT_TRUE(s.SaveStats());
}

TEST_F(GameStatsTest, RemoteModeUsesItsOwnFileAndNoBackup)
{
    WriteStats(RichFile());
    CGameStats remote;
    remote.LoadStats(true);
    EXPECT_TRUE(remote.m_RemoteMode);
    EXPECT_EQ(remote.m_Zones[2].m_Completed, 0) << "\"Tarvo.sta\" is not read";
    EXPECT_TRUE(fs::is_empty(m_Home.UserDir() + "Stats/Backup"));
    // In remote mode neither SaveStatsIfLocal nor the save after a win writes a file. Only an
    // explicit SaveStats does, and it goes to the remote name.
    remote.SaveStatsIfLocal();
    EXPECT_FALSE(PathExists(m_Home.UserDir() + "Tarvo_Remote.sta"));
    remote.RecordLevelWin(1, 2, false);
    EXPECT_FALSE(PathExists(m_Home.UserDir() + "Tarvo_Remote.sta"));
    EXPECT_TRUE(remote.SaveStats());
    EXPECT_TRUE(PathExists(m_Home.UserDir() + "Tarvo_Remote.sta"));
    EXPECT_EQ(ReadStats(), RichFile());
}

// Saving over a file that cannot be replaced keeps the old bytes and reports the failure.
TEST_F(GameStatsTest, FailedSaveKeepsTheOldFile)
{
    const std::string user = m_Home.UserDir();
    struct Case {
        const char* name;
        // Block brings about the failure and unblock takes it away again. Both work on the same
        // user directory, so each row has to leave it usable for the next.
        std::function<void()> block;
        std::function<void()> unblock;
        bool needsNonRoot;
        std::string detail; // the line that names the path and the system's reason
    } cases[] = {
        {"the temporary name is taken by a directory",
         [&] { fs::create_directories(user + "Tarvo.sta.tmp/x"); }, [&] { fs::remove_all(user + "Tarvo.sta.tmp"); },
         false, "ERR: Couldn't create " + user + "Tarvo.sta.tmp: Is a directory\n"},
        {"the disk takes no more bytes",
         [] {
             // Exceeding the file size limit raises SIGXFSZ, which ends the process by default.
             // With the signal ignored the write fails with an error code that the save can
             // report.
             signal(SIGXFSZ, SIG_IGN);
             rlimit lim{100, RLIM_INFINITY};
             getrlimit(RLIMIT_FSIZE, &lim);
             // 100 bytes is less than even the smallest file of 420. Only the soft limit is
             // lowered, because a process without privileges cannot raise its hard limit again.
             lim.rlim_cur = 100;
             setrlimit(RLIMIT_FSIZE, &lim);
         },
         [] {
             rlimit lim{};
             getrlimit(RLIMIT_FSIZE, &lim);
             lim.rlim_cur = lim.rlim_max;
             setrlimit(RLIMIT_FSIZE, &lim);
             signal(SIGXFSZ, SIG_DFL);
         },
         false, "ERR: Couldn't write " + user + "Tarvo.sta.tmp: File too large\n"},
        {"the directory is read-only", [&] { chmod(user.c_str(), 0555); }, [&] { chmod(user.c_str(), 0755); }, true,
         "ERR: Couldn't create " + user + "Tarvo.sta.tmp: Permission denied\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && geteuid() == 0)
            continue; // root writes anywhere
        fs::remove(StatsPath());
        CGameStats s;
        s.LoadStats(false);
        s.GetLevelStats(1, 1).attempts = 3;
        ASSERT_TRUE(s.SaveStats());
        const Bytes old = ReadStats();

        // Changes the state after the good save. Otherwise old and new bytes would be the same,
        // and the comparison could not show that the old file survived.
        s.GetLevelStats(2, 1).attempts = 9;
        m_Log.Clear();
        c.block();
        bool saved = s.SaveStats();
        // Lifted before the first check, since the size limit holds for the whole process and
        // would also hit test output that goes to a file.
        c.unblock();
        EXPECT_FALSE(saved);
        EXPECT_TRUE(m_Log.Contains(L"ERR: Couldn't")) << std::string(m_Log.Text().begin(), m_Log.Text().end());
        EXPECT_TRUE(m_Log.Contains(Wide(c.detail))) << c.detail;
        EXPECT_EQ(ReadStats(), old);

        ASSERT_TRUE(s.SaveStats()) << "saving works again once the cause is gone";
        EXPECT_EQ(ReadStats(), s.WriteStatsBytes());
        EXPECT_FALSE(PathExists(StatsPath() + ".tmp"));
    }

    // "Tarvo.sta" itself a directory: it is not replaced, and the log says where and why.
    fs::remove(StatsPath());
    fs::create_directories(StatsPath() + "/keep");
    CGameStats s;
    // The load counts as done although the path is a directory, so the save below gets past the
    // loaded-first rule and fails at the replacement instead.
    s.LoadStats(false);
    m_Log.Clear();
    EXPECT_FALSE(s.SaveStats());
    const std::wstring path = Wide(StatsPath());
    EXPECT_TRUE(m_Log.Contains(L"ERR: Won't replace " + path + L": it is not a regular file\n")) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains(L"ERR: Couldn't open Tarvo.sta to save stats"));
    // The directory and what it holds must still be there after the refused save.
    EXPECT_TRUE(fs::is_directory(StatsPath() + "/keep"));
}

TEST(GameStatsProcess, OneObjectForTheProcess)
{
    EXPECT_EQ(&GetGameStats(), &GetGameStats());
    // Holds only while no other test in the same process has loaded the shared object, so the
    // other tests should keep to objects of their own.
    EXPECT_EQ(GetGameStats().m_Zones[0].m_ZoneIndex, 23) << "until the first load";
}

} // namespace
