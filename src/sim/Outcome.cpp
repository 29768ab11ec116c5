// The outcome test that ends every world step: won, hopeless, the exit countdown.

#include <cmath>

#include "sim/World.h"

namespace {

// A goal must hold for more than this many simulated seconds, so that a blob passing through a
// state for a step does not end the level.
constexpr float kGoalHoldTime = 0.03f;
// Seconds the player must stay inside the exit circle.
constexpr float kExitTime = 3.0f;

enum class EGoalReason { None, Biggest, Majority, Other };

} // namespace

void CDavodavuva::EvaluateOutcome(float dt, float h)
{
    if (m_Won)
        return;
    const WorldCensus& c = m_Census;
    const int32_t F = m_GoalFlags;
    const CBlob& player = m_Blobs[0];
    const float pm = player.m_Mass;

    m_PlayerIsBiggest = pm >= c.m_BiggestOtherMass;

    // Hopeless: the player can no longer grow past what it must beat.
    bool hopeless;
    if (m_PlayerIsBiggest || (F & kGoalExit))
        hopeless = false;
    else if (pm <= c.m_SmallestMass - c.m_AntimatterMass || pm < 0.2f * m_PlayerStartMass)
        hopeless = true;
    else if (c.m_NextBiggerMass >= 1e10f || (F & kGoalBiggestNoGravity))
        hopeless = false;
    else
        hopeless = pm + c.m_SmallerMassSum < c.m_NextBiggerMass - c.m_AntimatterMass;
    // Where special blobs are the goal, only one bigger than the player makes it hopeless.
    if (hopeless && (F & (kGoalTargets | kGoalSpecials)))
        hopeless = c.m_BiggestSpecialMass > pm;
    m_Hopeless = hopeless;
    m_HopelessTime = hopeless ? m_HopelessTime + dt : 0.0f;

    if (m_PlayerDead)
        return;

    EGoalReason reason = EGoalReason::None;
    if ((F & (kGoalBiggest | kGoalBiggestNoGravity)) && m_PlayerIsBiggest)
        reason = EGoalReason::Biggest;
    else if ((F & kGoalMajority) && pm > 0.5f * m_TotalMass)
        reason = EGoalReason::Majority;
    else if ((F & kGoalSpecials) && !c.m_GravityBodyExists && !c.m_RepulsorExists && !c.m_CreatureExists)
        reason = EGoalReason::Other;
    else if ((F & kGoalTargets) && !c.m_TargetExists)
        reason = EGoalReason::Other;
    else if ((F & kGoalLastBlob) && m_BlobCount == 1)
        reason = EGoalReason::Other;

    if (reason != EGoalReason::None) {
        m_WinTimer += h;
        if (m_WinTimer > kGoalHoldTime) {
            m_Finished = true;
            m_Won = true;
            if (reason == EGoalReason::Majority && (F & ~kGoalMajority))
                m_WonByMajority = true;
        }
        return;
    }

    if (F & kGoalExit) {
        const Circle& exit = m_ExitCircle;
        const float dx = player.m_X - exit.m_CX, dy = player.m_Y - exit.m_CY;
        if (std::sqrt(dx * dx + dy * dy) + player.m_Radius < exit.m_R) {
            if (m_WinTimer == 0.0f)
                RaiseEvent(kEventExitEntered, 0.2f, 0.7f);
            if (m_WinTimer <= kExitTime)
                m_WinTimer += h;
            if (m_WinTimer > kExitTime) {
                m_Finished = true;
                m_Won = true;
                RaiseEvent(kEventExitDone, 0.15f, m_WinTimer);
            } else if (m_CollisionParticles) {
                // Two marks run round the circle from the top and meet at the bottom as the
                // countdown ends.
                const float sweep = m_WinTimer / kExitTime * 180.0f;
                for (float sign : {1.0f, -1.0f}) {
                    const float a = (sign * sweep - 90.0f) * 6.28318f / 360.0f;
                    m_CollisionParticles->EmitMark(exit.m_CX + exit.m_R * std::cos(a),
                                                   exit.m_CY + exit.m_R * std::sin(a));
                }
            }
            return;
        }
    }
    m_WinTimer = 0.0f;
}
