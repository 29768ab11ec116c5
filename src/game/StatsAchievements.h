#pragma once
#include <vector>

#include "game/GameInterfaces.h"

class CGameStats;

// Achievements kept in the statistics and nothing more: earning one sets its byte and saves at
// once, and an achievement is earned once. The game uses it until the notifier that announces
// achievements is installed in its place.
class CStatsAchievements : public IAchievements {
public:
    explicit CStatsAchievements(CGameStats& stats) : m_Stats(stats) {}
    void Unlock(int index) override;
    bool IsEarned(int index) const override;

    // Indices earned during this run, in order.
    std::vector<int> m_Unlocked;

private:
    CGameStats& m_Stats;
};
