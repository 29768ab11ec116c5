#pragma once
#include "particles/PhysicsParticleSystem.h"

// The dense haze of a ferax and of the player: particles streaming over a sphere along a noise
// flow field, the later ones following the blob less tightly, dimmer where they face away and
// burning out faster when thrown off the surface. Drawn with the look its owner sets.
class CNoiseParticleSystem : public CPhysicsParticleSystem {
public:
    CNoiseParticleSystem(CRandomGenerator& random, CBlob* blob, uint32_t count, const Color4& color,
                         float radiusFactor, float colorStrength);
    EParticleRenderer RendererKind() const override { return EParticleRenderer::Noise; }
    // Steps of at most 0.15 s. A finishing haze drifts on and fades by 0.95 every 0.03 s.
    void Update(float dt, float speed) override;
    // The haze keeps the blob's last motion: its velocity goes into every particle.
    void SetFinishing(bool flag) override;
    Vector3 FlowForce(const Vector3& direction) const override;

    float m_FlowTime = 0.0f;
    float m_ColorStrength; // 0..1: how much the shade darkens the colour
    Color4 m_Color;

protected:
    void InitParticle(uint32_t index, PhysicsParticle& particle) override;

private:
    // What the flow field shares between all particles of one update.
    struct FlowFrame {
        Vector3 m_Reference;
        float m_Reach;
    };
    FlowFrame MakeFlowFrame() const;
    static Vector3 FlowAt(const FlowFrame& frame, const Vector3& n);
    // The origin's velocity V and its change A over the step.
    struct OriginMotion {
        Vector3 m_Velocity;
        Vector3 m_Change;
    };
    OriginMotion FollowOrigin(float h);
    void Drift(float h, float damping);
    void StepParticle(uint32_t i, PhysicsParticle& p, float h, float damping, const FlowFrame& flow,
                      const OriginMotion& origin);
};
