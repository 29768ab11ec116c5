#include "app/HeadlessWindow.h"

#include "core/AppControl.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t g_CloseRequested = 0;

void OnCloseSignal(int) { g_CloseRequested = 1; }

} // namespace

bool CHeadlessWindow::Create(const CWideString&, bool, int, char**)
{
    std::signal(SIGINT, OnCloseSignal);
    std::signal(SIGTERM, OnCloseSignal);
    return true;
}

void CHeadlessWindow::PumpEvents()
{
    if (g_CloseRequested) {
        g_CloseRequested = 0;
        if (m_OnClose)
            m_OnClose();
        else
            RequestAppExit();
    }
}
