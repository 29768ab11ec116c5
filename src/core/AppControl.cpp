/*
 * Holds the flags that steer the program's loops, turns close signals into a flag, remembers
 * whether the cursor should show and starts the browser. The state is plain globals without locks,
 * so all but the signal handler belongs on one thread. An exit request sets its own flag as well
 * as changing the two loop flags, and needs ClearAppExitRequest before the next start.
 */
#include "core/AppControl.h"

#include "core/Log.h"

#include <csignal>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

bool g_AppRunning = false;
bool g_FrameLoopExit = false;
bool g_ExitRequested = false;
// The handler does no more than write this type, because logging or allocating inside a signal
// handler is not allowed.
volatile std::sig_atomic_t g_CloseSignal = 0;

constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};
// One saved set for the whole program: a second CCloseSignals alive at the same time would save
// our own handler over the originals.
struct sigaction g_PreviousActions[std::size(kCloseSignals)];
bool g_CursorShown = false;
ICursorHost* g_CursorHost = nullptr;
std::vector<pid_t> g_Launched;

void OnCloseSignal(int) { g_CloseSignal = 1; }

// Collects the browsers started earlier that have finished, so that none stays a zombie.
void ReapLaunched()
{
    for (size_t i = 0; i < g_Launched.size();) {
        int status = 0;
        pid_t r = waitpid(g_Launched[i], &status, WNOHANG);
        // An answer of 0 means still running and stays listed. A negative one means the process
        // can no longer be waited for, so it is dropped too; after an erase the next entry has
        // moved to i.
        if (r == g_Launched[i] || r < 0)
            g_Launched.erase(g_Launched.begin() + i);
        else
            ++i;
    }
}

} // namespace

bool IsAppRunning() { return g_AppRunning; }
void SetAppRunning(bool running) { g_AppRunning = running; }
bool IsFrameLoopExitRequested() { return g_FrameLoopExit; }
void RequestFrameLoopExit() { g_FrameLoopExit = true; }
void ClearFrameLoopExit() { g_FrameLoopExit = false; }

void RequestAppExit()
{
    if (!g_ExitRequested)
        LogPrint(L"App exiting -- bye!");
    g_ExitRequested = true;
    g_AppRunning = false;
    g_FrameLoopExit = true;
}

bool IsAppExitRequested() { return g_ExitRequested; }
void ClearAppExitRequest() { g_ExitRequested = false; }

CCloseSignals::CCloseSignals()
{
    g_CloseSignal = 0;
    struct sigaction action{};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kCloseSignals); ++i)
        sigaction(kCloseSignals[i], &action, &g_PreviousActions[i]);
}

CCloseSignals::~CCloseSignals()
{
    for (size_t i = 0; i < std::size(kCloseSignals); ++i)
        sigaction(kCloseSignals[i], &g_PreviousActions[i], nullptr);
}

bool TakeCloseSignal()
{
    // Signals that arrive between two calls share the flag and give one true answer.
    if (!g_CloseSignal)
        return false;
    g_CloseSignal = 0;
    return true;
}

void SetCursorHost(ICursorHost* host) { g_CursorHost = host; }

void ShowSystemCursor()
{
    g_CursorShown = true;
    if (g_CursorHost)
        g_CursorHost->SetCursorVisible(true);
}

void HideSystemCursor()
{
    g_CursorShown = false;
    if (g_CursorHost)
        g_CursorHost->SetCursorVisible(false);
}

bool IsSystemCursorShown() { return g_CursorShown; }

bool LaunchURL(const wchar_t* url)
{
    if (!url || !url[0])
        return false;
    ReapLaunched();
    std::string program = "xdg-open";
    std::string address = WideToNarrowString(url, kConvertUser);
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // Returns its error instead of setting errno. Success means only that the program started, not
    // that a page opened.
    int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (err != 0) {
        LogError(L"Couldn't launch URL %ls", url);
        return false;
    }
    g_Launched.push_back(pid);
    return true;
}
