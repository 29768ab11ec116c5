/*
 * Connects the earned-achievement notification to the pointer and the menus: it tests whether the
 * pointer is on it, asks for the achievements screen when it is pressed, and draws it. The records
 * and the notification's place live in m_DB; the view size, pointer and menu mode are fetched here
 * for each call.
 */
#include "ui/GameAchievements.h"

#include "console/Command.h"
#include "game/Game.h"
#include "ui/AchievementPanel.h"
#include "ui/Controls.h"

CGameAchievements::CGameAchievements(CGame& game) : m_Game(game), m_DB(game.Stats()) {}

void CGameAchievements::Register() { m_DB.RegisterAll(); }

bool CGameAchievements::IsScreenOpen() const { return GetGameFlags().m_MenuMode == kMenuAchievements; }

bool CGameAchievements::PointerOnNotification() const
{
    int w = 1, h = 1;
    CControlSet::GetViewSize(w, h);
    const CGameView& view = m_Game.View();
    return m_DB.NotificationHit(view.m_MouseX, view.m_MouseY, w, h, IsScreenOpen());
}

// The result says whether the press hit the notification, not whether a command was queued:
// without a controller it is still true.
bool CGameAchievements::OnNotificationPress()
{
    if (!PointerOnNotification())
        return false;
    if (CSmartPtr<CCommandController> controller = GetCommandController())
        controller->AddText(L"setMenuMode achievements\n");
    return true;
}

void CGameAchievements::OnNotificationHover(bool pointerInView)
{
    m_DB.SetHover(pointerInView && PointerOnNotification());
}

void CGameAchievements::DrawNotification(IBlobRenderer& renderer) const
{
    const int current = m_DB.GetCurrent();
    if (current < 0 || IsScreenOpen())
        return;
    int w = 1, h = 1;
    CControlSet::GetViewSize(w, h);
    const CAchievementDB::NotificationPlace place = m_DB.GetNotificationPlace(w, h);
    DrawAchievementPanel(renderer, m_DB, current, true, false, place.m_X, place.m_Y, place.m_Alpha);
}
