/*
 * Supplies the system clock and shared do-nothing particle sinks, each built on first use.
 */
#include "sim/WorldHooks.h"

#include "core/Clock.h"

uint32_t CSystemClock::NowMilliseconds()
{
    return ::NowMilliseconds();
}

ICollisionSparks& GetSilentCollisionSparks()
{
    static ICollisionSparks s_Sparks;
    return s_Sparks;
}

IEjectPuffs& GetSilentEjectPuffs()
{
    static IEjectPuffs s_Puffs;
    return s_Puffs;
}
