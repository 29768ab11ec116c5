// Replays end to end through the runner: levels played by the built runner are recorded into a
// temporary HOME and each recording plays back to the same end; the best replay is the fastest
// win, and the menus' command shows it; files that cannot be played are refused with their
// reason by both programs. (The game's window plays them in ReplayWindowTest.)

#include "ReplaySupport.h"

#include "replay/ReplayFormat.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

using namespace tarvo_test;
namespace fs = std::filesystem;

namespace {

TEST(ReplayGame, EveryLevelOfTheFirstTwoZonesReplaysToTheSameEnd)
{
    CTempDir home;
    const HeadlessResult played = RunHeadless(home.Path(), FirstTwoZonesScript());
    ASSERT_EQ(played.m_Status, 0) << played.m_Out;
    const std::vector<StateLine> ends = MarkedEnds(played);
    ASSERT_EQ(ends.size(), 4u) << played.m_Out;
    const std::vector<std::string> replays = RecentReplays(home);
    ASSERT_EQ(replays.size(), 4u);
    const char* const levels[] = {"zone1-level1", "zone1-level2", "zone2-level1", "zone2-level2"};
    for (size_t i = 0; i < replays.size(); ++i) {
        SCOPED_TRACE(replays[i]);
        EXPECT_NE(replays[i].find(levels[i]), std::string::npos);
        EXPECT_EQ(ReplayedEnd(PlayInRunner(home, replays[i])), ends[i]);
    }
    EXPECT_EQ(ends[0].at("won"), "1");
    EXPECT_EQ(ends[1].at("won"), "1");
    EXPECT_EQ(ends[2].at("zone"), "2");
    EXPECT_EQ(RecentReplays(home).size(), 4u); // playing records nothing
}

TEST(ReplayGame, TheBestReplayIsTheFastestWinAndTheMenusShowIt)
{
    CTempDir home;
    std::vector<double> times;
    for (const char* speed : {"70", "160", "100"}) {
        // Entered from the main menu a moment after the start, as a player does.
        std::string script = "@frames 20\n" + WinFirstIntroLevelScript();
        script.replace(script.find("@steer 640 0"), 12, std::string("@steer 640 0 ") + speed);
        const HeadlessResult r = RunHeadless(home.Path(), script + MarkEnd());
        ASSERT_EQ(r.m_Status, 0) << r.m_Out;
        ASSERT_EQ(MarkedEnds(r).size(), 1u) << r.m_Out;
        times.push_back(Number(MarkedEnds(r)[0], "time"));
    }
    ASSERT_NE(times[0], times[1]);
    const std::string bestFile = home.Path() + "/.Tarvo/Replays/Best/zone1-level1.replay";
    const StateLine best = ReplayedEnd(PlayInRunner(home, bestFile));
    EXPECT_EQ(Number(best, "time"), *std::min_element(times.begin(), times.end()));
    EXPECT_EQ(best.at("won"), "1");

    // What a level button does: the best replay from the main menu, and the menu back after.
    const HeadlessResult shown = RunHeadless(home.Path(), "@frames 30\nwatchBestReplay 1 1\n@frames 3\n@print\n"
                                                          "@until watching==0 5000\n@frames 3\n@print\n");
    ASSERT_EQ(shown.m_Status, 0) << shown.m_Out;
    const std::vector<StateLine> s = shown.States();
    ASSERT_EQ(s.size(), 2u) << shown.m_Out;
    EXPECT_EQ(s[0].at("watching"), "1");
    EXPECT_EQ(s[0].at("zone"), "1");
    EXPECT_EQ(s[1].at("watching"), "0");
    EXPECT_EQ(s[1].at("zone"), "0");
    EXPECT_NE(ReadFileBytes(home.Path() + "/.Tarvo/Tarvo.log").find("Replay: the replay plays as it was recorded: won"),
              std::string::npos);
    EXPECT_EQ(RecentReplays(home).size(), 3u); // showing it recorded nothing
}

// Each refused file: exit status 2 and a sentence on standard error naming the file and why,
// from both programs.
TEST(ReplayGame, FilesThatCannotBePlayedAreRefusedWithTheirReason)
{
    CTempDir home;
    ASSERT_EQ(RunHeadless(home.Path(), WinFirstIntroLevelScript()).m_Status, 0);
    const std::vector<std::string> replays = RecentReplays(home);
    ASSERT_EQ(replays.size(), 1u);
    const std::string good = ReadFileBytes(replays[0]);
    auto damaged = [&home](const std::string& name, const std::string& bytes) {
        WriteFileBytes(home / name, bytes);
        return home / name;
    };
    // Another build's: the sources' fingerprint changed, and the checksum made right again.
    std::vector<uint8_t> sealed(good.begin(), good.end());
    sealed[19] ^= 1;
    SealReplay(sealed);
    const std::string otherBuild(sealed.begin(), sealed.end());
    ASSERT_EQ(mkfifo((home / "pipe.replay").c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* says;
    } cases[] = {
        {damaged("cut.replay", good.substr(0, good.size() / 2)), "it is cut short"},
        {damaged("flipped.replay", std::string(good).replace(good.size() / 2, 1, 1, '\x55')), "it is damaged"},
        {damaged("build.replay", otherBuild), "it was recorded by Tarvo 1.6.1 (build "},
        {damaged("text.replay", "fireMass 1\n"), "it is not a Tarvo replay"},
        {home.Path(), "it is not a regular file"},
        {home / "pipe.replay", "it is not a regular file"},
        {home / "missing.replay", "it cannot be read"},
    };
    for (const Case& c : cases) {
        for (const char* program : {"tarvo-headless", "tarvo"}) {
            SCOPED_TRACE(std::string(program) + " " + c.path);
            const std::vector<std::string> arguments =
                program == std::string("tarvo") ? std::vector<std::string>{"replay", c.path}
                                                : std::vector<std::string>{"--replay", c.path};
            const HeadlessResult r = RunProgram(program, home.Path(), arguments);
            EXPECT_EQ(r.m_Status, 2) << r.m_Out;
            EXPECT_NE(r.m_Out.find(std::string(program) + ": cannot play " + c.path + ": " + c.says),
                      std::string::npos)
                << r.m_Out;
        }
    }
}

} // namespace
