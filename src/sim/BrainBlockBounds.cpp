/*
 * Bounds how soon a blob of each cell in a grid block could touch, pass or be met by a creature,
 * and turns the meeting time into a search key, mass over time. The Block functions ask
 * VectorLanes at run time. With sixteen lanes they gather the cells' ranges relative to the
 * creature, take the larger of a straight-line time and a per-axis window time, and store one
 * float per cell. Otherwise they return false with the output untouched, and cells are bounded
 * singly, for keys by CellKey. Lane and scalar code must keep the same operations in the same
 * order, or their results drift apart.
 */
#include "sim/BrainBlockBounds.h"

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

// A block must hold exactly sixteen cells: the lane masks have sixteen bits, and the cell indices
// are loaded as one 512-bit register of 32-bit integers.
constexpr int kCellsPerBlock = BrainGrid::kBlock * BrainGrid::kBlock;
// Gather indices count floats, so the stride from one cell to the next must be a whole number of
// them.
static_assert(sizeof(BrainCell) % sizeof(float) == 0, "cells are gathered as arrays of floats");

#if defined(__x86_64__) && defined(__GNUC__)
// Gates the lane code and the branches that call it; without it the three Block functions reduce
// to returning false.
#define TARVO_BLOCK_BOUNDS_AVX512 1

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
        // An ordered compare is false on NaN, so a NaN on either side yields a, as std::max does.
        // _mm512_max_ps would yield b there, and also for zeros of opposite sign, so it cannot
        // replace the blend.
        return _mm512_mask_blend_ps(_mm512_cmp_ps_mask(a, b, _CMP_LT_OQ), a, b);
    }
    __attribute__((target("avx512f"))) static V Min(V a, V b)
    {
        // The compare is b < a, so ties and NaN keep a.
        return _mm512_mask_blend_ps(_mm512_cmp_ps_mask(b, a, _CMP_LT_OQ), a, b);
    }
    __attribute__((target("avx512f"))) static V Abs(V a) { return _mm512_abs_ps(a); }
    __attribute__((target("avx512f"))) static V Neg(V a)
    {
        // Flipping the sign bit turns 0 into -0, as scalar negation does; subtracting from zero
        // would give +0.
        return _mm512_castsi512_ps(
            _mm512_xor_si512(_mm512_castps_si512(a), _mm512_set1_epi32(static_cast<int32_t>(0x80000000u))));
    }
    __attribute__((target("avx512f"))) static V Set(float f) { return _mm512_set1_ps(f); }
    __attribute__((target("avx512f"))) static __mmask16 Gt(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ); }
    __attribute__((target("avx512f"))) static __mmask16 Lt(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    __attribute__((target("avx512f"))) static V Pick(__mmask16 k, V yes, V no)
    {
        // The blend takes its last operand where the bit is set, hence no before yes. Both are
        // computed for every lane beforehand, so a division by zero may happen in a lane whose
        // quotient is then dropped.
        return _mm512_mask_blend_ps(k, no, yes);
    }
};

// One float field of the cells at `index` (in floats from `base`).
__attribute__((target("avx512f"))) inline __m512 GatherField(const float* base, __m512i index, __mmask16 present,
                                                             size_t offset)
{
    const __m512i at = _mm512_add_epi32(index, _mm512_set1_epi32(static_cast<int32_t>(offset / sizeof(float))));
    // Lanes not in `present` are never read from memory and come out 0. The scale of 4 turns float
    // indices into bytes.
    return _mm512_mask_i32gather_ps(_mm512_setzero_ps(), present, at, base, 4);
}

// The span of time during which one axis allows a meeting; m_From is infinite when it never does.
struct WindowLanes {
    __m512 m_From, m_To;
};

// detail::AxisWindow, lane by lane.
__attribute__((target("avx512f"))) inline WindowLanes AxisWindowLanes(__m512 pLo, __m512 pHi, __m512 vLo, __m512 vHi,
                                                                      __m512 grow, __m512 rate)
{
    using L = Lanes;
    const __m512 zero = L::Set(0.0f), inf = L::Set(INFINITY);
    // Asks when the widened, moving interval can contain 0. Positions 10..12 with grow 2 and
    // velocities -3..-2 with rate 1 become 8..14 moving at -4..-1, so the window opens at 8 / 4 =
    // 2 and closes at 14 / 1 = 14.
    const __m512 lo = _mm512_sub_ps(pLo, grow), hi = _mm512_add_ps(pHi, grow);
    const __m512 vl = _mm512_sub_ps(vLo, rate), vh = _mm512_add_ps(vHi, rate);
    __m512 from = zero, to = inf;
    const __mmask16 nearAbove = L::Gt(lo, zero);
    // An interval wholly above 0 is brought there soonest by its most negative velocity; with no
    // negative velocity the axis never allows a meeting.
    from = L::Pick(nearAbove, L::Pick(L::Lt(vl, zero), _mm512_div_ps(lo, L::Neg(vl)), inf), from);
    // When even the slowest velocity is upward, the low edge passes 0 at -lo / vl and the window
    // closes. The cast drops the upper bits that ~ sets by widening the mask to int.
    to = L::Pick(static_cast<__mmask16>(~nearAbove & L::Gt(vl, zero)), _mm512_div_ps(L::Neg(lo), vl), to);
    const __mmask16 farBelow = L::Lt(hi, zero);
    from = L::Pick(farBelow, L::Max(from, L::Pick(L::Gt(vh, zero), _mm512_div_ps(L::Neg(hi), vh), inf)), from);
    to = L::Pick(static_cast<__mmask16>(~farBelow & L::Lt(vh, zero)), L::Min(to, _mm512_div_ps(hi, L::Neg(vh))), to);
    return {from, to};
}

// RangeOf, lane by lane, for the cells of block b gathered from the grid's cells; lanes outside
// the grid are not `m_Present`.
struct RangeLanes {
    // Ends of the cell's positions and velocities on each axis, relative to the creature.
    __m512 m_PXLo, m_PXHi, m_PYLo, m_PYHi, m_VXLo, m_VXHi, m_VYLo, m_VYHi;
    // m_Near2 is the squared distance to the nearest point of the position box. m_Far adds the two
    // axis distances, so it is at least the distance to the farthest point. m_Closing sums both
    // speeds, the fastest the two can approach.
    __m512 m_Near2, m_Far, m_Closing, m_Radius, m_MinMass, m_MaxMass;
    __mmask16 m_Present;
};

__attribute__((target("avx512f"))) inline RangeLanes GatherRanges(const BrainGrid& grid, int b, const Mover& self)
{
    using L = Lanes;
    const int nx = grid.m_CellShape.m_NX, ny = grid.m_CellShape.m_NY, bnx = grid.m_BlockShape.m_NX;
    // First column and row of the block. In a grid ten cells wide with blocks of four, block 2
    // starts at column 8, so only its lanes for columns 8 and 9 lie inside.
    const int x0 = b % bnx * BrainGrid::kBlock, y0 = b / bnx * BrainGrid::kBlock;
    alignas(64) int32_t at[kCellsPerBlock];
    __mmask16 present = 0;
    for (int k = 0; k < kCellsPerBlock; ++k) {
        const int x = x0 + k % BrainGrid::kBlock, y = y0 + k / BrainGrid::kBlock;
        const bool inside = x < nx && y < ny;
        // Index 0 is only a filler for lanes outside the grid; their present bit stays clear, so
        // the gather skips them.
        at[k] = inside ? (y * nx + x) * static_cast<int>(sizeof(BrainCell) / sizeof(float)) : 0;
        present = static_cast<__mmask16>(present | (inside ? 1u << k : 0u));
    }
    // This load needs the 64-byte alignment given to `at`.
    const __m512i index = _mm512_load_si512(at);
    const float* base = reinterpret_cast<const float*>(grid.m_Cells);
#define TARVO_GATHER(field) GatherField(base, index, present, offsetof(BrainCell, field))
    RangeLanes r;
    r.m_PXLo = _mm512_sub_ps(TARVO_GATHER(m_MinX), L::Set(self.m_X));
    r.m_PXHi = _mm512_sub_ps(TARVO_GATHER(m_MaxX), L::Set(self.m_X));
    r.m_PYLo = _mm512_sub_ps(TARVO_GATHER(m_MinY), L::Set(self.m_Y));
    r.m_PYHi = _mm512_sub_ps(TARVO_GATHER(m_MaxY), L::Set(self.m_Y));
    r.m_VXLo = _mm512_sub_ps(TARVO_GATHER(m_MinVX), L::Set(self.m_VX));
    r.m_VXHi = _mm512_sub_ps(TARVO_GATHER(m_MaxVX), L::Set(self.m_VX));
    r.m_VYLo = _mm512_sub_ps(TARVO_GATHER(m_MinVY), L::Set(self.m_VY));
    r.m_VYHi = _mm512_sub_ps(TARVO_GATHER(m_MaxVY), L::Set(self.m_VY));
    r.m_Closing = _mm512_add_ps(L::Set(self.m_Speed), TARVO_GATHER(m_MaxSpeed));
    r.m_Radius = TARVO_GATHER(m_MaxRadius);
    r.m_MinMass = TARVO_GATHER(m_MinMass);
    r.m_MaxMass = TARVO_GATHER(m_MaxMass);
#undef TARVO_GATHER
    r.m_Present = present;
    const __m512 zero = L::Set(0.0f);
    // The gap along x: a range of -5..-3 gives 3, and -2..4 gives 0 because it spans the creature.
    const __m512 dx = L::Max(L::Max(r.m_PXLo, L::Neg(r.m_PXHi)), zero);
    const __m512 dy = L::Max(L::Max(r.m_PYLo, L::Neg(r.m_PYHi)), zero);
    r.m_Near2 = _mm512_add_ps(_mm512_mul_ps(dx, dx), _mm512_mul_ps(dy, dy));
    r.m_Far = _mm512_add_ps(L::Max(L::Abs(r.m_PXLo), L::Abs(r.m_PXHi)), L::Max(L::Abs(r.m_PYLo), L::Abs(r.m_PYHi)));
    return r;
}

__attribute__((target("avx512f"))) inline __m512 EarliestLanes(const RangeLanes& r, __m512 grow, __m512 rate)
{
    using L = Lanes;
    const WindowLanes wx = AxisWindowLanes(r.m_PXLo, r.m_PXHi, r.m_VXLo, r.m_VXHi, grow, rate);
    const WindowLanes wy = AxisWindowLanes(r.m_PYLo, r.m_PYHi, r.m_VYLo, r.m_VYHi, grow, rate);
    // Both axes must allow the meeting at once, so the later start and the earlier end count.
    const __m512 from = _mm512_mul_ps(L::Max(wx.m_From, wy.m_From), L::Set(kLow));
    const __m512 to = _mm512_mul_ps(L::Min(wx.m_To, wy.m_To), L::Set(kHigh));
    // Windows of 2..14 and 15..20 never overlap, so such a cell gets an infinite time.
    return L::Pick(L::Gt(from, to), L::Set(INFINITY), from);
}

// ContactTimeBound, lane by lane.
__attribute__((target("avx512f"))) void BlockContactBoundsAvx512(const Mover& self, float reach, const BrainGrid& grid,
                                                                 int b, float* out)
{
    using L = Lanes;
    const RangeLanes range = GatherRanges(grid, b, self);
    const __m512 r = _mm512_mul_ps(_mm512_add_ps(L::Set(reach), range.m_Radius), L::Set(kHigh));
    // Not-greater-or-equal is also true for NaN, so a cell closer than twice the contact distance,
    // or one with unusable numbers, is marked near and later gets time 0.
    const __mmask16 near = _mm512_cmp_ps_mask(_mm512_mul_ps(range.m_Near2, L::Set(kLow * kLow)),
                                              _mm512_mul_ps(_mm512_mul_ps(L::Set(4.0f), r), r), _CMP_NGE_UQ);
    const __m512 nearV = _mm512_mul_ps(_mm512_sqrt_ps(range.m_Near2), L::Set(kLow));
    const __m512 closing = _mm512_mul_ps(range.m_Closing, L::Set(kHigh));
    // Straight-line time. Distance 100, r 10 and closing speed 5 give 0.997 * (99.8 - 10) / 5,
    // about 17.9, leaving kLow and kHigh aside.
    const __m512 iso =
        _mm512_div_ps(_mm512_mul_ps(L::Set(0.997f), _mm512_sub_ps(_mm512_mul_ps(L::Set(0.998f), nearV), r)), closing);
    const __m512 grow = _mm512_add_ps(_mm512_mul_ps(L::Set(1.001f), r),
                                      _mm512_mul_ps(_mm512_mul_ps(L::Set(0.002f), range.m_Far), L::Set(kHigh)));
    const __m512 rate = _mm512_mul_ps(L::Set(1e-3f), closing);
    // Both values are lower bounds on the contact time, so the larger one still holds and rules
    // out more.
    const __m512 t = L::Max(iso, _mm512_mul_ps(L::Set(0.997f), EarliestLanes(range, grow, rate)));
    // Lanes outside the grid are not masked here, so their values mean nothing; only lanes of real
    // cells may be read.
    _mm512_storeu_ps(out, L::Pick(near, L::Set(0.0f), t));
}

// PassTimeBound with the reach of the cell's largest blob (PassReach), lane by lane.
__attribute__((target("avx512f"))) void BlockPassBoundsAvx512(const Mover& self, float selfRadius,
                                                              const BrainGrid& grid, int b, float* out)
{
    using L = Lanes;
    const RangeLanes range = GatherRanges(grid, b, self);
    // Radii 4 in the cell and 3 for the creature give a reach of 5. From distance 25 at closing
    // speed 4 the straight-line time is then (25 - 5) / 4 = 5, before kLow and kHigh.
    const __m512 reach = _mm512_add_ps(_mm512_mul_ps(L::Set(0.5f), range.m_Radius), L::Set(selfRadius));
    const __m512 closing = _mm512_mul_ps(range.m_Closing, L::Set(kHigh));
    const __m512 cover =
        _mm512_sub_ps(_mm512_mul_ps(_mm512_sqrt_ps(range.m_Near2), L::Set(kLow)), _mm512_mul_ps(reach, L::Set(kHigh)));
    // A cell already within reach gets 0 instead of a negative time.
    const __m512 iso = L::Pick(L::Gt(cover, L::Set(0.0f)), _mm512_div_ps(cover, closing), L::Set(0.0f));
    const __m512 grow = _mm512_add_ps(_mm512_mul_ps(reach, L::Set(kHigh)), _mm512_mul_ps(L::Set(1e-4f), range.m_Far));
    const __m512 rate = _mm512_mul_ps(L::Set(1e-4f), closing);
    _mm512_storeu_ps(out, L::Max(iso, _mm512_mul_ps(L::Set(kLow), EarliestLanes(range, grow, rate))));
}

// CellKey, lane by lane (lanes outside the grid come out -INFINITY).
__attribute__((target("avx512f"))) void BlockCellKeysAvx512(const CPlanSearch::View& view, const BrainGrid& grid, int b,
                                                            float* keys)
{
    using L = Lanes;
    const RangeLanes range = GatherRanges(grid, b, {view.m_X, view.m_Y, view.m_VX, view.m_VY, view.m_Speed});
    const __m512 zero = L::Set(0.0f), kLowV = L::Set(kLow), kHighV = L::Set(kHigh);
    // With masses up to 10 in the cell and a heaviest prey of 4, both the kick and the key are
    // worked out from 4.
    const __m512 heaviest = L::Min(range.m_MaxMass, L::Set(view.m_HeaviestPrey));
    // The kick a light prey is worth.
    const __m512 kick = L::Min(L::Set(view.m_Kick), _mm512_mul_ps(heaviest, L::Set(view.m_KickPerMass)));
    // InterceptTimeBound.
    const __m512 closing = _mm512_mul_ps(range.m_Closing, kHighV), u = _mm512_mul_ps(kick, kHighV);
    const __m512 nearV = _mm512_mul_ps(_mm512_sqrt_ps(range.m_Near2), kLowV);
    // An intercept brings the centres together, so no radius is taken off, and the kick adds to
    // the closing speed. Distance 100, closing 8 and kick 2 give 0.97 * 100 / 10 = 9.7.
    const __m512 iso = L::Pick(L::Gt(nearV, zero),
                               _mm512_div_ps(_mm512_mul_ps(L::Set(0.97f), nearV), _mm512_add_ps(closing, u)), zero);
    const __m512 grow = _mm512_mul_ps(_mm512_mul_ps(L::Set(1e-3f), range.m_Far), kHighV);
    // The kick can point either way along an axis, so the velocity range grows by all of u at both
    // ends, plus a small margin.
    const __m512 rate = _mm512_add_ps(u, _mm512_mul_ps(L::Set(1e-3f), _mm512_add_ps(closing, u)));
    const __m512 t = L::Max(iso, _mm512_mul_ps(L::Set(0.97f), EarliestLanes(range, grow, rate)));
    // The key.
    __m512 key = _mm512_div_ps(_mm512_mul_ps(heaviest, kHighV), t);
    // A NaN time bounds nothing, so the cell gets an infinite key and stays in the search.
    key = L::Pick(_mm512_cmp_ps_mask(t, zero, _CMP_NGE_UQ), L::Set(INFINITY), key);
    // Applied after the infinite key so that it wins: a cell outside the grid, past the wall time
    // or without a blob in the prey's mass range must not be searched.
    const __mmask16 none = static_cast<__mmask16>(~range.m_Present | L::Gt(t, L::Set(view.m_WallTime)) |
                                                  L::Lt(range.m_MaxMass, L::Set(view.m_LightestPrey)) |
                                                  L::Gt(range.m_MinMass, L::Set(view.m_HeaviestPrey)));
    _mm512_storeu_ps(keys, L::Pick(none, L::Set(-INFINITY), key));
}

#pragma GCC diagnostic pop
#endif

} // namespace

// With heaviest 2 and floor 0.5, time 5 gives key 0.4 and fails, while time 3 gives about 0.67 and
// does not. A NaN time is never reported as failing.
bool KeyFails(float t, float heaviest, float wallTime, float floor)
{
    if (t > wallTime)
        return true;
    const float key = heaviest * kHigh / t;
    // The t > 0 test discards the quotient of a division by zero. A key equal to the floor fails.
    return t > 0.0f && !(key >= 0.1f && key > floor);
}

float CellKey(const CPlanSearch::View& view, const BrainCell& cell, float floor)
{
    // Costs two compares and spares the bound for cells whose masses cannot include prey.
    if (cell.m_MaxMass < view.m_LightestPrey || cell.m_MinMass > view.m_HeaviestPrey)
        return -INFINITY;
    // No prey weighs more than this, whatever heavier blob shares the cell.
    const float heaviest = std::min(cell.m_MaxMass, view.m_HeaviestPrey);
    // The kick a light prey is worth is small: the budget is a share of the lighter mass.
    const float kick = std::min(view.m_Kick, heaviest * view.m_KickPerMass);
    const BlobRange range = RangeOf(cell, {view.m_X, view.m_Y, view.m_VX, view.m_VY, view.m_Speed});
    // The callback lets the bound stop at a time that already rules the cell out; this is sound
    // because a failing time stays failing as it grows.
    const float t =
        InterceptTimeBound(range, kick, [&](float at) { return KeyFails(at, heaviest, view.m_WallTime, floor); });
    if (t > view.m_WallTime)
        return -INFINITY;
    // The negated compare catches NaN, which t < 0 would let through.
    if (!(t >= 0.0f))
        return INFINITY; // no bound
    return heaviest * kHigh / t;
}

bool BlockCellKeys(const CPlanSearch::View& view, const BrainGrid& grid, int b, float* keys)
{
#ifdef TARVO_BLOCK_BOUNDS_AVX512
    // AVX-512 instructions fault on a processor without them, so the choice is made at run time.
    if (VectorLanes() == EVectorLanes::Sixteen) {
        BlockCellKeysAvx512(view, grid, b, keys);
        return true;
    }
#endif
    (void)view, (void)grid, (void)b, (void)keys;
    return false;
}

// True promises values only for lanes of cells inside the grid; BlockLane gives the lane of a
// cell.
bool BlockContactBounds(const Mover& self, float reach, const BrainGrid& grid, int b, float* out)
{
#ifdef TARVO_BLOCK_BOUNDS_AVX512
    if (VectorLanes() == EVectorLanes::Sixteen) {
        BlockContactBoundsAvx512(self, reach, grid, b, out);
        return true;
    }
#endif
    (void)self, (void)reach, (void)grid, (void)b, (void)out;
    return false;
}

// Takes the creature's radius instead of a finished reach, because half of the largest blob's
// radius is added separately for each cell.
bool BlockPassBounds(const Mover& self, float selfRadius, const BrainGrid& grid, int b, float* out)
{
#ifdef TARVO_BLOCK_BOUNDS_AVX512
    if (VectorLanes() == EVectorLanes::Sixteen) {
        BlockPassBoundsAvx512(self, selfRadius, grid, b, out);
        return true;
    }
#endif
    (void)self, (void)selfRadius, (void)grid, (void)b, (void)out;
    return false;
}
