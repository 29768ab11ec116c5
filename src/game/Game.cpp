/*
 * Runs the game around a simulated world: start-up, the frame update, moves between the main menu
 * (zone 0) and levels, pausing, zooming and sound. The entry calls Initialize, then Update and
 * DrawFrame for each frame. Update runs queued commands, key ramps, splash, world step and sound
 * mix on a smoothed step, while DrawFrame applies the tutorial card and display state even when
 * nothing can be drawn. The two halves share the GameFlags and the world's public fields, so a
 * value set while drawing, such as the simulation speed, takes effect in the next Update.
 * Renderer, menus, sound and scores are borrowed interfaces with default objects behind them.
 */
#include "game/Game.h"

#include "console/Command.h"
#include "console/ConsoleVar.h"
#include "console/KeyBindings.h"
#include "console/Settings.h"
#include "console/Startup.h"
#include "core/AppControl.h"
#include "core/Log.h"
#include "core/Math.h"
#include "core/Version.h"
#include "game/LevelSetup.h"
#include "game/ScriptSequence.h"
#include "game/StatsAchievements.h"
#include "game/WinBookkeeping.h"
#include "progress/GameStats.h"
#include "progress/ZoneTable.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>

bool g_StartupDone = false;
bool g_GameInitialized = false;
bool g_FireHeld = false;
bool g_PointerOnUI = false;

namespace {

IGameRenderer g_NoRenderer;
IGameMenus g_NoMenus;
IGameSound g_NoSound;
IGameScores g_NoScores;
IGameSplashFactory g_NoSplash;

// "renderLOD" reaches the renderer and the options page.
class CRenderLODChanged : public CConsoleVarCallback {
public:
    explicit CRenderLODChanged(CGame& game) : m_Game(game) {}
    void OnChanged(CConsoleVar* var, const wchar_t*) override
    {
        m_Game.Renderer().ApplyDetailLevel(var->GetInt());
        m_Game.Menus().ApplyDetailLevel(var->GetInt());
    }

private:
    CGame& m_Game;
};

// A level number the statistics may keep a record for.
bool IsStatsLevel(int32_t zone, int32_t level) { return IsValidZone(zone) && level >= 1 && level <= kMaxLevelNumber; }

} // namespace

// ---- hooks ----

void CGameStatsHook::AddTime(int32_t zone, int32_t level, EStatTime which, float seconds)
{
    if (IsStatsLevel(zone, level))
        m_Stats.GetLevelStats(zone, level).TimeSpent[static_cast<int>(which)] += seconds;
}

void CGameStatsHook::CountDeath(int32_t zone, int32_t level, EDeathCause cause)
{
    if (IsStatsLevel(zone, level))
        ++m_Stats.GetLevelStats(zone, level).deaths[static_cast<int>(cause)];
}

void CGameStatsHook::CountPlay(int32_t zone, int32_t level)
{
    if (IsStatsLevel(zone, level))
        ++m_Stats.GetLevelStats(zone, level).attempts;
}

void CGameStatsHook::CountVariantWin(int32_t zone, int32_t level)
{
    if (IsStatsLevel(zone, level))
        ++m_Stats.GetLevelStats(zone, level).variantsWon;
}

void CGameStatsHook::Save() { m_Stats.SaveStatsIfLocal(); }

void CGameStatsHook::ClearNewlyUnlocked() { m_Stats.ClearNewlyUnlocked(); }

bool CGameSettingsHook::DrawHUD() const { return g_DrawHUDVar.GetBool(); }

float CGameSettingsHook::SoundLengths() const { return g_SoundLengthsVar.GetFloat(); }

uint32_t CGameMillisecondClock::NowMilliseconds()
{
    // The cast keeps the low 32 bits, so the value wraps to 0 after about 49.7 days. Unsigned
    // differences between two readings stay right across one wrap.
    return static_cast<uint32_t>(GetGameClock().NowMicroseconds() / 1000);
}

// ---- construction ----

CGame::CGame(CDavodavuva& world, CGameStats& stats)
    : m_World(world), m_Stats(stats), m_View(world), m_StatsHook(stats), m_Renderer(&g_NoRenderer),
      m_Menus(&g_NoMenus), m_Sound(&g_NoSound), m_Scores(&g_NoScores), m_SplashFactory(&g_NoSplash),
      m_StatsAchievements(new CStatsAchievements(stats))
{
    // Set in the body, not in the initialiser list: m_StatsAchievements is declared after
    // m_Achievements, so at that point in the list it would not have been constructed yet.
    m_Achievements = m_StatsAchievements.get();
    g_StartupDone = false;
    g_GameInitialized = false;
    g_FireHeld = false;
    g_PointerOnUI = false;
    // A fresh game starts with fresh flags, stamped now.
    DeleteGameFlags();
    GetGameFlags();
    // The world gets bare pointers to this object and its members. It does not own them, which is
    // why the destructor takes each one back.
    m_World.SetGame(this);
    m_World.SetStats(&m_StatsHook);
    m_World.SetSettings(&m_SettingsHook);
    m_World.SetClock(&m_WorldClock);
    m_World.SetParticles(&m_Particles);
    // The menu world differs at every visit: its seed is the time since the game started, on
    // the game's clock (so a headless run repeats it exactly).
    CLevelDefinitions& levels = GetLevelDefinitions();
    // The lambda captures nothing, so it does not depend on this object's lifetime.
    levels.m_MenuWorldSeed = [] { return static_cast<int32_t>(static_cast<uint32_t>(MillisecondsSinceGameStart())); };
    m_World.SetLevelDefinitions(&levels);
}

CGame::~CGame()
{
    // The callback holds a reference to this game, so it must not stay on the console variable.
    // The comparison leaves alone a callback that someone else has installed since.
    if (m_RenderLODCallback && g_RenderLODVar.GetCallback().Get() == m_RenderLODCallback.Get())
        g_RenderLODVar.SetCallback(CSmartPtr<CConsoleVarCallback>());
    // The callback set in FinishStartupFrames captures this, so it has to go with the game.
    m_World.m_EventCallback = nullptr;
    m_World.SetGame(nullptr);
    m_World.SetStats(nullptr);
    m_World.SetSettings(nullptr);
    m_World.SetClock(nullptr);
    m_World.SetParticles(nullptr);
    m_World.SetLevelDefinitions(nullptr);
}

void CGame::SetRenderer(IGameRenderer* renderer) { m_Renderer = renderer ? renderer : &g_NoRenderer; }
void CGame::SetMenus(IGameMenus* menus) { m_Menus = menus ? menus : &g_NoMenus; }
void CGame::SetSound(IGameSound* sound) { m_Sound = sound ? sound : &g_NoSound; }
void CGame::SetAchievements(IAchievements* achievements)
{
    // Null falls back to the game's own set built on the statistics, which lives as long as the
    // game.
    m_Achievements = achievements ? achievements : m_StatsAchievements.get();
}
void CGame::SetScores(IGameScores* scores) { m_Scores = scores ? scores : &g_NoScores; }
void CGame::SetSplashFactory(IGameSplashFactory* factory) { m_SplashFactory = factory ? factory : &g_NoSplash; }

ScriptSequence* CGame::TutorialScript() const { return dynamic_cast<ScriptSequence*>(&m_World.TutorialScript()); }

// ---- start-up ----

void CGame::PreInitialize()
{
    if (m_PreInitialized)
        return;
    m_PreInitialized = true;
    LogPrint(L"Preinitializing game: %ls version %d.%d.%d %d", L"MORV", kVersionMajor, kVersionMinor, kVersionPatch,
             GetBuildNumber());
    RunConsoleStartup([this](CCommandController& controller) { RegisterGameCommands(controller, *this); });
}

bool CGame::Initialize(bool sound, bool splash)
{
    LogPrint(L"Initializing game");
    // A second call takes this short path. The statistics, the level being played and the console
    // callback stay as they are.
    if (g_GameInitialized) {
        // A new window after a change of mode: only the graphics resources are made again.
        m_Renderer->ReloadTextures();
        m_Renderer->Init();
        m_Menus->RebuildForWindow();
        int w = 0, h = 0;
        if (m_Renderer->GetViewSize(w, h))
            m_View.SetViewSize(w, h);
        return true;
    }
    GameFlags& flags = GetGameFlags();
    // With a splash the world starts at a standstill, and AdvanceSplash later raises the speed
    // from the splash's own level.
    if (splash)
        m_World.m_SimSpeed = 0.0f;
    flags.m_SoundEnabled = sound;
    flags.m_SplashEnabled = splash;
    m_Renderer->Init();
    m_Renderer->SetWorld(&m_World);
    m_Renderer->SetParticles(&m_Particles);
    m_Renderer->LoadResources();
    int w = 0, h = 0;
    if (m_Renderer->GetViewSize(w, h))
        m_View.SetViewSize(w, h);
    // Must come before GoToMainMenu, which begins by saving the statistics and would otherwise
    // save records that had not been loaded.
    m_Stats.LoadStats(false);
    m_Achievements->Register();
    m_Menus->Build();
    GoToMainMenu();
    m_RenderLODCallback = new CRenderLODChanged(*this);
    // Set only after the renderer has its resources and the menus are built, since the callback
    // calls into both.
    g_RenderLODVar.SetCallback(m_RenderLODCallback); // applies the current value at once
    g_GameInitialized = true;
    return true;
}

void CGame::Teardown(bool final)
{
    m_Renderer->ReleaseTextures();
    m_Renderer->ReleaseDeviceResources();
    // A teardown that is not final leaves g_GameInitialized true, so the next Initialize only
    // remakes the graphics side.
    if (!final)
        return;
    WriteConfig();
    ShutdownConsole();
    m_Sound->Shutdown();
    if (m_RenderLODCallback && g_RenderLODVar.GetCallback().Get() == m_RenderLODCallback.Get())
        g_RenderLODVar.SetCallback(CSmartPtr<CConsoleVarCallback>());
    // With the pointer null, the destructor skips its own removal of the callback.
    m_RenderLODCallback = nullptr;
    DeleteGameFlags();
}

// ---- the frame ----

void CGame::DrawFrame()
{
    // What the renderer's frame decides about the view and the level introduction happens here,
    // drawn or not, so that a game without a window plays exactly like one with a window.
    m_View.UpdateZoom(GetGameFlags().m_SmoothedFps);
    m_View.UpdateViewRect();
    // While a song loads, the simulation speed, fade and zoom limits keep their last values
    // instead of following the card.
    if (!m_Sound->IsLoadingSong())
        ApplyIntroScreen();
    UpdateHudState();
    NoteMoments();
    if (m_Renderer->CanRender())
        m_Renderer->Render(m_View);
    else
        m_Renderer->ReleaseDeviceResources();
}

void CGame::Update(float frameMilliseconds)
{
    GameFlags& flags = GetGameFlags();

    float dt = std::min(frameMilliseconds / 1000.0f, 0.1f);
    // Written as a negation so that a NaN frame time, which passes through std::min, also ends up
    // as 0 together with negative ones.
    if (!(dt > 0.0f))
        dt = 0.0f;
    // Start-up and zero-length frames count as 30 fps, which also avoids dividing by zero. After a
    // level restart has zeroed the average, the first frame's rate seeds it. Otherwise a new rate
    // weighs 4 percent: at 60 fps, one 100 ms frame gives 0.96 * 60 + 0.04 * 10 = 58, so the step
    // is about 17 ms and not 100.
    if (flags.m_StartupFrames > 0 || dt == 0.0f)
        flags.m_SmoothedFps = 30.0f;
    else if (flags.m_SmoothedFps == 0.0f)
        flags.m_SmoothedFps = 1.0f / dt;
    else
        flags.m_SmoothedFps = 0.96f * flags.m_SmoothedFps + 0.04f * std::min(g_MaxFramerateVar.GetFloat(), 1.0f / dt);
    // Everything below runs on the smoothed step: a slow frame does not make the game jump.
    const float b = 1.0f / flags.m_SmoothedFps;

    // Commands run first so that a ramp or level change they start counts in this same frame. The
    // step was taken beforehand, so a restart that zeroes the smoothed rate does not disturb it.
    if (CSmartPtr<CCommandController> controller = GetCommandController())
        controller->ExecuteBuffer();

    RunTimeRamp(b);
    RunZoomRamp(b);

    m_Menus->Update(b);
    m_Achievements->UpdateNotifications(b);

    // The ramps above still saw the value the previous frame ended with, including one set by a
    // tutorial card. From here control is granted afresh, and AdvanceSplash takes it away before
    // the world steps.
    flags.m_PlayerInControl = true;
    AdvanceSplash(b);

    if (flags.m_StartupFrames <= 0 && !flags.m_Paused) {
        m_World.Step(b, flags.m_PlayerInControl);
        if (m_World.HoldToFireDue(g_FireHeld))
            FireAtPointer(false);
        m_Renderer->Update(b);
    }

    if (flags.m_StartupFrames <= 0) {
        UpdateSoundMix(b);
    } else {
        // During the start-up frames neither the world nor the sound mix runs. The frame that
        // brings the count to 0 does the final set-up.
        flags.m_PlayerInControl = false;
        if (--flags.m_StartupFrames == 0)
            FinishStartupFrames();
    }
}

bool GameRamp::Advance(float step, float speed, float& factor)
{
    // The ramp starts in the same frame in which the delay runs out. An idle ramp has a negative
    // delay and passes this test, so it is the zero direction that stops it.
    if (m_Delay > 0.0f)
        m_Delay -= step;
    if (m_Delay > 0.0f || m_Direction == 0)
        return false;
    // A step of 0.02 s at speed 0.5 gives 0.99. The bounds keep the factor above 0, because
    // callers divide by it, and below 1, so that a running ramp always moves.
    factor = std::clamp(1.0f - step * speed, 0.001f, 0.999f);
    return true;
}

void CGame::RunTimeRamp(float step)
{
    float e = 1.0f;
    // The order of the tests matters: while time control is not allowed, Advance is not called and
    // the hold delay does not run down.
    if (!IsTimeControlAllowed() || !m_TimeRamp.Advance(step, g_RampSpeedVar.GetFloat(), e))
        return;
    float& target = m_World.m_TargetTimeDilation;
    // Slowing multiplies and speeding up divides by the same factor, so equal times in both
    // directions cancel out. With a m_MaxSlowdown of 4 the dilation stops at 0.25.
    if (m_TimeRamp.m_Direction < 0)
        target = std::max(target * e, 1.0f / m_World.m_MaxSlowdown);
    else
        target = std::min(target / e, m_World.m_MaxTimeDilation);
}

void CGame::RunZoomRamp(float step)
{
    float e = 1.0f;
    if (!IsZoomAllowed() || !m_ZoomRamp.Advance(step, g_ZoomRampSpeedVar.GetFloat(), e))
        return;
    Zoom(m_ZoomRamp.m_Direction < 0 ? -1 : 1, e);
}

void CGame::AdvanceSplash(float step)
{
    if (!m_Splash)
        return;
    GameFlags& flags = GetGameFlags();
    m_Menus->SetMainMenuRootHidden(true);
    m_Splash->Advance(step);
    const float level = m_Splash->GetWorldLevel();
    m_World.m_SplashLevel = level;
    m_World.m_SimSpeed = 0.5f * level;
    // Overrides the grant made earlier in Update, so the world step of this frame sees no player
    // control. The frame in which the splash finishes gives it back below.
    flags.m_PlayerInControl = false;
    if (m_Splash->IsFinished()) {
        m_Menus->SetMainMenuRootHidden(false);
        m_Menus->RefreshMainMenu();
        flags.m_PlayerInControl = true;
        m_Splash.reset();
        ShowSystemCursor();
    }
}

void CGame::FinishStartupFrames()
{
    GameFlags& flags = GetGameFlags();
    if (flags.m_SplashEnabled)
        HideSystemCursor();
    // Installed only now, so world events during the start-up frames do not reach the sound.
    m_World.m_EventCallback = [this](int event, float a, float b) { OnWorldEvent(event, a, b); };
    // The flag ends up false when the sound could not be started.
    if (flags.m_SoundEnabled)
        flags.m_SoundEnabled = m_Sound->Start();
    m_Splash.reset();
    g_StartupDone = true;
    if (flags.m_SplashEnabled) {
        m_Splash = m_SplashFactory->CreateSplash();
        m_Menus->OnSplashStarted();
    }
}

// ---- the level introduction and the heads-up display ----

void CGame::ApplyIntroScreen()
{
    GameFlags& flags = GetGameFlags();
    // In zone 0 the simulation speed belongs to AdvanceSplash, so it must not be reset here.
    if (m_World.m_Zone == 0 || flags.m_Paused)
        return;
    // Full speed and no fade are set first and stay in force when no card is showing. A finished
    // or hopeless level returns before its card can slow the world.
    m_World.m_SimSpeed = 1.0f;
    m_View.m_Fade = 1.0f;
    if (m_World.m_Finished || m_World.m_Hopeless)
        return;
    ScriptSequence* script = TutorialScript();
    ScriptElement* e = script ? script->GetCurrent() : nullptr;
    if (!e)
        return;
    m_View.m_Fade = e->m_WorldAlpha;
    m_World.m_SimSpeed = e->m_TimeFactor;
    flags.m_PlayerInControl = e->m_InControl;
    flags.m_ZoomEnabled = e->m_AllowZoom;
    // The view works out its own limits first, then the card applies its clamp to them, and only
    // then is a zoom target set.
    m_View.UpdateZoomLimits(false);
    e->ClampZoom(m_View.m_MinZoom, m_View.m_MaxZoom);
    if (e->m_DrivesZoom)
        m_View.SetTargetZoom(e->m_CameraZoom);
    // The demonstration creature stands 40 pixels wide under the card's text.
    if (CBlob* picture = e->m_Picture.get()) {
        // The creature is put at the world point under a fixed screen position, worked out again
        // each frame as the view moves. A 1280 by 720 view gives pixel (640, 388). Dividing by the
        // zoom keeps its size on screen constant: at zoom 2 the radius is 20 world units.
        float x = 0.0f, y = 0.0f;
        m_View.ScreenToWorld(std::trunc(0.5f * static_cast<float>(m_View.GetViewWidth())),
                             std::trunc(0.54f * static_cast<float>(m_View.GetViewHeight())), x, y);
        picture->m_X = x;
        picture->m_Y = y;
        picture->SetRadius(40.0f / m_View.m_Zoom, m_World.m_RadiusExponent);
    }
}

void CGame::NoteMoments()
{
    const GameFlags& flags = GetGameFlags();
    const ScriptSequence* script = TutorialScript();
    const ScriptElement* card = script ? script->GetCurrent() : nullptr;
    // Shown: faded in whole, with no zone opening and nothing over it.
    const bool mapShown = m_World.m_Zone == 0 && g_StartupDone && !m_Splash && flags.m_MenuMode == kMenuNone &&
                          m_Menus->GetMainMenuAlpha() >= 1.0f && !m_Menus->IsMainMenuBusy();
    // DrawFrame calls this after ApplyIntroScreen, so the card and the control flag noted are
    // those of this frame.
    m_Moments.Note(m_World, card, flags.m_PlayerInControl, mapShown);
    m_Moments.NoteMenu(flags.m_MenuMode);
}

void CGame::UpdateHudState()
{
    GameFlags& flags = GetGameFlags();
    const bool drawHUD = g_DrawHUDVar.GetBool();
    // The fade moves by 0.1 per drawn frame, so going from hidden to full takes ten frames. A card
    // or the start-up forces it to 0, and the display then fades in from nothing.
    float h = std::clamp(m_View.m_HudFade + (drawHUD ? 0.1f : -0.1f), 0.0f, 1.0f);
    ScriptSequence* script = TutorialScript();
    if ((script && script->GetCurrent()) || !g_StartupDone)
        h = 0.0f;
    m_View.m_HudFade = h;

    if (flags.m_Paused || flags.m_CongratsScreen || flags.m_BonusScreen)
        return;
    // With the display switched off h sinks to 0, so the end fade decides instead whether the
    // level-complete message is visible. A negative m_HudTimer means the time has not been noted
    // yet, so it is written once.
    const float a = drawHUD ? h : m_World.m_EndFadeAlpha;
    if (!m_World.m_Finished && m_World.m_HopelessTime > 0.0f)
        return; // the "does not look good" warning shows instead
    // The level-complete message notes when it was first shown.
    if (m_World.m_Won && a > 0.0f && !(m_World.m_GoalFlags & kGoalExit) && m_World.m_HudTimer < 0.0f)
        m_World.m_HudTimer = m_World.m_LevelTime;
}

// ---- level flow ----

void CGame::EnterLevel(int level)
{
    // The caller sets m_Zone beforehand. In zone 0 the menu stays up, because GoToMainMenu has
    // just rebuilt it.
    if (m_World.m_Zone != 0)
        m_Menus->HideMainMenu();
    m_World.StartLevel(level);
    RestartCurrentLevel(true);
    DeactivateBindingSet(L"menu");
    ActivateBindingSet(L"game");
}

bool CGame::EnterZoneLevel(int zone, int level)
{
    // Checked before anything is touched, so a refused request leaves the current level running.
    if (zone < 1 || zone >= kZoneCount || level < 1 || level > kMaxLevelNumber)
        return false;
    // Going through the main menu saves the statistics and lifts the pause. It also builds the
    // menu's world and shows the cursor, which the lines below undo.
    if (IsInLevel())
        GoToMainMenu();
    m_World.ClearLevel();
    m_World.m_Zone = zone;
    HideSystemCursor();
    EnterLevel(level);
    return true;
}

void CGame::RestartCurrentLevel(bool newLevel)
{
    GameFlags& flags = GetGameFlags();
    flags.m_SmoothedFps = 0.0f; // the smoothing starts over
    flags.m_PlayerInControl = true;
    flags.m_CongratsScreen = false;
    flags.m_BonusScreen = false;
    // The music selection and the tutorial script are both read from the world, so the music and
    // the view follow the restart.
    m_World.RestartLevel(newLevel);
    StartLevelMusic();
    m_View.ResetForLevel(TutorialScript());
    // On a touch screen the orbits of the first force levels are drawn until the player has
    // had a second try at them.
    const int zone = m_World.m_Zone;
    // Both zones go by the attempts at level 1 of kZoneForceReception. From two attempts on, the
    // variable is left as the player set it.
    if (m_World.m_MultiTouch && m_World.m_Level == 1 && (zone == kZoneForceReception || zone == kZoneWarpedChaos) &&
        m_Stats.GetLevelStats(kZoneForceReception, 1).attempts < 2)
        g_DrawOrbitVar.SetInt(1);
    m_Renderer->ResetForLevel();
}

void CGame::LeaveLevel()
{
    m_World.ClearLevel();
    // Must run while m_Zone still names the level, because SetPaused does nothing in zone 0.
    // GoToMainMenu therefore clears the zone only after this call.
    SetPaused(false);
    CloseMenus();
}

void CGame::GoToMainMenu()
{
    m_Stats.SaveStats();
    LeaveLevel();
    m_World.m_Zone = 0;
    m_World.m_NextZone = 0;
    m_Menus->RebuildMainMenu();
    if (m_Stats.m_NewUnlocks)
        m_Sound->PlayEffect(0, 0.55f, 0.72f);
    // The menu's backdrop is level 1 of zone 0. EnterLevel resets the view and switches on the
    // game's key bindings, so the zoom and the menu bindings have to be set after it.
    EnterLevel(1);
    m_View.SetZoom(0.7f);
    m_Menus->ShowMode(GetGameFlags().m_MenuMode);
    DeactivateBindingSet(L"game");
    ActivateBindingSet(L"menu");
    m_Menus->RefreshMainMenu();
    m_Sound->UpdateConsumePart(0.0f, 1.0f, 0.0f, true);
    m_Sound->UpdateConsumedPart(0.0f, 1.0f, 0.0f, true);
    ShowSystemCursor();
    if (m_World.m_TutorialCompletePending) {
        // Cleared before unlocking so that later visits to the menu do not unlock it again.
        m_World.m_TutorialCompletePending = false;
        m_Achievements->Unlock(kAchCompleteTutorial);
    }
}

// ---- pause and menus ----

void CGame::SetPaused(bool on)
{
    // The main menu cannot be paused, so its world keeps moving behind the menus.
    if (m_World.m_Zone == 0)
        return;
    m_Sound->SetLoopsPaused(on);
    GetGameFlags().m_Paused = on;
}

void CGame::ShowMenu(int mode)
{
    GameFlags& flags = GetGameFlags();
    if (mode == kMenuNone) {
        CloseMenus();
        return;
    }
    // Only the step from no menu to a menu pauses. Changing from one menu to another keeps the
    // state as it is.
    if (flags.m_MenuMode == kMenuNone)
        SetPaused(true);
    if (m_World.m_Zone == 0)
        m_Menus->HideMainMenu();
    flags.m_MenuMode = mode;
    m_Menus->ShowMode(mode);
}

void CGame::ShowPauseMenu()
{
    m_Menus->HideMainMenu();
    ShowMenu(m_World.m_Zone != 0 ? kMenuPause : kMenuMain);
}

void CGame::TogglePauseMenu()
{
    if (IsSplashRunning())
        return;
    GameFlags& flags = GetGameFlags();
    if (flags.m_MenuMode == kMenuNone) {
        SetPaused(true);
        ShowPauseMenu();
        return;
    }
    if (m_World.m_Zone == 0)
        m_Menus->RefreshMainMenu();
    SetPaused(false);
    CloseMenus();
}

void CGame::CloseMenus()
{
    // The pause is not lifted here. Callers that want play to go on also call SetPaused(false), as
    // LeaveLevel and TogglePauseMenu do.
    GetGameFlags().m_MenuMode = kMenuNone;
    m_Menus->CloseMenus();
}

// ---- zoom, time, fire ----

bool CGame::IsInLevel() const { return m_World.m_Zone != 0; }

bool CGame::IsZoomAllowed() const
{
    const GameFlags& flags = GetGameFlags();
    return flags.m_PlayerInControl && m_World.m_Zone != 0 && m_World.m_ZoomAllowed && flags.m_ZoomEnabled;
}

bool CGame::IsTimeControlAllowed() const
{
    return m_World.m_Zone != 0 && GetGameFlags().m_PlayerInControl && m_World.m_TimeControlAllowed;
}

void CGame::NoteZoomOut()
{
    ScriptSequence* script = TutorialScript();
    if (ScriptElement* e = script ? script->GetCurrent() : nullptr) {
        // The factor is the running product of the zoom-out steps. Starting from 1 with steps of
        // 0.9, six steps give 0.53 and the seventh gives 0.48, which marks the card.
        if (m_World.m_ZoomOutFactor < 0.5f)
            e->m_ZoomedOut = true;
    }
}

void CGame::Zoom(int steps, float factor)
{
    // The negated comparison also turns away NaN. A factor of 0 would make the inward loop divide
    // by zero.
    if (!IsZoomAllowed() || !(factor > 0.0f) || !IsFinite(factor))
        return;
    // Far more steps than it takes to go from the closest view to the farthest.
    constexpr int kMaxSteps = 1000;
    steps = std::clamp(steps, -kMaxSteps, kMaxSteps);
    // Negative steps zoom out by multiplying, positive ones zoom in by dividing, so callers pass a
    // factor below 1 for both directions. Progress is noted after each outward step, before the
    // view moves.
    for (; steps < 0; ++steps) {
        m_World.m_ZoomOutFactor *= factor;
        NoteZoomOut();
        m_View.ZoomBy(factor);
    }
    for (; steps > 0; --steps) {
        m_World.m_ZoomInFactor /= factor;
        m_View.ZoomBy(1.0f / factor);
    }
}

void CGame::FireAtPointer(bool seed)
{
    const GameFlags& flags = GetGameFlags();
    if (flags.m_Paused || !flags.m_PlayerInControl || m_World.m_Zone == 0 || m_World.m_PlayerDead)
        return;
    float x = 0.0f, y = 0.0f;
    // The pointer is converted at the moment of firing, so a held button follows the current view
    // even when the mouse stays still.
    m_View.PointerToWorld(x, y);
    m_World.FireAtWorldPoint(x, y, seed);
}

// ---- world events and sound ----

void CGame::OnWorldEvent(int event, float a, float b)
{
    const GameFlags& flags = GetGameFlags();
    // A death behind the congratulation or bonus screen stays silent, while other events still
    // sound.
    if (event == kEventPlayerDied && (flags.m_CongratsScreen || flags.m_BonusScreen))
        return;
    m_Sound->PlayEffect(event, a, b);
}

void CGame::StartLevelMusic()
{
    m_Sound->UpdateMusic(0.0f, m_World.m_TimeDilation);
    m_Sound->SelectSong(m_World.m_MusicSelection, 0.5f);
}

void CGame::UpdateSoundMix(float step)
{
    const GameFlags& flags = GetGameFlags();
    CBlob& player = m_World.Player();

    m_Sound->UpdateMusic(step, m_World.m_TimeDilation);
    if (flags.m_CongratsScreen || flags.m_BonusScreen) {
        // Zeroed so that what happens to the player behind these screens makes no eating or
        // shrinking sound below.
        player.m_GrowthThisStep = 0.0f;
        m_World.m_PlayerShrinkSmoothed = 0.0f;
    }

    // Growth of 0.01 in a step already counts as full. Growth of 0.002 gives a = 0.2, so the first
    // value is 0.27 and the second 0.2 to the power 0.2, about 0.72. The clamp also keeps a
    // negative base out of pow.
    const float a = std::clamp(100.0f * player.m_GrowthThisStep, 0.0f, 1.0f);
    m_Sound->UpdateConsumePart(1.35f * a, std::max(0.5f, std::pow(a, 0.2f)), step, false);

    const float c = m_World.m_PlayerShrinkSmoothed;
    // A negative value marks the time after death. The huge step lets the sound drop to silence at
    // once instead of fading over many frames.
    if (c < 0.0f)
        m_Sound->UpdateConsumedPart(0.0f, 1.0f, 1000.0f, false); // after death
    else
        m_Sound->UpdateConsumedPart(std::min(1.0f, 500.0f * c), 1.0f, step, false);

    if (m_World.m_MusicSelection == 10) {
        // Limited by both the song's layers and the size of the tracked list, so neither is read
        // past its end.
        const int layers = std::min(m_Sound->GetLayerCount(), kMaxTracked);
        for (int i = 0; i < layers; ++i) {
            const int id = m_World.m_TrackedIds[i];
            float gain = 0.8f;
            // Index 0 is the player, and an id past the blob count no longer names a blob; such a
            // layer keeps the gain of 0.8. Otherwise nearer is louder: a gap of 2 gives 0.86.
            if (id > 0 && id < m_World.m_BlobCount) {
                float g = m_World.NormalizedGap(0, id);
                if (IsNaN(g))
                    LogWarning(L"bad dist number between blobs %d and %d", 0, id);
                gain = 1.0f - 0.07f * g;
            }
            m_Sound->SetLayerGain(i, gain, step);
        }
    } else if (m_World.m_MusicSelection == 11) {
        m_Sound->SetLayerGain(0, 1.0f, step);
        // The flag lets the first match set the distance, whatever its value. The second layer is
        // silent with no match and otherwise falls with distance: a gap of a quarter of the arena
        // scale gives 0.6, and 0 is reached at 0.625 of it.
        bool found = false;
        float nearest = 0.0f;
        for (int j = 1; j < m_World.m_BlobCount; ++j) {
            const CBlob& other = m_World.Blob(j);
            if (!other.IsGravityBody() && !other.m_HasBrain)
                continue;
            float g = m_World.NormalizedGap(0, j);
            if (!found || g < nearest)
                nearest = g;
            found = true;
        }
        m_Sound->SetLayerGain(1, found ? 1.0f - 1.6f * nearest / m_World.m_ArenaScale : 0.0f, step);
    } else {
        m_Sound->SetLayerGain(0, 1.0f, step);
    }

    // In levels with an exit goal this sound plays while the win timer is between 0 and 3, then
    // goes quiet.
    if ((m_World.m_GoalFlags & kGoalExit) && m_World.m_WinTimer > 0.0f)
        m_Sound->UpdateConsumeShort(m_World.m_WinTimer > 3.0f ? 0.0f : 0.2f, 0.7f, step, false);
    else
        m_Sound->UpdateConsumeShort(0.0f, 0.7f, step, false);
}

// ---- window events ----

bool CGame::OnPointerDown()
{
    // Set before anyone is asked to handle the press, so that the matching release is passed on to
    // the menus.
    g_PointerOnUI = true;
    if (!m_Menus->IsMainMenuBusy() && m_Achievements->OnNotificationPress())
        return true;
    if (GetGameFlags().m_MenuMode == kMenuNone) {
        if (m_World.m_Zone != 0)
            return false; // a press in a level reaches the key bindings as the fire button
        // A press that arrives while the button is already down counts as handled, even if the
        // menu does not want it.
        const bool alreadyDown = IsKeyDown(kKeyMouse1);
        return m_Menus->OnMainMenuPointerDown(alreadyDown) || alreadyDown;
    }
    return m_Menus->OnGameMenuPointerDown();
}

void CGame::OnPointerMove(int x, int y)
{
    // The vertical pad is added for the view only; the menus get the plain window coordinates.
    m_View.SetPointer(x, y + m_Renderer->GetVerticalPad());
    if (!m_Menus->IsMainMenuBusy())
        m_Achievements->OnNotificationHover(true);
    m_Menus->OnPointerMove(x, y);
}

void CGame::OnPointerUp()
{
    if (g_PointerOnUI)
        m_Menus->OnPointerUp();
    g_PointerOnUI = false;
}

void CGame::OnFocusChanged(bool focused)
{
    if (focused) {
        m_Sound->SetMusicPaused(false);
        return;
    }
    m_Sound->SetMusicPaused(true);
    // Losing focus opens the pause menu only in a level with no menu up. Regaining it restarts the
    // music but leaves the menu open, so the player decides when play goes on.
    if (m_World.m_Zone != 0 && GetGameFlags().m_MenuMode == kMenuNone) {
        SetPaused(true);
        ShowPauseMenu();
    }
}

void CGame::OnWindowClosed()
{
    // Before the first initialisation the statistics have not been loaded, so there is nothing
    // worth saving.
    if (g_GameInitialized)
        m_Stats.SaveStats();
    RequestAppExit();
}

void CGame::SkipSplash()
{
    if (m_Splash)
        m_Splash->Skip();
}

void CGame::SaveBeforeLostDisplay()
{
    if (g_GameInitialized)
        m_Stats.SaveStats();
    WriteConfig();
}

void CGame::OnWindowResized()
{
    if (!g_GameInitialized)
        return;
    int w = 0, h = 0;
    // When the renderer has no size to give, the view keeps the one it has.
    if (m_Renderer->GetViewSize(w, h))
        m_View.SetViewSize(w, h);
    m_Menus->RebuildForWindow();
}

void CGame::SetViewSize(int width, int height)
{
    // Set before the resize handling, so without a render device this size stands. A renderer that
    // reports a size overrides it in OnWindowResized.
    m_View.SetViewSize(width, height);
    OnWindowResized();
}

// ---- the world's hooks ----

void CGame::OnLevelWon(CDavodavuva& world) { BookLevelWin(world, m_Stats, *m_Achievements, *m_Scores); }

void CGame::AfterOutcome(CDavodavuva& world) { TestCollapse(world, *m_Achievements); }
