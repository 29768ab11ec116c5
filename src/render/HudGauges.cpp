/*
 * Computes where the marks of the HUD's gauges go, as plain numbers without drawing.
 * ComputeTimeWarpGauge puts a band left of 0.5 for slowed time and right of it for faster time, by
 * the Share of the limit reached. ComputeSizeGoal puts three masses on one fourth-root scale of
 * the total, which spreads small ones apart.
 */
#include "render/HudGauges.h"

#include "core/Math.h"

#include <algorithm>
#include <cmath>

namespace {

// How far toward the limit: a limit at or below normal speed counts as reached.
float Share(float amount, float range)
{
    const float s = range > 0.0f ? amount / range : 1.0f;
    return IsFinite(s) ? std::clamp(s, 0.0f, 1.0f) : 1.0f;
}

float Root4Share(float mass, float total)
{
    // A share of 1/16 lands at 0.5; a negative or not-a-number share fails the test and gives 0.
    const float share = mass / total;
    return share > 0.0f ? std::pow(std::min(share, 1.0f), 0.25f) : 0.0f;
}

} // namespace

TimeWarpGauge ComputeTimeWarpGauge(float d, float maxSlowdown, float maxDilation)
{
    TimeWarpGauge gauge;
    if (!(d < 0.999f || d > 1.001f))
        return gauge; // normal time, or not a number
    gauge.m_Show = true;
    float lo = 0.5f, hi = 0.5f, s = 0.0f;
    if (d < 0.999f) {
        // With d = 0.5 and maxSlowdown 3, s = (2 - 1) / (3 - 1) = 0.5, so the centre is 0.3015 and
        // the value 0.25.
        s = d > 0.0f ? Share(1.0f / d - 1.0f, maxSlowdown - 1.0f) : 1.0f;
        gauge.m_Centre = 0.5f - 0.397f * s;
        lo = 0.103f;
        gauge.m_Value = (1.0f - s) / 2.0f;
    } else {
        s = Share(d - 1.0f, maxDilation - 1.0f);
        gauge.m_Centre = 0.5f + 0.397f * s;
        hi = 0.897f;
        gauge.m_Value = (1.0f + s) / 2.0f;
    }
    gauge.m_Low = std::clamp(gauge.m_Centre - 0.05f, lo, hi);
    gauge.m_High = std::clamp(gauge.m_Centre + 0.05f, lo, hi);
    return gauge;
}

SizeGoalPositions ComputeSizeGoal(float total, float player, float displayed, float target)
{
    SizeGoalPositions out;
    if (!(total > 0.0f) || !IsFinite(total))
        return out;
    out.m_Show = true;
    out.m_Player = Root4Share(player, total);
    out.m_Before = Root4Share(displayed, total);
    out.m_Goal = Root4Share(target, total);
    return out;
}
