#include "sim/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
    IWorldParticles* next = particles ? particles : &g_NoParticles;
    if (next != m_ParticleManager) {
        // The systems the blobs follow belong to the manager going away. The level keeps
        // places to write its bursts to, so that its walls act as before.
        for (CBlob& b : m_Blobs)
            b.m_ParticleSystems.clear();
        if (m_CollisionParticles)
            m_CollisionParticles = &GetSilentCollisionSparks();
        if (m_EjectParticles)
            m_EjectParticles = &GetSilentEjectPuffs();
    }
    m_ParticleManager = next;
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
    // Entries before the first hole already sit where compaction would put them.
    int p = 0;
    while (p < m_OrderCount) {
        const int i = m_Order[p];
        if (!(i >= 0 && i < m_BlobCount && m_OrderPos[i] == p))
            break;
        ++p;
    }
    int n = p;
    for (; p < m_OrderCount; ++p) {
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

void CDavodavuva::SortList()
{
    CompactOrder();
    GatherLanes();
    SortLanes();
}

void CDavodavuva::GatherLanes()
{
    for (int p = 0; p < m_OrderCount; ++p) {
        const CBlob& b = m_Blobs[m_Order[p]];
        m_SweepX[p] = b.m_X;
        m_SweepY[p] = b.m_Y;
        m_SweepR[p] = b.m_Radius;
    }
}

bool CDavodavuva::OutOfOrderBits(int n)
{
    // x[p] is out of place when the largest x before it is greater: with m the running
    // maximum including x[p], exactly when m > x[p].
    uint64_t* const bits = m_SortBits;
    const float* const xs = m_SweepX;
    std::memset(bits, 0, sizeof(uint64_t) * static_cast<size_t>(n / 64 + 1));
    int p = 0;
#if defined(__SSE2__)
    __m128 carry = _mm_set1_ps(-INFINITY);
    __m128 nan = _mm_setzero_ps();
    for (; p + 64 <= n; p += 64) {
        uint64_t word = 0;
        for (int k = 0; k < 64; k += 4) {
            const __m128 v = _mm_loadu_ps(xs + p + k);
            nan = _mm_or_ps(nan, _mm_cmpunord_ps(v, v));
            // Running maximum within the four lanes, then with what came before.
            __m128 m = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 1, 0, 0)));
            m = _mm_max_ps(m, _mm_movelh_ps(m, m));
            m = _mm_max_ps(m, carry);
            carry = _mm_shuffle_ps(m, m, _MM_SHUFFLE(3, 3, 3, 3));
            word |= static_cast<uint64_t>(_mm_movemask_ps(_mm_cmpgt_ps(m, v))) << k;
        }
        bits[p >> 6] = word;
    }
    if (_mm_movemask_ps(nan))
        return false;
    float m = p > 0 ? _mm_cvtss_f32(carry) : -INFINITY;
#else
    float m = -INFINITY;
#endif
    for (; p < n; ++p) {
        const float x = xs[p];
        if (std::isnan(x))
            return false;
        m = std::max(m, x);
        if (m > x)
            bits[p >> 6] |= uint64_t{1} << (p & 63);
    }
    return true;
}

void CDavodavuva::SortLanes()
{
    const int n = m_OrderCount;
    if (m_BlobCount < 2 || n < 2)
        return;
    // A stable sort by x: blobs of equal x keep their order, so every stable method gives the
    // same list. From one step to the next blobs pass few neighbours, so an insertion sort of
    // the few blobs out of place costs little more than one look at each blob; a list far from
    // sorted (a new level) goes to the radix sort, whose cost does not depend on the disorder.
    std::memcpy(m_OrderBefore, m_Order, sizeof(int32_t) * static_cast<size_t>(n));
    if (!OutOfOrderBits(n)) {
        RadixSortLanes(); // NaN has no place among numbers; the radix sort puts it by its bits
        return;
    }
    float* const xs = m_SweepX;
    float* const ys = m_SweepY;
    float* const rs = m_SweepR;
    int32_t* const order = m_Order;
    const int budget = 4 * n + 256;
    int moved = 0;
    int first = n, last = -1;
    for (int w = 0; w <= (n - 1) >> 6; ++w) {
        uint64_t bits = m_SortBits[w];
        while (bits) {
            const int p = (w << 6) + __builtin_ctzll(bits);
            bits &= bits - 1;
            const float x = xs[p], y = ys[p], r = rs[p];
            const int32_t i = order[p];
            int q = p;
            do {
                xs[q] = xs[q - 1];
                ys[q] = ys[q - 1];
                rs[q] = rs[q - 1];
                order[q] = order[q - 1];
                --q;
            } while (q > 0 && x < xs[q - 1]);
            xs[q] = x;
            ys[q] = y;
            rs[q] = r;
            order[q] = i;
            moved += p - q;
            first = std::min(first, q);
            last = p;
            if (moved > budget) {
                RadixSortLanes();
                return;
            }
        }
    }
    if (last < 0)
        return;
    RelinkChanged(first, last);
    m_ListHead = &m_Blobs[order[0]];
    m_ListTail = &m_Blobs[order[n - 1]];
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

void CDavodavuva::RadixSortLanes()
{
    // m_OrderBefore holds the order as SortLanes found it; the lanes may be part sorted, which
    // a stable sort does not mind. Three passes of an 11-bit radix sort.
    const int n = m_OrderCount;
    SortKey* keys = m_SortKeys;
    SortKey* spare = m_SortKeys + kMaxBlobs;
    uint32_t counts[3][2048] = {};
    for (int p = 0; p < n; ++p) {
        const uint32_t k = SortableBits(m_SweepX[p]);
        keys[p] = SortKey{k, m_Order[p]};
        ++counts[0][k & 2047u];
        ++counts[1][(k >> 11) & 2047u];
        ++counts[2][k >> 22];
    }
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
    bool changed = false;
    for (int p = 0; p < n; ++p) {
        m_Order[p] = keys[p].m_Index;
        changed = changed || m_Order[p] != m_OrderBefore[p];
    }
    GatherLanes();
    if (!changed)
        return;
    RelinkChanged(0, n - 1);
    m_ListHead = &m_Blobs[m_Order[0]];
    m_ListTail = &m_Blobs[m_Order[n - 1]];
}

void CDavodavuva::RelinkChanged(int lo, int hi)
{
    // Only blobs whose neighbours changed are re-linked: those at a changed position and
    // either side of one.
    const int n = m_OrderCount;
    uint64_t* const changed = m_SortBits;
    const int wLo = std::max(lo - 1, 0) >> 6, wHi = std::min(hi + 1, n - 1) >> 6;
    for (int w = wLo; w <= wHi + 1; ++w) {
        uint64_t c = 0;
        const int end = std::min((w << 6) + 63, hi);
        for (int p = std::max(w << 6, lo); p <= end; ++p)
            c |= static_cast<uint64_t>(m_Order[p] != m_OrderBefore[p]) << (p & 63);
        changed[w] = c;
    }
    uint64_t below = 0; // the changed bit just below this word
    for (int w = wLo; w <= wHi; ++w) {
        const uint64_t c = changed[w];
        uint64_t relink = c | (c << 1) | below | (c >> 1) | ((changed[w + 1] & 1) << 63);
        below = c >> 63;
        for (uint64_t own = c; own; own &= own - 1) {
            const int p = (w << 6) + __builtin_ctzll(own);
            m_OrderPos[m_Order[p]] = p;
        }
        for (; relink; relink &= relink - 1) {
            const int p = (w << 6) + __builtin_ctzll(relink);
            if (p >= n)
                break;
            CBlob& b = m_Blobs[m_Order[p]];
            b.m_Prev = p > 0 ? &m_Blobs[m_Order[p - 1]] : nullptr;
            b.m_Next = p + 1 < n ? &m_Blobs[m_Order[p + 1]] : nullptr;
        }
    }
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

CDavodavuva::StepKinds CDavodavuva::ClearForcesAndCount(float dt)
{
    m_GoalObjectsLeft = 0;
    m_Census = WorldCensus();
    m_PlayerShrink = 0.0f;
    const float damping = std::pow(0.98f, 60.0f * dt);
    StepKinds kinds;
    for (int i = 0; i < m_BlobCount; ++i) {
        CBlob& b = m_Blobs[i];
        b.m_FX = b.m_FY = 0.0f;
        b.m_GrowthThisStep = 0.0f;
        b.m_ImpactDamping *= damping;
        if (b.m_IsTarget) {
            ++m_GoalObjectsLeft;
            m_Census.m_TargetExists = true;
        }
        kinds.m_Minds = kinds.m_Minds || b.m_HasBrain || b.m_ClaimedBy >= 0;
        kinds.m_Gravity = kinds.m_Gravity || b.m_IsAttractor || b.m_IsRepulsor || b.m_IsCarrier;
    }
    return kinds;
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

// The walls of one census pass. Most blobs touch no wall, and the arena's walls are a few
// lines or one circle: those are tested first from the blob as it stands, lanes of four lines
// at a time, with the walls' own arithmetic. Only a blob that touches one of them goes through
// the walls one by one, each seeing what the last one did.
struct CDavodavuva::WallPass {
    int m_Count = 0;
    int m_Kinds[kMaxGeometry];
    int m_Lines = 0;   // 1..8 when every wall is a line, else 0
    bool m_Circle = false; // the one wall is a circle
    float m_CX = 0, m_CY = 0, m_R = 0;
    alignas(16) float m_X1[8], m_Y1[8], m_UX[8], m_UY[8];
};

namespace {

inline bool MayTouchLines(const float* x1, const float* y1, const float* ux, const float* uy, int lines,
                          const CBlob& b)
{
#if defined(__SSE2__)
    const __m128 x = _mm_set1_ps(b.m_X), y = _mm_set1_ps(b.m_Y), r = _mm_set1_ps(b.m_Radius);
    for (int g = 0; g < lines; g += 4) {
        const __m128 h = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(y, _mm_load_ps(y1 + g)), _mm_load_ps(ux + g)),
                                    _mm_mul_ps(_mm_sub_ps(x, _mm_load_ps(x1 + g)), _mm_load_ps(uy + g)));
        const int lanes = lines - g >= 4 ? 0xF : (1 << (lines - g)) - 1;
        if (_mm_movemask_ps(_mm_cmpnge_ps(h, r)) & lanes)
            return true;
    }
    return false;
#else
    for (int g = 0; g < lines; ++g) {
        const float h = (b.m_Y - y1[g]) * ux[g] - (b.m_X - x1[g]) * uy[g];
        if (!(h >= b.m_Radius))
            return true;
    }
    return false;
#endif
}

} // namespace

inline __attribute__((always_inline)) bool CDavodavuva::MayTouchWalls(const WallPass& pass, const CBlob& b) const
{
    if (pass.m_Lines > 0)
        return MayTouchLines(pass.m_X1, pass.m_Y1, pass.m_UX, pass.m_UY, pass.m_Lines, b);
    if (pass.m_Circle) {
        const float dx = b.m_X - pass.m_CX, dy = b.m_Y - pass.m_CY;
        const float inner = pass.m_R - b.m_Radius;
        return !(inner * inner > dx * dx + dy * dy);
    }
    return pass.m_Count > 0;
}

void CDavodavuva::PrepareWalls(WallPass& pass) const
{
    // The two built-in walls are called directly; anything else through its interface.
    pass.m_Count = std::clamp(m_GeometryCount, 0, kMaxGeometry);
    int lines = 0;
    for (int g = 0; g < pass.m_Count; ++g) {
        const ILevelGeom* geom = m_Geometry[g].get();
        pass.m_Kinds[g] = 0;
        if (geom && typeid(*geom) == typeid(LineSegment)) {
            pass.m_Kinds[g] = ILevelGeom::kKindLine;
            if (lines < 8) {
                const LineSegment& line = *static_cast<const LineSegment*>(geom);
                pass.m_X1[lines] = line.m_X1;
                pass.m_Y1[lines] = line.m_Y1;
                pass.m_UX[lines] = line.m_UX;
                pass.m_UY[lines] = line.m_UY;
            }
            ++lines;
        } else if (geom && typeid(*geom) == typeid(Circle)) {
            pass.m_Kinds[g] = ILevelGeom::kKindCircle;
        }
    }
    pass.m_Lines = lines == pass.m_Count && lines <= 8 ? lines : 0;
    for (int g = pass.m_Lines; g < 8; ++g)
        pass.m_X1[g] = pass.m_Y1[g] = pass.m_UX[g] = pass.m_UY[g] = 0.0f;
    pass.m_Circle = pass.m_Count == 1 && pass.m_Kinds[0] == ILevelGeom::kKindCircle;
    if (pass.m_Circle) {
        const Circle& circle = *static_cast<const Circle*>(m_Geometry[0].get());
        pass.m_CX = circle.m_CX;
        pass.m_CY = circle.m_CY;
        pass.m_R = circle.m_R;
    }
}

bool CDavodavuva::CollideWalls(int i, const WallPass& pass, float inverseStep)
{
    CBlob& b = m_Blobs[i];
    for (int g = 0; g < pass.m_Count; ++g) {
        const ILevelGeom* geom = m_Geometry[g].get();
        GeomContact contact;
        bool touching;
        if (pass.m_Kinds[g] == ILevelGeom::kKindLine)
            touching = static_cast<const LineSegment*>(geom)->CollideLine(b, contact);
        else if (pass.m_Kinds[g] == ILevelGeom::kKindCircle)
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
            return true;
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
    return false;
}

CDavodavuva::MotionResult CDavodavuva::CensusWallsAndMotion(float inverseStep, float h, float animStep)
{
    // One pass over the blobs for the census, the walls and the motion: every blob is counted
    // and meets the walls as the step found it, then moves. A blob's motion changes nothing the
    // walls or the census read of another blob but the player's place, which the wall sounds
    // take from before the player moved. Each listed blob's new x, y and r also go to the
    // sweep's lanes (the order is compact when the pass starts). The look's phases move on
    // too; the few that turn draw their random values after the pass, in index order, as if
    // the look had a pass of its own after the walls (whose sounds and sparks may draw too).
    WorldCensus& c = m_Census;
    WallPass pass;
    PrepareWalls(pass);
    const bool skipGravityBodies = (m_GoalFlags & (kGoalTargets | kGoalBiggestNoGravity)) != 0;
    MotionResult result;
    const int32_t countBefore = m_BlobCount;
    float total = 0.0f;
    int turns = 0;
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
        if (b.m_IsFrozen)
            b.m_VX = b.m_VY = 0.0f;
        else if (MayTouchWalls(pass, b))
            lost = CollideWalls(i, pass, inverseStep);
        if (lost && i > 0)
            continue; // slot i now holds the last blob, which is examined next
        if (!lost)
            total += b.m_Mass; // a killed player is not counted
        if (i == 0) {
            m_PlayerBeforeMotion[0] = b.m_X;
            m_PlayerBeforeMotion[1] = b.m_Y;
            m_PlayerMoved = true;
        }
        Move(i, h);
        if (b.AdvanceAnimPhase(animStep))
            m_AnimTurns[turns++] = i;
        result.m_SplitTimers = result.m_SplitTimers || b.m_SplitTimer > 0.0f;
        ++i;
    }
    m_PlayerMoved = false;
    for (int t = 0; t < turns; ++t)
        m_Blobs[m_AnimTurns[t]].TurnAnimNoise();
    m_TotalMass = total;
    result.m_Removed = m_BlobCount != countBefore;
    return result;
}

inline __attribute__((always_inline)) void CDavodavuva::Move(int i, float h)
{
    CBlob& b = m_Blobs[i];
    const bool half = b.m_HalfForceOnce;
    if (half || !b.m_IsFrozen) {
        b.m_HalfForceOnce = false;
        const float fx = (half ? 0.5f * b.m_FX : b.m_FX) * h;
        const float fy = (half ? 0.5f * b.m_FY : b.m_FY) * h;
        // No force (the usual case without gravity): a zero over a positive mass is that zero
        // itself, so the two divisions can be skipped.
        if (fx == 0.0f && fy == 0.0f && b.m_Mass > 0.0f) {
            b.m_VX += fx;
            b.m_VY += fy;
        } else {
            b.m_VX += fx / b.m_Mass;
            b.m_VY += fy / b.m_Mass;
        }
    }
    b.m_X += b.m_VX * h;
    b.m_Y += b.m_VY * h;
    const int p = m_OrderPos[i];
    if (p >= 0 && p < m_OrderCount && m_Order[p] == i) {
        m_SweepX[p] = b.m_X;
        m_SweepY[p] = b.m_Y;
        m_SweepR[p] = b.m_Radius;
    }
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
    // The player's place as the walls found it: the census pass may have moved it already.
    const float px = m_PlayerMoved ? m_PlayerBeforeMotion[0] : player.m_X;
    const float py = m_PlayerMoved ? m_PlayerBeforeMotion[1] : player.m_Y;
    const float dx = b.m_X - px, dy = b.m_Y - py;
    float gap = std::max(0.0f, std::sqrt(dx * dx + dy * dy) - player.m_Radius - b.m_Radius) / b.m_Radius;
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
    // Brains, claims and gravity bodies are rare: without any, their passes have nothing to do
    // (brains make no new ones, and ejected blobs have no kind that pulls).
    const StepKinds kinds = ClearForcesAndCount(dt);
    if (kinds.m_Minds)
        RunBrains(h);
    if (kinds.m_Gravity)
        ApplyGravity();
    // 14-17: census and walls, motion, splitting, order. The census pass moves each blob once
    // it is done with it and fills the sweep's lanes in list order, so the sort and the sweep
    // need not look up every blob again; a blob removed or added on the way has the lanes read
    // afresh.
    const float inverseStep = 1.0f / h;
    CompactOrder();
    const MotionResult motion = CensusWallsAndMotion(inverseStep, h, s > 0.0f ? h / s : h);
    const int32_t count = m_BlobCount;
    if (motion.m_SplitTimers)
        RunSplitTimers(h);
    if (motion.m_Removed || m_BlobCount != count) {
        CompactOrder();
        GatherLanes();
    }
    SortLanes();
    if (m_Zone == 0)
        return; // the menu world only drifts

    // 18-20: contacts, the stream, the particles.
    SweepLanes(inverseStep);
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
