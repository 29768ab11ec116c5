// Every level of every zone entered in the real game's window by command (a key bound to
// run a command file the test writes), through its cards and played a little with keys and
// clicks sent by xdotool: each frame shows the game, and the player's statistics count the
// attempt at every level.
#include "WindowSupport.h"

#include "progress/GameStats.h"
#include "progress/ZoneTable.h"
#include "render/Image.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace tarvo_test;

namespace {

struct ZoneName {
    const char* m_Name; // as changeLevel takes it
    int m_Zone;
};

// The endless zones are played at their first two levels.
constexpr int kEndlessLevels = 2;

class WindowLevels : public ::testing::Test {
protected:
    void Play(const std::vector<ZoneName>& zones)
    {
        CPrivateXServer x;
        TARVO_REQUIRE_X_SERVER(x);
        CTempDir home;
        WriteUserBindings(home, "bind F5 exec level.cfg user\n");
        CGameProcess game(home.Path(), x.Display(), {"window", "nosplash", "nosound"});
        ASSERT_NE(WaitForGameWindow(x), 0u) << game.Output();
        ASSERT_EQ(RunTool(x.Display(), {"xdotool", "mousemove", "640", "360"}), 0);

        int shot = 0;
        std::vector<std::pair<int, int>> played;
        for (const ZoneName& zone : zones) {
            const int count = kZoneTable[zone.m_Zone].m_LevelCount;
            const int levels = count == kEndlessZone ? kEndlessLevels : count;
            for (int level = 1; level <= levels; ++level) {
                SCOPED_TRACE(std::string(zone.m_Name) + " " + std::to_string(level));
                WriteFileBytes(UserDir(home) + "level.cfg", "changeLevel mainMenu\nchangeLevel " +
                                                                std::string(zone.m_Name) + " " +
                                                                std::to_string(level) + "\n");
                // The level with its first card, then through the cards with the continue key,
                // a few shots at the pointer, time sped up and slowed down.
                ASSERT_EQ(RunTool(x.Display(), {"xdotool", "key", "F5", "F12"}), 0);
                const CSmartPtr<CImage> card = TakeShot(home, shot++);
                ASSERT_FALSE(card.IsNull()) << game.Output();
                for (const char* key : {"space", "space", "space", "space"})
                    ASSERT_EQ(RunTool(x.Display(), {"xdotool", "key", "--delay", "150", key}), 0);
                ASSERT_EQ(RunTool(x.Display(), {"xdotool", "mousemove", "800", "200", "click", "1", "mousemove",
                                                "500", "450", "click", "1"}), 0);
                ASSERT_EQ(RunTool(x.Display(), {"xdotool", "keydown", "d", "sleep", "0.3", "keyup", "d", "key", "F12"}), 0);
                const CSmartPtr<CImage> play = TakeShot(home, shot++);
                ASSERT_FALSE(play.IsNull()) << game.Output();
                EXPECT_GT(ColourCount(*card), 50u) << "the level's first frames";
                EXPECT_GT(ColourCount(*play), 50u) << "the level in play";
                EXPECT_GT(DifferingPixels(*card, *play), card->GetByteSize() / 3 / 100) << "the cards and the play";
                played.emplace_back(zone.m_Zone, level);
            }
        }
        const std::vector<unsigned long> windows = FindGameWindows(x.Display());
        ASSERT_EQ(windows.size(), 1u);
        ASSERT_TRUE(SendCloseRequest(x.Display(), windows.front()));
        ASSERT_EQ(game.Wait(), 0) << game.Output();
        EXPECT_EQ(game.Output().find("ERR: "), std::string::npos) << game.Output();
        CGameStats stats = ReadStats(home);
        for (const auto& [zone, level] : played)
            EXPECT_GE(stats.GetLevelStats(zone, level).attempts, 1u)
                << "zone " << zone << " level " << level;
    }

    CSmartPtr<CImage> TakeShot(const CTempDir& home, int index)
    {
        char name[32];
        std::snprintf(name, sizeof name, "shot%04d.tga", index);
        const std::string path = UserDir(home) + "Screenshots/" + name;
        if (!FileAppears(path))
            return CSmartPtr<CImage>();
        // The file appears when the game starts writing it: it is read once it is whole.
        CSmartPtr<CImage> picture;
        WaitUntil([&] { return !(picture = ReadPicture(path)).IsNull(); });
        return picture;
    }
};

TEST_F(WindowLevels, TheIntroductionAndTheAmbientZones)
{
    Play({{"intro", 1}, {"ambient1", 2}, {"ambient2", 3}, {"ambient3a", 4}, {"ambient3b", 5}, {"ambient3c", 6},
          {"ambient4a", 7}, {"ambient4b", 8}, {"ambient4c", 9}});
}

TEST_F(WindowLevels, TheForceZones)
{
    Play({{"force1", 10}, {"force2", 11}, {"force3a", 12}, {"force3b", 13}, {"force3c", 14}, {"force4a", 15},
          {"force4b", 16}, {"force4c", 17}});
}

TEST_F(WindowLevels, TheSmartZones) { Play({{"smart1", 18}, {"smart2", 19}, {"smart3", 20}, {"smart4", 21}}); }

// The timedemo of the real game: a level played with the frame limiter off, its figures printed,
// then the limiter's share; the player's records are left as they were.
TEST(TimeDemo, PlaysALevelPrintsItsFiguresAndLeavesTheRecordsAlone)
{
    CPrivateXServer x;
    TARVO_REQUIRE_X_SERVER(x);
    CTempDir home;
    CGameProcess game(home.Path(), x.Display(), {"window", "nosound", "nosplash", "timedemo", "2", "1", "20"});
    ASSERT_EQ(game.Wait(), 0) << game.Output();
    const std::string out = game.Output();
    EXPECT_NE(out.find("timedemo zone 2 level 1: 20 frames in "), std::string::npos) << out;
    EXPECT_NE(out.find(" fps, median "), std::string::npos) << out;
    EXPECT_NE(out.find("99th percentile"), std::string::npos) << out;
    EXPECT_NE(out.find("timedemo limiter: at maxFramerate 80 the frame loop busy-waits "), std::string::npos) << out;
    CGameStats stats = ReadStats(home);
    EXPECT_EQ(stats.GetLevelStats(2, 1).attempts, 0u);

    CGameProcess bad(home.Path(), x.Display(), {"window", "nosound", "nosplash", "timedemo", "2"});
    EXPECT_EQ(bad.Wait(), 2) << bad.Output();
    EXPECT_NE(bad.Output().find("timedemo needs a zone"), std::string::npos) << bad.Output();
}

} // namespace
