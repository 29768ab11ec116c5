#pragma once
#include <memory>
#include <string>
#include <vector>

#include "console/Command.h"
#include "console/Settings.h"
#include "game/Game.h"
#include "game/ScriptSequence.h"
#include "progress/GameStats.h"
#include "sim/World.h"
#include "support/TestSupport.h"

namespace tarvo_test {

// What the game asks of the sound system, as text: "effect 2 0.25 1", "start", ...
class CRecordingSound : public IGameSound {
public:
    bool Start() override
    {
        m_Calls.push_back("start");
        return m_StartWorks;
    }
    void PlayEffect(int type, float gain, float pitch) override;
    void SetMusicPaused(bool paused) override { m_Calls.push_back(paused ? "music paused" : "music resumed"); }
    void SetLoopsPaused(bool paused) override { m_Calls.push_back(paused ? "loops paused" : "loops resumed"); }
    void SelectSong(int song, float delay) override;
    int GetLayerCount() const override { return m_Layers; }
    void SetLayerGain(int layer, float gain, float rate) override;
    void UpdateConsumeShort(float gain, float pitch, float rate, bool immediate) override;
    bool Has(const std::string& call) const;
    int Count(const std::string& prefix) const;

    std::vector<std::string> m_Calls;
    bool m_StartWorks = true;
    int m_Layers = 0;
};

class CRecordingMenus : public IGameMenus {
public:
    void ShowMode(int mode) override { m_Modes.push_back(mode); }
    void CloseMenus() override { ++m_Closed; }
    std::vector<int> m_Modes;
    int m_Closed = 0;
};

class CRecordingAchievements : public IAchievements {
public:
    void Unlock(int index) override { m_Unlocked.push_back(index); }
    std::vector<int> m_Unlocked;
};

class CRecordingScores : public IGameScores {
public:
    void RecordScore(const CWideString& key, float ejectedFraction, float activeTime) override
    {
        m_Keys.push_back(key.ToUtf8());
        m_Results.push_back({ejectedFraction, activeTime});
    }
    std::vector<std::string> m_Keys;
    std::vector<std::pair<float, float>> m_Results;
};

// A game of its own: a fresh world and statistics in a temporary HOME, the game's commands on
// a fresh controller, recording stand-ins for sound and menus, and a clock that moves only
// when told.
class CGameFixture : public ::testing::Test {
protected:
    CGameFixture();
    ~CGameFixture() override;

    // Runs one command line at once (not through the buffer).
    void Run(const std::wstring& line);
    // Update with a frame time, after drawing, as the frame loop does; the clock moves too.
    void Frame(float ms = 12.5f);
    // Past the two start-up frames.
    void FinishStartup();
    // Enters a zone's level through changeLevel and runs a frame.
    void Enter(const wchar_t* zone, int level);
    GameFlags& Flags() { return GetGameFlags(); }

    CTempHome m_Home;
    CManualGameClock m_Clock{1000LL * 1000 * 1000};
    std::unique_ptr<CDavodavuva> m_World;
    CGameStats m_Stats;
    std::unique_ptr<CGame> m_Game;
    CRecordingSound m_Sound;
    CRecordingMenus m_Menus;
    CSmartPtr<CCommandController> m_Controller;
};

} // namespace tarvo_test
