/*
 * Compares each frame's state with the one remembered from the frame before and logs only the
 * changes, so a condition that lasts for many frames gives one line. Note handles the map and the
 * zone, then passes real levels on to NoteLevel, which starts afresh when the zone, level or
 * attempt number changes. NoteMenu keeps its own memory of the last mode.
 */
#include "game/GameMoments.h"

#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/ScriptSequence.h"
#include "sim/World.h"

namespace {

// The card holds the level until the continue key, has faded in and shows all its text: the
// key now moves it on (while the text is still typing on, it only finishes the typing).
bool IsWaitingForKey(const ScriptElement* card)
{
    if (!card || !card->m_WaitForKey || !card->m_KeyAdvances || card->m_KeyPressed || card->m_Time <= card->m_FadeInTime)
        return false;
    for (const auto& line : card->m_Lines)
        if (!line->IsTyped())
            return false;
    return true;
}

} // namespace

void CGameMoments::Note(const CDavodavuva& world, const ScriptElement* card, bool inControl, bool mapShown)
{
    if (mapShown && !m_MapShown)
        LogPrint(L"The map of zones is shown");
    m_MapShown = mapShown;
    // Remembering zone 0 makes the next real level differ from the stored one, so its attempt is
    // logged as new even when zone, level and attempt number are the same as before.
    if (world.m_Zone == 0) {
        m_Zone = 0;
        return;
    }
    NoteLevel(world, card, inControl);
}

void CGameMoments::NoteLevel(const CDavodavuva& world, const ScriptElement* card, bool inControl)
{
    const int zone = world.m_Zone, level = world.m_Level;
    if (zone != m_Zone || level != m_Level || world.m_Attempt != m_Attempt) {
        m_Zone = zone;
        m_Level = level;
        m_Attempt = world.m_Attempt;
        m_Waiting = m_InControl = m_Won = m_Dead = false;
        // Taking the present count keeps the first frame from reporting a goal; after that only a
        // fall is logged. From 3 to 1 within one frame gives a single line with 1.
        m_GoalsLeft = world.m_GoalObjectsLeft;
        LogPrint(L"Zone %d level %d: attempt %d begins", zone, level, m_Attempt);
    }
    const bool waiting = IsWaitingForKey(card);
    if (waiting && !m_Waiting)
        LogPrint(L"Zone %d level %d: a card waits for the continue key", zone, level);
    m_Waiting = waiting;
    const bool control = inControl && world.m_SimSpeed > 0.0f && (!card || card->m_InControl);
    if (control && !m_InControl)
        LogPrint(L"Zone %d level %d: the player is in control", zone, level);
    m_InControl = control;
    if (world.m_GoalObjectsLeft < m_GoalsLeft)
        LogPrint(L"Zone %d level %d: %d goals left", zone, level, world.m_GoalObjectsLeft);
    m_GoalsLeft = world.m_GoalObjectsLeft;
    if (world.m_Won && !m_Won)
        LogPrint(L"Zone %d level %d: won", zone, level);
    m_Won = world.m_Won;
    if (world.m_PlayerDead && !m_Dead)
        LogPrint(L"Zone %d level %d: the player was absorbed", zone, level);
    m_Dead = world.m_PlayerDead;
}

void CGameMoments::NoteMenu(int mode)
{
    if (mode == m_MenuMode)
        return;
    m_MenuMode = mode;
    if (mode == kMenuNone)
        LogPrint(L"The menus are closed");
    else
        LogPrint(L"Menu page: %ls", MenuModeName(mode));
}
