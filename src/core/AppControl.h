#pragma once
#include "core/WideString.h"

// The state of the program's two loops, reachable from the game's commands and the settings'
// callbacks: the outer loop runs while the app is running; the frame loop ends early when its
// exit flag is set (to re-create the window, or on exit).
bool IsAppRunning();
void SetAppRunning(bool running);
bool IsFrameLoopExitRequested();
void RequestFrameLoopExit();
void ClearFrameLoopExit();
// Logs "App exiting -- bye!" (the first time only), clears the running flag and ends the frame
// loop. The request stays until ClearAppExitRequest (the next start), so that an exit asked for
// while the start-up files run ends the game once start-up is over.
void RequestAppExit();
bool IsAppExitRequested();
void ClearAppExitRequest();

// The signals that ask the game to close as its window's close button does: SIGINT, SIGTERM and
// SIGHUP (the terminal it runs in was closed). While a CCloseSignals lives they only raise a
// flag, which the frame loop takes once a frame; the handlers before it come back after.
class CCloseSignals {
public:
    CCloseSignals();
    ~CCloseSignals();
    CCloseSignals(const CCloseSignals&) = delete;
    CCloseSignals& operator=(const CCloseSignals&) = delete;
};
// True once for every close signal that arrived since the last call.
bool TakeCloseSignal();

// The system cursor. The window (when one exists) is told through the host.
class ICursorHost {
public:
    virtual ~ICursorHost() = default;
    virtual void SetCursorVisible(bool visible) = 0;
};
void SetCursorHost(ICursorHost* host);
void ShowSystemCursor();
void HideSystemCursor();
bool IsSystemCursorShown();

// Opens a web address in the desktop's browser with "xdg-open", started directly with an
// argument vector (no shell, so nothing in the address is ever run) and not waited for.
// Logs "Couldn't launch URL %ls" and answers false when it cannot start. An empty address does
// nothing.
bool LaunchURL(const wchar_t* url);
