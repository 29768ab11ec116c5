#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "particles/Particle.h"
#include "particles/ParticleSystemBase.h"

class CParticleSystem;
class CRandomGenerator;

// An operator of a command-driven system; the system applies its list in order every update.
class CParticleSystemCmd {
public:
    virtual ~CParticleSystemCmd() = default;
    virtual void Apply(CParticleSystem& system, float dt) = 0;
};

// Grows an array of particles to trunc(capacity * 1.5) with `reallocate` (std::realloc in the
// game). True when it grew; when the allocation fails the old storage and capacity stay as
// they were, and false comes back (as it does for a capacity that cannot grow: 0 or 1).
using ParticleReallocator = void* (*)(void*, size_t);
bool GrowParticleArray(Particle*& particles, int32_t& capacity, ParticleReallocator reallocate);

// A system whose particles are plain records in one array, given behaviour by a list of
// operators. Particles are dense from index 0; removal moves the last one into the hole.
class CParticleSystem : public CParticleSystemBase {
public:
    // The generator the system's operators (and its owner's bursts) draw from.
    CParticleSystem(CRandomGenerator& random, int32_t capacity, bool growable, bool local, bool cullOffscreen);
    ~CParticleSystem() override;

    // The system takes ownership.
    void AddCommand(std::unique_ptr<CParticleSystemCmd> command);
    // The stored copy, or null when the array is full (and cannot grow): the particle is
    // dropped without a report.
    Particle* AddParticle(const Particle& particle);
    // An index outside 0 .. m_Count - 1 does nothing.
    void RemoveParticle(int32_t index);
    // Applies every command in list order; speed is not used by this family.
    void Update(float dt, float speed) override;

    CRandomGenerator& Random() { return m_Random; }

    bool m_Growable;
    bool m_CullOffscreen; // the renderer removes particles that lie wholly outside the view
    float m_Opacity = 1.0f; // multiplies every particle's alpha when drawn
    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
    Particle* m_Particles = nullptr; // C allocator, so that it can grow in place

private:
    CRandomGenerator& m_Random;
    std::vector<std::unique_ptr<CParticleSystemCmd>> m_Commands;
};
