/*
 * Turns the optional fields of zone and level records into settings on the world, the LevelDesign
 * and a few globals, and makes the player from the same records. ApplyLevelRules lays the zone's
 * record down first and the level's over it, each after its own bases, so the more specific value
 * wins. MakePlayer looks the records up again and merges their player rules in the same order. It
 * runs on values that must be ready by then: the arena bounds, m_SpawnSize, m_RadiusExponent and
 * m_CollapseMassRef.
 */
#include "game/LevelRules.h"

#include <algorithm>
#include <cmath>

#include "sim/World.h"

namespace {

// An empty value leaves the field as the earlier layer set it, so a later layer can replace a
// setting but not return it to unset.
template <class T>
void Set(T& field, const std::optional<T>& value)
{
    if (value)
        field = *value;
}

// Serves fields that are themselves optional. The form above cannot take them, because T would
// have to be both the optional and the type inside it.
template <class T>
void Set(std::optional<T>& field, const std::optional<T>& value)
{
    if (value)
        field = value;
}

bool IsFirstAttempt(const CDavodavuva& w) { return w.m_Attempt <= 1; }

// A null key keeps the tip of the earlier layer. On a touch screen a MouseOnly tip replaces that
// tip with an empty one, while a TouchOnly tip without touch leaves it standing.
void SetTip(CWideString& tip, const CDavodavuva& w, const TipText& text)
{
    if (!text.m_Key)
        return;
    switch (text.m_Form) {
    case ETipForm::Plain:
        tip = CWideString(text.m_Key);
        break;
    case ETipForm::TouchVariant:
        tip = TipKey(w, text.m_Key);
        break;
    case ETipForm::MouseOnly:
        tip = MouseTipKey(w, text.m_Key);
        break;
    case ETipForm::TouchOnly:
        if (w.m_MultiTouch)
            tip = CWideString(text.m_Key);
        break;
    }
}

void ApplyTexts(CDavodavuva& w, LevelDesign& d, const LevelRules& r)
{
    if (r.m_GoalKey)
        d.m_GoalKey = r.m_GoalKey;
    if (r.m_NameKey)
        d.m_NameKey = r.m_NameKey;
    SetTip(d.m_TipKey, w, r.m_TipKey);
    SetTip(w.m_WinTip, w, r.m_WinTip);
    SetTip(w.m_DeathTip, w, r.m_DeathTip);
    // The brain goes with the picture: a layer that names a picture also replaces the brain
    // number, with 0 if it gives none.
    if (r.m_Picture) {
        d.m_Picture = *r.m_Picture;
        d.m_PictureBrain = r.m_PictureBrain;
    }
    // Plain bool rules are joined with "or", here and below: once a layer turns one on, a later
    // layer cannot turn it off.
    d.m_PictureWithTip = d.m_PictureWithTip || r.m_PictureWithTip;
    Set(d.m_FinalInControl, r.m_FinalInControl);
    if (IsFirstAttempt(w)) {
        Set(w.m_StartZoom, r.m_FirstAttempt.m_StartZoom);
        Set(d.m_FinalInControl, r.m_FirstAttempt.m_FinalInControl);
    }
    d.m_DeathTipHint = d.m_DeathTipHint || r.m_DeathTipHint;
}

void ApplyArena(CDavodavuva& w, LevelDesign& d, const LevelRules& r)
{
    Set(g_ArenaShape, r.m_ArenaShape);
    Set(w.m_ArenaScale, r.m_ArenaScale);
    // Comes after m_ArenaScale and so wins over it in the same record. From 5 at level 4 gives
    // GrowingScale(9), which is 0.3 * 3 + 3 = 3.9.
    if (r.m_GrowingScaleFrom)
        w.m_ArenaScale = GrowingScale(*r.m_GrowingScaleFrom + w.m_Level);
    d.m_AbsorbingWall = d.m_AbsorbingWall || r.m_AbsorbingWall;
    d.m_HalfWidth = d.m_HalfWidth || r.m_HalfWidth;
    d.m_AbsorbingRightWall = d.m_AbsorbingRightWall || r.m_AbsorbingRightWall;
    Set(d.m_ExitAt, r.m_ExitAt);
    // Multiplies what is there, so layers add up: the default 10 with 0.5 from the zone and 0.5
    // from the level ends at 2.5.
    if (r.m_StarDensityScale)
        w.m_StarDensity *= *r.m_StarDensityScale;
    Set(d.m_StarSizeScale, r.m_StarSizeScale);
}

void ApplyBlobs(CDavodavuva& w, const LevelRules& r, int32_t menuWorldSeed)
{
    Set(w.m_LevelSeed, r.m_LevelSeed);
    // The offset is added to the seed as it stands, by default the level number: level 3 with an
    // offset of 100 gives 103. The menu world's seed comes last and replaces both.
    if (r.m_LevelSeedOffset)
        w.m_LevelSeed += *r.m_LevelSeedOffset;
    if (r.m_MenuWorldSeed)
        w.m_LevelSeed = menuWorldSeed;
    Set(w.m_BlobCount, r.m_BlobCount);
    Set(w.m_SpawnSize, r.m_SpawnSize);
    Set(w.m_BlobSpeed, r.m_BlobSpeed);
    Set(w.m_RadiusExponent, r.m_RadiusExponent);
    Set(w.m_PlacementLookahead, r.m_PlacementLookahead);
    Set(w.m_PlacementClearance, r.m_PlacementClearance);
    Set(w.m_MirrorPlacement, r.m_MirrorPlacement);
    Set(w.m_SpawnerEnabled, r.m_Spawner);
    Set(w.m_GravityConstant, r.m_GravityConstant);
    Set(w.m_GravityExponent, r.m_GravityExponent);
}

void ApplyControls(CDavodavuva& w, const LevelRules& r)
{
    Set(w.m_EjectFractionBase, r.m_EjectFractionBase);
    // These scale globals in place. ApplyDefaults has to set them back before every level, or the
    // factors would pile up from level to level.
    if (r.m_EjectSpeedScale)
        g_EjectSpeedBase *= *r.m_EjectSpeedScale;
    if (r.m_RecoilScale)
        g_RecoilFactor *= *r.m_RecoilScale;
    Set(w.m_AimedEjection, r.m_AimedEjection);
    Set(w.m_HoldToFire, r.m_HoldToFire);
    Set(w.m_ZoomAllowed, r.m_ZoomAllowed);
    Set(w.m_TimeControlAllowed, r.m_TimeControlAllowed);
    Set(w.m_StartZoom, r.m_StartZoom);
    Set(w.m_ZoomInLimit, r.m_ZoomInLimit);
    Set(w.m_MusicSelection, r.m_Music);
    Set(w.m_PlayerTrail, r.m_PlayerTrail);
    Set(w.m_AttractorAbsorbSound, r.m_AttractorAbsorbSound);
    Set(w.m_HideDeathTipWithOrbits, r.m_HideDeathTipWithOrbits);
}

// Goes down to the deepest base first, so a chain of bases must end and never lead back to itself.
// m_Extra runs last and sees the fields of its own record applied, but a zone's m_Extra still runs
// before the level's record.
void ApplyLayer(CDavodavuva& w, LevelDesign& d, const LevelRules& r, int32_t menuWorldSeed)
{
    if (r.m_Base)
        ApplyLayer(w, d, *r.m_Base, menuWorldSeed);
    ApplyTexts(w, d, r);
    Set(w.m_GoalFlags, r.m_GoalFlags);
    Set(w.m_GoalObjectsAtStart, r.m_GoalObjects);
    Set(w.m_LastLevelOfZone, r.m_LastLevelOfZone);
    ApplyArena(w, d, r);
    ApplyBlobs(w, r, menuWorldSeed);
    ApplyControls(w, r);
    if (r.m_Extra)
        r.m_Extra(w, d);
}

// The player rules of the level over those of the zone.
void MergePlayer(PlayerRules& into, const PlayerRules& over)
{
    // Size and reference masses merge separately. A size from the level does not remove reference
    // masses from the zone, and MakePlayer prefers the masses.
    Set(into.m_Size, over.m_Size);
    Set(into.m_ReferenceMasses, over.m_ReferenceMasses);
    Set(into.m_OffCentre, over.m_OffCentre);
    Set(into.m_X, over.m_X);
    Set(into.m_Y, over.m_Y);
    Set(into.m_VX, over.m_VX);
    into.m_FrozenAttractor = into.m_FrozenAttractor || over.m_FrozenAttractor;
    Set(into.m_StartZoomScale, over.m_StartZoomScale);
    if (over.m_Place)
        into.m_Place = over.m_Place;
}

void MergeWithBases(PlayerRules& into, const LevelRules& r)
{
    if (r.m_Base)
        MergeWithBases(into, *r.m_Base);
    MergePlayer(into, r.m_Player);
}

// Follows the layer order of ApplyLevelRules. An unknown zone gives empty rules, from which
// MakePlayer makes a player of the default size.
PlayerRules PlayerRulesOf(const CDavodavuva& w)
{
    PlayerRules rules;
    if (const ZoneRules* zone = FindZoneRules(w.m_Zone)) {
        MergeWithBases(rules, zone->m_AllLevels);
        if (const LevelRules* level = FindLevelRules(*zone, w.m_Level))
            MergeWithBases(rules, *level);
    }
    return rules;
}

float RadiusInSpawnSizes(const PlayerSize& size, int32_t level)
{
    // Without a shrink factor the level plays no part. Ladder(1, 0) at level 2 gives 0.83^2, about
    // 0.69 spawn sizes, or a radius of about 34 when m_SpawnSize is 50.
    if (!(size.m_Shrink > 0.0f))
        return size.m_Scale;
    const float L = static_cast<float>(level);
    return size.m_Scale * std::pow(size.m_Shrink, size.m_PerLevel * L + size.m_Steps);
}

} // namespace

const ZoneRules* FindZoneRules(int32_t zone)
{
    for (std::span<const ZoneRules> branch : {AmbientZoneRules(), ForceZoneRules(), SmartZoneRules()})
        for (const ZoneRules& rules : branch)
            if (rules.m_Zone == zone)
                return &rules;
    return nullptr;
}

// Levels count from 1 and records from 0. With five records, level 3 gives index 2, level 7 gives
// the fifth only if m_LastStandsForLater is set, and level 0 gives null.
const LevelRules* FindLevelRules(const ZoneRules& zone, int32_t level)
{
    const auto count = static_cast<int32_t>(zone.m_Levels.size());
    if (level >= 1 && level <= count)
        return &zone.m_Levels[static_cast<size_t>(level - 1)];
    if (level > count && count > 0 && zone.m_LastStandsForLater)
        return &zone.m_Levels.back();
    return nullptr;
}

void ApplyLevelRules(CDavodavuva& w, LevelDesign& d, int32_t menuWorldSeed)
{
    const ZoneRules* zone = FindZoneRules(w.m_Zone);
    if (!zone)
        return; // any other number keeps the defaults
    ApplyLayer(w, d, zone->m_AllLevels, menuWorldSeed);
    if (const LevelRules* level = FindLevelRules(*zone, w.m_Level))
        ApplyLayer(w, d, *level, menuWorldSeed);
}

void MakePlayer(CDavodavuva& w, CBlob& p)
{
    const PlayerRules rules = PlayerRulesOf(w);
    // The off-centre start is only a base: m_X and m_Y then override it one axis at a time. In an
    // arena of scale 3 it is (288, 216).
    if (rules.m_OffCentre.value_or(false)) {
        p.m_X = 0.15f * g_ArenaRight;
        p.m_Y = 0.15f * g_ArenaBottom;
    }
    if (rules.m_X)
        p.m_X = *rules.m_X * g_ArenaRight;
    if (rules.m_Y)
        p.m_Y = *rules.m_Y * g_ArenaBottom;
    if (rules.m_VX)
        p.m_VX = *rules.m_VX * g_ArenaRight;
    if (rules.m_FrozenAttractor)
        p.m_IsAttractor = p.m_IsFrozen = true;
    const float e = w.m_RadiusExponent;
    // -1 stands for no mass rule. A rule of zero or less also falls through to the size.
    const float mass = rules.m_ReferenceMasses ? *rules.m_ReferenceMasses * w.m_CollapseMassRef : -1.0f;
    if (mass > 0.0f)
        p.SetMass(mass, e);
    else
        p.SetRadius(RadiusInSpawnSizes(rules.m_Size.value_or(PlayerSize()), w.m_Level) * w.m_SpawnSize, e);
    if (rules.m_Place)
        rules.m_Place(p);

    // A negative zoom means that no rule chose one. A radius of 30 then gives 1.0, and a radius of
    // 10 would give 3 but is held at 1.5. The scale below applies to a chosen zoom too.
    if (w.m_StartZoom < 0.0f)
        w.m_StartZoom = std::min(30.0f / p.m_Radius, 1.5f);
    if (rules.m_StartZoomScale)
        w.m_StartZoom *= *rules.m_StartZoomScale;
}
