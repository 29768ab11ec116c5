/*
 * Decides when a creature ejects mass and in which direction, and where it looks. Prepare lends
 * the brain the world's array; Think then looks for threats, collisions and prey, and fills the
 * request with a hunt, an escape or nothing. To see past a wall bounce, the creature is placed for
 * a moment at its mirror image, so the ordinary predictions serve both paths. The chosen target is
 * marked in its m_ClaimedBy, which CheckClaim later verifies, and UpdateLook follows whatever
 * Think last settled on. The trial slot and the plan search are shared by all brains, so decisions
 * must not overlap.
 */
#include "sim/BlobBrain.h"

#include <cmath>

#include "core/Math.h"
#include "sim/Blob.h"
#include "sim/BrainPlanSearch.h"
#include "sim/BrainReach.h"
#include "sim/SimGlobals.h"

namespace {

// Biophobe, ovarium, nemocyte, ferax. Index 0 is unused: types count from 1.
constexpr BrainParams kBrainParams[5] = {
    {},
    // hunts  bias  escape  margin greed reach  think         budget safety peak   decay look
    {false, 0.1f, 0.04f, 2.0f, 0.0f, 2.0f, 0.03f, 0.1f, 0.3f, 1.0f, 1200.0f, 0.98f, 0.08f},
    {true, 0.8f, 0.02f, 4.0f, 1.5f, 3.0f, 0.3f, 0.6f, 0.1f, 1.0f, 300.0f, 0.95f, 0.3f},
    {true, 0.1f, 0.0125f, 3.0f, 0.0f, 3.0f, 0.05f, 0.15f, 0.2f, 0.75f, 500.0f, 0.97f, 0.14f},
    {true, 0.1f, 0.02f, 1.5f, 0.2f, 1.2f, 0.01f, 0.05f, 0.4f, 0.3f, 800.0f, 0.9f, 0.05f},
};

// The one trial-state slot: only one decision runs at a time and trial states never nest.
struct TrialSlot {
    float m_X, m_Y, m_VX, m_VY;
};
TrialSlot g_TrialSlot;

// The plans of the one decision that runs at a time.
CPlanSearch g_PlanSearch;

} // namespace

// Null for a type outside the table; Think, DecisionDue and UpdateLook then do nothing.
const BrainParams* BrainParamsFor(int32_t type)
{
    if (type < kBrainBiophobe || type > kBrainFerax)
        return nullptr;
    return &kBrainParams[type];
}

// The parameters are looked up once, so a later change of m_Type would not change them.
CBlobBrain::CBlobBrain(int32_t type) : m_Type(type), m_Plans(), m_Params(BrainParamsFor(type)) {}

CBlobBrain::~CBlobBrain() = default;

// m_TargetIndex is left alone because it counts only while m_HasPlan is true. The think time is
// kept as well.
void CBlobBrain::ResetState()
{
    m_HasEaten = false;
    m_ThreatFound = false;
    m_HasPlan = false;
    m_ThreatIndex = -1;
    m_CollisionIndex = -1;
    m_LookX = m_LookY = 0.0f;
}

// The pointers are borrowed, so this has to run again whenever the array, its count or the
// creature's slot changes. It also empties the plan list, which Think only appends to.
void CBlobBrain::Prepare(CBlob* blobs, int32_t blobCount, int32_t selfIndex, CBrainIndex* index)
{
    m_Blobs = blobs;
    m_BlobCount = blobCount;
    m_SelfIndex = selfIndex;
    m_Index = index;
    m_PlanCount = 0;
    m_PlanOrderBase = 0;
}

// Matches the time checks in Think: false while the time lies ahead, and also at 0, where Think
// only sets the first interval.
bool CBlobBrain::DecisionDue() const
{
    return m_Params && m_NextThinkTime != 0.0f && !(m_NextThinkTime > g_SimClock);
}

float CBlobBrain::ThinkInterval() const
{
    return RandomFloat(m_Params->m_ThinkIntervalMin, m_Params->m_ThinkIntervalMax);
}

// Changes the blob in the array itself, so everything that reads Self() sees the path after the
// bounce. Times found there still count from now. Each call needs its LeaveTrialState before the
// next one.
void CBlobBrain::EnterTrialState(const WallContact& contact)
{
    CBlob& self = Self();
    g_TrialSlot = {self.m_X, self.m_Y, self.m_VX, self.m_VY};
    self.m_X = contact.m_ImageX;
    self.m_Y = contact.m_ImageY;
    self.m_VX = contact.m_ImageVX;
    self.m_VY = contact.m_ImageVY;
}

// Only position and velocity come back; other changes made to the blob in between stay.
void CBlobBrain::LeaveTrialState()
{
    CBlob& self = Self();
    self.m_X = g_TrialSlot.m_X;
    self.m_Y = g_TrialSlot.m_Y;
    self.m_VX = g_TrialSlot.m_VX;
    self.m_VY = g_TrialSlot.m_VY;
}

// Clears a mark its hunter no longer backs. The hunter must exist, be another blob, have a brain
// that was prepared for that very slot, and still have a plan aimed at i. The slot check catches a
// brain that has moved since the mark was made.
void CBlobBrain::CheckClaim(CBlob* blobs, int32_t blobCount, int32_t i)
{
    CBlob& b = blobs[i];
    const int32_t c = b.m_ClaimedBy;
    if (c < 0)
        return;
    bool held = false;
    if (c < blobCount && c != i) {
        const CBlob& hunter = blobs[c];
        const CBlobBrain* brain = hunter.m_HasBrain ? hunter.m_Brain : nullptr;
        held = brain && brain->m_SelfIndex == c && brain->m_HasPlan && brain->m_TargetIndex == i;
    }
    if (!held)
        b.m_ClaimedBy = -1;
}

void CBlobBrain::Claim(int32_t target)
{
    if (target >= 0 && target < m_BlobCount && target != m_SelfIndex) {
        m_Blobs[target].m_ClaimedBy = m_SelfIndex;
        // Telling the index lets ReleaseClaims find the mark without a full scan.
        if (m_Index && m_Index->Built())
            m_Index->Marked(target);
    }
}

void CBlobBrain::ReleaseClaims()
{
    // Clears only this creature's marks; a blob since claimed by another hunter keeps that claim.
    auto release = [this](int32_t j) {
        if (j < m_BlobCount && m_Blobs[j].m_ClaimedBy == m_SelfIndex)
            m_Blobs[j].m_ClaimedBy = -1;
    };
    // The index knows every blob that may carry a mark.
    if (m_Index && m_Index->Built() && m_Index->Count() == m_BlobCount && m_Index->Blobs() == m_Blobs) {
        m_Index->ForEachMarked(release);
        return;
    }
    // Without an index built over this same array and count, marks could be missed, so every blob
    // is checked.
    for (int32_t j = 0; j < m_BlobCount; ++j)
        release(j);
}

// Picks the nearest blob at least as heavy as the creature. Reach is measured from the creature's
// centre to the other's edge: with radius 2 and factor 3 it is 6, so a blob of radius 5 at
// distance 10 has a gap of 5 and qualifies.
void CBlobBrain::ScanThreats()
{
    const CBlob& self = Self();
    const float reach = m_Params->m_ReachFactor * self.m_Radius;
    m_ThreatFound = false;
    m_ThreatIndex = -1;
    float best = kNever;
    ForEachCandidate(ThreatCandidates(), [&](int32_t j) {
        const CBlob& b = m_Blobs[j];
        if (j == m_SelfIndex || !(b.m_Mass >= self.m_Mass))
            return true;
        const float gap = self.SeparationAt(b, 0.0f) - b.m_Radius;
        // At equal gaps the later candidate wins.
        if (!(gap <= reach && gap <= best))
            return true;
        // Closing in, or still close a second from now.
        if (self.TimeOfClosestApproach(b) >= 0.0f || self.SeparationAt(b, 1.0f) - b.m_Radius <= reach) {
            m_ThreatFound = true;
            m_ThreatIndex = j;
            best = gap;
        }
        return true;
    });
}

void CBlobBrain::Think(EjectRequest& request, float h)
{
    if (!m_Params || !m_Blobs || m_SelfIndex < 0 || m_SelfIndex >= m_BlobCount)
        return;
    const BrainParams& p = *m_Params;
    // Decay is applied per call, before the time check, so excitement fades and the spin goes on
    // between decisions too.
    m_Excitement *= p.m_ExcitementDecay;
    m_SpinAngle += m_Excitement * h;
    if (m_NextThinkTime > g_SimClock)
        return;
    // A new creature waits one interval before its first decision.
    if (m_NextThinkTime == 0.0f) {
        m_NextThinkTime = g_SimClock + ThinkInterval();
        return;
    }
    // Old marks go before anything new is chosen, so a creature holds at most the claim made
    // below.
    ReleaseClaims();
    CBlob& self = Self();
    // Being eaten: flinch, and try again next step.
    if (self.m_EatenThisStep) {
        self.m_EatenThisStep = false;
        m_Excitement = p.m_ExcitementPeak;
        return;
    }
    m_NextThinkTime = g_SimClock + ThinkInterval();
    WallContact bounce;
    const float wallTime = self.TimeToArenaWall(&bounce);

    ScanThreats();
    if (m_ThreatFound)
        m_Excitement = p.m_ExcitementPeak;

    m_CollisionIndex = -1;
    float earliest = kNever;
    m_TargetIndex = -1;
    m_HasPlan = false;
    int32_t passive = -1;
    float passiveScore = 0.0f, passiveRate = 0.0f;
    // A threat skips these searches but not the hunt further down. passiveScore then stays 0, so a
    // safe plan needs to beat only that, and it takes precedence over escaping.
    if (!m_ThreatFound) {
        FindEarliestCollision(earliest, m_CollisionIndex, nullptr);
        if (bounce.m_Time < kNever)
            FindEarliestCollision(earliest, m_CollisionIndex, &bounce);
        if (earliest > 0.0f) {
            FindBestPrey(passive, passiveScore, passiveRate, earliest);
            // Prey beyond the wall matters only if the bounce comes before the first collision:
            // with a bounce at 2 and a collision at 1 the mirrored path is never reached.
            if (bounce.m_Time < earliest) {
                EnterTrialState(bounce);
                FindBestPrey(passive, passiveScore, passiveRate, earliest);
                LeaveTrialState();
            }
        }
    }

    // Having just eaten, the creature digests: no new hunt this decision. A hunt takes the
    // first safe plan of the list that beats the passive prey by the margin, so plans are
    // worked out best first and only as far as that.
    bool hunting = false;
    if (m_HasEaten) {
        m_HasEaten = false;
    } else if (p.m_AlwaysHunts || self.m_Radius < 0.4f * m_Blobs[0].m_Radius) {
        // Types that do not always hunt do so only while small beside blob 0: if its radius is 10,
        // a radius of 3 hunts and 5 does not.
        hunting = true;
        g_PlanSearch.Begin(*this, p.m_PlanMargin * passiveScore);
        g_PlanSearch.AddView(nullptr, wallTime, false, 0);
        if (bounce.m_Time < kNever) {
            EnterTrialState(bounce);
            // Measured from the image, this is the second wall of the real path, so it limits
            // plans made for after the bounce.
            const float imageWallTime = self.TimeToArenaWall();
            LeaveTrialState();
            g_PlanSearch.AddView(&bounce, imageWallTime, true, m_BlobCount);
        }
    }

    int32_t order = 0;
    while (hunting && m_PlanCount < kMaxBrainPlans && g_PlanSearch.Next(m_Plans[m_PlanCount], order)) {
        BrainPlan& plan = m_Plans[m_PlanCount];
        m_PlanOrder[m_PlanCount++] = order;
        // Such a plan was worked out in the mirrored frame, but the ejection happens now, before
        // the wall, so its change has to be turned back first. The safety checks below need the
        // real direction too.
        if (plan.m_AfterBounce) {
            float impact;
            ReflectVelocity(plan.m_DVX, plan.m_DVY, bounce.m_NormalX, bounce.m_NormalY, impact);
        }
        // A rejected plan keeps its slot and counts toward kMaxBrainPlans.
        if (PlanIsUnsafe(plan, false) || PlanIsUnsafe(plan, true))
            continue;
        m_HasPlan = true;
        m_TargetIndex = plan.m_Target;
        // Ejecting backwards pushes the creature along the change.
        request.m_Fraction = plan.m_Fraction;
        request.m_DirX = -plan.m_DVX;
        request.m_DirY = -plan.m_DVY;
        m_NextThinkTime = g_SimClock + ThinkInterval();
        Claim(m_TargetIndex);
        return;
    }

    // Reached only when no hunt was chosen. Without a threat, a near collision is still accepted
    // if the passive prey pays at a rate of 0.2 or more.
    if ((m_ThreatFound && m_ThreatIndex >= 0) || (earliest < p.m_SafetyMargin && passiveRate < 0.2f)) {
        Escape(request);
        return;
    }

    // The present course already meets the target: nothing to spend.
    if (passive >= 0) {
        m_HasPlan = true;
        m_TargetIndex = passive;
        Claim(passive);
    }
}

// Tries 50 random directions and keeps the one whose EscapeDistance is largest. The request always
// points against the kick, since the creature moves opposite to what it ejects.
void CBlobBrain::Escape(EjectRequest& request)
{
    const BrainParams& p = *m_Params;
    const float f = p.m_EscapeFraction;
    request.m_Fraction = f;
    m_NextThinkTime = g_SimClock + ThinkInterval();
    int32_t j = m_ThreatIndex;
    // Think raises the excitement only for threats, so an escape from a collision does it here.
    if (!m_ThreatFound) {
        j = m_CollisionIndex;
        m_Excitement = p.m_ExcitementPeak;
    }
    if (j < 0 || j >= m_BlobCount) {
        // With nothing to flee from, a zero fraction withdraws the ejection set above.
        request.m_Fraction = 0.0f;
        return;
    }
    const CBlob& self = Self();
    const CBlob& other = m_Blobs[j];
    // Momentum balance: ejecting the fraction f changes the speed of the remaining 1 - f by f / (1
    // - f) of the eject speed, about 0.042 for f = 0.04. f must stay below 1.
    const float kick = self.m_EjectSpeed * g_RecoilFactor * f / (1.0f - f);
    float best = 0.0f;
    for (int n = 0; n < 50; ++n) {
        const float angle = RandomFloat(0.0f, kSimTwoPi);
        const float kx = kick * std::cos(angle), ky = kick * std::sin(angle);
        const float d = EscapeDistance(j, kx, ky);
        if (d > best) {
            best = d;
            request.m_DirX = -kx;
            request.m_DirY = -ky;
        }
    }
    // Nowhere to run: fire roughly at the threat, so the recoil at least pushes straight away.
    if (best < self.m_Radius + other.m_Radius) {
        const float u = RandomFloat(0.8f, 1.2f);
        const float v = RandomFloat(0.8f, 1.2f);
        request.m_DirX = u * other.m_X - self.m_X;
        request.m_DirY = v * other.m_Y - self.m_Y;
    }
    // The kept direction has the length of the kick and the fallback that of a distance, so both
    // are brought to one scale.
    Normalize2D(request.m_DirX, request.m_DirY);
}

// Eases the look toward the plan's target, else the threat, else the coming collision. It works
// from the last decision, so it can run on steps where Think decides nothing.
void CBlobBrain::UpdateLook(float h)
{
    if (!m_Params)
        return;
    int32_t object = -1;
    if (m_HasPlan)
        object = m_TargetIndex;
    else if (m_ThreatIndex >= 0)
        object = m_ThreatIndex;
    else if (m_CollisionIndex >= 0)
        object = m_CollisionIndex;
    // An index from an earlier step may have outlived its blob.
    if (!m_Blobs || object >= m_BlobCount || m_SelfIndex < 0 || m_SelfIndex >= m_BlobCount)
        object = -1;
    const float half = m_Params->m_LookHalfLife;
    float ux = 0.0f, uy = 0.0f, k;
    if (object >= 0) {
        const CBlob& self = Self();
        ux = m_Blobs[object].m_X - self.m_X;
        uy = m_Blobs[object].m_Y - self.m_Y;
        Normalize2D(ux, uy);
        // Halves the remaining difference every half-life, so two half steps give the same result
        // as one full step.
        k = 1.0f - std::pow(0.5f, h / half);
    } else {
        // With nothing to watch, ux and uy stay 0 and the look drifts back to the middle three
        // times as slowly: after one half-life k is about 0.21 instead of 0.5.
        k = 1.0f - std::pow(0.5f, h / (3.0f * half));
    }
    m_LookX = (1.0f - k) * m_LookX + k * ux;
    m_LookY = (1.0f - k) * m_LookY + k * uy;
}
