// The menu world, the introduction and the ambient branch (zones 0-9): plain dishes of drifting
// blobs, later with antimatter and the crowded "impasse" dishes.

#include "game/LevelSetupInternal.h"
#include "sim/World.h"

namespace {

// The crowded dishes of zone 5 and their endless form, zone 8: hundreds of resting blobs that
// fall in size with their number, a quarter or more of them antimatter.
void SetupImpasse(CDavodavuva& w)
{
    w.m_MusicSelection = 4;
    w.m_GoalFlags = kGoalMajority;
    w.m_BlobCount = 700;
    w.m_RadiusExponent = 2.5f;
    w.m_EjectFractionBase = 0.002f;
    w.m_ArenaScale = 1.5f;
    w.m_SpawnSize = 250.0f;
    w.m_BlobSpeed = 0.0f;
    w.m_StartZoom = 0.2f;
    w.m_ZoomInLimit = 110.0f;
    w.m_StarDensity *= 0.5f;
}

} // namespace

void SetupAmbientZone(CDavodavuva& w, LevelDesign& d, int32_t menuWorldSeed)
{
    const int32_t level = w.m_Level;
    const bool first = w.m_Attempt <= 1;
    switch (w.m_Zone) {
    case 0:
        w.m_ArenaScale = 4.0f;
        w.m_BlobCount = 20;
        w.m_StarDensity *= 2.0f;
        w.m_LevelSeed = menuWorldSeed; // the menu world differs every time
        break;

    case 1:
        w.m_TimeControlAllowed = false;
        if (level == 1) {
            w.m_GoalFlags = kGoalExit;
            w.m_BlobCount = 1;
            w.m_SpawnSize = 300.0f;
            if (first)
                w.m_StartZoom = 0.9f;
            w.m_WinTip = TipKey(w, L"Tip_HeavyPropulsion");
            g_EjectSpeedBase *= 2.0f;
            w.m_EjectFractionBase = 0.01f;
            w.m_ZoomAllowed = false;
            w.m_HoldToFire = false;
            d.m_FinalInControl = false;
        } else if (level == 2) {
            w.m_LastLevelOfZone = true;
            w.m_GoalFlags = kGoalTargets;
            w.m_BlobCount = 4;
            w.m_GoalObjectsAtStart = 3;
            w.m_SpawnSize = 300.0f;
            g_RecoilFactor *= 2.0f;
            g_EjectSpeedBase *= 2.0f;
            w.m_EjectFractionBase = 0.01f;
            w.m_ZoomAllowed = false;
            d.m_NameKey = L"LevelGoal_AbsorbTheTargets";
            if (w.m_MultiTouch)
                d.m_TipKey = L"Tut_TouchMenu";
        }
        break;

    case 2:
        d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
        w.m_MusicSelection = 3;
        w.m_TimeControlAllowed = false;
        w.m_ArenaScale = GrowingScale(1 + level);
        w.m_BlobSpeed = level == 1 ? 3.0f : 30.0f;
        if (level == 2) {
            w.m_LastLevelOfZone = true;
            w.m_LevelSeed = 3;
            w.m_WinTip = TipKey(w, L"Tip_RandomLevelInfo");
        }
        break;

    case 3:
        switch (level) {
        case 1:
            d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
            w.m_WinTip = MouseTipKey(w, L"Tip_SpeedUpClick");
            w.m_MusicSelection = 3;
            w.m_LevelSeed = 4;
            w.m_ArenaScale = 3.7937255f;
            break;
        case 2:
            d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
            d.m_TipKey = TipKey(w, L"Tip_Antimatter");
            d.m_Picture = EPicture::Antimatter;
            d.m_PictureWithTip = true;
            w.m_WinTip = TipKey(w, L"Tip_FullControlTime");
            w.m_MusicSelection = 5;
            w.m_ArenaScale = 3.7937255f;
            break;
        case 3:
            d.m_GoalKey = L"LevelGoal_BecomeHuge";
            w.m_GoalFlags = kGoalMajority;
            g_ArenaShape = kArenaCircle;
            w.m_MusicSelection = 4;
            w.m_SpawnSize = 220.0f;
            w.m_BlobCount = 9;
            w.m_RadiusExponent = 2.5f;
            w.m_BlobSpeed = 0.0f;
            w.m_StartZoom = 0.2f;
            w.m_ArenaScale = 2.0f;
            w.m_PlacementClearance = 1.0f;
            break;
        case 4:
            w.m_LastLevelOfZone = true;
            w.m_LevelSeed = 2;
            d.m_GoalKey = L"LevelGoal_BecomeHuge";
            w.m_GoalFlags = kGoalMajority;
            w.m_MusicSelection = 4;
            w.m_SpawnSize = 220.0f;
            w.m_BlobCount = 500;
            w.m_RadiusExponent = 2.5f;
            w.m_EjectFractionBase = 0.002f;
            w.m_BlobSpeed = 0.0f;
            w.m_StartZoom = 0.2f;
            w.m_ArenaScale = 1.5f;
            w.m_ZoomInLimit = 110.0f;
            w.m_StarDensity *= 0.5f;
            break;
        default:
            break;
        }
        break;

    case 4:
        d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
        w.m_MusicSelection = 6;
        w.m_ArenaScale = GrowingScale(8 + level);
        w.m_LastLevelOfZone = level == 3;
        break;

    case 5:
        d.m_GoalKey = L"LevelGoal_BecomeHuge";
        SetupImpasse(w);
        if (level == 1)
            d.m_TipKey = TipKey(w, L"Tip_SpeedUpTimeImpasse");
        w.m_LastLevelOfZone = level == 3;
        break;

    case 6:
        d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
        w.m_MusicSelection = 5;
        w.m_ArenaScale = GrowingScale(7 + level);
        w.m_LastLevelOfZone = level == 3;
        break;

    case 7:
        w.m_MusicSelection = 6;
        w.m_ArenaScale = GrowingScale(11 + level);
        if (level == 1)
            d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
        break;

    case 8:
        SetupImpasse(w);
        if (level == 1)
            d.m_GoalKey = L"LevelGoal_BecomeHuge";
        break;

    case 9:
        w.m_MusicSelection = 5;
        w.m_ArenaScale = GrowingScale(10 + level);
        if (level == 1)
            d.m_GoalKey = L"LevelGoal_BecomeTheBiggest";
        break;

    default:
        break;
    }
}
