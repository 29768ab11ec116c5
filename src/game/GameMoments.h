#pragma once

class CDavodavuva;
class ScriptElement;

// The moments of play, written to the log as they happen: an attempt at a level begins, a card
// waits for the continue key, the player takes control, a goal is reached, the level is won or
// the player absorbed, a menu page opens or the menus close, the map of zones has come up
// whole. A player's
// log then tells what happened when; the end-to-end tests wait on these lines instead of on the
// clock.
class CGameMoments {
public:
    // Once per frame, after the level introduction has decided the frame. `mapShown`: the map
    // of zones has faded in, no zone is opening and no menu page or splash is over it.
    void Note(const CDavodavuva& world, const ScriptElement* card, bool inControl, bool mapShown);
    // A menu page of the mode opened (kMenuNone: the menus closed).
    void NoteMenu(int mode);

private:
    void NoteLevel(const CDavodavuva& world, const ScriptElement* card, bool inControl);

    int m_Zone = -1, m_Level = -1, m_Attempt = -1;
    bool m_Waiting = false;
    bool m_InControl = false;
    int m_GoalsLeft = -1;
    bool m_Won = false;
    bool m_Dead = false;
    bool m_MapShown = false;
    int m_MenuMode = 0;
};

// The name of a menu mode as "setMenuMode" takes it; "none" for kMenuNone, "?" for no mode.
const wchar_t* MenuModeName(int mode);
