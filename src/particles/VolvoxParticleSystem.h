#pragma once
#include "particles/PhysicsParticleSystem.h"

// A shell of slowly tumbling cells around an ovarium, carried over the sphere by a noise flow.
class CVolvoxParticleSystem : public CPhysicsParticleSystem {
public:
    // Warms itself up.
    CVolvoxParticleSystem(CRandomGenerator& random, CBlob* blob, uint32_t count);
    EParticleRenderer RendererKind() const override { return EParticleRenderer::Volvox; }
    // Takes the step as it comes; once finishing the cells vanish (their heads are not drawn).
    void Update(float dt, float speed) override;
    Vector3 FlowForce(const Vector3& direction) const override;

    float m_FlowTime = 0.0f;

protected:
    void InitParticle(uint32_t index, PhysicsParticle& particle) override;

private:
    void StepParticle(PhysicsParticle& p, float h, float damping);
};
