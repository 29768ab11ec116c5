/*
 * Holds the simulation's process-wide values and puts them back on request. Each default stands
 * twice, in its initialiser and in ResetSimGlobals, so a change to one must be made in the other.
 */
#include "sim/SimGlobals.h"

int32_t g_ArenaShape = kArenaRectangle;
float g_ArenaLeft = -640.0f;
float g_ArenaRight = 640.0f;
float g_ArenaTop = -480.0f;
float g_ArenaBottom = 480.0f;
float g_ArenaArea = 1280.0f * 960.0f;

float g_SimClock = 0.0f;

float g_EjectSpeedBase = 200.0f;
float g_EjectSpeedMassScale = 2000.0f;
float g_RecoilFactor = 5.0f;

void ResetSimGlobals()
{
    g_ArenaShape = kArenaRectangle;
    g_ArenaLeft = -640.0f;
    g_ArenaRight = 640.0f;
    g_ArenaTop = -480.0f;
    g_ArenaBottom = 480.0f;
    g_ArenaArea = 1280.0f * 960.0f;
    g_SimClock = 0.0f;
    g_EjectSpeedBase = 200.0f;
    g_EjectSpeedMassScale = 2000.0f;
    g_RecoilFactor = 5.0f;
}
