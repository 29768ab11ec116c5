// The real game in its X11 window, each test on an X server of its own: keys and clicks sent
// with xdotool, the window closed as a window manager closes it, the server killed under it.
#include "HeadlessSupport.h"
#include "WindowSupport.h"

#include "progress/GameStats.h"
#include "render/TargaIO.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

using namespace tarvo_test;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kWindowed = {"window", "nosplash", "nosound"};
// A point inside the windowed and the fullscreen window alike: with no window manager the
// keyboard follows the pointer, so keys reach whichever window is under it.
const std::vector<std::string> kPointerIntoWindow = {"xdotool", "mousemove", "640", "360"};

TEST(WindowedGame, ShowsTheMenuWorldTakesKeysAndClicksAndEndsWhenClosed)
{
    CPrivateXServer x;
    TARVO_REQUIRE_X_SERVER(x);
    CTempDir home;
    WriteUserBindings(home, "bind MOUSE2 screenshot\n");
    CGameProcess game(home.Path(), x.Display(), kWindowed);
    const unsigned long window = WaitForGameWindow(x);
    ASSERT_NE(window, 0u) << game.Output();
    ASSERT_EQ(RunTool(x.Display(), kPointerIntoWindow), 0);

    // F12 is bound to the screenshot: the picture is the frame the window shows.
    ASSERT_EQ(RunTool(x.Display(), {"xdotool", "key", "F12"}), 0);
    const std::string shot = UserDir(home) + "Screenshots/shot0000.tga";
    ASSERT_TRUE(FileAppears(shot)) << game.Output();
    ASSERT_TRUE(game.WaitForOutput("Screen captured to Screenshots/shot0000.tga"));
    CSmartPtr<CImage> picture = ReadPicture(shot);
    ASSERT_FALSE(picture.IsNull());
    // The windowed game leaves 100 pixels of the 1280 x 720 screen free.
    ASSERT_EQ(picture->GetWidth(), 1180);
    ASSERT_EQ(picture->GetHeight(), 620);
    // The menu world behind the map of zones, whose buttons drift and glow.
    ExpectGameFrame(*picture, "the menu world");

    // What the X server shows of the window is the same picture (its rows top first).
    const std::string raw = home.Path() + "/window.rgb";
    ASSERT_EQ(RunTool(x.Display(), {"import", "-window", std::to_string(window), "-depth", "8", "rgb:" + raw}), 0);
    const std::string shown = ReadFileBytes(raw);
    ASSERT_EQ(shown.size(), picture->GetByteSize());
    // The world and the map move from frame to frame: the frame shown a moment later differs
    // a little (the stars and the motes have moved on), the picture upside down a lot.
    double difference = 0, flipped = 0;
    for (int row = 0; row < 620; ++row)
        for (int i = 0; i < 1180 * 3; ++i) {
            const int shownByte = static_cast<uint8_t>(shown[static_cast<size_t>(row) * 1180 * 3 + static_cast<size_t>(i)]);
            difference += std::abs(shownByte - picture->GetPixels()[static_cast<size_t>(619 - row) * 1180 * 3 +
                                                                    static_cast<size_t>(i)]);
            flipped += std::abs(shownByte - picture->GetPixels()[static_cast<size_t>(row) * 1180 * 3 + static_cast<size_t>(i)]);
        }
    EXPECT_LT(difference, flipped / 2) << "the window shows the picture, and the right way up";

    // A click goes through the key bindings too (the middle button, bound above).
    ASSERT_EQ(RunTool(x.Display(), {"xdotool", "click", "2"}), 0);
    EXPECT_TRUE(FileAppears(UserDir(home) + "Screenshots/shot0001.tga")) << game.Output();

    ASSERT_TRUE(SendCloseRequest(x.Display(), window));
    EXPECT_EQ(game.Wait(), 0) << game.Output();
    EXPECT_NE(game.Output().find("App exiting -- bye!"), std::string::npos);
    const std::string config = ReadFileBytes(UserDir(home) + "Config.cfg");
    EXPECT_NE(config.find("fullscreen"), std::string::npos) << config;
    EXPECT_EQ(game.Output().find("X error"), std::string::npos) << game.Output();
}

// The game in its window, on an X server of the test's own, playing the first level.
class WindowedGameInLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        TARVO_REQUIRE_X_SERVER(m_X);
        WriteUserBindings(m_Home, "bind F5 changeLevel intro 1\n");
        m_Game = std::make_unique<CGameProcess>(m_Home.Path(), m_X.Display(), kWindowed);
        ASSERT_NE(WaitForGameWindow(m_X), 0u) << m_Game->Output();
        ASSERT_EQ(RunTool(m_X.Display(), kPointerIntoWindow), 0);
        // The screenshot's command runs after the level's: once it is written, the level is on.
        ASSERT_EQ(RunTool(m_X.Display(), {"xdotool", "key", "F5", "F12"}), 0);
        ASSERT_TRUE(FileAppears(UserDir(m_Home) + "Screenshots/shot0000.tga")) << m_Game->Output();
    }

    CPrivateXServer m_X;
    CTempDir m_Home;
    std::unique_ptr<CGameProcess> m_Game;
};

// TARVO_FULLSCREEN_ROUNDS asks for a longer run (scripts/figures runs 100).
int FullscreenRounds()
{
    const char* rounds = std::getenv("TARVO_FULLSCREEN_ROUNDS");
    return rounds && std::atoi(rounds) > 2 ? std::atoi(rounds) : 20;
}

TEST_F(WindowedGameInLevel, FullscreenTwentyTimesAndBackKeepsTheLevelAndLeaksNothing)
{
    int openFiles = 0;
    long resident = 0;
    const int rounds = FullscreenRounds();
    for (int round = 1; round <= rounds; ++round) {
        ASSERT_EQ(RunTool(m_X.Display(), {"xdotool", "key", "F11"}), 0);
        ASSERT_TRUE(m_Game->WaitForOutput("Using fullscreen mode: 1280 x 720", round)) << round << m_Game->Output();
        ASSERT_EQ(RunTool(m_X.Display(), {"xdotool", "key", "F11"}), 0);
        ASSERT_TRUE(m_Game->WaitForOutput("Using windowed mode: 1180 x 620", round + 1)) << round << m_Game->Output();
        if (round == 2) {
            openFiles = m_Game->SettledOpenFileCount();
            resident = m_Game->ResidentKilobytes();
        }
    }
    // A window, a context or a connection left behind at each change would show here.
    std::printf("fullscreen and back %d times: open files %d after the second, %d at the end; resident %ld kB "
                "after the second, %ld kB at the end\n",
                rounds, openFiles, m_Game->SettledOpenFileCount(), resident, m_Game->ResidentKilobytes());
    EXPECT_EQ(m_Game->SettledOpenFileCount(), openFiles);
    EXPECT_LT(m_Game->ResidentKilobytes() - resident, 8 * 1024) << "kilobytes grown over the changes after the second";
    EXPECT_EQ(FindGameWindows(m_X.Display()).size(), 1u);

    // Still in the level: giving up there counts a second attempt at it.
    ASSERT_EQ(RunTool(m_X.Display(), {"xdotool", "key", "g", "F12"}), 0);
    ASSERT_TRUE(FileAppears(UserDir(m_Home) + "Screenshots/shot0001.tga")) << m_Game->Output();
    const std::vector<unsigned long> windows = FindGameWindows(m_X.Display());
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_TRUE(SendCloseRequest(m_X.Display(), windows.front()));
    ASSERT_EQ(m_Game->Wait(), 0) << m_Game->Output();
    EXPECT_EQ(ReadStats(m_Home).GetLevelStats(1, 1).attempts, 2u);
    EXPECT_EQ(m_Game->Output().find("X error"), std::string::npos) << m_Game->Output();
}

TEST_F(WindowedGameInLevel, TheXServerGoingAwayEndsTheGameWithProgressSaved)
{
    m_X.Kill();
    EXPECT_EQ(m_Game->Wait(), 1) << "no exit of its own (a hang or a crash)\n" << m_Game->Output();
    const std::string output = m_Game->Output();
    EXPECT_NE(output.find("The connection to the X display " + m_X.Display() + " was lost"), std::string::npos)
        << output;
    EXPECT_EQ(ReadStats(m_Home).GetLevelStats(1, 1).attempts, 1u);
    EXPECT_TRUE(fs::exists(UserDir(m_Home) + "Config.cfg"));
}

TEST(WindowedGame, WithoutADisplayTheGameSaysWhyAndExitsKeepingProgress)
{
    CTempDir home;
    ASSERT_EQ(RunHeadless(home.Path(), "changeLevel intro 1\n@frames 5\n").m_Status, 0);
    const std::string stats = ReadFileBytes(UserDir(home) + "Tarvo.sta");
    ASSERT_FALSE(stats.empty());
    for (const std::string display : {"", ":9733"}) {
        CGameProcess game(home.Path(), display, kWindowed);
        EXPECT_EQ(game.Wait(), 1) << game.Output();
        EXPECT_NE(game.Output().find("Couldn't open the X display"), std::string::npos) << game.Output();
        EXPECT_EQ(ReadFileBytes(UserDir(home) + "Tarvo.sta"), stats) << display;
        EXPECT_TRUE(fs::exists(UserDir(home) + "Config.cfg"));
    }
}

} // namespace

namespace {

TEST(RunnerDrawingMode, WritesTheFramesOfAScriptThatPlaysAsWithoutDrawing)
{
    TARVO_REQUIRE_DISPLAY();
    const std::string script =
        "@frames 3\n@screenshot menu\n@print\nchangeLevel intro 1\n@frames 40\n@print\n"
        "@screenshot level\n@view 900 700\n@frames 2\n@print\n@screenshot resized\n";
    const std::vector<std::string> view = {"--view", "1024x640"};
    std::vector<std::string> drawing = view;
    drawing.push_back("--render");
    CTempDir drawnHome, plainHome;
    HeadlessResult drawn = RunHeadless(drawnHome.Path(), script, false, drawing);
    ASSERT_EQ(drawn.m_Status, 0) << drawn.m_Out;
    EXPECT_NE(drawn.m_Out.find("screenshot Screenshots/menu.tga\n"), std::string::npos) << drawn.m_Out;
    EXPECT_NE(drawn.m_Out.find("screenshot Screenshots/level.tga\n"), std::string::npos) << drawn.m_Out;
    struct Shot {
        const char* name;
        int width, height;
    };
    for (const Shot& shot : {Shot{"menu", 1024, 640}, Shot{"level", 1024, 640}, Shot{"resized", 900, 700}}) {
        CSmartPtr<CImage> picture = ReadPicture(UserDir(drawnHome) + "Screenshots/" + shot.name + ".tga");
        ASSERT_FALSE(picture.IsNull()) << shot.name;
        EXPECT_EQ(picture->GetWidth(), shot.width);
        EXPECT_EQ(picture->GetHeight(), shot.height);
        ExpectGameFrame(*picture, shot.name);
    }

    // Drawing changes nothing in the run; without it a screenshot is refused.
    HeadlessResult plain = RunHeadless(plainHome.Path(), script, false, view);
    ASSERT_EQ(plain.m_Status, 0) << plain.m_Out;
    ASSERT_EQ(drawn.States().size(), 3u);
    EXPECT_EQ(plain.States(), drawn.States());
    EXPECT_NE(plain.m_Out.find("error: @screenshot needs --render"), std::string::npos) << plain.m_Out;
}

TEST(RunnerDrawingMode, WithoutADisplayTheRunnerSaysWhy)
{
    CTempDir home;
    const char* display = getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    HeadlessResult r = RunHeadless(home.Path(), "@frames 1\n", false, {"--render"});
    if (!saved.empty())
        setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(r.m_Status, 1);
    EXPECT_NE(ReadFileBytes(UserDir(home) + "Tarvo.log").find("--render needs an X display"), std::string::npos);
}

} // namespace
