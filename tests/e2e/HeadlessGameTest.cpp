// The game played end to end by the headless runner: the built tarvo-headless, its own
// start-up, a temporary HOME, short scripts of command text.

#include "HeadlessSupport.h"

#include "progress/GameStats.h"
#include "support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tarvo_test;
namespace fs = std::filesystem;

namespace {

std::string FullIntroScript()
{
    return WinFirstIntroLevelScript() + "advanceScriptText\n@frames 2\n@print\n" + WinSecondIntroLevelScript() +
           "advanceScriptText\n@frames 2\n@print\n@stats 1\n@stats 2\n";
}

std::string StatsPath(const CTempDir& home) { return home.Path() + "/.Tarvo/Tarvo.sta"; }

TEST(HeadlessGame, HoldingThePlayerInTheExitCircleWinsTheFirstLevel)
{
    CTempDir home;
    HeadlessResult r = RunHeadless(home.Path(), WinFirstIntroLevelScript());
    ASSERT_EQ(r.m_Status, 0) << r.m_Out;
    std::vector<StateLine> s = r.States();
    ASSERT_EQ(s.size(), 3u) << r.m_Out;
    EXPECT_EQ(s[0].at("zone"), "1");
    EXPECT_EQ(s[0].at("level"), "1");
    EXPECT_EQ(s[0].at("won"), "0");
    EXPECT_NEAR(Number(s[0], "x"), -640.0, 1.0); // the player starts a third of the way from the left

    // The countdown starts when the whole player is inside the circle...
    EXPECT_EQ(s[1].at("won"), "0");
    EXPECT_GT(Number(s[1], "wintimer"), 0.0);
    // ... and the level is won only after it stayed there for three simulated seconds.
    const StateLine& won = s[2];
    EXPECT_EQ(won.at("won"), "1") << r.m_Out;
    EXPECT_EQ(won.at("finished"), "1");
    EXPECT_EQ(won.at("dead"), "0");
    EXPECT_GE(Number(won, "wintimer"), 3.0);
    // (the first print comes after the first frame inside)
    EXPECT_GE((Number(won, "frame") - Number(s[1], "frame") + 1) * 0.0125, 3.0);
    EXPECT_LT(std::fabs(Number(won, "x") - 640.0) + std::fabs(Number(won, "y")), 90.0);
}

TEST(HeadlessGame, TheIntroductionIsPlayedThroughToTheNextZone)
{
    CTempDir home;
    HeadlessResult r = RunHeadless(home.Path(), FullIntroScript());
    ASSERT_EQ(r.m_Status, 0) << r.m_Out;
    std::vector<StateLine> s = r.States();
    ASSERT_EQ(s.size(), 7u) << r.m_Out;
    // Continuing after the first level's win starts the second level.
    EXPECT_EQ(s[2].at("won"), "1");
    EXPECT_EQ(s[3].at("zone"), "1");
    EXPECT_EQ(s[3].at("level"), "2");
    EXPECT_EQ(s[3].at("attempt"), "1");
    EXPECT_EQ(s[3].at("goals"), "3");
    // The second level is won by absorbing its three targets.
    EXPECT_EQ(s[5].at("won"), "1") << r.m_Out;
    EXPECT_EQ(s[5].at("goals"), "0");
    EXPECT_EQ(s[5].at("dead"), "0");
    // Continuing after the zone's last level enters the next zone.
    EXPECT_EQ(s[6].at("zone"), "2");
    EXPECT_EQ(s[6].at("level"), "1");
    EXPECT_EQ(s[6].at("won"), "0");
    EXPECT_EQ(r.LastLine("stats zone=1 "), "stats zone=1 locked=0 completed=1 mastered=1 levels=2 L1=1/1 L2=1/1");
    EXPECT_EQ(r.LastLine("stats zone=2 ").rfind("stats zone=2 locked=0 completed=0", 0), 0u) << r.m_Out;
}

TEST(HeadlessGame, ABiggerBlobAbsorbsThePlayerAndContinuingRetries)
{
    CTempDir home;
    HeadlessResult r = RunHeadless(home.Path(), "changeLevel intro 2\n"
                                                "@until control 3000\n"
                                                "@steer 0 864 150\n" // straight into the big target
                                                "@until dead 4000\n"
                                                "@steer off\n"
                                                "@print\n"
                                                "advanceScriptText\n"
                                                "@frames 2\n"
                                                "@print\n"
                                                "@stats 1\n");
    ASSERT_EQ(r.m_Status, 0) << r.m_Out;
    std::vector<StateLine> s = r.States();
    ASSERT_EQ(s.size(), 2u) << r.m_Out;
    EXPECT_EQ(s[0].at("dead"), "1") << r.m_Out;
    EXPECT_EQ(s[0].at("finished"), "1");
    EXPECT_EQ(s[0].at("won"), "0");
    EXPECT_EQ(s[1].at("dead"), "0");
    EXPECT_EQ(s[1].at("level"), "2");
    EXPECT_EQ(s[1].at("attempt"), "2");
    EXPECT_EQ(s[1].at("failures"), "1");
    EXPECT_EQ(r.LastLine("stats zone=1 "), "stats zone=1 locked=0 completed=0 mastered=0 levels=2 L1=0/0 L2=2/0");
}

TEST(HeadlessGame, GiveUpRestartAndRandomizeStartTheLevelAgain)
{
    CTempDir home;
    HeadlessResult r = RunHeadless(home.Path(), "changeLevel intro 2\n@frames 5\n@print\n"
                                                "giveUp\n@frames 2\n@print\n"
                                                "restartLevel\n@frames 2\n@print\n"
                                                "randomizeLevel\n@frames 2\n@print\n"
                                                "gotoMainMenu\n@frames 2\n@print\n"
                                                "giveUp\nrestartLevel\nrandomizeLevel\n@frames 2\n@print\n"
                                                "@stats 1\n");
    ASSERT_EQ(r.m_Status, 0) << r.m_Out;
    std::vector<StateLine> s = r.States();
    ASSERT_EQ(s.size(), 6u) << r.m_Out;
    struct Expect {
        const char *zone, *attempt, *failures;
        bool variant;
    } expected[] = {
        {"1", "1", "0", false}, // the first attempt
        {"1", "2", "1", false}, // giving up counts a failure
        {"1", "3", "1", false}, // a restart does not
        {"1", "4", "1", true},  // a random variant of the same level
        {"0", "1", "0", false}, // the main menu's world
        {"0", "1", "0", false}, // outside a level the three do nothing
    };
    for (size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i].at("zone"), expected[i].zone);
        EXPECT_EQ(s[i].at("attempt"), expected[i].attempt);
        EXPECT_EQ(s[i].at("failures"), expected[i].failures);
        EXPECT_EQ(s[i].at("variant") != "0", expected[i].variant);
    }
    EXPECT_EQ(s[3].at("level"), "2");
    EXPECT_EQ(r.LastLine("stats zone=1 "), "stats zone=1 locked=0 completed=0 mastered=0 levels=2 L1=0/0 L2=4/0");
}

TEST(HeadlessGame, UnlockedZonesAndTheirBackupSurviveARestart)
{
    CTempDir home;
    HeadlessResult first = RunHeadless(home.Path(), FullIntroScript());
    ASSERT_EQ(first.m_Status, 0) << first.m_Out;
    const std::string saved = ReadFileBytes(StatsPath(home));
    ASSERT_FALSE(saved.empty());

    HeadlessResult second = RunHeadless(home.Path(), "@stats 1\n@stats 2\n@stats 3\n");
    ASSERT_EQ(second.m_Status, 0) << second.m_Out;
    EXPECT_EQ(second.LastLine("stats zone=1 "), "stats zone=1 locked=0 completed=1 mastered=1 levels=2 L1=1/1 L2=1/1");
    EXPECT_EQ(second.LastLine("stats zone=2 ").rfind("stats zone=2 locked=0 ", 0), 0u) << second.m_Out;
    EXPECT_EQ(second.LastLine("stats zone=3 ").rfind("stats zone=3 locked=1 ", 0), 0u) << second.m_Out;

    // The second start backed the first run's progress up before reading it.
    std::vector<fs::path> backups;
    for (const auto& e : fs::directory_iterator(home.Path() + "/.Tarvo/Stats/Backup"))
        backups.push_back(e.path());
    ASSERT_EQ(backups.size(), 1u); // the first start found no statistics to back up
    const std::string name = backups[0].filename().string();
    EXPECT_EQ(name.rfind("Tarvo_", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 8), "0000.sta") << name;
    EXPECT_EQ(ReadFileBytes(backups[0].string()), saved);
}

TEST(HeadlessGame, TheSameScriptGivesTheSameOutput)
{
    // The menu world's seed, random variants and the steering all depend on the clock: the
    // runner's clock moves by the frame time only.
    const std::string script = "@frames 50\n@print\n" + FullIntroScript() +
                               "randomizeLevel\n@frames 100\n@print\ngotoMainMenu\n@frames 30\n@print\n"
                               "changeLevel ambient1 1\n@until control 3000\n@steer 300 200\n@frames 400\n@print\n";
    CTempDir a, b;
    HeadlessResult first = RunHeadless(a.Path(), script);
    HeadlessResult second = RunHeadless(b.Path(), script);
    ASSERT_EQ(first.m_Status, 0);
    ASSERT_EQ(second.m_Status, 0);
    EXPECT_GE(first.States().size(), 10u) << first.m_Out;
    EXPECT_EQ(first.m_Out, second.m_Out);
}

TEST(HeadlessGame, ClicksAndKeysGoThroughTheBindings)
{
    CTempDir home;
    HeadlessResult r = RunHeadless(home.Path(), "changeLevel ambient2 1\n"
                                                "@until control 3000\n"
                                                "@print\n"
                                                "@pointer 1000 360\n" // right of the player, who is in the middle
                                                "@click\n"
                                                "@frames 1\n"
                                                "@print\n"
                                                "@press BACKSPACE\n" // give up
                                                "@release BACKSPACE\n"
                                                "@frames 1\n"
                                                "@print\n");
    ASSERT_EQ(r.m_Status, 0) << r.m_Out;
    std::vector<StateLine> s = r.States();
    ASSERT_EQ(s.size(), 3u) << r.m_Out;
    EXPECT_EQ(s[0].at("control"), "1");
    EXPECT_EQ(Number(s[1], "blobs"), Number(s[0], "blobs") + 1); // the shot
    EXPECT_LT(Number(s[1], "mass"), Number(s[0], "mass"));
    EXPECT_LT(Number(s[1], "vx"), 0.0); // pushed away from the pointer
    EXPECT_EQ(s[2].at("attempt"), "2");
    EXPECT_EQ(s[2].at("failures"), "1");
}

TEST(HeadlessGame, AScriptCanComeFromStandardInput)
{
    CTempDir home;
    HeadlessResult r = RunHeadless(home.Path(), "changeLevel intro 1\n@frames 3\n@print\n@echo done\n", true);
    ASSERT_EQ(r.m_Status, 0);
    ASSERT_EQ(r.States().size(), 1u) << r.m_Out;
    EXPECT_EQ(r.States()[0].at("zone"), "1");
    EXPECT_EQ(r.m_Lines.back(), "done");
}

TEST(HeadlessGame, HelpAndBadCommandLines)
{
    CTempDir home;
    HeadlessResult help = RunHeadless(home.Path(), "", false, {"--help"});
    EXPECT_EQ(help.m_Status, 0);
    EXPECT_NE(help.m_Out.find("@steer"), std::string::npos);
    EXPECT_NE(help.m_Out.find("@pointer"), std::string::npos);
    for (std::vector<std::string> args : {std::vector<std::string>{"--frame-ms", "0"}, {"--view", "big"}, {"--bogus"}}) {
        HeadlessResult bad = RunHeadless(home.Path(), "", false, args);
        EXPECT_EQ(bad.m_Status, 2) << args[0];
    }
    HeadlessResult unknown = RunHeadless(home.Path(), "@nonsense\n@until nothing\n@frames x\n");
    EXPECT_EQ(unknown.m_Status, 0);
    EXPECT_EQ(unknown.m_Lines.size(), 3u) << unknown.m_Out;
    for (const std::string& l : unknown.m_Lines)
        EXPECT_EQ(l.rfind("error: ", 0), 0u) << l;
}

// Reads the runner's output until `count` more lines holding `line` have come (false when the
// output ends first); `seen` keeps what was read, `counted` how many of those lines it held.
bool ReadUntilCount(int fd, const std::string& line, int count, std::string& seen, int& counted)
{
    char buffer[256];
    for (;;) {
        int n = 0;
        for (size_t at = seen.find(line); at != std::string::npos; at = seen.find(line, at + 1))
            ++n;
        if (n >= counted + count) {
            counted = n;
            return true;
        }
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        seen.append(buffer, static_cast<size_t>(got));
    }
}

// The runner saves the statistics at every random variant it starts and says so once the save
// is done; it is killed again and again after a chosen number of those reports plus a jitter.
// The file must always hold a whole set of statistics, and at least the last save reported.
TEST(HeadlessGame, KillingTheGameWhileItSavesNeverDamagesTheStatistics)
{
    CTempDir home;
    std::string script = "changeLevel intro 2\n@frames 1\n@echo saving\n";
    for (int i = 0; i < 4000; ++i)
        script += "randomizeLevel\n@frames 1\n@echo saved\n";
    const std::string scriptPath = home.Path() + "/saver.txt";
    WriteFileBytes(scriptPath, script);

    const uint32_t seed = 20261218;
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    uint32_t lastAttempts = 0, lastVariants = 0;
    const int kRuns = 200;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + ", seed " + std::to_string(seed));
        int out = -1;
        pid_t pid = StartHeadless(home.Path(), scriptPath, &out);
        ASSERT_GT(pid, 0);
        const int saves = static_cast<int>(random() % 4);
        const auto jitter = std::chrono::microseconds(random() % 2000);
        std::string seen;
        int counted = 0;
        const bool started = ReadUntilCount(out, "saving\n", 1, seen, counted);
        counted = 0;
        const bool reached = started && ReadUntilCount(out, "saved\n", saves, seen, counted);
        std::this_thread::sleep_for(jitter);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(out);
        ASSERT_TRUE(reached) << "the runner stopped before its saves were reported:\n" << seen;

        const std::string bytes = ReadFileBytes(StatsPath(home));
        ASSERT_FALSE(bytes.empty());
        CGameStats stats;
        ASSERT_TRUE(stats.ReadStatsBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size())));
        std::vector<uint8_t> again = stats.WriteStatsBytes();
        ASSERT_EQ(std::string(again.begin(), again.end()), bytes) << "a partial file";
        // Each variant is counted before its save, and each run starts from the file the last
        // one left: the file holds every variant reported saved, and progress never goes back.
        const LevelStats& level = stats.GetLevelStats(1, 2);
        ASSERT_GE(level.variantsPlayed, lastVariants + static_cast<uint32_t>(counted));
        ASSERT_GE(level.attempts, lastAttempts);
        lastVariants = level.variantsPlayed;
        lastAttempts = level.attempts;
    }
}

} // namespace
