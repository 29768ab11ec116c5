#include "sim/BrainPlanSearch.h"

#include <algorithm>
#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/Math.h"
#include "sim/BrainBlockBounds.h"
#include "sim/BrainReach.h"
#include "sim/SimGlobals.h"
#include "sim/VectorLanes.h"

using namespace brain_reach;

namespace {

// Scratch of the one search that runs at a time.
struct SearchScratch {
    static constexpr int kCells = 2 * 128 * 128;
    struct {
        int32_t m_Target;
        float m_T1, m_T2, m_Bound;
        int32_t m_View;
    } m_Candidates[2 * kMaxBlobs];
    int m_CandidateCount = 0;
    struct Entry {
        float m_Key;
        uint8_t m_Kind, m_View;
        int32_t m_Id;
    } m_Heap[kCells + 2 * kMaxBlobs + 8];
    int m_HeapCount = 0;
    struct Ready {
        BrainPlan m_Plan;
        int32_t m_Order;
    } m_Ready[2 * kMaxBlobs];
    int m_ReadyCount = 0;
    CBlobMask m_Seen[2];
    int32_t m_Flagged[kMaxBlobs + 16];
    float m_KickSpeed[kMaxBlobs + 16]; // the screen's, for every blob
};
SearchScratch g_Search;

// The heaps' orders, as function objects so that the heap functions inline them.
struct EntryBefore {
    bool operator()(const SearchScratch::Entry& a, const SearchScratch::Entry& b) const
    {
        return a.m_Key < b.m_Key; // a max-heap by key
    }
};

// The plan list's order: best score first; of equal scores, the later candidate.
struct ReadyAfter {
    bool operator()(const SearchScratch::Ready& a, const SearchScratch::Ready& b) const
    {
        return a.m_Plan.m_Score < b.m_Plan.m_Score || (a.m_Plan.m_Score == b.m_Plan.m_Score && a.m_Order < b.m_Order);
    }
};

// An entry's id: the grid in the lowest bits, above them the ring, block or cell.
constexpr int kGridShift = 2, kGridBits = (1 << kGridShift) - 1;
static_assert(CBrainIndex::kGrids <= 1 << kGridShift, "every grid has an id");

bool IsPreySize(float mass, float selfMass)
{
    const float ratio = mass / selfMass;
    return ratio >= 0.01f && ratio <= 0.99f;
}

// The intercept screen over every blob (NeedsExactIntercept); flagged blobs are worked out
// exactly wherever they are. The kicks' speeds are written to m_KickSpeed, or read from it when
// m_KickKnown (an earlier view of the decision worked them out).
struct ScreenInput {
    const float* m_Mass;
    const float* m_VX;
    const float* m_VY;
    float* m_KickSpeed;
    bool m_KickKnown;
    int m_Count;
    float m_SelfMass, m_Budget, m_Push, m_SelfVX, m_SelfVY;
};

int ScreenScalar(const ScreenInput& in, int from, int32_t* out)
{
    int n = 0;
    for (int j = from; j < in.m_Count; ++j) {
        if (!in.m_KickKnown)
            in.m_KickSpeed[j] = KickSpeed(in.m_SelfMass, in.m_Budget, in.m_Push, in.m_Mass[j]);
        if (NeedsExactInterceptAt(in.m_KickSpeed[j], in.m_VX[j] - in.m_SelfVX, in.m_VY[j] - in.m_SelfVY))
            out[n++] = j;
    }
    return n;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TARVO_SCREEN_AVX512 1
__attribute__((target("avx512f"))) int ScreenAvx512(const ScreenInput& in, int32_t* out)
{
    const __m512 selfMass = _mm512_set1_ps(in.m_SelfMass), budget = _mm512_set1_ps(in.m_Budget);
    const __m512 push = _mm512_set1_ps(in.m_Push), svx = _mm512_set1_ps(in.m_SelfVX), svy = _mm512_set1_ps(in.m_SelfVY);
    const __m512 tolerance = _mm512_set1_ps(kScreenTolerance), huge = _mm512_set1_ps(1e30f);
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    int n = 0;
    // The last group is read with the lanes past the end left out.
    for (int j = 0; j < in.m_Count; j += 16) {
        const int left = in.m_Count - j;
        const __mmask16 inside = left >= 16 ? __mmask16(0xFFFF) : static_cast<__mmask16>((1u << left) - 1u);
        __m512 speed;
        if (in.m_KickKnown) {
            speed = _mm512_maskz_loadu_ps(inside, in.m_KickSpeed + j);
        } else {
            const __m512 m = _mm512_maskz_loadu_ps(inside, in.m_Mass + j);
            // std::min(a, b): b where b < a, else a.
            const __m512 share = _mm512_mul_ps(budget, m), rest = _mm512_mul_ps(budget, _mm512_sub_ps(selfMass, m));
            const __m512 spent = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(rest, share, _CMP_LT_OQ), share, rest);
            speed = _mm512_div_ps(_mm512_mul_ps(push, spent), _mm512_sub_ps(selfMass, spent));
            _mm512_mask_storeu_ps(in.m_KickSpeed + j, inside, speed);
        }
        const __m512 x = _mm512_mul_ps(speed, speed);
        const __m512 vx = _mm512_sub_ps(_mm512_maskz_loadu_ps(inside, in.m_VX + j), svx);
        const __m512 vy = _mm512_sub_ps(_mm512_maskz_loadu_ps(inside, in.m_VY + j), svy);
        const __m512 y = _mm512_add_ps(_mm512_mul_ps(vx, vx), _mm512_mul_ps(vy, vy));
        const __m512 a = _mm512_abs_ps(_mm512_sub_ps(x, y));
        const __mmask16 clear =
            _mm512_cmp_ps_mask(a, _mm512_mul_ps(tolerance, y), _CMP_GT_OQ) & _mm512_cmp_ps_mask(x, huge, _CMP_LT_OQ);
        const __mmask16 flagged = static_cast<__mmask16>(~clear & inside);
        if (flagged) {
            _mm512_mask_compressstoreu_epi32(out + n, flagged, _mm512_add_epi32(lane, _mm512_set1_epi32(j)));
            n += __builtin_popcount(flagged);
        }
    }
    return n;
}

__attribute__((target("avx2"))) int ScreenAvx2(const ScreenInput& in, int32_t* out)
{
    const __m256 selfMass = _mm256_set1_ps(in.m_SelfMass), budget = _mm256_set1_ps(in.m_Budget);
    const __m256 push = _mm256_set1_ps(in.m_Push), svx = _mm256_set1_ps(in.m_SelfVX), svy = _mm256_set1_ps(in.m_SelfVY);
    const __m256 tolerance = _mm256_set1_ps(kScreenTolerance), huge = _mm256_set1_ps(1e30f);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    int n = 0, j = 0;
    for (; j + 8 <= in.m_Count; j += 8) {
        __m256 speed;
        if (in.m_KickKnown) {
            speed = _mm256_loadu_ps(in.m_KickSpeed + j);
        } else {
            const __m256 m = _mm256_loadu_ps(in.m_Mass + j);
            const __m256 share = _mm256_mul_ps(budget, m), rest = _mm256_mul_ps(budget, _mm256_sub_ps(selfMass, m));
            const __m256 spent = _mm256_blendv_ps(share, rest, _mm256_cmp_ps(rest, share, _CMP_LT_OQ));
            speed = _mm256_div_ps(_mm256_mul_ps(push, spent), _mm256_sub_ps(selfMass, spent));
            _mm256_storeu_ps(in.m_KickSpeed + j, speed);
        }
        const __m256 x = _mm256_mul_ps(speed, speed);
        const __m256 vx = _mm256_sub_ps(_mm256_loadu_ps(in.m_VX + j), svx);
        const __m256 vy = _mm256_sub_ps(_mm256_loadu_ps(in.m_VY + j), svy);
        const __m256 y = _mm256_add_ps(_mm256_mul_ps(vx, vx), _mm256_mul_ps(vy, vy));
        const __m256 a = _mm256_and_ps(_mm256_sub_ps(x, y), magnitude);
        const __m256 clear = _mm256_and_ps(_mm256_cmp_ps(a, _mm256_mul_ps(tolerance, y), _CMP_GT_OQ),
                                           _mm256_cmp_ps(x, huge, _CMP_LT_OQ));
        for (unsigned flagged = ~static_cast<unsigned>(_mm256_movemask_ps(clear)) & 0xFFu; flagged;
             flagged &= flagged - 1)
            out[n++] = j + __builtin_ctz(flagged);
    }
    return n + ScreenScalar(in, j, out + n);
}
#endif

Mover MoverOf(const CPlanSearch::View& view) { return {view.m_X, view.m_Y, view.m_VX, view.m_VY, view.m_Speed}; }

int RunScreen(const ScreenInput& in, int32_t* out)
{
#ifdef TARVO_SCREEN_AVX512
    switch (VectorLanes()) {
    case EVectorLanes::Sixteen:
        return ScreenAvx512(in, out);
    case EVectorLanes::Eight:
        return ScreenAvx2(in, out);
    case EVectorLanes::Four:
        break;
    }
#endif
    return ScreenScalar(in, 0, out);
}

} // namespace

void CPlanSearch::Begin(CBlobBrain& brain, float threshold)
{
    m_Brain = &brain;
    m_Index = nullptr;
    m_Screened = false;
    m_Threshold = threshold;
    m_Given = 0;
    m_ViewCount = 0;
    g_Search.m_CandidateCount = g_Search.m_HeapCount = g_Search.m_ReadyCount = 0;
}

void CPlanSearch::EnterView(int view)
{
    if (m_Views[view].m_Trial)
        m_Brain->EnterTrialState(m_Views[view].m_Contact);
}

void CPlanSearch::LeaveView(int view)
{
    if (m_Views[view].m_Trial)
        m_Brain->LeaveTrialState();
}

void CPlanSearch::Push(float key, EEntry kind, int view, int32_t id)
{
    SearchScratch& s = g_Search;
    s.m_Heap[s.m_HeapCount++] = {key, static_cast<uint8_t>(kind), static_cast<uint8_t>(view), id};
    std::push_heap(s.m_Heap, s.m_Heap + s.m_HeapCount, EntryBefore());
}

void CPlanSearch::AddView(const WallContact* contact, float wallTime, bool afterBounce, int32_t orderBase)
{
    if (m_ViewCount >= 2)
        return;
    const int v = m_ViewCount++;
    View& view = m_Views[v];
    view.m_Trial = contact != nullptr;
    if (contact)
        view.m_Contact = *contact;
    view.m_WallTime = wallTime;
    view.m_AfterBounce = afterBounce;
    view.m_OrderBase = orderBase;
    CBlobBrain& brain = *m_Brain;
    EnterView(v);
    // What the bounds need of the creature in this view.
    const CBlob& self = brain.Self();
    view.m_X = self.m_X;
    view.m_Y = self.m_Y;
    view.m_VX = self.m_VX;
    view.m_VY = self.m_VY;
    view.m_Speed = self.Speed();
    const float budget = brain.m_Params->m_InterceptBudget, m = self.m_Mass;
    view.m_Kick = KickBound(self.m_EjectSpeed, budget, m, 0.0f, m);
    view.m_KickPerMass = KickPerPreyMass(self.m_EjectSpeed, budget, m);
    // A cell lighter than a hundredth, or heavier than 99 %, of the creature holds no prey.
    view.m_LightestPrey = 0.0099f * m;
    view.m_HeaviestPrey = 0.9901f * m;
    const CBrainIndex* index = brain.Index();
    if (!index) {
        for (int32_t j = 0; j < brain.m_BlobCount; ++j)
            Consider(v, j);
        LeaveView(v);
        return;
    }
    m_Index = index;
    // Blobs the screen flags and loose blobs are candidates from the start; the rest come with
    // their cells.
    CBlobMask& seen = g_Search.m_Seen[v];
    seen.Clear(brain.m_BlobCount);
    Screen(v);
    index->ForEachLoose([&](int32_t j) {
        if (!seen.Has(j))
            Consider(v, j);
    });
    LeaveView(v);
    // A grid with no blob of prey mass has no ring worth a look.
    for (int g = 0; g < CBrainIndex::kGrids; ++g) {
        const BrainCell& all = index->Grid(g).m_All;
        if (!(all.m_MaxMass < view.m_LightestPrey || all.m_MinMass > view.m_HeaviestPrey))
            Push(INFINITY, EEntry::Ring, v, g);
    }
}

void CPlanSearch::Screen(int v)
{
    CBlobBrain& brain = *m_Brain;
    const CBrainIndex& index = *m_Index;
    const CBlob& self = brain.Self();
    // The masses are the same in every view of the decision.
    const ScreenInput in{index.Masses(),
                         index.VelocitiesX(),
                         index.VelocitiesY(),
                         g_Search.m_KickSpeed,
                         m_Screened,
                         brain.m_BlobCount,
                         self.m_Mass,
                         brain.m_Params->m_InterceptBudget,
                         self.m_EjectSpeed * g_RecoilFactor,
                         self.m_VX,
                         self.m_VY};
    int32_t* flagged = g_Search.m_Flagged;
    const int n = RunScreen(in, flagged);
    m_Screened = true;
    CBlobMask& seen = g_Search.m_Seen[v];
    for (int k = 0; k < n; ++k) {
        seen.Set(flagged[k]);
        Consider(v, flagged[k]);
    }
}

void CPlanSearch::Consider(int v, int32_t j)
{
    // The tests BuildPlans applies to every blob, in the view's state.
    CBlobBrain& brain = *m_Brain;
    const CBlob& self = brain.Self();
    // Blobs outside the view's prey masses fail the ratio test, which they are spared (the
    // index's masses are the blobs' own).
    const View& view = m_Views[v];
    const float mass = m_Index ? m_Index->Masses()[j] : brain.m_Blobs[j].m_Mass;
    if (self.m_Mass > 0.0f && (mass < view.m_LightestPrey || mass > view.m_HeaviestPrey))
        return;
    const CBlob& b = brain.m_Blobs[j];
    if (j == brain.m_SelfIndex || !IsPreySize(b.m_Mass, self.m_Mass))
        return;
    // With the index every blob has been screened, which worked out the kick's speed.
    float t1 = 0.0f, t2 = 0.0f;
    const int n = m_Screened ? brain.InterceptTimesAt(j, g_Search.m_KickSpeed[j], t1, t2)
                             : brain.InterceptTimes(j, t1, t2);
    if (n == 0)
        return;
    // A plan must complete before either of the two reaches the wall. (The index keeps the
    // blob's own time once worked out; every view of the decision sees the blob the same.)
    const float limit = std::min(m_Index ? m_Index->WallTime(j) : b.TimeToArenaWall(), view.m_WallTime);
    if (t1 > limit)
        return;
    if (n == 1)
        t2 = 20.0f * t1;
    t2 = std::min(t2, limit);
    // Reaching the prey costs mass and takes at least t1, so no plan scores above this.
    float bound = b.m_Mass / t1;
    if (b.m_HasBrain)
        bound *= brain.m_Params->m_CreatureBias;
    // A candidate that cannot beat the threshold would never come up.
    if (!(bound >= 0.1f) || !(bound > m_Threshold))
        return;
    SearchScratch& s = g_Search;
    const int id = s.m_CandidateCount++;
    s.m_Candidates[id] = {j, t1, t2, bound, v};
    Push(bound, EEntry::Candidate, v, id);
}

void CPlanSearch::Work(int32_t candidate)
{
    CBlobBrain& brain = *m_Brain;
    const auto& c = g_Search.m_Candidates[candidate];
    const int v = c.m_View;
    EnterView(v);
    const CBlob& self = brain.Self();
    const int32_t j = c.m_Target;
    const CBlob& b = brain.m_Blobs[j];
    const float push = self.m_EjectSpeed * g_RecoilFactor;
    const float t = brain.OptimiseInterceptTime(j, c.m_T1, c.m_T2);
    float dvx, dvy;
    const float w = self.ApproachRate(b, t, &dvx, &dvy);
    const float fraction = w / (push + w);
    float score = brain.Utility(b.m_Mass, fraction * self.m_Mass, t);
    if (b.m_HasBrain)
        score *= brain.m_Params->m_CreatureBias;
    LeaveView(v);
    if (!(score >= 0.1f))
        return;
    SearchScratch& s = g_Search;
    s.m_Ready[s.m_ReadyCount++] = {{j, t, dvx, dvy, fraction, score, m_Views[v].m_AfterBounce},
                                   m_Views[v].m_OrderBase + j};
    std::push_heap(s.m_Ready, s.m_Ready + s.m_ReadyCount, ReadyAfter());
}

void CPlanSearch::Expand(EEntry kind, int v, int32_t id)
{
    SearchScratch& s = g_Search;
    if (kind == EEntry::Candidate) {
        Work(id);
        return;
    }
    const CBrainIndex& index = *m_Index;
    if (kind == EEntry::Cell) {
        const BrainCell& cell = index.Grid(id & kGridBits).Cell(id >> kGridShift);
        const CBlobMask& seen = s.m_Seen[v];
        EnterView(v);
        index.ForEachInCell(cell, [&](int32_t j) {
            if (!seen.Has(j))
                Consider(v, j);
        });
        LeaveView(v);
        return;
    }
    // The lowest bits of an id are the grid, the rest the ring, block or cell.
    const int g = id & kGridBits;
    const BrainGrid& grid = index.Grid(g);
    const float floor = std::max(m_Threshold, 0.0f);
    auto push = [&](const BrainCell& cell, EEntry what, int at) {
        if (cell.m_Begin == cell.m_End)
            return;
        const float key = CellKey(m_Views[v], cell, floor);
        if (key >= 0.1f && key > floor)
            Push(key, what, v, at << kGridShift | g);
    };
    if (kind == EEntry::Block) {
        const int b = id >> kGridShift;
        float keys[BrainGrid::kBlock * BrainGrid::kBlock];
        if (!BlockCellKeys(m_Views[v], grid, b, keys)) {
            grid.ForEachCellAndLaneOf(b, [&](const BrainCell& cell, int c, int) { push(cell, EEntry::Cell, c); });
            return;
        }
        grid.ForEachCellAndLaneOf(b, [&](const BrainCell& cell, int c, int lane) {
            const float key = keys[lane];
            if (cell.m_Begin != cell.m_End && key >= 0.1f && key > floor)
                Push(key, EEntry::Cell, v, c << kGridShift | g);
        });
        return;
    }
    // A ring: its blocks wait by their own keys, the rings beyond by the next ring's.
    const View& view = m_Views[v];
    CBrainIndex::CRings rings(grid.m_BlockShape, view.m_X, view.m_Y);
    if (!rings.Seek(id >> kGridShift))
        return;
    rings.ForEachCell([&](int b) { push(grid.Block(b), EEntry::Block, b); });
    if (!rings.Next())
        return;
    const float heaviest = std::min(grid.m_All.m_MaxMass, view.m_HeaviestPrey);
    BlobRange beyond[4];
    const int n = RangesBeyond(grid, MoverOf(view), rings.Distance(), beyond);
    const float t = LeastBound(beyond, n, [&](const BlobRange& r) {
        return InterceptTimeBound(r, view.m_Kick,
                                  [&](float at) { return KeyFails(at, heaviest, view.m_WallTime, floor); });
    });
    if (t > view.m_WallTime)
        return;
    const float key = heaviest * kHigh / t;
    if (key >= 0.1f && key > floor)
        Push(key, EEntry::Ring, v, rings.Ring() << kGridShift | g);
}

bool CPlanSearch::Next(BrainPlan& plan, int32_t& order)
{
    SearchScratch& s = g_Search;
    if (m_Given >= kMaxBrainPlans)
        return false;
    while (true) {
        const bool ready = s.m_ReadyCount > 0;
        const float best = ready ? s.m_Ready[0].m_Plan.m_Score : -INFINITY;
        const float top = s.m_HeapCount > 0 ? s.m_Heap[0].m_Key : -INFINITY;
        // Every candidate still waiting scores below the best plan worked out: it is next.
        if (ready && !(top >= best)) {
            if (!(best > m_Threshold))
                return false;
            std::pop_heap(s.m_Ready, s.m_Ready + s.m_ReadyCount, ReadyAfter());
            --s.m_ReadyCount;
            plan = s.m_Ready[s.m_ReadyCount].m_Plan;
            order = s.m_Ready[s.m_ReadyCount].m_Order;
            ++m_Given;
            return true;
        }
        // Nothing waiting can score above the threshold.
        if (s.m_HeapCount == 0 || (!(top > m_Threshold) && !(best > m_Threshold)))
            return false;
        std::pop_heap(s.m_Heap, s.m_Heap + s.m_HeapCount, EntryBefore());
        --s.m_HeapCount;
        const SearchScratch::Entry e = s.m_Heap[s.m_HeapCount];
        Expand(static_cast<EEntry>(e.m_Kind), e.m_View, e.m_Id);
    }
}
