// The smart branch (zones 18-21), where creatures hunt and flee, and the test levels of zone 22,
// reached only by command.

#include "game/LevelRules.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

namespace {

// A small, crowded petri dish: grow past half of all mass among hungry creatures.
constexpr LevelRules kPetriDish = {
    .m_GoalKey = L"LevelGoal_BecomeHuge",
    .m_GoalFlags = kGoalMajority,
    .m_SpawnSize = 60.0f,
    .m_StartZoom = 0.2f,
};

// m_PictureBrain says which creature is drawn and counts only with EPicture::Creature, so the two
// are set as a pair. The third level names scale 1 in a zone whose other levels use the growing
// scale. GrowingScale gives 3 or more for n from 0 up, so this dish is less than a third as wide.
// It has the same numbers as the first survival level (20 objects, 40 blobs, spawn size 60) but
// writes them out instead of using kPetriDish, so a change to that base does not reach it. The end
// mark is on the second and third entries.
constexpr LevelRules kArtificialLifeLevels[] = {
    {
        .m_GoalKey = L"LevelGoal_AbsorbTheOvarium",
        .m_WinTip = Tip(L"Tip_SlowDownTimeReturnToNormal"),
        .m_Picture = EPicture::Creature,
        .m_PictureBrain = kBrainOvarium,
        .m_GoalFlags = kGoalSpecials,
        .m_LevelSeedOffset = 2,
    },
    {
        .m_GoalKey = L"LevelGoal_AbsorbTheBiophobe",
        .m_DeathTip = Tip(L"Tip_RememberTimeSlowdown"),
        .m_Picture = EPicture::Creature,
        .m_PictureBrain = kBrainBiophobe,
        .m_DeathTipHint = true,
        .m_GoalFlags = kGoalSpecials,
        .m_LastLevelOfZone = true,
    },
    {
        .m_GoalFlags = kGoalMajority,
        .m_GoalObjects = 20,
        .m_LastLevelOfZone = true,
        .m_ArenaScale = 1.0f,
        .m_BlobCount = 40,
        .m_SpawnSize = 60.0f,
        .m_StartZoom = 0.2f,
    },
};

// kPetriDish names no object count, scale or blob count, so the first level, built on it, supplies
// all three. The third level's seed offset of 1 stands in place of the zone's 2; as the seed
// decides the random layout, changing either number gives a different dish. Its goal text says
// three, which must agree with m_GoalObjects, while the title comes from a text without the
// number.
constexpr LevelRules kSurvivalLevels[] = {
    {
        .m_Base = &kPetriDish,
        .m_WinTip = MouseTip(L"Tip_SpeedUpClick"),
        .m_DeathTip = Tip(L"Tip_RememberTimeSlowdown"),
        .m_GoalObjects = 20,
        .m_ArenaScale = 1.0f,
        .m_BlobCount = 40,
    },
    {
        .m_GoalKey = L"LevelGoal_AbsorbTheNemocyte",
        .m_WinTip = Tip(L"Tip_FullControlTime"),
        .m_Picture = EPicture::Creature,
        .m_PictureBrain = kBrainNemocyte,
        .m_GoalFlags = kGoalSpecials,
        .m_GoalObjects = 1,
    },
    {
        .m_GoalKey = L"LevelGoal_AbsorbTheThreeNemocytes",
        .m_NameKey = L"LevelGoal_AbsorbTheNemocytes",
        .m_Picture = EPicture::Creature,
        .m_PictureBrain = kBrainNemocyte,
        .m_GoalFlags = kGoalSpecials,
        .m_GoalObjects = 3,
        .m_LastLevelOfZone = true,
        .m_LevelSeedOffset = 1,
    },
};

// The first two levels are the same kind of dish at two sizes: 40 objects among 80 blobs at scale
// 2, then 20 among 40 at scale 1, half of the blobs each time. Both name a fixed scale; the third
// uses the growing one and has to say so itself, because zone 20 sets no scale for its levels. Its
// goal flags are bits joined with |, so kGoalMajority and kGoalSpecials are both set.
constexpr LevelRules kDeadlyLevels[] = {
    {
        .m_Base = &kPetriDish,
        .m_DeathTip = Tip(L"Tip_RememberTimeSlowdown"),
        .m_GoalObjects = 40,
        .m_ArenaScale = 2.0f,
        .m_BlobCount = 80,
    },
    {
        .m_Base = &kPetriDish,
        .m_DeathTip = Tip(L"Tip_RememberTimeSlowdown"),
        .m_GoalObjects = 20,
        .m_ArenaScale = 1.0f,
        .m_BlobCount = 40,
    },
    {
        .m_GoalKey = L"LevelGoal_AbsorbTheFerax",
        .m_Picture = EPicture::Creature,
        .m_PictureBrain = kBrainFerax,
        .m_GoalFlags = kGoalMajority | kGoalSpecials,
        .m_GoalObjects = 1,
        .m_LastLevelOfZone = true,
        .m_GrowingScaleFrom = 6,
    },
};

// Goal text and picture for level 1 of zone 21. The text is in the plural because that zone's
// m_Extra asks for at least two objects, where the last entry of kDeadlyLevels has one and uses
// the singular.
constexpr LevelRules kFirstFeraxes[] = {
    {.m_GoalKey = L"LevelGoal_AbsorbTheFeraxes", .m_Picture = EPicture::Creature, .m_PictureBrain = kBrainFerax},
};

// The test levels; every level from the eighth on is the symmetrical battle.
constexpr LevelRules kTestLevels[] = {
    {
        .m_GoalKey = L"LevelGoal_AbsorbTheRepulsor",
        .m_Picture = EPicture::Repulsor,
        .m_GoalFlags = kGoalSpecials,
        .m_ArenaShape = kArenaCircle,
        .m_BlobCount = 100,
        .m_PlacementLookahead = 0.5f,
        .m_GravityConstant = 140000.0f,
        .m_GravityExponent = 3.0f,
        .m_Player = {.m_Size = Size(0.6f), .m_X = 0.15f, .m_VX = -0.075f},
    },
    {
        .m_GoalKey = L"Performance test: Force",
        .m_GoalFlags = kGoalSpecials,
        .m_ArenaShape = kArenaCircle,
        .m_ArenaScale = 20.0f,
        .m_BlobCount = 3000,
        .m_GravityConstant = 500.0f,
        .m_Player = {.m_Size = Size(0.99f), .m_OffCentre = true},
    },
    {
        .m_GoalKey = L"LevelGoal_BecomeTheBiggest",
        .m_TipKey = PlainTip(L"Flow Field"),
        .m_ArenaScale = 1.0f,
        .m_HalfWidth = true,
        .m_AbsorbingRightWall = true,
        .m_BlobCount = 100,
        .m_Spawner = true,
        .m_GravityConstant = 100.0f,
        .m_Player = {.m_Size = Size(0.3f), .m_Place = [](CBlob& p) { p.m_X = -10.0f * p.m_Radius; }},
    },
    {
        .m_GoalKey = L"Binary Attractors",
        .m_GoalFlags = kGoalSpecials,
        .m_ArenaShape = kArenaCircle,
        .m_ArenaScale = 10.0f,
        .m_AbsorbingWall = true,
        .m_BlobCount = 800,
        .m_GravityConstant = 300.0f,
        .m_Player = {.m_Size = Size(0.99f), .m_X = 0.2f, .m_Y = 0.2f},
    },
    {
        .m_GoalKey = L"Repulsor Field",
        .m_GoalFlags = kGoalSpecials,
        .m_BlobCount = 42,
        .m_GravityConstant = 30000000.0f,
        .m_GravityExponent = 4.0f,
        .m_Player = {.m_Size = Size(0.3f), .m_X = -0.75f, .m_Y = -0.75f},
    },
    {
        .m_GoalKey = L"Harvest Everything",
        .m_GoalFlags = kGoalLastBlob,
        .m_ArenaShape = kArenaCircle,
        .m_ArenaScale = 4.0f,
        .m_BlobCount = 50,
        .m_GravityConstant = 500.0f,
        .m_AimedEjection = true,
        .m_Player = {.m_Size = Size(2.0f), .m_FrozenAttractor = true},
    },
    {
        .m_GoalKey = L"Hard Petri Dish 1",
        .m_DeathTip = Tip(L"Tip_RememberTimeSlowdown"),
        .m_GoalFlags = kGoalMajority,
        .m_GoalObjects = 20,
        .m_ArenaScale = 2.0f,
        .m_LevelSeedOffset = 4,
        .m_BlobCount = 80,
        .m_SpawnSize = 60.0f,
        .m_StartZoom = 0.2f,
        .m_Music = 9,
        .m_Player = {.m_Size = Size(0.6f)},
    },
    {
        .m_GoalKey = L"Symmetrical Battle",
        .m_GoalFlags = kGoalMajority,
        .m_ArenaScale = 2.0f,
        .m_BlobCount = 500,
        .m_SpawnSize = 30.0f,
        .m_MirrorPlacement = true,
        .m_Music = 9,
    },
};

// The growing scale starts from 0 in zone 18, 3 in zone 19, 6 in the last entry of kDeadlyLevels
// and 9 in zone 21; GrowingScale(0) is 3 and GrowingScale(9) is 3.9. In zone 21 the function gives
// level + 1 objects: 2 at level 1, 6 at level 5. Zone 22 sets m_LastStandsForLater, so level 9 and
// beyond reuse the eighth entry, and a new test level must go in before the symmetrical battle to
// keep it that way. The third test level places the player by its radius, which must therefore be
// known before m_Place is called.
const ZoneRules kSmartZones[] = {
    {.m_Zone = 18, .m_AllLevels = {.m_GrowingScaleFrom = 0, .m_Music = 7}, .m_Levels = kArtificialLifeLevels},
    {
        .m_Zone = 19,
        .m_AllLevels = {.m_GrowingScaleFrom = 3, .m_LevelSeedOffset = 2, .m_Music = 9},
        .m_Levels = kSurvivalLevels,
    },
    {.m_Zone = 20, .m_AllLevels = {.m_Music = 8}, .m_Levels = kDeadlyLevels},
    {
        .m_Zone = 21,
        .m_AllLevels = {.m_NameKey = L"LevelGoal_AbsorbTheFeraxes",
                        .m_GoalFlags = kGoalMajority | kGoalSpecials,
                        .m_GrowingScaleFrom = 9,
                        .m_Music = 8,
                        .m_Extra = [](CDavodavuva& w, LevelDesign&) { w.m_GoalObjectsAtStart = w.m_Level + 1; }},
        .m_Levels = kFirstFeraxes,
    },
    {
        .m_Zone = 22,
        .m_AllLevels = {.m_Music = 2, .m_Player = {.m_Size = Size(0.5f)}},
        .m_Levels = kTestLevels,
        .m_LastStandsForLater = true,
    },
};

} // namespace

// The zones start at 18, so an index into the span is not a zone number: index 0 is zone 18 and
// index 4 is zone 22. The array behind it is static, so the span stays valid after the return.
std::span<const ZoneRules> SmartZoneRules() { return kSmartZones; }
