// The predictions a creature's decision rests on: coming collisions, prey its course already
// meets, intercept plans and their safety, and how far an escape kick keeps it from a threat.
// Every one of them assumes straight paths.

#include <algorithm>
#include <cmath>

#include "core/Math.h"
#include "sim/Blob.h"
#include "sim/BlobBrain.h"
#include "sim/BrainPlanSearch.h"
#include "sim/BrainReach.h"
#include "sim/SimGlobals.h"

namespace {

// Prey worth a thought: between a hundredth and 99 % of the creature's mass.
bool IsPreySize(float mass, float selfMass)
{
    const float ratio = mass / selfMass;
    return ratio >= 0.01f && ratio <= 0.99f;
}

} // namespace

void CBlobBrain::FindEarliestCollision(float& e, int32_t& index, const WallContact* contact)
{
    if (contact)
        EnterTrialState(*contact);
    const CBlob& self = Self();
    const float reach = m_Params->m_ReachFactor * self.m_Radius;
    ForEachCandidate(CollisionCandidates(e, contact != nullptr), [&](int32_t j) {
        const CBlob& b = m_Blobs[j];
        if (j == m_SelfIndex || !(self.m_Mass <= b.m_Mass))
            return true;
        float t;
        if (!self.TimeToContact(b, reach + b.m_Radius, t))
            return true;
        if (t >= 0.0f) {
            if (t <= e) {
                index = j;
                e = t;
            }
        } else if (contact && self.TimeOfClosestApproach(b) >= 0.0f) {
            // The image already overlaps the danger zone of a blob it is closing on.
            index = j;
            e = 0.0f;
            return false;
        }
        return true;
    });
    if (contact)
        LeaveTrialState();
}

void CBlobBrain::FindBestPrey(int32_t& index, float& score, float& rate, float limit) const
{
    const CBlob& self = Self();
    ForEachCandidate(PreyCandidates(score, limit), [&](int32_t j) {
        const CBlob& b = m_Blobs[j];
        if (j == m_SelfIndex || !IsPreySize(b.m_Mass, self.m_Mass) || !(b.m_Mass < self.m_Mass))
            return true;
        const float t = self.TimeOfClosestApproach(b);
        if (!(t >= 0.0f && t <= limit))
            return true;
        // At closest approach it must cover at least half of the prey's radius.
        if (self.SeparationAt(b, t) > 0.5f * b.m_Radius + self.m_Radius)
            return true;
        float s = b.m_Mass / t;
        if (b.m_HasBrain)
            s *= m_Params->m_CreatureBias;
        if (s > score) {
            score = s;
            index = j;
            rate = (b.m_Mass / self.m_Mass) / t;
        }
        return true;
    });
}

int CBlobBrain::InterceptTimes(int32_t j, float& t1, float& t2) const
{
    const CBlob& self = Self();
    const CBlob& b = m_Blobs[j];
    const float budget = m_Params->m_InterceptBudget;
    const float spent = std::min(budget * b.m_Mass, budget * (self.m_Mass - b.m_Mass));
    return InterceptTimesAt(j, self.m_EjectSpeed * g_RecoilFactor * spent / (self.m_Mass - spent), t1, t2);
}

int CBlobBrain::InterceptTimesAt(int32_t j, float speed, float& t1, float& t2) const
{
    const CBlob& self = Self();
    const CBlob& b = m_Blobs[j];
    const float px = b.m_X - self.m_X, py = b.m_Y - self.m_Y;
    const float vx = b.m_VX - self.m_VX, vy = b.m_VY - self.m_VY;
    // |dp + dv t| = speed t. When the kick's speed equals the relative speed the leading
    // coefficient vanishes and the solver answers the linear equation.
    return SolveQuadraticNonNegative(speed * speed - (vx * vx + vy * vy), -2.0f * (px * vx + py * vy),
                                     -(px * px + py * py), t1, t2);
}

float CBlobBrain::Utility(float gain, float cost, float t) const
{
    const float net = gain - cost;
    const float d = net / t;
    if (!(d > 0.0f))
        return d;
    const float greed = m_Params->m_GreedExponent;
    if (greed == 0.0f)
        return d;
    return d * std::pow(net / (gain + cost), greed);
}

float CBlobBrain::PlanObjective(int32_t j, float t) const
{
    const CBlob& self = Self();
    const CBlob& b = m_Blobs[j];
    const float w = self.ApproachRate(b, t);
    return Utility(b.m_Mass, self.m_Mass * w / (w + self.m_EjectSpeed * g_RecoilFactor), t);
}

float CBlobBrain::OptimiseInterceptTime(int32_t j, float a, float b) const
{
    // The objective is a pure function of t within a decision, so a point the next five keep
    // keeps its value instead of being evaluated again.
    float p[5] = {a, a + (b - a) / 4.0f, a + (b - a) / 2.0f, b - (b - a) / 4.0f, b};
    float f[5];
    bool known[5] = {};
    auto quarters = [&](float lo, float hi, float flo, float fhi) {
        p[0] = lo, p[1] = lo + (hi - lo) / 4.0f, p[2] = lo + (hi - lo) / 2.0f, p[3] = hi - (hi - lo) / 4.0f;
        p[4] = hi;
        f[0] = flo, f[4] = fhi;
        known[0] = known[4] = true;
    };
    for (int pass = 0; pass <= 20; ++pass) {
        for (int k = 0; k < 5; ++k) {
            if (!known[k])
                f[k] = PlanObjective(j, p[k]);
            known[k] = false;
        }
        const float fa = f[0], f1 = f[1], fm = f[2], f3 = f[3], fb = f[4];
        if (std::fabs(fm - f1) < 0.001f * std::max(f1, fm) && std::fabs(f3 - fm) < 0.001f * std::max(fm, f3))
            break;
        const float lo = p[0], q1 = p[1], m = p[2], q3 = p[3], hi = p[4];
        if (f1 < fa) {
            quarters(lo, q1, fa, f1);
        } else if (f1 > fm && fm > f3 && f3 > fb) {
            p[0] = lo, p[1] = (lo + q1) / 2.0f, p[2] = q1, p[3] = m, p[4] = q3;
            f[2] = f1, f[3] = fm, f[4] = f3;
            known[0] = known[2] = known[3] = known[4] = true;
        } else if (f3 < fb) {
            quarters(q3, hi, f3, fb);
        } else if (fa < f1 && f1 < fm && fm < f3) {
            p[0] = q1, p[1] = m, p[2] = q3, p[3] = (q3 + hi) / 2.0f, p[4] = hi;
            f[0] = f1, f[1] = fm, f[2] = f3;
            known[0] = known[1] = known[2] = known[4] = true;
        } else {
            p[0] = q1, p[1] = (q1 + m) / 2.0f, p[2] = m, p[3] = (m + q3) / 2.0f, p[4] = q3;
            f[0] = f1, f[4] = f3;
            known[0] = known[2] = known[4] = true;
        }
    }
    return p[2];
}

void CBlobBrain::InsertPlan(const BrainPlan& plan, int32_t order)
{
    // Best score first; of equal scores the later candidate first. The 50th place falls off.
    int pos = 0;
    while (pos < m_PlanCount &&
           (m_Plans[pos].m_Score > plan.m_Score || (m_Plans[pos].m_Score == plan.m_Score && m_PlanOrder[pos] > order)))
        ++pos;
    if (pos >= kMaxBrainPlans)
        return;
    const int last = std::min(m_PlanCount, kMaxBrainPlans - 1);
    for (int k = last; k > pos; --k) {
        m_Plans[k] = m_Plans[k - 1];
        m_PlanOrder[k] = m_PlanOrder[k - 1];
    }
    m_Plans[pos] = plan;
    m_PlanOrder[pos] = order;
    if (m_PlanCount < kMaxBrainPlans)
        ++m_PlanCount;
}

void CBlobBrain::BuildPlans(float wallTime, bool afterBounce)
{
    // Every plan of this state that scores 0.1 or more, best first, into the list.
    CPlanSearch search;
    search.Begin(*this, -INFINITY);
    search.AddView(nullptr, wallTime, afterBounce, m_PlanOrderBase);
    BrainPlan plan;
    int32_t order;
    while (search.Next(plan, order))
        InsertPlan(plan, order);
    m_PlanOrderBase += m_BlobCount;
}

bool CBlobBrain::PlanIsUnsafe(const BrainPlan& plan, bool afterBounce)
{
    CBlob& self = Self();
    const float vx = self.m_VX, vy = self.m_VY;
    self.m_VX += plan.m_DVX;
    self.m_VY += plan.m_DVY;
    bool trial = false;
    if (afterBounce) {
        WallContact contact;
        self.TimeToArenaWall(&contact);
        if (contact.m_Time >= kNever) {
            self.m_VX = vx;
            self.m_VY = vy;
            return false;
        }
        EnterTrialState(contact);
        trial = true;
    }
    const float lighter = (1.0f - plan.m_Fraction) * self.m_Mass;
    const float reach = m_Params->m_ReachFactor * self.m_Radius;
    const float horizon = plan.m_Time + m_Params->m_SafetyMargin;
    bool danger = false;
    ForEachCandidate(DangerCandidates(lighter, horizon), [&](int32_t j) {
        const CBlob& b = m_Blobs[j];
        if (j == m_SelfIndex || !(b.m_Mass >= lighter))
            return true;
        float t;
        if (!self.TimeToContact(b, reach + b.m_Radius, t))
            return true;
        danger = t >= 0.0f ? t < horizon : self.TimeOfClosestApproach(b) > 0.0f;
        return !danger;
    });
    if (trial)
        LeaveTrialState();
    // The kick is taken back exactly, so a decision never nudges the creature.
    self.m_VX = vx;
    self.m_VY = vy;
    return danger;
}

float CBlobBrain::EscapeDistance(int32_t j, float kx, float ky)
{
    CBlob& self = Self();
    const CBlob& b = m_Blobs[j];
    const float vx = self.m_VX, vy = self.m_VY;
    self.m_VX += kx;
    self.m_VY += ky;
    WallContact contact;
    self.TimeToArenaWall(&contact);
    const float otherWall = b.TimeToArenaWall();
    float d = self.ClosestApproachDistance(b, std::min(otherWall, contact.m_Time));
    if (contact.m_Time < kNever) {
        EnterTrialState(contact);
        d = std::min(d, self.ClosestApproachDistance(b, otherWall));
        LeaveTrialState();
    }
    self.m_VX = vx;
    self.m_VY = vy;
    return d;
}
