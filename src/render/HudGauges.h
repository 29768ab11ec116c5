#pragma once

// The numbers behind the two gauges of the heads-up display.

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
