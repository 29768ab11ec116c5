#pragma once
#include <functional>

#include "app/Entry.h"

// A window with no display behind it: the game's frames run, nothing is shown. SIGINT and
// SIGTERM act as the window's close request, which goes to the close handler (by default the
// exit request). Used where no X display is wanted.
class CHeadlessWindow : public IAppWindow {
public:
    CHeadlessWindow() = default;
    explicit CHeadlessWindow(std::function<void()> onClose) : m_OnClose(std::move(onClose)) {}
    bool Create(const CWideString& title, bool fullscreen, int argc, char** argv) override;
    void PumpEvents() override;
    void SetCursorVisible(bool) override {}
    void SwapBuffers() override {}
    void Destroy() override {}

private:
    std::function<void()> m_OnClose;
};
