// The real game in a window of its own X server, played with the mouse (and the continue key)
// through xdotool, as a player would: the splash, the map, a level won, the pause menu and its
// pages, the exit page, the files the run leaves, and a second start.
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
#include <cstring>
#include <filesystem>

using namespace tarvo_test;

namespace {

// Where things are in the game's window (its view, as the window is larger than 800 x 600).
class CScreenMap {
public:
    explicit CScreenMap(const CPointer& p) : m_W(p.Width()), m_H(p.Height()) {}

    // A zone's home on the map, window coordinates.
    void Zone(int zone, int& x, int& y) const
    {
        const float w = static_cast<float>(m_W), h = static_cast<float>(m_H);
        float lw = w, lh = h;
        if (w / h > 16.0f / 9.0f)
            lw = 16.0f / 9.0f * h;
        else if (w / h < 4.0f / 3.0f)
            lh = 0.75f * w;
        const float u = std::min(lw, lh);
        const ZoneButtonLayout& z = kZoneButtons[zone];
        x = static_cast<int>(0.5f * w + u * z.m_X);
        y = m_H - static_cast<int>(0.42f * h + u * z.m_Y);
    }
    // The middle of row k of the game menu.
    int Row(int k) const
    {
        const MenuLayout l = MenuLayout::ForView(m_W, m_H);
        return m_H - l.RowY(k) - l.m_RowHeight / 2;
    }
    int W() const { return m_W; }
    int H() const { return m_H; }

private:
    int m_W, m_H;
};

// How much greener than red the square of 70 pixels round a zone's home is, in percent: an
// open zone of the ambient branch is drawn cyan, a locked one dark red; the intro zone white.
double ZoneGreen(const WindowShot& shot, const CScreenMap& map, int zone)
{
    int x = 0, y = 0;
    map.Zone(zone, x, y);
    const double red = shot.Mean(x - 35, y - 35, x + 35, y + 35, 0);
    return 100.0 * shot.Mean(x - 35, y - 35, x + 35, y + 35, 1) / std::max(red, 1.0);
}

// The same for the second level button of the intro, which shows while the pointer rests on
// the intro zone: (+0.035 of the layout's width, 0.045 of its height below) from its centre.
double IntroSecondLevelGreen(CPointer& p, const CScreenMap& map, WindowShot& shot)
{
    int x = 0, y = 0;
    map.Zone(1, x, y);
    p.MoveTo(x, y);
    Sleep(1.0); // the zone has swollen open (a fifth of a second) and holds still under the pointer
    shot = p.Shot();
    const int lx = x + static_cast<int>(0.035f * static_cast<float>(map.W()));
    const int ly = y + static_cast<int>(0.045f * static_cast<float>(map.H()));
    const double red = shot.Mean(lx - 6, ly - 6, lx + 6, ly + 6, 0);
    return 100.0 * shot.Mean(lx - 6, ly - 6, lx + 6, ly + 6, 1) / std::max(red, 1.0);
}

bool IntroShines(const WindowShot& shot, const CScreenMap& map)
{
    int x = 0, y = 0;
    map.Zone(1, x, y);
    return shot.CountBright(x - 20, y - 20, x + 20, y + 20, 100) > 800;
}

// The map is up once the intro zone shines, and has finished fading in once two pictures a
// moment apart look the same there.
bool WaitForSteadyMap(CPointer& p, const CScreenMap& map, WindowShot& shot)
{
    if (!WaitFor([&] { return IntroShines(p.Shot(), map); }, 60.0))
        return false;
    // A second apart, so that a zone's unlock animation counts as change.
    double last = -1.0;
    return WaitFor(
        [&] {
            Sleep(1.0);
            shot = p.Shot();
            const double now = ZoneGreen(shot, map, 2);
            const bool steady = std::fabs(now - last) < 1.0;
            last = now;
            return steady;
        },
        30.0);
}

// The first level of the intro: the cards go on with the continue key; then two shots behind
// the player (which sits in the middle of the view, on its middle row) send it slowly across
// the dish, through the glowing circle, where it stays long enough to win whatever the frame
// rate.
void PlayFirstIntroLevel(CPointer& p)
{
    // Thirty seconds of presses: the cards need about thirteen of the game's time, and a slow
    // machine's game runs behind the clock. Presses once the player is in control do nothing.
    for (int i = 0; i < 60; ++i) {
        p.Key("space");
        Sleep(0.5);
    }
    for (int i = 0; i < 2; ++i) {
        p.ClickAt(5, p.Height() / 2);
        Sleep(0.55);
    }
}

// Waits for the map to settle, then clicks the intro zone: its first level starts. False when
// the map never settled.
bool EnterTheIntroFromTheMap(CPointer& p, const CScreenMap& map)
{
    WindowShot shot;
    if (!WaitForSteadyMap(p, map, shot))
        return false;
    int x = 0, y = 0;
    map.Zone(1, x, y);
    p.MoveTo(x, y);
    Sleep(0.3);
    p.ClickAt(x, y);
    return true;
}

std::string ScorePath(const CTempHome& home) { return home.UserDir() + "Stats/LocalPlayer.sco"; }

// The score file as this test reads it: levels of (key, entries of (fraction, time)).
struct ReadScores {
    bool m_Valid = false;
    std::vector<std::pair<std::string, std::vector<std::pair<float, float>>>> m_Levels;
};

ReadScores ReadScoreFile(const std::string& path)
{
    ReadScores out;
    const std::string bytes = ReadFileBytes(path);
    size_t at = 0;
    auto u32 = [&](uint32_t& v) {
        if (at + 4 > bytes.size())
            return false;
        v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
        at += 4;
        return true;
    };
    uint32_t version = 0, levels = 0;
    if (bytes.empty() || bytes[0] != 0)
        return out;
    at = 1;
    if (!u32(version) || version != 2 || !u32(levels))
        return out;
    for (uint32_t l = 0; l < levels; ++l) {
        uint32_t keyBytes = 0, entries = 0;
        if (!u32(keyBytes) || keyBytes % 4 != 0)
            return out;
        std::string key;
        for (uint32_t i = 0; i < keyBytes / 4; ++i) {
            uint32_t c = 0;
            if (!u32(c))
                return out;
            key += static_cast<char>(c);
        }
        if (!u32(entries))
            return out;
        std::vector<std::pair<float, float>> list;
        for (uint32_t e = 0; e < entries; ++e) {
            uint32_t a = 0, b = 0;
            if (!u32(a) || !u32(b))
                return out;
            float fa = 0, fb = 0;
            std::memcpy(&fa, &a, 4);
            std::memcpy(&fb, &b, 4);
            list.emplace_back(fa, fb);
        }
        out.m_Levels.emplace_back(key, list);
    }
    out.m_Valid = at == bytes.size();
    return out;
}

// The value a "Config.cfg" line gives a setting, or NaN.
float ConfigValue(const std::string& config, const std::string& name)
{
    const size_t at = config.find(name + " \"");
    if (at == std::string::npos)
        return std::nanf("");
    return std::strtof(config.c_str() + at + name.size() + 2, nullptr);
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
                return IntroShines(p.Shot(), map);
            },
            60.0))
            << "the map never came";
        ASSERT_TRUE(WaitForSteadyMap(p, map, before));

        // The intro zone opens under the pointer: its second level is locked (red). The zone,
        // clicked on the map, starts its first level, which is won with the mouse.
        lockedLevel = IntroSecondLevelGreen(p, map, before);
        // Red, though the world drifting behind the map tints it a little (the open level's
        // green is checked against it below).
        EXPECT_LT(lockedLevel, 80.0);
        int x = 0, y = 0;
        map.Zone(1, x, y);
        p.ClickAt(x, y);
        PlayFirstIntroLevel(p);
        ASSERT_TRUE(WaitFor([&] { return PathExists(ScorePath(home)); }, 90.0)) << "the level was not won";

        // The continue key: the next level. There, Escape opens the pause menu; its sound page
        // takes the music to 0.3; the exit page ends the game.
        Sleep(1.0);
        p.Key("space");
        Sleep(3.0);
        p.Key("Escape");
        Sleep(0.6);
        p.ClickAt(map.W() / 2, map.Row(-1));
        Sleep(0.6);
        const MenuLayout l = MenuLayout::ForView(map.W(), map.H());
        const int sliderY = map.H() - static_cast<int>(std::trunc(0.485f * static_cast<float>(map.H()))) - 4;
        p.ClickAt(l.m_ColumnX + 47 + static_cast<int>(0.3f * 285.0f), sliderY);
        Sleep(0.4);
        p.ClickAt(map.W() / 2, map.Row(6)); // back
        Sleep(0.6);
        p.ClickAt(map.W() / 2, map.Row(6)); // the exit page
        Sleep(0.6);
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
    ASSERT_TRUE(WaitForSteadyMap(p, map, after));
    const double openLevel = IntroSecondLevelGreen(p, map, after);
    EXPECT_GT(openLevel, 90.0);
    EXPECT_GT(openLevel, lockedLevel + 25.0);
    p.Key("Escape");
    Sleep(0.6);
    p.ClickAt(map.W() / 2, map.Row(6)); // the first page's quit row
    EXPECT_EQ(again.Wait(), 0);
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
    ASSERT_TRUE(EnterTheIntroFromTheMap(p, map));
    PlayFirstIntroLevel(p);
    ASSERT_TRUE(WaitFor([&] { return PathExists(ScorePath(home)); }, 90.0)) << "the level was not won";

    // The notification hangs at the top right; a click on it opens the achievements screen.
    const int nx = std::max(map.W() - 520, 0);
    ASSERT_TRUE(WaitFor([&] { return p.Shot().CountBright(nx, 40, nx + 480, 100) > 300; }, 10.0)) << "no notification";
    p.ClickAt(nx + 240, 70);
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
        10.0))
        << "no achievements screen";
    EXPECT_EQ(statusRed(shot, complete), 0) << "the game's completion is listed as earned";

    // Escape closes the screen, Escape again opens the pause menu: its exit page quits.
    p.Key("Escape");
    Sleep(0.6);
    p.Key("Escape");
    Sleep(0.6);
    p.ClickAt(map.W() / 2, map.Row(6));
    Sleep(0.6);
    p.ClickAt(map.W() / 2, map.Row(2));
    EXPECT_EQ(game.Wait(), 0);
    CGameStats stats;
    ASSERT_TRUE(stats.ReadStatsFile(L"Tarvo.sta"));
    EXPECT_EQ(stats.m_Achievements[5], 1);
}

} // namespace
