// Replays in the game's window: attempts the runner recorded play back in the real game, on an
// X server of the test's own, to the end they were recorded with; a run drawn and heard plays
// back the same with neither, and without its particles; and the map shows a won level's bests
// and, from the small button beside it, its best replay.

#include "MousePlaySupport.h"
#include "ReplaySupport.h"
#include "WindowSupport.h"

#include "progress/GameStats.h"
#include "support/TestSupport.h"
#include "ui/MainMenuLayout.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace tarvo_test;

namespace {

// A replay plays at its recorded pace, or slower where the machine draws slower (a busy machine
// with two software threads may take several times as long): its end is waited for so long.
constexpr std::chrono::seconds kReplayPatience = std::chrono::minutes(6);

// The games these tests start draw with two of Mesa's threads: a replay plays the same at any
// speed, and the tests running beside them keep the machine's other cores.
class ReplayWindow : public ::testing::Test {
protected:
    ReplayWindow() { setenv("LP_NUM_THREADS", "2", 1); }
    ~ReplayWindow() override { unsetenv("LP_NUM_THREADS"); }
};

TEST_F(ReplayWindow, TheGamePlaysEveryRecordedLevelOfTheFirstTwoZonesToItsEnd)
{
    CTempDir home;
    const HeadlessResult played = RunHeadless(home.Path(), FirstTwoZonesScript());
    ASSERT_EQ(played.m_Status, 0) << played.m_Out;
    const std::vector<std::string> replays = RecentReplays(home);
    ASSERT_EQ(replays.size(), 4u);
    CPrivateXServer x;
    TARVO_REQUIRE_X_SERVER(x);
    // At the recorded pace: the frame limiter keeps a core busy, so one at a time.
    for (const std::string& replay : replays) {
        SCOPED_TRACE(replay);
        CGameProcess game(home.Path(), x.Display(), {"replay", replay, "nosound"});
        EXPECT_EQ(game.Wait(kReplayPatience), 0) << game.Output();
        EXPECT_NE(game.Output().find("replay match: the replay plays as it was recorded"), std::string::npos)
            << game.Output();
    }
    EXPECT_EQ(RecentReplays(home).size(), 4u); // playing records nothing
}

TEST_F(ReplayWindow, ARunDrawnAndHeardReplaysTheSameWithoutEitherAndWithoutParticles)
{
    TARVO_REQUIRE_DISPLAY();
    CTempDir home;
    setenv("ALSOFT_DRIVERS", "null", 1); // a sound device that plays in real time
    const HeadlessResult played =
        RunHeadless(home.Path(), WinFirstIntroLevelScript() + MarkEnd(), false, {"--render", "--sound"});
    unsetenv("ALSOFT_DRIVERS");
    ASSERT_EQ(played.m_Status, 0) << played.m_Out;
    const std::vector<StateLine> ends = MarkedEnds(played);
    ASSERT_EQ(ends.size(), 1u) << played.m_Out;
    ASSERT_EQ(ends[0].at("won"), "1");
    const std::vector<std::string> replays = RecentReplays(home);
    ASSERT_EQ(replays.size(), 1u);
    EXPECT_EQ(ReplayedEnd(PlayInRunner(home, replays[0], {"--no-particles"})), ends[0]);
}

// The centre of the cyan pixels (green and blue well above red: more so than the world's cyan
// creatures behind the map) in a rectangle; false when there are hardly any.
bool FindCyanDisc(const WindowShot& shot, int x0, int y0, int x1, int y1, int& x, int& y)
{
    long sx = 0, sy = 0, n = 0;
    for (int py = std::max(0, y0); py < std::min(shot.m_Height, y1); ++py)
        for (int px = std::max(0, x0); px < std::min(shot.m_Width, x1); ++px) {
            const uint8_t* c = &shot.m_Rgb[static_cast<size_t>((py * shot.m_Width + px) * 3)];
            if (c[1] > 100 && c[1] > c[0] + 50 && c[2] > c[0] + 70) {
                sx += px;
                sy += py;
                ++n;
            }
        }
    if (n < 12)
        return false;
    x = static_cast<int>(sx / n);
    y = static_cast<int>(sy / n);
    return true;
}

// The pointer on the intro's first level button, its zone open, until the banner's first line
// has stopped changing; its width then (0 when it never settled).
int PointAtFirstIntroLevel(CPointer& p, const CScreenMap& map, int& levelX, int& levelY)
{
    int x = 0, y = 0;
    map.Zone(1, x, y);
    const ZoneTierInfo& tier = TierInfo(EZoneTier::kIntro);
    levelX = x - static_cast<int>(0.035f * tier.m_Spacing * static_cast<float>(map.W()));
    levelY = y + static_cast<int>(0.045f * tier.m_Spacing * static_cast<float>(map.H()));
    // The zone swells open under the pointer before its levels can be hovered.
    if (!OpenZoneUnderPointer(p, map, 1))
        return 0;
    int width = -1, last = -2;
    WaitFor(
        [&] {
            p.MoveTo(levelX, levelY);
            Sleep(0.5);
            last = width;
            width = BannerColumns(p.Shot(), EBannerLine::kState);
            return width > 0 && width == last;
        },
        30.0);
    return width == last ? width : 0;
}

// The game's map once it has settled, with the pointer on the intro's first level: the width
// of the banner's text then (0 when the map or the banner never settled), and a picture of the
// screen for a look.
int ShowFirstIntroLevel(const CGameProcess& game, const std::string& display, CPointer& p, int& levelX, int& levelY,
                        const char* picture)
{
    if (!p.FindGameWindow())
        return 0;
    const CScreenMap map(p);
    WindowShot shot;
    if (!WaitForSteadyMap(game, p, map, shot))
        return 0;
    const int width = PointAtFirstIntroLevel(p, map, levelX, levelY);
    RunTool(display, {"import", "-window", "root", picture});
    return width;
}

TEST_F(ReplayWindow, TheMapShowsAWonLevelsBestsAndItsBestReplayFromTheButtonBesideIt)
{
    CTempDir home, plain;
    // A win as a player makes it, from the map a moment after the start.
    ASSERT_EQ(RunHeadless(home.Path(), "@frames 20\n" + WinFirstIntroLevelScript()).m_Status, 0);
    ASSERT_TRUE(std::filesystem::exists(home.Path() + "/.Tarvo/Replays/Best/zone1-level1.replay"));
    // The same records with no bests kept (and no replay), to see what the bests add.
    {
        const std::string bytes = ReadFileBytes(home.Path() + "/.Tarvo/Tarvo.sta");
        CGameStats stats;
        ASSERT_TRUE(
            stats.ReadStatsBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size())));
        stats.m_Zones[1].m_Levels[0].bestTime = kNoBestValue;
        stats.m_Zones[1].m_Levels[0].bestMassSpent = kNoBestValue;
        std::filesystem::create_directories(plain.Path() + "/.Tarvo");
        const std::vector<uint8_t> without = stats.WriteStatsBytes();
        WriteFileBytes(plain.Path() + "/.Tarvo/Tarvo.sta", std::string(without.begin(), without.end()));
    }
    // The zones rest at their homes on the map instead of drifting.
    for (const CTempDir* h : {&home, &plain})
        WriteFileBytes(h->Path() + "/.Tarvo/UserBindings.cfg", "menuNoiseEnabled 0\n");
    CPrivateXServer x;
    TARVO_REQUIRE_X_SERVER(x);
    const std::vector<std::string> options = {"window", "nosplash", "nosound"};
    int lx = 0, ly = 0, plainWidth = 0;
    {
        CGameProcess game(plain.Path(), x.Display(), options);
        CPointer p(x.Display());
        plainWidth = ShowFirstIntroLevel(game, x.Display(), p, lx, ly, "replay-map-plain.png");
        ASSERT_GT(plainWidth, 0) << game.Output(); // the zone's state and the level's name
    }

    CGameProcess game(home.Path(), x.Display(), options);
    CPointer p(x.Display());
    const int width = ShowFirstIntroLevel(game, x.Display(), p, lx, ly, "replay-map-bests.png");
    EXPECT_GT(width, plainWidth * 3 / 2) << "the best time and least mass spent follow \"Completed\"";

    // The replay button: a cyan disc just outside the level, away from the zone's centre. It
    // shows the best replay, and the map comes back at its end.
    int rx = 0, ry = 0;
    ASSERT_TRUE(FindCyanDisc(p.Shot(), lx - 70, ly - 10, lx + 10, ly + 70, rx, ry)) << "no replay button seen";
    p.MoveTo(rx, ry);
    Sleep(0.5);
    RunTool(x.Display(), {"import", "-window", "root", "replay-map-watch.png"});
    p.ClickAt(rx, ry);
    EXPECT_TRUE(game.WaitForOutput("Showing the best replay of zone 1 level 1")) << game.Output();
    EXPECT_TRUE(game.WaitForOutput("Replay: the replay plays as it was recorded: won", 1, kReplayPatience))
        << game.Output();
    const CScreenMap map(p);
    EXPECT_TRUE(WaitFor([&] { return IntroShines(p.Shot(), map); }, 60.0)) << "the map is back";
}

} // namespace
