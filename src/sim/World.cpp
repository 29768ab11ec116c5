#include "sim/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "core/Log.h"
#include "core/Math.h"
#include "sim/BlobBrain.h"

namespace {

CSystemClock g_SystemClock;
IWorldParticles g_NoParticles;
IWorldStats g_NoStats;
const IWorldSettings g_DefaultSettings;
IWorldGame g_NoGame;

} // namespace

CDavodavuva& GetWorld()
{
    static std::unique_ptr<CDavodavuva> s_World(new CDavodavuva);
    return *s_World;
}

CDavodavuva::CDavodavuva()
    : m_Clock(&g_SystemClock), m_ParticleManager(&g_NoParticles), m_Stats(&g_NoStats),
      m_Settings(&g_DefaultSettings), m_Game(&g_NoGame), m_TutorialScript(new IWorldScript)
{
}

CDavodavuva::~CDavodavuva() = default;

// ---- hooks ----

void CDavodavuva::SetClock(IMillisecondClock* clock)
{
    m_Clock = clock ? clock : &g_SystemClock;
}

void CDavodavuva::SetParticles(IWorldParticles* particles)
{
    m_ParticleManager = particles ? particles : &g_NoParticles;
}

void CDavodavuva::SetStats(IWorldStats* stats)
{
    m_Stats = stats ? stats : &g_NoStats;
}

void CDavodavuva::SetSettings(const IWorldSettings* settings)
{
    m_Settings = settings ? settings : &g_DefaultSettings;
}

void CDavodavuva::SetGame(IWorldGame* game)
{
    m_Game = game ? game : &g_NoGame;
}

void CDavodavuva::SetTutorialScript(std::unique_ptr<IWorldScript> script)
{
    m_TutorialScript = script ? std::move(script) : std::make_unique<IWorldScript>();
}

void CDavodavuva::RaiseEvent(int event, float a, float b)
{
    if (m_EventCallback)
        m_EventCallback(event, a, b);
}

// ---- walls ----

bool CDavodavuva::AddGeometry(std::unique_ptr<ILevelGeom> geom)
{
    if (!geom)
        return false;
    if (m_GeometryCount >= kMaxGeometry) {
        LogError(L"too many walls in the level (at most %d)", kMaxGeometry);
        return false;
    }
    m_Geometry[m_GeometryCount++] = std::move(geom);
    return true;
}

void CDavodavuva::ClearGeometry()
{
    for (auto& geom : m_Geometry)
        geom.reset();
    m_GeometryCount = 0;
}

void CDavodavuva::BuildArenaWalls(bool absorbingCircle)
{
    const float l = g_ArenaLeft, r = g_ArenaRight, t = g_ArenaTop, b = g_ArenaBottom;
    switch (g_ArenaShape) {
    case kArenaRectangle:
        // Clockwise on screen, so every normal points into the rectangle.
        AddGeometry(std::make_unique<LineSegment>(r, t, r, b));
        AddGeometry(std::make_unique<LineSegment>(r, b, l, b));
        AddGeometry(std::make_unique<LineSegment>(l, b, l, t));
        AddGeometry(std::make_unique<LineSegment>(l, t, r, t));
        break;
    case kArenaCircle:
        g_ArenaBottom = std::min(g_ArenaBottom, g_ArenaRight);
        AddGeometry(std::make_unique<Circle>(0.0f, 0.0f, g_ArenaBottom, absorbingCircle));
        break;
    case kArenaOpen:
        break;
    default:
        LogError(L"unknown level geometry!");
        break;
    }
}

// ---- blobs and the list ----

CBlob* CDavodavuva::AddBlob()
{
    if (m_BlobCount >= kMaxBlobs)
        return nullptr;
    CBlob& blob = m_Blobs[m_BlobCount];
    blob.Reset(m_BlobCount);
    m_OrderPos[m_BlobCount] = -1;
    ++m_BlobCount;
    return &blob;
}

void CDavodavuva::ClearBlobs()
{
    for (int i = 0; i < m_BlobCount; ++i) {
        CBlob& b = m_Blobs[i];
        delete b.m_Brain;
        b.m_Brain = nullptr;
        b.ReleaseParticleSystems(*m_ParticleManager);
        b.m_Prev = b.m_Next = nullptr;
    }
    m_BlobCount = 0;
    m_OrderCount = 0;
    m_ListHead = m_ListTail = nullptr;
}

bool CDavodavuva::IsInList(int i) const
{
    if (i < 0 || i >= m_BlobCount)
        return false;
    int p = m_OrderPos[i];
    return p >= 0 && p < m_OrderCount && m_Order[p] == i;
}

int CDavodavuva::PreviousLive(int p) const
{
    for (--p; p >= 0; --p) {
        int i = m_Order[p];
        if (i >= 0 && i < m_BlobCount && m_OrderPos[i] == p)
            return p;
    }
    return -1;
}

int CDavodavuva::NextLive(int p) const
{
    for (++p; p < m_OrderCount; ++p) {
        int i = m_Order[p];
        if (i >= 0 && i < m_BlobCount && m_OrderPos[i] == p)
            return p;
    }
    return -1;
}

void CDavodavuva::CompactOrder()
{
    int n = 0;
    for (int p = 0; p < m_OrderCount; ++p) {
        int i = m_Order[p];
        if (i >= 0 && i < m_BlobCount && m_OrderPos[i] == p) {
            m_Order[n] = i;
            m_OrderPos[i] = n;
            ++n;
        }
    }
    m_OrderCount = n;
}

void CDavodavuva::RelinkFromOrder()
{
    CBlob* prev = nullptr;
    for (int p = 0; p < m_OrderCount; ++p) {
        CBlob* b = &m_Blobs[m_Order[p]];
        b->m_Prev = prev;
        if (prev)
            prev->m_Next = b;
        prev = b;
    }
    if (prev)
        prev->m_Next = nullptr;
    m_ListHead = m_OrderCount > 0 ? &m_Blobs[m_Order[0]] : nullptr;
    m_ListTail = prev;
}

void CDavodavuva::InsertSorted(CBlob& blob)
{
    const int i = blob.m_Id;
    if (i < 0 || i >= m_BlobCount || &m_Blobs[i] != &blob) {
        LogError(L"InsertSorted: blob %d is not in the world", i);
        return;
    }
    if (IsInList(i))
        Unlink(blob);
    if (m_OrderCount >= kOrderCapacity)
        CompactOrder();
    // Before the first blob further right; after the tail when there is none.
    int at = 0;
    while (at < m_OrderCount) {
        int j = m_Order[at];
        if (j >= 0 && j < m_BlobCount && m_OrderPos[j] == at && m_Blobs[j].m_X > blob.m_X)
            break;
        ++at;
    }
    for (int p = m_OrderCount; p > at; --p) {
        int j = m_Order[p - 1];
        m_Order[p] = j;
        if (j >= 0 && j < m_BlobCount && m_OrderPos[j] == p - 1)
            m_OrderPos[j] = p;
    }
    m_Order[at] = i;
    m_OrderPos[i] = at;
    ++m_OrderCount;

    int before = PreviousLive(at), after = NextLive(at);
    blob.m_Prev = before >= 0 ? &m_Blobs[m_Order[before]] : nullptr;
    blob.m_Next = after >= 0 ? &m_Blobs[m_Order[after]] : nullptr;
    if (blob.m_Prev)
        blob.m_Prev->m_Next = &blob;
    else
        m_ListHead = &blob;
    if (blob.m_Next)
        blob.m_Next->m_Prev = &blob;
    else
        m_ListTail = &blob;
}

namespace {

// Float order as unsigned order; -0 is taken as +0, which compares equal to it.
inline uint32_t SortableBits(float x)
{
    x += 0.0f;
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

} // namespace

void CDavodavuva::SortList()
{
    CompactOrder();
    const int n = m_OrderCount;
    if (m_BlobCount < 2 || n < 2)
        return;
    // A stable sort by x: blobs of equal x keep their order, so every stable method gives the
    // same list. Three passes of an 11-bit radix sort cost the same however far the blobs
    // moved since the last step and make no guess that a branch could get wrong.
    SortKey* keys = m_SortKeys;
    SortKey* spare = m_SortKeys + kMaxBlobs;
    uint32_t counts[3][2048] = {};
    bool sorted = true;
    uint32_t previous = 0;
    for (int p = 0; p < n; ++p) {
        const uint32_t k = SortableBits(m_Blobs[m_Order[p]].m_X);
        keys[p] = SortKey{k, m_Order[p]};
        ++counts[0][k & 2047u];
        ++counts[1][(k >> 11) & 2047u];
        ++counts[2][k >> 22];
        sorted = sorted && previous <= k;
        previous = k;
    }
    if (sorted)
        return;
    for (int pass = 0; pass < 3; ++pass) {
        const unsigned shift = 11u * static_cast<unsigned>(pass);
        uint32_t* count = counts[pass];
        if (count[(keys[0].m_Key >> shift) & 2047u] == static_cast<uint32_t>(n))
            continue; // every key has the same digit here
        uint32_t sum = 0;
        for (int d = 0; d < 2048; ++d) {
            const uint32_t c = count[d];
            count[d] = sum;
            sum += c;
        }
        for (int p = 0; p < n; ++p)
            spare[count[(keys[p].m_Key >> shift) & 2047u]++] = keys[p];
        std::swap(keys, spare);
    }

    // Only blobs whose neighbours changed are re-linked.
    int first = n;
    for (int p = 0; p < n; ++p) {
        const int32_t i = keys[p].m_Index;
        if (m_Order[p] == i)
            continue;
        first = std::min(first, p);
        m_Order[p] = i;
        m_OrderPos[i] = p;
        for (int k = std::max(p - 1, 0); k <= std::min(p + 1, n - 1); ++k)
            m_Relink[k] = true;
    }
    for (int p = std::max(first - 1, 0); p < n; ++p) {
        if (!m_Relink[p])
            continue;
        m_Relink[p] = false;
        CBlob& b = m_Blobs[m_Order[p]];
        b.m_Prev = p > 0 ? &m_Blobs[m_Order[p - 1]] : nullptr;
        b.m_Next = p + 1 < n ? &m_Blobs[m_Order[p + 1]] : nullptr;
    }
    m_ListHead = &m_Blobs[m_Order[0]];
    m_ListTail = &m_Blobs[m_Order[n - 1]];
}

void CDavodavuva::RebuildList()
{
    m_OrderCount = 0;
    for (int i = 0; i < m_BlobCount; ++i) {
        m_Order[m_OrderCount] = i;
        m_OrderPos[i] = m_OrderCount;
        ++m_OrderCount;
    }
    RelinkFromOrder();
    SortList();
}

void CDavodavuva::Unlink(CBlob& blob)
{
    const int i = static_cast<int>(&blob - m_Blobs);
    if (IsInList(i))
        m_Order[m_OrderPos[i]] = -1;
    if (i >= 0 && i < kMaxBlobs)
        m_OrderPos[i] = -1;
    if (blob.m_Prev)
        blob.m_Prev->m_Next = blob.m_Next;
    else if (m_ListHead == &blob)
        m_ListHead = blob.m_Next;
    if (blob.m_Next)
        blob.m_Next->m_Prev = blob.m_Prev;
    else if (m_ListTail == &blob)
        m_ListTail = blob.m_Prev;
    blob.m_Prev = blob.m_Next = nullptr;
}

void CDavodavuva::ReplaceTracked(int from, int to)
{
    for (int k = 0; k < m_TrackedCount && k < kMaxTracked; ++k) {
        if (m_TrackedIds[k] == from)
            m_TrackedIds[k] = to;
    }
}

void CDavodavuva::RemoveBlob(int i)
{
    if (i <= 0 || i >= m_BlobCount) {
        LogError(L"RemoveBlob: bad index %d (%d blobs)", i, m_BlobCount);
        return;
    }
    // Taken while the bounds check above still speaks for it: last >= i >= 1.
    const int last = m_BlobCount - 1;
    CBlob& hole = m_Blobs[i];
    Unlink(hole);
    delete hole.m_Brain;
    hole.m_Brain = nullptr;
    hole.ReleaseParticleSystems(*m_ParticleManager);
    // Whoever listened to the vanished blob falls back to the player.
    ReplaceTracked(i, 0);

    if (i != last) {
        CBlob& moved = m_Blobs[last];
        const bool listed = IsInList(last);
        if (listed) {
            m_Order[m_OrderPos[last]] = i;
            m_OrderPos[i] = m_OrderPos[last];
        }
        m_OrderPos[last] = -1;
        hole.MoveFrom(moved);
        hole.m_Id = i;
        if (listed) {
            if (hole.m_Prev)
                hole.m_Prev->m_Next = &hole;
            else
                m_ListHead = &hole;
            if (hole.m_Next)
                hole.m_Next->m_Prev = &hole;
            else
                m_ListTail = &hole;
        }
        for (CParticleSystemBase* system : hole.m_ParticleSystems)
            m_ParticleManager->FollowBlob(system, &hole);
        moved.m_Prev = moved.m_Next = nullptr;
        moved.m_Brain = nullptr;
        ReplaceTracked(last, i);
    }
    --m_BlobCount;
}

void CDavodavuva::Split(int i)
{
    if (m_BlobCount >= kMaxBlobs)
        return;
    CBlob& parent = m_Blobs[i];
    CBlob& child = *AddBlob();
    float half = parent.m_Mass * 0.5f;
    // The child is a plain blob, but of the parent's matter: antimatter stays antimatter.
    child.m_IsAntimatter = parent.m_IsAntimatter;
    child.SetMass(half, m_RadiusExponent);
    parent.SetMass(parent.m_Mass - half, ExponentFor(parent));
    child.m_X = parent.m_X;
    child.m_Y = parent.m_Y;
    child.m_VX = parent.m_VX;
    child.m_VY = parent.m_VY;
    float r = child.m_Radius;
    parent.m_X += r;
    child.m_X -= r;
    parent.m_VX += 0.1f * r;
    child.m_VX -= 0.1f * r;
    InsertSorted(child);
}

void CDavodavuva::KillPlayer()
{
    CBlob& player = m_Blobs[0];
    player.ReleaseParticleSystems(*m_ParticleManager);
    player.m_VX = player.m_VY = 0.0f;
    player.m_IsFrozen = true;
    player.SetMass(0.001f, m_RadiusExponent);
    m_PlayerDead = true;
    m_Finished = true;
    m_PlayerShrinkSmoothed = -1.0f;
    RaiseEvent(kEventPlayerDied, 0.25f, 1.0f);
    m_Stats->Save();
}

EDeathCause CDavodavuva::DeathCauseOf(const CBlob& killer) const
{
    if (killer.m_IsAttractor || killer.m_IsRepulsor)
        return EDeathCause::AttractorOrRepulsor;
    if (killer.m_HasBrain)
        return EDeathCause::Creature;
    return EDeathCause::OrdinaryBlob;
}

void CDavodavuva::CountPlayerDeath(EDeathCause cause)
{
    if (!m_Won)
        m_Stats->CountDeath(m_Zone, m_Level, cause);
}

bool CDavodavuva::DropMassless(int i, const EDeathCause* cause)
{
    LogError(L"zero mass!");
    if (i == 0) {
        if (!m_PlayerDead) {
            if (cause)
                CountPlayerDeath(*cause);
            KillPlayer();
        } else {
            m_Blobs[0].SetMass(0.001f, m_RadiusExponent);
        }
        return false;
    }
    RemoveBlob(i);
    return true;
}

float CDavodavuva::NormalizedGap(int i, int j) const
{
    const CBlob& a = m_Blobs[i];
    const CBlob& b = m_Blobs[j];
    float dx = b.m_X - a.m_X, dy = b.m_Y - a.m_Y;
    float gap = std::sqrt(dx * dx + dy * dy) - a.m_Radius - b.m_Radius;
    return std::max(0.0f, gap) / b.m_Radius;
}

// ---- the step ----

void CDavodavuva::UpdateMassHistory(float dt)
{
    float t = m_LevelTime + dt;
    if (t > m_MassHistoryTime + m_MassHistoryInterval) {
        m_MassHistoryTime = t;
        m_MassHistory[m_MassHistoryIndex] = m_Blobs[0].m_Mass;
        m_MassHistoryIndex = (m_MassHistoryIndex + 1) % 10;
    }
    float b = m_MassHistoryInterval > 0.0f ? (t - m_MassHistoryTime) / m_MassHistoryInterval : 0.0f;
    m_DisplayedPlayerMass =
        (1.0f - b) * m_MassHistory[m_MassHistoryIndex] + b * m_MassHistory[(m_MassHistoryIndex + 1) % 10];
}

void CDavodavuva::ClearForcesAndCount(float dt)
{
    m_GoalObjectsLeft = 0;
    m_Census = WorldCensus();
    m_PlayerShrink = 0.0f;
    const float damping = std::pow(0.98f, 60.0f * dt);
    for (int i = 0; i < m_BlobCount; ++i) {
        CBlob& b = m_Blobs[i];
        b.m_FX = b.m_FY = 0.0f;
        b.m_GrowthThisStep = 0.0f;
        b.m_ImpactDamping *= damping;
        if (b.m_IsTarget) {
            ++m_GoalObjectsLeft;
            m_Census.m_TargetExists = true;
        }
    }
}

void CDavodavuva::RunBrains(float h)
{
    // The creatures' call point: each brain looks at the world and may ask to eject. On the
    // way, a prey mark whose creature is gone or hunts elsewhere is dropped.
    for (int i = 0; i < m_BlobCount; ++i) {
        CBlob& b = m_Blobs[i];
        if (b.m_ClaimedBy >= 0)
            CBlobBrain::CheckClaim(m_Blobs, m_BlobCount, i);
        if (!b.m_HasBrain)
            continue;
        ++m_GoalObjectsLeft;
        m_Census.m_CreatureExists = true;
        CBlobBrain* brain = b.m_Brain;
        if (!brain)
            continue;
        EjectRequest request;
        brain->Prepare(m_Blobs, m_BlobCount, i);
        request.m_Fraction = 0.0f;
        brain->Think(request, h);
        brain->UpdateLook(h);
        if (request.m_Fraction > 0.0f)
            Eject(i, request.m_DirX, request.m_DirY, request.m_Fraction, false);
    }
}

void CDavodavuva::CensusAndWalls(float inverseStep)
{
    WorldCensus& c = m_Census;
    // The two built-in walls are called directly; anything else through its interface.
    const int walls = std::clamp(m_GeometryCount, 0, kMaxGeometry);
    int kinds[kMaxGeometry];
    for (int g = 0; g < walls; ++g) {
        const ILevelGeom* geom = m_Geometry[g].get();
        kinds[g] = 0;
        if (geom && typeid(*geom) == typeid(LineSegment))
            kinds[g] = ILevelGeom::kKindLine;
        else if (geom && typeid(*geom) == typeid(Circle))
            kinds[g] = ILevelGeom::kKindCircle;
    }
    const bool skipGravityBodies = (m_GoalFlags & (kGoalTargets | kGoalBiggestNoGravity)) != 0;
    float total = 0.0f;
    int i = 0;
    while (i < m_BlobCount) {
        CBlob& b = m_Blobs[i];
        if (!(b.m_Mass > 0.0f) || !std::isfinite(b.m_Mass)) {
            if (DropMassless(i, nullptr))
                continue;
        }
        const float playerMass = m_Blobs[0].m_Mass;
        if (i > 0) {
            const float m = b.m_Mass;
            const bool counted = !(skipGravityBodies && b.IsGravityBody());
            if (!b.m_IsAntimatter) {
                c.m_SmallestMass = std::min(c.m_SmallestMass, m);
                if (m < playerMass)
                    c.m_SmallerMassSum += m;
                if (m > playerMass && counted)
                    c.m_NextBiggerMass = std::min(c.m_NextBiggerMass, m);
            } else {
                c.m_AntimatterMass += m;
            }
            if (counted)
                c.m_BiggestOtherMass = std::max(c.m_BiggestOtherMass, m);
            if (b.m_IsAttractor || b.m_IsCarrier || b.m_IsRepulsor || b.m_HasBrain || b.m_IsTarget)
                c.m_BiggestSpecialMass = std::max(c.m_BiggestSpecialMass, m);
        }

        bool lost = false;
        if (b.m_IsFrozen) {
            b.m_VX = b.m_VY = 0.0f;
        } else {
            for (int g = 0; g < walls && !lost; ++g) {
                const ILevelGeom* geom = m_Geometry[g].get();
                GeomContact contact;
                bool touching;
                if (kinds[g] == ILevelGeom::kKindLine)
                    touching = static_cast<const LineSegment*>(geom)->CollideLine(b, contact);
                else if (kinds[g] == ILevelGeom::kKindCircle)
                    touching = static_cast<const Circle*>(geom)->CollideCircle(b, contact);
                else
                    touching = geom && geom->Collide(b, contact);
                if (!touching)
                    continue;
                if (!geom->m_Absorbs) {
                    SolidWallHit(i, contact);
                    continue;
                }
                if (!m_CollisionParticles)
                    continue;
                const float r = b.m_Radius;
                const float e = contact.m_Penetration;
                SparkChord chord{};
                chord.m_Intensity = b.Speed() / r;
                chord.m_StepsPerSecond = inverseStep;
                if (r <= e) {
                    // Dissolved: three sparks at the centre.
                    chord.m_CX = b.m_X;
                    chord.m_CY = b.m_Y;
                    chord.m_Spacing = r;
                    m_CollisionParticles->EmitChord(chord);
                    if (i == 0) {
                        CountPlayerDeath(EDeathCause::Wall);
                        KillPlayer();
                    } else {
                        RemoveBlob(i);
                    }
                    lost = true;
                    break;
                }
                chord.m_CX = b.m_X - contact.m_NormalX * (r - e);
                chord.m_CY = b.m_Y - contact.m_NormalY * (r - e);
                chord.m_UX = -contact.m_NormalY;
                chord.m_UY = contact.m_NormalX;
                chord.m_HalfLength = std::sqrt(r * r - (r - e) * (r - e));
                chord.m_Spacing = 5.0f * e + 0.02f * r;
                m_CollisionParticles->EmitChord(chord);
                float cut = 0.5f * r + 0.5f * (r - e);
                b.SetRadius(cut, m_RadiusExponent);
                if (i == 0)
                    m_PlayerShrink += (r - cut) / cut;
            }
        }
        if (lost) {
            // A removed blob's slot now holds the last blob, which is examined next; the
            // killed player is simply passed.
            if (i == 0)
                ++i;
            continue;
        }
        total += b.m_Mass;
        ++i;
    }
    m_TotalMass = total;
}

void CDavodavuva::SolidWallHit(int i, const GeomContact& contact)
{
    CBlob& b = m_Blobs[i];
    const CBlob& player = m_Blobs[0];
    float v = contact.m_ImpactSpeed;
    float impact = std::fabs(v / (v + 100.0f));
    if (!m_PlayerDead)
        impact *= std::min(100.0f, b.m_Mass / player.m_Mass);
    if (b.m_HasBrain && b.m_Brain)
        b.m_Brain->m_NextThinkTime = g_SimClock + 0.1f;
    float gap = NormalizedGap(0, i);
    float volume = impact * (1.0f - 0.05f * gap);
    if (volume > 0.0f && m_Zone != 0) {
        float q = std::clamp(std::sqrt(player.m_Radius / b.m_Radius), 0.5f, 3.5f);
        if (q > 1.0f)
            volume /= q * q;
        float heard = (1.0f - b.m_ImpactDamping) * volume * 1.5f;
        if (heard > 0.01f) {
            RaiseEvent(kEventWallHit, heard, q);
            b.m_ImpactDamping += (1.0f - b.m_ImpactDamping) * 0.5f;
        }
    }
}

void CDavodavuva::Integrate(float h, float animStep)
{
    for (int i = 0; i < m_BlobCount; ++i) {
        CBlob& b = m_Blobs[i];
        if (b.m_HalfForceOnce) {
            b.m_HalfForceOnce = false;
            b.m_VX += 0.5f * b.m_FX * h / b.m_Mass;
            b.m_VY += 0.5f * b.m_FY * h / b.m_Mass;
        } else if (!b.m_IsFrozen) {
            b.m_VX += b.m_FX * h / b.m_Mass;
            b.m_VY += b.m_FY * h / b.m_Mass;
        }
        b.m_X += b.m_VX * h;
        b.m_Y += b.m_VY * h;
        b.AdvanceAnim(animStep);
    }
}

void CDavodavuva::RunSplitTimers(float h)
{
    for (int i = 0; i < m_BlobCount; ++i) {
        if (m_Blobs[i].TickSplitTimer(h)) {
            Split(i);
            m_Blobs[i].m_SplitTimer = 0.0f;
        }
    }
}

void CDavodavuva::RunSpawner(float h)
{
    m_SpawnAccumulator += h;
    // A spawn size of 0 would make blobs of radius 0 and infinite speed.
    if (!(m_SpawnSize > 0.0f))
        return;
    while (m_SpawnAccumulator > 0.0f && m_BlobCount < kMaxBlobs) {
        float r = RandomPowerLaw(0.01f * m_SpawnSize, 0.5f * m_SpawnSize, -2.0f);
        CBlob& b = *AddBlob();
        b.SetRadius(r, m_RadiusExponent);
        b.m_X = g_ArenaLeft + r;
        b.m_Y = RandomFloat(g_ArenaTop + r, g_ArenaBottom - r);
        float vx = 1500.0f / r, vy = 0.0f;
        RotateDegrees(RandomFloat(-45.0f, 45.0f), vx, vy);
        b.m_VX = vx;
        b.m_VY = vy;
        InsertSorted(b);
        m_SpawnAccumulator -= 0.005f;
    }
}

void CDavodavuva::Step(float dt, bool inControl)
{
    // 1-5: what runs on real time, even while the simulation stands still.
    RelaxEjectFraction(dt);
    m_LevelTime += dt;
    m_Stats->AddTime(m_Zone, m_Level, EStatTime::TotalReal, dt);
    m_TutorialScript->Update(dt);
    UpdateMassHistory(dt);
    if (!m_Finished && inControl) {
        m_ActiveTime += dt * m_SimSpeed;
        m_Stats->AddTime(m_Zone, m_Level, EStatTime::ControlledReal, dt * m_SimSpeed);
    }

    // 6: the simulated step.
    const float h = dt * m_LevelTimeScale * m_TimeDilation * m_SimSpeed;
    if (!(h > 0.0f))
        return;

    // 7-10: clocks, time dilation, hint script, end-of-level overlay.
    g_SimClock += h;
    m_Stats->AddTime(m_Zone, m_Level, EStatTime::TotalSimulated, h);
    if (!m_Finished && inControl)
        m_Stats->AddTime(m_Zone, m_Level, EStatTime::ControlledSimulated, h);
    m_TimeDilation += (m_TargetTimeDilation - m_TimeDilation) * 0.2f;
    const float s = std::sqrt(m_TimeDilation);
    if (m_TimeDilation < 0.5f)
        m_SlowedDown = true;
    if (m_TimeDilation > 2.0f)
        m_WarpedFast = true;
    if (m_HintScript) {
        if (m_SlowedDown) {
            m_SlowedDown = false;
            m_HintScriptTime = m_LevelTime + 120.0f;
            m_HintScript->Restart();
        } else if (m_LevelTime > m_HintScriptTime) {
            m_HintScript->Update(h);
        }
    }
    if (m_Won) {
        if (!m_Settings->DrawHUD()) {
            m_EndFadeDelay -= dt;
            if (m_EndFadeDelay <= 0.0f) {
                m_EndFadeDelay = 0.0f;
                m_EndFadeAlpha = std::clamp(m_EndFadeAlpha - 2.0f * dt, 0.0f, 1.0f);
            }
        } else {
            m_EndFadeDelay = 5.0f;
            m_EndFadeAlpha = 1.0f;
        }
    }

    // 11-14: forces, brains, gravity, census and walls.
    ClearForcesAndCount(dt);
    RunBrains(h);
    ApplyGravity();
    const float inverseStep = 1.0f / h;
    CensusAndWalls(inverseStep);

    // 15-17: motion, splitting, order.
    Integrate(h, s > 0.0f ? h / s : h);
    RunSplitTimers(h);
    SortList();
    if (m_Zone == 0)
        return; // the menu world only drifts

    // 18-20: contacts, the stream, the particles.
    CollisionSweep(inverseStep);
    if (m_SpawnerEnabled)
        RunSpawner(h);
    m_ParticleManager->Update(h, s);

    // 21-23: growth glow, the player's shrink, the mass to beat.
    for (int i = 0; i < m_BlobCount; ++i) {
        CBlob& b = m_Blobs[i];
        b.m_GrowthPulse = b.m_GrowthPulse > 0.06f ? 0.06f : b.m_GrowthPulse * 0.98f;
        b.m_GrowthGlow = 0.1f * b.m_GrowthPulse + 0.9f * b.m_GrowthGlow;
    }
    if (m_PlayerShrink != 0.0f)
        m_PlayerShrinkSmoothed = (m_PlayerShrink + m_PlayerShrinkSmoothed) * 0.99f;
    else if (m_PlayerShrinkSmoothed > 0.0f)
        m_PlayerShrinkSmoothed = 0.0f;
    if (m_GoalFlags & (kGoalBiggest | kGoalBiggestNoGravity))
        m_TargetMass = m_Census.m_BiggestOtherMass;
    else if (m_GoalFlags & kGoalMajority)
        m_TargetMass = 0.5f * m_TotalMass;
    else
        m_TargetMass = 0.0f;

    // 24: the outcome.
    if (m_Won)
        return;
    EvaluateOutcome(dt, h);
    if (m_Won)
        m_Game->OnLevelWon(*this);
    m_Game->AfterOutcome(*this);
}
