#pragma once
#include <cstdint>

class CBlob;
class CBlobMask;
class CBrainIndex;
class CPlanSearch;
struct WallContact;

// Creature types. The level setup only ever makes these four.
constexpr int32_t kBrainBiophobe = 1;
constexpr int32_t kBrainOvarium = 2;
constexpr int32_t kBrainNemocyte = 3;
constexpr int32_t kBrainFerax = 4;

constexpr int kMaxBrainPlans = 50;

// What a brain decided this step: eject m_Fraction of the creature's mass in the direction
// (m_DirX, m_DirY) (not necessarily of unit length). The world zeroes it before each Think.
struct EjectRequest {
    float m_Fraction = 0.0f;
    float m_DirX = 0.0f;
    float m_DirY = 0.0f;
};

// The temperament of one creature type. The four sets never change while the game runs.
struct BrainParams {
    bool m_AlwaysHunts;        // else plan intercepts only while smaller than 0.4 x the player
    float m_CreatureBias;      // score factor for prey that is itself a creature
    float m_EscapeFraction;    // mass fraction an escape ejects
    float m_PlanMargin;        // a plan must beat this x the best passive score
    float m_GreedExponent;     // exponent of the efficiency factor in Utility
    float m_ReachFactor;       // danger reach = this x own radius (+ the other radius)
    float m_ThinkIntervalMin;  // seconds between decisions
    float m_ThinkIntervalMax;
    float m_InterceptBudget;   // share of the prey's mass (and of the difference) a kick may cost
    float m_SafetyMargin;      // seconds of slack in the safety check; escape threshold
    float m_ExcitementPeak;    // degrees per second after an alarm
    float m_ExcitementDecay;   // per step
    float m_LookHalfLife;      // seconds
};

// The parameter set of a creature type, or null for a type outside 1..4.
const BrainParams* BrainParamsFor(int32_t type);

// One candidate intercept of the current decision.
struct BrainPlan {
    int32_t m_Target;  // blob index of the prey
    float m_Time;      // seconds until the meeting
    float m_DVX, m_DVY; // velocity change that makes both straight paths meet after m_Time
    float m_Fraction;  // share of the creature's mass to eject for that change
    float m_Score;     // Utility, times the creature bias for creature prey
    bool m_AfterBounce; // planned from the mirror image after the next wall bounce
};

// The mind of a creature, owned by its blob. The world drives it once per step, in index order:
// Prepare, Think, UpdateLook, then ejects what the request asks for.
//
// A creature moves the way the player does, by ejecting mass, so every decision bets mass
// against a gain: fire so the recoil puts it on a course that meets a smaller blob (an intercept
// plan), fire away from a bigger one closing in (an escape), or keep drifting onto a smaller blob
// its course already meets (a passive target). Predictions assume straight paths, continued
// through one wall bounce by a mirror image of the creature.
//
// A creature marks the blob it has chosen (plan or passive target) with its index in
// m_ClaimedBy, so the player sees what it hunts; the mark lasts until its next decision.
class CBlobBrain {
public:
    explicit CBlobBrain(int32_t type);
    virtual ~CBlobBrain();
    CBlobBrain(const CBlobBrain&) = delete;
    CBlobBrain& operator=(const CBlobBrain&) = delete;

    void ResetState();
    // `index`, when given, holds the same blobs: the decision then looks only at those its
    // tests could pass, with the same outcome.
    void Prepare(CBlob* blobs, int32_t blobCount, int32_t selfIndex, CBrainIndex* index = nullptr);
    // Whether Think will take a decision now (rather than only spin, or schedule the first).
    bool DecisionDue() const;
    void Think(EjectRequest& request, float h);
    void UpdateLook(float h);

    // Clears the mark on blob i when the creature it names no longer has it as its target (the
    // creature was eaten or moved to another slot, or the blob did). The world runs this over
    // every live blob each step, so no stale mark outlives the last creature.
    static void CheckClaim(CBlob* blobs, int32_t blobCount, int32_t i);

    // ---- the pieces of a decision (public for tests) ----
    float ThinkInterval() const;
    // Earliest coming contact with a blob at least as heavy, continuing from (e, index); with a
    // contact the creature's mirror image after that bounce is looked at.
    void FindEarliestCollision(float& e, int32_t& index, const WallContact* contact);
    // Best smaller blob the present course brings close before `limit`, continuing from the
    // best so far (index, score, rate).
    void FindBestPrey(int32_t& index, float& score, float& rate, float limit) const;
    // Intercept plans against every candidate prey, into m_Plans; `wallTime` is the creature's
    // own time to the wall in the state it is planned from.
    void BuildPlans(float wallTime, bool afterBounce);
    // Non-negative meeting times after one kick within budget: 0, 1 or 2 of them, t1 <= t2.
    int InterceptTimes(int32_t j, float& t1, float& t2) const;
    // The same with the kick's speed given as InterceptTimes works it out.
    int InterceptTimesAt(int32_t j, float speed, float& t1, float& t2) const;
    float OptimiseInterceptTime(int32_t j, float a, float b) const;
    float PlanObjective(int32_t j, float t) const;
    float Utility(float gain, float cost, float t) const;
    bool PlanIsUnsafe(const BrainPlan& plan, bool afterBounce);
    float EscapeDistance(int32_t j, float kx, float ky);

    int32_t m_Type;
    // g_SimClock value from which the next decision is due; 0 until first scheduled. The world
    // moves it to g_SimClock + 0.1 after a wall hit or when the creature eats claimed prey.
    float m_NextThinkTime = 0.0f;
    // Set by absorption when this creature took mass; the next decision plans no intercept.
    bool m_HasEaten = false;
    bool m_ThreatFound = false;
    bool m_HasPlan = false; // the last decision chose a target (plan or passive)
    int32_t m_ThreatIndex = -1;
    int32_t m_CollisionIndex = -1;
    int32_t m_TargetIndex = -1;
    float m_SpinAngle = 0.0f;  // degrees; drawing turns the creature by it
    float m_Excitement = 0.0f; // degrees per second
    float m_LookX = 0.0f, m_LookY = 0.0f;
    // After a decision, the best of its plans as far as the decision looked at them; after
    // BuildPlans, the 50 best plans of the calls since Prepare.
    int32_t m_PlanCount = 0;
    BrainPlan m_Plans[kMaxBrainPlans];
    CBlob* m_Blobs = nullptr; // the world's array, not owned
    int32_t m_BlobCount = 0;
    int32_t m_SelfIndex = -1;
    const BrainParams* m_Params;

private:
    friend class CPlanSearch;
    // Where each stored plan came in the order of candidates, which breaks ties of score.
    int32_t m_PlanOrder[kMaxBrainPlans] = {};
    int32_t m_PlanOrderBase = 0;
    CBrainIndex* m_Index = nullptr; // the step's index of the blobs, when there is one

    inline CBlob& Self() const; // BrainReach.h
    // The index, when the creature's own values let its bounds be used; else null.
    const CBrainIndex* Index() const;
    // visit(j) for every blob of `candidates` in index order, or every blob when it is null,
    // while visit answers true (BrainReach.h).
    template <class Visit>
    void ForEachCandidate(const CBlobMask* candidates, Visit visit) const;
    // The blobs that the tests of each scan could pass (BrainReach.cpp); null without an index.
    const CBlobMask* ThreatCandidates() const;
    const CBlobMask* CollisionCandidates(float earliest, bool withContact) const;
    const CBlobMask* PreyCandidates(float score, float limit) const;
    const CBlobMask* DangerCandidates(float lighter, float horizon) const;
    void ScanThreats();
    // `order` is the candidate's place in the order the plans were found in.
    void InsertPlan(const BrainPlan& plan, int32_t order);
    void Escape(EjectRequest& request);
    void Claim(int32_t target);
    void ReleaseClaims();
    // The creature's blob takes the position and velocity of a wall contact's mirror image; the
    // old values wait in one process-wide slot until LeaveTrialState.
    void EnterTrialState(const WallContact& contact);
    void LeaveTrialState();
};
