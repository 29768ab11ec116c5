/*
 * Shared groundwork for clouds that follow a blob: the time step, the creation of particles, their
 * start on the sphere and the choice of head frame. A derived class supplies InitParticle and
 * Update, and its constructor calls AllocateParticles before WarmUp.
 */
#include "particles/PhysicsParticleSystem.h"

#include "core/Math.h"
#include "core/Random.h"
#include "sim/Blob.h"

float LifeEnvelope(float life) { return 1.0f - 4.0f * (0.5f - life) * (0.5f - life); }

float CloudStep(float dt, float speed)
{
    const float step = dt / speed;
    // A tiny speed can overflow the quotient, hence the finite test; dt 0.03 at speed 2 gives
    // 0.015.
    return dt > 0.0f && speed > 0.0f && IsFinite(step) ? step : 0.0f;
}

// Particles are not made here, because InitParticle cannot be dispatched to the derived class
// until this constructor is done.
CPhysicsParticleSystem::CPhysicsParticleSystem(CRandomGenerator& random, CBlob* blob, uint32_t count, bool local,
                                               float radiusFactor)
    : m_Count(count), m_RadiusFactor(radiusFactor), m_CloudRadius(blob ? radiusFactor * blob->m_Radius : 0.0f),
      m_Blob(blob), m_Random(random)
{
    m_Local = local;
    if (blob) {
        m_PrevOriginVelocity = {blob->m_VX, blob->m_VY, 0.0f};
        m_PrevOrigin = {blob->m_X, blob->m_Y, 0.0f};
    }
}

bool CPhysicsParticleSystem::HasSize(float cloudRadius) { return cloudRadius > 0.0f && IsFinite(cloudRadius); }

void CPhysicsParticleSystem::WarmUp()
{
    for (int i = 0; i < m_WarmUpSteps; ++i)
        Update(0.1f, 1.0f);
}

Vector3 CPhysicsParticleSystem::FlowForce(const Vector3& /*direction*/) const { return Vector3{}; }

void CPhysicsParticleSystem::AllocateParticles()
{
    // Without the clear, resize would keep existing particles along with their old trails and
    // values.
    m_Particles.clear();
    m_Particles.resize(m_Count);
    for (uint32_t i = 0; i < m_Count; ++i)
        InitParticle(i, m_Particles[i]);
}

void CPhysicsParticleSystem::StartOnSphere(PhysicsParticle& p, float spread)
{
    const float R = m_CloudRadius;
    p.m_Position = RandomInUnitBall(m_Random);
    // Stretching a point of the ball to length R spreads the starts evenly over the sphere; points
    // from a box would crowd towards its corners.
    SetLength(p.m_Position, R);
    p.m_Velocity = RandomInBox(m_Random, spread * R);
    p.m_Life = 1.0f;
    p.m_LifeRate = m_Random.RandomFloat(0.05f, 0.15f);
}

const ParticleFrame* ChooseHeadFrame(const CPhysicsParticleSystem& system, const ParticleFrame* frames, size_t count,
                                     float playerRadius)
{
    if (system.m_Look)
        return system.m_Look;
    const bool smaller = count >= 2 && system.m_Blob && playerRadius > system.m_Blob->m_Radius;
    return FrameAt(frames, count, smaller ? 1 : 0);
}
