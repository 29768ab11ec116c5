/*
 * Keeps particles packed at the front of one C-allocated array and lets a list of commands do the
 * work on them. Update hands the system itself to each command, which can add, change or remove
 * particles through it. Growth and removal both move records, so a particle's address and index
 * are good only until the next add or remove.
 */
#include "particles/ParticleSystem.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/Log.h"

bool GrowParticleArray(Particle*& particles, int32_t& capacity, ParticleReallocator reallocate)
{
    const int64_t wanted = static_cast<int64_t>(static_cast<double>(capacity) * 1.5);
    // A capacity of 10 grows to 15 and 3 to 4, but 1 truncates back to 1 and is refused here.
    if (wanted <= capacity || wanted > std::numeric_limits<int32_t>::max())
        return false;
    void* grown = reallocate(particles, static_cast<size_t>(wanted) * sizeof(Particle));
    if (!grown) {
        LogWarning(L"No memory to grow a particle system to %d particles: new particles are dropped",
                   static_cast<int>(wanted));
        return false;
    }
    // The block may have moved, so pointers into the old array are dead from here on.
    particles = static_cast<Particle*>(grown);
    capacity = static_cast<int32_t>(wanted);
    return true;
}

CParticleSystem::CParticleSystem(CRandomGenerator& random, int32_t capacity, bool growable, bool local,
                                 bool cullOffscreen)
    : m_Growable(growable), m_CullOffscreen(cullOffscreen), m_Random(random)
{
    m_Local = local;
    if (capacity > 0) {
        m_Particles = static_cast<Particle*>(std::malloc(static_cast<size_t>(capacity) * sizeof(Particle)));
        if (m_Particles)
            m_Capacity = capacity;
        else
            LogWarning(L"No memory for a particle system of %d particles", static_cast<int>(capacity));
    }
}

CParticleSystem::~CParticleSystem()
{
    m_Commands.clear(); // in list order
    std::free(m_Particles);
}

void CParticleSystem::AddCommand(std::unique_ptr<CParticleSystemCmd> command)
{
    if (command)
        m_Commands.push_back(std::move(command));
}

Particle* CParticleSystem::AddParticle(const Particle& particle)
{
    if (m_Count >= m_Capacity && m_Growable)
        GrowParticleArray(m_Particles, m_Capacity, &std::realloc);
    if (m_Count >= m_Capacity)
        return nullptr;
    Particle* stored = &m_Particles[m_Count++];
    std::memcpy(static_cast<void*>(stored), &particle, sizeof(Particle));
    return stored;
}

void CParticleSystem::RemoveParticle(int32_t index)
{
    if (index < 0 || index >= m_Count)
        return;
    // With five particles, removing index 1 copies record 4 into slot 1. A loop that removes as it
    // goes must look at the same index again.
    --m_Count;
    if (index != m_Count)
        std::memcpy(static_cast<void*>(&m_Particles[index]), &m_Particles[m_Count], sizeof(Particle));
}

void CParticleSystem::Update(float dt, float /*speed*/)
{
    for (const auto& command : m_Commands)
        command->Apply(*this, dt);
}
