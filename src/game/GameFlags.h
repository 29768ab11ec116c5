#pragma once
#include <cstdint>

#include "core/Clock.h"

// Menu modes, the argument of "setMenuMode" (names in GameCommands).
enum EMenuMode : int32_t {
    kMenuNone = 0,
    kMenuMain = 1,
    kMenuPause = 2,
    kMenuSounds = 3,
    kMenuVisuals = 4,
    kMenuControls = 5,
    kMenuTouchControls = 6,
    kMenuExit = 7,
    kMenuCredits = 8,
    kMenuAchievements = 9,
};

// The game's mode flags and its smoothed frame rate.
struct GameFlags {
    float m_SmoothedFps = 0.0f; // the frame step is its inverse
    bool m_MenuFlagA = false;   // owned by the menus
    bool m_MenuFlagB = false;   // owned by the menus
    bool m_Paused = false;      // a menu is open over a level
    int32_t m_MenuMode = kMenuNone;
    bool m_CongratsScreen = false;
    bool m_BonusScreen = false;
    bool m_PlayerInControl = false; // false during the start-up frames and the splash
    bool m_ZoomEnabled = true;
    bool m_SoundEnabled = false;
    bool m_SplashEnabled = false;
    int32_t m_StartupFrames = 2; // frames left that draw but do not step the world
    MicroTime m_StartTime = 0;
};

// The process-wide flags, created on first use (stamped with the game clock's time then) and
// deleted by the final teardown.
GameFlags& GetGameFlags();
void DeleteGameFlags();

class IGameClock;
// The clock every part of the game reads (the system's monotonic clock unless one is set; null
// gives it back). The caller keeps ownership.
IGameClock& GetGameClock();
void SetGameClock(IGameClock* clock);
// Whole milliseconds since the flags were created (the menu world's seed, random variants).
int64_t MillisecondsSinceGameStart();
