#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/WideString.h"

// What the program's entry needs of the game: set-up before any window, set-up for each new
// window, one frame's drawing and update, and the teardown (final at exit, not final when only
// the window is being re-created).
class IAppGame {
public:
    virtual ~IAppGame() = default;
    virtual void PreInitialize() = 0;
    virtual bool Initialize(bool sound, bool splash) = 0;
    virtual void DrawFrame() = 0;
    virtual void Update(float frameMilliseconds) = 0;
    virtual void Teardown(bool final) = 0;
    // A close signal (SIGINT, SIGTERM, SIGHUP) arrived: by default the exit request.
    virtual void OnCloseRequest();
};

// What it needs of the window.
class IAppWindow {
public:
    virtual ~IAppWindow() = default;
    virtual bool Create(const CWideString& title, bool fullscreen, int argc, char** argv) = 0;
    virtual void PumpEvents() = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual void SwapBuffers() = 0;
    virtual void Destroy() = 0;
};

using AppWindowFactory = std::function<std::unique_ptr<IAppWindow>()>;

// A run that measures its frames (the timedemo): it may turn the frame limiter off, hears of
// every frame's duration and of the time the limiter spun in it, and ends the run.
class IFrameLoopObserver {
public:
    virtual ~IFrameLoopObserver() = default;
    virtual bool IsLimiterOn() const = 0;
    // After the buffers were swapped: the whole frame, and the limiter's spin within it.
    virtual void OnFrame(int64_t frameMicroseconds, int64_t spinMicroseconds) = 0;
};

// The options read from the command line.
struct AppOptions {
    bool m_Sound = true;
    bool m_Splash = true;
};

// Start-up steps before the loops: directories, the command line and machine log lines, the
// game's pre-initialisation, the options and the window mode.
AppOptions StartApp(int argc, char** argv, IAppGame& game);
// The outer loop (one window at a time) with the frame loop inside; the close signals reach the
// game as its close request while it runs. An exit requested during start-up ends the game here,
// with the final teardown and no window. Returns the process's exit status: 0, or 1 when a
// window could not be created. An observer (the timedemo) hears of every frame.
int RunAppLoops(int argc, char** argv, IAppGame& game, const AppWindowFactory& makeWindow, const AppOptions& options,
                IFrameLoopObserver* observer = nullptr);
// Both, then the log is closed.
int RunApp(int argc, char** argv, IAppGame& game, const AppWindowFactory& makeWindow);

// The machine description for the log: "sysname release (version)" and the processor model.
CWideString DescribeOS();
CWideString DescribeArch(const char* cpuinfoPath = "/proc/cpuinfo");
