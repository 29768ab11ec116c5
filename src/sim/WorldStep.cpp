// The world step: real and simulated time, forces, the census pass that meets the walls and
// moves every blob, splitting and sorting, contacts, the stream, the particles and the outcome.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/Math.h"
#include "sim/BlobBrain.h"
#include "sim/WallPass.h"
#include "sim/World.h"

void CDavodavuva::Step(float dt, bool inControl)
{
    AdvanceRealTime(dt, inControl);
    const float h = dt * m_LevelTimeScale * m_TimeDilation * m_SimSpeed;
    if (h > 0.0f)
        StepSimulation(dt, h, inControl);
    CheckListInDebugBuild();
}

void CDavodavuva::AdvanceRealTime(float dt, bool inControl)
{
    RelaxEjectFraction(dt);
    m_LevelTime += dt;
    m_Stats->AddTime(m_Zone, m_Level, EStatTime::TotalReal, dt);
    m_TutorialScript->Update(dt);
    UpdateMassHistory(dt);
    if (!m_Finished && inControl) {
        m_ActiveTime += dt * m_SimSpeed;
        m_Stats->AddTime(m_Zone, m_Level, EStatTime::ControlledReal, dt * m_SimSpeed);
    }
}

void CDavodavuva::StepSimulation(float dt, float h, bool inControl)
{
    AdvanceSimulatedClock(h, inControl);
    const float speed = EaseTimeDilation();
    RunHintScript(h);
    FadeEndOverlay(dt);

    const ForceReset reset = ApplyForces(dt, h);
    const float inverseStep = 1.0f / h;
    MoveAndSort(inverseStep, h, speed > 0.0f ? h / speed : h, reset);
    if (m_Zone == 0)
        return; // the menu world only drifts

    SweepLanes(inverseStep);
    if (m_SpawnerEnabled)
        RunSpawner(h);
    m_ParticleManager->Update(h, speed);

    FadeGrowthGlow();
    SmoothPlayerShrink();
    UpdateTargetMass();
    JudgeOutcome(dt, h);
}

void CDavodavuva::AdvanceSimulatedClock(float h, bool inControl)
{
    g_SimClock += h;
    m_Stats->AddTime(m_Zone, m_Level, EStatTime::TotalSimulated, h);
    if (!m_Finished && inControl)
        m_Stats->AddTime(m_Zone, m_Level, EStatTime::ControlledSimulated, h);
}

float CDavodavuva::EaseTimeDilation()
{
    m_TimeDilation += (m_TargetTimeDilation - m_TimeDilation) * 0.2f;
    if (m_TimeDilation < 0.5f)
        m_SlowedDown = true;
    if (m_TimeDilation > 2.0f)
        m_WarpedFast = true;
    return std::sqrt(m_TimeDilation);
}

void CDavodavuva::RunHintScript(float h)
{
    if (!m_HintScript)
        return;
    // Slow motion puts the hint off for two minutes.
    if (m_SlowedDown) {
        m_SlowedDown = false;
        m_HintScriptTime = m_LevelTime + 120.0f;
        m_HintScript->Restart();
    } else if (m_LevelTime > m_HintScriptTime) {
        m_HintScript->Update(h);
    }
}

void CDavodavuva::FadeEndOverlay(float dt)
{
    if (!m_Won)
        return;
    if (!m_Settings->DrawHUD()) {
        m_EndFadeDelay -= dt;
        if (m_EndFadeDelay <= 0.0f) {
            m_EndFadeDelay = 0.0f;
            m_EndFadeAlpha = std::clamp(m_EndFadeAlpha - 2.0f * dt, 0.0f, 1.0f);
        }
    } else {
        m_EndFadeDelay = 5.0f;
        m_EndFadeAlpha = 1.0f;
    }
}

CDavodavuva::ForceReset CDavodavuva::ApplyForces(float dt, float h)
{
    // Brains, claims and gravity bodies are rare: without any, their passes have nothing to do
    // (brains make no new ones, and ejected blobs have no kind that pulls). Then nothing reads
    // a force, a growth or an impact damping before the census pass meets the blob, and the
    // pass resets them on the way.
    ForceReset reset;
    reset.m_Damping = std::pow(0.98f, 60.0f * dt);
    const StepKinds kinds = CountKinds();
    if (!kinds.m_Minds && !kinds.m_Gravity) {
        reset.m_Pending = true;
        return reset;
    }
    ResetForces(reset.m_Damping);
    if (kinds.m_Minds)
        RunBrains(h);
    if (kinds.m_Gravity)
        ApplyGravity();
    return reset;
}

void CDavodavuva::MoveAndSort(float inverseStep, float h, float animStep, ForceReset reset)
{
    // The census pass moves each blob once it is done with it and fills the sweep's lanes in
    // list order, so the sort and the sweep need not look up every blob again; a blob removed
    // or added on the way has the lanes read afresh.
    CompactOrder();
    const MotionResult motion = CensusWallsAndMotion(inverseStep, h, animStep, reset);
    const int32_t count = m_BlobCount;
    if (motion.m_SplitTimers)
        RunSplitTimers(h);
    if (motion.m_Removed || m_BlobCount != count) {
        CompactOrder();
        GatherLanes();
    }
    SortLanes();
}

void CDavodavuva::FadeGrowthGlow()
{
    for (int i = 0; i < m_BlobCount; ++i) {
        CBlob& b = m_Blobs[i];
        b.m_GrowthPulse = b.m_GrowthPulse > 0.06f ? 0.06f : b.m_GrowthPulse * 0.98f;
        b.m_GrowthGlow = 0.1f * b.m_GrowthPulse + 0.9f * b.m_GrowthGlow;
    }
}

void CDavodavuva::SmoothPlayerShrink()
{
    if (m_PlayerShrink != 0.0f)
        m_PlayerShrinkSmoothed = (m_PlayerShrink + m_PlayerShrinkSmoothed) * 0.99f;
    else if (m_PlayerShrinkSmoothed > 0.0f)
        m_PlayerShrinkSmoothed = 0.0f;
}

void CDavodavuva::UpdateTargetMass()
{
    // The mass the player must pass: the biggest other blob, or half of all mass.
    if (m_GoalFlags & (kGoalBiggest | kGoalBiggestNoGravity))
        m_TargetMass = m_Census.m_BiggestOtherMass;
    else if (m_GoalFlags & kGoalMajority)
        m_TargetMass = 0.5f * m_TotalMass;
    else
        m_TargetMass = 0.0f;
}

void CDavodavuva::JudgeOutcome(float dt, float h)
{
    if (m_Won)
        return;
    EvaluateOutcome(dt, h);
    if (m_Won)
        m_Game->OnLevelWon(*this);
    m_Game->AfterOutcome(*this);
}

void CDavodavuva::UpdateMassHistory(float dt)
{
    float t = m_LevelTime + dt;
    if (t > m_MassHistoryTime + m_MassHistoryInterval) {
        m_MassHistoryTime = t;
        m_MassHistory[m_MassHistoryIndex] = m_Blobs[0].m_Mass;
        m_MassHistoryIndex = (m_MassHistoryIndex + 1) % 10;
    }
    float b = m_MassHistoryInterval > 0.0f ? (t - m_MassHistoryTime) / m_MassHistoryInterval : 0.0f;
    m_DisplayedPlayerMass =
        (1.0f - b) * m_MassHistory[m_MassHistoryIndex] + b * m_MassHistory[(m_MassHistoryIndex + 1) % 10];
}

namespace {

inline void ResetForce(CBlob& b, float damping)
{
    b.m_FX = b.m_FY = 0.0f;
    b.m_GrowthThisStep = 0.0f;
    b.m_ImpactDamping *= damping;
}

} // namespace

CDavodavuva::StepKinds CDavodavuva::CountKinds()
{
    m_Census = WorldCensus();
    m_PlayerShrink = 0.0f;
    // The kinds are gathered without a branch per blob: most dishes have none of them.
    int32_t targets = 0;
    bool minds = false, gravity = false;
    for (int i = 0; i < m_BlobCount; ++i) {
        const CBlob& b = m_Blobs[i];
        targets += b.m_IsTarget;
        minds |= b.m_HasBrain | (b.m_ClaimedBy >= 0);
        gravity |= b.m_IsAttractor | b.m_IsRepulsor | b.m_IsCarrier;
    }
    m_GoalObjectsLeft = targets;
    m_Census.m_TargetExists = targets > 0;
    StepKinds kinds;
    kinds.m_Minds = minds;
    kinds.m_Gravity = gravity;
    return kinds;
}

void CDavodavuva::ResetForces(float damping)
{
    for (int i = 0; i < m_BlobCount; ++i)
        ResetForce(m_Blobs[i], damping);
}

void CDavodavuva::RunBrains(float h)
{
    // The creatures' call point: each brain looks at the world and may ask to eject. On the
    // way, a prey mark whose creature is gone or hunts elsewhere is dropped. The index of the
    // blobs is built when the first decision of the step is due, and kept up with every
    // ejection.
    for (int i = 0; i < m_BlobCount; ++i) {
        CBlob& b = m_Blobs[i];
        if (b.m_ClaimedBy >= 0)
            CBlobBrain::CheckClaim(m_Blobs, m_BlobCount, i);
        if (!b.m_HasBrain)
            continue;
        ++m_GoalObjectsLeft;
        m_Census.m_CreatureExists = true;
        CBlobBrain* brain = b.m_Brain;
        if (!brain)
            continue;
        if (!m_BrainIndex.Built() && m_UseBrainIndex && m_BlobCount >= CBrainIndex::kMinBlobs && brain->DecisionDue())
            m_BrainIndex.Build(m_Blobs, m_BlobCount);
        EjectRequest request;
        brain->Prepare(m_Blobs, m_BlobCount, i, m_BrainIndex.Built() ? &m_BrainIndex : nullptr);
        request.m_Fraction = 0.0f;
        brain->Think(request, h);
        brain->UpdateLook(h);
        if (request.m_Fraction > 0.0f) {
            Eject(i, request.m_DirX, request.m_DirY, request.m_Fraction, false);
            m_BrainIndex.Sync(i, m_BlobCount);
        }
    }
    m_BrainIndex.Drop();
}

namespace {

// A blob of no kind, neither frozen nor antimatter, with no halved force due: the census
// counts it as plain matter and it moves by its own force alone.
inline bool IsPlainMatter(const CBlob& b)
{
    return !(b.m_IsAttractor | b.m_IsCarrier | b.m_IsRepulsor | b.m_IsSeed | b.m_HasBrain | b.m_IsTarget |
             b.m_IsFrozen | b.m_IsAntimatter | b.m_HalfForceOnce);
}

// The census of one blob other than the player, as it stands.
inline void CountBlob(WorldCensus& c, const CBlob& b, float playerMass, bool skipGravityBodies)
{
    const float m = b.m_Mass;
    const bool counted = !(skipGravityBodies && b.IsGravityBody());
    if (!b.m_IsAntimatter) {
        c.m_SmallestMass = std::min(c.m_SmallestMass, m);
        if (m < playerMass)
            c.m_SmallerMassSum += m;
        if (m > playerMass && counted)
            c.m_NextBiggerMass = std::min(c.m_NextBiggerMass, m);
    } else {
        c.m_AntimatterMass += m;
    }
    if (counted)
        c.m_BiggestOtherMass = std::max(c.m_BiggestOtherMass, m);
    if (b.m_IsAttractor || b.m_IsCarrier || b.m_IsRepulsor || b.m_HasBrain || b.m_IsTarget)
        c.m_BiggestSpecialMass = std::max(c.m_BiggestSpecialMass, m);
}

// CountBlob of plain matter: counted, not antimatter, of no special kind.
inline void CountPlain(WorldCensus& c, float m, float playerMass)
{
    c.m_SmallestMass = std::min(c.m_SmallestMass, m);
    if (m < playerMass)
        c.m_SmallerMassSum += m;
    if (m > playerMass)
        c.m_NextBiggerMass = std::min(c.m_NextBiggerMass, m);
    c.m_BiggestOtherMass = std::max(c.m_BiggestOtherMass, m);
}

// MayTouchWalls for arenas of at most four lines, the lines' lanes held for the whole pass.
struct FewLines {
#if defined(__SSE2__)
    __m128 m_X1, m_Y1, m_UX, m_UY;
#endif
    int m_Mask = 0; // the lanes that hold a line; 0 when the arena is not a few lines
};

inline FewLines PrepareFewLines(const WallPass& pass)
{
    FewLines few;
#if defined(__SSE2__)
    if (pass.m_Lines > 0 && pass.m_Lines <= 4) {
        few.m_X1 = _mm_load_ps(pass.m_X1);
        few.m_Y1 = _mm_load_ps(pass.m_Y1);
        few.m_UX = _mm_load_ps(pass.m_UX);
        few.m_UY = _mm_load_ps(pass.m_UY);
        few.m_Mask = pass.m_Lines == 4 ? 0xF : (1 << pass.m_Lines) - 1;
    }
#else
    (void)pass;
#endif
    return few;
}

inline __attribute__((always_inline)) bool MayTouchFewLines(const FewLines& few, const CBlob& b)
{
#if defined(__SSE2__)
    const __m128 x = _mm_set1_ps(b.m_X), y = _mm_set1_ps(b.m_Y), r = _mm_set1_ps(b.m_Radius);
    const __m128 h =
        _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(y, few.m_Y1), few.m_UX), _mm_mul_ps(_mm_sub_ps(x, few.m_X1), few.m_UY));
    return (_mm_movemask_ps(_mm_cmpnge_ps(h, r)) & few.m_Mask) != 0;
#else
    (void)few;
    (void)b;
    return true;
#endif
}

inline uint32_t BitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

} // namespace

CDavodavuva::MotionResult CDavodavuva::CensusWallsAndMotion(float inverseStep, float h, float animStep,
                                                            ForceReset reset)
{
    // One pass over the blobs for the census, the walls and the motion: every blob is counted
    // and meets the walls as the step found it, then moves. A blob's motion changes nothing the
    // walls or the census read of another blob but the player's place, which the wall sounds
    // take from before the player moved. Each listed blob's new x, y and r also go to the
    // sweep's lanes (the order is compact when the pass starts). The look's phases move on
    // too; the few that turn draw their random values after the pass, in index order, as if
    // the look had a pass of its own after the walls (whose sounds and sparks may draw too).
    // Nothing the pass calls reads the census, so it is kept here and stored at the end.
    WorldCensus c = m_Census;
    WallPass pass;
    PrepareWalls(pass);
    const FewLines few = PrepareFewLines(pass);
    const bool skipGravityBodies = (m_GoalFlags & (kGoalTargets | kGoalBiggestNoGravity)) != 0;
    MotionResult result;
    const int32_t countBefore = m_BlobCount;
    float total = 0.0f;
    int turns = 0;
    bool splitTimers = false;
    int i = 0;
    while (i < m_BlobCount) {
        CBlob& b = m_Blobs[i];
        // A blob that leaves the world here hands its slot to the last blob, which the pass
        // then meets in it: every blob that stays is reset once, before anything reads it.
        if (reset.m_Pending)
            ResetForce(b, reset.m_Damping);
        // Most blobs are plain matter clear of a few straight walls: the census, the walls and
        // the motion below come down to these lines for them.
        const float m = b.m_Mass;
        if (few.m_Mask && i > 0 && IsPlainMatter(b) && m > 0.0f && m < INFINITY && !MayTouchFewLines(few, b)) {
            CountPlain(c, m, m_Blobs[0].m_Mass);
            total += m;
            MovePlain(i, h);
            if (b.AdvanceAnimPhase(animStep))
                m_AnimTurns[turns++] = i;
            splitTimers |= b.m_SplitTimer > 0.0f;
            ++i;
            continue;
        }
        if (!(b.m_Mass > 0.0f) || !std::isfinite(b.m_Mass)) {
            if (DropMassless(i, nullptr))
                continue;
        }
        if (i > 0)
            CountBlob(c, b, m_Blobs[0].m_Mass, skipGravityBodies);

        bool lost = false;
        if (b.m_IsFrozen)
            b.m_VX = b.m_VY = 0.0f;
        else if (MayTouchWalls(pass, b))
            lost = CollideWalls(i, pass, inverseStep);
        if (lost && i > 0)
            continue; // slot i now holds the last blob, which is examined next
        if (!lost)
            total += b.m_Mass; // a killed player is not counted
        if (i == 0) {
            m_PlayerBeforeMotion[0] = b.m_X;
            m_PlayerBeforeMotion[1] = b.m_Y;
            m_PlayerMoved = true;
        }
        Move(i, h);
        if (b.AdvanceAnimPhase(animStep))
            m_AnimTurns[turns++] = i;
        splitTimers |= b.m_SplitTimer > 0.0f;
        ++i;
    }
    m_Census = c;
    m_PlayerMoved = false;
    for (int t = 0; t < turns; ++t)
        m_Blobs[m_AnimTurns[t]].TurnAnimNoise();
    m_TotalMass = total;
    result.m_SplitTimers = splitTimers;
    result.m_Removed = m_BlobCount != countBefore;
    return result;
}

namespace {

// The velocity takes the step's force over the mass; a blob known to feel no force takes the
// zero as it is, which is what the divisions would give.
inline __attribute__((always_inline)) void Accelerate(CBlob& b, float fx, float fy, bool noForce)
{
    if (noForce) {
        b.m_VX += fx;
        b.m_VY += fy;
    } else {
        b.m_VX += fx / b.m_Mass;
        b.m_VY += fy / b.m_Mass;
    }
}

} // namespace

inline __attribute__((always_inline)) void CDavodavuva::Move(int i, float h)
{
    CBlob& b = m_Blobs[i];
    const bool half = b.m_HalfForceOnce;
    if (half || !b.m_IsFrozen) {
        b.m_HalfForceOnce = false;
        const float fx = (half ? 0.5f * b.m_FX : b.m_FX) * h;
        const float fy = (half ? 0.5f * b.m_FY : b.m_FY) * h;
        // No force (the usual case without gravity): a zero over a positive mass is that zero
        // itself, so the two divisions can be skipped.
        Accelerate(b, fx, fy, fx == 0.0f && fy == 0.0f && b.m_Mass > 0.0f);
    }
    MoveListed(i, h);
}

inline __attribute__((always_inline)) void CDavodavuva::MovePlain(int i, float h)
{
    // Move for a blob neither frozen nor halved, of positive mass. Any force whose product
    // with h is zero adds that zero divided or not, so only a force of +0 exactly, the usual
    // one, needs the test that skips the divisions.
    CBlob& b = m_Blobs[i];
    const float fx = b.m_FX * h;
    const float fy = b.m_FY * h;
    Accelerate(b, fx, fy, (BitsOf(b.m_FX) | BitsOf(b.m_FY)) == 0);
    MoveListed(i, h);
}

inline __attribute__((always_inline)) void CDavodavuva::MoveListed(int i, float h)
{
    CBlob& b = m_Blobs[i];
    b.m_X += b.m_VX * h;
    b.m_Y += b.m_VY * h;
    const int p = m_List.m_Pos[i];
    if (static_cast<uint32_t>(p) < static_cast<uint32_t>(m_List.m_Count) && m_List.m_Order[p] == i) {
        m_List.m_X[p] = b.m_X;
        m_List.m_Y[p] = b.m_Y;
        m_List.m_R[p] = b.m_Radius;
    }
}

void CDavodavuva::RunSplitTimers(float h)
{
    for (int i = 0; i < m_BlobCount; ++i) {
        if (m_Blobs[i].TickSplitTimer(h)) {
            Split(i);
            m_Blobs[i].m_SplitTimer = 0.0f;
        }
    }
}

void CDavodavuva::RunSpawner(float h)
{
    m_SpawnAccumulator += h;
    // A spawn size of 0 would make blobs of radius 0 and infinite speed.
    if (!(m_SpawnSize > 0.0f))
        return;
    while (m_SpawnAccumulator > 0.0f && m_BlobCount < kMaxBlobs) {
        float r = RandomPowerLaw(0.01f * m_SpawnSize, 0.5f * m_SpawnSize, -2.0f);
        CBlob& b = *AddBlob();
        b.SetRadius(r, m_RadiusExponent);
        b.m_X = g_ArenaLeft + r;
        b.m_Y = RandomFloat(g_ArenaTop + r, g_ArenaBottom - r);
        float vx = 1500.0f / r, vy = 0.0f;
        RotateDegrees(RandomFloat(-45.0f, 45.0f), vx, vy);
        b.m_VX = vx;
        b.m_VY = vy;
        InsertSorted(b);
        m_SpawnAccumulator -= 0.005f;
    }
}
