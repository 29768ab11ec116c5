#pragma once
// How far the tests of a creature's decision reach: the bounds by which a decision leaves out
// the blobs that no test of it could pass. Shared by the brain's own files only.
//
// Every bound is written for the values the tests compute, rounding and all, with margins far
// wider than the rounding: a blob is left out only when it provably fails the test as the code
// computes it, so a decision with the index comes out exactly as one that looks at every blob.

#include <algorithm>
#include <cmath>

#include "sim/Blob.h"
#include "sim/BlobBrain.h"
#include "sim/BrainIndex.h"
#include "sim/SimGlobals.h"

inline CBlob& CBlobBrain::Self() const { return m_Blobs[m_SelfIndex]; }

template <class Visit>
void CBlobBrain::ForEachCandidate(const CBlobMask* candidates, Visit visit) const
{
    if (candidates) {
        candidates->ForEach(visit);
        return;
    }
    for (int32_t j = 0; j < m_BlobCount; ++j) {
        if (!visit(j))
            return;
    }
}

namespace brain_reach {

// Distances and times are shrunk, speeds and sizes grown, by these factors before a bound is
// trusted; single-precision rounding is some thousand times smaller.
constexpr float kLow = 0.9999f;
constexpr float kHigh = 1.0001f;

// The creature's place and motion, as a decision sees it.
struct Mover {
    float m_X, m_Y, m_VX, m_VY;
    float m_Speed;
    static Mover Of(const CBlob& b);
    static Mover Of(float x, float y, float vx, float vy);
};

// What a group of blobs can be, seen from the creature: their places and velocities relative to
// it within boxes (as the tests round the differences), the square of the least distance, a
// bound of the most distance, the most relative speed and the largest radius.
struct BlobRange {
    float m_PXLo, m_PXHi, m_PYLo, m_PYHi;
    float m_VXLo, m_VXHi, m_VYLo, m_VYHi;
    float m_Near2, m_Far;
    float m_Closing;
    float m_Radius;
};

// The blobs of a cell, seen from `self`.
inline BlobRange RangeOf(const BrainCell& cell, const Mover& self)
{
    // The tests round each difference once; rounding keeps order, so the rounded differences of
    // the box's corners bound those of every blob in it.
    BlobRange r;
    r.m_PXLo = cell.m_MinX - self.m_X, r.m_PXHi = cell.m_MaxX - self.m_X;
    r.m_PYLo = cell.m_MinY - self.m_Y, r.m_PYHi = cell.m_MaxY - self.m_Y;
    r.m_VXLo = cell.m_MinVX - self.m_VX, r.m_VXHi = cell.m_MaxVX - self.m_VX;
    r.m_VYLo = cell.m_MinVY - self.m_VY, r.m_VYHi = cell.m_MaxVY - self.m_VY;
    r.m_Radius = cell.m_MaxRadius;
    const float dx = std::max(std::max(r.m_PXLo, -r.m_PXHi), 0.0f);
    const float dy = std::max(std::max(r.m_PYLo, -r.m_PYHi), 0.0f);
    r.m_Near2 = dx * dx + dy * dy;
    r.m_Far = std::max(std::fabs(r.m_PXLo), std::fabs(r.m_PXHi)) + std::max(std::fabs(r.m_PYLo), std::fabs(r.m_PYHi));
    r.m_Closing = self.m_Speed + cell.m_MaxSpeed;
    return r;
}

// The blobs of `grid` at least `distance` away from `self` across or down (every blob of a
// ring that far out or farther), as up to four ranges; returns how many.
int RangesBeyond(const BrainGrid& grid, const Mover& self, float distance, BlobRange out[4]);
// The same for a grid that holds a blob, its blobs' range `whole` (RangeOf its m_All) given.
int RangesBeyond(const BlobRange& whole, float distance, BlobRange out[4]);

namespace detail {

// The times t >= 0 at which p + v t, for some p in [pLo, pHi] and v in [vLo, vHi], lies in
// [-grow - rate t, grow + rate t]: the window [from, to] in which a group can be that close to
// 0 along one axis. An empty window has from > to.
struct Window {
    float m_From, m_To;
};

inline Window AxisWindow(float pLo, float pHi, float vLo, float vHi, float grow, float rate)
{
    const float lo = pLo - grow, hi = pHi + grow, vl = vLo - rate, vh = vHi + rate;
    Window w{0.0f, INFINITY};
    // The near end must come down to 0: lo + vl t <= 0.
    if (lo > 0.0f)
        w.m_From = vl < 0.0f ? lo / -vl : INFINITY;
    else if (vl > 0.0f)
        w.m_To = -lo / vl;
    // The far end must stay beyond 0: hi + vh t >= 0.
    if (hi < 0.0f)
        w.m_From = std::max(w.m_From, vh > 0.0f ? -hi / vh : INFINITY);
    else if (vh < 0.0f)
        w.m_To = std::min(w.m_To, hi / -vh);
    return w;
}

// The first time both axes can be that close at once (the windows are trusted only with their
// ends moved out by a hair, so their rounding never hides a time); INFINITY for none.
inline float Earliest(const BlobRange& r, float grow, float rate)
{
    const Window x = AxisWindow(r.m_PXLo, r.m_PXHi, r.m_VXLo, r.m_VXHi, grow, rate);
    const Window y = AxisWindow(r.m_PYLo, r.m_PYHi, r.m_VYLo, r.m_VYHi, grow, rate);
    const float from = std::max(x.m_From, y.m_From) * kLow, to = std::min(x.m_To, y.m_To) * kHigh;
    return from > to ? INFINITY : from;
}

} // namespace detail

// No blob of the range comes within `reach` plus its own radius of the creature
// (TimeToContact) before this time; 0 when one may be near enough for the quadratic to be
// ill-conditioned (nearer than twice that).
//
// `settled(x)` may answer true where the caller's test comes out the same for every time from x
// on: the bound is then left at the first such lower bound, with the wall windows not worked out.
template <class Settled>
inline float ContactTimeBound(const BlobRange& range, float reach, Settled settled)
{
    // With the centres d >= 2 R apart the quadratic of TimeToContact has no cancellation: its
    // smaller root comes within 0.04 % of the exact root of the rounded coefficients, and there
    // the centre distance is within R + 0.0009 d (the rounding of the coefficients moves it by
    // less). So the contact needs 0.998 d - R covered at the closing speed, and along each axis
    // the group must come within R plus that slack.
    const float r = (reach + range.m_Radius) * kHigh;
    if (!(range.m_Near2 * (kLow * kLow) >= 4.0f * r * r))
        return 0.0f;
    const float near = std::sqrt(range.m_Near2) * kLow;
    const float closing = range.m_Closing * kHigh;
    const float iso = 0.997f * (0.998f * near - r) / closing;
    if (settled(iso))
        return iso;
    const float grow = 1.001f * r + 0.002f * range.m_Far * kHigh, rate = 1e-3f * closing;
    return std::max(iso, 0.997f * detail::Earliest(range, grow, rate));
}

inline bool Unsettled(float) { return false; }

inline float ContactTimeBound(const BlobRange& range, float reach) { return ContactTimeBound(range, reach, Unsettled); }

// No blob of the range comes within `reach` of the creature (SeparationAt at any time t, the
// reach given for the range's largest blob) before this time.
// The reach a creature of radius `selfRadius` passes the blobs of a range within: half the
// largest blob's radius beyond its own.
inline float PassReach(const BlobRange& range, float selfRadius) { return 0.5f * range.m_Radius + selfRadius; }

// (`settled` as for ContactTimeBound.)
template <class Settled>
inline float PassTimeBound(const BlobRange& range, float reach, Settled settled)
{
    // SeparationAt(t) rounds p + v t within a few units in the last place of |p| + |v| t.
    const float closing = range.m_Closing * kHigh;
    const float cover = std::sqrt(range.m_Near2) * kLow - reach * kHigh;
    const float iso = cover > 0.0f ? cover / closing : 0.0f;
    if (settled(iso))
        return iso;
    const float grow = reach * kHigh + 1e-4f * range.m_Far, rate = 1e-4f * closing;
    return std::max(iso, kLow * detail::Earliest(range, grow, rate));
}

inline float PassTimeBound(const BlobRange& range, float reach) { return PassTimeBound(range, reach, Unsettled); }

// A kick of at most `kick` cannot make the creature meet a blob of the range (InterceptTimes)
// before this time, for every blob that the intercept screen does not flag.
// (`settled` as for ContactTimeBound.)
template <class Settled>
inline float InterceptTimeBound(const BlobRange& range, float kick, Settled settled)
{
    // The meeting condition |p + v t| = U t needs |p| <= (|v| + U) t, and along each axis the
    // group must come within U t; the rounded coefficients move the exact roots by less than
    // 0.1 % of |p| + (|v| + U) t, and for a blob the screen passes (the kick's speed differs
    // from the closing speed by more than a thousandth) the roots come within 0.1 % of exact.
    const float closing = range.m_Closing * kHigh, u = kick * kHigh;
    const float near = std::sqrt(range.m_Near2) * kLow;
    const float iso = near > 0.0f ? 0.97f * near / (closing + u) : 0.0f;
    if (settled(iso))
        return iso;
    const float grow = 1e-3f * range.m_Far * kHigh, rate = u + 1e-3f * (closing + u);
    return std::max(iso, 0.97f * detail::Earliest(range, grow, rate));
}

inline float InterceptTimeBound(const BlobRange& range, float kick)
{
    return InterceptTimeBound(range, kick, Unsettled);
}

// The most speed an intercept kick can buy a creature of mass m (InterceptTimes) against prey
// of masses in [lo, hi].
float KickBound(float ejectSpeed, float budget, float m, float lo, float hi);

// A bound of that speed over the prey's mass: the kick buys e g M / (m - M) with M at most
// budget x the prey's mass, and at most budget m / 2.
inline float KickPerPreyMass(float ejectSpeed, float budget, float m)
{
    return ejectSpeed * g_RecoilFactor * budget / (m * (1.0f - 0.5f * budget)) * (kHigh * kHigh);
}

// The intercept screen: whether prey of mass m, moving at (vx, vy) relative to a creature of
// mass `selfMass` whose kick pushes at `push` (its eject speed times the recoil factor), needs
// its intercept times worked out exactly wherever it is. That is when the kick's speed (as
// InterceptTimes rounds it) is within 2^-10 of the closing speed, where rounding decides the
// quadratic's roots, or a value is too large to bound.
constexpr float kScreenTolerance = 1.0f / 1024.0f;
// The kick's speed against prey of mass m, as InterceptTimes rounds it.
inline float KickSpeed(float selfMass, float budget, float push, float m)
{
    const float spent = std::min(budget * m, budget * (selfMass - m));
    return push * spent / (selfMass - spent);
}
// The screen with that speed given (it depends on the masses only, so every view of a
// decision shares it).
inline bool NeedsExactInterceptAt(float speed, float vx, float vy)
{
    const float x = speed * speed;
    const float y = vx * vx + vy * vy;
    return !(std::fabs(x - y) > kScreenTolerance * y && x < 1e30f);
}
inline bool NeedsExactIntercept(float selfMass, float budget, float push, float m, float vx, float vy)
{
    return NeedsExactInterceptAt(KickSpeed(selfMass, budget, push, m), vx, vy);
}

// The smallest bound over the ranges, which stands for every blob in any of them; INFINITY
// for no range. Bounds left settled (ContactTimeBound) are non-negative and pass a test that
// holds from them on, so the smallest of them passes the caller's test exactly when the
// smallest full bound does.
template <class Bound>
float LeastBound(const BlobRange* ranges, int n, Bound bound)
{
    float least = INFINITY;
    for (int k = 0; k < n; ++k) {
        const float b = bound(ranges[k]);
        if (!(b >= 0.0f))
            return 0.0f; // no bound
        least = b < least ? b : least;
    }
    return least;
}

} // namespace brain_reach
