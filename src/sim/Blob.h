#pragma once
#include <cstdint>
#include <vector>

#include "sim/SimGlobals.h"

class CBlobBrain;
class CParticleSystemBase; // owned by the particle manager; blobs only refer to theirs
class IWorldParticles;

// Random state that animates a blob's look.
struct BlobAnimNoise {
    uint32_t m_Values[3]; // newest first
    float m_Phase;
    float m_Rate;
};

// Where a straight path first meets the arena wall, and the mirror image of the blob that
// continues the path after the bounce in a straight line.
struct WallContact {
    float m_Time = kNever;
    float m_ImageX = 0, m_ImageY = 0;
    float m_ImageVX = 0, m_ImageVY = 0;
    float m_NormalX = 0, m_NormalY = 0;
};

// Mass and radius are tied by mass = kSimPi * r^exponent. Exponent 2 (the default: mass is the
// disc's area) takes the exact square and square root instead of powf.
float MassForRadius(float radius, float exponent);
float RadiusForMass(float mass, float exponent);

// One mote of the world. Blobs live by value in the world's fixed array and are moved by
// copying when a hole is filled, so a blob stays a plain record: its only self-pointers are the
// list links (re-linked by the world), its only ownership the brain.
class CBlob {
public:
    CBlob();
    virtual ~CBlob();
    CBlob(const CBlob&) = delete;
    CBlob& operator=(const CBlob&) = delete;

    // Every field to zero/false/null, m_Id = id, m_ClaimedBy = -1, fresh animation noise. A
    // brain still held is deleted: a slot owns at most one brain at a time.
    void Reset(int32_t id);
    void SetRadius(float radius, float exponent);
    // A mass at or below 0 prints "zero mass!!!!" and gives radius 0 (never a NaN); the world
    // removes such blobs.
    void SetMass(float mass, float exponent);
    void RefreshEjectSpeed();
    // Copies every field, the brain pointer, the links and the particle systems included; the
    // caller decides which side keeps the brain.
    void CopyFrom(const CBlob& other);
    // As CopyFrom, but the particle-system list is handed over (the source keeps an empty one),
    // so moving a blob into a hole allocates nothing.
    void MoveFrom(CBlob& other);
    // Tells every attached particle system to finish and forgets them.
    void ReleaseParticleSystems(IWorldParticles& particles);

    void ScheduleSplit(int n) { m_SplitTimer = static_cast<float>(n) * 1.5f + 0.01f; }
    bool TickSplitTimer(float dt);
    void AdvanceAnim(float dt)
    {
        if (AdvanceAnimPhase(dt))
            TurnAnimNoise();
    }
    // AdvanceAnim in two halves: the phase moves on, and when it passed 1 the turn (which
    // draws a random value) follows.
    bool AdvanceAnimPhase(float dt)
    {
        m_AnimNoise.m_Phase += dt * m_AnimNoise.m_Rate;
        return m_AnimNoise.m_Phase > 1.0f;
    }
    // A phase past 1: a new random value comes in and the rate follows the blob's speed.
    void TurnAnimNoise();

    bool IsGravityBody() const { return m_IsAttractor || m_IsCarrier; }
    float Speed() const;

    // Predictions for two centres moving in straight lines.
    bool Overlaps(const CBlob& other) const;
    float TimeOfClosestApproach(const CBlob& other) const; // 1e10 at equal velocities
    float SeparationAt(const CBlob& other, float t, float* dx = nullptr, float* dy = nullptr) const;
    float ClosestApproachDistance(const CBlob& other, float maxT) const;
    // Time until the centres are `reach` apart; -1 when already within reach; false when they
    // never get that close (or only graze), or the contact is in the past.
    bool TimeToContact(const CBlob& other, float reach, float& t) const;
    float ApproachRate(const CBlob& other, float t, float* dvx = nullptr, float* dvy = nullptr) const;
    // Time until the disc touches the arena boundary along its path (kNever when it does not).
    float TimeToArenaWall(WallContact* contact = nullptr) const;

    int32_t m_Id;
    float m_X, m_Y;
    float m_Angle;
    float m_VX, m_VY;
    float m_FX, m_FY;
    float m_Mass;
    float m_Radius;
    float m_EjectSpeed;
    bool m_IsAttractor;
    bool m_IsCarrier;
    bool m_IsRepulsor;
    bool m_IsSeed;
    bool m_HasBrain;
    bool m_IsTarget;
    bool m_IsFrozen;
    bool m_IsAntimatter;
    bool m_HalfForceOnce;
    int32_t m_ClaimedBy;
    float m_SplitTimer;
    int32_t m_SeedCount;
    bool m_EatenThisStep;
    float m_GrowthPulse;
    float m_GrowthGlow;
    float m_GrowthThisStep;
    float m_ImpactDamping;
    CBlob* m_Prev;
    CBlob* m_Next;
    BlobAnimNoise m_AnimNoise;
    CBlobBrain* m_Brain;
    std::vector<CParticleSystemBase*> m_ParticleSystems;

private:
    void CopyFields(const CBlob& other);
};
