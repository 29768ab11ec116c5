/*
 * Keeps the game's one set of flags and the clock it reads, and measures elapsed time from the
 * moment the flags were created.
 */
#include "game/GameFlags.h"

#include "game/GameInterfaces.h"

#include <memory>

namespace {

std::unique_ptr<GameFlags> g_GameFlags;
CSystemGameClock g_SystemClock;
IGameClock* g_Clock = &g_SystemClock;

} // namespace

GameFlags& GetGameFlags()
{
    if (!g_GameFlags) {
        g_GameFlags = std::make_unique<GameFlags>();
        g_GameFlags->m_StartTime = g_Clock->NowMicroseconds();
    }
    return *g_GameFlags;
}

void DeleteGameFlags() { g_GameFlags.reset(); }

IGameClock& GetGameClock() { return *g_Clock; }

// Set the clock before the flags exist: their start time is not taken again.
void SetGameClock(IGameClock* clock) { g_Clock = clock ? clock : &g_SystemClock; }

int64_t MillisecondsSinceGameStart()
{
    return (g_Clock->NowMicroseconds() - GetGameFlags().m_StartTime) / 1000;
}
