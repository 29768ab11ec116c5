#pragma once
#include "progress/GameStats.h"

// The player's bests of a level, as the statistics keep them: the shortest time in control of a
// won level (seconds) and the least mass spent on it (the fraction of the player's mass
// ejected). Only wins of the level as designed count; a random variant's do not.
struct LevelBests {
    float m_Time = kNoBestValue;
    float m_MassSpent = kNoBestValue;

    bool HasTime() const { return m_Time < kNoBestValue; }
    bool HasMassSpent() const { return m_MassSpent < kNoBestValue; }
    // A level without a single win has neither.
    bool IsEmpty() const { return !HasTime() && !HasMassSpent(); }
};

// The bests of (zone, level); empty for a level never won or outside the records. Reading adds
// no record.
LevelBests GetLevelBests(const CGameStats& stats, int zone, int level);
