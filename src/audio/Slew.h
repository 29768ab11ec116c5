#pragma once
#include <algorithm>

// Moves value toward target by at most step (gains and pitches creep toward where they are
// sent, at a rate per call).
inline float StepToward(float value, float target, float step)
{
    if (value < target)
        return std::min(target, value + step);
    if (value > target)
        return std::max(target, value - step);
    return value;
}
