/*
 * Connects the game and the renderer to the menus, achievements, scores and splash. The game calls
 * in to build, show and click the menus; the renderer calls in to ask what is up and to draw it.
 * Both are given pointers to this object or its members from the constructor until the destructor
 * takes them back, so both must outlive it. Zone 0 counts as the menu world, and the main menu is
 * shown and drawn only there.
 */
#include "app/GameFrontEnd.h"

#include "app/Splash.h"
#include "console/Command.h"
#include "game/Game.h"
#include "render/BlobRenderer.h"
#include "sim/World.h"

// m_Achievements is declared before m_GameMenus, so its DB() is ready when the menus take it.
CGameFrontEnd::CGameFrontEnd(CGame& game, IBlobRenderer& renderer)
    : m_Game(game), m_Renderer(renderer), m_Achievements(game), m_GameMenus(game, m_Achievements.DB()),
      m_MainMenu(new CMainMenu)
{
    m_Game.SetMenus(this);
    m_Game.SetSplashFactory(this);
    m_Game.SetAchievements(&m_Achievements);
    m_Game.SetScores(&m_Scores);
    m_Renderer.SetFrameParts(this);
}

CGameFrontEnd::~CGameFrontEnd()
{
    m_Renderer.SetFrameParts(nullptr);
    m_Game.SetMenus(nullptr);
    m_Game.SetSplashFactory(nullptr);
    m_Game.SetAchievements(nullptr);
    m_Game.SetScores(nullptr);
}

bool CGameFrontEnd::InMenuWorld() const { return m_Game.World().m_Zone == 0; }

// ---- menus ----

void CGameFrontEnd::Build()
{
    m_GameMenus.Build(GetCommandController());
    RebuildMainMenu();
}

void CGameFrontEnd::RebuildForWindow()
{
    m_GameMenus.Build(GetCommandController());
    // Read before the rebuild, which may change it, so that a hidden menu is hidden again
    // afterwards. A page that doesn't exist yet counts as hidden.
    const bool shown = m_MainMenu->GetPage() && m_MainMenu->GetPage()->IsShown();
    RebuildMainMenu();
    if (!shown)
        m_MainMenu->GetPage()->Hide();
}

void CGameFrontEnd::Update(float dt)
{
    m_MainMenu->Update(dt);
    m_GameMenus.GetGameMenu().Update(dt);
}

void CGameFrontEnd::RebuildMainMenu() { m_MainMenu->Build(GetCommandController(), m_Game.Stats()); }

// Does nothing outside the menu world or while a game menu mode is open, so the call can't bring
// the main menu up over either.
void CGameFrontEnd::RefreshMainMenu()
{
    if (!InMenuWorld() || GetGameFlags().m_MenuMode != kMenuNone)
        return;
    if (const CSmartPtr<CControlPage>& page = m_MainMenu->GetPage())
        page->Show();
    m_MainMenu->Activate();
}

void CGameFrontEnd::HideMainMenu()
{
    m_MainMenu->Deactivate();
    if (const CSmartPtr<CControlPage>& page = m_MainMenu->GetPage())
        page->Hide();
}

// Acts on true alone; false doesn't show the menu again, which is left to RefreshMainMenu.
void CGameFrontEnd::SetMainMenuRootHidden(bool hidden)
{
    if (hidden)
        HideMainMenu();
}

void CGameFrontEnd::OnSplashStarted()
{
    HideMainMenu();
    // GetMainMenuAlpha and GetMainMenuLogoOpacity read the alpha whether or not the page is shown,
    // so hiding alone isn't enough.
    if (const CSmartPtr<CControlPage>& page = m_MainMenu->GetPage())
        page->SetAlpha(0.0f);
}

bool CGameFrontEnd::IsMainMenuBusy() const { return m_MainMenu->IsAnimatingNewLevels(); }

float CGameFrontEnd::GetMainMenuAlpha() const
{
    const CSmartPtr<CControlPage>& page = m_MainMenu->GetPage();
    return page ? page->GetAlpha() : 0.0f;
}

void CGameFrontEnd::ShowMode(int mode) { m_GameMenus.SetMenuPage(mode, !InMenuWorld()); }

void CGameFrontEnd::CloseMenus() { m_GameMenus.SetMenuPage(kMenuNone, !InMenuWorld()); }

void CGameFrontEnd::ApplyDetailLevel(int) { m_GameMenus.RefreshRow(EMenuRow::kDetail); }

// A press carries no position: it lands at the point of the last OnPointerMove, or at 0, 0 before
// the first.
bool CGameFrontEnd::OnMainMenuPointerDown(bool) { return m_MainMenu->OnMouseButton(0, true, m_PointerX, m_PointerY); }

bool CGameFrontEnd::OnGameMenuPointerDown()
{
    return m_GameMenus.GetGameMenu().OnMouseButton(0, true, m_PointerX, m_PointerY);
}

void CGameFrontEnd::OnPointerMove(int x, int y)
{
    // A window smaller than the view shows its lower part: the rows hidden at the top count.
    m_PointerX = x;
    // With a pad of 40, window row 10 becomes view row 50.
    m_PointerY = y + m_Game.Renderer().GetVerticalPad();
    m_MainMenu->OnMouseMove(m_PointerX, m_PointerY);
    m_GameMenus.GetGameMenu().OnMouseMove(m_PointerX, m_PointerY);
}

// Both menus hear the release, whichever of them took the press.
void CGameFrontEnd::OnPointerUp()
{
    m_MainMenu->OnMouseButton(0, false, m_PointerX, m_PointerY);
    m_GameMenus.GetGameMenu().OnMouseButton(0, false, m_PointerX, m_PointerY);
}

// ---- splash ----

std::unique_ptr<IGameSplash> CGameFrontEnd::CreateSplash()
{
    auto splash = std::make_unique<CSplashScreen>();
    m_Splash = splash.get();
    return splash;
}

// The game owns the splash and m_Splash isn't cleared when it ends, so the pointer may be used
// only while the game reports a running splash.
const CSplashScreen* CGameFrontEnd::Splash() const { return m_Game.IsSplashRunning() ? m_Splash : nullptr; }

bool CGameFrontEnd::IsLoadingMusic() const { return m_Game.Sound().IsLoadingSong(); }

// False when the title is empty; playedSeconds is written either way.
bool CGameFrontEnd::GetCurrentTrack(CWideString& name, float& playedSeconds) const
{
    m_Game.Sound().GetSongTitle(name);
    playedSeconds = m_Game.Sound().GetSongTime();
    return !name.IsEmpty();
}

bool CGameFrontEnd::HasSplash() const { return Splash() != nullptr; }

void CGameFrontEnd::DrawSplash(IBlobRenderer& renderer)
{
    if (const CSplashScreen* splash = Splash())
        splash->Draw(renderer);
}

bool CGameFrontEnd::IsSplashInFinalFade() const
{
    const CSplashScreen* splash = Splash();
    return splash && splash->IsInFinalFade();
}

float CGameFrontEnd::GetSplashLevel() const
{
    const CSplashScreen* splash = Splash();
    return splash ? splash->GetLevel() : 0.0f;
}

// ---- frame ----

bool CGameFrontEnd::IsMainMenuUp() const
{
    const CSmartPtr<CControlPage>& page = m_MainMenu->GetPage();
    return InMenuWorld() && page && page->IsShown();
}

float CGameFrontEnd::GetMainMenuLogoOpacity() const
{
    const CSmartPtr<CControlPage>& page = m_MainMenu->GetPage();
    return page ? page->GetAlpha() : 0.0f;
}

void CGameFrontEnd::DrawMainMenu(IBlobRenderer& renderer)
{
    if (InMenuWorld())
        m_MainMenu->Draw(renderer);
}

void CGameFrontEnd::DrawControlSets(IBlobRenderer& renderer) { m_GameMenus.GetGameMenu().Draw(renderer); }

void CGameFrontEnd::DrawNotifications(IBlobRenderer& renderer) { m_Achievements.DrawNotification(renderer); }
