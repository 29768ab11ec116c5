#include "app/CommandLine.h"
#include "app/Entry.h"
#include "app/GameAdapter.h"
#include "console/Settings.h"
#include "core/AppControl.h"
#include "core/File.h"
#include "game/Game.h"
#include "progress/GameStats.h"
#include "sim/World.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <unistd.h>
#include <vector>

using namespace tarvo_test;

namespace {

// Counts what the entry asks of the game.
class CRecordingGame : public IAppGame {
public:
    void PreInitialize() override { m_Calls += "P"; }
    bool Initialize(bool sound, bool splash) override
    {
        m_Calls += "I";
        m_Sound = sound;
        m_Splash = splash;
        return true;
    }
    void DrawFrame() override { ++m_Draws; }
    void Update(float ms) override
    {
        m_FrameMs.push_back(ms);
        if (m_OnFrame)
            m_OnFrame(static_cast<int>(m_FrameMs.size()));
    }
    void Teardown(bool final) override { m_Calls += final ? "T" : "t"; }

    std::string m_Calls;
    bool m_Sound = false, m_Splash = false;
    int m_Draws = 0;
    std::vector<float> m_FrameMs;
    std::function<void(int)> m_OnFrame;
};

// A stand-in window that asks to close after some frames, like a click on its close button.
struct CWindowLog {
    int m_Created = 0, m_Destroyed = 0, m_Swaps = 0;
    std::vector<bool> m_Fullscreen;
    int m_FailFrom = 1000; // creations from this one on fail
};

class CClosingWindow : public IAppWindow {
public:
    CClosingWindow(CWindowLog& log, int closeAfter) : m_Log(log), m_CloseAfter(closeAfter) {}
    bool Create(const CWideString& title, bool fullscreen, int, char**) override
    {
        EXPECT_TRUE(title.Equals(L"Tarvo"));
        m_Log.m_Fullscreen.push_back(fullscreen);
        return ++m_Log.m_Created < m_Log.m_FailFrom;
    }
    void PumpEvents() override
    {
        if (++m_Pumps > m_CloseAfter)
            RequestAppExit();
    }
    void SetCursorVisible(bool) override {}
    void SwapBuffers() override { ++m_Log.m_Swaps; }
    void Destroy() override { ++m_Log.m_Destroyed; }

    CWindowLog& m_Log;
    int m_CloseAfter;
    int m_Pumps = 0;
};

struct CRun {
    CRecordingGame m_Game;
    CWindowLog m_Windows;
    int m_Status = -1;

    void Run(std::vector<std::string> args, int closeAfter = 5)
    {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        g_MaxFramerateVar.SetString(L"1000", true);
        m_Status = RunApp(static_cast<int>(args.size()), argv.data(), m_Game,
                          [&] { return std::make_unique<CClosingWindow>(m_Windows, closeAfter); });
    }
};

TEST(Entry, RunsTimedFramesAndLogsStartupLines)
{
    CTempHome home;
    CRun run;
    run.Run({"./tarvo", "window", "NoSound"}, 5);
    EXPECT_EQ(run.m_Status, 0);
    EXPECT_EQ(run.m_Game.m_Calls, "PIT");
    EXPECT_FALSE(run.m_Game.m_Sound);
    EXPECT_TRUE(run.m_Game.m_Splash);
    // The sixth pump asks to close: five whole frames and the sixth still drawn and updated.
    EXPECT_EQ(run.m_Game.m_FrameMs.size(), 6u);
    EXPECT_EQ(run.m_Windows.m_Swaps, 6);
    // The limiter spins until more than 1000 / maxFramerate ms have passed since the last frame,
    // so the frames after the first together last at least that long each, give or take one.
    float total = 0;
    for (size_t i = 1; i < run.m_Game.m_FrameMs.size(); ++i)
        total += run.m_Game.m_FrameMs[i];
    EXPECT_GE(total, static_cast<float>(run.m_Game.m_FrameMs.size() - 2));
    EXPECT_EQ(run.m_Windows.m_Created, 1);
    EXPECT_EQ(run.m_Windows.m_Destroyed, 1);

    for (const char* dir : {"", "Stats", "Stats/Backup", "Screenshots"})
        EXPECT_TRUE(std::filesystem::is_directory(home.UserDir() + dir)) << dir;
    std::string log = ReadFileBytes(home.UserDir() + "Tarvo.log");
    for (const char* line : {"Commandline: ./tarvo window NoSound\n", "\nArch: ", "\nOS: ", "\nNot using sound\n",
                             "\nShowing splash\n", "\nforcing windowed\n", "\nApp exiting -- bye!\n", "Log closed on "})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_LT(log.find("Commandline:"), log.find("Arch:"));
    EXPECT_LT(log.find("Arch:"), log.find("OS:"));
}

TEST(Entry, WindowModeOptions)
{
    struct Case {
        std::vector<std::string> args;
        const char* logged;
        bool fullscreen;
        bool sound;
    } cases[] = {
        {{"./tarvo", "fullscreen", "window"}, "forcing windowed", false, true},
        {{"./tarvo", "FULLSCREEN"}, "forcing fullscreen", true, true},
        {{"nosound", "window"}, "forcing windowed", false, true}, // token 0 never counts
        {{"./tarvo", "promptfullscreen", "NOSOUND"}, nullptr, true, false},
    };
    for (const Case& c : cases) {
        CTempHome home;
        g_PromptFullscreenOnStartupVar.SetString(L"0", true);
        g_FullscreenVar.SetString(L"0", true);
        CRun run;
        run.Run(c.args, 1);
        ASSERT_EQ(run.m_Windows.m_Fullscreen.size(), 1u);
        EXPECT_EQ(run.m_Windows.m_Fullscreen[0], c.fullscreen) << c.args[1];
        EXPECT_EQ(run.m_Game.m_Sound, c.sound) << c.args[1];
        std::string log = ReadFileBytes(home.UserDir() + "Tarvo.log");
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.args[1];
        }
    }
}

TEST(Entry, FirstStartGoesFullscreenOnce)
{
    CTempHome home;
    ASSERT_TRUE(g_PromptFullscreenOnStartupVar.GetBool()) << "default is to ask";
    CRun run;
    run.Run({"./tarvo"}, 1);
    EXPECT_TRUE(run.m_Windows.m_Fullscreen.at(0));
    EXPECT_FALSE(g_PromptFullscreenOnStartupVar.GetBool());
}

TEST(Entry, ChangingFullscreenRecreatesTheWindowAndKeepsTheGame)
{
    CTempHome home;
    CRun run;
    run.m_Game.m_OnFrame = [](int frame) {
        if (frame == 2)
            g_FullscreenVar.SetString(L"1", true);
    };
    run.Run({"./tarvo", "window"}, 6);
    EXPECT_EQ(run.m_Windows.m_Created, 2);
    EXPECT_EQ(run.m_Windows.m_Destroyed, 2);
    EXPECT_EQ(run.m_Windows.m_Fullscreen, (std::vector<bool>{false, true}));
    EXPECT_EQ(run.m_Game.m_Calls, "PItIT") << "pre-initialised once, a non-final teardown in between";
}

TEST(Entry, BadDisplayDepthBecomes32AndRecreatesOnce)
{
    CTempHome home;
    CRun run;
    run.m_Game.m_OnFrame = [](int frame) {
        if (frame == 1)
            g_DisplayDepthVar.SetString(L"15", true);
    };
    run.Run({"./tarvo", "window"}, 4);
    EXPECT_EQ(g_DisplayDepthVar.GetInt(), 32);
    EXPECT_EQ(run.m_Windows.m_Created, 2);
}

TEST(Entry, WindowFailureExitsNonZeroAfterTheFinalTeardown)
{
    for (int failFrom : {1, 2}) {
        CTempHome home;
        CRun run;
        run.m_Windows.m_FailFrom = failFrom;
        run.m_Game.m_OnFrame = [](int frame) {
            if (frame == 1)
                g_FullscreenVar.SetString(L"1", true);
        };
        run.Run({"./tarvo", "window"}, 10);
        EXPECT_EQ(run.m_Status, 1);
        EXPECT_EQ(run.m_Game.m_Calls.back(), 'T') << "the final teardown (which saves the settings) still runs";
        std::string log = ReadFileBytes(home.UserDir() + "Tarvo.log");
        EXPECT_NE(log.find("ERR: Couldn't create the game window"), std::string::npos);
    }
}

TEST(Entry, HomeFallbacks)
{
    CTempDir cwd;
    std::string old = std::filesystem::current_path();
    std::filesystem::current_path(cwd.Path());
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
        if (home)
            setenv("HOME", home, 1);
        else
            unsetenv("HOME");
        CommandLine cl;
        char arg0[] = "tarvo";
        char* argv[] = {arg0, nullptr};
        cl.Parse(1, argv);
        EXPECT_TRUE(cl.GetHomeDirectory().Equals(L"./.Tarvo/"));
    }
    // Unset HOME: the game still starts, with its directory under the current one.
    DestroyLog();
    unsetenv("HOME");
    CRun run;
    run.Run({"./tarvo", "window"}, 1);
    EXPECT_EQ(run.m_Status, 0);
    EXPECT_TRUE(std::filesystem::exists(cwd / ".Tarvo/Tarvo.log"));
    DestroyLog();
    std::filesystem::current_path(old);

    // HOME that cannot hold a directory: no log file, no crash.
    setenv("HOME", "/dev/null", 1);
    CRun bad;
    bad.Run({"./tarvo", "window"}, 1);
    EXPECT_EQ(bad.m_Status, 0);
    DestroyLog();
}

TEST(Entry, SavesTheSettingsAtExit)
{
    CTempHome home;
    CGame real(GetWorld(), GetGameStats());
    CAppGameAdapter game(real);
    CWindowLog windows;
    char a0[] = "./tarvo", a1[] = "window";
    char* argv[] = {a0, a1, nullptr};
    int status = RunApp(2, argv, game, [&] { return std::make_unique<CClosingWindow>(windows, 3); });
    EXPECT_EQ(status, 0);
    std::string config = ReadFileBytes(home.UserDir() + "Config.cfg");
    EXPECT_EQ(config.rfind("/////////////////////////\n// variables\n\n", 0), 0u) << config;
    EXPECT_NE(config.find("fullscreen \"0\"\n"), std::string::npos) << config;
    EXPECT_NE(config.find("promptFullscreenOnStartup \"1\"\n"), std::string::npos) << "window was forced";
}

TEST(Entry, MachineDescription)
{
    EXPECT_FALSE(DescribeOS().IsEmpty());
    CTempDir dir;
    struct Case {
        std::string cpuinfo;
        bool model;
    } cases[] = {
        {"processor\t: 0\nmodel name\t: Test CPU 9000\nflags\t: fpu\n", true},
        {"model name\t:\n", false}, // the colon is not more than two characters before the newline
        {"no model here\n", false},
    };
    for (const Case& c : cases) {
        WriteFileBytes(dir / "cpuinfo", c.cpuinfo);
        CWideString arch = DescribeArch((dir / "cpuinfo").c_str());
        EXPECT_EQ(arch.Equals(L"Test CPU 9000"), c.model) << c.cpuinfo;
        EXPECT_FALSE(arch.IsEmpty());
    }
}

} // namespace
