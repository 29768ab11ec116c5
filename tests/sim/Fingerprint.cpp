/*
 * Folds a run of the simulated world into one running hash, so two runs can be compared by a
 * single number. The sinks feed it as the world emits events, sparks and puffs during a step, and
 * the step function then adds the bookkeeping left afterwards. Since the hash is order-dependent
 * and takes raw bytes, a reordered burst or a float differing in its last bit changes the result;
 * even 0.0 and -0.0 differ.
 */
#include "Fingerprint.h"

#include "SimTestSupport.h"
#include "sim/BlobBrain.h"

namespace sim_test {

void CHashingSparks::EmitChord(const SparkChord& c)
{
    // Fields are copied out one by one because hashing the struct whole would also take in any
    // padding bytes.
    const float f[] = {c.m_CX, c.m_CY,         c.m_UX,      c.m_UY,        c.m_VX,
                       c.m_VY, c.m_HalfLength, c.m_Spacing, c.m_Intensity, c.m_StepsPerSecond};
    m_Hash.Put(f);
    m_Hash.Put(c.m_Doubled);
}

void CHashingSparks::EmitMark(float x, float y)
{
    m_Hash.Put(x);
    m_Hash.Put(y);
}

void CHashingPuffs::EmitPuff(const EjectPuff& p)
{
    const float f[] = {p.m_X, p.m_Y, p.m_ApexVX, p.m_ApexVY, p.m_AxisX, p.m_AxisY, p.m_ConeRadius, p.m_Size};
    m_Hash.Put(f);
}

void HashBrains(CHash& hash, const CDavodavuva& w, bool plans)
{
    for (int i = 0; i < w.m_BlobCount; ++i) {
        const CBlob& b = w.Blob(i);
        if (!b.m_HasBrain || !b.m_Brain)
            continue;
        const CBlobBrain& brain = *b.m_Brain;
        // The index goes in too, so the same brain state on another blob hashes differently.
        const int32_t n[] = {i, brain.m_ThreatFound, brain.m_HasPlan, brain.m_HasEaten, brain.m_ThreatIndex,
                             brain.m_CollisionIndex, brain.m_TargetIndex};
        const float f[] = {brain.m_NextThinkTime, brain.m_SpinAngle, brain.m_Excitement, brain.m_LookX,
                           brain.m_LookY};
        hash.Put(n);
        hash.Put(f);
        if (!plans)
            continue;
        // With the count first, an empty plan list still leaves its mark.
        hash.Put(brain.m_PlanCount);
        for (int k = 0; k < brain.m_PlanCount; ++k) {
            const BrainPlan& plan = brain.m_Plans[k];
            const float values[] = {plan.m_Time, plan.m_DVX, plan.m_DVY, plan.m_Fraction, plan.m_Score};
            hash.Put(plan.m_Target);
            hash.Put(values);
            hash.Put(plan.m_AfterBounce);
        }
    }
}

CFingerprintRun::CFingerprintRun() : m_Sparks(m_Hash), m_Puffs(m_Hash), m_Stats(m_Hash), m_Particles(m_Sparks, m_Puffs)
{
    ResetSimGlobals();
    // Built here, not in the initializer list, so that its construction sees the reset globals.
    m_World = std::make_unique<CDavodavuva>();
    CDavodavuva& w = *m_World;
    w.SetClock(&m_Clock);
    w.SetStats(&m_Stats);
    w.m_EventCallback = [this](int e, float a, float b) {
        m_Hash.Put(e);
        m_Hash.Put(a);
        m_Hash.Put(b);
    };
    w.m_CollisionParticles = &m_Sparks;
    w.m_EjectParticles = &m_Puffs;
}

CFingerprintRun::~CFingerprintRun()
{
    // As the first member, the world would otherwise be destroyed last, after the clock, hash and
    // sinks it points to.
    m_World.reset();
    ResetSimGlobals();
}

void CFingerprintRun::UseLevels(ILevelDefinitions& definitions)
{
    W().SetLevelDefinitions(&definitions);
    // This factory hands out the same two sinks the constructor installed, so level bursts reach
    // the same hash.
    W().SetParticles(&m_Particles);
}

void CFingerprintRun::Step(int k, int dumpEvery)
{
    CDavodavuva& w = W();
    w.Step(1.0f / 60.0f, true);
    // Advanced after the step, so the first step sees 5000 and the next 5016.
    m_Clock.Advance(16);
    const WorldCensus& c = w.Census();
    const float f[] = {w.m_TotalMass,      w.m_TargetMass,           w.m_PlayerMassLost, w.m_PlayerMassGained,
                       w.m_PlayerShrink,   w.m_PlayerShrinkSmoothed, w.m_EjectFraction,  w.m_SpawnAccumulator,
                       w.m_TimeDilation,   w.m_DisplayedPlayerMass,  c.m_SmallestMass,   c.m_SmallerMassSum,
                       c.m_NextBiggerMass, c.m_BiggestOtherMass,     c.m_AntimatterMass, c.m_BiggestSpecialMass,
                       g_SimClock};
    m_Hash.Put(f);
    const int32_t n[] = {w.m_BlobCount, w.m_GoalObjectsLeft, w.m_PlayerDead, w.m_Finished, w.m_Won};
    m_Hash.Put(n);
    m_Hash.Put(w.m_TrackedIds);
    // dumpEvery must not be zero; with 10, steps 0, 10 and 20 add the blob dump.
    if (k % dumpEvery == 0)
        m_Hash.Text(DumpBlobs(w));
}

} // namespace sim_test
