#pragma once
#include "particles/PhysicsParticleSystem.h"

// Sparks orbiting a biophobe on springs towards breathing spheres, their orbit planes slowly
// precessing, each leaving a glowing ribbon. Positions are in cloud radii.
class CAtomicParticleSystem : public CPhysicsParticleSystem {
public:
    CAtomicParticleSystem(CRandomGenerator& random, CBlob* blob, uint32_t count);
    EParticleRenderer RendererKind() const override { return EParticleRenderer::Atomic; }
    // Steps of at most 0.2 s; once finishing the cloud vanishes (its trails are not drawn).
    void Update(float dt, float speed) override;

protected:
    void InitParticle(uint32_t index, PhysicsParticle& particle) override;

private:
    void StepParticle(PhysicsParticle& p, float h, float precession);
};
