/*
 * Moves a cloud of particles around a blob, holding their positions and velocities relative to the
 * cloud's origin. Each update caps the step, copies the blob's place and radius, measures how the
 * origin moved and then steps every particle under flow, pull and drag. Once the cloud is
 * finishing, the blob is no longer read and the particles only coast and fade.
 */
#include "particles/NoiseParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "particles/NoiseModule.h"
#include "sim/Blob.h"

namespace {
constexpr float kPi = 3.14159f;
constexpr float kMaxStep = 0.15f;
} // namespace

CNoiseParticleSystem::CNoiseParticleSystem(CRandomGenerator& random, CBlob* blob, uint32_t count, const Color4& color,
                                           float radiusFactor, float colorStrength)
    : CPhysicsParticleSystem(random, blob, count, true, radiusFactor), m_ColorStrength(colorStrength), m_Color(color)
{
    m_DrawHeads = true;
    AllocateParticles();
}

void CNoiseParticleSystem::InitParticle(uint32_t /*index*/, PhysicsParticle& p)
{
    const float R = m_CloudRadius;
    StartOnSphere(p, 0.2f);
    p.m_Shade = R > 0.0f ? p.m_Position.z / R : 0.0f;
    p.m_Angle = 0.0f;
    p.m_Aspect = 1.0f;
    // Half of 12 to 19 percent of the radius: 0.6 to 0.95 for a radius of 10.
    p.m_Size = m_Random.RandomFloat(0.12f, 0.19f) * R * 0.5f;
    p.m_SizeIsRelative = false;
    p.m_Color = m_Color;
    p.m_Color[3] = 0.0f;
    // A trail that never holds enough points to be drawn.
    p.m_Trail.Init(0.0f, 1.0f, false);
}

void CNoiseParticleSystem::SetFinishing(bool flag)
{
    // Only the change to finishing adds the blob's velocity; a repeated call would add it again.
    // The particles need it because their own velocities are relative to an origin that now stops
    // following the blob.
    if (flag && !m_Finishing && m_Blob) {
        const Vector3 v{m_Blob->m_VX, m_Blob->m_VY, 0.0f};
        for (PhysicsParticle& p : m_Particles)
            p.m_Velocity += v;
    }
    m_Finishing = flag;
}

CNoiseParticleSystem::FlowFrame CNoiseParticleSystem::MakeFlowFrame() const
{
    // The reference direction turns in the x-y plane while the reach swings between 2.8 and 7, so
    // the noise sampled for a fixed direction keeps changing.
    const float phi = 0.5f * m_FlowTime;
    return FlowFrame{Vector3{std::cos(phi), std::sin(phi), 0.0f}, (0.7f + 0.3f * std::sin(1.1f * m_FlowTime)) * 7.0f};
}

Vector3 CNoiseParticleSystem::FlowAt(const FlowFrame& frame, const Vector3& n)
{
    if (LengthSquared(n) == 0.0f)
        return Vector3{}; // no flow at the centre
    const Quaternion q = RotationBetween(frame.m_Reference, n);
    Vector3 v = n;
    SetLength(v, frame.m_Reach);
    const float N = GetHazeNoise().GetValue(v.x, v.y, v.z);
    // The noise picks an angle in the x-z plane, which q then turns: N = 0 gives (0, 0, -1) and N
    // = 0.5 gives (1, 0, 0). The result has unit length.
    return Rotate(q, Vector3{std::sin(kPi * N), 0.0f, -std::cos(kPi * N)});
}

Vector3 CNoiseParticleSystem::FlowForce(const Vector3& n) const { return FlowAt(MakeFlowFrame(), n); }

CNoiseParticleSystem::OriginMotion CNoiseParticleSystem::FollowOrigin(float h)
{
    OriginMotion motion;
    motion.m_Velocity = (m_Origin - m_PrevOrigin) * (1.0f / h);
    motion.m_Change = motion.m_Velocity - m_PrevOriginVelocity;
    m_PrevOrigin = m_Origin;
    m_PrevOriginVelocity = motion.m_Velocity;
    return motion;
}

void CNoiseParticleSystem::Update(float dt, float speed)
{
    const float step = CloudStep(dt, speed);
    // FollowOrigin divides by the step, so a zero step must not get that far.
    if (step == 0.0f)
        return;
    const float h = std::min(step, kMaxStep);
    m_Time += h;
    m_FlowTime += 0.3f * h;
    if (!m_Finishing && m_Blob) {
        m_CloudRadius = m_RadiusFactor * m_Blob->m_Radius;
        m_Origin = {m_Blob->m_X, m_Blob->m_Y, 0.0f};
    }
    // Runs ahead of the early returns below so that the stored origin stays current; otherwise a
    // later update would see a jump.
    const OriginMotion origin = FollowOrigin(h);
    // Scales the fade to the step length: h = 0.06 gives 0.95 squared, about 0.9.
    const float damping = std::pow(0.95f, h / 0.03f);
    if (m_Finishing) {
        Drift(h, damping);
        return;
    }
    if (!HasSize(m_CloudRadius))
        return;
    const FlowFrame flow = MakeFlowFrame();
    for (uint32_t i = 0; i < m_Count; ++i)
        StepParticle(i, m_Particles[i], h, damping, flow, origin);
}

void CNoiseParticleSystem::Drift(float h, float damping)
{
    for (PhysicsParticle& p : m_Particles) {
        p.m_Position += h * p.m_Velocity;
        for (float& c : p.m_Color)
            c *= damping;
    }
}

void CNoiseParticleSystem::StepParticle(uint32_t i, PhysicsParticle& p, float h, float damping, const FlowFrame& flow,
                                        const OriginMotion& origin)
{
    // A particle whose life ran out in an earlier update starts again in the same slot.
    if (p.m_Life < 0.0f)
        InitParticle(i, p);
    const float R = m_CloudRadius;
    const float invR = 1.0f / R;
    // Later particles follow the blob less tightly.
    const float t = std::min(static_cast<float>(i) / (0.95f * static_cast<float>(m_Count)), 1.0f);
    const float t4 = (t * t) * (t * t);
    // Particles that sank inside are put back on the surface.
    if (Length(p.m_Position) <= R)
        SetLength(p.m_Position, R);
    Vector3 n = p.m_Position * invR;
    const float L = Length(n); // at least 1, or 0 for a particle at the very centre
    n = Unit(n);
    const Vector3 u = p.m_Velocity * invR;
    float extra;
    p.m_Force = {};
    if (L <= 1.05f) {
        // On the surface: carried along the flow, tangent to the sphere.
        const Vector3 F = FlowAt(flow, n);
        const Vector3 Ft = F - Dot(F, n) * n;
        // Steers the velocity, measured in radii per second, towards a tenth of the tangential
        // flow.
        p.m_Force += 10.0f * (0.1f * Ft - u);
        p.m_Velocity -= t4 * origin.m_Change;
        const float z = p.m_Position.z * invR;
        p.m_Shade = std::clamp(damping * p.m_Shade + (1.0f - damping) * z * z, 0.0f, 1.0f);
        extra = 0.0f;
    } else {
        // Thrown off: left behind by the blob's acceleration, bright, burning out faster.
        p.m_Velocity -= origin.m_Change;
        p.m_Shade = damping * p.m_Shade + (1.0f - damping);
        // The speed in radii per second to the power 1.4; at one radius per second the life runs
        // out twice as fast.
        extra = std::pow(LengthSquared(u), 0.7f);
    }
    // An inverse-square pull inwards, 2.5 at the surface for the first particle and none once t is
    // 1. The test avoids dividing by zero at the centre.
    const float pull = L > 0.0f ? (1.0f - t) * (-2.5f / (L * L)) : 0.0f;
    // Adding the origin's velocity gives the particle's motion in the world, so the drag holds
    // late particles back in the world, not beside the blob.
    p.m_Force += pull * n - (2.0f * t4 * invR) * (origin.m_Velocity + p.m_Velocity);
    // The velocity changes first, and the position then uses the new value.
    p.m_Velocity += (R * h) * p.m_Force;
    p.m_Position += h * p.m_Velocity;

    // Strength 0 ignores the shade and strength 1 uses it alone; strength 0.6 with shade 0.5 gives
    // 0.7.
    const float c = m_ColorStrength * p.m_Shade + (1.0f - m_ColorStrength);
    p.m_Color = {m_Color[0] * c, m_Color[1] * c, m_Color[2] * c, m_Color[3] * c * LifeEnvelope(p.m_Life)};
    p.m_Life -= h * p.m_LifeRate * (1.0f + extra);
}
