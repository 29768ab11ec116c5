/*
 * Starts the program and runs it to its exit: start-up sets the folders, logs the machine and
 * settles the window mode, then an outer loop makes one window at a time and an inner loop draws,
 * updates, paces and shows its frames. The running flag ends both loops; the frame loop's exit
 * request ends just the inner one, so that the next pass makes a new window. Start-up must come
 * first: it clears any old exit request, and one made during it has to last until the loops look.
 */
#include "app/Entry.h"

#include "app/CommandLine.h"
#include "console/ConsoleVar.h"
#include "console/Settings.h"
#include "core/AppControl.h"
#include "core/Clock.h"
#include "core/File.h"
#include "core/Log.h"
#include "diag/FrameStats.h"

#include <cstdio>
#include <string>
#include <sys/utsname.h>

namespace {

// A change of window mode ends the frame loop so that the outer loop makes a new window.
class COnFullscreenChanged : public CConsoleVarCallback {
public:
    void OnChanged(CConsoleVar*, const wchar_t*) override
    {
        if (IsAppRunning())
            RequestFrameLoopExit();
    }
};

class COnDisplayDepthChanged : public CConsoleVarCallback {
public:
    // Setting 15, for example, stores 32 and comes back here with 32, which takes the first
    // branch, so the nesting stops after one step.
    void OnChanged(CConsoleVar* var, const wchar_t*) override
    {
        int depth = var->GetInt();
        if (depth == 8 || depth == 16 || depth == 24 || depth == 32) {
            if (IsAppRunning())
                RequestFrameLoopExit();
        } else {
            var->SetInt(32, true); // notifies again, which then restarts the window
        }
    }
};

// Passes the cursor's visibility to the current window; between windows the pointer is null and a
// request is dropped.
class CWindowCursorHost : public ICursorHost {
public:
    void SetCursorVisible(bool visible) override
    {
        if (m_Window)
            m_Window->SetCursorVisible(visible);
    }
    IAppWindow* m_Window = nullptr;
};

void MakeUserDirectories(const CWideString& home)
{
    // A failure is logged with its reason and start-up goes on: later writes report theirs.
    MakeDirectory(home);
    // The home path ends in "/", so names are simply appended. Stats/ comes first because Backup/
    // lies inside it.
    MakeDirectory(home + L"Stats/");
    MakeDirectory(home + L"Stats/Backup/");
    MakeDirectory(home + L"Screenshots/");
}

// Draws before it updates, so the first frame shows the state that Initialize left. The flags are
// tested only at the top: after an exit request the rest of that frame still runs.
void RunFrameLoop(IAppWindow& window, IAppGame& game, IFrameLoopObserver* observer)
{
    MicroTime updateClock = NowMicroseconds();
    MicroTime limiterClock = updateClock;
    MicroTime frameStart = updateClock;
    StartFrameClock();
    // A request left over from the previous window would otherwise end this loop before its first
    // frame.
    ClearFrameLoopExit();
    bool firstFrame = true;
    while (IsAppRunning() && !IsFrameLoopExitRequested()) {
        window.PumpEvents();
        if (TakeCloseSignal())
            game.OnCloseRequest();
        game.DrawFrame();

        MicroTime now = NowMicroseconds();
        // The time since the previous reading here, so it includes the last update, wait and swap
        // as well as this drawing.
        float frameMs = static_cast<float>(MicrosecondsToMilliseconds(now - updateClock));
        updateClock = now;
        game.Update(frameMs);

        // The limiter spins on the clock: frame pacing is exact to the clock's resolution.
        const MicroTime spinStart = NowMicroseconds();
        // With the limiter off this value stays, so the observer is told of a spin of 0.
        now = spinStart;
        if (!observer || observer->IsLimiterOn()) {
            // At a limit of 50 the target is 20 ms from the end of the previous wait; a frame that
            // already took 25 ms leaves at the first reading.
            double target = 1000.0 / g_MaxFramerateVar.GetFloat();
            for (;;) {
                now = NowMicroseconds();
                if (MicrosecondsToMilliseconds(now - limiterClock) > target)
                    break;
            }
        }
        limiterClock = now;

        EndFrame();
        StartFrameClock();
        window.SwapBuffers();
        if (firstFrame) {
            // When the game first shows itself (the start-up figure is measured to this line).
            LogPrint(L"The first frame is shown");
            firstFrame = false;
        }
        if (observer) {
            const MicroTime end = NowMicroseconds();
            observer->OnFrame(end - frameStart, now - spinStart);
            frameStart = end;
        }
    }
}

} // namespace

void IAppGame::OnCloseRequest() { RequestAppExit(); }

CWideString DescribeOS()
{
    utsname u{};
    if (uname(&u) != 0)
        return CWideString(L"<unavailable>");
    std::string os = std::string(u.sysname) + " " + u.release + " (" + u.version + ")";
    return NarrowToWideString(os, kConvertUser);
}

CWideString DescribeArch(const char* cpuinfoPath)
{
    std::string arch = "<unavailable>";
    utsname u{};
    if (uname(&u) == 0)
        arch = u.machine;
    if (FILE* f = std::fopen(cpuinfoPath, "rb")) {
        std::string text;
        char chunk[256];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            text.append(chunk, n);
        std::fclose(f);
        size_t model = text.find("model name");
        if (model != std::string::npos) {
            size_t colon = text.find(':', model);
            size_t newline = text.find('\n', model);
            // With the colon at 13 and the newline at 25, the name is the 10 characters from 15
            // on, past the colon and one space. An empty name, or a colon found only on a later
            // line, keeps the machine name from uname.
            if (colon != std::string::npos && newline != std::string::npos && colon + 2 < newline)
                arch = text.substr(colon + 2, newline - colon - 2);
        }
    }
    return NarrowToWideString(arch, kConvertUser);
}

AppOptions StartApp(int argc, char** argv, IAppGame& game)
{
    InitLocale();
    ClearAppExitRequest();
    CommandLine& cl = GetCommandLine();
    cl.Parse(argc, argv);
    SetUserDirectory(cl.GetHomeDirectory());
    SetInstallDirectory(cl.GetInstallDirectory());
    MakeUserDirectories(cl.GetHomeDirectory());
    if (cl.IsHomeFallback())
        LogPrint(L"User folder: %ls (HOME is not set: under the current folder)", cl.GetHomeDirectory().CStr());
    else
        LogPrint(L"User folder: %ls", cl.GetHomeDirectory().CStr());

    LogPrint(L"Commandline: %ls %ls", cl.GetTokens().GetToken(0).CStr(), cl.GetRest().CStr());
    if (cl.GetInstallLookup() == EInstallLookup::kWorkingFolder)
        LogPrint(L"Game files: %ls (none beside the executable: the working folder)", cl.GetInstallDirectory().CStr());
    else
        LogPrint(L"Game files: %ls", cl.GetInstallDirectory().CStr());
    // Runs before the options are applied, so that the command line overrides a fullscreen value
    // set in here.
    game.PreInitialize();

    CWideString os = DescribeOS();
    CWideString arch = DescribeArch();
    LogPrint(L"Arch: %ls", arch.CStr());
    LogPrint(L"OS: %ls", os.CStr());

    AppOptions options;
    options.m_Sound = !cl.HasOption(L"nosound");
    options.m_Splash = !cl.HasOption(L"nosplash");
    LogPrint(L"%ls sound", options.m_Sound ? L"Using" : L"Not using");
    LogPrint(L"%ls splash", options.m_Splash ? L"Showing" : L"Not showing");

    // The first match wins: window beats fullscreen, which beats promptfullscreen. The prompt case
    // asks nothing here: it clears its variable and goes fullscreen.
    if (cl.HasOption(L"window")) {
        LogPrint(L"forcing windowed");
        g_FullscreenVar.SetInt(0, true);
    } else if (cl.HasOption(L"fullscreen")) {
        LogPrint(L"forcing fullscreen");
        g_FullscreenVar.SetInt(1, true);
    } else if (cl.HasOption(L"promptfullscreen") || g_PromptFullscreenOnStartupVar.GetBool()) {
        g_PromptFullscreenOnStartupVar.SetInt(0, true);
        g_FullscreenVar.SetInt(1, true);
    }

    // Installed once the mode is settled, so the values forced above don't reach these callbacks.
    g_FullscreenVar.SetCallback(CSmartPtr<CConsoleVarCallback>(new COnFullscreenChanged));
    g_DisplayDepthVar.SetCallback(CSmartPtr<CConsoleVarCallback>(new COnDisplayDepthChanged));
    return options;
}

int RunAppLoops(int argc, char** argv, IAppGame& game, const AppWindowFactory& makeWindow, const AppOptions& options,
                IFrameLoopObserver* observer)
{
    int status = 0;
    CCloseSignals closeSignals;
    CWindowCursorHost cursorHost;
    SetCursorHost(&cursorHost);
    SetAppRunning(!IsAppExitRequested());
    if (!IsAppRunning())
        game.Teardown(true); // the start-up files asked to exit: no window, a normal shutdown
    while (IsAppRunning()) {
        // Made afresh on each pass, so a changed fullscreen value takes effect in Create.
        std::unique_ptr<IAppWindow> window = makeWindow();
        if (!window || !window->Create(CWideString(L"Tarvo"), g_FullscreenVar.GetBool(), argc, argv)) {
            LogError(L"Couldn't create the game window; exiting.");
            if (window)
                window->Destroy();
            SetAppRunning(false);
            // Whatever the game holds (settings above all) is still saved.
            game.Teardown(true);
            status = 1;
            break;
        }
        cursorHost.m_Window = window.get();
        if (!IsSystemCursorShown())
            window->SetCursorVisible(false);

        game.Initialize(options.m_Sound, options.m_Splash);
        RunFrameLoop(*window, game, observer);
        // Final only when the program is ending; after a change of window mode the game stays for
        // the next window.
        game.Teardown(!IsAppRunning());

        // Cleared first, so that no cursor request reaches a destroyed window.
        cursorHost.m_Window = nullptr;
        window->Destroy();
    }
    // cursorHost ends with this function, so no pointer to it may stay behind.
    SetCursorHost(nullptr);
    return status;
}

int RunApp(int argc, char** argv, IAppGame& game, const AppWindowFactory& makeWindow)
{
    AppOptions options = StartApp(argc, argv, game);
    int status = RunAppLoops(argc, argv, game, makeWindow, options);
    DestroyLog();
    return status;
}
