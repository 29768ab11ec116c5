#pragma once
#include <cstdint>
#include <memory>

#include "core/Random.h"
#include "particles/ParticleSystemManager.h"
#include "sim/WorldHooks.h"

class CCollisionParticleSystem;
class CFireMassParticleSystem;
class CParticleSystem;

// The particles of the world's levels: the manager with every system of the level, the
// creatures' clouds, the player's haze and trail, and the two effect systems the world writes
// its bursts into. Particles draw from a generator of their own, seeded for each level, and
// only read the blobs: a level plays the same to the bit with them and without.
class CWorldParticles : public IWorldParticles {
public:
    CWorldParticles() = default;
    ~CWorldParticles() override = default;
    CWorldParticles(const CWorldParticles&) = delete;
    CWorldParticles& operator=(const CWorldParticles&) = delete;

    // ---- the world's hooks ----
    // The level's systems are about to be made: what an earlier level left goes, and the
    // generator starts the level's own sequence.
    void BeginLevel(int32_t zone, int32_t level, uint32_t seed) override;
    void Update(float h, float speed) override;
    // The system lets its particles run out and forgets the blob it followed.
    void FinishSystem(CParticleSystemBase* system) override;
    void FollowBlob(CParticleSystemBase* system, CBlob* blob) override;
    void Clear() override;
    void AttachCreatureSystem(CBlob& creature, int32_t brainType) override;
    void AttachPlayerSystems(CBlob& player, bool trail) override;
    ICollisionSparks* CreateCollisionParticles() override;
    IEjectPuffs* CreateEjectParticles() override;

    // The looks of the player's and the feraxes' hazes, lent by the renderer once it has made
    // them (null until then); a haze made afterwards wears them. Not owned.
    void SetLooks(const ParticleFrame* playerLook, const ParticleFrame* feraxLook);
    // A creature's cloud as a level gives it, warmed up (null for a kind that has none). The
    // level introduction makes one for its demonstration creature the same way.
    std::unique_ptr<CParticleSystemBase> MakeCreatureSystem(CBlob& creature, int32_t brainType);
    // The same, drawing from another generator (which must outlive the system): the drawing's
    // own clouds leave the level's sequence alone.
    std::unique_ptr<CParticleSystemBase> MakeCreatureSystem(CBlob& creature, int32_t brainType,
                                                            CRandomGenerator& random) const;

    CParticleSystemManager& Manager() { return m_Manager; }
    // The level's effect systems (null outside a level, and in the menu world).
    CCollisionParticleSystem* GetCollisionParticles() const;
    CFireMassParticleSystem* GetEjectParticles() const;

private:
    class CSparkWriter : public ICollisionSparks {
    public:
        void EmitChord(const SparkChord& chord) override;
        void EmitMark(float x, float y) override;
        CCollisionParticleSystem* m_System = nullptr;
    };
    class CPuffWriter : public IEjectPuffs {
    public:
        void EmitPuff(const EjectPuff& puff) override;
        CFireMassParticleSystem* m_System = nullptr;
    };

    void Attach(CBlob& blob, std::unique_ptr<CParticleSystemBase> system);

    CParticleSystemManager m_Manager;
    CRandomGenerator m_Random;
    CSparkWriter m_Sparks;
    CPuffWriter m_Puffs;
    const ParticleFrame* m_PlayerLook = nullptr;
    const ParticleFrame* m_FeraxLook = nullptr;
};
