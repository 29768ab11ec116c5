#pragma once

class CDavodavuva;
class CGameStats;
class IAchievements;
class IGameScores;

// Achievement indices, as the statistics store them.
enum EAchievement : int {
    kAchCompleteTutorial = 0,
    kAchCompleteAll2Zones = 1,
    kAchCompleteAmbientBranch = 2,
    kAchCompleteForceBranch = 3,
    kAchCompleteSmartBranch = 4,
    kAchCompleteGame = 5,
    kAchMasterAmbientBranch = 6,
    kAchMasterForceBranch = 7,
    kAchMasterSmartBranch = 8,
    kAchDeepMaster = 9,
    kAchCollapseSystem = 10,
};

// The levels of a zone won at least once.
int CountCompletedLevels(const CGameStats& stats, int zone);

// Books the win of the world's current level, on the step that set m_Won: variant wins, the
// score and the level's best results, completion and mastery, the tutorial and bonus screens,
// and the achievements that the win earns.
void BookLevelWin(CDavodavuva& world, CGameStats& stats, IAchievements& achievements, IGameScores& scores);

// After every step of a level not yet won: a carrier or attractor system collapsed into one
// huge body in the third level of the second force zone.
void TestCollapse(const CDavodavuva& world, IAchievements& achievements);
