// The force branch (zones 10-17): round dishes around attractors and repulsors, the warped
// gravity of zones 13 and 16 and the carriers with their moons of zones 14 and 17.

#include "core/Math.h"
#include "game/LevelSetupInternal.h"
#include "sim/World.h"

namespace {

// A round dish whose rim dissolves what crosses it, the player leaving a trail.
void AbsorbingOrbitDish(CDavodavuva& w, LevelDesign& d)
{
    w.m_PlayerTrail = true;
    d.m_AbsorbingWall = true;
}

} // namespace

void SetupForceZone(CDavodavuva& w, LevelDesign& d)
{
    const int32_t level = w.m_Level;
    const bool first = w.m_Attempt <= 1;
    const float L = static_cast<float>(level);
    switch (w.m_Zone) {
    case 10:
        w.m_MusicSelection = 2;
        g_ArenaShape = kArenaCircle;
        w.m_GoalFlags = kGoalSpecials;
        w.m_AttractorAbsorbSound = true;
        if (level == 1) {
            d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
            w.m_GoalFlags = kGoalBiggestNoGravity;
            w.m_WinTip = MouseTipKey(w, L"Tip_EnableOrbitVis");
            w.m_LevelSeed = 2;
            w.m_BlobCount = 800;
            w.m_ArenaScale = 10.0f;
            w.m_GravityConstant = 70.0f;
            AbsorbingOrbitDish(w, d);
            if (first) {
                w.m_StartZoom = 0.2f;
                d.m_FinalInControl = false;
            }
        } else if (level == 2) {
            w.m_LastLevelOfZone = true;
            d.m_GoalKey = L"LevelGoal_AbsorbTheRepulsor";
            d.m_Picture = EPicture::Repulsor;
            d.m_TipKey = MouseTipKey(w, L"Tip_QuickManoeuvres");
            w.m_GravityExponent = 3.0f;
            w.m_GravityConstant = 40000.0f;
        } else if (level == 3) {
            w.m_LastLevelOfZone = true;
            d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
            w.m_GoalFlags = kGoalBiggestNoGravity;
            w.m_BlobCount = 1000;
            w.m_ArenaScale = 10.0f;
            w.m_GravityConstant = 120.0f;
            AbsorbingOrbitDish(w, d);
        }
        break;

    case 11:
        w.m_MusicSelection = 2;
        g_ArenaShape = kArenaCircle;
        w.m_AttractorAbsorbSound = true;
        if (level == 1) {
            d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
            w.m_GoalFlags = kGoalBiggestNoGravity;
            w.m_WinTip = MouseTipKey(w, L"Tip_SpeedUpClick");
            w.m_BlobCount = 1000;
            w.m_ArenaScale = 10.0f;
            w.m_GravityConstant = 150.0f;
            AbsorbingOrbitDish(w, d);
            if (first) {
                w.m_StartZoom = 0.15f;
                d.m_FinalInControl = false;
            }
        } else if (level == 2) {
            d.m_GoalKey = L"LevelGoal_AbsorbTheThreeRepulsors";
            d.m_NameKey = L"LevelGoal_AbsorbTheRepulsors";
            d.m_Picture = EPicture::Repulsor;
            w.m_WinTip = TipKey(w, L"Tip_FullControlTime");
            w.m_GoalFlags = kGoalSpecials;
            w.m_GoalObjectsAtStart = 3;
            w.m_ArenaScale = 4.0f;
            w.m_BlobCount = 600;
            w.m_GravityExponent = 3.0f;
            w.m_GravityConstant = 300000.0f;
        } else if (level == 3) {
            w.m_LastLevelOfZone = true;
            d.m_GoalKey = L"LevelGoal_AbsorbTheAttractor";
            d.m_Picture = EPicture::Attractor;
            d.m_TipKey = TipKey(w, L"Tip_WaitingForOrbitalCollisions");
            w.m_LevelSeed += 2;
            w.m_BlobCount = 1200;
            w.m_ArenaScale = 8.0f;
            w.m_GoalFlags = kGoalSpecials;
            w.m_GravityConstant = 500.0f;
            AbsorbingOrbitDish(w, d);
        }
        break;

    case 12:
        w.m_MusicSelection = 2;
        g_ArenaShape = kArenaCircle;
        d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
        w.m_GoalFlags = kGoalBiggestNoGravity;
        w.m_ArenaScale = 10.0f;
        w.m_AttractorAbsorbSound = true;
        w.m_GravityConstant = 100.0f * L;
        AbsorbingOrbitDish(w, d);
        if (level == 1) {
            w.m_BlobCount = 500;
            w.m_WinTip = TipKey(w, L"Tip_WaitingForOrbitalCollisions");
        } else if (level == 2) {
            w.m_BlobCount = 500;
        } else if (level == 3) {
            w.m_LastLevelOfZone = true;
            w.m_BlobCount = 10;
            // Eight rings, one planet each, in an order drawn for the level: entries 2..9 get
            // 1..8, each exactly once.
            for (int32_t& entry : w.m_OrbitOrder)
                entry = -1;
            for (int32_t i = 1; i <= 8; ++i) {
                int32_t j = RandomInt(0, 7);
                while (w.m_OrbitOrder[j + 2] > 0)
                    j = (j + 1) % 8;
                w.m_OrbitOrder[j + 2] = i;
            }
        }
        break;

    case 13:
        d.m_GoalKey = L"LevelGoal_BecomeHuge";
        w.m_GoalFlags = kGoalMajority;
        w.m_MusicSelection = 10;
        w.m_ArenaScale = 4.0f;
        w.m_RadiusExponent = w.m_AttractorRadiusExponent = 0.1f * L + 2.5f;
        if (level == 1) {
            w.m_WinTip = TipKey(w, L"Tip_LetGravityDoTheWork");
            w.m_GoalObjectsAtStart = 6;
            w.m_GravityConstant = 1.5f;
        } else if (level == 2) {
            w.m_GoalObjectsAtStart = 8;
            w.m_GravityConstant = 1.8f;
        } else if (level == 3) {
            w.m_LastLevelOfZone = true;
            w.m_GoalObjectsAtStart = 9;
            w.m_GravityConstant = 2.4f;
            w.m_StartZoom = 0.65f;
        }
        break;

    case 14:
        w.m_MusicSelection = 11;
        g_ArenaShape = kArenaCircle;
        w.m_AttractorAbsorbSound = true;
        AbsorbingOrbitDish(w, d);
        if (level == 1) {
            d.m_GoalKey = L"LevelGoal_AbsorbTheTargets";
            d.m_Picture = EPicture::Target;
            d.m_TipKey = TipKey(w, L"Tip_SlowDownAndSpeedUpTime");
            w.m_DeathTip = MouseTipKey(w, L"Tip_OrbitVisIsYourFriend");
            w.m_HideDeathTipWithOrbits = true;
            w.m_GoalFlags = kGoalTargets;
            w.m_BlobCount = 8;
            w.m_ArenaScale = 10.0f;
            w.m_GoalObjectsAtStart = 3;
            w.m_GravityConstant = 100.0f;
            w.m_SpawnSize = 100.0f;
        } else if (level == 2) {
            d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
            w.m_GoalFlags = kGoalBiggestNoGravity;
            w.m_BlobCount = 100;
            w.m_ArenaScale = 12.0f;
            w.m_StartZoom = 0.7f;
            w.m_GravityConstant = 200.0f;
            w.m_SpawnSize = 70.0f;
        } else if (level == 3) {
            w.m_LastLevelOfZone = true;
            d.m_GoalKey = L"LevelGoal_AbsorbTheAttractors";
            d.m_Picture = EPicture::Attractor;
            w.m_GoalFlags = kGoalSpecials;
            w.m_BlobCount = 100;
            w.m_ArenaScale = 12.0f;
            w.m_GoalObjectsAtStart = 4;
            w.m_GravityConstant = 200.0f;
            w.m_SpawnSize = 70.0f;
        }
        break;

    case 15:
        w.m_MusicSelection = 2;
        g_ArenaShape = kArenaCircle;
        w.m_BlobCount = 1000;
        w.m_ArenaScale = 10.0f;
        w.m_GoalFlags = kGoalBiggestNoGravity;
        w.m_AttractorAbsorbSound = true;
        w.m_GravityConstant = 100.0f * (L + 2.0f);
        AbsorbingOrbitDish(w, d);
        if (level == 1)
            d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
        break;

    case 16:
        w.m_GoalFlags = kGoalMajority;
        w.m_MusicSelection = 10;
        w.m_ArenaScale = GrowingScale(12 + level);
        w.m_GoalObjectsAtStart = level + 9;
        // In floating point: gravity warps a little further with every level.
        w.m_RadiusExponent = w.m_AttractorRadiusExponent = 2.0f * ((L + 7.0f) / (L + 18.0f) + 1.0f);
        w.m_GravityConstant = 3.0f;
        if (level == 1)
            d.m_GoalKey = L"LevelGoal_BecomeHuge";
        break;

    case 17:
        w.m_MusicSelection = 11;
        g_ArenaShape = kArenaCircle;
        w.m_AttractorAbsorbSound = true;
        d.m_NameKey = L"LevelGoal_AbsorbTheAttractors";
        w.m_GoalFlags = kGoalSpecials;
        w.m_SpawnSize = 70.0f;
        w.m_StartZoom = 0.7f;
        w.m_ArenaScale = 12.0f;
        w.m_GoalObjectsAtStart = 4;
        w.m_BlobCount = 100;
        w.m_GravityConstant = 100.0f * L + 100.0f;
        AbsorbingOrbitDish(w, d);
        if (level == 1) {
            d.m_GoalKey = L"LevelGoal_AbsorbTheAttractors";
            d.m_Picture = EPicture::Attractor;
        }
        break;

    default:
        break;
    }
}
