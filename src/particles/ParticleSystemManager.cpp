/*
 * Holds the level's particle systems in numbered slots and passes each world step and each draw on
 * to them. An index stays tied to its system until Clear, because systems are never shifted
 * between slots.
 */
#include "particles/ParticleSystemManager.h"

CParticleSystemManager::~CParticleSystemManager() { Clear(); }

int32_t CParticleSystemManager::Add(std::unique_ptr<CParticleSystemBase> system)
{
    if (!system)
        return -1;
    ++m_AddedCount;
    for (size_t i = 0; i < m_Systems.size(); ++i) {
        // Clear leaves empty slots behind, so they are filled before the array grows; an index
        // from before a Clear may then name a different system.
        if (!m_Systems[i]) {
            m_Systems[i] = std::move(system);
            return static_cast<int32_t>(i);
        }
    }
    m_Systems.push_back(std::move(system));
    return static_cast<int32_t>(m_Systems.size() - 1);
}

void CParticleSystemManager::Update(float dt, float speed)
{
    for (const auto& system : m_Systems) {
        if (system && system->m_Alive)
            system->Update(dt, speed);
    }
}

CParticleSystemBase* CParticleSystemManager::GetAt(int32_t index) const
{
    if (index < 0 || index >= GetSlotCount())
        return nullptr;
    return m_Systems[static_cast<size_t>(index)].get();
}

void CParticleSystemManager::Clear()
{
    for (auto& system : m_Systems)
        system.reset();
    m_AddedCount = 0;
}

void CParticleSystemManager::Draw(float alpha)
{
    if (!m_Visible)
        return;
    for (const auto& system : m_Systems) {
        if (!system || !system->m_Alive)
            continue;
        // The renderer is looked up on every draw, so a system starts to show once its renderer
        // exists.
        if (CParticleSystemRenderer* renderer = system->GetRenderer())
            renderer->Draw(*system, alpha);
    }
}
