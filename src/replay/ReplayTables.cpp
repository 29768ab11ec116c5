#include "replay/ReplayTables.h"

#include "console/Settings.h"
#include "core/Tokenizer.h"

#include <iterator>

namespace {

CConsoleVar* const kRunSettings[] = {
    &g_MaxFramerateVar,   // the smoothed frame step
    &g_ZoomSmoothnessVar, // the zoom's easing: where the pointer aims
    &g_MaxZoomSpeedVar,
    &g_MouseOnlyVar,      // a double click of slow motion moves the cards on
    &g_RampStartVar,      // the time and zoom ramps
    &g_RampSpeedVar,
    &g_ZoomRampSpeedVar,
    &g_SoundLengthsVar,   // the world's absorption bookkeeping
    &g_DrawHUDVar,        // the display's timers and the world's
};

// The game's commands a level is played with, and "wait" (what runs in which frame).
const wchar_t* const kPlayCommands[] = {
    L"fireMass",     L"timeWarp",        L"timeWarpDirection", L"advanceScriptText", L"zoom",
    L"zoomRatio",    L"timeDilation",    L"smoothTimeDilation", L"timeRamp",         L"zoomRamp",
    L"togglePause",  L"setMenuMode",     L"gotoPauseMenu",      L"gotoAchievements", L"changeLevel",
    L"giveUp",       L"restartLevel",    L"randomizeLevel",     L"gotoMainMenu",     L"multiTouch",
    L"cycleLOD",     L"cycleStatMode",   L"wait",
};

bool IsRunSetting(const CWideString& name)
{
    for (CConsoleVar* var : kRunSettings)
        if (name.Compare(var->GetName(), false) == 0)
            return true;
    return false;
}

} // namespace

std::span<CConsoleVar* const> GetRunSettings() { return {kRunSettings, std::size(kRunSettings)}; }

bool IsPlayLine(const CTokenizer& tokens)
{
    if (tokens.GetCount() == 0)
        return true;
    const CWideString& command = tokens.GetToken(0);
    for (const wchar_t* name : kPlayCommands)
        if (command.Compare(name, false) == 0)
            return true;
    if (IsRunSetting(command))
        return true;
    if (command.Compare(L"toggle", false) != 0)
        return false;
    for (int i = 1; i < tokens.GetCount(); ++i)
        if (!IsRunSetting(tokens.GetToken(i)))
            return false;
    return true;
}
