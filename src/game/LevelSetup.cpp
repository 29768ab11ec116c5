/*
 * Prepares the world for a level before its blobs are made: defaults, then rules, then the arena,
 * walls, reference mass and introduction cards that follow from them. A LevelDesign carries the
 * choices that only the setup needs from the rules to the later steps. The cards are built into a
 * ScriptSequence that is handed over to the world. Much of the arena and ejection state is global,
 * so each setup overwrites that of the level before. CLevelDefinitions is the way in for the game
 * and supplies the seed for the menu's world.
 */
#include "game/LevelSetup.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/Clock.h"
#include "core/Log.h"
#include "game/LevelRules.h"
#include "game/ScriptSequence.h"
#include "progress/ZoneTable.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

namespace {

bool IsFirstAttempt(const CDavodavuva& w) { return w.m_Attempt <= 1; }

// Resets what an earlier level may have changed, on the world and in the globals. Several rules
// add to or multiply the value they find, so this has to run before ApplyLevelRules. A new setting
// that rules can change needs its default here, or it leaks into the next level.
void ApplyDefaults(CDavodavuva& w)
{
    g_ArenaShape = kArenaRectangle;
    w.m_MusicSelection = 1;
    // The level number as seed gives a level the same seed on every attempt unless a rule changes
    // it.
    w.m_LevelSeed = w.m_Level;
    w.m_BlobCount = -1; // the placement derives the count from the arena's area
    w.m_GoalFlags = kGoalBiggest;
    w.m_GoalObjectsAtStart = 0;

    w.m_LastLevelOfZone = false;
    w.m_ZonePairMilestone = false;
    w.m_ShowCongrats = false;
    w.m_ShowBonus = false;
    w.m_MirrorPlacement = false;
    w.m_PlayerTrail = false;
    w.m_SpawnerEnabled = false;
    w.m_AttractorAbsorbSound = false;
    w.m_AimedEjection = false;
    w.m_HideDeathTipWithOrbits = false;
    w.m_ZoomAllowed = true;
    w.m_TimeControlAllowed = true;
    w.m_HoldToFire = true;
    w.ClearGeometry();
    w.m_ArenaExtent = 0.0f;
    w.m_ExitCircle = Circle();

    // Negative means not chosen yet; MakePlayer then derives the zoom from the player's radius.
    w.m_StartZoom = -1.0f;
    w.m_ZoomInLimit = 80.0f;
    w.m_ArenaScale = 3.0f;
    w.m_StarDensity = 10.0f;
    w.m_SpawnSize = 50.0f;
    w.m_BlobSpeed = 40.0f;

    w.m_GravityConstant = 100.0f;
    w.m_GravityExponent = 2.0f;
    w.m_RadiusExponent = 2.0f;
    w.m_AttractorRadiusExponent = 2.0f;
    w.m_LevelTimeScale = 1.0f;
    w.m_MaxTimeDilation = 5.0f;
    w.m_MaxSlowdown = 3.5f;

    w.m_PlacementLookahead = 3.0f;
    w.m_PlacementClearance = 1.2f;
    w.m_SpawnAccumulator = 0.0f;

    w.m_EjectFractionBase = 0.005f;
    w.m_EjectFractionMax = 0.1f;
    w.m_EjectFractionRelaxTime = 0.5f;
    w.m_AutoFireIntervalMs = 200;
    g_EjectSpeedBase = 200.0f;
    g_EjectSpeedMassScale = 2000.0f;
    g_RecoilFactor = 5.0f;

    w.m_WinTip = CWideString();
    w.m_DeathTip = CWideString();
    // Drops the hint of the previous level; BuildIntroduction makes a new one only for designs
    // that ask for it.
    w.SetHintScript(nullptr);
    w.m_HintScriptTime = 120.0f;
    w.m_ZoneCode = GetZoneCode(w.m_Zone);
}

// Centres the arena on the origin. Scale 3 gives x from -1920 to 1920 and y from -1440 to 1440,
// with g_ArenaBottom as the larger y. m_HalfWidth halves only the x range, and it does so before
// the left edge and the area are derived. At that scale the star depth is 0.6 and the star size
// 420.
void PlaceArena(CDavodavuva& w, const LevelDesign& design)
{
    const float scale = w.m_ArenaScale;
    g_ArenaRight = 640.0f * scale;
    if (design.m_HalfWidth)
        g_ArenaRight *= 0.5f;
    g_ArenaLeft = -g_ArenaRight;
    g_ArenaBottom = 480.0f * scale;
    g_ArenaTop = -g_ArenaBottom;
    g_ArenaArea = (g_ArenaRight - g_ArenaLeft) * (g_ArenaBottom - g_ArenaTop);
    w.m_StarDepth = 0.2f * scale;
    w.m_StarSize = 700.0f * w.m_StarDepth;
}

// Needs the bounds from PlaceArena. The extent is the largest distance from the origin that the
// geometry reaches: a circle counts with its radius alone, a line with its farther end. An end at
// (1920, 1440) gives 2400.
void BuildWalls(CDavodavuva& w, const LevelDesign& design)
{
    w.BuildArenaWalls(design.m_AbsorbingWall);
    float extent = 0.0f;
    for (int g = 0; g < w.m_GeometryCount; ++g) {
        const ILevelGeom* geom = w.Geometry(g);
        if (!geom)
            continue;
        // The casts below are unchecked, so the kind has to be tested first. Other kinds add
        // nothing to the extent.
        if (geom->GetKind() == ILevelGeom::kKindCircle) {
            extent = std::max(extent, static_cast<const Circle*>(geom)->m_R);
        } else if (geom->GetKind() == ILevelGeom::kKindLine) {
            const auto* line = static_cast<const LineSegment*>(geom);
            extent = std::max(extent, std::sqrt(line->m_X1 * line->m_X1 + line->m_Y1 * line->m_Y1));
            extent = std::max(extent, std::sqrt(line->m_X2 * line->m_X2 + line->m_Y2 * line->m_Y2));
        }
    }
    w.m_ArenaExtent = extent;
    // Marks the first piece of geometry, so this depends on the order in which BuildArenaWalls
    // adds the walls.
    if (design.m_AbsorbingRightWall && w.m_GeometryCount > 0 && w.Geometry(0))
        w.Geometry(0)->m_Absorbs = true;
}

// ---- the introduction cards ----

const wchar_t* ContinueKey(const CDavodavuva& w) { return w.m_MultiTouch ? L"TouchToContinueE" : L"PressSpaceToContinueE"; }

ScriptLine* Line(const wchar_t* key, float y = 0.43f, int32_t style = 4, float typed = 0.0f)
{
    auto* line = new ScriptLine(key);
    line->m_Y = y;
    line->m_Style = style;
    line->m_Typed = typed;
    return line;
}

// For cards that play over the visible level. The cards before the closing one leave these values
// at their defaults.
void ShowWorld(ScriptElement& e)
{
    e.m_WorldAlphaStart = e.m_WorldAlphaHold = e.m_WorldAlphaEnd = 1.0f;
}

void RunWorld(ScriptElement& e)
{
    // Sets the current factor along with the three keys, so the card does not begin at another
    // speed.
    e.m_TimeFactor = e.m_TimeFactorStart = e.m_TimeFactorHold = e.m_TimeFactorEnd = 1.0f;
}

void ZoomKeys(ScriptElement& e, float z)
{
    e.m_CameraZoomStart = e.m_CameraZoomHold = e.m_CameraZoomEnd = z;
}

void InControl(ScriptElement& e)
{
    e.m_InControlFadeIn = e.m_InControlHold = e.m_InControlFadeOut = true;
}

// Makes a blob that belongs to the card and not to the world. EPicture::None would give a plain
// blob, so callers check for a picture first.
std::unique_ptr<CBlob> MakePicture(const CDavodavuva& w, const LevelDesign& design)
{
    auto blob = std::make_unique<CBlob>();
    switch (design.m_Picture) {
    case EPicture::Antimatter:
        blob->m_IsAntimatter = true;
        break;
    case EPicture::Repulsor:
        blob->m_IsRepulsor = true;
        break;
    case EPicture::Attractor:
        blob->m_IsAttractor = true;
        break;
    case EPicture::Target:
        blob->m_IsTarget = true;
        break;
    case EPicture::Creature:
        blob->m_HasBrain = true;
        blob->m_Brain = new CBlobBrain(design.m_PictureBrain);
        break;
    case EPicture::None:
        break;
    }
    // The card places and sizes it when it draws it.
    blob->SetRadius(w.m_SpawnSize, w.m_RadiusExponent);
    return blob;
}

// Adds the teaching cards of particular levels. BuildIntroduction calls it after adding the
// closing card, so they play once the world is shown and moving. At most one branch applies to a
// level.
void AddZoneCards(CDavodavuva& w, ScriptSequence& script)
{
    const bool first = IsFirstAttempt(w);
    const bool touch = w.m_MultiTouch;
    if (w.m_Zone == 1 && w.m_Level == 1) {
        // Only the opening card depends on the first attempt; a retry starts straight with the two
        // cards below.
        if (first) {
            auto* e = new ScriptElement;
            e->AddLine(Line(L"Tut_ThisIsYou", 0.78f));
            e->m_FadeOutTime = 5.0f;
            ShowWorld(*e);
            e->m_TimeFactor = e->m_TimeFactorHold = e->m_TimeFactorEnd = 1.0f;
            e->m_DrivesZoom = true;
            // Drives the camera from the start zoom to 0.1 during the fade-out. The next two cards
            // hold 0.1, so the view does not jump between them. Unless a rule chose it,
            // m_StartZoom is still -1 here; CGameView::ResetForLevel passes the actual zoom to
            // FillUnsetZoom.
            e->m_CameraZoomStart = e->m_CameraZoomHold = w.m_StartZoom;
            e->m_CameraZoomEnd = 0.1f;
            script.AddElement(e);
        }
        auto* more = new ScriptElement;
        more->AddLine(Line(L"Tut_PropelToCircle", 0.76f));
        more->AddLine(Line(touch ? L"DoubleTouchForMoreE" : L"PressSpaceForMoreE", 0.85f, 2));
        more->m_FadeInTime = 0.0f;
        ShowWorld(*more);
        RunWorld(*more);
        ZoomKeys(*more, 0.1f);
        more->m_WaitForKey = true;
        script.AddElement(more);

        auto* nav = new ScriptElement;
        nav->AddLine(Line(touch ? L"Tut_NavByTouch" : L"Tut_NavByAligningCursor", 0.76f));
        nav->m_FadeInTime = 0.0f;
        // A hold this long has no end in practice: the card stays up while the player learns to
        // move.
        nav->m_HoldTime = 9999.0f;
        ShowWorld(*nav);
        RunWorld(*nav);
        ZoomKeys(*nav, 0.1f);
        nav->m_InControlHold = nav->m_InControlFadeOut = true;
        script.AddElement(nav);
    } else if (w.m_Zone == 1 && w.m_Level == 2) {
        auto* e = new ScriptElement;
        e->AddLine(Line(touch ? L"Tut_TouchSmallerMotesTouch" : L"Tut_TouchSmallerMotes", 0.81f, 2));
        e->m_FadeInTime = 0.0f;
        e->m_HoldTime = 20.0f;
        ShowWorld(*e);
        RunWorld(*e);
        ZoomKeys(*e, 1.0f);
        e->m_InControlHold = e->m_InControlFadeOut = true;
        script.AddElement(e);
    } else if (w.m_Zone == 2 && w.m_Level == 1) {
        // Repeats until the player zooms out; the continue key does not dismiss it.
        auto* e = new ScriptElement;
        e->AddLine(Line(touch ? L"Tut_TryZoomingOutTouch" : L"Tut_TryZoomingOut", 0.4f));
        e->m_FadeInTime = 1.0f;
        e->m_HoldTime = 15.0f;
        ShowWorld(*e);
        RunWorld(*e);
        ZoomKeys(*e, 1.0f);
        InControl(*e);
        e->m_WaitForZoomOut = true;
        e->m_KeyAdvances = false;
        script.AddElement(e);
    } else if ((w.m_Zone == 10 || w.m_Zone == 11) && w.m_Level == 1 && first) {
        // The camera pulls back from the start zoom to show the whole orbit.
        auto* e = new ScriptElement;
        // With no fade-in and no hold, the whole card is its fade-out of 4 seconds, in which the
        // zoom runs from the start value to 1.0 in zone 10 or 1.5 in zone 11. The player's own
        // zooming is off meanwhile, since the card drives the zoom.
        e->m_FadeInTime = 0.0f;
        e->m_HoldTime = 0.0f;
        e->m_FadeOutTime = 4.0f;
        ShowWorld(*e);
        RunWorld(*e);
        e->m_InControlFadeOut = true;
        e->m_AllowZoom = false;
        e->m_DrivesZoom = true;
        e->m_CameraZoomStart = e->m_CameraZoomHold = w.m_StartZoom;
        e->m_CameraZoomEnd = w.m_Zone == 10 ? 1.0f : 1.5f;
        script.AddElement(e);
    }
}

// Builds the cards in playing order: quote or zone title, tip, goal, closing card, zone cards.
// Absent texts leave their card out, but the closing card is always there. The design and the
// world's tips must be final by now, because the keys are put into the lines here.
void BuildIntroduction(CDavodavuva& w, LevelDesign& design, bool milestone)
{
    auto script = std::make_unique<ScriptSequence>();
    const bool first = IsFirstAttempt(w);
    const bool hasPicture = design.m_Picture != EPicture::None;

    if (first && w.m_Level == 1) {
        if (w.m_Zone == 1) {
            auto* e = new ScriptElement;
            e->AddLine(Line(L"Tut_Quote1", 0.35f, 3));
            e->AddLine(Line(L"Tut_Quote2", 0.39f, 1));
            e->AddLine(Line(L"Tut_Quote3", 0.43f, 3));
            e->AddLine(Line(ContinueKey(w), 0.75f, 2));
            e->m_FadeInTime = 1.0f;
            e->m_WaitForKey = true;
            // A zone that GetZoneInfo does not know gets no title card.
            script->AddElement(e);
        } else if (const ZoneInfo* info = GetZoneInfo(w.m_Zone)) {
            auto* e = new ScriptElement;
            e->AddLine(Line(info->m_NameKey, 0.43f, 5, -1.0f));
            e->m_FadeInTime = 2.0f;
            e->m_HoldTime = 4.0f;
            e->m_FadeOutTime = 1.5f;
            script->AddElement(e);
        }
    }

    if (!design.m_TipKey.IsEmpty()) {
        auto* e = new ScriptElement;
        e->AddLine(Line(design.m_TipKey.CStr(), 0.43f, 4, first ? 0.0f : -1.0f));
        // The first attempt waits for the key, and so does a retry without a picture. A retry in a
        // design with a picture shows the tip for a hold of only 1 second, even if the picture
        // itself is on the goal card.
        const bool keyLine = first || !hasPicture;
        if (keyLine) {
            e->AddLine(Line(ContinueKey(w), hasPicture ? 0.65f : 0.6f));
            e->m_WaitForKey = true;
        } else {
            e->m_HoldTime = 1.0f;
        }
        if (hasPicture && design.m_PictureWithTip)
            e->m_Picture = MakePicture(w, design);
        script->AddElement(e);
    }

    if (!design.m_GoalKey.IsEmpty()) {
        auto* e = new ScriptElement;
        e->AddLine(Line(design.m_GoalKey.CStr()));
        // The picture appears on one card at most: with the tip if m_PictureWithTip is set,
        // otherwise with the goal.
        const bool picture = hasPicture && !design.m_PictureWithTip;
        if (picture)
            e->m_Picture = MakePicture(w, design);
        // A plain goal holds for 2 seconds on the first attempt, a milestone for 5, and any retry
        // for 1. On the first attempt a picture makes the card wait for the key instead.
        e->m_HoldTime = milestone ? 5.0f : 2.0f;
        if (!first) {
            e->m_HoldTime = 1.0f;
        } else if (picture) {
            e->AddLine(Line(ContinueKey(w), 0.65f));
            e->m_WaitForKey = true;
        }
        script->AddElement(e);
    }

    // The closing card: the world fades in and starts moving as it fades out.
    auto* closing = new ScriptElement;
    closing->m_FadeInTime = 0.0f;
    closing->m_HoldTime = 0.0f;
    closing->m_FadeOutTime = 1.0f;
    closing->m_WorldAlphaEnd = 1.0f;
    closing->m_TimeFactorEnd = 1.0f;
    closing->m_InControlFadeOut = design.m_FinalInControl;
    script->AddElement(closing);

    AddZoneCards(w, *script);
    w.SetTutorialScript(std::move(script));

    // The hint borrows the death tip, which ApplyLevelRules has already put in its touch or mouse
    // form.
    if (design.m_DeathTipHint) {
        // Played after two minutes without slow motion.
        auto hint = std::make_unique<ScriptSequence>();
        auto* e = new ScriptElement;
        e->AddLine(Line(w.m_DeathTip.CStr(), 0.4f));
        e->m_FadeInTime = 1.0f;
        e->m_HoldTime = 9999.0f;
        ShowWorld(*e);
        RunWorld(*e);
        ZoomKeys(*e, 1.0f);
        InControl(*e);
        hint->AddElement(e);
        w.SetHintScript(std::move(hint));
    }
}

// Endless levels that are milestones get a goal card of their own on the first try.
constexpr int32_t kMilestoneLevels[] = {2, 3, 4, 5, 6, 10, 11, 12, 13, 20};

// Each number listed above needs its own goal text, since SetupLevel builds the key from it: level
// 10 uses LevelGoal_Infinite10, while level 7 gets no such card.
bool IsMilestoneLevel(int32_t level)
{
    for (int32_t milestone : kMilestoneLevels)
        if (level == milestone)
            return true;
    return false;
}

} // namespace

// On a touch screen the key "Tip" becomes "TipTouch", so a key used this way needs a text under
// both names.
CWideString TipKey(const CDavodavuva& world, const wchar_t* key)
{
    CWideString text(key);
    if (world.m_MultiTouch)
        text.Append(L"Touch");
    return text;
}

// The result on a touch screen is an empty string, which clears an earlier tip in SetTip and makes
// BuildIntroduction leave out the tip card.
CWideString MouseTipKey(const CDavodavuva& world, const wchar_t* key)
{
    return world.m_MultiTouch ? CWideString() : CWideString(key);
}

// Grows ever more slowly: 0 gives 3.0, the default scale, and 25 gives 4.5. A negative n has no
// real root and would give NaN, so the sum of offset and level must not fall below 0.
float GrowingScale(int32_t n)
{
    return 0.3f * std::sqrt(static_cast<float>(n)) + 3.0f;
}

// The order matters: the rules change the defaults, the arena needs the final scale, the walls
// need the arena, and the cards need the finished texts.
void SetupLevel(CDavodavuva& w, int32_t menuWorldSeed)
{
    ApplyDefaults(w);
    LevelDesign design;
    ApplyLevelRules(w, design, menuWorldSeed);

    PlaceArena(w, design);

    bool milestone = false;
    // A goal from the rules takes precedence over the milestone text. This stands before the level
    // name is chosen, because the name falls back to the goal key.
    if (IsEndlessZone(w.m_Zone) && IsFirstAttempt(w) && design.m_GoalKey.IsEmpty() && IsMilestoneLevel(w.m_Level)) {
        design.m_GoalKey.Format(L"LevelGoal_Infinite%d", w.m_Level);
        milestone = true;
    }

    w.m_ScoreKey.Format(L"%ls-%d", w.m_ZoneCode.CStr(), w.m_Level);
    w.m_LevelName = design.m_NameKey.IsEmpty() ? design.m_GoalKey : design.m_NameKey;

    BuildWalls(w, design);

    // The player's first size is the level's reference: a blob of radius m_SpawnSize.
    CBlob& player = w.Blob(0);
    // This size serves only to measure the reference mass; MakePlayer sets the real one and reads
    // m_CollapseMassRef for rules given in reference masses.
    player.SetRadius(w.m_SpawnSize, w.m_RadiusExponent);
    w.m_CollapseMassRef = player.m_Mass;
    w.m_EjectFraction = w.m_EjectFractionBase;

    BuildIntroduction(w, design, milestone);
    w.m_EnteredFromPreviousZone = false;

    // Has to follow PlaceArena, which computes the star size afresh from the arena's scale.
    if (design.m_StarSizeScale)
        w.m_StarSize *= *design.m_StarSizeScale;
    // 0.5 in an arena of scale 3 puts the centre at x = 960. With m_HalfWidth it is 480, as
    // g_ArenaRight is already halved.
    if (design.m_ExitAt)
        w.m_ExitCircle = Circle(*design.m_ExitAt * g_ArenaRight, 0.0f, w.m_SpawnSize);
}

// ---- the hook ----

CLevelDefinitions::CLevelDefinitions()
{
    const MicroTime start = NowMicroseconds();
    // The start time is captured by value because the function is kept and called long after the
    // constructor has returned.
    m_MenuWorldSeed = [start]() {
        // Truncated to 32 bits: only its being different each time matters.
        return static_cast<int32_t>(static_cast<uint32_t>((NowMicroseconds() - start) / 1000));
    };
}

// Without a seed function the menu's world gets seed 0. The leading :: reaches the free function;
// the bare name would find this method instead.
void CLevelDefinitions::SetupLevel(CDavodavuva& world)
{
    ::SetupLevel(world, m_MenuWorldSeed ? m_MenuWorldSeed() : 0);
}

void CLevelDefinitions::GenerateBlob(CDavodavuva& world, int32_t i, int32_t attempt)
{
    ::GenerateBlob(world, i, attempt);
}

// The one instance is built at the first call, which is also when its seed clock starts, and later
// calls share it.
CLevelDefinitions& GetLevelDefinitions()
{
    static CLevelDefinitions s_Definitions;
    return s_Definitions;
}
