#pragma once
#include <cstdint>
#include <functional>

// The parts of the game that the world step reaches but that live above the simulation. The
// world holds each through a narrow interface whose default does nothing, so a world runs the
// same with or without them (tests, the menu world, a headless run).

class CBlob;
class CDavodavuva;
class CParticleSystemBase;

// ---- sound events ----
// Raised through CDavodavuva::m_EventCallback (event, a, b); the game turns them into sounds.
enum EWorldEvent : int {
    kEventWallHit = 1,        // a: volume, b: pitch
    kEventPlayerDied = 2,     // 0.25, 1.0
    kEventGravityAbsorbed = 3, // 1.0, 1.0: an attractor or carrier was swallowed
    kEventExitEntered = 5,    // 0.2, 0.7
    kEventExitDone = 6,       // 0.15, timer
    kEventAbsorbed = 8,       // a: volume, b: pitch
};
using WorldEventCallback = std::function<void(int event, float a, float b)>;

// ---- the millisecond clock of propulsion and hold-to-fire ----
class IMillisecondClock {
public:
    virtual ~IMillisecondClock() = default;
    // Wrapping 32-bit milliseconds; only differences mean anything.
    virtual uint32_t NowMilliseconds() = 0;
};

// The real clock (core's monotonic milliseconds). The world's default.
class CSystemClock : public IMillisecondClock {
public:
    uint32_t NowMilliseconds() override;
};

// A clock that moves only when told: tests and headless runs advance it by the frame time.
class CManualClock : public IMillisecondClock {
public:
    explicit CManualClock(uint32_t start = 0) : m_Now(start) {}
    uint32_t NowMilliseconds() override { return m_Now; }
    void Set(uint32_t ms) { m_Now = ms; }
    void Advance(uint32_t ms) { m_Now += ms; }

private:
    uint32_t m_Now;
};

// ---- particle bursts the world writes at the moment something happens ----
// A line of sparks through (m_CX, m_CY) along the unit direction (m_UX, m_UY), up to
// m_HalfLength to each side, m_Spacing apart, moving with (m_VX, m_VY).
struct SparkChord {
    float m_CX, m_CY;
    float m_UX, m_UY;
    float m_VX, m_VY;
    float m_HalfLength;
    float m_Spacing;
    float m_Intensity;
    float m_StepsPerSecond;
    bool m_Doubled; // the two blobs differ in matter
};

// The level's contact sparks. Null in the menu world; absorbing walls act only where it exists.
class ICollisionSparks {
public:
    virtual ~ICollisionSparks() = default;
    virtual void EmitChord(const SparkChord& /*chord*/) {}
    // One resting mark (the exit countdown).
    virtual void EmitMark(float /*x*/, float /*y*/) {}
};

// The puff of an ejection: 32 particles at (m_X, m_Y) with velocities drawn from a cone with
// apex (m_ApexVX, m_ApexVY) (the shooter's velocity after recoil), axis (m_AxisX, m_AxisY) (the
// ejected blob's velocity relative to the shooter) and outer radius m_ConeRadius.
struct EjectPuff {
    float m_X, m_Y;
    float m_ApexVX, m_ApexVY;
    float m_AxisX, m_AxisY;
    float m_ConeRadius;
    float m_Size;
};

class IEjectPuffs {
public:
    virtual ~IEjectPuffs() = default;
    virtual void EmitPuff(const EjectPuff& /*puff*/) {}
};

// Do-nothing sinks, for a level world that has no particle systems to write into.
ICollisionSparks& GetSilentCollisionSparks();
IEjectPuffs& GetSilentEjectPuffs();

// ---- the particle manager of the level ----
// It owns every particle system; blobs keep plain pointers to the systems that follow them.
class IWorldParticles {
public:
    virtual ~IWorldParticles() = default;
    // The systems of a level are about to be made (after its blobs are placed). The particles
    // draw from a generator of their own, seeded from these, never from the level's.
    virtual void BeginLevel(int32_t /*zone*/, int32_t /*level*/, uint32_t /*seed*/) {}
    // Advances every live system, once a world step.
    virtual void Update(float /*h*/, float /*speed*/) {}
    // The blob a system follows left the world: the system stops making particles and lets the
    // ones it has run out.
    virtual void FinishSystem(CParticleSystemBase* /*system*/) {}
    // The blob a system follows moved to another slot of the world's array.
    virtual void FollowBlob(CParticleSystemBase* /*system*/, CBlob* /*blob*/) {}
    // Deletes every system of the level.
    virtual void Clear() {}

    // The systems a level starts with, made once its blobs are placed. A creature's cloud and
    // the player's glow and trail go into the blob's list of systems.
    virtual void AttachCreatureSystem(CBlob& /*creature*/, int32_t /*brainType*/) {}
    virtual void AttachPlayerSystems(CBlob& /*player*/, bool /*trail*/) {}
    // The level's contact sparks and ejection puffs; the defaults let what they get fall away.
    virtual ICollisionSparks* CreateCollisionParticles() { return &GetSilentCollisionSparks(); }
    virtual IEjectPuffs* CreateEjectParticles() { return &GetSilentEjectPuffs(); }
};

// ---- timed text cards (tutorial and hint) ----
class IWorldScript {
public:
    virtual ~IWorldScript() = default;
    virtual void Update(float /*dt*/) {}
    virtual void Restart() {}
};

// ---- level statistics ----
// The record of (zone, level) is looked up at every call, so the world keeps no pointer into a
// table that can grow.
enum class EStatTime { TotalReal, TotalSimulated, ControlledReal, ControlledSimulated };
enum class EDeathCause { OrdinaryBlob, AttractorOrRepulsor, Creature, Wall };

class IWorldStats {
public:
    virtual ~IWorldStats() = default;
    virtual void AddTime(int32_t /*zone*/, int32_t /*level*/, EStatTime /*which*/, float /*seconds*/) {}
    virtual void CountDeath(int32_t /*zone*/, int32_t /*level*/, EDeathCause /*cause*/) {}
    virtual void CountPlay(int32_t /*zone*/, int32_t /*level*/) {}
    virtual void CountVariantWin(int32_t /*zone*/, int32_t /*level*/) {}
    virtual void Save() {}
    // A run of a zone starts: forget which zones the last wins newly opened.
    virtual void ClearNewlyUnlocked() {}
};

// ---- settings the step reads ----
class IWorldSettings {
public:
    virtual ~IWorldSettings() = default;
    virtual bool DrawHUD() const { return true; }        // "drawHUD", default on
    virtual float SoundLengths() const { return 2.0f; }  // "soundLengths", at least 0
};

// ---- the game above the world ----
class IWorldGame {
public:
    virtual ~IWorldGame() = default;
    // The step that set m_Won: the win bookkeeping (statistics, scores, achievements).
    virtual void OnLevelWon(CDavodavuva& /*world*/) {}
    // End of every step not already won: the collapse achievement test.
    virtual void AfterOutcome(CDavodavuva& /*world*/) {}
};

// ---- the levels ----
// Every level is defined above the simulation. The world calls SetupLevel once per (re)start,
// then GenerateBlob for the player (i = 0, attempt 0) and for each blob it places, again with a
// higher attempt number whenever it rejects one.
class ILevelDefinitions {
public:
    virtual ~ILevelDefinitions() = default;
    // Every setting of the world's zone and level, its walls and its introduction.
    virtual void SetupLevel(CDavodavuva& world) = 0;
    // Fills blob i (Reset first, so a brain the slot still held is deleted).
    virtual void GenerateBlob(CDavodavuva& world, int32_t i, int32_t attempt) = 0;
};
