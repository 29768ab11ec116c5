#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "game/LevelSetupInternal.h"

class CBlob;
class CDavodavuva;

// The record a level is written in. Every field is optional: a level states what differs from
// the defaults (or from the rules of all its zone's levels, which come first), and leaves the
// rest alone. What no field can say is code, in m_Extra.

// How a tip shows on a touch screen.
enum class ETipForm {
    Plain,        // as it is
    TouchVariant, // its "...Touch" form
    MouseOnly,    // not at all
    TouchOnly,    // only there
};

struct TipText {
    const wchar_t* m_Key = nullptr;
    ETipForm m_Form = ETipForm::Plain;
};
constexpr TipText Tip(const wchar_t* key) { return {key, ETipForm::TouchVariant}; }
constexpr TipText MouseTip(const wchar_t* key) { return {key, ETipForm::MouseOnly}; }
constexpr TipText TouchOnlyTip(const wchar_t* key) { return {key, ETipForm::TouchOnly}; }
constexpr TipText PlainTip(const wchar_t* key) { return {key, ETipForm::Plain}; }

// The player's radius in spawn sizes: m_Scale, times m_Shrink^(m_PerLevel * level + m_Steps)
// when m_Shrink is set (a ladder of sizes that falls with the level).
struct PlayerSize {
    float m_Scale = 0.6f;
    float m_Shrink = 0.0f;
    float m_PerLevel = 0.0f;
    float m_Steps = 0.0f;
};
constexpr PlayerSize Size(float scale) { return {scale}; }
// Each step down a zone's ladder of player sizes.
constexpr float kSizeStep = 0.83f;
// kSizeStep^(perLevel * level + steps) spawn sizes.
constexpr PlayerSize Ladder(float perLevel, float steps) { return {1.0f, kSizeStep, perLevel, steps}; }

// Where the player starts and how big.
struct PlayerRules {
    std::optional<PlayerSize> m_Size;
    // A mass of so many reference masses (a blob of radius m_SpawnSize) instead of a size.
    std::optional<float> m_ReferenceMasses;
    // Off the centre on its orbit, at 0.15 of the arena's half width and half height; or, when
    // m_X or m_Y is set, that far in those units. The start velocity in the half width's unit
    // per second.
    std::optional<bool> m_OffCentre;
    std::optional<float> m_X, m_Y;
    std::optional<float> m_VX;
    bool m_FrozenAttractor = false;
    // The start zoom the player's size gives, scaled.
    std::optional<float> m_StartZoomScale;
    // Code for a start the fields cannot say, once the player has its size.
    void (*m_Place)(CBlob& player) = nullptr;
};

// Only on the first attempt at a level.
struct FirstAttemptRules {
    std::optional<float> m_StartZoom;
    std::optional<bool> m_FinalInControl;
};

struct LevelRules {
    // Applied before this record.
    const LevelRules* m_Base = nullptr;

    // The texts and the introduction.
    const wchar_t* m_GoalKey = nullptr;
    const wchar_t* m_NameKey = nullptr;
    TipText m_TipKey;
    TipText m_WinTip;
    TipText m_DeathTip;
    std::optional<EPicture> m_Picture;
    int32_t m_PictureBrain = 0;
    bool m_PictureWithTip = false;
    std::optional<bool> m_FinalInControl;
    FirstAttemptRules m_FirstAttempt;
    // The death tip is also the hint card played after two minutes without slow motion.
    bool m_DeathTipHint = false;

    // The goal.
    std::optional<int32_t> m_GoalFlags;
    std::optional<int32_t> m_GoalObjects;
    std::optional<bool> m_LastLevelOfZone;

    // The arena.
    std::optional<int32_t> m_ArenaShape;
    std::optional<float> m_ArenaScale;
    // The arena scale GrowingScale(m_GrowingScaleFrom + level).
    std::optional<int32_t> m_GrowingScaleFrom;
    bool m_AbsorbingWall = false;
    bool m_HalfWidth = false;
    bool m_AbsorbingRightWall = false;
    // The exit circle: on the x axis, this far from the centre in halves of the arena's width.
    std::optional<float> m_ExitAt;
    std::optional<float> m_StarDensityScale;
    std::optional<float> m_StarSizeScale;

    // The blobs and their placement.
    std::optional<int32_t> m_LevelSeed;
    std::optional<int32_t> m_LevelSeedOffset; // added to the seed
    bool m_MenuWorldSeed = false;             // the seed differs at every visit
    std::optional<int32_t> m_BlobCount;
    std::optional<float> m_SpawnSize;
    std::optional<float> m_BlobSpeed;
    std::optional<float> m_RadiusExponent;
    std::optional<float> m_PlacementLookahead;
    std::optional<float> m_PlacementClearance;
    std::optional<bool> m_MirrorPlacement;
    std::optional<bool> m_Spawner;

    // Forces.
    std::optional<float> m_GravityConstant;
    std::optional<float> m_GravityExponent;

    // The player's means.
    std::optional<float> m_EjectFractionBase;
    std::optional<float> m_EjectSpeedScale;
    std::optional<float> m_RecoilScale;
    std::optional<bool> m_AimedEjection;
    std::optional<bool> m_HoldToFire;
    std::optional<bool> m_ZoomAllowed;
    std::optional<bool> m_TimeControlAllowed;
    std::optional<float> m_StartZoom;
    std::optional<float> m_ZoomInLimit;

    // The look and sound.
    std::optional<int32_t> m_Music;
    std::optional<bool> m_PlayerTrail;
    std::optional<bool> m_AttractorAbsorbSound;
    std::optional<bool> m_HideDeathTipWithOrbits;

    PlayerRules m_Player;

    // Code for what the fields cannot say (values that grow with the level, drawn orders).
    void (*m_Extra)(CDavodavuva& world, LevelDesign& design) = nullptr;
};

// A zone's rules: those of all its levels, then one record per designed level from level 1.
// Levels past the designed ones have only the zone's rules, unless the last designed one
// stands for every level after it.
struct ZoneRules {
    int32_t m_Zone;
    LevelRules m_AllLevels;
    std::span<const LevelRules> m_Levels;
    bool m_LastStandsForLater = false;
};

// The zones of each branch file, and the one look-up over them.
std::span<const ZoneRules> AmbientZoneRules();
std::span<const ZoneRules> ForceZoneRules();
std::span<const ZoneRules> SmartZoneRules();
const ZoneRules* FindZoneRules(int32_t zone);
// The record of one designed level of the zone, or null.
const LevelRules* FindLevelRules(const ZoneRules& zone, int32_t level);

// The zone's rules and then the level's, over the defaults.
void ApplyLevelRules(CDavodavuva& world, LevelDesign& design, int32_t menuWorldSeed);
// The player of the world's zone and level, made by its rules (blob 0, freshly Reset).
void MakePlayer(CDavodavuva& world, CBlob& player);
