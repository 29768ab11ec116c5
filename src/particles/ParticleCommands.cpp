/*
 * Implements the operators that a particle system applies to its particles: ageing, moving,
 * recolouring, resizing, removing and emitting. They work directly on the system's array and share
 * no state except the particle fields, so the age one operator writes is what the fades and
 * removals read. FadeAt serves both fade operators, and the two removal operators share one loop.
 * The regenerator also keeps the time it has not yet turned into particles.
 */
#include "particles/ParticleCommands.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"

namespace {

// Removes every particle the predicate picks.
template <class Pick>
void RemoveWhere(CParticleSystem& system, Pick pick)
{
    // The count is read again on each pass because RemoveParticle lowers it, and the index
    // advances only when the particle stays.
    for (int32_t i = 0; i < system.m_Count;) {
        if (pick(system.m_Particles[i]))
            system.RemoveParticle(i);
        else
            ++i;
    }
}

template <class Change>
void ForEach(CParticleSystem& system, Change change)
{
    // The array pointer and count are taken once, so a change must not add or remove particles.
    Particle* p = system.m_Particles;
    for (int32_t i = 0, n = system.m_Count; i < n; ++i)
        change(p[i]);
}

// Keeps the index inside the four colour channels, so 7 becomes 3 and -1 becomes 0.
int32_t ClampChannel(int32_t channel) { return std::clamp(channel, 0, 3); }

} // namespace

void CParticleSystemCmd_Age::Apply(CParticleSystem& system, float dt)
{
    ForEach(system, [dt](Particle& p) { p.m_Age += dt; });
}

void CParticleSystemCmd_Move::Apply(CParticleSystem& system, float dt)
{
    ForEach(system, [dt](Particle& p) { p.m_Position += dt * p.m_Velocity; });
}

void CParticleSystemCmd_MoveAndOrient::Apply(CParticleSystem& system, float dt)
{
    ForEach(system, [dt](Particle& p) {
        p.m_Position += dt * p.m_Velocity;
        p.m_Angle += dt * p.m_Spin;
    });
}

void CParticleSystemCmd_LinearColorRamp::Apply(CParticleSystem& system, float dt)
{
    ForEach(system, [this, dt](Particle& p) {
        for (int c = 0; c < 4; ++c) {
            // The speed comes from the base colour, not the current one, so it stays constant.
            // Nothing stops it at the target: past the duration the channel runs on until the
            // clamp holds it.
            const float value = p.m_Color[c] + dt * (m_Target[c] - p.m_BaseColor[c]) / m_Duration * m_Mask[c];
            p.m_Color[c] = std::clamp(value, 0.0f, 1.0f);
        }
    });
}

void CParticleSystemCmd_LinearSizeRamp::Apply(CParticleSystem& system, float dt)
{
    // Each update covers a share of the remaining distance. With k = 0.1 and rate 1, a size of 10
    // heading for 20 becomes 11, then 11.9.
    const float k = dt / m_Duration;
    ForEach(system, [this, k](Particle& p) {
        p.m_Size.x += k * m_Rates.x * (m_Target.x - p.m_Size.x);
        p.m_Size.y += k * m_Rates.y * (m_Target.y - p.m_Size.y);
        p.m_Size.z += k * m_Rates.z * (m_Target.z - p.m_Size.z);
    });
}

void CParticleSystemCmd_GeometricSizeRamp::Apply(CParticleSystem& system, float dt)
{
    // Compounds with every update: factor 5 and dt 0.02 multiply the size by 1.1 each time. dt *
    // factor must stay above -1 for the size to keep its sign.
    const float k = 1.0f + dt * m_Factor;
    ForEach(system, [k](Particle& p) { p.m_Size *= k; });
}

ColorFade FadeAt(float age, float fadeIn, float fadeOut)
{
    // An age equal to the fade-in already counts as falling, with f = 0, which is the peak. For a
    // fade-in of 0.2 and a fade-out of 0.5, age 0.1 is halfway up and age 0.45 halfway down. The
    // inner test covers a negative age with no fade-in.
    if (fadeIn > age)
        return {true, fadeIn > 0.0f ? age / fadeIn : 0.0f};
    const float into = age - fadeIn;
    if (fadeOut > 0.0f)
        return {false, into / fadeOut};
    return {false, into > 0.0f ? 1.0f : 0.0f};
}

void CParticleSystemCmd_InOutColorTimeRamp::Apply(CParticleSystem& system, float /*dt*/)
{
    ForEach(system, [this](Particle& p) {
        // Computed afresh from the age, so this overwrites whatever another operator left in the
        // colour.
        const ColorFade fade = FadeAt(p.m_Age, m_FadeIn, m_FadeOut);
        const Color4& from = fade.m_Rising ? p.m_BaseColor : p.m_PeakColor;
        const Color4& to = fade.m_Rising ? p.m_PeakColor : p.m_BaseColor;
        for (int c = 0; c < 4; ++c)
            p.m_Color[c] = (1.0f - fade.m_F) * from[c] + fade.m_F * to[c];
    });
}

CParticleSystemCmd_ColorChannelRamp::CParticleSystemCmd_ColorChannelRamp(int32_t channel)
    : m_Channel(ClampChannel(channel))
{
}

void CParticleSystemCmd_ColorChannelRamp::Apply(CParticleSystem& system, float /*dt*/)
{
    const int c = m_Channel;
    ForEach(system, [c](Particle& p) {
        const ColorFade fade = FadeAt(p.m_Age, p.m_FadeIn, p.m_FadeOut);
        if (fade.m_Rising) {
            p.m_Color[c] = (1.0f - fade.m_F) * p.m_BaseColor[c] + fade.m_F * p.m_PeakColor[c];
        } else {
            // Without this limit a particle living past its fade-out would go beyond the base
            // value.
            const float f = std::min(fade.m_F, 1.0f);
            p.m_Color[c] = (1.0f - f) * p.m_PeakColor[c] + f * p.m_BaseColor[c];
        }
    });
}

void CParticleSystemCmd_KillOld::Apply(CParticleSystem& system, float /*dt*/)
{
    RemoveWhere(system, [this](const Particle& p) { return (m_Threshold > p.m_Age) == m_Flag; });
}

CParticleSystemCmd_KillColorIfAge::CParticleSystemCmd_KillColorIfAge(float threshold, int32_t channel, bool flag,
                                                                     float ageThreshold, bool ageFlag)
    : m_Threshold(threshold), m_Channel(ClampChannel(channel)), m_Flag(flag), m_AgeThreshold(ageThreshold),
      m_AgeFlag(ageFlag)
{
}

void CParticleSystemCmd_KillColorIfAge::Apply(CParticleSystem& system, float /*dt*/)
{
    RemoveWhere(system, [this](const Particle& p) {
        // The age test can shield particles that are still fading in. With age threshold 0.5 and
        // age flag false, channel threshold 0.01 and flag true, a particle aged 0.1 at value 0
        // stays, while one aged 0.6 at 0.005 goes.
        return (m_AgeThreshold > p.m_Age) == m_AgeFlag && (m_Threshold > p.m_Color[m_Channel]) == m_Flag;
    });
}

CParticleSystemCmd_Regen::CParticleSystemCmd_Regen(std::unique_ptr<CDomain_Disc> position,
                                                   std::unique_ptr<CDomain_Normal> velocity,
                                                   std::unique_ptr<CDomain_Normal1D> size,
                                                   std::unique_ptr<CDomain_Point> color, float alphaMean,
                                                   float alphaDeviation, float angleMean, float angleDeviation,
                                                   float ageMean, float ageDeviation, float rate)
    : m_PositionDomain(std::move(position)), m_VelocityDomain(std::move(velocity)), m_SizeDomain(std::move(size)),
      m_ColorDomain(std::move(color)), m_AlphaMean(alphaMean), m_AlphaDeviation(alphaDeviation),
      m_AngleMean(angleMean), m_AngleDeviation(angleDeviation), m_AgeMean(ageMean), m_AgeDeviation(ageDeviation),
      m_Rate(rate)
{
}

int32_t CParticleSystemCmd_Regen::TakeDue(float dt, int32_t room)
{
    if (m_Rate > 0.0f)
        m_Accumulator += dt;
    // Counted in floating point: a rate that is not a number, or a count past any int, stops
    // here rather than in a conversion.
    const float due = std::trunc(m_Accumulator * m_Rate);
    if (!(due >= 1.0f))
        return 0;
    // Gives up the time of all due particles, including those without room, and keeps the
    // fraction. At rate 40 an accumulated 0.06 s makes 2.4 due: 2 are taken and 0.01 s remains.
    // With room for one, the other is lost.
    m_Accumulator -= due / m_Rate;
    return static_cast<int32_t>(std::min(due, static_cast<float>(std::max(room, 0))));
}

void CParticleSystemCmd_Regen::Apply(CParticleSystem& system, float dt)
{
    // Returns before TakeDue, so no time builds up while the system is finishing.
    if (system.m_Finishing)
        return;
    // Room is measured against the present capacity, even if the system could grow.
    const int32_t n = TakeDue(dt, system.m_Capacity - system.m_Count);
    for (int32_t k = 0; k < n; ++k)
        Emit(system);
}

void CParticleSystemCmd_Regen::Emit(CParticleSystem& system)
{
    CRandomGenerator& random = system.Random();
    // Spin, frame and both fade times stay zero unless the initializer sets them.
    Particle p{};
    // The order of the draws is part of the result: swapping two of them gives different particles
    // from the same generator state.
    const float alpha = random.RandomNormal(m_AlphaMean, m_AlphaDeviation);
    const Vector3 rgb = m_ColorDomain->Sample(random);
    p.m_Age = random.RandomNormal(m_AgeMean, m_AgeDeviation);
    p.m_Angle = random.RandomNormal(m_AngleMean, m_AngleDeviation);
    p.m_Size = m_SizeDomain->Sample(random);
    p.m_Velocity = m_VelocityDomain->Sample(random);
    p.m_Position = m_PositionDomain->Sample(random) + system.m_Origin;
    // All three colours start equal, so a fade shows nothing until the initializer sets them
    // apart.
    p.m_Color = p.m_BaseColor = p.m_PeakColor = Color4{rgb.x, rgb.y, rgb.z, alpha};
    // Tested after the draws, so the generator advances even when the particle is discarded.
    if (m_Initializer && m_Initializer->Initialize(p))
        system.AddParticle(p);
}
