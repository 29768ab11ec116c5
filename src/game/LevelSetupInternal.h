#pragma once
#include <cstdint>

#include "core/WideString.h"

class CDavodavuva;

// Shared by the level setup files: what a zone's rules decide besides the world's own fields,
// and the branch functions that decide it.

// What the introduction draws next to the goal (or the tip) line.
enum class EPicture { None, Antimatter, Repulsor, Attractor, Target, Creature };

struct LevelDesign {
    CWideString m_GoalKey;
    CWideString m_NameKey; // replaces the goal key as the level's title
    CWideString m_TipKey;  // a card of its own before the goal card
    EPicture m_Picture = EPicture::None;
    int32_t m_PictureBrain = 0;    // the creature type of a creature picture
    bool m_PictureWithTip = false; // drawn on the tip card instead of the goal card
    // Whether the player is in control while the closing card fades out.
    bool m_FinalInControl = true;
    bool m_AbsorbingWall = false;  // the circle of a circle arena dissolves what crosses it
    bool m_HalfWidth = false;      // the arena is half as wide
    bool m_AbsorbingRightWall = false;
};

// A level's tip key: the touch form ("...Touch") in touch mode.
CWideString TipKey(const CDavodavuva& world, const wchar_t* key);
// A tip that only makes sense with a mouse: none in touch mode.
CWideString MouseTipKey(const CDavodavuva& world, const wchar_t* key);

// The arena scale that grows slowly with n: 0.3 sqrt(n) + 3.
float GrowingScale(int32_t n);

// The zone rules, applied over the defaults. Zones 0-9, 10-17, 18-21 and 22.
void SetupAmbientZone(CDavodavuva& world, LevelDesign& design, int32_t menuWorldSeed);
void SetupForceZone(CDavodavuva& world, LevelDesign& design);
void SetupSmartZone(CDavodavuva& world, LevelDesign& design);
void SetupTestZone(CDavodavuva& world, LevelDesign& design);
