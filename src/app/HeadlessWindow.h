#pragma once
#include "app/Entry.h"

// A window with no display behind it: the game's frames run, nothing is shown. Used where no X
// display is wanted; closing it takes a close signal (SIGINT, SIGTERM, SIGHUP), which the entry's
// frame loop hands to the game as for any window.
class CHeadlessWindow : public IAppWindow {
public:
    bool Create(const CWideString& title, bool fullscreen, int argc, char** argv) override;
    void PumpEvents() override;
    void SetCursorVisible(bool) override {}
    void SwapBuffers() override {}
    void Destroy() override {}
};
