/*
 * Tests build numbers, exit requests, close signals, the cursor and the opening of web addresses.
 * The exit flags, signal handlers, cursor host and PATH are shared by the whole process, so a test
 * that left one changed could upset those after it. The address tests swap PATH to control which
 * xdg-open is found.
 */
#include "core/AppControl.h"

#include <csignal>
#include "core/Version.h"

#include "support/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

using namespace tarvo_test;

namespace {

// The build number counts days from Sep 21 2006. For Feb 29 2008 that is 365 days to Sep 21 2007
// and 161 more, 526.
TEST(Version, BuildNumbers)
{
    struct Case {
        const char* date;
        int build;
    } cases[] = {
        {"Sep 21 2006", 0},
        {"Jan  6 2011", 1568},
        {"Sep 22 2006", 1},
        {"Mar  1 2008", 527}, // leap year, March or later
        {"Feb 29 2008", 526},
        {"Xyz  1 2007", 436}, // unknown month counts as December
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildNumberFromDate(c.date), c.build) << c.date;
    EXPECT_GT(GetBuildNumber(), 7000);
}

TEST(AppControl, ExitRequestEndsBothLoopsAndIsLoggedOnce)
{
    CScopedLogCapture log;
    ClearAppExitRequest();
    SetAppRunning(true);
    ClearFrameLoopExit();
    RequestAppExit();
    EXPECT_FALSE(IsAppRunning());
    EXPECT_TRUE(IsFrameLoopExitRequested());
    EXPECT_TRUE(IsAppExitRequested());
    RequestAppExit(); // a start-up file that runs exitApp again and again
    EXPECT_EQ(log.Text(), L"App exiting -- bye!\n");
    ClearAppExitRequest();
    EXPECT_FALSE(IsAppExitRequested());
    ClearFrameLoopExit();
}

// Counts signals that reach the handler set before CCloseSignals, which must be none while that
// object lives.
int g_OuterHandlerCalls = 0;
void OuterHandler(int) { ++g_OuterHandlerCalls; }

// Interrupt, terminate and hang-up all become one close request while the game runs; the
// handlers from before are back afterwards.
TEST(AppControl, CloseSignalsRaiseTheCloseRequest)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        std::signal(sig, OuterHandler);
    {
        CCloseSignals signals;
        EXPECT_FALSE(TakeCloseSignal());
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            // raise returns only after the handler has run, so the request can be checked at once.
            raise(sig);
            EXPECT_TRUE(TakeCloseSignal()) << sig;
            EXPECT_FALSE(TakeCloseSignal()) << "taken once";
        }
    }
    EXPECT_EQ(g_OuterHandlerCalls, 0);
    raise(SIGHUP);
    EXPECT_EQ(g_OuterHandlerCalls, 1);
    EXPECT_FALSE(TakeCloseSignal());
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        std::signal(sig, SIG_DFL);
}

struct CFakeCursorHost : ICursorHost {
    void SetCursorVisible(bool v) override { m_Calls += v ? "S" : "H"; }
    std::string m_Calls;
};

TEST(AppControl, CursorFlagAndHost)
{
    HideSystemCursor(); // no host: only the flag
    EXPECT_FALSE(IsSystemCursorShown());
    CFakeCursorHost host;
    SetCursorHost(&host);
    ShowSystemCursor();
    HideSystemCursor();
    // host is a local object, so it is unregistered before it goes out of scope. Setting and
    // clearing the host make no call of their own, hence just "SH".
    SetCursorHost(nullptr);
    EXPECT_EQ(host.m_Calls, "SH");
}

// Puts a fake "xdg-open" first on PATH that writes each argument on its own line.
class CFakeOpener {
public:
    CFakeOpener()
    {
        // The script writes to a .part file and renames it, so args.txt appears only when complete
        // and WaitForArgs() cannot read half of it.
        m_Out = m_Dir / "args.txt";
        WriteFileBytes(m_Dir / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + m_Out +
                                                 ".part'\nmv '" + m_Out + ".part' '" + m_Out + "'\n");
        chmod((m_Dir / "xdg-open").c_str(), 0755);
        const char* p = getenv("PATH");
        m_OldPath = p ? p : "";
        setenv("PATH", (m_Dir.Path() + ":" + m_OldPath).c_str(), 1);
    }
    ~CFakeOpener() { setenv("PATH", m_OldPath.c_str(), 1); }
    std::string WaitForArgs()
    {
        // Waits at most 500 times 10 ms, 5 seconds, for the script, which runs as a process of its
        // own.
        for (int i = 0; i < 500 && !PathExists(m_Out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadFileBytes(m_Out);
    }
    CTempDir m_Dir;
    std::string m_Out, m_OldPath;
};

TEST(AppControl, LaunchURLRunsNoShell)
{
    CFakeOpener opener;
    CTempDir victim;
    std::string marker = victim / "pwned";
    // A shell given this text could run touch and create the marker; the address must arrive
    // unchanged instead.
    std::string url = "http://example.org/a'; touch " + marker + "; echo '$(touch " + marker + ")";
    EXPECT_TRUE(LaunchURL(CWideString::FromUtf8(url).CStr()));
    EXPECT_EQ(opener.WaitForArgs(), url + "\n") << "the whole address is one argument";
    EXPECT_FALSE(PathExists(marker));
    EXPECT_FALSE(LaunchURL(L""));
}

TEST(AppControl, LaunchURLReportsAMissingOpener)
{
    const char* p = getenv("PATH");
    std::string old = p ? p : "";
    CTempDir empty;
    // No xdg-open can be found in an empty directory. The old PATH comes back before the log is
    // checked.
    setenv("PATH", empty.Path().c_str(), 1);
    CScopedLogCapture log;
    EXPECT_FALSE(LaunchURL(L"http://example.org/"));
    setenv("PATH", old.c_str(), 1);
    EXPECT_TRUE(log.Contains(L"Couldn't launch URL http://example.org/"));
}

} // namespace
