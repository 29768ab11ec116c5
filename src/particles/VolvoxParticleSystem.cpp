/*
 * Moves a shell of cells over a sphere around a blob, pushed by a noise field that changes with
 * time. Each update refreshes the radius and origin from the blob, then steps every cell: flow and
 * drag give its force, the force its velocity, the velocity its position. A cell that has used up
 * its life is restarted in the same array slot.
 */
#include "particles/VolvoxParticleSystem.h"

#include <cmath>

#include "core/Random.h"
#include "particles/NoiseModule.h"
#include "sim/Blob.h"

namespace {
constexpr float kPi = 3.14159f;
}

CVolvoxParticleSystem::CVolvoxParticleSystem(CRandomGenerator& random, CBlob* blob, uint32_t count)
    : CPhysicsParticleSystem(random, blob, count, true, 0.5f)
{
    m_DrawHeads = true;
    AllocateParticles();
    WarmUp();
}

void CVolvoxParticleSystem::InitParticle(uint32_t /*index*/, PhysicsParticle& p)
{
    StartOnSphere(p, 0.1f);
    p.m_Angle = m_Random.RandomScaled(360.0f);
    const float spin = m_Random.RandomFloat(0.4f, 1.0f);
    p.m_Spin = m_Random.RandomSign() * spin * 50.0f;
    p.m_Aspect = m_Random.RandomFloat(1.2f, 1.25f);
    p.m_AspectVelocity = 0.0f;
    p.m_Size = m_Random.RandomFloat(0.4f, 0.8f);
    p.m_SizeIsRelative = true;
    p.m_Color = {1.0f, 1.0f, 1.0f, 0.0f};
}

Vector3 CVolvoxParticleSystem::FlowForce(const Vector3& n) const
{
    if (LengthSquared(n) == 0.0f)
        return Vector3{}; // no flow at the centre
    const float phi = m_FlowTime;
    // The noise angle is laid out around a reference direction that circles in the xz plane, and q
    // carries it to the cell's direction.
    const Quaternion q = RotationBetween(Vector3{std::cos(phi), 0.0f, std::sin(phi)}, n);
    Vector3 v = n;
    // The sampling radius swings between 2.8 and 7, so a cell that stays put still meets changing
    // noise.
    SetLength(v, (0.7f + 0.3f * std::sin(0.1f * phi)) * 7.0f);
    const float N = GetVolvoxNoise().GetValue(v.x, v.y, v.z);
    // The noise is used as an angle: before the rotation, 0 gives (0, 1, 0) and 0.5 gives (1, 0,
    // 0). The force has unit length either way.
    return Rotate(q, Vector3{std::sin(kPi * N), std::cos(kPi * N), 0.0f});
}

void CVolvoxParticleSystem::Update(float dt, float speed)
{
    const float h = CloudStep(dt, speed);
    if (h == 0.0f)
        return;
    // Both clocks run on even when the cells are not stepped below.
    m_Time += h;
    m_FlowTime += 0.3f * h;
    if (m_Finishing) {
        m_DrawHeads = false;
        return;
    }
    if (!m_Blob)
        return;
    m_CloudRadius = m_RadiusFactor * m_Blob->m_Radius;
    m_Origin = {m_Blob->m_X, m_Blob->m_Y, 0.0f};
    m_PrevOriginVelocity = {m_Blob->m_VX, m_Blob->m_VY, 0.0f};
    // StepParticle divides by the radius.
    if (!HasSize(m_CloudRadius))
        return;
    const float damping = std::pow(0.99f, h / 0.03f);
    for (PhysicsParticle& p : m_Particles)
        StepParticle(p, h, damping);
}

void CVolvoxParticleSystem::StepParticle(PhysicsParticle& p, float h, float damping)
{
    const float R = m_CloudRadius;
    SetLength(p.m_Position, R); // the cells stay on the sphere
    const Vector3 F = FlowForce(p.m_Position * (1.0f / R));
    // A damped spring pulls the aspect to 1: at 1.25 and h = 0.1 the velocity changes by -0.1
    // before damping.
    p.m_AspectVelocity = (p.m_AspectVelocity + 4.0f * (1.0f - p.m_Aspect) * h) * damping;
    // The factor R at the velocity update cancels the 1/R here, so drag is the same for every
    // cloud size while the push of the flow grows with the radius.
    p.m_Force = 0.3f * F - (1.1f / R) * p.m_Velocity;
    p.m_Spin *= damping;
    p.m_Velocity += (R * h) * p.m_Force;
    p.m_Position += h * p.m_Velocity;
    p.m_Angle += p.m_Spin * h;
    p.m_Aspect += p.m_AspectVelocity * h;
    // Life 1 and life 0 both give zero alpha, so a restarted cell jumps to its new place unseen
    // and then fades in.
    p.m_Color = {1.0f, 1.0f, 1.0f, 0.7f * LifeEnvelope(p.m_Life)};
    p.m_Life -= h * p.m_LifeRate;
    // The index comes from the cell's address, so p must be an element of m_Particles.
    if (p.m_Life < 0.0f)
        InitParticle(static_cast<uint32_t>(&p - m_Particles.data()), p);
}
