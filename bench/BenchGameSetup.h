#pragma once
// What a benchmark of the whole game needs around it: a user folder of the run's own (removed at
// the end), the pictures and the font of the build's game folder, fresh simulation values and a
// clock that moves only when told.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/File.h"
#include "game/Game.h"
#include "game/GameFlags.h"
#include "sim/SimGlobals.h"

class CBenchGameSetup {
public:
    CBenchGameSetup()
    {
        m_Ready = mkdtemp(m_Folder) != nullptr;
        SetUserDirectory(CWideString::FromUtf8(std::string(m_Folder) + "/"));
        SetInstallDirectory(CWideString::FromUtf8(std::string(TARVO_BENCH_GAME_DIR) + "/"));
        ResetSimGlobals();
        SetGameClock(&m_Clock);
    }
    ~CBenchGameSetup()
    {
        SetGameClock(nullptr);
        if (m_Ready)
            std::filesystem::remove_all(m_Folder);
    }
    CBenchGameSetup(const CBenchGameSetup&) = delete;
    CBenchGameSetup& operator=(const CBenchGameSetup&) = delete;

    bool IsReady() const { return m_Ready; }

    // Draws and updates a game just initialised past its start-up frames; `present` shows each.
    template <typename F>
    void RunStartupFrames(CGame& game, F present)
    {
        for (int i = 0; i < 3; ++i) {
            game.DrawFrame();
            m_Clock.Advance(12500);
            game.Update(12.5f);
            present();
        }
    }

private:
    char m_Folder[32] = "/tmp/tarvo-bench-XXXXXX";
    bool m_Ready = false;
    CManualGameClock m_Clock{1000LL * 1000 * 1000};
};
