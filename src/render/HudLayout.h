#pragma once
#include <vector>

#include "core/WideString.h"

class CDavodavuva;

// What the heads-up display shows, worked out from the world: the numbers behind its two
// gauges, the goal line and the texts at the end of a level.

// The time-warp gauge: a highlight band around c on a scale from 0 (slowest) to 1 (fastest),
// 0.5 being normal time, and the value v that places the gauge's window.
struct TimeWarpGauge {
    bool m_Show = false; // time runs at its normal speed: no gauge
    float m_Low = 0.5f, m_Centre = 0.5f, m_High = 0.5f;
    float m_Value = 0.5f;
};
TimeWarpGauge ComputeTimeWarpGauge(float dilation, float maxSlowdown, float maxDilation);

// The size-goal gauge's positions, fourth roots of shares of the total mass: the player now, a
// second ago, and the goal. All 0..1; nothing to show when there is no mass at all.
struct SizeGoalPositions {
    bool m_Show = false;
    float m_Player = 0.0f, m_Before = 0.0f, m_Goal = 0.0f;
};
SizeGoalPositions ComputeSizeGoal(float totalMass, float playerMass, float displayedMass, float targetMass);

// The opacity of the soundtrack's credit: shown for 16 seconds after a track starts and fading
// out over the next four, or as long as the HUD shows; never while the HUD is forced hidden (a
// card showing, the start-up), unless the HUD fade itself shows it.
float SoundtrackCreditAlpha(float hud, float playedSeconds, bool hudForcedHidden);

// The goal line: the level's goal (localised), with "[done / all]" when it counts objects.
CWideString GoalLineText(const CDavodavuva& world);

// One line of the HUD's messages: a text key of the language files, centred at x 0.5.
struct HudText {
    const wchar_t* m_Key; // not owned: a literal or a text of the world
    int m_Font;
    float m_Y;            // from the top, a fraction of the view
    float m_Color[4];
    float m_Highlight;    // the alpha of the font's highlighted characters
};
// The messages at the end of a level (won, lost, hopeless), in drawing order; `hud` is the HUD's
// fade. The game shows none while it is paused or shows a tutorial panel.
std::vector<HudText> EndOfLevelTexts(const CDavodavuva& world, float hud, bool drawHud, bool drawOrbit);
