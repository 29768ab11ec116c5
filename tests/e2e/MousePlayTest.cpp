// The real game in a window of its own X server, played with the mouse (and the continue key)
// through xdotool, as a player would: the splash, the map, a level won, the pause menu and its
// pages, the exit page, the files the run leaves, and a second start.
#include "MousePlaySupport.h"
#include "MouseSupport.h"
#include "WindowSupport.h"

#include "core/File.h"
#include "progress/GameStats.h"
#include "support/TestSupport.h"
#include "ui/AchievementsScreen.h"
#include "ui/GameMenus.h"
#include "ui/MainMenuLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

using namespace tarvo_test;

namespace {

// The second level button of the intro, which shows while the pointer rests on the intro
// zone: (+0.035 of the layout's width, 0.045 of its height below) from its centre. How much
// greener than red it is, in percent: once it is drawn (red or white on the dark dish), twenty
// frames on (a quarter of a second of the game's time at least: the zone has swollen open), and
// averaged over ten frames, as the button pulses.
double IntroSecondLevelGreen(CPointer& p, const CScreenMap& map, WindowShot& shot)
{
    int x = 0, y = 0;
    map.Zone(1, x, y);
    const int lx = x + static_cast<int>(0.035f * static_cast<float>(map.W()));
    const int ly = y + static_cast<int>(0.045f * static_cast<float>(map.H()));
    const double dish = p.Shot().Mean(lx - 6, ly - 6, lx + 6, ly + 6, 0);
    p.MoveTo(x, y);
    EXPECT_TRUE(WaitFor([&] { return p.Shot().Mean(lx - 6, ly - 6, lx + 6, ly + 6, 0) > dish + 25.0; }, 120.0))
        << "the intro's level buttons never showed";
    EXPECT_TRUE(ForNewFrames(p, 20, [](const WindowShot&) {}));
    double sum = 0;
    EXPECT_TRUE(ForNewFrames(p, 10, [&](const WindowShot& s) {
        sum += 100.0 * s.Mean(lx - 6, ly - 6, lx + 6, ly + 6, 1) / std::max(s.Mean(lx - 6, ly - 6, lx + 6, ly + 6, 0), 1.0);
        shot = s;
    }));
    return sum / 10.0;
}

bool IntroShines(const WindowShot& shot, const CScreenMap& map)
{
    int x = 0, y = 0;
    map.Zone(1, x, y);
    return shot.CountBright(x - 20, y - 20, x + 20, y + 20, 100) > 800;
}

// The map is up once the game says so and the intro zone shines, and has finished fading in
// (and opening zones) once zone 2's square holds still.
bool WaitForSteadyMap(const CGameProcess& game, CPointer& p, const CScreenMap& map, WindowShot& shot, int shown = 1)
{
    if (!WaitForLine(game, "The map of zones is shown", shown))
        return false;
    int x = 0, y = 0;
    map.Zone(2, x, y);
    return WaitForStillSquare(p, x, y, 35, shot, [&](const WindowShot& s) { return IntroShines(s, map); });
}

// The first level of the intro: each card that waits gets the continue key, until the player
// is in control; then two shots behind the player (which sits in the middle of the view, on its
// middle row) send it slowly across the dish, through the glowing circle, where it stays long
// enough to win whatever the frame rate.
void PlayFirstIntroLevel(const CGameProcess& game, CPointer& p)
{
    PlayThroughCards(game, p, "Zone 1 level 1: ", 1);
    for (int i = 0; i < 2; ++i) {
        p.ClickAt(5, p.Height() / 2);
        Sleep(0.55);
    }
}

// Waits for the map to settle, then clicks the intro zone: its first level starts. False when
// the map never settled.
bool EnterTheIntroFromTheMap(const CGameProcess& game, CPointer& p, const CScreenMap& map)
{
    WindowShot shot;
    if (!WaitForSteadyMap(game, p, map, shot))
        return false;
    int x = 0, y = 0;
    map.Zone(1, x, y);
    p.MoveTo(x, y);
    p.ClickAt(x, y);
    return WaitForLine(game, "Zone 1 level 1: attempt 1 begins");
}

TEST(MousePlay, AFreshStartIsPlayedFromTheSplashToTheExitPageAndTheNextStartShowsTheLevelItOpened)
{
    CPrivateXServer server;
    TARVO_REQUIRE_X_SERVER(server);
    CTempHome home;
    // The zones hold still on the map (they drift on a noise field otherwise), so that the
    // pictures of two starts can be compared at the same places.
    WriteFileBytes(home.UserDir() + "UserBindings.cfg", "menuNoiseEnabled 0\n");
    WindowShot before;
    double lockedLevel = 0.0;
    {
        CGameProcess game(home.Home(), server.Display(), {"window", "nosound"});
        CPointer p(server.Display());
        ASSERT_TRUE(p.FindGameWindow());
        CScreenMap map(p);

        // The splash shows its emblem in the middle; clicks (in an empty corner) skip it.
        const int cx = map.W() / 2, cy = map.H() / 2;
        ASSERT_TRUE(WaitFor([&] { return p.Shot().CountBright(cx - 128, cy - 128, cx + 128, cy + 128) > 200; }, 60.0))
            << "no splash";
        ASSERT_TRUE(WaitFor(
            [&] {
                p.ClickAt(20, map.H() - 20);
                return CountInOutput(game, "The map of zones is shown") > 0;
            },
            90.0))
            << "the map never came";
        ASSERT_TRUE(WaitForSteadyMap(game, p, map, before));

        // The intro zone opens under the pointer: its second level is locked (red). The zone,
        // clicked on the map, starts its first level, which is won with the mouse.
        lockedLevel = IntroSecondLevelGreen(p, map, before);
        // Red, though the world drifting behind the map tints it a little (the open level's
        // green is checked against it below).
        EXPECT_LT(lockedLevel, 80.0);
        int x = 0, y = 0;
        map.Zone(1, x, y);
        p.ClickAt(x, y);
        ASSERT_TRUE(WaitForLine(game, "Zone 1 level 1: attempt 1 begins"));
        PlayFirstIntroLevel(game, p);
        ASSERT_TRUE(WaitForLine(game, "Zone 1 level 1: won", 1, 240.0)) << "the level was not won";
        ASSERT_TRUE(WaitFor([&] { return PathExists(ScorePath(home)); }, 60.0)) << "no score file";

        // The continue key: the next level. There, Escape opens the pause menu; its sound page
        // takes the music to 0.3; the exit page ends the game.
        p.Key("space");
        ASSERT_TRUE(WaitForLine(game, "Zone 1 level 2: the player is in control"));
        p.Key("Escape");
        ASSERT_TRUE(WaitForLine(game, "Menu page: pause"));
        p.ClickAt(map.W() / 2, map.Row(-1));
        ASSERT_TRUE(WaitForLine(game, "Menu page: sounds"));
        int sx = 0, sy = 0;
        map.MusicSlider(0.3f, sx, sy);
        p.ClickAt(sx, sy);
        p.ClickAt(map.W() / 2, map.Row(6)); // back
        ASSERT_TRUE(WaitForLine(game, "Menu page: pause", 2));
        p.ClickAt(map.W() / 2, map.Row(6)); // the exit page
        ASSERT_TRUE(WaitForLine(game, "Menu page: exit"));
        p.ClickAt(map.W() / 2, map.Row(2)); // quit
        EXPECT_EQ(game.Wait(), 0);
    }

    EXPECT_NEAR(ConfigValue(ReadFileBytes(home.UserDir() + "Config.cfg"), "ss_MusicGain"), 0.3f, 1e-4f);

    const ReadScores scores = ReadScoreFile(ScorePath(home));
    ASSERT_TRUE(scores.m_Valid);
    ASSERT_EQ(scores.m_Levels.size(), 1u);
    EXPECT_EQ(scores.m_Levels[0].first, "I-1");
    ASSERT_EQ(scores.m_Levels[0].second.size(), 1u);
    const auto [fraction, seconds] = scores.m_Levels[0].second[0];
    EXPECT_GT(fraction, 0.0f);
    EXPECT_LT(fraction, 1.0f);
    EXPECT_GT(seconds, 5.0f);

    CGameStats stats;
    ASSERT_TRUE(stats.ReadStatsFile(L"Tarvo.sta"));
    EXPECT_EQ(stats.GetLevelStats(1, 1).wins, 1u);
    EXPECT_GE(stats.GetLevelStats(1, 2).attempts, 1u) << "the second level was entered";

    // A second start: the intro's second level is open on the map now (white); the zone after
    // the intro opens only once both its levels are won.
    CGameProcess again(home.Home(), server.Display(), {"window", "nosound", "nosplash"});
    CPointer p(server.Display());
    ASSERT_TRUE(p.FindGameWindow());
    CScreenMap map(p);
    WindowShot after;
    ASSERT_TRUE(WaitForSteadyMap(again, p, map, after));
    const double openLevel = IntroSecondLevelGreen(p, map, after);
    std::printf("the intro's second level: green %.0f %% of red locked, %.0f %% open\n", lockedLevel, openLevel);
    EXPECT_GT(openLevel, 90.0);
    EXPECT_GT(openLevel, lockedLevel + 25.0);
    p.Key("Escape");
    ASSERT_TRUE(WaitForLine(again, "Menu page: main"));
    p.ClickAt(map.W() / 2, map.Row(6)); // the first page's quit row
    EXPECT_EQ(again.Wait(), 0);
}

// The achievements screen shows the smart branch's completion locked (its status red) and the
// game's completion earned (no red).
void ExpectTheCompletionListedAsEarned(CPointer& p, const CScreenMap& map)
{
    const PanelPlace complete = AchievementPanelPlace(kAchievementLayout[6], map.W(), map.H()); // index 5
    const PanelPlace smart = AchievementPanelPlace(kAchievementLayout[5], map.W(), map.H());    // index 4
    auto statusRed = [&](const WindowShot& s, const PanelPlace& place) {
        const int top = map.H() - place.m_Y - 31;
        return s.CountRed(place.m_X + 2, top - 10, place.m_X + 70, top + 10);
    };
    WindowShot shot;
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = p.Shot();
            return statusRed(shot, smart) > 20;
        },
        60.0))
        << "no achievements screen";
    EXPECT_EQ(statusRed(shot, complete), 0) << "the game's completion is listed as earned";
}

TEST(MousePlay, AnAchievementEarnedInPlaySlidesInAndIsListedOnItsScreen)
{
    CPrivateXServer server;
    TARVO_REQUIRE_X_SERVER(server);
    CTempHome home;
    {
        // A player who has done the final zones of every branch but never won since: the next
        // counted win completes the game.
        std::filesystem::create_directories(home.UserDir() + "Stats/Backup");
        CGameStats seed;
        seed.LoadStats(false);
        for (int zone : {4, 5, 6, 12, 13, 14, 20}) {
            seed.m_Zones[zone].m_Locked = 0;
            seed.m_Zones[zone].m_Completed = 1;
        }
        ASSERT_TRUE(seed.SaveStats());
    }
    CGameProcess game(home.Home(), server.Display(), {"window", "nosound", "nosplash"});
    CPointer p(server.Display());
    ASSERT_TRUE(p.FindGameWindow());
    CScreenMap map(p);
    ASSERT_TRUE(EnterTheIntroFromTheMap(game, p, map));
    PlayFirstIntroLevel(game, p);
    ASSERT_TRUE(WaitForLine(game, "Zone 1 level 1: won", 1, 240.0)) << "the level was not won";

    // The notification hangs at the top right; a click on it opens the achievements screen.
    const int nx = std::max(map.W() - 520, 0);
    ASSERT_TRUE(WaitFor([&] { return p.Shot().CountBright(nx, 40, nx + 480, 100) > 300; }, 120.0)) << "no notification";
    p.ClickAt(nx + 240, 70);
    ASSERT_TRUE(WaitForLine(game, "Menu page: achievements"));
    ExpectTheCompletionListedAsEarned(p, map);

    // Escape closes the screen, Escape again opens the pause menu: its exit page quits.
    p.Key("Escape");
    ASSERT_TRUE(WaitForLine(game, "The menus are closed"));
    p.Key("Escape");
    ASSERT_TRUE(WaitForLine(game, "Menu page: pause"));
    p.ClickAt(map.W() / 2, map.Row(6));
    ASSERT_TRUE(WaitForLine(game, "Menu page: exit"));
    p.ClickAt(map.W() / 2, map.Row(2));
    EXPECT_EQ(game.Wait(), 0);
    CGameStats stats;
    ASSERT_TRUE(stats.ReadStatsFile(L"Tarvo.sta"));
    EXPECT_EQ(stats.m_Achievements[5], 1);

    // A second start lists it as earned (a key bound to the screen's command opens it).
    WriteFileBytes(home.UserDir() + "UserBindings.cfg", "bind F7 gotoAchievements\n");
    CGameProcess again(home.Home(), server.Display(), {"window", "nosound", "nosplash"});
    CPointer q(server.Display());
    ASSERT_TRUE(q.FindGameWindow());
    ASSERT_TRUE(WaitForLine(again, "The map of zones is shown"));
    q.Key("F7");
    ASSERT_TRUE(WaitForLine(again, "Menu page: achievements"));
    ExpectTheCompletionListedAsEarned(q, map);
    q.Key("Escape");
    ASSERT_TRUE(WaitForLine(again, "The menus are closed"));
    q.Key("Escape");
    ASSERT_TRUE(WaitForLine(again, "Menu page: main"));
    q.ClickAt(map.W() / 2, map.Row(6)); // the first page's quit row
    EXPECT_EQ(again.Wait(), 0);
}

} // namespace
