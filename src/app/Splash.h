#pragma once
#include "game/GameInterfaces.h"

class IBlobRenderer;

// The start-up splash over the menu world: the game's emblem, then the team's mark with a line
// under it, then a fade into the main menu. Any key or mouse button jumps into the fade-out of
// the current picture at the level it has reached.
class CSplashScreen : public IGameSplash {
public:
    // Seconds of each phase, by phase.
    static constexpr float kFadeOut[3] = {1.0f, 1.5f, 2.5f};
    static constexpr float kHold[3] = {2.0f, 4.0f, 3.0f};
    static constexpr float kFadeIn[3] = {2.0f, 3.0f, 2.0f};
    static constexpr float kFirstPhaseLength = 5.0f;
    static constexpr float kSecondPhaseLength = 8.5f;
    static constexpr float kFinalFadeLength = 2.5f;

    CSplashScreen();
    ~CSplashScreen() override;
    CSplashScreen(const CSplashScreen&) = delete;
    CSplashScreen& operator=(const CSplashScreen&) = delete;

    void Advance(float dt) override;
    bool IsFinished() const override;
    bool IsInFinalFade() const;
    float GetLevel() const { return m_Level; }
    float GetWorldLevel() const override;
    void Skip() override { m_Skip = true; }
    void Draw(IBlobRenderer& renderer) const;

    int GetPhase() const { return m_Phase; }
    float GetTime() const { return m_Time; }
    bool IsSkipPending() const { return m_Skip; }

private:
    void ApplySkip();
    void UpdateLevel();

    float m_Time = kFirstPhaseLength;
    float m_Level = 0.0f;
    int m_Phase = 0;
    bool m_Skip = false;
};
