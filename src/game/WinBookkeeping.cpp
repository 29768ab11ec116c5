/*
 * Turns a won level into statistics, flags on the world and achievements. BookLevelWin takes the
 * zone, level and run state from the world, records the win, and compares the statistics from
 * before and after to find what this win completed. The small helpers answer questions about the
 * stored zone records. TestCollapse stands apart: it judges the world alone and touches no
 * statistics.
 */
#include "game/WinBookkeeping.h"

#include "game/GameInterfaces.h"
#include "progress/GameStats.h"
#include "sim/World.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Indexes without a range check, so it takes only valid zones; the calls below pass constants.
bool IsCompleted(const CGameStats& stats, int zone) { return stats.m_Zones[zone].m_Completed != 0; }

bool AllCompleted(const CGameStats& stats, std::initializer_list<int> zones)
{
    return std::all_of(zones.begin(), zones.end(), [&](int z) { return IsCompleted(stats, z); });
}

bool AllHaveMoreThan(const CGameStats& stats, std::initializer_list<int> zones, int count)
{
    // Strictly more: a count of 3 asks for at least four levels won in each zone.
    return std::all_of(zones.begin(), zones.end(), [&](int z) { return CountCompletedLevels(stats, z) > count; });
}

bool IsOneOf(int zone, std::initializer_list<int> zones)
{
    return std::find(zones.begin(), zones.end(), zone) != zones.end();
}

} // namespace

int CountCompletedLevels(const CGameStats& stats, int zone)
{
    if (!IsValidZone(zone))
        return 0;
    const ZoneStats& z = stats.m_Zones[zone];
    return static_cast<int>(
        std::count_if(z.m_Levels.begin(), z.m_Levels.end(), [](const LevelStats& l) { return l.wins > 0; }));
}

void BookLevelWin(CDavodavuva& world, CGameStats& stats, IAchievements& achievements, IGameScores& scores)
{
    const int zone = world.m_Zone;
    const int level = world.m_Level;
    // Levels count from 1; without a valid place to book under, nothing at all is changed.
    if (!IsValidZone(zone) || level < 1)
        return;
    const bool variant = world.m_VariantSeed > 0;

    // The flag on the world keeps one variant win from being counted twice if the booking runs
    // again.
    if (variant && !world.m_VariantWinCounted) {
        ++stats.GetLevelStats(zone, level).variantsWon;
        world.m_VariantWinCounted = true;
    }

    world.m_EndFadeDelay = 5.0f;
    world.m_EndFadeAlpha = 1.0f;
    world.m_HoldToFire = true;

    // Variant wins leave the score and the best results alone. For both results lower is better,
    // so only a smaller value replaces the record.
    if (world.m_CountsForStats && !variant) {
        scores.RecordScore(world.m_ScoreKey, world.m_EjectedFraction, world.m_ActiveTime);
        LevelStats& record = stats.GetLevelStats(zone, level);
        record.bestTime = std::min(record.bestTime, world.m_ActiveTime);
        record.bestMassSpent = std::min(record.bestMassSpent, world.m_EjectedFraction);
    }

    // Has to be read before RecordLevelWin, or the win that completes the final zones could not be
    // told from later ones.
    const bool wasComplete = stats.AreFinalZonesCompleted();

    // A run that started at the zone's first level and never failed masters the zone.
    const bool flawless = world.m_Failures == 0 && world.m_RunStartLevel == 1;
    world.m_LevelMastered = stats.RecordLevelWin(zone, level, flawless);
    const uint32_t wins = stats.GetLevelStats(zone, level).wins;

    const bool completeNow = stats.AreFinalZonesCompleted();
    if (!wasComplete && completeNow)
        world.m_ShowBonus = true;

    const bool last = world.m_LastLevelOfZone;
    if (wins == 1 && last && IsOneOf(zone, {3, 11, 19}))
        world.m_ZonePairMilestone = true;

    if (zone == 18 && last && IsCompleted(stats, 18))
        world.m_ShowCongrats = true;

    // Any zone of a group may be finished last: each test runs when the last level of one of its
    // zones is won and then asks for the whole group. Winning zone 3 with 11 and 19 already
    // completed unlocks just as winning 19 last does.
    if (last) {
        if (zone == 18 && AllCompleted(stats, {2, 10, 18}))
            world.m_TutorialCompletePending = true;
        if (IsOneOf(zone, {3, 11, 19}) && AllCompleted(stats, {3, 11, 19}))
            achievements.Unlock(kAchCompleteAll2Zones);
        if (IsOneOf(zone, {4, 5, 6}) && AllCompleted(stats, {4, 5, 6}))
            achievements.Unlock(kAchCompleteAmbientBranch);
        if (IsOneOf(zone, {12, 13, 14}) && AllCompleted(stats, {12, 13, 14}))
            achievements.Unlock(kAchCompleteForceBranch);
        // This branch is a single zone, so winning its last level is enough.
        if (zone == 20)
            achievements.Unlock(kAchCompleteSmartBranch);
    }

    // Runs on every win once the final zones are completed, so it relies on Unlock accepting an
    // index that is already earned.
    if (completeNow)
        achievements.Unlock(kAchCompleteGame);

    // Mastery of the endless zones counts only once the main game is done.
    if (wasComplete && IsOneOf(zone, {7, 8, 9, 15, 16, 17, 21})) {
        if (AllHaveMoreThan(stats, {7, 8, 9}, 3))
            achievements.Unlock(kAchMasterAmbientBranch);
        if (AllHaveMoreThan(stats, {15, 16, 17}, 3))
            achievements.Unlock(kAchMasterForceBranch);
        if (AllHaveMoreThan(stats, {21}, 3))
            achievements.Unlock(kAchMasterSmartBranch);
        // Six levels won in each of the seven zones, which also meets the three branch conditions
        // above.
        if (AllHaveMoreThan(stats, {7, 8, 9, 15, 16, 17, 21}, 5))
            achievements.Unlock(kAchDeepMaster);
    }
}

void TestCollapse(const CDavodavuva& world, IAchievements& achievements)
{
    // At least two blobs are required because blob 1 is read below.
    if (world.m_Zone != 11 || world.m_Level != 3 || world.m_PlayerDead || world.m_BlobCount < 2)
        return;
    bool gravityBody = false;
    for (int i = 0; i < world.m_BlobCount && !gravityBody; ++i)
        gravityBody = world.Blob(i).IsGravityBody();
    // The gravity body may be any blob, but only blob 1 is weighed: with a reference of 2 its mass
    // must exceed 240.
    if (gravityBody && world.Blob(1).m_Mass > 120.0f * world.m_CollapseMassRef)
        achievements.Unlock(kAchCollapseSystem);
}
