// The replays kept in the player's folder: the best of each level, the recent ones within their
// bounds, and the files that cannot be read.

#include "ReplayTestData.h"

#include "replay/ReplayBuild.h"
#include "replay/ReplayStore.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace replay_test;
using namespace tarvo_test;
namespace fs = std::filesystem;

namespace {

// A replay as the store would be handed it: RichReplay()'s contents with the chosen level and end.
// The build is the running one because LoadReplayFile() takes no build to compare with, and the
// made-up one of TestBuild() could be refused.
ReplayData Attempt(int zone, int level, EReplayOutcome outcome, bool countsForBests, float activeTime)
{
    ReplayData r = RichReplay();
    r.m_Build = GetThisBuild();
    r.m_Start.m_Zone = zone;
    r.m_Start.m_Level = level;
    r.m_End.m_Outcome = outcome;
    r.m_End.m_CountsForBests = countsForBests;
    r.m_End.m_ActiveTime = activeTime;
    return r;
}

// The active time of the level's best replay, or -1 for none.
float BestTime(int zone, int level)
{
    ReplayData r;
    std::string message;
    // A missing file, a damaged one and one from another build all count as no best.
    if (LoadReplayFile(CReplayStore::BestReplayPath(zone, level), r, message) != EReplayRead::kOk)
        return -1.0f;
    return r.m_End.m_ActiveTime;
}

// Lists every entry of the folder, replays or not. A directory is read in no fixed order, hence
// the sort; the zero-padded number that starts each replay's name makes name order the order of
// saving. The folder has to exist, or the iterator throws.
std::vector<std::string> RecentNames()
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(CReplayStore::RecentFolderPath()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a new fixture and with it its own home folder, so no replay of one test is found
// by the next.
class ReplayStore : public ::testing::Test {
protected:
    CTempHome m_Home;
    CScopedLogCapture m_Log;
};

TEST_F(ReplayStore, TheBestIsTheFastestWinTheRecordsKeep)
{
    CReplayStore store;
    struct Step {
        const char* what;
        EReplayOutcome outcome;
        bool counts;
        float time;
        // -1 stands for no best. The steps build on each other in one store: 20 stays through the
        // slower, equal and uncounted wins until 15 beats it.
        float bestAfter;
    } steps[] = {
        {"a level left", EReplayOutcome::kLeft, false, 5.0f, -1.0f},
        {"a loss", EReplayOutcome::kLost, false, 4.0f, -1.0f},
        {"the first win", EReplayOutcome::kWon, true, 20.0f, 20.0f},
        {"a slower win", EReplayOutcome::kWon, true, 25.0f, 20.0f},
        {"as fast", EReplayOutcome::kWon, true, 20.0f, 20.0f},
        {"a random variant's quicker win", EReplayOutcome::kWon, false, 10.0f, 20.0f},
        {"a faster win", EReplayOutcome::kWon, true, 15.0f, 15.0f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(store.SaveAttempt(Attempt(1, 2, s.outcome, s.counts, s.time)));
        EXPECT_EQ(BestTime(1, 2), s.bestAfter);
        EXPECT_EQ(CReplayStore::HasBestReplay(1, 2), s.bestAfter > 0.0f);
    }
    EXPECT_FALSE(CReplayStore::HasBestReplay(1, 1));
    EXPECT_EQ(RecentNames().size(), std::size(steps)); // every attempt is among the recent ones
    EXPECT_EQ(RecentNames().front(), "00000001-zone1-level2.replay");
    EXPECT_TRUE(PathExists(m_Home.UserDir() + "Replays/Best/zone1-level2.replay"));
}

TEST_F(ReplayStore, ABestThisBuildCannotPlayGivesWayToAnyWin)
{
    CReplayStore store;
    ASSERT_TRUE(store.SaveAttempt(Attempt(2, 1, EReplayOutcome::kWon, true, 10.0f)));
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"damaged", [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 0x40; }},
        {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
        {"another build's", [](std::vector<uint8_t>& b) {
             // Ignores the bytes it is given: this file is whole and faster than the wins that
             // follow, with nothing but its source stamp changed.
             ReplayData r = Attempt(2, 1, EReplayOutcome::kWon, true, 10.0f);
             r.m_Build.m_SourceStamp ^= 1;
             b = EncodeReplay(r);
         }},
    };
    // Slower than the 10 seconds of the file in place, so a win can only replace it because that
    // file does not play here. The time grows to 31 and 32, so each case reads back its own win.
    float slower = 30.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = EncodeReplay(Attempt(2, 1, EReplayOutcome::kWon, true, 10.0f));
        c.damage(bytes);
        WriteFileBytes(CReplayStore::BestReplayPath(2, 1), std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(store.SaveAttempt(Attempt(2, 1, EReplayOutcome::kWon, true, slower)));
        EXPECT_EQ(BestTime(2, 1), slower);
        slower += 1.0f;
    }
}

TEST_F(ReplayStore, TheRecentOnesStayWithinTheirCountAndSize)
{
    // The size limits are multiples of one encoded attempt: three and a half sizes hold three
    // replays and not a fourth, while half a size holds none, yet the newest stays.
    const size_t size = EncodeReplay(Attempt(1, 1, EReplayOutcome::kLeft, false, 1.0f)).size();
    struct Case {
        const char* what;
        CReplayStore::Limits limits;
        size_t kept;
    } cases[] = {
        {"by count", {100 * size, 4, 500}, 4},
        {"by size", {3 * size + size / 2, 100, 500}, 3},
        {"one larger than the whole size", {size / 2, 100, 500}, 1}, // the newest is always kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the folder so that each case numbers its ten attempts from 1 again, which the
        // names checked below rely on.
        fs::remove_all(CReplayStore::RecentFolderPath());
        CReplayStore store(c.limits);
        WriteFileBytes(m_Home.UserDir() + "Replays/Recent/notes.txt", "mine"); // not a replay: left alone
        for (int i = 1; i <= 10; ++i)
            ASSERT_TRUE(store.SaveAttempt(Attempt(1, i, EReplayOutcome::kLeft, false, 1.0f)));
        std::vector<std::string> names = RecentNames();
        ASSERT_EQ(names.size(), c.kept + 1);
        EXPECT_EQ(names.back(), "notes.txt");
        // The newest ones, numbered on from the oldest kept.
        EXPECT_EQ(names[c.kept - 1], "00000010-zone1-level10.replay");
        // Ten attempts with 4 kept leave numbers 7 to 10, so the oldest is 11 - 4 = 7, padded to
        // 00000007.
        EXPECT_EQ(names[0].substr(0, 8), std::string(8 - std::to_string(11 - c.kept).size(), '0') +
                                             std::to_string(11 - c.kept));
    }
}

TEST_F(ReplayStore, TheBestOnesAreBoundedTooTheOldestWrittenGoing)
{
    CReplayStore store({8u << 20, 400, 3});
    for (int level = 1; level <= 5; ++level) {
        ASSERT_TRUE(store.SaveAttempt(Attempt(3, level, EReplayOutcome::kWon, true, 9.0f)));
        // Written one second after the other, whatever the clock's resolution.
        const timespec times[2] = {{level, 0}, {level, 0}};
        // Sets the file times to 1 to 5 seconds after the epoch, right after each save. When level
        // 4 is saved, level 1 is the oldest and goes; level 5 then pushes out level 2.
        ASSERT_EQ(utimensat(AT_FDCWD, CReplayStore::BestReplayPath(3, level).c_str(), times, 0), 0);
    }
    for (int level = 1; level <= 5; ++level)
        EXPECT_EQ(CReplayStore::HasBestReplay(3, level), level >= 3) << level;
}

TEST_F(ReplayStore, FilesThatCannotBeReadAreRefusedWithoutWaiting)
{
    const std::string dir = m_Home.Home();
    ASSERT_EQ(mkfifo((dir + "/pipe.replay").c_str(), 0600), 0); // opening it would wait for a writer
    WriteFileBytes(dir + "/huge.replay", "TARVORPL");
    // The file starts with the magic and is grown to one byte past the limit, so its size is what
    // gets it refused, and no such amount of data has to be written.
    ASSERT_EQ(truncate((dir + "/huge.replay").c_str(), static_cast<off_t>(kMaxReplayFileSize) + 1), 0);
    struct Case {
        std::string path;
        const char* says;
    } cases[] = {
        {dir + "/missing.replay", "cannot be read (No such file or directory)"},
        {dir, "not a regular file"},
        {dir + "/pipe.replay", "not a regular file"},
        {dir + "/huge.replay", "far too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ReplayData r;
        std::string message;
        // All four share one result, so only the message tells the reasons apart.
        EXPECT_EQ(LoadReplayFile(c.path, r, message), EReplayRead::kNotAReplay);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}

} // namespace
