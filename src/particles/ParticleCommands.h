#pragma once
#include <cstdint>
#include <memory>

#include "particles/Domains.h"
#include "particles/ParticleSystem.h"

// The operators of the command-driven systems. Each walks the particles from index 0; one that
// removes a particle looks at the same index again, which now holds what was the last one.

class CParticleSystemCmd_Age : public CParticleSystemCmd {
public:
    void Apply(CParticleSystem& system, float dt) override;
};

class CParticleSystemCmd_Move : public CParticleSystemCmd {
public:
    void Apply(CParticleSystem& system, float dt) override;
};

// Moves, and turns each particle at its spin.
class CParticleSystemCmd_MoveAndOrient : public CParticleSystemCmd {
public:
    void Apply(CParticleSystem& system, float dt) override;
};

// Each masked channel moves from the base colour towards the target over the duration, clamped
// to 0..1.
class CParticleSystemCmd_LinearColorRamp : public CParticleSystemCmd {
public:
    CParticleSystemCmd_LinearColorRamp(const Color4& target, const Color4& mask, float duration)
        : m_Target(target), m_Mask(mask), m_Duration(duration)
    {
    }
    void Apply(CParticleSystem& system, float dt) override;
    Color4 m_Target;
    Color4 m_Mask;
    float m_Duration;
};

// An exponential approach of the size to the target, per axis at its own rate.
class CParticleSystemCmd_LinearSizeRamp : public CParticleSystemCmd {
public:
    CParticleSystemCmd_LinearSizeRamp(const Vector3& target, const Vector3& rates, float duration)
        : m_Target(target), m_Rates(rates), m_Duration(duration)
    {
    }
    void Apply(CParticleSystem& system, float dt) override;
    Vector3 m_Target;
    Vector3 m_Rates;
    float m_Duration;
};

// Every axis of the size grows by the factor 1 + dt * k.
class CParticleSystemCmd_GeometricSizeRamp : public CParticleSystemCmd {
public:
    explicit CParticleSystemCmd_GeometricSizeRamp(float factor) : m_Factor(factor) {}
    void Apply(CParticleSystem& system, float dt) override;
    float m_Factor;
};

// How far a particle of the given age is along its fade: from base to peak over the fade-in
// (m_Rising), then from peak back to base over the fade-out. A fade of no time is a step, so
// no pair of times gives NaN.
struct ColorFade {
    bool m_Rising;
    float m_F;
};
ColorFade FadeAt(float age, float fadeIn, float fadeOut);

// All four channels along the fade with the operator's own times; f is not limited, so a
// particle past its fade-out overshoots the base colour.
class CParticleSystemCmd_InOutColorTimeRamp : public CParticleSystemCmd {
public:
    CParticleSystemCmd_InOutColorTimeRamp(float fadeIn, float fadeOut) : m_FadeIn(fadeIn), m_FadeOut(fadeOut) {}
    void Apply(CParticleSystem& system, float dt) override;
    float m_FadeIn;
    float m_FadeOut;
};

// One channel along the fade with each particle's own times, the fade-out stopping at the base.
class CParticleSystemCmd_ColorChannelRamp : public CParticleSystemCmd {
public:
    explicit CParticleSystemCmd_ColorChannelRamp(int32_t channel);
    void Apply(CParticleSystem& system, float dt) override;
    int32_t m_Channel;
};

// Removes a particle when (threshold > age) equals the flag: with the flag false, every
// particle aged `threshold` or more.
class CParticleSystemCmd_KillOld : public CParticleSystemCmd {
public:
    CParticleSystemCmd_KillOld(float threshold, bool flag) : m_Threshold(threshold), m_Flag(flag) {}
    void Apply(CParticleSystem& system, float dt) override;
    float m_Threshold;
    bool m_Flag;
};

// Removes a particle when (ageThreshold > age) equals the age flag and (threshold > the
// channel's value) equals the flag.
class CParticleSystemCmd_KillColorIfAge : public CParticleSystemCmd {
public:
    CParticleSystemCmd_KillColorIfAge(float threshold, int32_t channel, bool flag, float ageThreshold, bool ageFlag);
    void Apply(CParticleSystem& system, float dt) override;
    float m_Threshold;
    int32_t m_Channel;
    bool m_Flag;
    float m_AgeThreshold;
    bool m_AgeFlag;
};

// Completes a particle that a regenerator made; false discards it.
class CBlobParticleInitializer {
public:
    virtual ~CBlobParticleInitializer() = default;
    virtual bool Initialize(Particle& particle) = 0;
};

// Emits `m_Rate` particles a second from its domains (which it owns) while the system is not
// finishing. Particles that do not fit are dropped, not carried over; without an initializer
// nothing is emitted.
class CParticleSystemCmd_Regen : public CParticleSystemCmd {
public:
    CParticleSystemCmd_Regen(std::unique_ptr<CDomain_Disc> position, std::unique_ptr<CDomain_Normal> velocity,
                             std::unique_ptr<CDomain_Normal1D> size, std::unique_ptr<CDomain_Point> color,
                             float alphaMean, float alphaDeviation, float angleMean, float angleDeviation,
                             float ageMean, float ageDeviation, float rate);
    void Apply(CParticleSystem& system, float dt) override;

    std::unique_ptr<CDomain_Disc> m_PositionDomain;
    std::unique_ptr<CDomain_Normal> m_VelocityDomain;
    std::unique_ptr<CDomain_Normal1D> m_SizeDomain;
    std::unique_ptr<CDomain_Point> m_ColorDomain;
    float m_AlphaMean, m_AlphaDeviation;
    float m_AngleMean, m_AngleDeviation;
    float m_AgeMean, m_AgeDeviation;
    float m_Rate;              // particles per second
    float m_Accumulator = 0.0f; // seconds not yet turned into particles
    CBlobParticleInitializer* m_Initializer = nullptr; // not owned

private:
    // How many particles are due this update (the accumulator gives up their time).
    int32_t TakeDue(float dt, int32_t room);
    void Emit(CParticleSystem& system);
};
