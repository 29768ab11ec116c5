/*
 * Emits particles around a moving blob and adapts the emission to its speed and radius. The
 * constructor builds the command list and keeps plain pointers to the parts that Retune rewrites
 * on each Update, before the commands run. The initializer sets what differs per particle: spin,
 * fade times and peak brightness. The system and the initializer each hold the blob, so SetBlob
 * must change both.
 */
#include "particles/BlobTrail.h"

#include <algorithm>
#include <cmath>

#include "core/Math.h"
#include "sim/Blob.h"

namespace {

float SpeedOf(const CBlob& blob) { return Length2D(blob.m_VX, blob.m_VY); }

// A blob with no positive, finite size (a zero-mass blob on its way out) emits nothing: every
// rule below divides by the radius or takes its root.
bool CanEmitFrom(float radius, float speed) { return radius > 0.0f && IsFinite(radius) && IsFinite(speed); }

} // namespace

bool CBlobTrailParticleInitializer::Initialize(Particle& particle)
{
    if (!m_Blob)
        return false;
    const float s = SpeedOf(*m_Blob);
    const float r = m_Blob->m_Radius;
    // Sizes are drawn from a normal distribution and can come out zero or negative; the size is a
    // divisor below. Written as a negated test, this also rejects NaN.
    if (!CanEmitFrom(r, s) || !(particle.m_Size.x > 0.0f))
        return false;
    if (s <= 0.0f) {
        particle.m_Spin = 0.0f;
    } else {
        // From 10 for a slow blob up to 30 at speed 250 and above; speed 125 gives 20.
        const float w = std::min(s / 250.0f, 1.0f) * 20.0f + 10.0f;
        // The sign tells on which side of the line of travel the particle lies: with velocity (1,
        // 0), y = -1 gives +w and y = 1 gives -w, so the two sides spin opposite ways.
        const bool turnsLeft = m_Blob->m_VY * particle.m_Position.x - m_Blob->m_VX * particle.m_Position.y > 0.0f;
        particle.m_Spin = turnsLeft ? w : -w;
    }
    // With radius 100, size 50 and speed 1000, e = 2: fade-in 1, fade-out 2, peak 1. At rest e =
    // 0, which gives 2.5 for both fades and a peak of 0.
    const float e = std::pow(0.1f * s / r, 0.75f) * r / particle.m_Size.x;
    particle.m_FadeIn = 2.5f - std::min(e, 1.5f);
    particle.m_FadeOut = std::min(2.0f * particle.m_FadeIn, 2.5f);
    particle.m_PeakColor[3] = std::min(0.5f * e, 1.0f);
    return true;
}

CBlobTrailParticleSystem::CBlobTrailParticleSystem(CRandomGenerator& random, CBlob* blob, int32_t capacity, bool local)
    : CBlobParticleSystem(random, blob, capacity, false, local, false)
{
    // The numbers here are starting values; Retune replaces the disc's radii, the spread, the
    // sizes, the ramp and the rate.
    auto position = std::make_unique<CDomain_Disc>(Vector3{0, 0, 0}, Vector3{0, 0, 1});
    auto velocity = std::make_unique<CDomain_Normal>(Vector3{0, 0, 0}, Vector3{5, 5, 0});
    auto size = std::make_unique<CDomain_Normal1D>(20.0f, 4.0f);
    auto sizeRamp = std::make_unique<CParticleSystemCmd_LinearSizeRamp>(Vector3{30, 30, 30}, Vector3{1, 1, 1}, 5.0f);
    auto color = std::make_unique<CDomain_Point>(Vector3{1, 1, 1});
    // Taken before the moves below, which leave the unique_ptrs empty. The objects themselves stay
    // where they are, so these pointers remain good.
    m_PositionDomain = position.get();
    m_VelocityDomain = velocity.get();
    m_SizeDomain = size.get();
    m_SizeRamp = sizeRamp.get();
    auto regen = std::make_unique<CParticleSystemCmd_Regen>(std::move(position), std::move(velocity), std::move(size),
                                                            std::move(color), 0.0f, 0.0f, 0.0f, 180.0f, 0.0f, 0.0f,
                                                            0.0f);
    m_Regen = regen.get();
    m_Initializer = std::make_unique<CBlobTrailParticleInitializer>(blob);
    // The regenerator gets a plain pointer; this system owns the initializer and has to keep it
    // while the regenerator may use it.
    m_Regen->m_Initializer = m_Initializer.get();

    AddCommand(std::make_unique<CParticleSystemCmd_Age>());
    AddCommand(std::make_unique<CParticleSystemCmd_KillColorIfAge>(0.001f, 3, true, 1.0f, false));
    AddCommand(std::move(regen));
    AddCommand(std::make_unique<CParticleSystemCmd_MoveAndOrient>());
    AddCommand(std::make_unique<CParticleSystemCmd_ColorChannelRamp>(3));
    AddCommand(std::move(sizeRamp));
}

void CBlobTrailParticleSystem::SetBlob(CBlob* blob)
{
    m_Blob = blob;
    m_Initializer->m_Blob = blob;
}

void CBlobTrailParticleSystem::Update(float dt, float speed)
{
    if (!m_Finishing && m_Blob)
        Retune(*m_Blob);
    CParticleSystem::Update(dt, speed);
}

void CBlobTrailParticleSystem::Retune(const CBlob& blob)
{
    m_Origin = {blob.m_X, blob.m_Y, 0.0f};
    const float s = SpeedOf(blob);
    const float r = blob.m_Radius;
    // Emission stops, and the other settings keep their last values instead of taking in
    // infinities or NaN.
    if (!CanEmitFrom(r, s)) {
        m_Regen->m_Rate = 0.0f;
        return;
    }
    const float L = 5.0f * std::sqrt(r);
    // At radius 100 and speed 200 the spread is 10; below speed 100 the floor of 5 applies.
    const float spread = std::max(0.0005f * s * r, 5.0f);
    m_VelocityDomain->m_Deviation = {spread, spread, 0.0f};
    // At a radius of 100 or more both are r - L: a ring just inside the edge.
    m_PositionDomain->m_OuterRadius = r - L;
    m_PositionDomain->m_InnerRadius = std::max(r / 2.0f, r - L);
    m_SizeDomain->m_Mean = L;
    m_SizeDomain->m_Deviation = 0.1f * L;
    m_SizeRamp->m_Target = {5.0f * L, 5.0f * L, 5.0f * L};

    const float b = 0.15f * s / r;
    // At radius 100, L is 50; a speed of about 667 makes b = 1 and Y = 2, so T = 0.5, the ramp
    // lasts 1.5 and the target rate is 40. At rest Y = 0: the ramp lasts 5 and the target is 0.
    const float Y = std::pow(b, 0.75f) * r / L;
    const float T = 2.5f - std::min(Y, 2.0f);
    m_SizeRamp->m_Duration = T + std::min(2.0f * T, 2.5f);

    // A slow rise (once per update, whatever its length) and an immediate fall.
    const float target = 20.0f * Y;
    if (target > m_Regen->m_Rate)
        m_Regen->m_Rate = 0.97f * m_Regen->m_Rate + 0.03f * target;
    else
        m_Regen->m_Rate = target;
}
