#pragma once
#include <cstdint>
#include <optional>

#include "core/WideString.h"

class CDavodavuva;

// Shared by the level setup files: what a zone's rules decide besides the world's own fields.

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
    // The exit circle's centre on the x axis, in halves of the arena's width; none without.
    std::optional<float> m_ExitAt;
    std::optional<float> m_StarSizeScale;
    // The death tip is also a hint card, played after two minutes without slow motion.
    bool m_DeathTipHint = false;
};

// A level's tip key: the touch form ("...Touch") in touch mode.
CWideString TipKey(const CDavodavuva& world, const wchar_t* key);
// A tip that only makes sense with a mouse: none in touch mode.
CWideString MouseTipKey(const CDavodavuva& world, const wchar_t* key);

// The arena scale that grows slowly with n: 0.3 sqrt(n) + 3.
float GrowingScale(int32_t n);
