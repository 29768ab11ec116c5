/*
 * Connects the game world to its particle systems: it builds them, hands them to the manager and
 * keeps plain pointers for those who must reach them later. Creature and player systems are listed
 * on their blob, while sparks and puffs are reached through two small writer objects. BeginLevel
 * comes first, since it removes the old systems and reseeds the generator the new ones draw from.
 * The manager is the sole owner, so the other pointers are valid only until Clear.
 */
#include "particles/WorldParticles.h"

#include "particles/AtomicParticleSystem.h"
#include "particles/BlobTrail.h"
#include "particles/Bursts.h"
#include "particles/EffectSystems.h"
#include "particles/NoiseParticleSystem.h"
#include "particles/VolvoxParticleSystem.h"
#include "sim/Blob.h"
#include "sim/BlobBrain.h"

namespace {

// The level's systems and their sizes.
constexpr int32_t kCollisionCapacity = 5000;
constexpr int32_t kEjectCapacity = 1000;
constexpr int32_t kTrailCapacity = 1000;
constexpr uint32_t kAtomicParticles = 30;
constexpr uint32_t kVolvoxParticles = 20;
constexpr uint32_t kHazeParticles = 500;

// What sets one haze apart from another; the values are passed to the haze's constructor.
struct HazeKind {
    Color4 m_Color;
    float m_RadiusFactor;
    float m_ColorStrength;
};
constexpr HazeKind kFeraxHaze{{1.0f, 1.0f, 1.0f, 1.0f}, 0.9f, 0.0f};
constexpr HazeKind kPlayerHaze{{1.0f, 1.0f, 1.0f, 0.7f}, 0.96f, 0.8f};

uint32_t LevelSeed(int32_t zone, int32_t level, uint32_t seed)
{
    // Mixed so that neighbouring levels and variants start far apart in the sequence.
    uint32_t h = seed ^ 0x9e3779b9u;
    // Zone and level enter in separate rounds, so zone 1 level 2 and zone 2 level 1 do not simply
    // cancel to the same value. Unsigned arithmetic wraps, which the mixing relies on.
    h = (h ^ static_cast<uint32_t>(zone)) * 0x85ebca6bu;
    h = (h ^ static_cast<uint32_t>(level)) * 0xc2b2ae35u;
    // Multiplication carries changes only upwards, so the high half is folded back into the low
    // bits.
    return h ^ (h >> 16);
}

} // namespace

void CWorldParticles::BeginLevel(int32_t zone, int32_t level, uint32_t seed)
{
    // The old systems hold references to the generator, so they go before it is seeded again. The
    // same zone, level and seed then start the same sequence.
    Clear();
    m_Random.Seed(LevelSeed(zone, level, seed));
}

void CWorldParticles::Update(float h, float speed) { m_Manager.Update(h, speed); }

void CWorldParticles::FinishSystem(CParticleSystemBase* system)
{
    if (!system)
        return;
    // The system stays in its manager slot and keeps being updated; it only loses the blob, so
    // nothing reads a blob that is going away.
    system->SetFinishing(true);
    system->SetBlob(nullptr);
}

void CWorldParticles::FollowBlob(CParticleSystemBase* system, CBlob* blob)
{
    if (system)
        system->SetBlob(blob);
}

void CWorldParticles::Clear()
{
    m_Manager.Clear();
    // The writers outlive the systems they point to. With null here, emit calls do nothing until
    // the Create methods run again.
    m_Sparks.m_System = nullptr;
    m_Puffs.m_System = nullptr;
}

void CWorldParticles::SetLooks(const ParticleFrame* playerLook, const ParticleFrame* feraxLook)
{
    // Looks are copied into a system when it is made, so systems that already exist keep the ones
    // they had.
    m_PlayerLook = playerLook;
    m_FeraxLook = feraxLook;
}

std::unique_ptr<CParticleSystemBase> CWorldParticles::MakeCreatureSystem(CBlob& creature, int32_t brainType)
{
    // Draws from the level's own generator and so advances its sequence; the other overload leaves
    // that sequence alone when given a different generator.
    return MakeCreatureSystem(creature, brainType, m_Random);
}

std::unique_ptr<CParticleSystemBase> CWorldParticles::MakeCreatureSystem(CBlob& creature, int32_t brainType,
                                                                         CRandomGenerator& random) const
{
    // The result belongs to the caller and is not yet updated or drawn; Attach does that part. The
    // generator passed in must outlive the system, which goes on drawing from it.
    switch (brainType) {
    case kBrainBiophobe: {
        auto atomic = std::make_unique<CAtomicParticleSystem>(random, &creature, kAtomicParticles);
        atomic->WarmUp();
        return atomic;
    }
    case kBrainOvarium:
        // No WarmUp here: this constructor runs its own, and a second would advance the cloud by
        // another second.
        return std::make_unique<CVolvoxParticleSystem>(random, &creature, kVolvoxParticles);
    case kBrainFerax: {
        auto haze = std::make_unique<CNoiseParticleSystem>(random, &creature, kHazeParticles, kFeraxHaze.m_Color,
                                                           kFeraxHaze.m_RadiusFactor, kFeraxHaze.m_ColorStrength);
        haze->m_Look = m_FeraxLook;
        haze->WarmUp();
        return haze;
    }
    default:
        return nullptr;
    }
}

void CWorldParticles::Attach(CBlob& blob, std::unique_ptr<CParticleSystemBase> system)
{
    if (!system)
        return;
    // The blob gets a plain pointer, taken before the move below empties the unique_ptr.
    blob.m_ParticleSystems.push_back(system.get());
    m_Manager.Add(std::move(system));
}

void CWorldParticles::AttachCreatureSystem(CBlob& creature, int32_t brainType)
{
    Attach(creature, MakeCreatureSystem(creature, brainType));
}

void CWorldParticles::AttachPlayerSystems(CBlob& player, bool trail)
{
    // The trail is attached before the haze, so it gets the lower slot and is updated and drawn
    // first.
    if (trail)
        Attach(player, std::make_unique<CBlobTrailParticleSystem>(m_Random, &player, kTrailCapacity, false));
    auto haze = std::make_unique<CNoiseParticleSystem>(m_Random, &player, kHazeParticles, kPlayerHaze.m_Color,
                                                       kPlayerHaze.m_RadiusFactor, kPlayerHaze.m_ColorStrength);
    haze->m_Look = m_PlayerLook;
    haze->WarmUp();
    Attach(player, std::move(haze));
}

ICollisionSparks* CWorldParticles::CreateCollisionParticles()
{
    auto system = std::make_unique<CCollisionParticleSystem>(m_Random, kCollisionCapacity, true, false, true);
    // A second call points the writer at the new system; the earlier one stays with the manager
    // but receives no more sparks.
    m_Sparks.m_System = system.get();
    m_Manager.Add(std::move(system));
    return &m_Sparks;
}

IEjectPuffs* CWorldParticles::CreateEjectParticles()
{
    auto system = std::make_unique<CFireMassParticleSystem>(m_Random, kEjectCapacity, true, false, false);
    m_Puffs.m_System = system.get();
    m_Manager.Add(std::move(system));
    // The writer is a member of this object, so the returned pointer survives a Clear even though
    // the system behind it does not.
    return &m_Puffs;
}

// Null after a Clear, until the sparks are created again.
CCollisionParticleSystem* CWorldParticles::GetCollisionParticles() const { return m_Sparks.m_System; }

CFireMassParticleSystem* CWorldParticles::GetEjectParticles() const { return m_Puffs.m_System; }

void CWorldParticles::CSparkWriter::EmitChord(const SparkChord& chord)
{
    // The leading colons are needed: inside this class the plain name finds the member, which
    // takes no system.
    if (m_System)
        ::EmitChord(*m_System, chord);
}

void CWorldParticles::CSparkWriter::EmitMark(float x, float y)
{
    if (m_System)
        EmitExitMark(*m_System, x, y);
}

void CWorldParticles::CPuffWriter::EmitPuff(const EjectPuff& puff)
{
    // A puff sent while there is no system is dropped silently.
    if (m_System)
        EmitEjectPuff(*m_System, puff);
}
