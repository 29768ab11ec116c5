#pragma once
#include <memory>

#include "game/GameInterfaces.h"
#include "progress/Scores.h"
#include "render/FrameParts.h"
#include "ui/GameAchievements.h"
#include "ui/GameMenus.h"
#include "ui/MainMenu.h"

class CGame;
class CSplashScreen;
class IBlobRenderer;

// The score table of the run, written to the score file after every counted win.
class CRunScores : public IGameScores {
public:
    void RecordScore(const CWideString& key, float ejectedFraction, float activeTime) override
    {
        m_Table.RecordScore(CWideString(), key, ScoreEntry{ejectedFraction, activeTime});
    }
    const CScoreTable& Table() const { return m_Table; }

private:
    CScoreTable m_Table;
};

// Everything the player clicks and reads around the world: the main menu, the game menu, the
// achievements with their notifications, the splash and the score table. It serves the game's
// seams for them and the renderer's frame parts, and installs itself into both for its lifetime.
class CGameFrontEnd : public IGameMenus, public IGameSplashFactory, public IFrameParts {
public:
    CGameFrontEnd(CGame& game, IBlobRenderer& renderer);
    ~CGameFrontEnd() override;
    CGameFrontEnd(const CGameFrontEnd&) = delete;
    CGameFrontEnd& operator=(const CGameFrontEnd&) = delete;

    // ---- the game's menus ----
    void Build() override;
    void RebuildForWindow() override;
    void Update(float dt) override;
    void RebuildMainMenu() override;
    void RefreshMainMenu() override;
    void HideMainMenu() override;
    void SetMainMenuRootHidden(bool hidden) override;
    void OnSplashStarted() override;
    bool IsMainMenuBusy() const override;
    float GetMainMenuAlpha() const override;
    void ShowMode(int mode) override;
    void CloseMenus() override;
    void ApplyDetailLevel(int lod) override;
    bool OnMainMenuPointerDown(bool buttonAlreadyDown) override;
    bool OnGameMenuPointerDown() override;
    void OnPointerMove(int x, int y) override;
    void OnPointerUp() override;

    // ---- the splash ----
    std::unique_ptr<IGameSplash> CreateSplash() override;

    // ---- the renderer's frame ----
    bool IsLoadingMusic() const override;
    bool GetCurrentTrack(CWideString& name, float& playedSeconds) const override;
    bool HasSplash() const override;
    void DrawSplash(IBlobRenderer& renderer) override;
    bool IsSplashInFinalFade() const override;
    float GetSplashLevel() const override;
    bool IsMainMenuUp() const override;
    float GetMainMenuLogoOpacity() const override;
    void DrawMainMenu(IBlobRenderer& renderer) override;
    void DrawControlSets(IBlobRenderer& renderer) override;
    void DrawNotifications(IBlobRenderer& renderer) override;

    CMainMenu& MainMenu() { return *m_MainMenu; }
    CGameMenus& GameMenus() { return m_GameMenus; }
    CGameAchievements& Achievements() { return m_Achievements; }
    const CRunScores& Scores() const { return m_Scores; }

private:
    const CSplashScreen* Splash() const;
    bool InMenuWorld() const;

    CGame& m_Game;
    IBlobRenderer& m_Renderer;
    CGameAchievements m_Achievements;
    CRunScores m_Scores;
    CGameMenus m_GameMenus;
    CSmartPtr<CMainMenu> m_MainMenu;
    CSplashScreen* m_Splash = nullptr; // owned by the game while it runs
    int m_PointerX = 0, m_PointerY = 0;
};
