// The smart branch (zones 18-21), where creatures hunt and flee, and the test levels of zone 22,
// reached only by command.

#include "game/LevelSetupInternal.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

namespace {

void CreaturePicture(LevelDesign& d, int32_t brain)
{
    d.m_Picture = EPicture::Creature;
    d.m_PictureBrain = brain;
}

// A small, crowded petri dish: grow past half of all mass among hungry creatures.
void PetriDish(CDavodavuva& w, LevelDesign& d, int32_t blobs, int32_t goalObjects, float scale)
{
    d.m_GoalKey = L"LevelGoal_BecomeHuge";
    w.m_GoalFlags = kGoalMajority;
    w.m_SpawnSize = 60.0f;
    w.m_BlobCount = blobs;
    w.m_GoalObjectsAtStart = goalObjects;
    w.m_ArenaScale = scale;
    w.m_StartZoom = 0.2f;
}

} // namespace

void SetupSmartZone(CDavodavuva& w, LevelDesign& d)
{
    const int32_t level = w.m_Level;
    switch (w.m_Zone) {
    case 18:
        w.m_MusicSelection = 7;
        w.m_ArenaScale = GrowingScale(level);
        if (level == 1) {
            d.m_GoalKey = L"LevelGoal_AbsorbTheOvarium";
            CreaturePicture(d, kBrainOvarium);
            w.m_WinTip = TipKey(w, L"Tip_SlowDownTimeReturnToNormal");
            w.m_GoalFlags = kGoalSpecials;
            w.m_LevelSeed += 2;
        } else if (level == 2) {
            w.m_LastLevelOfZone = true;
            d.m_GoalKey = L"LevelGoal_AbsorbTheBiophobe";
            CreaturePicture(d, kBrainBiophobe);
            w.m_DeathTip = TipKey(w, L"Tip_RememberTimeSlowdown");
            w.m_GoalFlags = kGoalSpecials;
            // The hint card (the death tip) is made with the introduction.
        } else if (level == 3) {
            w.m_LastLevelOfZone = true;
            w.m_GoalFlags = kGoalMajority;
            w.m_SpawnSize = 60.0f;
            w.m_BlobCount = 40;
            w.m_GoalObjectsAtStart = 20;
            w.m_StartZoom = 0.2f;
            w.m_ArenaScale = 1.0f;
        }
        break;

    case 19:
        w.m_MusicSelection = 9;
        w.m_LevelSeed += 2;
        w.m_ArenaScale = GrowingScale(3 + level);
        if (level == 1) {
            PetriDish(w, d, 40, 20, 1.0f);
            w.m_DeathTip = TipKey(w, L"Tip_RememberTimeSlowdown");
            w.m_WinTip = MouseTipKey(w, L"Tip_SpeedUpClick");
        } else if (level == 2) {
            d.m_GoalKey = L"LevelGoal_AbsorbTheNemocyte";
            CreaturePicture(d, kBrainNemocyte);
            w.m_WinTip = TipKey(w, L"Tip_FullControlTime");
            w.m_GoalFlags = kGoalSpecials;
            w.m_GoalObjectsAtStart = 1;
        } else if (level == 3) {
            w.m_LastLevelOfZone = true;
            d.m_GoalKey = L"LevelGoal_AbsorbTheThreeNemocytes";
            d.m_NameKey = L"LevelGoal_AbsorbTheNemocytes";
            CreaturePicture(d, kBrainNemocyte);
            w.m_GoalFlags = kGoalSpecials;
            w.m_GoalObjectsAtStart = 3;
            w.m_LevelSeed += 1;
        }
        break;

    case 20:
        w.m_MusicSelection = 8;
        if (level == 1 || level == 2) {
            if (level == 1)
                PetriDish(w, d, 80, 40, 2.0f);
            else
                PetriDish(w, d, 40, 20, 1.0f);
            w.m_DeathTip = TipKey(w, L"Tip_RememberTimeSlowdown");
        } else if (level == 3) {
            w.m_LastLevelOfZone = true;
            d.m_GoalKey = L"LevelGoal_AbsorbTheFerax";
            CreaturePicture(d, kBrainFerax);
            w.m_GoalFlags = kGoalMajority | kGoalSpecials;
            w.m_GoalObjectsAtStart = 1;
            w.m_ArenaScale = GrowingScale(6 + level);
        }
        break;

    case 21:
        d.m_NameKey = L"LevelGoal_AbsorbTheFeraxes";
        w.m_GoalFlags = kGoalMajority | kGoalSpecials;
        w.m_MusicSelection = 8;
        w.m_GoalObjectsAtStart = level + 1;
        w.m_ArenaScale = GrowingScale(9 + level);
        if (level == 1) {
            d.m_GoalKey = L"LevelGoal_AbsorbTheFeraxes";
            CreaturePicture(d, kBrainFerax);
        }
        break;

    default:
        break;
    }
}

void SetupTestZone(CDavodavuva& w, LevelDesign& d)
{
    w.m_MusicSelection = 2;
    switch (w.m_Level) {
    case 1:
        d.m_GoalKey = L"LevelGoal_AbsorbTheRepulsor";
        d.m_Picture = EPicture::Repulsor;
        w.m_GoalFlags = kGoalSpecials;
        g_ArenaShape = kArenaCircle;
        w.m_BlobCount = 100;
        w.m_GravityExponent = 3.0f;
        w.m_GravityConstant = 140000.0f;
        w.m_PlacementLookahead = 0.5f;
        break;
    case 2:
        d.m_GoalKey = L"Performance test: Force";
        w.m_BlobCount = 3000;
        w.m_ArenaScale = 20.0f;
        w.m_GoalFlags = kGoalSpecials;
        g_ArenaShape = kArenaCircle;
        w.m_GravityConstant = 500.0f;
        break;
    case 3:
        d.m_TipKey = L"Flow Field";
        d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
        w.m_SpawnerEnabled = true;
        w.m_BlobCount = 100;
        w.m_ArenaScale = 1.0f;
        w.m_GravityConstant = 100.0f;
        d.m_HalfWidth = true;
        d.m_AbsorbingRightWall = true;
        break;
    case 4:
        d.m_GoalKey = L"Binary Attractors";
        w.m_BlobCount = 800;
        w.m_ArenaScale = 10.0f;
        w.m_GoalFlags = kGoalSpecials;
        g_ArenaShape = kArenaCircle;
        w.m_GravityConstant = 300.0f;
        d.m_AbsorbingWall = true;
        break;
    case 5:
        d.m_GoalKey = L"Repulsor Field";
        w.m_GoalFlags = kGoalSpecials;
        w.m_BlobCount = 42;
        w.m_GravityConstant = 30000000.0f;
        w.m_GravityExponent = 4.0f;
        break;
    case 6:
        d.m_GoalKey = L"Harvest Everything";
        w.m_GoalFlags = kGoalLastBlob;
        w.m_AimedEjection = true;
        w.m_BlobCount = 50;
        w.m_ArenaScale = 4.0f;
        g_ArenaShape = kArenaCircle;
        w.m_GravityConstant = 500.0f;
        break;
    case 7:
        d.m_GoalKey = L"Hard Petri Dish 1";
        w.m_MusicSelection = 9;
        w.m_LevelSeed += 4;
        w.m_GoalFlags = kGoalMajority;
        w.m_DeathTip = TipKey(w, L"Tip_RememberTimeSlowdown");
        w.m_SpawnSize = 60.0f;
        w.m_BlobCount = 80;
        w.m_GoalObjectsAtStart = 20;
        w.m_StartZoom = 0.2f;
        w.m_ArenaScale = 2.0f;
        break;
    default:
        if (w.m_Level >= 8) {
            d.m_GoalKey = L"Symmetrical Battle";
            w.m_MirrorPlacement = true;
            w.m_MusicSelection = 9;
            w.m_GoalFlags = kGoalMajority;
            w.m_SpawnSize = 30.0f;
            w.m_ArenaScale = 2.0f;
            w.m_BlobCount = 500;
        }
        break;
    }
}
