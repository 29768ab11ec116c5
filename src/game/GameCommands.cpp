// The game's own commands. Everything the player does arrives as one of these lines, from a key
// binding, a menu button or a configuration file, and runs at the start of the next frame.

#include "console/Command.h"
#include "console/Settings.h"
#include "core/AppControl.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/Math.h"
#include "core/Tokenizer.h"
#include "game/Game.h"
#include "game/GameMoments.h"
#include "game/ScriptSequence.h"
#include "progress/GameStats.h"
#include "sim/World.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>

const wchar_t* const kUpdateAddress = L"https://www.tarvo-game.example/get_latest_morv_tarvo";
const wchar_t* const kGamePageAddress = L"https://www.tarvo-game.example/";

namespace {

// Integer arguments read as base-10 wcstol, real ones as wcstod; a text that is not a number
// reads as 0. Integers are clamped to the int range.
int ArgInt(const CTokenizer& tokens, int i)
{
    const wchar_t* text = tokens.GetToken(i).CStr();
    wchar_t* end = nullptr;
    // Parses the leading number and ignores the rest, so 12abc gives 12. With no digits at all,
    // end stays at text.
    long v = std::wcstol(text, &end, 10);
    if (end == text)
        return 0;
    // Where long has 64 bits, 3000000000 parses whole but does not fit an int, so it becomes
    // 2147483647.
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

float ArgFloat(const CTokenizer& tokens, int i)
{
    const wchar_t* text = tokens.GetToken(i).CStr();
    wchar_t* end = nullptr;
    // wcstod also accepts inf and nan, so a caller that scales the world by the result has to
    // check it with IsFinite.
    double v = std::wcstod(text, &end);
    if (end == text)
        return 0.0f;
    return static_cast<float>(v);
}

bool IsArg(const CTokenizer& tokens, int i, const wchar_t* text) { return tokens.GetToken(i).Compare(text, false) == 0; }

// Passes the line to the command controller rather than calling another command directly; without
// a controller it is dropped. Callers supply the newline themselves.
void QueueLine(const wchar_t* line)
{
    if (CSmartPtr<CCommandController> controller = GetCommandController())
        controller->AddText(line);
}

// Values of the target time dilation T within this open interval snap to exactly 1.
void SnapNearOne(float& t, float low, float high)
{
    // Both comparisons are strict: with bounds 0.9 and 1.1111112, a value of exactly 0.9 is kept
    // while 0.95 becomes 1.
    if (t > low && t < high)
        t = 1.0f;
}

struct MenuModeEntry {
    const wchar_t* m_Name;
    int m_Mode;
};

// Read in both directions, by setMenuMode from name to mode and by MenuModeName from mode to name.
// kMenuNone has no entry, so setMenuMode cannot select it.
constexpr MenuModeEntry kMenuModeNames[] = {
    {L"main", kMenuMain},         {L"pause", kMenuPause},         {L"sounds", kMenuSounds},
    {L"visuals", kMenuVisuals},   {L"controls", kMenuControls},   {L"touchcontrols", kMenuTouchControls},
    {L"exit", kMenuExit},         {L"credits", kMenuCredits},     {L"achievements", kMenuAchievements},
};

} // namespace

const wchar_t* MenuModeName(int mode)
{
    if (mode == kMenuNone)
        return L"none";
    for (const MenuModeEntry& m : kMenuModeNames)
        if (m.m_Mode == mode)
            return m.m_Name;
    return L"?";
}

namespace {

// The first level of a zone not yet won; past the zone's last level the search stops at the
// level after it (zones define one extra level there, reached only this way).
int FirstUnwonLevel(CGameStats& stats, int zone)
{
    const ZoneStats& records = stats.GetZoneStats(zone);
    const int count = kZoneTable[zone].m_LevelCount;
    const int held = static_cast<int>(records.m_Levels.size());
    int level = 1;
    // In a zone of 5 levels with 1 to 3 won, this stops at 4; with all five won, at 6. An endless
    // zone skips the count test and ends at the first level without a win.
    for (;; ++level) {
        if (count != kEndlessZone && level > count)
            break;
        // The records may be shorter than the zone, so a level past their end counts as not won.
        // The size test has to come first to keep the index in range.
        if (level > held || records.m_Levels[level - 1].wins == 0)
            break;
    }
    // In an endless zone the search can run past the highest level number, hence the cap.
    return std::min(level, kMaxLevelNumber);
}

// Shared base of the commands. It keeps a reference to the game, so the game must outlive every
// registered command; the world and the flags are fetched anew on each call.
class CGameCommand : public CCommand {
public:
    explicit CGameCommand(CGame& game) : m_Game(game) {}

protected:
    // Most commands need at least one argument: without it they print their usage.
    bool HasArgument(const CTokenizer& tokens)
    {
        // Token 0 is the command's own name, so two tokens mean one argument.
        if (tokens.GetCount() >= 2)
            return true;
        PrintUsage();
        return false;
    }
    CDavodavuva& World() { return m_Game.World(); }
    GameFlags& Flags() { return GetGameFlags(); }
    CGame& m_Game;
};

class CCycleStatMode : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer&) override { m_Game.Renderer().ToggleStats(); }
};

// Goes to a menu or enters a level. The two menu words are tried first because they also work
// inside a level, while a zone can be entered only from outside one.
class CChangeLevelCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        if (!HasArgument(tokens))
            return;
        if (IsArg(tokens, 1, L"pauseMenu")) {
            m_Game.TogglePauseMenu();
            return;
        }
        if (IsArg(tokens, 1, L"mainMenu")) {
            m_Game.GoToMainMenu();
            return;
        }
        if (m_Game.IsInLevel())
            return;
        World().ClearLevel();
        int zone = 0;
        // The first test keeps a null name out of the comparison. When nothing matches, zone stays
        // 0.
        for (const ZoneInfo& z : kZoneTable) {
            if (z.m_CommandName && IsArg(tokens, 1, z.m_CommandName))
                zone = z.m_Number;
        }
        if (zone == 0)
            return; // the menu's world, the test levels and unknown names stop here
        int level = 0;
        if (tokens.GetCount() >= 3) {
            level = ArgInt(tokens, 2);
            if (level <= 0)
                return;
            if (level > kMaxLevelNumber) {
                LogWarning(L"changeLevel: level %d is beyond the last level %d", level, kMaxLevelNumber);
                return;
            }
        } else {
            level = FirstUnwonLevel(m_Game.Stats(), zone);
        }
        // EnterLevel is given only the level number, so the zone has to be in the world before the
        // call.
        World().m_Zone = zone;
        HideSystemCursor();
        m_Game.EnterLevel(level);
    }
};

class CSetMultiTouchCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        // Without an argument the setting stays as it is and no usage is printed.
        if (tokens.GetCount() >= 2)
            World().m_MultiTouch = ArgInt(tokens, 1) != 0;
    }
};

// Handles both press and release of the fire button. A press in a running level moves a standing
// introduction on, asks for a pause or fires.
class CFireMassCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        if (!HasArgument(tokens))
            return;
        // The release comes before the level and pause tests, so letting go while a menu is open
        // still clears g_FireHeld.
        if (IsArg(tokens, 1, L"false") || IsArg(tokens, 1, L"0")) {
            g_FireHeld = false;
            return;
        }
        if (!m_Game.IsInLevel() || Flags().m_Paused)
            return;
        CDavodavuva& world = World();
        if (world.m_SimSpeed == 0.0f) {
            // The level introduction (or the splash) stands still: the button moves it on.
            if (ScriptSequence* script = m_Game.TutorialScript())
                script->AdvanceText();
            return;
        }
        if (g_MouseOnlyVar.GetBool()) {
            float x = 0.0f, y = 0.0f;
            m_Game.View().PointerToWorld(x, y);
            const CBlob& player = world.Player();
            // In mouse-only play, a press inside the player's own blob asks for a pause instead of
            // a shot. The pointer is converted to world coordinates first, to be comparable with
            // the blob's radius.
            if (Length2D(x - player.m_X, y - player.m_Y) < player.m_Radius) {
                QueueLine(L"togglepause\n");
                return;
            }
        }
        g_FireHeld = true;
        m_Game.FireAtPointer(false);
    }
};

// Toggles the target time dilation: the on form between normal and slowest, the off form between
// normal and fastest. Coming from the other side of 1, each goes back to 1 first.
class CTimeWarpCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        const bool on = tokens.GetCount() < 2 || ArgInt(tokens, 1) != 0;
        if (on) {
            MicroTime now = GetGameClock().NowMicroseconds();
            MicroTime since = now - m_Game.m_LastTimeWarpOn;
            // Noted before the time control test, so a double click moves the text on even where
            // time control is not allowed. The limit of 350 * 1000 microseconds is 0.35 seconds.
            m_Game.m_LastTimeWarpOn = now;
            // A double click also moves the tutorial text on.
            if (g_MouseOnlyVar.GetBool() && since < 350 * 1000)
                QueueLine(L"advanceScriptText\n");
        }
        if (!m_Game.IsTimeControlAllowed())
            return;
        CDavodavuva& world = World();
        float& t = world.m_TargetTimeDilation;
        const float low = 1.0f / world.m_MaxSlowdown, high = world.m_MaxTimeDilation;
        if (on) {
            // With m_MaxSlowdown 4, low is 0.25: a target of 1 goes to 0.25, 2 goes to 1, and
            // 0.25, being within 1% of low, returns to 1.
            if (t > 1.01f * low)
                t = t > 1.0f ? 1.0f : low;
            else
                t = 1.0f;
        } else {
            // With high 4, a target of 0.5 goes to 1, 1 goes to 4, and 4 goes back to 1.
            if (t < 0.999f || std::fabs(t - high) <= 0.001f)
                t = 1.0f;
            else
                t = high;
        }
    }
};

// Unlike timeWarp this does not toggle: repeating one direction ends at that side's limit and
// stays there.
class CTimeWarpDirectionCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        if (tokens.GetCount() != 2) {
            PrintUsage();
            return;
        }
        if (!m_Game.IsTimeControlAllowed())
            return;
        CDavodavuva& world = World();
        float& t = world.m_TargetTimeDilation;
        // From 0.5, a first nonzero argument gives 1 and a second gives m_MaxTimeDilation. The
        // 0.99 and 1.01 margins let a value close to 1 pass as normal speed.
        if (ArgInt(tokens, 1) != 0)
            t = t < 0.99f ? 1.0f : world.m_MaxTimeDilation;
        else
            t = t <= 1.01f ? 1.0f / world.m_MaxSlowdown : 1.0f;
    }
};

// Moves the game on by one stage per line: tutorial text while the level is unfinished, then any
// congratulation or bonus screen, then the next level, next zone or main menu, or the same level
// again after a loss.
class CAdvanceScriptCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer&) override
    {
        CDavodavuva& world = World();
        GameFlags& flags = Flags();
        if (!m_Game.IsInLevel() || flags.m_MenuMode != kMenuNone)
            return;
        if (!world.m_Finished) {
            if (ScriptSequence* script = m_Game.TutorialScript())
                script->AdvanceText();
            return;
        }
        // Each pending mark is cleared as its screen is turned on, so the next line gets past this
        // branch to the level change. When both are pending, both screens turn on together.
        if (world.m_ShowCongrats || world.m_ShowBonus) {
            if (world.m_ShowCongrats) {
                world.m_ShowCongrats = false;
                flags.m_CongratsScreen = true;
            }
            if (world.m_ShowBonus) {
                world.m_ShowBonus = false;
                flags.m_BonusScreen = true;
            }
            return;
        }
        if (world.m_Won && world.m_LastLevelOfZone) {
            if (world.m_NextZone == 0) {
                m_Game.GoToMainMenu();
                return;
            }
            // The old level is left before its zone is replaced. m_NextZone goes back to 0 once
            // used, the value that leads to the main menu above.
            m_Game.LeaveLevel();
            world.m_EnteredFromPreviousZone = true;
            world.m_Zone = world.m_NextZone;
            world.m_NextZone = 0;
            m_Game.EnterLevel(1);
            return;
        }
        m_Game.LeaveLevel();
        const bool won = world.m_Won;
        if (won) {
            if (world.m_Zone == kZoneForceReception && world.m_Level == 1)
                g_DrawOrbitVar.SetInt(1); // orbits are drawn from here on
            if (world.m_Level < kMaxLevelNumber)
                ++world.m_Level;
        } else {
            ++world.m_Failures;
        }
        // After a win the level number has already moved up, so this starts the next level; after
        // a loss it repeats the same one.
        m_Game.RestartCurrentLevel(won);
    }
};

class CExitAppCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer&) override
    {
        // Exit can be requested before start-up is complete; the statistics are saved only once
        // the game is initialized.
        if (g_GameInitialized)
            m_Game.Stats().SaveStats();
        RequestAppExit();
    }
};

class CUpdateTarvoCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        // Only an argument that reads as 0 cancels; with none, the address is opened.
        if (tokens.GetCount() >= 2 && ArgInt(tokens, 1) == 0)
            return;
        CWideString line;
        line.Format(L"launchURL \"%ls\"\n", kUpdateAddress);
        QueueLine(line.CStr());
    }
};

class CGotoMainMenuCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer&) override
    {
        if (m_Game.IsInLevel())
            m_Game.GoToMainMenu();
    }
};

class CGotoAchievementsScreenCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer&) override { m_Game.ShowMenu(kMenuAchievements); }
};

class CZoomCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        if (!HasArgument(tokens))
            return;
        // The zoom limits are reached after about two hundred steps; more only cost time.
        const int steps = std::clamp(ArgInt(tokens, 1), -kMaxZoomSteps, kMaxZoomSteps);
        m_Game.Zoom(steps, 0.95f);
    }
    // Cuts an argument such as 1000000 to 400, about twice the steps the whole zoom range takes.
    static constexpr int kMaxZoomSteps = 400;
};

class CZoomRatioCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        if (!HasArgument(tokens))
            return;
        if (!m_Game.IsZoomAllowed())
            return;
        // The negated comparison in the next test also turns down not-a-number, which compares
        // false with everything; infinity is left to IsFinite.
        const float r = ArgFloat(tokens, 1);
        // A ratio of 0, below 0 or not a number would wipe out the zoom.
        if (!(r > 0.0f) || !IsFinite(r)) {
            LogWarning(L"zoomRatio: %f is not a zoom ratio", static_cast<double>(r));
            return;
        }
        CDavodavuva& world = World();
        // Either factor shrinks as the player zooms: r 0.5 halves m_ZoomOutFactor, r 2 halves
        // m_ZoomInFactor. Exactly 1 takes the second branch and changes neither.
        if (r < 1.0f) {
            world.m_ZoomOutFactor *= r;
            m_Game.NoteZoomOut();
        } else {
            world.m_ZoomInFactor /= r;
        }
        m_Game.View().ZoomBy(r);
    }
};

class CTimeDilationCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        if (!HasArgument(tokens))
            return;
        if (!m_Game.IsTimeControlAllowed())
            return;
        // The limits are reached within a dozen steps; more only cost time.
        const int n = std::clamp(ArgInt(tokens, 1), -kMaxSteps, kMaxSteps);
        CDavodavuva& world = World();
        float& t = world.m_TargetTimeDilation;
        const float low = 1.0f / world.m_MaxSlowdown, high = world.m_MaxTimeDilation;
        // From 1, n = -2 gives 0.9, then 0.81. The 1% margin ends the scaling close to a limit,
        // and max or min corrects an overshoot: with low 0.25, 0.26 becomes 0.234 and is set back
        // to 0.25.
        for (int i = 0; i < std::abs(n); ++i) {
            if (n < 0) {
                if (t > 1.01f * low)
                    t *= 0.9f;
                t = std::max(t, low);
            } else {
                if (t < 0.99f * high)
                    t /= 0.9f;
                t = std::min(t, high);
            }
        }
        // A target that is not a whole number of steps from 1 would otherwise jump over it: 1.05
        // stepped down is 0.945, which becomes 1. One step from exactly 1 lands on a bound and is
        // kept. With n = 0 only this snap happens.
        SnapNearOne(t, 0.9f, 1.1111112f);
    }
    static constexpr int kMaxSteps = 100;
};

// A nonzero factor scales the target within the world's limits; 0 scales nothing and only snaps a
// target close to 1.
class CSmoothTimeDilationCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        if (!HasArgument(tokens))
            return;
        if (!m_Game.IsTimeControlAllowed())
            return;
        const float x = ArgFloat(tokens, 1);
        // A factor that is not a finite number would stop the world's clock for good.
        if (!IsFinite(x)) {
            LogWarning(L"smoothTimeDilation: %f is not a factor", static_cast<double>(x));
            return;
        }
        CDavodavuva& world = World();
        float& t = world.m_TargetTimeDilation;
        if (x != 0.0f) {
            t = std::clamp(t * x, 1.0f / world.m_MaxSlowdown, world.m_MaxTimeDilation);
            // The current dilation is set along with the target, so the two agree at once. The
            // other time commands here set the target alone.
            world.m_TimeDilation = t;
        } else {
            // Snapping waits for the 0, since doing it after each factor would pull small changes
            // back: 1 times 1.05 could never get away from 1.
            SnapNearOne(t, 0.85f, 1.1764705f);
        }
    }
};

// An argument of -1 or 1 starts a ramp of the time speed and 0 ends it. The start only records
// direction, delay and tap result in m_TimeRamp; a release while the delay is still above 0 counts
// as a tap.
class CTimeRampCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        if (!HasArgument(tokens))
            return;
        const int n = std::clamp(ArgInt(tokens, 1), -1, 1);
        GameRamp& ramp = m_Game.m_TimeRamp;
        CDavodavuva& world = World();
        float& t = world.m_TargetTimeDilation;
        if (n == 0) {
            // Released: a tap (the ramp had not started yet) jumps instead.
            if (m_Game.IsTimeControlAllowed() && ramp.m_Delay > 0.0f) {
                switch (ramp.m_Tap) {
                case ERampTap::ToFastest:
                    t = world.m_MaxTimeDilation;
                    break;
                case ERampTap::ToSlowest:
                    t = 1.0f / world.m_MaxSlowdown;
                    break;
                case ERampTap::BackToNormal:
                    t = 1.0f;
                    break;
                }
            }
            if (m_Game.IsTimeControlAllowed())
                SnapNearOne(t, 0.85f, 1.1764705f);
            // The reset also happens where time control is not allowed, so a release leaves no
            // direction behind.
            ramp = GameRamp();
            return;
        }
        // A repeated line for the same direction is ignored; otherwise it would set the delay back
        // to its full length each time.
        if (!m_Game.IsTimeControlAllowed() || n == ramp.m_Direction)
            return;
        // Decides at the press what a tap will do. At normal speed, or already on the side of n,
        // it goes to that side's limit; from the other side it returns to 1. With t 0.5, n = 1
        // gives BackToNormal and n = -1 gives ToSlowest.
        if (std::fabs(t - 1.0f) <= 0.001f)
            ramp.m_Tap = n > 0 ? ERampTap::ToFastest : ERampTap::ToSlowest;
        else if (n < 0 && t < 0.999f)
            ramp.m_Tap = ERampTap::ToSlowest;
        else if (n > 0 && t > 1.001f)
            ramp.m_Tap = ERampTap::ToFastest;
        else
            ramp.m_Tap = ERampTap::BackToNormal;
        ramp.m_Delay = g_RampStartVar.GetFloat();
        ramp.m_Direction = n;
    }
};

class CZoomRampCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        if (!HasArgument(tokens))
            return;
        const int n = std::clamp(ArgInt(tokens, 1), -1, 1);
        GameRamp& ramp = m_Game.m_ZoomRamp;
        // Ending does not depend on IsZoomAllowed, so a ramp can still be stopped after zooming is
        // forbidden.
        if (n == 0) {
            ramp.m_Delay = -1.0f;
            ramp.m_Direction = 0;
            return;
        }
        if (!m_Game.IsZoomAllowed() || n == ramp.m_Direction)
            return;
        ramp.m_Delay = 0.0f; // the zoom ramp starts at once
        ramp.m_Direction = n;
    }
};

class CRandomizeLevelCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer&) override
    {
        if (!m_Game.IsInLevel())
            return;
        CDavodavuva& world = World();
        // Seed 0 is the level as designed, so a variant's seed is at least 1.
        int64_t ms = MillisecondsSinceGameStart();
        // The remainder lies between 0 and 2147483646 and so fits int32_t; 65000 milliseconds give
        // seed 65000, and 0 is raised to 1.
        world.m_VariantSeed = static_cast<int32_t>(std::max<int64_t>(1, ms % INT32_MAX));
        world.m_VariantWinCounted = false;
        // Variants are counted per zone and level, so only a valid pair is recorded; the restart
        // follows either way.
        if (IsValidZone(world.m_Zone) && world.m_Level >= 1)
            ++m_Game.Stats().GetLevelStats(world.m_Zone, world.m_Level).variantsPlayed;
        m_Game.LeaveLevel();
        m_Game.RestartCurrentLevel(false);
    }
};

class CCycleLODCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    // The remainder wraps the setting: 0, 1, 2, then 0 again.
    void Execute(CTokenizer&) override { g_RenderLODVar.SetInt((g_RenderLODVar.GetInt() + 1) % 3); }
};

class CTogglePauseMenuCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer&) override { m_Game.TogglePauseMenu(); }
};

// Differs from restartLevel only in counting the attempt as a failure.
class CGiveUpCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer&) override
    {
        if (!m_Game.IsInLevel())
            return;
        ++World().m_Failures;
        m_Game.LeaveLevel();
        m_Game.RestartCurrentLevel(false);
    }
};

class CRestartLevelCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer&) override
    {
        if (!m_Game.IsInLevel())
            return;
        m_Game.LeaveLevel();
        // The argument is the one advanceScriptText passes after a loss, so the restart is not
        // taken for a win.
        m_Game.RestartCurrentLevel(false);
    }
};

class CSetMenuModeCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        // Tested before the arguments, so during the splash not even the usage is printed.
        if (m_Game.IsSplashRunning())
            return;
        if (!HasArgument(tokens))
            return;
        for (const MenuModeEntry& m : kMenuModeNames) {
            if (IsArg(tokens, 1, m.m_Name)) {
                m_Game.ShowMenu(m.m_Mode);
                return;
            }
        }
        LogPrint(L"unknown menu mode");
    }
};

// The word gamepage stands for the game's own page. Any other argument goes to LaunchURL as given,
// which is how the address queued by updateTarvo is opened.
class CLaunchURLCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        if (!HasArgument(tokens))
            return;
        if (IsArg(tokens, 1, L"gamepage"))
            LaunchURL(kGamePageAddress);
        else
            LaunchURL(tokens.GetToken(1).CStr());
    }
};

class CGotoPauseMenuCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer&) override { m_Game.ShowPauseMenu(); }
};

// Captures the frame, finds a free file name, then writes. A stage that fails prints its own
// message and ends the command, so no name is looked for when the capture failed.
class CScreenshotCommand : public CGameCommand {
public:
    using CGameCommand::CGameCommand;
    void Execute(CTokenizer& tokens) override
    {
        IGameRenderer& renderer = m_Game.Renderer();
        if (!renderer.IsPresent())
            return;
        const int components = tokens.GetCount() >= 2 ? ArgInt(tokens, 1) : 3;
        if (components != 1 && components != 3 && components != 4) {
            LogPrint(L"Screen capture failed : invalid number of components (must be 1,3,4)");
            return;
        }
        ScreenImage image;
        if (!renderer.CaptureScreen(components, image)) {
            LogPrint(L"Screen capture failed: couldn't capture screen");
            return;
        }
        CWideString name;
        if (!FindFreeName(L"shot", L".tga", L"Screenshots/", name)) {
            LogPrint(L"Screen capture failed: no available filenames");
            return;
        }
        if (renderer.WriteScreenshot(image, name))
            LogPrint(L"Screen captured to %ls", name.CStr());
        else
            LogPrint(L"Screen capture failed: couldn't write %ls", name.CStr());
    }
};

// T needs a constructor taking CGame&, which the command classes inherit from CGameCommand.
template <typename T>
void Register(CCommandController& controller, CGame& game, const wchar_t* name, const wchar_t* usage)
{
    controller.RegisterCommand(name, CSmartPtr<CCommand>(new T(game)), usage);
}

} // namespace

// Lines queued through QueueLine use these names, so renaming launchURL or advanceScriptText means
// changing those lines too. A null usage is given only to commands that never print one; a command
// that calls HasArgument needs a text here.
void RegisterGameCommands(CCommandController& c, CGame& g)
{
    Register<CCycleStatMode>(c, g, L"cycleStatMode", nullptr);
    Register<CChangeLevelCommand>(c, g, L"changeLevel", L"changeLevel <zone|mainMenu|pauseMenu> [level]");
    Register<CSetMultiTouchCommand>(c, g, L"multiTouch", L"multiTouch <0|1>");
    Register<CFireMassCommand>(c, g, L"fireMass", L"fireMass <1|0>");
    Register<CTimeWarpCommand>(c, g, L"timeWarp", L"timeWarp [0|1]");
    Register<CTimeWarpDirectionCommand>(c, g, L"timeWarpDirection", L"timeWarpDirection <0|1>");
    Register<CAdvanceScriptCommand>(c, g, L"advanceScriptText", nullptr);
    Register<CExitAppCommand>(c, g, L"exitApp", nullptr);
    Register<CUpdateTarvoCommand>(c, g, L"updateTarvo", L"updateTarvo [0|1]");
    Register<CGotoMainMenuCommand>(c, g, L"gotoMainMenu", nullptr);
    Register<CGotoAchievementsScreenCommand>(c, g, L"gotoAchievements", nullptr);
    Register<CZoomCommand>(c, g, L"zoom", L"zoom <steps>");
    Register<CZoomRatioCommand>(c, g, L"zoomRatio", L"zoomRatio <factor>");
    Register<CTimeDilationCommand>(c, g, L"timeDilation", L"timeDilation <steps>");
    Register<CSmoothTimeDilationCommand>(c, g, L"smoothTimeDilation", L"smoothTimeDilation <factor>");
    Register<CTimeRampCommand>(c, g, L"timeRamp", L"timeRamp <-1|0|1>");
    Register<CZoomRampCommand>(c, g, L"zoomRamp", L"zoomRamp <-1|0|1>");
    Register<CRandomizeLevelCommand>(c, g, L"randomizeLevel", nullptr);
    Register<CCycleLODCommand>(c, g, L"cycleLOD", nullptr);
    Register<CTogglePauseMenuCommand>(c, g, L"togglePause", nullptr);
    Register<CGiveUpCommand>(c, g, L"giveUp", nullptr);
    Register<CRestartLevelCommand>(c, g, L"restartLevel", nullptr);
    Register<CSetMenuModeCommand>(c, g, L"setMenuMode", L"setMenuMode <mode>");
    Register<CLaunchURLCommand>(c, g, L"launchURL", L"launchURL <address|gamepage>");
    Register<CGotoPauseMenuCommand>(c, g, L"gotoPauseMenu", nullptr);
    Register<CScreenshotCommand>(c, g, L"screenshot", L"screenshot [1|3|4]");
}
