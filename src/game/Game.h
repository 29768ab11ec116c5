#pragma once
#include <cstdint>
#include <memory>

#include "core/RefCount.h"
#include "game/GameFlags.h"
#include "game/GameInterfaces.h"
#include "game/GameMoments.h"
#include "game/GameView.h"
#include "particles/WorldParticles.h"
#include "sim/WorldHooks.h"

class CDavodavuva;
class CGameStats;
class CCommandController;
class CConsoleVarCallback;
class ScriptSequence;

// Process-wide game state read by drawing and input.
extern bool g_StartupDone;     // the start-up frames are over
extern bool g_GameInitialized; // the first initialisation has run
extern bool g_FireHeld;        // the fire button is held (hold to fire)
extern bool g_PointerOnUI;     // the last pointer press went to a control set

// The level statistics the world step keeps, booked in the player's records.
class CGameStatsHook : public IWorldStats {
public:
    explicit CGameStatsHook(CGameStats& stats) : m_Stats(stats) {}
    void AddTime(int32_t zone, int32_t level, EStatTime which, float seconds) override;
    void CountDeath(int32_t zone, int32_t level, EDeathCause cause) override;
    void CountPlay(int32_t zone, int32_t level) override;
    void CountVariantWin(int32_t zone, int32_t level) override;
    void Save() override;
    void ClearNewlyUnlocked() override;

private:
    CGameStats& m_Stats;
};

// The settings the world step reads.
class CGameSettingsHook : public IWorldSettings {
public:
    bool DrawHUD() const override;
    float SoundLengths() const override;
};

// The world's millisecond clock, read from the game's clock.
class CGameMillisecondClock : public IMillisecondClock {
public:
    uint32_t NowMilliseconds() override;
};

// What a tap of a time ramp key (let go before its ramp starts) does to the time dilation.
enum class ERampTap { BackToNormal = 0, ToFastest = 1, ToSlowest = 2 };

// Hold-to-ramp state of the time and zoom keys.
struct GameRamp {
    float m_Delay = -1.0f; // seconds before the ramp starts; -1 when idle
    int m_Direction = 0;   // -1, 0, +1
    ERampTap m_Tap = ERampTap::BackToNormal; // the time ramp's only

    // One frame of `step` seconds: the hold delay runs down. True once the ramp runs, with the
    // frame's factor for a ramp of the given speed.
    bool Advance(float step, float speed, float& factor);
};

// The game above the world: start-up, the per-frame update, the level flow between the main
// menu and the levels, pause and menus, zoom, the sound mix, input and the win bookkeeping.
class CGame : public IWorldGame {
public:
    // The world and the statistics are the process-wide ones in the program; tests pass their
    // own. The game hooks itself and the level definitions into the world at once and unhooks
    // at destruction.
    CGame(CDavodavuva& world, CGameStats& stats);
    ~CGame() override;
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    // ---- the parts of later issues (null gives back the do-nothing default; not owned) ----
    void SetRenderer(IGameRenderer* renderer);
    void SetMenus(IGameMenus* menus);
    void SetSound(IGameSound* sound);
    void SetAchievements(IAchievements* achievements);
    void SetScores(IGameScores* scores);
    void SetSplashFactory(IGameSplashFactory* factory);
    IGameRenderer& Renderer() { return *m_Renderer; }
    IGameMenus& Menus() { return *m_Menus; }
    IGameSound& Sound() { return *m_Sound; }
    IAchievements& Achievements() { return *m_Achievements; }
    IGameScores& Scores() { return *m_Scores; }

    // ---- called by the program's entry ----
    void PreInitialize();
    bool Initialize(bool sound, bool splash);
    void DrawFrame();
    void Update(float frameMilliseconds);
    void Teardown(bool final);

    // ---- level flow ----
    void EnterLevel(int level);
    // A level of a zone by number (the test zone 22 too), leaving the level being played first.
    // False for a zone or level that does not exist.
    bool EnterZoneLevel(int zone, int level);
    void RestartCurrentLevel(bool newLevel);
    void LeaveLevel();
    void GoToMainMenu();

    // ---- pause and menus ----
    void SetPaused(bool on);
    void ShowMenu(int mode);
    void ShowPauseMenu();
    void TogglePauseMenu();
    void CloseMenus();
    bool IsSplashRunning() const { return m_Splash != nullptr; }

    // ---- zoom, time, fire ----
    bool IsInLevel() const;
    bool IsZoomAllowed() const;
    bool IsTimeControlAllowed() const;
    void Zoom(int steps, float factor);
    // Marks the tutorial's zoom-out condition once the zoom-out product falls below 0.5.
    void NoteZoomOut();
    void FireAtPointer(bool seed);

    // ---- world events and sound ----
    void OnWorldEvent(int event, float a, float b);
    void UpdateSoundMix(float step);
    void StartLevelMusic();

    // ---- window events ----
    bool OnPointerDown();
    void OnPointerMove(int x, int y);
    void OnPointerUp();
    void OnFocusChanged(bool focused);
    void OnWindowClosed();
    void OnWindowResized();
    // A key or click while the splash shows skips it.
    void SkipSplash();
    // The display went away and the process ends at once: the statistics and the settings are
    // written as the final teardown writes them, without touching the renderer.
    void SaveBeforeLostDisplay();
    // A view size given directly (no render device to ask: the headless runner).
    void SetViewSize(int width, int height);

    // ---- the world's hooks ----
    void OnLevelWon(CDavodavuva& world) override;
    void AfterOutcome(CDavodavuva& world) override;

    // ---- the level introduction and the heads-up display's state, once per frame ----
    void ApplyIntroScreen();
    void UpdateHudState();
    // The moments of play the frame brought, to the log.
    void NoteMoments();

    // The world's introduction and tutorial cards (null when the level has none).
    ScriptSequence* TutorialScript() const;

    CDavodavuva& World() { return m_World; }
    // The particles of the world's levels; the game installs them in the world, so a headless
    // run has them as the windowed game does.
    CWorldParticles& Particles() { return m_Particles; }
    CGameStats& Stats() { return m_Stats; }
    CGameView& View() { return m_View; }
    const CGameView& View() const { return m_View; }

    GameRamp m_TimeRamp;
    GameRamp m_ZoomRamp;
    // Time of the last "timeWarp" call that counted as an on call (a double click advances the
    // tutorial).
    MicroTime m_LastTimeWarpOn = 0;

private:
    void RunTimeRamp(float step);
    void RunZoomRamp(float step);
    void AdvanceSplash(float step);
    void FinishStartupFrames();

    CDavodavuva& m_World;
    CGameStats& m_Stats;
    CGameView m_View;
    CGameStatsHook m_StatsHook;
    CGameSettingsHook m_SettingsHook;
    CGameMillisecondClock m_WorldClock;
    CWorldParticles m_Particles;
    CGameMoments m_Moments;

    IGameRenderer* m_Renderer;
    IGameMenus* m_Menus;
    IGameSound* m_Sound;
    IAchievements* m_Achievements;
    IGameScores* m_Scores;
    IGameSplashFactory* m_SplashFactory;
    std::unique_ptr<IAchievements> m_StatsAchievements;
    std::unique_ptr<IGameSplash> m_Splash;
    CSmartPtr<CConsoleVarCallback> m_RenderLODCallback;
    bool m_PreInitialized = false;
};

// Registers every game command on the controller, in the order of the game's command table.
void RegisterGameCommands(CCommandController& controller, CGame& game);

// The game's web addresses (the update page and the game's page).
extern const wchar_t* const kUpdateAddress;
extern const wchar_t* const kGamePageAddress;

// The highest level number a command may ask for: the levels of every zone end long before,
// and the statistics keep one record per level up to the one played.
constexpr int kMaxLevelNumber = 999;
