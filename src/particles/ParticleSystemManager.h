#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "particles/ParticleSystemBase.h"

// Owns every particle system of the level. Slots may be empty and are reused; the live systems
// are advanced and drawn in slot order.
class CParticleSystemManager {
public:
    CParticleSystemManager() = default;
    virtual ~CParticleSystemManager();
    CParticleSystemManager(const CParticleSystemManager&) = delete;
    CParticleSystemManager& operator=(const CParticleSystemManager&) = delete;

    // The manager owns the system from now on; it goes into the first empty slot, whose index
    // comes back, or at the end. A null system is not added (-1).
    int32_t Add(std::unique_ptr<CParticleSystemBase> system);
    // Every non-null live system, in slot order.
    void Update(float dt, float speed);
    // Null for an empty slot or an index outside the array.
    CParticleSystemBase* GetAt(int32_t index) const;
    int32_t GetSlotCount() const { return static_cast<int32_t>(m_Systems.size()); }
    // Deletes every system; the slots stay, empty.
    void Clear();
    // Every live system through its renderer (nothing while not visible). A system whose
    // renderer has not been made yet is skipped.
    void Draw(float alpha);

    bool m_Visible = true; // nothing in the game clears it
    int32_t m_AddedCount = 0; // systems added since the last Clear

private:
    std::vector<std::unique_ptr<CParticleSystemBase>> m_Systems;
};
