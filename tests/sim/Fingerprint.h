#pragma once
// Fingerprints of whole runs of the world step: every blob record after every few steps, the
// census, the player's bookkeeping, every sound event, spark chord and ejection puff, hashed.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "sim/World.h"

namespace sim_test {

// FNV-1a over bytes.
class CHash {
public:
    void Bytes(const void* data, size_t n)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t k = 0; k < n; ++k) {
            m_Value ^= p[k];
            m_Value *= 0x100000001b3ull;
        }
    }
    template <class T>
    void Put(const T& value)
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        Bytes(bytes, sizeof(T));
    }
    void Text(const std::string& s) { Bytes(s.data(), s.size()); }
    uint64_t Value() const { return m_Value; }

private:
    uint64_t m_Value = 0xcbf29ce484222325ull;
};

// Every burst goes straight into the hash, in the order the world writes them.
class CHashingSparks : public ICollisionSparks {
public:
    explicit CHashingSparks(CHash& hash) : m_Hash(hash) {}
    void EmitChord(const SparkChord& c) override;
    void EmitMark(float x, float y) override;
    CHash& m_Hash;
};

class CHashingPuffs : public IEjectPuffs {
public:
    explicit CHashingPuffs(CHash& hash) : m_Hash(hash) {}
    void EmitPuff(const EjectPuff& p) override;
    CHash& m_Hash;
};

class CHashingStats : public IWorldStats {
public:
    explicit CHashingStats(CHash& hash) : m_Hash(hash) {}
    void CountDeath(int32_t, int32_t, EDeathCause cause) override { m_Hash.Put(static_cast<int>(cause) + 100); }
    void Save() override { m_Hash.Put(-7); }
    CHash& m_Hash;
};

// A level's particle manager whose burst sinks are the hashing ones.
class CHashingParticles : public IWorldParticles {
public:
    CHashingParticles(CHashingSparks& sparks, CHashingPuffs& puffs) : m_Sparks(sparks), m_Puffs(puffs) {}
    ICollisionSparks* CreateCollisionParticles() override { return &m_Sparks; }
    IEjectPuffs* CreateEjectParticles() override { return &m_Puffs; }
    CHashingSparks& m_Sparks;
    CHashingPuffs& m_Puffs;
};

// Every creature's own state: what it fears, expects to meet and hunts, its look, spin and
// schedule; with `plans`, also the plans its last decision looked at.
void HashBrains(CHash& hash, const CDavodavuva& w, bool plans);

// One world with every hook writing into the hash.
class CFingerprintRun {
public:
    CFingerprintRun();
    ~CFingerprintRun();
    CFingerprintRun(const CFingerprintRun&) = delete;
    CFingerprintRun& operator=(const CFingerprintRun&) = delete;

    CDavodavuva& W() { return *m_World; }
    // Step k of the run (1/60 s): the world's bookkeeping hashed, and every blob when k is a
    // multiple of dumpEvery.
    void Step(int k, int dumpEvery);
    // Levels come from these definitions, their bursts into the hash.
    void UseLevels(ILevelDefinitions& definitions);
    uint64_t Value() const { return m_Hash.Value(); }

    std::unique_ptr<CDavodavuva> m_World;
    CManualClock m_Clock{5000};
    CHash m_Hash;
    CHashingSparks m_Sparks;
    CHashingPuffs m_Puffs;
    CHashingStats m_Stats;
    CHashingParticles m_Particles;
};

} // namespace sim_test
