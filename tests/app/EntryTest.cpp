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
#include <functional>
#include <sys/stat.h>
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

// The real game through the entry ("./tarvo window"), with a window that asks to close after
// the given number of frames. The exit status.
int RunRealGame(CWindowLog& windows, int closeAfter)
{
    CGame real(GetWorld(), GetGameStats());
    CAppGameAdapter game(real);
    char a0[] = "./tarvo", a1[] = "window";
    char* argv[] = {a0, a1, nullptr};
    return RunApp(2, argv, game, [&] { return std::make_unique<CClosingWindow>(windows, closeAfter); });
}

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
    ResetUserDirectory();
}

// The user folder chosen is logged once, with the fallback when HOME is missing, and a folder
// that cannot be made is explained by its path and the system's reason.
TEST(Entry, TheUserFolderIsLoggedAndAnUnusableOneExplained)
{
    CTempDir base;
    const std::string old = std::filesystem::current_path();
    std::filesystem::current_path(base.Path());
    struct Case {
        const char* name;
        std::function<void()> setHome;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"HOME unset", [] { unsetenv("HOME"); },
         {L"User folder: ./.Tarvo/ (HOME is not set: under the current folder)\n"}},
        {"HOME a file",
         [&] {
             WriteFileBytes(base / "file", "x");
             setenv("HOME", (base / "file").c_str(), 1);
         },
         {L"ERR: Couldn't make the folder " + Wide(base / "file") + L"/.Tarvo/: Not a directory\n",
          L"User folder: " + Wide(base / "file") + L"/.Tarvo/\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DestroyLog();
        ResetUserDirectory();
        c.setHome();
        CScopedLogCapture log;
        CRun run;
        run.Run({"./tarvo", "window"}, 1);
        EXPECT_EQ(run.m_Status, 0);
        for (const std::wstring& line : c.lines)
            EXPECT_TRUE(log.Contains(line)) << log.Text();
        const std::wstring& text = log.Text();
        EXPECT_EQ(text.find(L"User folder: ", text.find(L"User folder: ") + 1), std::wstring::npos) << "logged once";
    }
    DestroyLog();
    ResetUserDirectory();
    std::filesystem::current_path(old);
}

// What is logged while the command line is read (a token too long) waits for the user folder:
// the log never lands in the working folder and keeps the "Commandline:" line.
TEST(Entry, LinesLoggedWhileReadingTheCommandLineReachTheUsersLog)
{
    CTempHome home;
    CTempDir cwd;
    const std::string old = std::filesystem::current_path();
    std::filesystem::current_path(cwd.Path());
    ResetUserDirectory();
    CRun run;
    run.Run({"./tarvo", "window", std::string(1200, 'a')}, 1);
    std::filesystem::current_path(old);
    EXPECT_FALSE(PathExists(cwd / "Tarvo.log"));
    const std::string log = ReadFileBytes(home.UserDir() + "Tarvo.log");
    for (const char* line :
         {"WARNING: Token exceeded 1152 chars, discarded.\n", "\nUser folder: ", "\nCommandline: ./tarvo window"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log.substr(0, 400);
    EXPECT_LT(log.find("Log opened on "), log.find("Token exceeded"));
    EXPECT_LT(log.find("Token exceeded"), log.find("Commandline:"));
}

// exitApp run by a start-up file (here Config.cfg, and a language file that runs itself with
// it) ends the game once start-up is over: no window, one goodbye, the settings saved.
TEST(Entry, ExitRequestedByAStartUpFileEndsTheGameOnce)
{
    CTempHome home;
    WriteFileBytes(home.UserDir() + "Config.cfg", "exitApp\nmaxFramerate \"90\"\n");
    WriteFileBytes(home.UserDir() + "Tarvo-en.loc", "exitApp\nexec Tarvo-en.loc install\n");
    setenv("LANG", "en_US.UTF-8", 1);
    CWindowLog windows;
    EXPECT_EQ(RunRealGame(windows, 1000), 0);
    EXPECT_EQ(windows.m_Created, 0) << "the game ended after start-up";
    const std::string log = ReadFileBytes(home.UserDir() + "Tarvo.log");
    size_t bye = log.find("App exiting -- bye!\n");
    ASSERT_NE(bye, std::string::npos) << log;
    EXPECT_EQ(log.find("App exiting -- bye!", bye + 1), std::string::npos) << "once";
    EXPECT_NE(log.find("ERR: exec Tarvo-en.loc refused"), std::string::npos);
    EXPECT_NE(ReadFileBytes(home.UserDir() + "Config.cfg").find("maxFramerate \"90\"\n"), std::string::npos)
        << "start-up ran whole and the settings were saved at the end";
}

// A HOME that is not UTF-8 (a Latin-1 byte in its name) is used as it is: the folders are made
// in it and every file the game saves lands there.
TEST(Entry, AHomeWithALatin1ByteHoldsEverySavedFile)
{
    CTempHome tempHome; // restores HOME and the directories afterwards
    const std::string home = tempHome.Home() + "/Jos\xE9";
    ASSERT_EQ(mkdir(home.c_str(), 0777), 0);
    setenv("HOME", home.c_str(), 1);
    DestroyLog();
    ResetUserDirectory();
    CWindowLog windows;
    EXPECT_EQ(RunRealGame(windows, 3), 0);
    const std::string user = home + "/.Tarvo/";
    for (const char* name : {"Config.cfg", "Tarvo.sta", "Tarvo.log"})
        EXPECT_FALSE(ReadFileBytes(user + name).empty()) << name;
    for (const char* dir : {"Stats", "Stats/Backup", "Screenshots"})
        EXPECT_TRUE(std::filesystem::is_directory(user + dir)) << dir;
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(tempHome.Home())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2) << "the Latin-1 folder and the test's .Tarvo, no look-alike";
}

// "Tarvo.sta" a directory: the game plays on, and the log names the full path and the reason.
TEST(Entry, AStatisticsFileThatIsAFolderIsExplained)
{
    CTempHome home;
    std::filesystem::create_directories(home.UserDir() + "Tarvo.sta/keep");
    CWindowLog windows;
    EXPECT_EQ(RunRealGame(windows, 3), 0);
    const std::string log = ReadFileBytes(home.UserDir() + "Tarvo.log");
    EXPECT_NE(log.find("ERR: Won't replace " + home.UserDir() + "Tarvo.sta: it is not a regular file\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(std::filesystem::is_directory(home.UserDir() + "Tarvo.sta/keep"));
}

TEST(Entry, SavesTheSettingsAtExit)
{
    CTempHome home;
    CWindowLog windows;
    EXPECT_EQ(RunRealGame(windows, 3), 0);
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
