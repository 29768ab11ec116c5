// The menu world, the introduction and the ambient branch (zones 0-9): plain dishes of drifting
// blobs, later with antimatter and the crowded "impasse" dishes.

#include "game/LevelRules.h"
#include "sim/World.h"

namespace {

// The crowded dishes of zone 5 and their endless form, zone 8: hundreds of resting blobs that
// fall in size with their number, a quarter or more of them antimatter.
constexpr LevelRules kImpasse = {
    .m_GoalFlags = kGoalMajority,
    .m_ArenaScale = 1.5f,
    .m_StarDensityScale = 0.5f,
    .m_BlobCount = 700,
    .m_SpawnSize = 250.0f,
    .m_BlobSpeed = 0.0f,
    .m_RadiusExponent = 2.5f,
    .m_EjectFractionBase = 0.002f,
    .m_StartZoom = 0.2f,
    .m_ZoomInLimit = 110.0f,
    .m_Music = 4,
};

// The introduction: a lone player steers into the exit circle, then absorbs three targets.
constexpr LevelRules kIntroLevels[] = {
    {
        .m_WinTip = Tip(L"Tip_HeavyPropulsion"),
        .m_FinalInControl = false,
        .m_FirstAttempt = {.m_StartZoom = 0.9f},
        .m_GoalFlags = kGoalExit,
        .m_ExitAt = 0.3333f,
        .m_StarSizeScale = 2.0f,
        .m_BlobCount = 1,
        .m_SpawnSize = 300.0f,
        .m_EjectFractionBase = 0.01f,
        .m_EjectSpeedScale = 2.0f,
        .m_HoldToFire = false,
        .m_ZoomAllowed = false,
        .m_Player = {.m_Size = Size(0.7f), .m_X = -0.3333f},
    },
    {
        .m_NameKey = L"LevelGoal_AbsorbTheTargets",
        .m_TipKey = TouchOnlyTip(L"Tut_TouchMenu"),
        .m_GoalFlags = kGoalTargets,
        .m_GoalObjects = 3,
        .m_LastLevelOfZone = true,
        .m_StarSizeScale = 2.0f,
        .m_BlobCount = 4,
        .m_SpawnSize = 300.0f,
        .m_EjectFractionBase = 0.01f,
        .m_EjectSpeedScale = 2.0f,
        .m_RecoilScale = 2.0f,
        .m_ZoomAllowed = false,
        .m_Player = {.m_Size = Size(0.75f)},
    },
};

// Two settings of the first entry stand against the zone-wide ones of zone 2: blob speed 3 instead
// of 30 and player size 0.5 instead of 0.63. The second entry names neither, so a change to the
// zone's 30 or 0.63 shows there and not in the first level.
constexpr LevelRules kWelcomeLevels[] = {
    {.m_BlobSpeed = 3.0f, .m_Player = {.m_Size = Size(0.5f)}},
    {.m_WinTip = Tip(L"Tip_RandomLevelInfo"), .m_LastLevelOfZone = true, .m_LevelSeed = 3},
};

// Zone 3 shares nothing through its m_AllLevels, so each entry has to bring its own goal text,
// scale, music and player size, or take them from a base as the fourth does from kImpasse. That
// one replaces the base's 700 blobs by 500 and its spawn size of 250 by 220, and keeps the rest,
// such as the majority goal and the blobs at rest. Designated initializers must follow the member
// order of LevelRules, so a new setting goes in at its place and not simply at the end.
constexpr LevelRules kTourLevels[] = {
    {
        .m_GoalKey = L"LevelGoal_BecomeTheBiggest",
        .m_WinTip = MouseTip(L"Tip_SpeedUpClick"),
        .m_ArenaScale = 3.7937255f,
        .m_LevelSeed = 4,
        .m_Music = 3,
        .m_Player = {.m_Size = Size(0.3f)},
    },
    {
        .m_GoalKey = L"LevelGoal_BecomeTheBiggest",
        .m_TipKey = Tip(L"Tip_Antimatter"),
        .m_WinTip = Tip(L"Tip_FullControlTime"),
        .m_Picture = EPicture::Antimatter,
        .m_PictureWithTip = true,
        .m_ArenaScale = 3.7937255f,
        .m_Music = 5,
        .m_Player = {.m_Size = Size(0.4f)},
    },
    {
        .m_GoalKey = L"LevelGoal_BecomeHuge",
        .m_GoalFlags = kGoalMajority,
        .m_ArenaShape = kArenaCircle,
        .m_ArenaScale = 2.0f,
        .m_BlobCount = 9,
        .m_SpawnSize = 220.0f,
        .m_BlobSpeed = 0.0f,
        .m_RadiusExponent = 2.5f,
        .m_PlacementClearance = 1.0f,
        .m_StartZoom = 0.2f,
        .m_Music = 4,
        .m_Player = {.m_ReferenceMasses = 0.3f},
    },
    {
        .m_Base = &kImpasse,
        .m_GoalKey = L"LevelGoal_BecomeHuge",
        .m_LastLevelOfZone = true,
        .m_LevelSeed = 2,
        .m_BlobCount = 500,
        .m_SpawnSize = 220.0f,
        .m_Player = {.m_Size = Size(0.1f)},
    },
};

// Zones 4 and 6 both use this table, so an edit here changes both. The two empty entries hold the
// places of levels 1 and 2, which live on the zone's m_AllLevels alone; without one of them the
// end mark would slide to level 2.
constexpr LevelRules kThirdLevelLast[] = {{}, {}, {.m_LastLevelOfZone = true}};

// The empty middle entry keeps the end mark on level 3. The dish itself comes from kImpasse by way
// of zone 5's m_AllLevels, where the goal text and the player's size are also set.
constexpr LevelRules kImpasseLevels[] = {
    {.m_TipKey = Tip(L"Tip_SpeedUpTimeImpasse")},
    {},
    {.m_LastLevelOfZone = true},
};

// Zones 7 and 9 name no goal text for all their levels, so this single entry gives it to level 1
// only. No entry carries an end mark.
constexpr LevelRules kFirstBiggest[] = {{.m_GoalKey = L"LevelGoal_BecomeTheBiggest"}};
// Used by zone 8. Only the words are here: the rule behind them, kGoalMajority, comes from
// kImpasse, so a change of goal has to be made in both places.
constexpr LevelRules kFirstHuge[] = {{.m_GoalKey = L"LevelGoal_BecomeHuge"}};

// Each zone pairs settings for all its levels with a table of single levels, whose first entry is
// level 1. Zone 0 has no table and is the one that asks for the menu world's seed. Zones 5 and 8
// start from kImpasse, and their player sizes differ only in the last number, 0 against 3. Time
// control is switched off for the whole of zones 1 and 2. The level tables have to be defined
// above this array, because it refers to them by name.
const ZoneRules kAmbientZones[] = {
    {
        .m_Zone = 0, // the world behind the main menu, different at every visit
        .m_AllLevels =
            {
                .m_ArenaScale = 4.0f,
                .m_StarDensityScale = 2.0f,
                .m_StarSizeScale = 1.75f,
                .m_MenuWorldSeed = true,
                .m_BlobCount = 20,
                .m_Player = {.m_ReferenceMasses = 500.0f},
            },
    },
    {.m_Zone = 1, .m_AllLevels = {.m_TimeControlAllowed = false}, .m_Levels = kIntroLevels},
    {
        .m_Zone = 2,
        .m_AllLevels =
            {
                .m_GoalKey = L"LevelGoal_BecomeTheBiggest",
                .m_GrowingScaleFrom = 1,
                .m_BlobSpeed = 30.0f,
                .m_TimeControlAllowed = false,
                .m_Music = 3,
                .m_Player = {.m_Size = Size(0.63f)},
            },
        .m_Levels = kWelcomeLevels,
    },
    {.m_Zone = 3, .m_AllLevels = {}, .m_Levels = kTourLevels},
    {
        .m_Zone = 4,
        .m_AllLevels = {.m_GoalKey = L"LevelGoal_BecomeTheBiggest",
                        .m_GrowingScaleFrom = 8,
                        .m_Music = 6,
                        .m_Player = {.m_Size = Ladder(2.0f, 6.0f)}},
        .m_Levels = kThirdLevelLast,
    },
    {
        .m_Zone = 5,
        .m_AllLevels = {.m_Base = &kImpasse,
                        .m_GoalKey = L"LevelGoal_BecomeHuge",
                        .m_Player = {.m_Size = PlayerSize{0.1f, 0.8f, 1.0f, 0.0f}}},
        .m_Levels = kImpasseLevels,
    },
    {
        .m_Zone = 6,
        .m_AllLevels = {.m_GoalKey = L"LevelGoal_BecomeTheBiggest",
                        .m_GrowingScaleFrom = 7,
                        .m_Music = 5,
                        .m_Player = {.m_Size = Ladder(2.0f, 4.0f)}},
        .m_Levels = kThirdLevelLast,
    },
    {
        .m_Zone = 7,
        .m_AllLevels = {.m_GrowingScaleFrom = 11, .m_Music = 6, .m_Player = {.m_Size = Ladder(1.0f, 12.0f)}},
        .m_Levels = kFirstBiggest,
    },
    {
        .m_Zone = 8,
        .m_AllLevels = {.m_Base = &kImpasse, .m_Player = {.m_Size = PlayerSize{0.1f, 0.8f, 1.0f, 3.0f}}},
        .m_Levels = kFirstHuge,
    },
    {
        .m_Zone = 9,
        .m_AllLevels = {.m_GrowingScaleFrom = 10, .m_Music = 5, .m_Player = {.m_Size = Ladder(1.3f, 10.0f)}},
        .m_Levels = kFirstBiggest,
    },
};

} // namespace

// The span only views the array. That is sound because kAmbientZones has static storage and
// outlives the call, while its unnamed namespace hides the name from other files. Here a zone's
// index happens to equal its number; in the force table index 0 is zone 10, so m_Zone is what
// identifies a zone.
std::span<const ZoneRules> AmbientZoneRules() { return kAmbientZones; }
