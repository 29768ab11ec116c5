/*
 * Simulates a cloud of particles bound to a blob. InitParticle gives each one a random place,
 * velocity, spring and orbit; Update then scales the cloud to the blob and passes every particle
 * through StepParticle, which sums the forces, integrates them and extends the trail. m_Time is
 * the shared clock for the breathing, the precession and the trail points.
 */
#include "particles/AtomicParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "sim/Blob.h"

namespace {
const Color4 kAtomicColor{1.0f, 1.0f, 1.0f, 1.0f};
}

CAtomicParticleSystem::CAtomicParticleSystem(CRandomGenerator& random, CBlob* blob, uint32_t count)
    : CPhysicsParticleSystem(random, blob, count, true, 0.61f)
{
    m_WideTrails = true;
    m_DrawTrails = true;
    m_WarmUpSteps = 30;
    AllocateParticles();
}

void CAtomicParticleSystem::InitParticle(uint32_t /*index*/, PhysicsParticle& p)
{
    p.m_Position = RandomInUnitBall(m_Random);
    SetLength(p.m_Position, m_Random.RandomFloat(0.4f, 0.8f));
    p.m_Velocity = RandomInBox(m_Random, 1.0f);
    p.m_Life = m_Random.Random01();
    p.m_LifeRate = 0.1f;
    p.m_Size = m_Random.RandomFloat(0.3f, 1.3f) * 0.1f;
    p.m_SizeIsRelative = true;
    p.m_Stiffness = m_Random.RandomScaled(40.0f) + 1.0f;
    p.m_OrbitRadius = m_Random.RandomScaled(0.3f) + 0.4f;
    p.m_OrbitFrequency = m_Random.RandomScaled(0.2f) + 0.2f;
    p.m_Color = {1.0f, 1.0f, 1.0f, 0.0f};
    p.m_Trail.Init(4.0f, 0.1f, true);
}

void CAtomicParticleSystem::Update(float dt, float speed)
{
    const float step = CloudStep(dt, speed);
    if (step == 0.0f)
        return;
    // Twice the step, capped: 0.05 gives 0.1, while 0.5 gives 0.2. Without the cap a long frame
    // could make the stiff springs overshoot.
    const float h = 2.0f * std::min(step, 0.1f);
    m_Time += h;
    if (m_Finishing) {
        m_DrawTrails = false;
        return;
    }
    if (!m_Blob)
        return;
    m_CloudRadius = 0.7f * m_RadiusFactor * m_Blob->m_Radius;
    m_Origin = {m_Blob->m_X, m_Blob->m_Y, 0.0f};
    const float precession = std::sin(0.1f * m_Time);
    for (PhysicsParticle& p : m_Particles)
        StepParticle(p, h, precession);
}

void CAtomicParticleSystem::StepParticle(PhysicsParticle& p, float h, float precession)
{
    const Vector3 u0 = p.m_Velocity;
    p.m_Force = {};
    // A spring towards a sphere that breathes about the particle's own orbit.
    const float r = p.m_OrbitRadius + 0.2f * std::sin(m_Time * p.m_OrbitFrequency);
    // Moves the target radius a quarter of the way towards 1: r = 0.6 gives 0.7.
    const float rr = r + (1.0f - r) * 0.25f;
    const Vector3 n = Unit(p.m_Position);
    // The offset from the nearest point of that sphere; at distance 0.9 with rr = 0.7 it is 0.2
    // outwards, and the spring pulls back along it.
    const Vector3 d = p.m_Position - rr * n;
    p.m_Force -= p.m_Stiffness * d;
    // The cross product of two velocities is normal to the plane of motion, so this force tilts
    // the orbit; its sign follows the slow sine from Update.
    if (p.m_Trail.m_PointCount >= 2)
        p.m_Force += (0.5f * precession) * Unit(Cross(p.m_Velocity, p.m_Trail.GetPoint(0).velocity));
    // Radial motion is damped; the tangential speed is drawn to half the sphere's radius.
    const Vector3 radial = Dot(p.m_Velocity, n) * n;
    const Vector3 tangential = p.m_Velocity - radial;
    // A particle with almost no tangential speed has no direction to scale, so the goal stays
    // equal to it and the term below drops out.
    Vector3 goal = tangential;
    if (LengthSquared(tangential) > 0.00001f)
        SetLength(goal, rr / 2.0f);
    p.m_Force += -0.05f * radial - 0.5f * (tangential - goal);
    // A particle that has come to rest is kicked.
    if (0.5f * p.m_Stiffness * LengthSquared(d) + 0.5f * LengthSquared(u0) < 0.1f)
        p.m_Velocity += RandomInBox(m_Random, 1.0f);
    // Velocity first, then position with the new velocity: this order keeps a spring orbit from
    // steadily gaining energy, as it would with the old velocity.
    p.m_Velocity += h * p.m_Force;
    p.m_Position += h * p.m_Velocity;

    p.m_Color = kAtomicColor;
    p.m_Trail.AddPoint(p.m_Position, p.m_Velocity, p.m_Color, m_Time);
    p.m_Trail.Advance(h, 0.3f, 0.99f);
    p.m_Life -= h * p.m_LifeRate;
    // One step takes at most 0.2 * 0.1 = 0.02, so adding 1 once is enough to wrap.
    if (p.m_Life < 0.0f)
        p.m_Life += 1.0f;
}
