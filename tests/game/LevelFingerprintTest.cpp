// Fingerprints of the levels as the game builds them: every setting, wall, text and card a
// level's rules decide and every blob it places, for each zone; and whole runs of the world
// step in the endless creature zone. The values are what the levels gave when they were
// recorded. A change to a level on purpose updates them (the failure message shows the new
// value); a change to how the levels are written never should.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/LevelSetup.h"
#include "game/ScriptSequence.h"
#include "progress/ZoneTable.h"
#include "sim/BlobBrain.h"
#include "sim/Fingerprint.h"
#include "sim/SimTestSupport.h"
#include "sim/VectorLanes.h"
#include "sim/World.h"

namespace {

using sim_test::CFingerprintRun;
using sim_test::CHash;

void PutText(CHash& hash, const CWideString& text)
{
    hash.Put(text.Length());
    hash.Bytes(text.CStr(), sizeof(wchar_t) * static_cast<size_t>(text.Length()));
}

void PutWalls(CHash& hash, const CDavodavuva& w)
{
    hash.Put(w.m_GeometryCount);
    for (int g = 0; g < w.m_GeometryCount; ++g) {
        const ILevelGeom* geom = w.Geometry(g);
        hash.Put(geom->GetKind());
        hash.Put(geom->m_Absorbs);
        if (geom->GetKind() == ILevelGeom::kKindCircle) {
            const auto& c = *static_cast<const Circle*>(geom);
            const float f[] = {c.m_CX, c.m_CY, c.m_R};
            hash.Put(f);
        } else {
            const auto& l = *static_cast<const LineSegment*>(geom);
            const float f[] = {l.m_X1, l.m_Y1, l.m_X2, l.m_Y2, l.m_UX, l.m_UY, l.m_SegmentLength};
            hash.Put(f);
            hash.Put(l.m_Mode);
            hash.Put(l.m_OneSided);
        }
    }
}

void PutCards(CHash& hash, const IWorldScript* script)
{
    const auto* cards = dynamic_cast<const ScriptSequence*>(script);
    hash.Put(cards != nullptr);
    if (!cards)
        return;
    hash.Put(cards->m_Elements.size());
    for (const auto& e : cards->m_Elements) {
        hash.Put(e->m_Lines.size());
        for (const auto& line : e->m_Lines) {
            PutText(hash, line->m_Text);
            const float f[] = {line->m_X, line->m_Y, line->m_Typed};
            hash.Put(f);
            hash.Put(line->m_Style);
        }
        const float f[] = {e->m_FadeInTime,     e->m_HoldTime,      e->m_FadeOutTime,     e->m_WorldAlphaStart,
                           e->m_WorldAlphaHold, e->m_WorldAlphaEnd, e->m_TimeFactor,      e->m_TimeFactorStart,
                           e->m_TimeFactorHold, e->m_TimeFactorEnd, e->m_CameraZoomStart, e->m_CameraZoomHold,
                           e->m_CameraZoomEnd};
        hash.Put(f);
        const bool b[] = {e->m_InControlFadeIn, e->m_InControlHold,  e->m_InControlFadeOut, e->m_WaitForKey,
                          e->m_KeyAdvances,     e->m_WaitForZoomOut, e->m_DrivesZoom,       e->m_AllowZoom};
        hash.Put(b);
        const CBlob* picture = e->m_Picture.get();
        hash.Put(picture != nullptr);
        if (picture) {
            const bool kinds[] = {picture->m_IsAntimatter, picture->m_IsRepulsor, picture->m_IsAttractor,
                                  picture->m_IsTarget, picture->m_HasBrain};
            hash.Put(kinds);
            hash.Put(picture->m_Radius);
            hash.Put(picture->m_Mass);
            hash.Put(picture->m_Brain ? picture->m_Brain->m_Type : -1);
        }
    }
}

// Everything the level's rules decide, then the blobs placed.
void PutLevel(CHash& hash, CDavodavuva& w)
{
    const int32_t ints[] = {w.m_MusicSelection,     w.m_LevelSeed,
                            w.m_BlobCount,          w.m_GoalFlags,
                            w.m_GoalObjectsAtStart, w.m_GoalObjectsLeft,
                            w.m_NextZone,           w.m_TrackedCount,
                            g_ArenaShape,           static_cast<int32_t>(w.m_AutoFireIntervalMs)};
    hash.Put(ints);
    const bool flags[] = {w.m_LastLevelOfZone, w.m_ZonePairMilestone,
                          w.m_ShowCongrats,    w.m_ShowBonus,
                          w.m_MirrorPlacement, w.m_PlayerTrail,
                          w.m_SpawnerEnabled,  w.m_AttractorAbsorbSound,
                          w.m_AimedEjection,   w.m_HideDeathTipWithOrbits,
                          w.m_ZoomAllowed,     w.m_TimeControlAllowed,
                          w.m_HoldToFire,      w.m_EnteredFromPreviousZone,
                          w.m_CountsForStats};
    hash.Put(flags);
    const float floats[] = {w.m_ArenaExtent,
                            w.m_StartZoom,
                            w.m_ZoomInLimit,
                            w.m_ArenaScale,
                            w.m_StarDensity,
                            w.m_StarDepth,
                            w.m_StarSize,
                            w.m_SpawnSize,
                            w.m_BlobSpeed,
                            w.m_GravityConstant,
                            w.m_GravityExponent,
                            w.m_RadiusExponent,
                            w.m_AttractorRadiusExponent,
                            w.m_LevelTimeScale,
                            w.m_MaxTimeDilation,
                            w.m_MaxSlowdown,
                            w.m_PlacementLookahead,
                            w.m_PlacementClearance,
                            w.m_SpawnAccumulator,
                            w.m_EjectFractionBase,
                            w.m_EjectFractionMax,
                            w.m_EjectFractionRelaxTime,
                            w.m_EjectFraction,
                            w.m_HintScriptTime,
                            w.m_CollapseMassRef,
                            w.m_PlayerStartMass,
                            w.m_TotalMass,
                            w.m_TotalMatterMass,
                            w.m_TotalAntimatterMass,
                            w.m_SimSpeed,
                            w.m_TargetTimeDilation,
                            w.m_ExitCircle.m_CX,
                            w.m_ExitCircle.m_CY,
                            w.m_ExitCircle.m_R,
                            g_EjectSpeedBase,
                            g_EjectSpeedMassScale,
                            g_RecoilFactor,
                            g_ArenaLeft,
                            g_ArenaRight,
                            g_ArenaTop,
                            g_ArenaBottom,
                            g_ArenaArea};
    hash.Put(floats);
    hash.Put(w.m_OrbitOrder);
    hash.Put(w.m_TrackedIds);
    for (const CWideString* text : {&w.m_WinTip, &w.m_DeathTip, &w.m_ZoneCode, &w.m_ScoreKey, &w.m_LevelName})
        PutText(hash, *text);
    PutWalls(hash, w);
    PutCards(hash, &w.TutorialScript());
    PutCards(hash, w.HintScript());
    hash.Text(sim_test::DumpBlobs(w));
    for (int i = 0; i < w.m_BlobCount; ++i)
        hash.Put(w.Blob(i).m_Brain ? w.Blob(i).m_Brain->m_Type : -1);
}

// The levels of a zone worth pinning: a few of an endless zone, the test levels up to the
// first that repeats, and every designed one with the one after it (which the game enters
// once the zone's last is won, and which zones 10 and 18 define).
std::vector<int> LevelsOf(int zone)
{
    std::vector<int> levels;
    if (zone == 22) {
        for (int level = 1; level <= 9; ++level)
            levels.push_back(level);
    } else if (kZoneTable[zone].m_LevelCount == kEndlessZone) {
        levels = {1, 2, 3, 5, 10, 13, 40};
    } else {
        for (int level = 1; level <= kZoneTable[zone].m_LevelCount + 1; ++level)
            levels.push_back(level);
    }
    return levels;
}

// Each level three times: the first attempt, a retry, and the first attempt on a touch screen.
uint64_t ZoneFingerprint(int zone)
{
    CHash hash;
    for (int level : LevelsOf(zone)) {
        for (bool touch : {false, true}) {
            ResetSimGlobals();
            auto world = std::make_unique<CDavodavuva>();
            CDavodavuva& w = *world;
            CLevelDefinitions definitions;
            definitions.m_MenuWorldSeed = [] { return 4242; };
            CManualClock clock(1000);
            w.SetLevelDefinitions(&definitions);
            w.SetClock(&clock);
            w.m_Zone = zone;
            w.m_MultiTouch = touch;
            w.StartLevel(level);
            w.RestartLevel(true);
            PutLevel(hash, w);
            if (!touch) {
                w.RestartLevel(false);
                PutLevel(hash, w);
            }
        }
    }
    ResetSimGlobals();
    return hash.Value();
}

TEST(LevelFingerprint, EveryZoneBuildsTheRecordedLevels)
{
    const uint64_t kExpected[kZoneCount] = {
        0x65b8a681e161d71eull, 0x25fff3ae13fb692dull, 0x340791defa3b5e9cull, 0x230b8be6ecea55b1ull,
        0xe9fa7c64e539d9a6ull, 0x73ebaf1bc4c5f6caull, 0x8433f9d39c7bbcb0ull, 0xe2a7131d9e2497b4ull,
        0x838da804d41bc32bull, 0x3ac1ebe9dbd2820aull, 0x101363589a0b39b3ull, 0x89d170a0fb0dc0e8ull,
        0x58e2f36393a2097dull, 0x596160f2441a7c75ull, 0xfd5338bf3dc48352ull, 0x767432d5aca191d2ull,
        0xfd267484af9b7c63ull, 0x791b48bfac21a7full,  0x379b8804e37f9a3cull, 0xbfab55fb2c511702ull,
        0x999258961bac2ab4ull, 0x3b5878751861c0feull, 0x28072896d4992914ull,
    };
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const uint64_t value = ZoneFingerprint(zone);
        EXPECT_EQ(value, kExpected[zone]) << "zone " << zone << ": 0x" << std::hex << value;
    }
}

// A level of the endless creature zone played for a few seconds, the player shooting now and
// then: brains, ejection, absorption and the outcome test in a level the game built.
uint64_t CreatureLevelRun(int level, int steps)
{
    CFingerprintRun run;
    CLevelDefinitions definitions;
    definitions.m_MenuWorldSeed = [] { return 4242; };
    run.UseLevels(definitions);
    CDavodavuva& w = run.W();
    w.m_Zone = 21;
    w.StartLevel(level);
    w.RestartLevel(true);
    w.m_SimSpeed = 1.0f; // as once the introduction has let the level run
    for (int k = 0; k < steps; ++k) {
        if (k % 30 == 0 && !w.m_PlayerDead) {
            const CBlob& p = w.Player();
            const float angle = 0.7f * static_cast<float>(k);
            w.PlayerFire(p.m_X + 300.0f * std::cos(angle), p.m_Y + 300.0f * std::sin(angle), false);
        }
        run.Step(k, 10);
    }
    return run.Value();
}

struct RunCase {
    const char* m_Name;
    int m_Level;
    int m_Steps;
    uint64_t m_Expected;
};

const RunCase kRuns[] = {
    {"zone 21 level 10", 10, 300, 0x321a4495c2a2588ull},
    {"zone 21 level 40", 40, 200, 0x5c190e25e9bf42d9ull},
};

// At every width of the vector lanes, so that a processor without the widest gives the same.
TEST(LevelFingerprint, CreatureLevelsStepToTheRecordedResults)
{
    struct CRestoreLanes {
        ~CRestoreLanes() { CapVectorLanes(EVectorLanes::Sixteen); }
    } restore;
    for (EVectorLanes lanes : {EVectorLanes::Sixteen, EVectorLanes::Eight, EVectorLanes::Four}) {
        CapVectorLanes(lanes);
        for (const RunCase& c : kRuns) {
            const uint64_t value = CreatureLevelRun(c.m_Level, c.m_Steps);
            EXPECT_EQ(value, c.m_Expected)
                << c.m_Name << " with " << static_cast<int>(lanes) << " lanes: 0x" << std::hex << value;
        }
    }
}

} // namespace
