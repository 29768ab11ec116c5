#pragma once
#include "particles/ParticleSystem.h"

// The level's two shared effect systems. Nothing emits into them by itself: the world writes
// bursts into them when something happens (particles/Bursts.h).

// Puffs of ejected mass: they turn violet and transparent over 1.25 s while they shrink.
class CFireMassParticleSystem : public CParticleSystem {
public:
    CFireMassParticleSystem(CRandomGenerator& random, int32_t capacity, bool growable, bool local, bool cullOffscreen);
    EParticleRenderer RendererKind() const override { return EParticleRenderer::FireMass; }
};

// Contact sparks: white at their peak alpha, fading out over 0.3 s while they grow.
class CCollisionParticleSystem : public CParticleSystem {
public:
    CCollisionParticleSystem(CRandomGenerator& random, int32_t capacity, bool growable, bool local,
                             bool cullOffscreen);
    EParticleRenderer RendererKind() const override { return EParticleRenderer::Collision; }
};
