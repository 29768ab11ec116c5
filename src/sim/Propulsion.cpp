// Propulsion: a blob moves only by throwing part of itself away.

#include <algorithm>
#include <cmath>

#include "core/Math.h"
#include "sim/World.h"

namespace {

// Ejecting everything would leave nothing behind (and make the recoil infinite).
constexpr float kMaxEjectFraction = 0.99f;

// A usable fraction, or 0 for none.
float UsableFraction(float f)
{
    if (!(f > 0.0f) || !IsFinite(f))
        return 0.0f;
    return std::min(f, kMaxEjectFraction);
}

} // namespace

// Acts only once kMaxBlobs is reached. The index is a reference because the removal may move the
// shooter to another slot.
void CDavodavuva::MakeRoomForEjection(int& shooter)
{
    if (m_BlobCount < kMaxBlobs)
        return;
    // The last blob that is neither the shooter nor the player goes.
    int victim = m_BlobCount - 1;
    while (victim > 0 && victim == shooter)
        --victim;
    if (victim <= 0)
        return;
    RemoveBlob(victim);
    // RemoveBlob puts the last blob into the freed slot. With 3000 blobs and shooter 2999 the
    // victim is 2998; the count drops to 2999, so the shooter now sits at 2998.
    if (shooter == m_BlobCount)
        shooter = victim;
}

CBlob* CDavodavuva::NewEjectedBlob(int shooter, float fraction, bool seed, float& puffSize)
{
    CBlob* e = AddBlob();
    if (!e)
        return nullptr;
    const CBlob& s = m_Blobs[shooter];
    e->m_IsSeed = seed;
    // Mass keeps its matter: antimatter throws antimatter.
    if (!seed)
        e->m_IsAntimatter = s.m_IsAntimatter;
    // The mass is set twice: first at the base fraction, just to read a radius for the puff, then
    // at the real one. The puff thus does not grow with the fraction thrown.
    e->SetMass(m_EjectFractionBase * s.m_Mass, m_RadiusExponent);
    puffSize = std::pow(e->m_Radius, 0.75f);
    e->SetMass(fraction * s.m_Mass, m_RadiusExponent);
    return e;
}

void CDavodavuva::Recoil(CBlob& shooter, float ux, float uy, float fraction)
{
    if (shooter.m_IsFrozen)
        return;
    // Momentum balance alone would give fraction / (1 - fraction). At 0.01 with the default factor
    // 5, k is about 0.05, so a launch speed of 200 changes the shooter's by about 10.
    // UsableFraction keeps the divisor above 0.
    float k = g_RecoilFactor * fraction / (1.0f - fraction);
    shooter.m_VX -= ux * k;
    shooter.m_VY -= uy * k;
}

void CDavodavuva::EmitEjectPuff(const CBlob& shooter, float dx, float dy, const CBlob& ejected, float ux, float uy,
                                float puffSize)
{
    if (!m_EjectParticles)
        return;
    EjectPuff puff;
    float reach = 0.9f * (shooter.m_Radius + ejected.m_Radius);
    puff.m_X = shooter.m_X + dx * reach;
    puff.m_Y = shooter.m_Y + dy * reach;
    puff.m_ApexVX = shooter.m_VX;
    puff.m_ApexVY = shooter.m_VY;
    puff.m_AxisX = ux;
    puff.m_AxisY = uy;
    puff.m_ConeRadius = 0.25f * Length2D(ux - shooter.m_VX, uy - shooter.m_VY);
    puff.m_Size = puffSize;
    m_EjectParticles->EmitPuff(puff);
}

CBlob* CDavodavuva::LaunchEjected(int& shooter, float dx, float dy, float fraction, bool seed, float& puffSize)
{
    MakeRoomForEjection(shooter);
    CBlob* e = NewEjectedBlob(shooter, fraction, seed, puffSize);
    if (!e)
        return nullptr;
    // Looked up only now, since MakeRoomForEjection may have changed the index.
    CBlob& s = m_Blobs[shooter];
    // Uses the radius from before the shooter pays, so the two do not overlap once it has shrunk.
    const float reach = s.m_Radius + e->m_Radius;
    e->m_X = s.m_X + dx * reach;
    e->m_Y = s.m_Y + dy * reach;
    if (seed)
        return e; // a seed costs the shooter a seed, not mass
    if (shooter == 0 && !m_Finished)
        m_EjectedFraction += fraction;
    s.SetMass(s.m_Mass - e->m_Mass, m_RadiusExponent);
    // RelaxEjectFraction counts from the player's last mass shot; seeds have already returned
    // above.
    if (shooter == 0) {
        m_LastEjectMs = NowMilliseconds();
        m_LastEjectSimTime = g_SimClock;
    }
    return e;
}

void CDavodavuva::ReleaseEjected(int shooter, CBlob& ejected, float dx, float dy, float ux, float uy, float fraction,
                                 float puffSize)
{
    CBlob& s = m_Blobs[shooter];
    // Must be read before Recoil changes the shooter's velocity. LaunchEjected has already set the
    // position, which InsertSorted needs to order the blob by x.
    ejected.m_VX = s.m_VX + ux;
    ejected.m_VY = s.m_VY + uy;
    InsertSorted(ejected);
    Recoil(s, ux, uy, fraction);
    EmitEjectPuff(s, dx, dy, ejected, ux, uy, puffSize);
}

void CDavodavuva::Eject(int i, float dx, float dy, float fraction, bool seed)
{
    if (i < 0 || i >= m_BlobCount)
        return;
    // No direction, no shot.
    if (!IsFinite(dx) || !IsFinite(dy) || Normalize2D(dx, dy) == 0.0f)
        return;
    const float f = UsableFraction(fraction);
    if (f == 0.0f)
        return;
    if (seed) {
        if (m_Blobs[i].m_SeedCount < 1)
            return;
        --m_Blobs[i].m_SeedCount;
    }
    // Worked out before LaunchEjected, which may change both i and the shooter's mass.
    const float ux = dx * m_Blobs[i].m_EjectSpeed, uy = dy * m_Blobs[i].m_EjectSpeed;
    float puffSize = 0.0f;
    if (CBlob* e = LaunchEjected(i, dx, dy, f, seed, puffSize))
        ReleaseEjected(i, *e, dx, dy, ux, uy, f, puffSize);
}

void CDavodavuva::AimedEject(int i, float tx, float ty, float fraction)
{
    if (i < 0 || i >= m_BlobCount)
        return;
    float dx = tx - m_Blobs[i].m_X, dy = ty - m_Blobs[i].m_Y;
    const float D = Length2D(dx, dy);
    // A target practically on the shooter's centre gives no direction; the negated test turns NaN
    // away too.
    if (!(D >= 0.001f) || !IsFinite(D))
        return;
    dx /= D;
    dy /= D;
    const float f = UsableFraction(fraction);
    if (f == 0.0f)
        return;
    float puffSize = 0.0f;
    CBlob* e = LaunchEjected(i, dx, dy, f, false, puffSize);
    if (!e)
        return;

    // Thrown just hard enough to come to rest at the target against the shooter's pull.
    const CBlob& s = m_Blobs[i];
    const CBlob& player = m_Blobs[0];
    float d = Length2D(e->m_X - player.m_X, e->m_Y - player.m_Y);
    float ux = 0.0f, uy = 0.0f;
    if (d < D) {
        const float G = m_GravityConstant, k = m_GravityExponent, M = s.m_Mass;
        // With exponent 2 this is 2GM(1/d - 1/D): G = 100, M = 50, d = 10 and D = 20 give 500, a
        // speed of about 22.4. M is the shooter's mass after paying for the shot.
        float energy = 2.0f * G * M * (1.0f - k) * (std::pow(D, 1.0f - k) - std::pow(d, 1.0f - k));
        float speed = energy > 0.0f && IsFinite(energy) ? std::sqrt(energy) : 0.0f;
        ux = dx * speed;
        uy = dy * speed;
    }
    e->m_HalfForceOnce = true;
    ReleaseEjected(i, *e, dx, dy, ux, uy, f, puffSize);
}

void CDavodavuva::PlayerFire(float tx, float ty, bool seed)
{
    const CBlob& player = m_Blobs[0];
    const float f = seed ? 0.01f : m_EjectFraction;
    // The aimed form has no seeds: with it every shot throws mass.
    if (m_AimedEjection)
        AimedEject(0, tx, ty, f);
    else
        Eject(0, tx - player.m_X, ty - player.m_Y, f, seed);
    // Rapid shots grow: by default 0.005, 0.01, 0.02, 0.04, 0.08, then the cap of 0.1, unless
    // RelaxEjectFraction lowers it in between.
    m_EjectFraction = std::min(2.0f * m_EjectFraction, m_EjectFractionMax);
}

void CDavodavuva::FireAtWorldPoint(float tx, float ty, bool seed)
{
    PlayerFire(tx, ty, seed);
    m_AutoFireNextMs = NowMilliseconds() + m_AutoFireIntervalMs;
}

bool CDavodavuva::HoldToFireDue(bool fireHeld)
{
    if (!fireHeld || !m_HoldToFire || m_MultiTouch || !(m_SimSpeed > 0.0f))
        return false;
    // Wrapping milliseconds: compare by the signed difference.
    return static_cast<int32_t>(NowMilliseconds() - m_AutoFireNextMs) > 0;
}

void CDavodavuva::RelaxEjectFraction(float dt)
{
    if (!(m_EjectFraction > m_EjectFractionBase))
        return;
    // The unsigned difference stays right when the millisecond counter wraps.
    const float since = static_cast<float>(NowMilliseconds() - m_LastEjectMs) / 1000.0f;
    if (since >= m_EjectFractionRelaxTime) {
        m_EjectFraction = m_EjectFractionBase;
        return;
    }
    // Spreads the excess over the time left: at 0.02 with base 0.005, 0.1 s after the shot and dt
    // 0.016, it loses 0.015 * 0.016 / 0.4 = 0.0006. The max below catches a dt longer than that
    // time.
    float f = m_EjectFraction - (m_EjectFraction - m_EjectFractionBase) * dt / (m_EjectFractionRelaxTime - since);
    m_EjectFraction = std::max(f, m_EjectFractionBase);
}
