#pragma once
#include "particles/ParticleRenderer.h"
#include "particles/ParticleVector.h"

class CBlob;

// Every particle system: the manager owns it, advances it once per world step while it is
// alive, and draws it through the renderer it names.
class CParticleSystemBase {
public:
    CParticleSystemBase() = default;
    virtual ~CParticleSystemBase() = default;
    CParticleSystemBase(const CParticleSystemBase&) = delete;
    CParticleSystemBase& operator=(const CParticleSystemBase&) = delete;

    virtual EParticleRenderer RendererKind() const = 0;
    // Null until the drawing side has made the renderer.
    CParticleSystemRenderer* GetRenderer() const { return GetParticleRenderer(RendererKind()); }
    // dt: seconds of simulated time; speed: the square root of the world's time dilation.
    virtual void Update(float dt, float speed) = 0;
    // Set when the blob the system follows leaves the world: no new particles, the existing
    // ones run out.
    virtual void SetFinishing(bool flag) { m_Finishing = flag; }
    // The blob the system follows moved to another slot of the world's array, or (null) is no
    // longer there to follow. Systems that follow no blob ignore it.
    virtual void SetBlob(CBlob* /*blob*/) {}

    bool m_Alive = true; // nothing in the game clears it; the manager skips systems without it
    bool m_Finishing = false;
    bool m_Local = false; // particle positions are relative to m_Origin
    Vector3 m_Origin;
};
