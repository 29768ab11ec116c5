#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/WideString.h"
#include "sim/Blob.h"
#include "sim/BrainIndex.h"
#include "sim/LevelGeom.h"
#include "sim/SimGlobals.h"
#include "sim/SortedList.h"
#include "sim/WorldHooks.h"

// Goal bits of a level.
constexpr int32_t kGoalBiggest = 0x01;
constexpr int32_t kGoalMajority = 0x02;
constexpr int32_t kGoalTargets = 0x04;
constexpr int32_t kGoalSpecials = 0x08;
constexpr int32_t kGoalBiggestNoGravity = 0x10;
constexpr int32_t kGoalLastBlob = 0x20;
constexpr int32_t kGoalExit = 0x40;

constexpr int kMaxGeometry = 100;
constexpr int kMaxTracked = 10;

// What the census of the world step (walls pass) found, for the outcome test.
struct WorldCensus {
    float m_SmallestMass = 1e7f;       // lightest matter blob other than the player
    float m_SmallerMassSum = 0.0f;     // matter lighter than the player
    float m_NextBiggerMass = 1e30f;    // lightest blob heavier than the player
    float m_BiggestOtherMass = 0.0f;
    float m_AntimatterMass = 0.0f;
    float m_BiggestSpecialMass = 0.0f; // attractors, carriers, repulsors, creatures, targets
    bool m_TargetExists = false;
    bool m_CreatureExists = false;
    bool m_GravityBodyExists = false;  // an attractor or a carrier
    bool m_RepulsorExists = false;
};

// What absorbing a touching pair did (CDavodavuva::Absorb): nothing consumed, the first blob
// consumed (an attractor second swallowed it), or the second consumed.
enum class EAbsorb { Nothing = 0, FirstConsumed = 1, SecondConsumed = 2 };

// What a contact leaves the collision sweep to do: go on, start again from the blob that now
// holds the consumed one's place, or stop (the list is used up).
enum class ESweep { Continue = 0, Restart = 1, End = 2 };

struct WallPass;

// The world: every blob of the level by value (blob 0 is the player), the walls, the goal and
// outcome state, the time controls and the physics tuning. One process-wide object, reached
// through GetWorld(); tests may make their own.
class CDavodavuva {
public:
    CDavodavuva();
    virtual ~CDavodavuva();
    CDavodavuva(const CDavodavuva&) = delete;
    CDavodavuva& operator=(const CDavodavuva&) = delete;

    // ---- the step ----
    void Step(float dt, bool inControl);

    // ---- blobs and the x-sorted list ----
    CBlob& Blob(int i) { return m_Blobs[i]; }
    const CBlob& Blob(int i) const { return m_Blobs[i]; }
    CBlob& Player() { return m_Blobs[0]; }
    // Appends a Reset blob at index m_BlobCount (not yet in the list), or null when full.
    CBlob* AddBlob();
    void InsertSorted(CBlob& blob);
    void SortList();
    // Rebuilds the list from the live blobs in index order, then sorts it.
    void RebuildList();
    // Removes every blob (brains deleted, particle systems released) and empties the list.
    void ClearBlobs();
    CBlob* ListHead() const { return m_List.m_Head; }
    CBlob* ListTail() const { return m_List.m_Tail; }
    // What is wrong with the sorted list, or an empty text when it holds together: every blob
    // is listed once, the order, the positions and the links agree, and x never falls along
    // the list. A debug build checks it after every step.
    std::string CheckList() const;
    void RemoveBlob(int i);
    void Split(int i);
    void KillPlayer();
    float NormalizedGap(int i, int j) const;
    float ExponentFor(const CBlob& blob) const
    {
        return blob.IsGravityBody() ? m_AttractorRadiusExponent : m_RadiusExponent;
    }

    // ---- collision ----
    void CollisionSweep(float inverseStep);
    EAbsorb Absorb(int a, int b, float d2, float inverseStep);

    // ---- gravity ----
    void ApplyGravity();

    // ---- walls ----
    bool AddGeometry(std::unique_ptr<ILevelGeom> geom);
    void ClearGeometry();
    // The walls of the arena shape in g_ArenaShape (a circle arena absorbs when asked).
    void BuildArenaWalls(bool absorbingCircle);
    ILevelGeom* Geometry(int i) const { return m_Geometry[i].get(); }

    // ---- propulsion ----
    void Eject(int shooter, float dx, float dy, float fraction, bool seed);
    void AimedEject(int shooter, float tx, float ty, float fraction);
    void PlayerFire(float tx, float ty, bool seed);
    // The player's shot at a world point with the hold-to-fire timer restarted (the game's
    // fire-at-pointer turns the pointer into the point).
    void FireAtWorldPoint(float tx, float ty, bool seed);
    // Whether hold-to-fire should shoot again this frame.
    bool HoldToFireDue(bool fireHeld);
    void RelaxEjectFraction(float dt);

    // ---- the stream spawner ----
    void RunSpawner(float h);

    // ---- the level lifecycle and the outcome ----
    // A new run of the current zone from `level`: time factors 1, no blobs, no walls, no
    // attempts yet, and the zone that follows this one.
    void StartLevel(int32_t level);
    // Builds the level again: settings and walls from the level definitions (seeded with
    // m_VariantSeed), then the blobs (seeded with m_VariantSeed + m_LevelSeed). A new level is
    // the first attempt of the level as designed; otherwise the attempt count grows and the
    // variant stays. The level starts frozen until its introduction lets it run.
    void RestartLevel(bool newLevel);
    // Generates the player and then blobs until m_BlobCount are placed, rejecting any that
    // would leave the arena, start too close to the player or an attractor, or overlap.
    // Expects an empty world (RestartLevel empties it).
    void PlaceBlobs();
    // Leaving a level: creature brains reset, every particle system gone, statistics saved.
    void ClearLevel();
    // Won, hopeless, the goal timers and the exit countdown; the end of every step.
    void EvaluateOutcome(float dt, float h);
    // At most this many generation calls for one blob before placement gives up on the rest.
    static constexpr int32_t kMaxPlacementAttemptsPerBlob = 10000;

    // ---- hooks ----
    void SetClock(IMillisecondClock* clock);
    uint32_t NowMilliseconds() { return m_Clock->NowMilliseconds(); }
    void SetParticles(IWorldParticles* particles);
    IWorldParticles& Particles() { return *m_ParticleManager; }
    void SetStats(IWorldStats* stats);
    IWorldStats& Stats() { return *m_Stats; }
    void SetSettings(const IWorldSettings* settings);
    const IWorldSettings& Settings() const { return *m_Settings; }
    void SetGame(IWorldGame* game);
    IWorldGame& Game() { return *m_Game; }
    // Null gives back the do-nothing script.
    void SetTutorialScript(std::unique_ptr<IWorldScript> script);
    IWorldScript& TutorialScript() { return *m_TutorialScript; }
    void SetHintScript(std::unique_ptr<IWorldScript> script) { m_HintScript = std::move(script); }
    IWorldScript* HintScript() { return m_HintScript.get(); }

    // The level definitions (not owned); null gives back the built-in one, a lone player.
    void SetLevelDefinitions(ILevelDefinitions* definitions) { m_LevelDefinitions = definitions; }
    ILevelDefinitions& LevelDefinitions();

    void RaiseEvent(int event, float a, float b);
    const WorldCensus& Census() const { return m_Census; }
    // Creatures decide with the step's index of the blobs (the default), or by looking at every
    // blob; the outcome is the same, which tests compare.
    void UseBrainIndex(bool use) { m_UseBrainIndex = use; }

    // ---- the record ----
    WorldEventCallback m_EventCallback;
    CBlob m_Blobs[kMaxBlobs];
    int32_t m_BlobCount = 0;
    std::unique_ptr<ILevelGeom> m_Geometry[kMaxGeometry];
    int32_t m_GeometryCount = 0;
    float m_ArenaExtent = 0.0f;
    bool m_MirrorPlacement = false;
    // The level's burst sinks, owned by the particle manager; null in the menu world.
    ICollisionSparks* m_CollisionParticles = nullptr;
    IEjectPuffs* m_EjectParticles = nullptr;
    int32_t m_TrackedCount = 1;
    int32_t m_TrackedIds[kMaxTracked] = {};
    int32_t m_MusicSelection = 1;
    int32_t m_Zone = 0;
    int32_t m_NextZone = 0;
    int32_t m_Level = 1;
    int32_t m_RunStartLevel = 1;
    int32_t m_Attempt = 1;
    int32_t m_Failures = 0;
    float m_LevelTime = 0.0f;
    float m_HudTimer = -1.0f;
    float m_WinTimer = 0.0f;
    float m_HopelessTime = 0.0f;
    bool m_EnteredFromPreviousZone = false;
    bool m_Finished = false;
    bool m_Won = false;
    bool m_VariantWinCounted = false;
    bool m_WonByMajority = false;
    bool m_LastLevelOfZone = false;
    bool m_LevelMastered = false;
    bool m_ZonePairMilestone = false;
    bool m_PlayerIsBiggest = false;
    bool m_Hopeless = false;
    bool m_ShowCongrats = false;
    bool m_ShowBonus = false;
    bool m_TutorialCompletePending = false;
    bool m_PlayerDead = false;
    bool m_MultiTouch = false;
    int32_t m_LevelSeed = 0;
    int32_t m_VariantSeed = 0;
    float m_StartZoom = -1.0f;
    float m_ZoomInLimit = 80.0f;
    float m_EndFadeDelay = -1.0f;
    float m_EndFadeAlpha = 1.0f;
    CWideString m_LevelName;
    int32_t m_GoalFlags = 0;
    int32_t m_GoalObjectsLeft = 0;
    int32_t m_GoalObjectsAtStart = 0;
    Circle m_ExitCircle;
    float m_TotalMass = 0.0f;
    float m_TotalAntimatterMass = 0.0f;
    float m_TotalMatterMass = 0.0f;
    float m_TargetMass = 0.0f;
    float m_PlayerStartMass = 1.0f;
    float m_PlayerMassLost = 0.0f;
    float m_PlayerMassGained = 0.0f;
    float m_PlayerShrink = 0.0f;
    float m_PlayerShrinkSmoothed = 0.0f;
    bool m_AttractorAbsorbSound = false;
    float m_EjectedFraction = 0.0f;
    float m_ActiveTime = 0.0f;
    bool m_CountsForStats = false;
    float m_DisplayedPlayerMass = 0.0f;
    int32_t m_MassHistoryIndex = 0;
    float m_MassHistoryInterval = 0.1f;
    float m_MassHistoryTime = 0.0f;
    float m_MassHistory[10] = {};
    CWideString m_WinTip;
    CWideString m_DeathTip;
    bool m_HideDeathTipWithOrbits = false;
    float m_EjectFraction = 0.005f;
    float m_EjectFractionBase = 0.005f;
    float m_EjectFractionMax = 0.1f;
    float m_EjectFractionRelaxTime = 0.5f;
    uint32_t m_AutoFireNextMs = 0;
    uint32_t m_AutoFireIntervalMs = 200;
    uint32_t m_LastEjectMs = 0;
    float m_LastEjectSimTime = -999.0f;
    bool m_AimedEjection = false;
    bool m_HoldToFire = true;
    bool m_ZoomAllowed = true;
    bool m_TimeControlAllowed = true;
    float m_MaxTimeDilation = 5.0f;
    float m_MaxSlowdown = 3.5f;
    float m_ZoomOutFactor = 1.0f;
    float m_ZoomInFactor = 1.0f;
    bool m_WarpedFast = false;
    bool m_SlowedDown = false;
    float m_HintScriptTime = 0.0f;
    CWideString m_ScoreKey;
    CWideString m_ZoneCode;
    float m_ArenaScale = 1.0f;
    float m_StarDepth = 1.0f;
    float m_StarSize = 1.0f;
    float m_StarDensity = 10.0f;
    float m_GravityConstant = 100.0f;
    float m_GravityExponent = 2.0f;
    float m_RadiusExponent = 2.0f;
    float m_AttractorRadiusExponent = 2.0f;
    float m_TimeDilation = 1.0f;
    float m_LevelTimeScale = 1.0f;
    float m_TargetTimeDilation = 1.0f;
    float m_SimSpeed = 1.0f;
    float m_SplashLevel = 0.0f;
    float m_SpawnSize = 50.0f;
    float m_CollapseMassRef = 0.0f;
    float m_BlobSpeed = 40.0f;
    float m_PlacementLookahead = 3.0f;
    float m_PlacementClearance = 1.2f;
    bool m_PlayerTrail = true;
    bool m_SpawnerEnabled = false;
    float m_SpawnAccumulator = 0.0f;
    // Zone 12 level 3: the ring of each planet, entries 2..9 a shuffle of 1..8.
    int32_t m_OrbitOrder[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

private:
    // The phases of the step, in order. What runs on real time runs even while the simulation
    // stands still; the rest runs on the simulated step h.
    void AdvanceRealTime(float dt, bool inControl);
    void UpdateMassHistory(float dt);
    void StepSimulation(float dt, float h, bool inControl);
    void AdvanceSimulatedClock(float h, bool inControl);
    // The time dilation eases towards its target; its square root, the speed of the looks
    // and the particles.
    float EaseTimeDilation();
    void RunHintScript(float h);
    void FadeEndOverlay(float dt);
    // The step's reset of every blob's force, growth and impact damping: a pass of its own
    // before the brains and gravity, or, when neither has work, left to the census pass.
    struct ForceReset {
        bool m_Pending = false;
        float m_Damping = 1.0f;
    };
    ForceReset ApplyForces(float dt, float h);
    // Which of the step's rarer passes have work: creatures or prey marks, gravity bodies.
    struct StepKinds {
        bool m_Minds = false;
        bool m_Gravity = false;
    };
    StepKinds CountKinds();
    void ResetForces(float damping);
    void RunBrains(float h);
    void MoveAndSort(float inverseStep, float h, float animStep, ForceReset reset);
    struct MotionResult {
        bool m_SplitTimers = false; // a split timer runs
        bool m_Removed = false;     // a blob left the world
    };
    MotionResult CensusWallsAndMotion(float inverseStep, float h, float animStep, ForceReset reset);
    // Blob i's velocity and place after step h; its x, y and r to the lanes when it is listed.
    void Move(int i, float h);
    void MovePlain(int i, float h);  // Move of a blob neither frozen nor halved, of positive mass
    void MoveListed(int i, float h); // the place from the velocity, and the lanes
    void RunSplitTimers(float h);
    void FadeGrowthGlow();
    void SmoothPlayerShrink();
    void UpdateTargetMass();
    void JudgeOutcome(float dt, float h);
    // In a debug build, a broken sorted list is logged and stops the program.
    void CheckListInDebugBuild() const;

    // The walls.
    void PrepareWalls(WallPass& pass) const;
    // Every wall in turn on blob i; true when the blob was lost (removed, or the player killed).
    bool CollideWalls(int i, const WallPass& pass, float inverseStep);
    void SolidWallHit(int i, const GeomContact& contact);

    // Contacts.
    // Absorb for the sweep's pair at list positions pa, pb, then whatever the contact consumed
    // or left massless leaves the world; pa moves on when A is gone.
    ESweep SweepContact(int& pa, int pb, float d2, float inverseStep);
    void MarkClaimedPrey(CBlob& absorber, const CBlob& victim);
    void AbsorbSound(const CBlob& victim);

    // The blobs' lifecycle.
    // A blob whose mass fell to 0 or below: "zero mass!" is logged and the blob removed, or the
    // player killed (its death counted against `cause` when given). True when slot i was
    // emptied (it then holds the former last blob).
    bool DropMassless(int i, const EDeathCause* cause);
    EDeathCause DeathCauseOf(const CBlob& killer) const;
    void CountPlayerDeath(EDeathCause cause);
    void ReplaceTracked(int from, int to);

    // Propulsion.
    void MakeRoomForEjection(int& shooter);
    CBlob* NewEjectedBlob(int shooter, float fraction, bool seed, float& puffSize);
    // A new blob of `fraction` of the shooter's mass, touching it in the unit direction
    // (dx, dy); unless it is a seed, the shooter's mass pays for it. Null when there is no room.
    CBlob* LaunchEjected(int& shooter, float dx, float dy, float fraction, bool seed, float& puffSize);
    // The launched blob moves off at the shooter's velocity plus (ux, uy) and joins the list;
    // the shooter recoils and the puff is made.
    void ReleaseEjected(int shooter, CBlob& ejected, float dx, float dy, float ux, float uy, float fraction,
                        float puffSize);
    void Recoil(CBlob& shooter, float ux, float uy, float fraction);
    void EmitEjectPuff(const CBlob& shooter, float dx, float dy, const CBlob& ejected, float ux, float uy,
                       float puffSize);

    // The sorted list (m_List).
    bool IsInList(int i) const;
    int PreviousLive(int p) const;
    int NextLive(int p) const;
    void Unlink(CBlob& blob);
    // The blob's neighbours, or the head or tail where it has none, point at it.
    void LinkNeighboursTo(CBlob& blob);
    // Blob `to` (already holding what blob `from` held, links included) takes from's place in
    // the list; from is no longer listed.
    void MoveListEntry(int from, int to);
    void CompactOrder();
    void RelinkFromOrder();
    // The lanes read from the blobs; the order must be compact.
    void GatherLanes();
    // Sorts the compact order by x, carrying the lanes along, and re-links what moved.
    void SortLanes();
    // The radix sort for lists far from sorted (or holding a NaN); the lanes are read again.
    void RadixSortLanes();
    // Re-links the blobs whose neighbours differ from m_List.m_Before at positions lo..hi.
    void RelinkChanged(int lo, int hi);
    // Bit p: the lanes' x at position p is below some x before it (OutOfOrderBits), or the
    // order at p differs from m_List.m_Before (RelinkChanged). False when an x is NaN.
    bool OutOfOrderBits(int n);
    // The collision sweep over lanes that hold the compact, sorted list.
    void SweepLanes(float inverseStep);

    SortedList m_List;
    WorldCensus m_Census;
    // The blobs as the creatures see them, while the brains' pass runs (RunBrains).
    CBrainIndex m_BrainIndex;
    bool m_UseBrainIndex = true;
    // The player's x and y before the census pass moved it (while m_PlayerMoved).
    float m_PlayerBeforeMotion[2] = {};
    bool m_PlayerMoved = false;
    int32_t m_AnimTurns[kMaxBlobs]; // blobs whose look turns after the census pass

    IMillisecondClock* m_Clock;
    IWorldParticles* m_ParticleManager;
    IWorldStats* m_Stats;
    const IWorldSettings* m_Settings;
    IWorldGame* m_Game;
    std::unique_ptr<IWorldScript> m_TutorialScript;
    std::unique_ptr<IWorldScript> m_HintScript;
    ILevelDefinitions* m_LevelDefinitions = nullptr;

    // Placement (LevelLifecycle.cpp).
    bool PlacementRejects(int i) const;
    void AddToPlacementTotals(const CBlob& blob);
    void TrackSpecialBlob(const CBlob& blob);
    bool PlaceMirrorCopies(int i);
    void AttachLevelParticles();
};

// The process-wide world, created on first use and destroyed at exit.
CDavodavuva& GetWorld();
