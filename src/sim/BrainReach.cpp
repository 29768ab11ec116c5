// Which blobs each scan of a creature's decision has to look at, asked of the step's index.
//
// The scans that keep the best blob so far (the earliest collision, the best passive prey) look
// at the blobs near the creature first: what they find bounds the rest, and rings of cells
// farther out are left once no blob in them could beat it. The candidates that remain are then
// scanned in index order by the scan itself, so ties and the first-found rules come out as in a
// scan of every blob: a blob left out could never have been the result.

#include "sim/BrainReach.h"

#include <algorithm>
#include <cmath>

#include "core/Math.h"
#include "sim/Blob.h"
#include "sim/BrainBlockBounds.h"
#include "sim/SimGlobals.h"

namespace brain_reach {

Mover Mover::Of(float x, float y, float vx, float vy) { return {x, y, vx, vy, std::sqrt(vx * vx + vy * vy)}; }

Mover Mover::Of(const CBlob& b) { return Of(b.m_X, b.m_Y, b.m_VX, b.m_VY); }

int RangesBeyond(const BrainGrid& grid, const Mover& self, float distance, BlobRange out[4])
{
    const BrainCell& all = grid.m_All;
    if (all.m_MinX > all.m_MaxX)
        return 0;
    return RangesBeyond(RangeOf(all, self), distance, out);
}

int RangesBeyond(const BlobRange& whole, float distance, BlobRange out[4])
{
    int n = 0;
    // Right, left, below, above: each part of the grid that far out along one axis.
    const float d = distance * kLow;
    if (whole.m_PXHi >= d) {
        out[n] = whole;
        out[n].m_PXLo = std::max(whole.m_PXLo, d);
        ++n;
    }
    if (whole.m_PXLo <= -d) {
        out[n] = whole;
        out[n].m_PXHi = std::min(whole.m_PXHi, -d);
        ++n;
    }
    if (whole.m_PYHi >= d) {
        out[n] = whole;
        out[n].m_PYLo = std::max(whole.m_PYLo, d);
        ++n;
    }
    if (whole.m_PYLo <= -d) {
        out[n] = whole;
        out[n].m_PYHi = std::min(whole.m_PYHi, -d);
        ++n;
    }
    for (int k = 0; k < n; ++k) {
        BlobRange& r = out[k];
        const float dx = std::max({r.m_PXLo, -r.m_PXHi, 0.0f}), dy = std::max({r.m_PYLo, -r.m_PYHi, 0.0f});
        r.m_Near2 = dx * dx + dy * dy;
    }
    return n;
}

float KickBound(float ejectSpeed, float budget, float m, float lo, float hi)
{
    // The kick buys e g M / (m - M) with M = budget x min(prey, m - prey) <= budget x m / 2.
    const float share = std::min({hi, m - lo, 0.5f * m});
    const float spent = budget * std::max(share, 0.0f) * kHigh;
    if (!(spent < m))
        return INFINITY;
    return ejectSpeed * g_RecoilFactor * spent / (m - spent) * kHigh;
}

} // namespace brain_reach

using namespace brain_reach;

namespace {

// Scratch of the one decision that runs at a time.
CBlobMask g_Candidates;

CBlobMask& EmptyCandidates(int count)
{
    g_Candidates.Clear(count);
    return g_Candidates;
}

// The creature as every query sees it.
struct Seeker {
    const CBlob& m_Self;
    Mover m_Mover;
    float m_Reach; // its danger reach, less the other's radius
};

Seeker SeekerOf(const CBlob& self, const BrainParams& params)
{
    return {self, Mover::Of(self), params.m_ReachFactor * self.m_Radius};
}

bool TameValue(float v)
{
    return std::fabs(v) < 1e15f; // false for NaN
}

constexpr int kCellsPerBlock = BrainGrid::kBlock * BrainGrid::kBlock;

// Walks every grid of the index in rings of blocks around the creature: stop(grid, whole,
// distance) ends the walk of a grid (whose blobs' range is `whole`) at the ring that far away;
// before that every block that `fits` (a group of blobs whose bounds do not rule them all out)
// has its cells' bounds worked out at once by bounds(grid, block, out) where that answers true,
// and every cell that fits with its bound, fitsWith(cell, bound), has its blobs taken;
// elsewhere every cell that `fits`.
template <class Stop, class Fits, class Bounds, class FitsWith, class Take>
void WalkGrids(const CBrainIndex& index, const Mover& mover, Stop stop, Fits fits, Bounds bounds, FitsWith fitsWith,
               Take take)
{
    for (int g = 0; g < CBrainIndex::kGrids; ++g) {
        const BrainGrid& grid = index.Grid(g);
        // A grid none of whose blobs fits is left whole.
        if (grid.m_All.m_MinX > grid.m_All.m_MaxX || !fits(grid.m_All))
            continue;
        const BlobRange whole = RangeOf(grid.m_All, mover);
        for (CBrainIndex::CRings rings(grid.m_BlockShape, mover.m_X, mover.m_Y); rings.Next();) {
            if (stop(grid, whole, rings.Distance()))
                break;
            rings.ForEachCell([&](int b) {
                const BrainCell& block = grid.Block(b);
                if (block.m_Begin == block.m_End || !fits(block))
                    return;
                float bound[kCellsPerBlock];
                const bool lanes = bounds(grid, b, bound);
                grid.ForEachCellAndLaneOf(b, [&](const BrainCell& cell, int, int lane) {
                    if (cell.m_Begin == cell.m_End)
                        return;
                    if (lanes ? fitsWith(cell, bound[lane]) : fits(cell))
                        index.ForEachInCell(cell, take);
                });
            });
        }
    }
}

// WalkGrids with each cell tested as its block is.
template <class Stop, class Fits, class Take>
void WalkGrids(const CBrainIndex& index, const Mover& mover, Stop stop, Fits fits, Take take)
{
    WalkGrids(
        index, mover, stop, fits, [](const BrainGrid&, int, float*) { return false; },
        [](const BrainCell&, float) { return false; }, take);
}

} // namespace

const CBrainIndex* CBlobBrain::Index() const
{
    if (!m_Index || !m_Index->Built() || m_Index->Count() != m_BlobCount || m_Index->Blobs() != m_Blobs)
        return nullptr;
    const CBlob& self = Self();
    if (!TameValue(self.m_X) || !TameValue(self.m_Y) || !TameValue(self.m_VX) || !TameValue(self.m_VY) ||
        !TameValue(self.m_Radius) || !(self.m_Mass > 0.0f && self.m_Mass < 1e30f))
        return nullptr;
    return m_Index;
}

const CBlobMask* CBlobBrain::ThreatCandidates() const
{
    const CBrainIndex* index = Index();
    if (!index)
        return nullptr;
    // Named members, not a structured binding: the lambdas below capture them, which not
    // every compiler the game is built with allows for a binding.
    const Seeker seeker = SeekerOf(Self(), *m_Params);
    const CBlob& self = seeker.m_Self;
    const Mover& mover = seeker.m_Mover;
    const float reach = seeker.m_Reach;
    CBlobMask& mask = EmptyCandidates(m_BlobCount);
    // The scan passes over lighter blobs; the index's masses sit closer together than the blobs.
    const float* masses = index->Masses();
    auto take = [&](int32_t j) {
        if (masses[j] >= self.m_Mass)
            mask.Set(j);
    };
    index->ForEachLoose(take);
    // A threat's gap, its centre distance less its radius, is at most the reach.
    WalkGrids(
        *index, mover,
        [&](const BrainGrid& grid, const BlobRange&, float d) {
            return d * kLow > (reach + grid.m_All.m_MaxRadius) * kHigh;
        },
        [&](const BrainCell& cell) {
            const float within = (reach + cell.m_MaxRadius) * kHigh;
            return cell.m_MaxMass >= self.m_Mass && !(RangeOf(cell, mover).m_Near2 * (kLow * kLow) > within * within);
        },
        take);
    return &mask;
}

const CBlobMask* CBlobBrain::CollisionCandidates(float earliest, bool withContact) const
{
    const CBrainIndex* index = Index();
    if (!index)
        return nullptr;
    // Named members, not a structured binding: the lambdas below capture them, which not
    // every compiler the game is built with allows for a binding.
    const Seeker seeker = SeekerOf(Self(), *m_Params);
    const CBlob& self = seeker.m_Self;
    const Mover& mover = seeker.m_Mover;
    const float reach = seeker.m_Reach;
    CBlobMask& mask = EmptyCandidates(m_BlobCount);
    // The scan keeps the earliest contact: what the nearer blobs give bounds the farther ones.
    float bound = earliest;
    const float* masses = index->Masses();
    // Only blobs whose contact the scan would take can be its result (a later contact than one
    // already found never is), and only they are candidates.
    auto take = [&](int32_t j) {
        if (j == m_SelfIndex || !(self.m_Mass <= masses[j]))
            return;
        const CBlob& b = m_Blobs[j];
        float t;
        if (!self.TimeToContact(b, reach + b.m_Radius, t))
            return;
        if (t >= 0.0f) {
            if (!(t <= bound))
                return;
            bound = t;
        } else if (withContact && self.TimeOfClosestApproach(b) >= 0.0f) {
            bound = 0.0f;
        } else {
            return;
        }
        mask.Set(j);
    };
    index->ForEachLoose(take);
    auto contact = [&](const BlobRange& r) {
        return ContactTimeBound(r, reach, [&](float t) { return t > bound && t >= 0.0f; });
    };
    auto later = [&](const BlobRange& r) { return contact(r) > bound; };
    WalkGrids(
        *index, mover,
        [&](const BrainGrid&, const BlobRange& whole, float d) {
            BlobRange beyond[4];
            const int n = RangesBeyond(whole, d, beyond);
            return LeastBound(beyond, n, contact) > bound;
        },
        [&](const BrainCell& cell) { return cell.m_MaxMass >= self.m_Mass && !later(RangeOf(cell, mover)); },
        [&](const BrainGrid& grid, int b, float* out) { return BlockContactBounds(mover, reach, grid, b, out); },
        [&](const BrainCell& cell, float t) { return cell.m_MaxMass >= self.m_Mass && !(t > bound); }, take);
    return &mask;
}

const CBlobMask* CBlobBrain::PreyCandidates(float score, float limit) const
{
    const CBrainIndex* index = Index();
    if (!index)
        return nullptr;
    // Named members, not a structured binding: the lambdas below capture them, which not
    // every compiler the game is built with allows for a binding.
    const Seeker seeker = SeekerOf(Self(), *m_Params);
    const CBlob& self = seeker.m_Self;
    const Mover& mover = seeker.m_Mover;
    const float bias = m_Params->m_CreatureBias;
    CBlobMask& mask = EmptyCandidates(m_BlobCount);
    // The scan keeps the best score, prey mass over the time to the closest approach; prey
    // farther out needs longer to come near and weighs at most as much as the heaviest.
    float best = score;
    const float* masses = index->Masses();
    // A hundredth and 99 % of the creature's mass, widened far beyond their rounding: blobs
    // outside are of no prey size.
    const float lightest = 0.0099f * self.m_Mass, heaviest = 0.9901f * self.m_Mass;
    auto take = [&](int32_t j) {
        // Only blobs that pass the scan's tests can be its result, and only they are candidates.
        if (j == m_SelfIndex || !(masses[j] >= lightest && masses[j] <= heaviest && masses[j] < self.m_Mass))
            return;
        const CBlob& b = m_Blobs[j];
        const float t = self.TimeOfClosestApproach(b);
        if (!(t >= 0.0f && t <= limit) || self.SeparationAt(b, t) > 0.5f * b.m_Radius + self.m_Radius)
            return;
        const float ratio = masses[j] / self.m_Mass;
        if (!(ratio >= 0.01f && ratio <= 0.99f))
            return;
        mask.Set(j);
        float s = b.m_Mass / t;
        if (b.m_HasBrain)
            s *= bias;
        best = std::max(best, s);
    };
    index->ForEachLoose(take);
    // Beaten: a blob that cannot be near before `limit`, or whose score (its mass over a time
    // of at least t, rounded once) cannot pass the best.
    auto beaten = [&](float t, float mass) { return t > limit || (t > 0.0f && mass * kHigh < best * t); };
    auto passTime = [&](const BlobRange& r, float mass) {
        return PassTimeBound(r, PassReach(r, self.m_Radius), [&](float t) { return beaten(t, mass); });
    };
    auto preySized = [&](const BrainCell& cell) {
        return !(cell.m_MinMass >= self.m_Mass || cell.m_MaxMass < lightest || cell.m_MinMass > heaviest);
    };
    WalkGrids(
        *index, mover,
        [&](const BrainGrid& grid, const BlobRange& whole, float d) {
            BlobRange beyond[4];
            const int n = RangesBeyond(whole, d, beyond);
            const float most = std::min(grid.m_All.m_MaxMass, heaviest);
            return beaten(LeastBound(beyond, n, [&](const BlobRange& r) { return passTime(r, most); }), most);
        },
        [&](const BrainCell& cell) {
            const float most = std::min(cell.m_MaxMass, heaviest);
            return preySized(cell) && !beaten(passTime(RangeOf(cell, mover), most), most);
        },
        [&](const BrainGrid& grid, int b, float* out) { return BlockPassBounds(mover, self.m_Radius, grid, b, out); },
        [&](const BrainCell& cell, float t) {
            return preySized(cell) && !beaten(t, std::min(cell.m_MaxMass, heaviest));
        },
        take);
    return &mask;
}

const CBlobMask* CBlobBrain::DangerCandidates(float lighter, float horizon) const
{
    const CBrainIndex* index = Index();
    if (!index)
        return nullptr;
    // Named members, not a structured binding: the lambdas below capture them, which not
    // every compiler the game is built with allows for a binding.
    const Seeker seeker = SeekerOf(Self(), *m_Params);
    const Mover& mover = seeker.m_Mover;
    const float reach = seeker.m_Reach;
    CBlobMask& mask = EmptyCandidates(m_BlobCount);
    // The scan passes over blobs lighter than the creature would be.
    const float* masses = index->Masses();
    auto take = [&](int32_t j) {
        if (masses[j] >= lighter)
            mask.Set(j);
    };
    index->ForEachLoose(take);
    // Danger is a contact before the horizon.
    auto beyond = [&](float t) { return t > 0.0f && t >= horizon; };
    auto contact = [&](const BlobRange& r) { return ContactTimeBound(r, reach, beyond); };
    WalkGrids(
        *index, mover,
        [&](const BrainGrid&, const BlobRange& whole, float d) {
            BlobRange ranges[4];
            const int n = RangesBeyond(whole, d, ranges);
            return beyond(LeastBound(ranges, n, contact));
        },
        [&](const BrainCell& cell) { return cell.m_MaxMass >= lighter && !beyond(contact(RangeOf(cell, mover))); },
        [&](const BrainGrid& grid, int b, float* out) { return BlockContactBounds(mover, reach, grid, b, out); },
        [&](const BrainCell& cell, float t) { return cell.m_MaxMass >= lighter && !beyond(t); }, take);
    return &mask;
}
