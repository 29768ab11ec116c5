// Starting, restarting, populating and leaving a level.

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/Math.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

namespace {

// Without level definitions the world holds a lone player of the default size.
class CLonePlayerLevel : public ILevelDefinitions {
public:
    void SetupLevel(CDavodavuva& world) override
    {
        // With a count of 1 the area fallback in RestartLevel is skipped and the loop in
        // PlaceBlobs never runs, so slot 0 is the whole world.
        world.m_BlobCount = 1;
        world.Blob(0).SetRadius(world.m_SpawnSize, world.m_RadiusExponent);
        world.m_CollapseMassRef = world.Blob(0).m_Mass;
    }
    void GenerateBlob(CDavodavuva& world, int32_t i, int32_t attempt) override
    {
        (void)attempt;
        CBlob& blob = world.Blob(i);
        blob.Reset(i);
        blob.SetRadius(world.m_SpawnSize, world.m_RadiusExponent);
        if (i == 0)
            world.m_PlayerStartMass = blob.m_Mass;
    }
};

CLonePlayerLevel g_LonePlayerLevel;

bool IsSpecial(const CBlob& b)
{
    return b.m_IsAttractor || b.m_IsCarrier || b.m_IsRepulsor || b.m_HasBrain;
}

} // namespace

ILevelDefinitions& CDavodavuva::LevelDefinitions()
{
    return m_LevelDefinitions ? *m_LevelDefinitions : g_LonePlayerLevel;
}

// Only resets and empties the world; SetupLevel and placement run in RestartLevel. The attempt
// count starts at 0 because RestartLevel(false) increments it before the first try.
void CDavodavuva::StartLevel(int32_t level)
{
    m_ArenaExtent = 0.0f;
    m_TimeDilation = 1.0f;
    m_LevelTimeScale = 1.0f;
    m_TargetTimeDilation = 1.0f;
    m_SimSpeed = 1.0f;
    ClearBlobs();
    ClearGeometry();
    m_Level = level;
    m_RunStartLevel = level;
    m_Failures = 0;
    m_Attempt = 0;
    g_SimClock = 0.0f;
    m_Stats->ClearNewlyUnlocked();
    switch (m_Zone) {
    case 1: m_NextZone = 2; break;
    case 2: m_NextZone = 10; break;
    case 10: m_NextZone = 18; break;
    default: m_NextZone = 0; break;
    }
}

// A new level drops the variant seed to 0, while a retry keeps it and counts one more attempt.
// SetupLevel must run before PlaceBlobs, which reads the blob count, and the mass history is
// filled last because it needs the player's final mass.
void CDavodavuva::RestartLevel(bool newLevel)
{
    if (newLevel) {
        m_Attempt = 1;
        m_VariantSeed = 0;
    } else {
        ++m_Attempt;
    }
    // The previous level goes first: its brains, the particle systems its blobs held, its walls.
    ClearBlobs();
    ClearGeometry();

    // SetupLevel draws from the variant seed alone. The second seeding below makes placement
    // independent of how many random numbers SetupLevel used up.
    SeedRandom(static_cast<uint32_t>(m_VariantSeed));
    LevelDefinitions().SetupLevel(*this);
    m_Stats->CountPlay(m_Zone, m_Level);
    // Unsigned, so that any pair of seeds adds up without overflow.
    SeedRandom(static_cast<uint32_t>(m_VariantSeed) + static_cast<uint32_t>(m_LevelSeed));
    if (m_BlobCount < 1) {
        // One blob per 20000 units of area: 1000000 gives 50. The cap keeps the rounded area
        // within int32_t, and an area below 20000 gives 0, which PlaceBlobs raises to 1.
        const int32_t area = static_cast<int32_t>(std::min(std::lround(g_ArenaArea), 2000000000L));
        m_BlobCount = std::min(area / 20000, kMaxBlobs);
    }

    if (m_Zone == 0) {
        m_SimSpeed = 0.5f;
        m_TargetTimeDilation = 1.0f;
    } else {
        m_SimSpeed = 0.0f; // until the introduction lets the level run
        // A retry keeps a slowed target such as 0.5, but a faster one such as 1.5 falls back to 1.
        if (m_TargetTimeDilation > 1.0f || newLevel)
            m_TargetTimeDilation = 1.0f;
    }
    m_TimeDilation = m_TargetTimeDilation;
    m_SplashLevel = 1.0f;
    m_AutoFireNextMs = NowMilliseconds();
    g_SimClock = 0.0f;
    m_PlayerMassLost = 0.0f;
    m_PlayerMassGained = 0.0f;
    m_EjectedFraction = 0.0f;
    m_ActiveTime = 0.0f;
    m_PlayerShrinkSmoothed = 0.0f;
    m_LastEjectSimTime = -999.0f;
    m_LevelTime = 0.0f;
    m_HudTimer = -1.0f;
    m_WinTimer = 0.0f;
    m_HopelessTime = 0.0f;
    m_Finished = false;
    m_Won = false;
    m_PlayerIsBiggest = false;
    m_WonByMajority = false;
    m_Hopeless = false;
    m_PlayerDead = false;
    if (m_VariantSeed == 0)
        m_VariantWinCounted = false;
    m_ZoomOutFactor = 1.0f;
    m_ZoomInFactor = 1.0f;
    m_WarpedFast = false;
    m_SlowedDown = false;
    m_EndFadeDelay = -1.0f;
    m_EndFadeAlpha = 1.0f;

    PlaceBlobs();
    SortList();

    const float playerMass = m_Blobs[0].m_Mass;
    m_MassHistoryIndex = 0;
    m_MassHistoryInterval = 0.1f;
    m_MassHistoryTime = m_LevelTime;
    // A history filled with the starting mass shows no change until the player really gains or
    // loses some.
    for (float& mass : m_MassHistory)
        mass = playerMass;
    m_DisplayedPlayerMass = playerMass;
    // A single goal object is not counted down on the display.
    m_GoalObjectsLeft = m_GoalObjectsAtStart == 1 ? 0 : m_GoalObjectsAtStart;
    m_CountsForStats = m_Zone != 0;
}

// Tests slot i only against lower slots, so those must already be placed. It changes nothing, and
// the caller may regenerate the same slot and ask again.
bool CDavodavuva::PlacementRejects(int i) const
{
    const CBlob& b = m_Blobs[i];
    const float r = b.m_Radius;
    if (b.m_X - r < g_ArenaLeft || b.m_X + r > g_ArenaRight || b.m_Y - r < g_ArenaTop || b.m_Y + r > g_ArenaBottom)
        return true;

    // Too close now, or soon on the two straight paths.
    auto tooClose = [&](const CBlob& o) {
        // Radii 10 and 20 with a clearance of 1.5 give a reach of 45, so centres 40 apart are
        // rejected although the blobs do not touch.
        const float reach = (r + o.m_Radius) * m_PlacementClearance;
        const float dx = b.m_X - o.m_X, dy = b.m_Y - o.m_Y;
        if (dx * dx + dy * dy < reach * reach)
            return true;
        return o.ClosestApproachDistance(b, m_PlacementLookahead) < reach;
    };
    // In zone 0 slot 0 is not tested at all: the overlap loop at the end also starts at 1.
    if (m_Zone != 0 && tooClose(m_Blobs[0]))
        return true;
    // Only the unbroken run of attractors from slot 1, at most up to slot 9, gets the wide
    // clearance. An attractor placed after another kind of blob is held only to the overlap test.
    for (int j = 1; j < std::min(i, 10); ++j) {
        if (!m_Blobs[j].m_IsAttractor)
            break;
        if (tooClose(m_Blobs[j]))
            return true;
    }

    // A mirrored blob on the axis would overlap its own copy.
    if (m_MirrorPlacement && !b.m_HasBrain && std::fabs(b.m_X) < r)
        return true;

    for (int j = 1; j < i; ++j) {
        if (b.Overlaps(m_Blobs[j]))
            return true;
    }
    return false;
}

// The total can exceed matter plus antimatter, because a plain attractor counts only in the total.
// Masses of 10 matter, 5 antimatter and 100 attractor give 115, 10 and 5. EvaluateOutcome measures
// the majority goal against that full total.
void CDavodavuva::AddToPlacementTotals(const CBlob& blob)
{
    m_TotalMass += blob.m_Mass;
    if (blob.m_IsAntimatter)
        m_TotalAntimatterMass += blob.m_Mass;
    else if (!blob.m_IsAttractor)
        m_TotalMatterMass += blob.m_Mass;
}

void CDavodavuva::TrackSpecialBlob(const CBlob& blob)
{
    // Once the table is full, further special blobs are left out without notice. The id is stored,
    // so it must be set before this call.
    if (IsSpecial(blob) && m_TrackedCount < kMaxTracked)
        m_TrackedIds[m_TrackedCount++] = blob.m_Id;
}

// Fills slots i+1 to i+3, or returns false before touching any of them when they do not fit.
bool CDavodavuva::PlaceMirrorCopies(int i)
{
    if (i + 3 >= kMaxBlobs)
        return false;
    // An original at (3, 4) gets copies at (-3, 4), (3, -4) and (-3, -4). Velocities take the same
    // signs, so the paths start out symmetric too.
    static const float kMirror[3][2] = {{-1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    const CBlob& original = m_Blobs[i];
    for (int c = 0; c < 3; ++c) {
        const int j = i + 1 + c;
        CBlob& copy = m_Blobs[j];
        // The slot owns its brain, so an old one is deleted before the copy overwrites the fields.
        delete copy.m_Brain;
        copy.m_Brain = nullptr;
        copy.CopyFrom(original);
        copy.m_Id = j;
        // Links and particle systems belong to one blob alone; InsertSorted gives the copy its own
        // place in the list.
        copy.m_Prev = copy.m_Next = nullptr;
        copy.m_ParticleSystems.clear();
        copy.m_X = kMirror[c][0] * original.m_X;
        copy.m_Y = kMirror[c][1] * original.m_Y;
        copy.m_VX = kMirror[c][0] * original.m_VX;
        copy.m_VY = kMirror[c][1] * original.m_VY;
        m_BlobCount = std::max(m_BlobCount, j + 1);
        InsertSorted(copy);
        AddToPlacementTotals(copy);
        TrackSpecialBlob(copy);
    }
    return true;
}

// Here i is both the next free slot and the number placed so far. A rejected blob leaves i
// unchanged, so its slot is generated again; attempt keeps rising over the whole level, while
// tries counts the failures of the current slot.
void CDavodavuva::PlaceBlobs()
{
    const int32_t count = std::clamp(m_BlobCount, 1, kMaxBlobs);
    ILevelDefinitions& levels = LevelDefinitions();

    // Tracked ids that no special blob takes stay 0: the player.
    m_TrackedCount = 1;
    for (int32_t& id : m_TrackedIds)
        id = 0;

    // The rules read m_BlobCount as the level's count while it fills; it becomes the number
    // actually placed at the end.
    m_BlobCount = count;
    levels.GenerateBlob(*this, 0, 0);
    CBlob& player = m_Blobs[0];
    player.m_Id = 0;
    InsertSorted(player);
    m_TotalMass = 0.0f;
    m_TotalAntimatterMass = 0.0f;
    m_TotalMatterMass = 0.0f;
    AddToPlacementTotals(player);

    int32_t i = 1;
    int32_t attempt = 1;
    int32_t tries = 0;
    bool gaveUp = false;
    while (i < count) {
        levels.GenerateBlob(*this, i, attempt++);
        CBlob& blob = m_Blobs[i];
        blob.m_Id = i;
        if (PlacementRejects(i)) {
            if (++tries >= kMaxPlacementAttemptsPerBlob) {
                LogWarning(L"Placement gave up on blob %d after %d attempts: the level starts with %d blobs instead of %d",
                           i, tries, i, count);
                gaveUp = true;
                break;
            }
            continue;
        }
        const bool mirrored = m_MirrorPlacement && !blob.m_HasBrain;
        // Tested before the blob enters the list and the totals, so giving up leaves nothing to
        // undo there.
        if (mirrored && i + 3 >= kMaxBlobs) {
            // No room for its copies: the arrangement would no longer be symmetric.
            gaveUp = true;
            break;
        }
        tries = 0;
        InsertSorted(blob);
        AddToPlacementTotals(blob);
        TrackSpecialBlob(blob);
        if (mirrored) {
            PlaceMirrorCopies(i);
            i += 4;
        } else {
            ++i;
        }
    }
    if (gaveUp) {
        // The slot of the blob that was not placed gives back the brain it may hold.
        CBlob& dropped = m_Blobs[i];
        delete dropped.m_Brain;
        dropped.m_Brain = nullptr;
        dropped.m_HasBrain = false;
    }
    // Mirroring can overshoot the requested count by up to 3: for 6, i runs 1, 5, 9 and the level
    // holds 9 blobs.
    m_BlobCount = i;

    AttachLevelParticles();
}

void CDavodavuva::AttachLevelParticles()
{
    // The same sum that seeds placement in RestartLevel, unsigned for the same reason.
    const uint32_t seed = static_cast<uint32_t>(m_VariantSeed) + static_cast<uint32_t>(m_LevelSeed);
    m_ParticleManager->BeginLevel(m_Zone, m_Level, seed);
    // Systems are attached only after placement has settled, so rejected blobs never receive one.
    for (int i = 0; i < m_BlobCount; ++i) {
        CBlob& b = m_Blobs[i];
        if (b.m_HasBrain && b.m_Brain)
            m_ParticleManager->AttachCreatureSystem(b, b.m_Brain->m_Type);
    }
    if (m_Zone == 0) {
        // The menu world has no contacts to spark and nobody ejects.
        m_CollisionParticles = nullptr;
        m_EjectParticles = nullptr;
        return;
    }
    m_CollisionParticles = m_ParticleManager->CreateCollisionParticles();
    m_EjectParticles = m_ParticleManager->CreateEjectParticles();
    m_ParticleManager->AttachPlayerSystems(m_Blobs[0], m_PlayerTrail);
}

// Blobs and walls stay in place; ClearBlobs and ClearGeometry remove them at the next start or
// restart. Brains are reset here, not deleted.
void CDavodavuva::ClearLevel()
{
    for (int i = 1; i < m_BlobCount; ++i) {
        CBlob& b = m_Blobs[i];
        if (b.m_HasBrain && b.m_Brain)
            b.m_Brain->ResetState();
    }
    // The manager deletes every system; nothing in the world may point at one afterwards.
    for (CBlob& b : m_Blobs)
        b.m_ParticleSystems.clear();
    m_ParticleManager->Clear();
    // EvaluateOutcome tests this pointer before emitting marks, so null is a valid state between
    // levels.
    m_CollisionParticles = nullptr;
    m_EjectParticles = nullptr;
    m_Stats->Save();
}
