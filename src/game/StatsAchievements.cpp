/*
 * Puts both calls through one range-checked flag test, so an unknown index is never earned and a
 * repeated unlock does not save again.
 */
#include "game/StatsAchievements.h"

#include "progress/GameStats.h"

void CStatsAchievements::Unlock(int index)
{
    if (index < 0 || index >= kAchievementCount || IsEarned(index))
        return;
    m_Stats.SetAchievementFlag(index, 1);
    m_Stats.SaveStats();
    m_Unlocked.push_back(index);
}

bool CStatsAchievements::IsEarned(int index) const
{
    return index >= 0 && index < kAchievementCount && m_Stats.m_Achievements[index] != 0;
}
