// The force branch (zones 10-17): round dishes around attractors and repulsors, the warped
// gravity of zones 13 and 16 and the carriers with their moons of zones 14 and 17.

#include "core/Math.h"
#include "game/LevelRules.h"
#include "sim/World.h"

namespace {

// Converts the level once for the formulas below, so that their sums and quotients are done in
// floating point.
float LevelOf(const CDavodavuva& w) { return static_cast<float>(w.m_Level); }

// Eight rings, one planet each, in an order drawn for the level: entries 2..9 get 1..8, each
// exactly once.
void DrawOrbitOrder(CDavodavuva& w, LevelDesign&)
{
    // Clears what an earlier level left. The search below takes an entry above 0 as occupied, so
    // with eight old numbers still in place it would circle without end.
    for (int32_t& entry : w.m_OrbitOrder)
        entry = -1;
    // Eight numbers go into eight places, so one is still free whenever a number is drawn, and the
    // search must end. A ninth number would find none.
    for (int32_t i = 1; i <= 8; ++i) {
        // One draw for each number, with collisions settled by stepping on instead of drawing
        // again. The order thus takes eight draws whatever happens, and the draws that follow it
        // start from a predictable point.
        int32_t j = RandomInt(0, 7);
        // Steps to the next free place and wraps at the end: if j is 7 and entry 9 is taken, j
        // becomes 0 and entry 2 is tried next. The -1 from the clearing counts as free.
        while (w.m_OrbitOrder[j + 2] > 0)
            j = (j + 1) % 8;
        // The shift by 2 leaves entries 0 and 1 at -1; j = 0 writes entry 2 and j = 7 writes entry
        // 9.
        w.m_OrbitOrder[j + 2] = i;
    }
}

// Gravity grows stronger with every level.
void ZenGravity(CDavodavuva& w, LevelDesign&) { w.m_GravityConstant = 100.0f * LevelOf(w); }
// Level 1 gets 300, the value ZenGravity computes for level 3, and each further level adds 100.
void AttractorsForeverGravity(CDavodavuva& w, LevelDesign&) { w.m_GravityConstant = 100.0f * (LevelOf(w) + 2.0f); }
// Level 1 gets 200, the constant that the second and third levels of zone 14 name in their table,
// and each further level adds 100.
void EpicyclesForeverGravity(CDavodavuva& w, LevelDesign&) { w.m_GravityConstant = 100.0f * LevelOf(w) + 100.0f; }

// Gravity warps a little further with every level.
void WarpGravityMildly(CDavodavuva& w, LevelDesign&)
{
    // Both exponents must move together, so one expression sets them: 2.6, 2.7 and 2.8 for levels
    // 1 to 3. The gravity constant is not touched here; kWarpedLevels names it for each level.
    w.m_RadiusExponent = w.m_AttractorRadiusExponent = 0.1f * LevelOf(w) + 2.5f;
}

// The exponent climbs with the level but stays below 4, since the quotient never reaches 1. Level
// 1 gives 2 * (8/19 + 1), about 2.84, just above the 2.8 that WarpGravityMildly gives at level 3;
// level 4 gives 2 * (11/22 + 1) = 3, and level 100 about 3.81. A linear rise as in
// WarpGravityMildly would have no such ceiling.
void WarpGravityForever(CDavodavuva& w, LevelDesign&)
{
    // With whole numbers the quotient below would be 0 at every level, as L + 7 is less than L +
    // 18, and the exponent would stay at 2.
    const float L = LevelOf(w);
    // Level 1 asks for 10 objects, one more than the 9 of the last entry in kWarpedLevels. Unlike
    // the exponent, this number has no upper limit.
    w.m_GoalObjectsAtStart = w.m_Level + 9;
    // In floating point: gravity warps a little further with every level.
    w.m_RadiusExponent = w.m_AttractorRadiusExponent = 2.0f * ((L + 7.0f) / (L + 18.0f) + 1.0f);
}

// The zone's goal is kGoalSpecials; the second level relies on it, while the first and third
// replace it by kGoalBiggestNoGravity. Gravity constants compare only between levels with the same
// m_GravityExponent: the 40000 of the second level belongs to its exponent 3 and says nothing next
// to 70 or 120, so the two are to be tuned together. The end mark stands on the second and on the
// third entry, so it is not unique in this table.
constexpr LevelRules kReceptionLevels[] = {
    {
        .m_GoalKey = L"LevelGoal_BecomeTheBiggest",
        .m_WinTip = MouseTip(L"Tip_EnableOrbitVis"),
        .m_FirstAttempt = {.m_StartZoom = 0.2f, .m_FinalInControl = false},
        .m_GoalFlags = kGoalBiggestNoGravity,
        .m_ArenaScale = 10.0f,
        .m_AbsorbingWall = true,
        .m_LevelSeed = 2,
        .m_BlobCount = 800,
        .m_GravityConstant = 70.0f,
        .m_PlayerTrail = true,
        .m_Player = {.m_Size = Size(0.5f)},
    },
    {
        .m_GoalKey = L"LevelGoal_AbsorbTheRepulsor",
        .m_TipKey = MouseTip(L"Tip_QuickManoeuvres"),
        .m_Picture = EPicture::Repulsor,
        .m_LastLevelOfZone = true,
        .m_GravityConstant = 40000.0f,
        .m_GravityExponent = 3.0f,
        .m_Player = {.m_Size = Size(0.6f), .m_OffCentre = false},
    },
    {
        .m_GoalKey = L"LevelGoal_BecomeTheBiggest",
        .m_GoalFlags = kGoalBiggestNoGravity,
        .m_LastLevelOfZone = true,
        .m_ArenaScale = 10.0f,
        .m_AbsorbingWall = true,
        .m_BlobCount = 1000,
        .m_GravityConstant = 120.0f,
        .m_PlayerTrail = true,
    },
};

// Zone 11 sets no goal flags, so each entry has to name its own. In the second level the number
// three is fixed twice, in the goal text and in m_GoalObjects, and both must change together; the
// title uses a text without the number. That level also switches off the zone's m_OffCentre.
constexpr LevelRules kAscensionLevels[] = {
    {
        .m_GoalKey = L"LevelGoal_BecomeTheBiggest",
        .m_WinTip = MouseTip(L"Tip_SpeedUpClick"),
        .m_FirstAttempt = {.m_StartZoom = 0.15f, .m_FinalInControl = false},
        .m_GoalFlags = kGoalBiggestNoGravity,
        .m_ArenaScale = 10.0f,
        .m_AbsorbingWall = true,
        .m_BlobCount = 1000,
        .m_GravityConstant = 150.0f,
        .m_PlayerTrail = true,
        .m_Player = {.m_Size = Size(0.4f)},
    },
    {
        .m_GoalKey = L"LevelGoal_AbsorbTheThreeRepulsors",
        .m_NameKey = L"LevelGoal_AbsorbTheRepulsors",
        .m_WinTip = Tip(L"Tip_FullControlTime"),
        .m_Picture = EPicture::Repulsor,
        .m_GoalFlags = kGoalSpecials,
        .m_GoalObjects = 3,
        .m_ArenaScale = 4.0f,
        .m_BlobCount = 600,
        .m_GravityConstant = 300000.0f,
        .m_GravityExponent = 3.0f,
        .m_Player = {.m_OffCentre = false, .m_StartZoomScale = 0.25f},
    },
    {
        .m_GoalKey = L"LevelGoal_AbsorbTheAttractor",
        .m_TipKey = Tip(L"Tip_WaitingForOrbitalCollisions"),
        .m_Picture = EPicture::Attractor,
        .m_GoalFlags = kGoalSpecials,
        .m_LastLevelOfZone = true,
        .m_ArenaScale = 8.0f,
        .m_AbsorbingWall = true,
        .m_LevelSeedOffset = 2,
        .m_BlobCount = 1200,
        .m_GravityConstant = 500.0f,
        .m_PlayerTrail = true,
    },
};

// The second level places the player by a function because g_ArenaBottom is read when the function
// is called, not when this constant table is built. With x and y both at 0.58 of it, the player is
// about 0.82 of g_ArenaBottom from the origin, since 0.58 * sqrt(2) = 0.82. The 10 blobs of the
// third level go with DrawOrbitOrder, whose entries end at index 9, so the count should not be
// raised on its own.
constexpr LevelRules kZenLevels[] = {
    {
        .m_WinTip = Tip(L"Tip_WaitingForOrbitalCollisions"),
        .m_BlobCount = 500,
        .m_Player = {.m_Size = Ladder(0.0f, 7.0f)},
    },
    {
        .m_BlobCount = 500,
        .m_Player = {.m_Size = Ladder(0.0f, 9.0f),
                     .m_OffCentre = false,
                     .m_Place = [](CBlob& p) { p.m_X = p.m_Y = 0.58f * g_ArenaBottom; }},
    },
    {.m_LastLevelOfZone = true, .m_BlobCount = 10, .m_Extra = DrawOrbitOrder},
};

// Three things rise from level to level: the objects (6, 8, 9) and the gravity constant (1.5, 1.8,
// 2.4) here, and the exponents in WarpGravityMildly. Level 2, for example, has 8 objects, constant
// 1.8 and exponents of 2.7.
constexpr LevelRules kWarpedLevels[] = {
    {.m_WinTip = Tip(L"Tip_LetGravityDoTheWork"), .m_GoalObjects = 6, .m_GravityConstant = 1.5f},
    {.m_GoalObjects = 8, .m_GravityConstant = 1.8f},
    {.m_GoalObjects = 9, .m_LastLevelOfZone = true, .m_GravityConstant = 2.4f, .m_StartZoom = 0.65f},
};

// The first level gives the player size 1.5 in place of the zone's 0.2, which the other two keep.
// These two share scale, blob count, spawn size and gravity and differ mainly in the goal. Zone 17
// repeats the third level's scale 12, 100 blobs, spawn size 70 and 4 objects in its own entry, so
// tuning one does not carry over to the other.
constexpr LevelRules kEpicycleLevels[] = {
    {
        .m_GoalKey = L"LevelGoal_AbsorbTheTargets",
        .m_TipKey = Tip(L"Tip_SlowDownAndSpeedUpTime"),
        .m_DeathTip = MouseTip(L"Tip_OrbitVisIsYourFriend"),
        .m_Picture = EPicture::Target,
        .m_GoalFlags = kGoalTargets,
        .m_GoalObjects = 3,
        .m_ArenaScale = 10.0f,
        .m_BlobCount = 8,
        .m_SpawnSize = 100.0f,
        .m_GravityConstant = 100.0f,
        .m_HideDeathTipWithOrbits = true,
        .m_Player = {.m_Size = Size(1.5f)},
    },
    {
        .m_GoalKey = L"LevelGoal_BecomeTheBiggest",
        .m_GoalFlags = kGoalBiggestNoGravity,
        .m_ArenaScale = 12.0f,
        .m_BlobCount = 100,
        .m_SpawnSize = 70.0f,
        .m_GravityConstant = 200.0f,
        .m_StartZoom = 0.7f,
    },
    {
        .m_GoalKey = L"LevelGoal_AbsorbTheAttractors",
        .m_Picture = EPicture::Attractor,
        .m_GoalFlags = kGoalSpecials,
        .m_GoalObjects = 4,
        .m_LastLevelOfZone = true,
        .m_ArenaScale = 12.0f,
        .m_BlobCount = 100,
        .m_SpawnSize = 70.0f,
        .m_GravityConstant = 200.0f,
    },
};

// The ambient file has a table of the same name; the unnamed namespaces keep them apart. Zone 15
// uses this one, with kGoalBiggestNoGravity as the rule behind the text.
constexpr LevelRules kFirstBiggest[] = {{.m_GoalKey = L"LevelGoal_BecomeTheBiggest"}};
// For zone 16, whose own settings hold the matching rule, kGoalMajority.
constexpr LevelRules kFirstHuge[] = {{.m_GoalKey = L"LevelGoal_BecomeHuge"}};
// Goal text and picture are for level 1 of zone 17 only. The zone names the same text as m_NameKey
// for all its levels, so a new wording is needed in both places.
constexpr LevelRules kFirstAttractors[] = {
    {.m_GoalKey = L"LevelGoal_AbsorbTheAttractors", .m_Picture = EPicture::Attractor},
};

// A table holds constants, so a value that depends on the level comes from an m_Extra function, as
// in zones 12, 13, 15, 16 and 17. Of these, 12, 15 and 17 compute the gravity constant there and
// name none in the table, while 13 and 16 name it and compute the exponents. Zones 10 and 11 leave
// the absorbing wall to their levels; zones 12, 14, 15 and 17 set it for all. The level tables of
// zones 15 to 17 carry no end mark.
const ZoneRules kForceZones[] = {
    {
        .m_Zone = 10,
        .m_AllLevels = {.m_GoalFlags = kGoalSpecials,
                        .m_ArenaShape = kArenaCircle,
                        .m_Music = 2,
                        .m_AttractorAbsorbSound = true,
                        .m_Player = {.m_Size = Size(0.4f), .m_OffCentre = true}},
        .m_Levels = kReceptionLevels,
    },
    {
        .m_Zone = 11,
        .m_AllLevels = {.m_ArenaShape = kArenaCircle,
                        .m_Music = 2,
                        .m_AttractorAbsorbSound = true,
                        .m_Player = {.m_Size = Size(0.6f), .m_OffCentre = true}},
        .m_Levels = kAscensionLevels,
    },
    {
        .m_Zone = 12,
        .m_AllLevels = {.m_GoalKey = L"LevelGoal_BecomeTheBiggest",
                        .m_GoalFlags = kGoalBiggestNoGravity,
                        .m_ArenaShape = kArenaCircle,
                        .m_ArenaScale = 10.0f,
                        .m_AbsorbingWall = true,
                        .m_Music = 2,
                        .m_PlayerTrail = true,
                        .m_AttractorAbsorbSound = true,
                        .m_Player = {.m_Size = Size(0.5f), .m_OffCentre = true},
                        .m_Extra = ZenGravity},
        .m_Levels = kZenLevels,
    },
    {
        .m_Zone = 13,
        .m_AllLevels = {.m_GoalKey = L"LevelGoal_BecomeHuge",
                        .m_GoalFlags = kGoalMajority,
                        .m_ArenaScale = 4.0f,
                        .m_Music = 10,
                        .m_Extra = WarpGravityMildly},
        .m_Levels = kWarpedLevels,
    },
    {
        .m_Zone = 14,
        .m_AllLevels = {.m_ArenaShape = kArenaCircle,
                        .m_AbsorbingWall = true,
                        .m_Music = 11,
                        .m_PlayerTrail = true,
                        .m_AttractorAbsorbSound = true,
                        .m_Player = {.m_Size = Size(0.2f), .m_OffCentre = true}},
        .m_Levels = kEpicycleLevels,
    },
    {
        .m_Zone = 15,
        .m_AllLevels = {.m_GoalFlags = kGoalBiggestNoGravity,
                        .m_ArenaShape = kArenaCircle,
                        .m_ArenaScale = 10.0f,
                        .m_AbsorbingWall = true,
                        .m_BlobCount = 1000,
                        .m_Music = 2,
                        .m_PlayerTrail = true,
                        .m_AttractorAbsorbSound = true,
                        .m_Player = {.m_Size = Ladder(1.0f, 8.0f), .m_OffCentre = true},
                        .m_Extra = AttractorsForeverGravity},
        .m_Levels = kFirstBiggest,
    },
    {
        .m_Zone = 16,
        .m_AllLevels = {.m_GoalFlags = kGoalMajority,
                        .m_GrowingScaleFrom = 12,
                        .m_GravityConstant = 3.0f,
                        .m_Music = 10,
                        .m_Extra = WarpGravityForever},
        .m_Levels = kFirstHuge,
    },
    {
        .m_Zone = 17,
        .m_AllLevels = {.m_NameKey = L"LevelGoal_AbsorbTheAttractors",
                        .m_GoalFlags = kGoalSpecials,
                        .m_GoalObjects = 4,
                        .m_ArenaShape = kArenaCircle,
                        .m_ArenaScale = 12.0f,
                        .m_AbsorbingWall = true,
                        .m_BlobCount = 100,
                        .m_SpawnSize = 70.0f,
                        .m_StartZoom = 0.7f,
                        .m_Music = 11,
                        .m_PlayerTrail = true,
                        .m_AttractorAbsorbSound = true,
                        .m_Player = {.m_Size = Size(0.2f), .m_OffCentre = true},
                        .m_Extra = EpicyclesForeverGravity},
        .m_Levels = kFirstAttractors,
    },
};

} // namespace

// A view of static data, valid for as long as the program runs; nothing is copied and the caller
// has nothing to free.
std::span<const ZoneRules> ForceZoneRules() { return kForceZones; }
