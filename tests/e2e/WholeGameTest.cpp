// The whole game as a player plays it, on the real executable in a window of the test's own X
// server, with the sound on OpenAL Soft's wave-file device: a fresh start with the splash
// skipped, the intro zone played from the map to its end with the mouse (a death and a retry on
// the way), the next zone entered, the pause menu, the music turned down, quit; then a second
// start finds the zone opened on the map and the setting. Every step waits on what the game
// logs or draws, never on the clock. The pictures of the steps are kept in "shots/" of the
// test's build folder.
#include "MousePlaySupport.h"
#include "MouseSupport.h"
#include "WindowSupport.h"

#include "../audio/AudioTestSupport.h"
#include "core/File.h"
#include "progress/GameStats.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace tarvo_test;

namespace {

struct Spot {
    double m_X = 0, m_Y = 0;
};

// The player's blob in the intro's second level: pale blue (the targets' cores are cyan with
// little red, their rings violet or red, the texts white).
bool IsPlayerPixel(const uint8_t* p) { return p[2] > 200 && p[1] > 120 && p[0] >= 60 && p[0] < 200 && p[2] > p[1] + 20; }

// The middle of the player's pixels in the square of 90 round where it was; false when too few
// are there.
bool FindPlayer(const WindowShot& shot, Spot& at)
{
    double sx = 0, sy = 0;
    int n = 0;
    const int x0 = std::max(static_cast<int>(at.m_X) - 90, 0), x1 = std::min(static_cast<int>(at.m_X) + 90, shot.m_Width);
    const int y0 = std::max(static_cast<int>(at.m_Y) - 90, 0), y1 = std::min(static_cast<int>(at.m_Y) + 90, shot.m_Height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (IsPlayerPixel(&shot.m_Rgb[static_cast<size_t>((y * shot.m_Width + x) * 3)])) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < 300)
        return false;
    at = {sx / n, sy / n};
    return true;
}

// The middle of the pixels the test picks in a rectangle.
template <class Pick>
Spot Centre(const WindowShot& shot, int x0, int y0, int x1, int y1, Pick pick)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pick(&shot.m_Rgb[static_cast<size_t>((y * shot.m_Width + x) * 3)])) {
                sx += x;
                sy += y;
                ++n;
            }
    return n ? Spot{sx / n, sy / n} : Spot{-1, -1};
}

// The three targets of the intro's second level as drawn at its start: the two small ones in
// violet rings below the player, left and right, the big one in a red ring above it.
struct Targets {
    Spot m_Left, m_Right, m_Big;
};

Targets FindTargets(const WindowShot& s)
{
    auto violet = [](const uint8_t* p) { return p[0] > 100 && p[2] > 150 && p[1] < 100; };
    auto red = [](const uint8_t* p) { return p[0] > 150 && p[1] < 90 && p[2] < 110; };
    const int w = s.m_Width, h = s.m_Height;
    return {Centre(s, 0, h / 2, w / 2, h, violet), Centre(s, w / 2, h / 2, w, h, violet), Centre(s, 0, 0, w, h / 2, red)};
}

// A steering hand on the mouse, as the headless runner's: it watches the player in the window's
// pictures, works out its velocity from two pictures at least 0.4 s apart, and clicks (at most
// every 0.6 s) on the side away from where the player should speed up, as the recoil pushes the
// player away from the click; the wanted speed is at most 25 pixels a second, less on the way in.
// It stops once the game logs the line; false when the player is lost or after the seconds.
bool SteerInto(const CGameProcess& game, CPointer& p, Spot& player, const Spot& target, const std::string& line,
               int count, double seconds = 300.0)
{
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    Spot last = player;
    Clock::time_point lastTime = Clock::now(), lastShot = Clock::now() - std::chrono::seconds(1);
    double vx = 0, vy = 0;
    bool lost = false;
    int misses = 0;
    const bool reached = WaitFor(
        [&] {
            if (CountInOutput(game, line) >= count)
                return true;
            // A new attempt fades the player in: it may take some pictures to show.
            if (!FindPlayer(p.Shot(), player)) {
                lost = ++misses > 200;
                return lost;
            }
            misses = 0;
            const double dt = since(lastTime);
            if (dt < 0.4)
                return false;
            vx = (player.m_X - last.m_X) / dt;
            vy = (player.m_Y - last.m_Y) / dt;
            last = player;
            lastTime = Clock::now();
            if (since(lastShot) < 0.6)
                return false;
            const double ex = target.m_X - player.m_X, ey = target.m_Y - player.m_Y;
            const double dist = std::hypot(ex, ey);
            const double speed = std::min(25.0, 0.6 * dist);
            const double dvx = (dist > 0 ? ex / dist * speed : 0) - vx, dvy = (dist > 0 ? ey / dist * speed : 0) - vy;
            const double dv = std::hypot(dvx, dvy);
            if (dv < 4.0)
                return false;
            const int cx = std::clamp(static_cast<int>(player.m_X - dvx / dv * 150.0), 1, p.Width() - 2);
            const int cy = std::clamp(static_cast<int>(player.m_Y - dvy / dv * 150.0), 1, p.Height() - 2);
            std::printf("steer: player %.0f %.0f, velocity %.1f %.1f, click %d %d\n", player.m_X, player.m_Y, vx, vy, cx, cy);
            p.ClickAt(cx, cy);
            lastShot = Clock::now();
            return false;
        },
        seconds);
    return reached && !lost;
}

// The end of the game's log, for a failure's message.
std::string Tail(const CGameProcess& game)
{
    const std::string out = game.Output();
    size_t at = out.size();
    for (int lines = 0; lines < 12 && at != std::string::npos && at > 0; ++lines)
        at = out.rfind('\n', at - 1);
    return "\n... " + out.substr(at == std::string::npos ? 0 : at);
}

// ZoneGreen of the map once it has come up whole, averaged over ten frames (an open zone pulses).
double AverageZoneGreen(CPointer& p, const CScreenMap& map, int zone, WindowShot& shot)
{
    double sum = 0;
    EXPECT_TRUE(ForNewFrames(p, 10, [&](const WindowShot& s) {
        sum += ZoneGreen(s, map, zone);
        shot = s;
    }));
    return sum / 10.0;
}

// The warnings and errors of the log, one a line.
std::vector<std::string> Complaints(const std::string& output)
{
    std::vector<std::string> found;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("WARNING: ", 0) == 0 || line.rfind("ERR: ", 0) == 0 || line.find("X error") != std::string::npos)
            found.push_back(line);
    return found;
}

// A sound device's output, read back: its length and loudness.
struct Heard {
    double m_Seconds = 0, m_Rms = 0, m_Peak = 0;
};

Heard Listen(const std::string& wave)
{
    Heard h;
    PcmSignal signal;
    if (!ReadWav(wave, signal) || signal.Frames() == 0)
        return h;
    const std::vector<float> mono = MixToMono(signal);
    h.m_Seconds = static_cast<double>(signal.Frames()) / signal.m_Rate;
    h.m_Rms = Rms(mono, 0, mono.size());
    h.m_Peak = Peak(mono, 0, mono.size());
    return h;
}

class WholeGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        TARVO_REQUIRE_X_SERVER(m_Server);
        // The zones hold still on the map (they drift on a noise field otherwise), so that the
        // pictures of two starts can be compared at the same places; a key asks for the
        // music's volume. Nothing else is in the new player's folder.
        WriteFileBytes(m_Home.UserDir() + "UserBindings.cfg", "menuNoiseEnabled 0\nbind F6 ss_MusicGain\n");
        m_Wave = m_Home.Home() + "/sound.wav";
        ConfigureOpenAL(m_Home.Home() + "/alsoft.conf", "wave", m_Wave);
        setenv("ALSOFT_CONF", (m_Home.Home() + "/alsoft.conf").c_str(), 1);
    }
    void TearDown() override { unsetenv("ALSOFT_CONF"); }

    // Continues from a won level or a death: the next attempt or level begins.
    void Continue(const CGameProcess& game, CPointer& p, const std::string& begins)
    {
        ASSERT_TRUE(WaitFor(
            [&] {
                if (CountInOutput(game, begins) > 0)
                    return true;
                p.Key("space");
                return WaitForLine(game, begins, 1, 5.0);
            },
            120.0))
            << begins;
    }

    CPrivateXServer m_Server;
    CTempHome m_Home;
    std::string m_Wave;
};

TEST_F(WholeGame, AFreshPlayerPlaysTheIntroToTheNextZoneAndTheNextStartFindsItOpenAndTheSettings)
{
    WindowShot mapBefore;
    double lockedGreen = 0;
    {
        CGameProcess game(m_Home.Home(), m_Server.Display(), {"window"});
        CPointer p(m_Server.Display());
        ASSERT_TRUE(p.FindGameWindow()) << game.Output();
        CScreenMap map(p);
        const int cx = map.W() / 2, cy = map.H() / 2;
        ASSERT_TRUE(WaitFor([&] { return p.Shot().CountBright(cx - 128, cy - 128, cx + 128, cy + 128) > 200; }, 90.0))
            << "no splash";
        KeepShot(p.Shot(), "01-splash");
        ASSERT_TRUE(WaitFor(
            [&] {
                p.ClickAt(20, map.H() - 20);
                return WaitForLine(game, "The map of zones is shown", 1, 1.0);
            },
            120.0))
            << "the splash was not skipped";
        lockedGreen = AverageZoneGreen(p, map, 2, mapBefore);
        KeepShot(mapBefore, "02-map");
        int zx = 0, zy = 0;

        // The intro zone, clicked on the map: its first level, through its cards, won with two
        // shots behind the player that send it slowly through the exit circle.
        map.Zone(1, zx, zy);
        p.MoveTo(zx, zy);
        p.ClickAt(zx, zy);
        ASSERT_TRUE(WaitForLine(game, "Zone 1 level 1: attempt 1 begins")) << Tail(game);
        ASSERT_TRUE(PlayThroughCards(game, p, "Zone 1 level 1: ")) << Tail(game);
        for (int i = 0; i < 2; ++i) {
            p.ClickAt(5, p.Height() / 2);
            Sleep(0.55);
        }
        ASSERT_TRUE(WaitForLine(game, "Zone 1 level 1: won", 1, 300.0)) << Tail(game);
        KeepShot(p.Shot(), "03-intro-1-won");

        // The second level: three shots below the player send it up into the big target, which
        // absorbs it; the continue key tries again.
        Continue(game, p, "Zone 1 level 2: attempt 1 begins");
        ASSERT_TRUE(WaitForLine(game, "Zone 1 level 2: the player is in control")) << Tail(game);
        WindowShot start;
        ASSERT_TRUE(WaitForStillSquare(p, cx, cy, 40, start, [](const WindowShot&) { return true; }));
        KeepShot(start, "04-intro-2");
        const Targets targets = FindTargets(start);
        ASSERT_GT(targets.m_Left.m_X, 0);
        ASSERT_GT(targets.m_Right.m_X, 0);
        ASSERT_GT(targets.m_Big.m_X, 0);
        for (int i = 0; i < 3; ++i) {
            p.ClickAt(cx, std::min(cy + 150, map.H() - 2));
            Sleep(0.6);
        }
        ASSERT_TRUE(WaitForLine(game, "Zone 1 level 2: the player was absorbed", 1, 300.0)) << Tail(game);
        KeepShot(p.Shot(), "05-absorbed");
        Continue(game, p, "Zone 1 level 2: attempt 2 begins");
        ASSERT_TRUE(WaitForLine(game, "Zone 1 level 2: the player is in control", 2)) << Tail(game);

        // Steered by the pictures: the small targets first, then the big one, which the player
        // has outgrown by then.
        Spot player{static_cast<double>(cx), static_cast<double>(cy)};
        ASSERT_TRUE(SteerInto(game, p, player, targets.m_Left, "Zone 1 level 2: 2 goals left", 1)) << Tail(game) << "the left target";
        ASSERT_TRUE(SteerInto(game, p, player, targets.m_Right, "Zone 1 level 2: 1 goals left", 1)) << Tail(game) << "the right target";
        ASSERT_TRUE(SteerInto(game, p, player, targets.m_Big, "Zone 1 level 2: won", 1)) << Tail(game) << "the big target";
        KeepShot(p.Shot(), "06-intro-2-won");

        // The zone's last level won, the continue key enters the next zone; its cards, then the
        // pause menu, its sound page takes the music to 0.3, the exit page ends the game.
        Continue(game, p, "Zone 2 level 1: attempt 1 begins");
        ASSERT_TRUE(PlayThroughCards(game, p, "Zone 2 level 1: ")) << Tail(game);
        KeepShot(p.Shot(), "07-zone-2");
        p.Key("Escape");
        ASSERT_TRUE(WaitForLine(game, "Menu page: pause")) << Tail(game);
        KeepShot(p.Shot(), "08-pause");
        p.ClickAt(map.W() / 2, map.Row(-1));
        ASSERT_TRUE(WaitForLine(game, "Menu page: sounds")) << Tail(game);
        int sx = 0, sy = 0;
        map.MusicSlider(0.3f, sx, sy);
        p.ClickAt(sx, sy);
        p.Key("F6");
        ASSERT_TRUE(WaitForLine(game, "ss_MusicGain  \"0.3")) << Tail(game);
        KeepShot(p.Shot(), "09-sounds");
        p.ClickAt(map.W() / 2, map.Row(6)); // back
        ASSERT_TRUE(WaitForLine(game, "Menu page: pause", 2)) << Tail(game);
        p.ClickAt(map.W() / 2, map.Row(6)); // the exit page
        ASSERT_TRUE(WaitForLine(game, "Menu page: exit")) << Tail(game);
        KeepShot(p.Shot(), "10-exit");
        p.ClickAt(map.W() / 2, map.Row(2)); // quit
        ASSERT_EQ(game.Wait(), 0) << game.Output();

        // A fresh start logs no warning and no error: a missing settings or bindings file and the
        // C locale's missing language file are plain notes ("couldn't find", "falling back").
        const std::string log = game.Output();
        const std::vector<std::string> complaints = Complaints(log);
        EXPECT_TRUE(complaints.empty()) << complaints.size() << " complaints, the first: " << complaints.front();
        EXPECT_NE(log.find("Opened device"), std::string::npos) << "no sound device";
    }

    // The sound the run made, as the device wrote it.
    const Heard heard = Listen(m_Wave);
    std::printf("sound: %.1f s, RMS %.4f, peak %.4f\n", heard.m_Seconds, heard.m_Rms, heard.m_Peak);
    EXPECT_GT(heard.m_Seconds, 20.0);
    EXPECT_GT(heard.m_Rms, 0.005);
    EXPECT_LE(heard.m_Peak, 1.0);

    // The records, read back whole: two levels won once each, one death, the next zone open.
    EXPECT_NEAR(ConfigValue(ReadFileBytes(m_Home.UserDir() + "Config.cfg"), "ss_MusicGain"), 0.3f, 1e-4f);
    const ReadScores scores = ReadScoreFile(ScorePath(m_Home));
    ASSERT_TRUE(scores.m_Valid);
    ASSERT_EQ(scores.m_Levels.size(), 2u);
    EXPECT_EQ(scores.m_Levels[0].first, "I-1");
    EXPECT_EQ(scores.m_Levels[1].first, "I-2");
    for (const auto& [key, entries] : scores.m_Levels) {
        ASSERT_EQ(entries.size(), 1u) << key;
        EXPECT_GT(entries[0].first, 0.0f) << key;
        EXPECT_GT(entries[0].second, 1.0f) << key;
    }
    CGameStats stats;
    ASSERT_TRUE(stats.ReadStatsFile(L"Tarvo.sta"));
    EXPECT_EQ(stats.GetLevelStats(1, 1).wins, 1u);
    EXPECT_EQ(stats.GetLevelStats(1, 2).wins, 1u);
    EXPECT_EQ(stats.GetLevelStats(1, 2).attempts, 2u);
    EXPECT_EQ(stats.m_Zones[1].m_Completed, 1);
    EXPECT_EQ(stats.m_Zones[2].m_Locked, 0);
    EXPECT_GE(stats.GetLevelStats(2, 1).attempts, 1u);

    // A second start: zone 2 is open on the map (cyan where it was dark red), and the music's
    // volume is the one set.
    CGameProcess again(m_Home.Home(), m_Server.Display(), {"window", "nosplash"});
    CPointer p(m_Server.Display());
    ASSERT_TRUE(p.FindGameWindow());
    CScreenMap map(p);
    ASSERT_TRUE(WaitForLine(again, "The map of zones is shown")) << Tail(again);
    WindowShot mapAfter;
    const double openGreen = AverageZoneGreen(p, map, 2, mapAfter);
    KeepShot(mapAfter, "11-map-again");
    std::printf("zone 2 green/red: %.0f %% before, %.0f %% after\n", lockedGreen, openGreen);
    EXPECT_GT(openGreen, lockedGreen + 40.0);
    p.Key("F6");
    ASSERT_TRUE(WaitForLine(again, "ss_MusicGain  \"0.3")) << Tail(again);
    p.Key("Escape");
    ASSERT_TRUE(WaitForLine(again, "Menu page: main")) << Tail(again);
    p.ClickAt(map.W() / 2, map.Row(6)); // the first page's quit row
    EXPECT_EQ(again.Wait(), 0) << again.Output();
    EXPECT_TRUE(Complaints(again.Output()).empty()) << again.Output();
}

} // namespace
