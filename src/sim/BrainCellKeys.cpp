/*
 * Gives each cell of a block its search key: the cell's greatest mass divided by the earliest time
 * an intercept could meet one of its blobs. BlockCellKeys is the entry and fills a whole block,
 * through gathered vector lanes where VectorLanes reports sixteen, else by calling CellKey cell by
 * cell. -INFINITY marks a lane with nothing to search, and +INFINITY a cell whose time gave no
 * bound. CellKey passes KeyFails into the time bound so that it can stop early; the lanes work
 * every cell out in full, so `floor` matters only to the scalar path.
 */
#include "sim/BrainCellKeys.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "sim/BrainReach.h"
#include "sim/VectorLanes.h"

using namespace brain_reach;

namespace {

// Also the number of floats `keys` must have room for, since both paths write the whole block.
constexpr int kCellsPerBlock = BrainGrid::kBlock * BrainGrid::kBlock;
static_assert(sizeof(BrainCell) % sizeof(float) == 0, "cells are gathered as arrays of floats");

void BlockCellKeysScalar(const CPlanSearch::View& view, const BrainGrid& grid, int b, float floor, float* keys)
{
    // Filled first, so lanes of an edge block that no cell claims keep -INFINITY.
    std::fill(keys, keys + kCellsPerBlock, -INFINITY);
    grid.ForEachCellOf(b, [&](const BrainCell& cell) {
        // The index comes from the cell's address, so the visitor must take the cell by reference;
        // a copy would give a meaningless difference.
        const int c = static_cast<int>(&cell - grid.m_Cells);
        // In a grid ten cells wide with blocks of four, cell 27 is row 2, column 7, which is lane
        // 2 * 4 + 3 = 11.
        keys[BlockLane(grid, c)] = CellKey(view, cell, floor);
    });
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TARVO_CELL_KEYS_AVX512 1

// GCC 12 takes the "undefined" pass-through of several 512-bit intrinsics for a value used
// uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// The scalar operations lane by lane: std::max(a, b) is b where a < b, else a; std::min(a, b)
// is b where b < a, else a.
struct Lanes {
    using V = __m512;
    __attribute__((target("avx512f"))) static V Max(V a, V b)
    {
        // NaN on either side returns a, so swapping the arguments at a call can change the result.
        return _mm512_mask_blend_ps(_mm512_cmp_ps_mask(a, b, _CMP_LT_OQ), a, b);
    }
    __attribute__((target("avx512f"))) static V Min(V a, V b)
    {
        return _mm512_mask_blend_ps(_mm512_cmp_ps_mask(b, a, _CMP_LT_OQ), a, b);
    }
    __attribute__((target("avx512f"))) static V Abs(V a) { return _mm512_abs_ps(a); }
    __attribute__((target("avx512f"))) static V Neg(V a)
    {
        // The exclusive or runs on integers because the float form needs AVX512DQ, while these
        // functions are built for avx512f alone.
        return _mm512_castsi512_ps(
            _mm512_xor_si512(_mm512_castps_si512(a), _mm512_set1_epi32(static_cast<int32_t>(0x80000000u))));
    }
    __attribute__((target("avx512f"))) static V Set(float f) { return _mm512_set1_ps(f); }
    __attribute__((target("avx512f"))) static __mmask16 Gt(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ); }
    __attribute__((target("avx512f"))) static __mmask16 Lt(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    __attribute__((target("avx512f"))) static V Pick(__mmask16 k, V yes, V no)
    {
        // Takes yes where the bit is set; neither side is skipped, so this selects results and
        // does not guard their computation.
        return _mm512_mask_blend_ps(k, no, yes);
    }
};

// One float field of the cells at `index` (in floats from `base`).
__attribute__((target("avx512f"))) inline __m512 GatherField(const float* base, __m512i index, __mmask16 present,
                                                             size_t offset)
{
    // offsetof counts bytes and the indices count floats, hence the division.
    const __m512i at = _mm512_add_epi32(index, _mm512_set1_epi32(static_cast<int32_t>(offset / sizeof(float))));
    return _mm512_mask_i32gather_ps(_mm512_setzero_ps(), present, at, base, 4);
}

struct WindowLanes {
    __m512 m_From, m_To;
};

// detail::AxisWindow, lane by lane.
__attribute__((target("avx512f"))) inline WindowLanes AxisWindowLanes(__m512 pLo, __m512 pHi, __m512 vLo, __m512 vHi,
                                                                      __m512 grow, __m512 rate)
{
    using L = Lanes;
    const __m512 zero = L::Set(0.0f), inf = L::Set(INFINITY);
    // An interval below 0 works the same way: positions -12..-10 with grow 1 and velocities 2..4
    // with rate 1 become -13..-9 moving at 1..5, so the window opens at 9 / 5 = 1.8 and closes at
    // 13 / 1 = 13.
    const __m512 lo = _mm512_sub_ps(pLo, grow), hi = _mm512_add_ps(pHi, grow);
    const __m512 vl = _mm512_sub_ps(vLo, rate), vh = _mm512_add_ps(vHi, rate);
    __m512 from = zero, to = inf;
    const __mmask16 nearAbove = L::Gt(lo, zero);
    from = L::Pick(nearAbove, L::Pick(L::Lt(vl, zero), _mm512_div_ps(lo, L::Neg(vl)), inf), from);
    to = L::Pick(static_cast<__mmask16>(~nearAbove & L::Gt(vl, zero)), _mm512_div_ps(L::Neg(lo), vl), to);
    const __mmask16 farBelow = L::Lt(hi, zero);
    // Below 0 with no upward velocity the start is infinite, which later makes the whole cell
    // unreachable.
    from = L::Pick(farBelow, L::Max(from, L::Pick(L::Gt(vh, zero), _mm512_div_ps(L::Neg(hi), vh), inf)), from);
    to = L::Pick(static_cast<__mmask16>(~farBelow & L::Lt(vh, zero)), L::Min(to, _mm512_div_ps(hi, L::Neg(vh))), to);
    return {from, to};
}

// CellKey, lane by lane, for the cells of one block gathered from the grid's cells (lanes
// outside the grid come out -INFINITY).
__attribute__((target("avx512f"))) void BlockCellKeysAvx512(const CPlanSearch::View& view, const BrainGrid& grid, int b,
                                                            float* keys)
{
    using L = Lanes;
    const int nx = grid.m_CellShape.m_NX, ny = grid.m_CellShape.m_NY, bnx = grid.m_BlockShape.m_NX;
    const int x0 = b % bnx * BrainGrid::kBlock, y0 = b / bnx * BrainGrid::kBlock;
    alignas(64) int32_t at[kCellsPerBlock];
    __mmask16 present = 0;
    for (int k = 0; k < kCellsPerBlock; ++k) {
        const int x = x0 + k % BrainGrid::kBlock, y = y0 + k / BrainGrid::kBlock;
        const bool inside = x < nx && y < ny;
        // Cells lie row after row, nx to a row, so column 7 of row 2 in a grid ten wide is cell
        // 27, scaled here to floats.
        at[k] = inside ? (y * nx + x) * static_cast<int>(sizeof(BrainCell) / sizeof(float)) : 0;
        present = static_cast<__mmask16>(present | (inside ? 1u << k : 0u));
    }
    const __m512i index = _mm512_load_si512(at);
    const float* base = reinterpret_cast<const float*>(grid.m_Cells);
    const __m512 minX = GatherField(base, index, present, offsetof(BrainCell, m_MinX)),
                 minY = GatherField(base, index, present, offsetof(BrainCell, m_MinY));
    const __m512 maxX = GatherField(base, index, present, offsetof(BrainCell, m_MaxX)),
                 maxY = GatherField(base, index, present, offsetof(BrainCell, m_MaxY));
    const __m512 minVX = GatherField(base, index, present, offsetof(BrainCell, m_MinVX)),
                 minVY = GatherField(base, index, present, offsetof(BrainCell, m_MinVY));
    const __m512 maxVX = GatherField(base, index, present, offsetof(BrainCell, m_MaxVX)),
                 maxVY = GatherField(base, index, present, offsetof(BrainCell, m_MaxVY));
    const __m512 maxSpeed = GatherField(base, index, present, offsetof(BrainCell, m_MaxSpeed));
    const __m512 minMass = GatherField(base, index, present, offsetof(BrainCell, m_MinMass)),
                 maxMass = GatherField(base, index, present, offsetof(BrainCell, m_MaxMass));

    // CellKey builds its Mover by the same call, so both paths start from identical numbers.
    const Mover self = Mover::Of(view.m_X, view.m_Y, view.m_VX, view.m_VY);
    const __m512 zero = L::Set(0.0f), kLowV = L::Set(kLow), kHighV = L::Set(kHigh);
    // The kick a light prey is worth (CellKey).
    const __m512 kick = L::Min(L::Set(view.m_Kick), _mm512_mul_ps(maxMass, L::Set(view.m_KickPerMass)));
    // RangeOf.
    const __m512 pxLo = _mm512_sub_ps(minX, L::Set(self.m_X)), pxHi = _mm512_sub_ps(maxX, L::Set(self.m_X));
    const __m512 pyLo = _mm512_sub_ps(minY, L::Set(self.m_Y)), pyHi = _mm512_sub_ps(maxY, L::Set(self.m_Y));
    const __m512 vxLo = _mm512_sub_ps(minVX, L::Set(self.m_VX)), vxHi = _mm512_sub_ps(maxVX, L::Set(self.m_VX));
    const __m512 vyLo = _mm512_sub_ps(minVY, L::Set(self.m_VY)), vyHi = _mm512_sub_ps(maxVY, L::Set(self.m_VY));
    const __m512 dx = L::Max(L::Max(pxLo, L::Neg(pxHi)), zero);
    const __m512 dy = L::Max(L::Max(pyLo, L::Neg(pyHi)), zero);
    // Stays squared until the root is taken below; it is 0 when the creature lies within the
    // cell's range on both axes.
    const __m512 near2 = _mm512_add_ps(_mm512_mul_ps(dx, dx), _mm512_mul_ps(dy, dy));
    // The sum of axis distances is never less than the true distance, so margins scaled by it are
    // large enough for the farthest corner.
    const __m512 far = _mm512_add_ps(L::Max(L::Abs(pxLo), L::Abs(pxHi)), L::Max(L::Abs(pyLo), L::Abs(pyHi)));
    const __m512 closingRange = _mm512_add_ps(L::Set(self.m_Speed), maxSpeed);
    // InterceptTimeBound.
    const __m512 closing = _mm512_mul_ps(closingRange, kHighV), u = _mm512_mul_ps(kick, kHighV);
    const __m512 nearV = _mm512_mul_ps(_mm512_sqrt_ps(near2), kLowV);
    // A creature inside the cell's range has distance 0 and gets time 0; picking zero also avoids
    // 0 / 0 when nothing moves.
    const __m512 iso = L::Pick(L::Gt(nearV, zero),
                               _mm512_div_ps(_mm512_mul_ps(L::Set(0.97f), nearV), _mm512_add_ps(closing, u)), zero);
    const __m512 grow = _mm512_mul_ps(_mm512_mul_ps(L::Set(1e-3f), far), kHighV);
    // The kick may add up to u in any direction, so each axis range widens by u and a thousandth
    // of the total speed.
    const __m512 rate = _mm512_add_ps(u, _mm512_mul_ps(L::Set(1e-3f), _mm512_add_ps(closing, u)));
    // detail::Earliest.
    const WindowLanes wx = AxisWindowLanes(pxLo, pxHi, vxLo, vxHi, grow, rate);
    const WindowLanes wy = AxisWindowLanes(pyLo, pyHi, vyLo, vyHi, grow, rate);
    const __m512 from = _mm512_mul_ps(L::Max(wx.m_From, wy.m_From), kLowV);
    const __m512 to = _mm512_mul_ps(L::Min(wx.m_To, wy.m_To), kHighV);
    // If one axis opens only after the other has closed, the blobs cannot be met and the time is
    // infinite.
    const __m512 earliest = L::Pick(L::Gt(from, to), L::Set(INFINITY), from);
    const __m512 t = L::Max(iso, _mm512_mul_ps(L::Set(0.97f), earliest));
    // The key.
    __m512 key = _mm512_div_ps(_mm512_mul_ps(maxMass, kHighV), t);
    // Not-greater-or-equal holds for NaN, so a cell without a usable time is kept with the highest
    // key.
    key = L::Pick(_mm512_cmp_ps_mask(t, zero, _CMP_NGE_UQ), L::Set(INFINITY), key);
    // Must follow the line above: a cell ruled out by place, time or mass has to lose even an
    // infinite key. The cast trims the int that ~ produces back to sixteen bits.
    const __mmask16 none = static_cast<__mmask16>(~present | L::Gt(t, L::Set(view.m_WallTime)) |
                                                  L::Lt(maxMass, L::Set(view.m_LightestPrey)) |
                                                  L::Gt(minMass, L::Set(view.m_HeaviestPrey)));
    key = L::Pick(none, L::Set(-INFINITY), key);
    // The unaligned store lets callers pass any float array.
    _mm512_storeu_ps(keys, key);
}

#pragma GCC diagnostic pop
#endif

} // namespace

// Later times only lower the key, so once this answers true it stays true for a larger t. With
// heaviest 3 and floor 1, time 2 gives about 1.5 and passes, while time 4 gives about 0.75 and
// fails.
bool KeyFails(float t, float heaviest, float wallTime, float floor)
{
    if (t > wallTime)
        return true;
    const float key = heaviest * kHigh / t;
    // Time 0 never fails, whatever the quotient, and a NaN key with a positive time does.
    return t > 0.0f && !(key >= 0.1f && key > floor);
}

float CellKey(const CPlanSearch::View& view, const BrainCell& cell, float floor)
{
    // An empty overlap of the cell's masses with the prey's range settles the cell before any
    // distance is worked out.
    if (cell.m_MaxMass < view.m_LightestPrey || cell.m_MinMass > view.m_HeaviestPrey)
        return -INFINITY;
    // The kick a light prey is worth is small: the budget is a share of the lighter mass.
    const float kick = std::min(view.m_Kick, cell.m_MaxMass * view.m_KickPerMass);
    const BlobRange range = RangeOf(cell, Mover::Of(view.m_X, view.m_Y, view.m_VX, view.m_VY));
    // Each time offered to the callback is tested against this cell's mass, the wall time and the
    // floor, so the costlier part of the bound can be spared.
    const float t =
        InterceptTimeBound(range, kick, [&](float at) { return KeyFails(at, cell.m_MaxMass, view.m_WallTime, floor); });
    if (t > view.m_WallTime)
        return -INFINITY;
    // Placed before the division, where a NaN time would otherwise become a NaN key that fails
    // every comparison.
    if (!(t >= 0.0f))
        return INFINITY; // no bound
    // The cell's greatest mass is used even when it exceeds the heaviest prey. That can only raise
    // the kick and the key, so the result remains an upper limit.
    return cell.m_MaxMass * kHigh / t;
}

// Keys that cannot pass the floor may differ between the two paths, so callers should compare
// against the floor and not rely on the exact value of a failing key.
void BlockCellKeys(const CPlanSearch::View& view, const BrainGrid& grid, int b, float floor, float* keys)
{
#ifdef TARVO_CELL_KEYS_AVX512
    // Tested at run time because a build for x86-64 may run on a processor without these
    // instructions.
    if (VectorLanes() == EVectorLanes::Sixteen) {
        BlockCellKeysAvx512(view, grid, b, keys);
        return;
    }
#endif
    BlockCellKeysScalar(view, grid, b, floor, keys);
}
