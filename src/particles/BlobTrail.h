#pragma once
#include <memory>

#include "particles/ParticleCommands.h"

class CBlob;

// A command-driven system that follows a blob.
class CBlobParticleSystem : public CParticleSystem {
public:
    CBlobParticleSystem(CRandomGenerator& random, CBlob* blob, int32_t capacity, bool growable, bool local,
                        bool cullOffscreen)
        : CParticleSystem(random, capacity, growable, local, cullOffscreen), m_Blob(blob)
    {
    }
    void SetBlob(CBlob* blob) override { m_Blob = blob; }
    CBlob* m_Blob; // not owned; null once the blob has left the world
};

// Spin, fade times and peak brightness of a new trail particle, from the blob's speed and size.
class CBlobTrailParticleInitializer : public CBlobParticleInitializer {
public:
    explicit CBlobTrailParticleInitializer(CBlob* blob) : m_Blob(blob) {}
    // False (the particle is dropped) when there is no blob, or no size to relate it to.
    bool Initialize(Particle& particle) override;
    CBlob* m_Blob; // not owned
};

// The shimmer behind the player: sparkles born just inside the blob's edge that fade in and out
// while they drift, turn and grow. Faster and relatively smaller blobs emit more, brighter and
// shorter-lived ones. Not growable; never culled.
class CBlobTrailParticleSystem : public CBlobParticleSystem {
public:
    CBlobTrailParticleSystem(CRandomGenerator& random, CBlob* blob, int32_t capacity, bool local);
    EParticleRenderer RendererKind() const override { return EParticleRenderer::BlobTrail; }
    // Retunes the emitter from the blob (unless finishing), then applies the commands.
    void Update(float dt, float speed) override;
    void SetBlob(CBlob* blob) override;

    // The parts retuned every update; they belong to the regenerator and the command list.
    CDomain_Normal* m_VelocityDomain;
    CDomain_Disc* m_PositionDomain;
    CDomain_Normal1D* m_SizeDomain;
    CParticleSystemCmd_LinearSizeRamp* m_SizeRamp;
    CParticleSystemCmd_Regen* m_Regen;
    std::unique_ptr<CBlobTrailParticleInitializer> m_Initializer;

private:
    void Retune(const CBlob& blob);
};
