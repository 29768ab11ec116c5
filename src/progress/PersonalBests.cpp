/*
 * Reads a level's best time and mass from the statistics without changing them, reporting each one
 * only when it is a plausible result.
 */
#include "progress/PersonalBests.h"

LevelBests GetLevelBests(const CGameStats& stats, int zone, int level)
{
    LevelBests bests;
    if (!IsValidZone(zone) || level < 1)
        return bests;
    // Read straight from m_Levels, because GetLevelStats would add missing records.
    const std::vector<LevelStats>& levels = stats.m_Zones[zone].m_Levels;
    if (static_cast<size_t>(level) > levels.size())
        return bests;
    const LevelStats& record = levels[static_cast<size_t>(level) - 1];
    // A damaged or hand-made record may hold anything: only a real result counts.
    if (record.bestTime >= 0.0f && record.bestTime < kNoBestValue)
        bests.m_Time = record.bestTime;
    if (record.bestMassSpent >= 0.0f && record.bestMassSpent < kNoBestValue)
        bests.m_MassSpent = record.bestMassSpent;
    return bests;
}
