#pragma once
#include <cstdint>
#include <vector>

#include "particles/ParticleSystemBase.h"
#include "particles/ParticleTrail.h"

class CBlob;
class CRandomGenerator;

// A particle of a cloud that follows a blob. Particles never die: one whose life runs out is
// given a fresh start in place.
struct PhysicsParticle {
    Vector3 m_Position; // relative to the origin (every cloud of the game is local)
    Vector3 m_Velocity;
    Vector3 m_Force; // gathered during one update
    float m_Shade = 0.0f; // 0..1 brightness memory of the haze
    float m_Angle = 0.0f; // degrees
    float m_Spin = 0.0f;  // degrees per second
    float m_Aspect = 1.0f; // width-to-height factor of the drawn quad
    float m_AspectVelocity = 0.0f;
    float m_Life = 0.0f;     // from 1 down to 0; drives the alpha envelope
    float m_LifeRate = 0.0f; // per second
    float m_Size = 0.0f;     // half size of the drawn quad
    bool m_SizeIsRelative = false; // m_Size is in cloud radii
    float m_Stiffness = 0.0f, m_OrbitRadius = 0.0f, m_OrbitFrequency = 0.0f;
    Color4 m_Color{};
    ParticleTrail m_Trail;
};

// 1 - 4 (0.5 - life)^2: 0 at life 1 and 0, 1 at 0.5.
float LifeEnvelope(float life);
// The cloud's own step for a world step dt at speed sqrt(time dilation); 0 (the cloud stands
// still) unless both are positive numbers.
float CloudStep(float dt, float speed);

// A cloud of a fixed number of particles moving under simple forces in a frame attached to its
// blob, and integrated by the system itself.
class CPhysicsParticleSystem : public CParticleSystemBase {
public:
    CPhysicsParticleSystem(CRandomGenerator& random, CBlob* blob, uint32_t count, bool local, float radiusFactor);

    // Runs a few steps of 0.1 s so that a new cloud starts settled.
    virtual void WarmUp();
    // The flow field at a point of the unit sphere; none in the base.
    virtual Vector3 FlowForce(const Vector3& direction) const;
    void SetBlob(CBlob* blob) override { m_Blob = blob; }

    // A cloud radius the forces can divide by. The cloud of a blob with no positive size (a
    // zero-mass blob on its way out) stands still.
    static bool HasSize(float cloudRadius);

    uint32_t m_Count;
    std::vector<PhysicsParticle> m_Particles;
    bool m_WideTrails = false; // trails drawn wide and faint, scaled with the cloud
    float m_RadiusFactor;
    float m_CloudRadius;
    float m_Time = 0.0f; // seconds of the system's own step
    bool m_DrawHeads = false;
    bool m_DrawTrails = false;
    CBlob* m_Blob; // not owned; null once the blob has left the world
    Vector3 m_PrevOriginVelocity;
    Vector3 m_PrevOrigin;
    const ParticleFrame* m_Look = nullptr; // overrides the renderer's frames; not owned

protected:
    // Makes the particles (angle 0, aspect 1, empty trail) and starts each with InitParticle.
    void AllocateParticles();
    virtual void InitParticle(uint32_t index, PhysicsParticle& particle) = 0;
    // The start the volvox cells and the haze share: on the cloud's sphere, a random velocity
    // of up to `spread` cloud radii a second on each axis, a full life that lasts 7 to 20 s.
    void StartOnSphere(PhysicsParticle& particle, float spread);
    int m_WarmUpSteps = 10;
    CRandomGenerator& m_Random;
};

// The frame a cloud's heads are drawn with: its look when set; otherwise the renderer's first
// frame, or its second when it has one and the player is bigger than the cloud's blob. Null
// when there is nothing to draw with.
const ParticleFrame* ChooseHeadFrame(const CPhysicsParticleSystem& system, const ParticleFrame* frames, size_t count,
                                     float playerRadius);
