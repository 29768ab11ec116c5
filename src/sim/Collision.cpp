// The collision sweep and the overlap rule of absorption.

#include <algorithm>
#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/Math.h"
#include "sim/BlobBrain.h"
#include "sim/VectorLanes.h"
#include "sim/World.h"

// Walks the blobs in x order and lets each one feed on the touching neighbours that are no larger
// than itself. CollisionSweep readies the list and SweepLanes picks the widest vector walk
// available. SweepWalk then searches backward and forward from each position and hands every
// touching pair to SweepContact, which calls Absorb to move mass and momentum. Absorb only reports
// who was consumed; SweepContact does the removals afterwards and writes the new radii into
// m_List.m_R, the array the searches are reading. Positions in the list therefore have to stay
// fixed for the whole sweep, while indices into m_Blobs may change at any removal.
ESweep CDavodavuva::SweepContact(int& pa, int pb, float d2, float inverseStep)
{
    int a = m_List.m_Order[pa];
    const int b = m_List.m_Order[pb];
    const EAbsorb result = Absorb(a, b, d2, inverseStep);
    // Who would be blamed if the player ends up with no mass.
    const EDeathCause causeOfA = DeathCauseOf(m_Blobs[a]);
    // Both causes are taken before anything is removed, because after a removal the indices a and
    // b may name other blobs.
    const EDeathCause causeOfB = DeathCauseOf(m_Blobs[b]);

    // A removal moves the last blob of the array into the hole. List positions stay put and
    // the order follows the moved blob, so A is re-read by position: it may have been the last.
    bool bRemoved = false;
    // A swallowed B is removed outright. A B that merely ran out of mass goes through
    // DropMassless, whose answer decides whether its list entry is retired below.
    if (result == EAbsorb::SecondConsumed) {
        RemoveBlob(b);
        bRemoved = true;
    } else if (!(m_Blobs[b].m_Mass > 0.0f)) {
        bRemoved = DropMassless(b, &causeOfA);
    }
    a = m_List.m_Order[pa];
    // An infinite radius retires the entry: the r <= ra test in the searches then fails for it, so
    // no later blob meets it again.
    m_List.m_R[pb] = bRemoved ? INFINITY : m_Blobs[b].m_Radius;

    bool aGone = result == EAbsorb::FirstConsumed;
    // A can lose all its mass without being consumed, for instance by swallowing antimatter at
    // least as heavy as itself. Slot 0 is the player: it is reported with B's cause, but its entry
    // is kept and the walk goes on from it.
    if (!aGone && !(m_Blobs[a].m_Mass > 0.0f)) {
        if (a == 0)
            DropMassless(0, &causeOfB);
        else
            aGone = true;
    }
    if (!aGone) {
        m_List.m_R[pa] = m_Blobs[a].m_Radius;
        return ESweep::Continue;
    }
    // The successor is found while A's entry is still live. It is a list position, so it remains
    // valid after the removal below.
    const int next = NextLive(pa);
    m_List.m_R[pa] = INFINITY;
    if (result == EAbsorb::FirstConsumed)
        RemoveBlob(a);
    else
        DropMassless(a, nullptr);
    if (next < 0)
        return ESweep::End;
    // pa belongs to the walk and is passed by reference; moving it here is what makes Restart
    // resume at the next live blob.
    pa = next;
    return ESweep::Restart;
}

namespace {

// The sweep's neighbour search. From list position `from`, going up (forward) or down
// (backward), the first blob that touches A and is no larger, or -1 once a blob lies 2 rA or
// further away in x. Removed entries carry an infinite radius, so they never touch; their x
// still sits in sorted order, so they may end the search just as the next live blob would.
// The tests are the scalar ones, lane by lane, so the four-wide form finds exactly the same.

inline bool Touches(float xa, float ya, float ra, float x, float y, float r)
{
    float dx = x - xa, dy = y - ya;
    float reach = ra + r;
    // Strict overlap is required. With radii 5 and 3 the reach is 8: an offset of (6, 5) gives 61
    // < 64 and touches, while (8, 0) gives exactly 64 and does not. Blobs of equal radius pass the
    // size test from either side.
    return r <= ra && reach * reach > dx * dx + dy * dy;
}

// Compiled into each wide search that ends with it, so the narrow lanes run in the wide code.
inline __attribute__((always_inline)) int FindForward(const float* xs, const float* ys, const float* rs, int from,
                                                      int n, float xa, float ya, float ra)
{
    // A partner is no larger than A, so their reach is at most 2 rA, and a blob that far away in x
    // alone cannot touch.
    const float window = 2.0f * ra;
    int q = from;
#if defined(__SSE2__)
    const __m128 vxa = _mm_set1_ps(xa), vya = _mm_set1_ps(ya), vra = _mm_set1_ps(ra);
    const __m128 vwindow = _mm_set1_ps(window);
    for (; q + 4 <= n; q += 4) {
        const __m128 dx = _mm_sub_ps(_mm_loadu_ps(xs + q), vxa);
        const __m128 inside = _mm_cmplt_ps(dx, vwindow);
        const __m128 r = _mm_loadu_ps(rs + q);
        const __m128 dy = _mm_sub_ps(_mm_loadu_ps(ys + q), vya);
        const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
        const __m128 reach = _mm_add_ps(vra, r);
        __m128 hit = _mm_and_ps(_mm_cmplt_ps(d2, _mm_mul_ps(reach, reach)), _mm_cmple_ps(r, vra));
        // The mask has one bit per lane, lowest lane first. It is tested before the window exit
        // because a group may hold both a hit and, further on, a blob outside the window.
        const int touching = _mm_movemask_ps(_mm_and_ps(hit, inside));
        if (touching)
            return q + __builtin_ctz(static_cast<unsigned>(touching));
        // The x values are sorted, so one lane outside the window means that everything after it
        // is outside too.
        if (_mm_movemask_ps(inside) != 0xF)
            return -1;
    }
#endif
    // Handles the last few entries that do not fill a vector, or the whole range where SSE2 is not
    // available.
    for (; q < n; ++q) {
        if (!(xs[q] - xa < window))
            return -1;
        if (Touches(xa, ya, ra, xs[q], ys[q], rs[q]))
            return q;
    }
    return -1;
}

// The mirror of FindForward: from is the first position looked at and q walks down to 0, so the
// group loaded in a round is q - 3 to q.
inline __attribute__((always_inline)) int FindBackward(const float* xs, const float* ys, const float* rs, int from,
                                                       float xa, float ya, float ra)
{
    const float window = 2.0f * ra;
    int q = from;
#if defined(__SSE2__)
    const __m128 vxa = _mm_set1_ps(xa), vya = _mm_set1_ps(ya), vra = _mm_set1_ps(ra);
    const __m128 vbehind = _mm_set1_ps(-window);
    for (; q - 3 >= 0; q -= 4) {
        const __m128 x = _mm_loadu_ps(xs + q - 3);
        const __m128 dx = _mm_sub_ps(x, vxa);
        const __m128 inside = _mm_cmpgt_ps(dx, vbehind); // xa - x < window: the same difference negated
        const __m128 r = _mm_loadu_ps(rs + q - 3);
        const __m128 dy = _mm_sub_ps(_mm_loadu_ps(ys + q - 3), vya);
        const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
        const __m128 reach = _mm_add_ps(vra, r);
        __m128 hit = _mm_and_ps(_mm_cmplt_ps(d2, _mm_mul_ps(reach, reach)), _mm_cmple_ps(r, vra));
        const int touching = _mm_movemask_ps(_mm_and_ps(hit, inside));
        // With q = 10 the lanes hold positions 7 to 10. A mask of 0110 has 29 leading zeros, so
        // the lane is 31 - 29 = 2 and the answer is position 9.
        if (touching) // the nearest one, the highest lane
            return q - 3 + (31 - __builtin_clz(static_cast<unsigned>(touching)));
        if (_mm_movemask_ps(inside) != 0xF)
            return -1;
    }
#endif
    for (; q >= 0; --q) {
        if (!(xa - xs[q] < window))
            return -1;
        if (Touches(xa, ya, ra, xs[q], ys[q], rs[q]))
            return q;
    }
    return -1;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TARVO_SWEEP_AVX2 1
// Eight lanes where the processor has them, 32 neighbours per round: the round count rarely
// varies, so the loop's exit is predicted instead of costing a missed branch per blob. The
// comparisons are the scalar ones, so the answers are the same.
struct Lanes8 {
    __m256 m_XA, m_YA, m_RA, m_Window, m_Behind; // m_Behind = -m_Window
};

// Tests the eight entries from q upwards and gives two masks, bit i standing for entry q + i. A
// touching bit is set only where the inside bit is set as well, so callers need not combine them
// again. The comparisons are ordered, so a NaN counts as outside and not touching.
__attribute__((target("avx2"))) inline void Test8(const Lanes8& a, const float* xs, const float* ys,
                                                   const float* rs, int q, bool forward, int& inside, int& touching)
{
    const __m256 x = _mm256_loadu_ps(xs + q);
    const __m256 dx = _mm256_sub_ps(x, a.m_XA);
    // Behind A, xa - x < window is the same test as x - xa > -window: the difference is
    // negated exactly.
    const __m256 in = forward ? _mm256_cmp_ps(dx, a.m_Window, _CMP_LT_OQ) : _mm256_cmp_ps(dx, a.m_Behind, _CMP_GT_OQ);
    const __m256 r = _mm256_loadu_ps(rs + q);
    const __m256 dy = _mm256_sub_ps(_mm256_loadu_ps(ys + q), a.m_YA);
    const __m256 d2 = _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy));
    const __m256 reach = _mm256_add_ps(a.m_RA, r);
    const __m256 hit = _mm256_and_ps(_mm256_cmp_ps(d2, _mm256_mul_ps(reach, reach), _CMP_LT_OQ),
                                     _mm256_cmp_ps(r, a.m_RA, _CMP_LE_OQ));
    inside = _mm256_movemask_ps(in);
    touching = _mm256_movemask_ps(_mm256_and_ps(hit, in));
}

__attribute__((target("avx2"))) int FindForwardAvx2(const float* xs, const float* ys, const float* rs, int from,
                                                     int n, float xa, float ya, float ra)
{
    Lanes8 a{_mm256_set1_ps(xa), _mm256_set1_ps(ya), _mm256_set1_ps(ra), _mm256_set1_ps(2.0f * ra),
             _mm256_set1_ps(-(2.0f * ra))};
    int q = from;
    // A round tests all 32 entries even if the first one touches. That cannot change the answer,
    // since only the lowest set bit of the joined mask is used.
    for (; q + 32 <= n; q += 32) {
        int in0, in1, in2, in3, t0, t1, t2, t3;
        Test8(a, xs, ys, rs, q, true, in0, t0);
        Test8(a, xs, ys, rs, q + 8, true, in1, t1);
        Test8(a, xs, ys, rs, q + 16, true, in2, t2);
        Test8(a, xs, ys, rs, q + 24, true, in3, t3);
        // The four masks are joined with the nearest group in the low bits, so bit k stands for
        // position q + k over the whole round.
        const uint32_t inside = static_cast<uint32_t>(in0 | in1 << 8 | in2 << 16 | in3 << 24);
        const uint32_t touching = static_cast<uint32_t>(t0 | t1 << 8 | t2 << 16 | t3 << 24);
        if (touching)
            return q + __builtin_ctz(touching);
        if (inside != 0xFFFFFFFFu)
            return -1;
    }
    for (; q + 8 <= n; q += 8) {
        int inside, touching;
        Test8(a, xs, ys, rs, q, true, inside, touching);
        if (touching)
            return q + __builtin_ctz(static_cast<unsigned>(touching));
        if (inside != 0xFF)
            return -1;
    }
    // All entries before q were inside the window and did not touch, so the narrower search simply
    // carries on from q. With 45 entries to look at, 32 go in the first loop, 8 in the second and
    // 5 here.
    return FindForward(xs, ys, rs, q, n, xa, ya, ra);
}

__attribute__((target("avx2"))) int FindBackwardAvx2(const float* xs, const float* ys, const float* rs, int from,
                                                      float xa, float ya, float ra)
{
    Lanes8 a{_mm256_set1_ps(xa), _mm256_set1_ps(ya), _mm256_set1_ps(ra), _mm256_set1_ps(2.0f * ra),
             _mm256_set1_ps(-(2.0f * ra))};
    int q = from;
    // Lanes run upwards in memory; the nearest blob is the highest lane.
    for (; q - 31 >= 0; q -= 32) {
        int in0, in1, in2, in3, t0, t1, t2, t3;
        Test8(a, xs, ys, rs, q - 31, false, in0, t0);
        Test8(a, xs, ys, rs, q - 23, false, in1, t1);
        Test8(a, xs, ys, rs, q - 15, false, in2, t2);
        Test8(a, xs, ys, rs, q - 7, false, in3, t3);
        const uint32_t inside = static_cast<uint32_t>(in0 | in1 << 8 | in2 << 16 | in3 << 24);
        const uint32_t touching = static_cast<uint32_t>(t0 | t1 << 8 | t2 << 16 | t3 << 24);
        // Bit 31 is position q and bit 0 is q - 31. With q = 40 and bit 30 the highest one set,
        // there is one leading zero and the result is 9 + 30 = 39.
        if (touching)
            return q - 31 + (31 - __builtin_clz(touching));
        if (inside != 0xFFFFFFFFu)
            return -1;
    }
    for (; q - 7 >= 0; q -= 8) {
        int inside, touching;
        Test8(a, xs, ys, rs, q - 7, false, inside, touching);
        if (touching)
            return q - 7 + (31 - __builtin_clz(static_cast<unsigned>(touching)));
        if (inside != 0xFF)
            return -1;
    }
    return FindBackward(xs, ys, rs, q, xa, ya, ra);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen lanes with mask registers: half the instructions of the eight-lane search per
// neighbour, the same comparisons.
struct Lanes16 {
    __m512 m_XA, m_YA, m_RA, m_Window, m_Behind; // m_Behind = -m_Window
};

// The sixteen-lane counterpart of Test8, with the same meaning of the two masks. The compares are
// chained through masks: a lane that fails the window or the size test is already zero in the mask
// of the next one, so no separate AND is needed.
__attribute__((target("avx512f"))) inline void Test16(const Lanes16& a, const float* xs, const float* ys,
                                                      const float* rs, int q, bool forward, uint32_t& inside,
                                                      uint32_t& touching)
{
    const __m512 x = _mm512_loadu_ps(xs + q);
    const __m512 dx = _mm512_sub_ps(x, a.m_XA);
    const __mmask16 in = forward ? _mm512_cmp_ps_mask(dx, a.m_Window, _CMP_LT_OQ)
                                 : _mm512_cmp_ps_mask(dx, a.m_Behind, _CMP_GT_OQ);
    const __m512 r = _mm512_loadu_ps(rs + q);
    const __m512 dy = _mm512_sub_ps(_mm512_loadu_ps(ys + q), a.m_YA);
    const __m512 d2 = _mm512_add_ps(_mm512_mul_ps(dx, dx), _mm512_mul_ps(dy, dy));
    const __m512 reach = _mm512_add_ps(a.m_RA, r);
    const __mmask16 small = _mm512_mask_cmp_ps_mask(in, r, a.m_RA, _CMP_LE_OQ);
    inside = in;
    touching = _mm512_mask_cmp_ps_mask(small, d2, _mm512_mul_ps(reach, reach), _CMP_LT_OQ);
}

__attribute__((target("avx512f"))) int FindForwardAvx512(const float* xs, const float* ys, const float* rs,
                                                         int from, int n, float xa, float ya, float ra)
{
    Lanes16 a{_mm512_set1_ps(xa), _mm512_set1_ps(ya), _mm512_set1_ps(ra), _mm512_set1_ps(2.0f * ra),
              _mm512_set1_ps(-(2.0f * ra))};
    int q = from;
    for (; q + 32 <= n; q += 32) {
        uint32_t in0, in1, t0, t1;
        Test16(a, xs, ys, rs, q, true, in0, t0);
        Test16(a, xs, ys, rs, q + 16, true, in1, t1);
        const uint32_t touching = t0 | t1 << 16;
        if (touching)
            return q + __builtin_ctz(touching);
        // Only whether some lane left the window matters, not which one, so the two masks are
        // ANDed instead of joined.
        if ((in0 & in1) != 0xFFFFu)
            return -1;
    }
    for (; q + 16 <= n; q += 16) {
        uint32_t inside, touching;
        Test16(a, xs, ys, rs, q, true, inside, touching);
        if (touching)
            return q + __builtin_ctz(touching);
        if (inside != 0xFFFFu)
            return -1;
    }
    // Fewer than sixteen entries remain; the eight-lane search takes them and passes its own
    // remainder down in turn.
    return FindForwardAvx2(xs, ys, rs, q, n, xa, ya, ra);
}

__attribute__((target("avx512f"))) int FindBackwardAvx512(const float* xs, const float* ys, const float* rs,
                                                          int from, float xa, float ya, float ra)
{
    Lanes16 a{_mm512_set1_ps(xa), _mm512_set1_ps(ya), _mm512_set1_ps(ra), _mm512_set1_ps(2.0f * ra),
              _mm512_set1_ps(-(2.0f * ra))};
    int q = from;
    // Lanes run upwards in memory; the nearest blob is the highest lane.
    for (; q - 31 >= 0; q -= 32) {
        uint32_t in0, in1, t0, t1;
        Test16(a, xs, ys, rs, q - 31, false, in0, t0);
        Test16(a, xs, ys, rs, q - 15, false, in1, t1);
        const uint32_t touching = t0 | t1 << 16;
        if (touching)
            return q - 31 + (31 - __builtin_clz(touching));
        if ((in0 & in1) != 0xFFFFu)
            return -1;
    }
    for (; q - 15 >= 0; q -= 16) {
        uint32_t inside, touching;
        Test16(a, xs, ys, rs, q - 15, false, inside, touching);
        if (touching)
            return q - 15 + (31 - __builtin_clz(touching));
        if (inside != 0xFFFFu)
            return -1;
    }
    return FindBackwardAvx2(xs, ys, rs, q, xa, ya, ra);
}
#endif

// The sweep's walk over the list. `contact`(pa, pb, d2) runs a touching pair and answers
// whether to go on, restart (A was consumed; pa then names the blob to restart from) or end.
// kLanes picks the search; each wide instance is compiled for its lanes, so the search is
// inlined into the walk.

template <int kLanes>
inline __attribute__((always_inline)) int SearchBackward(const float* xs, const float* ys, const float* rs, int pb,
                                                         float xa, float ya, float ra)
{
#ifdef TARVO_SWEEP_AVX2
    // kLanes is a template constant, so these tests are settled at compile time. Any value other
    // than 16 or 8 uses the four-lane search.
    if (kLanes == 16)
        return FindBackwardAvx512(xs, ys, rs, pb, xa, ya, ra);
    if (kLanes == 8)
        return FindBackwardAvx2(xs, ys, rs, pb, xa, ya, ra);
#endif
    return FindBackward(xs, ys, rs, pb, xa, ya, ra);
}

template <int kLanes>
inline __attribute__((always_inline)) int SearchForward(const float* xs, const float* ys, const float* rs, int pb,
                                                        int n, float xa, float ya, float ra)
{
#ifdef TARVO_SWEEP_AVX2
    if (kLanes == 16)
        return FindForwardAvx512(xs, ys, rs, pb, n, xa, ya, ra);
    if (kLanes == 8)
        return FindForwardAvx2(xs, ys, rs, pb, n, xa, ya, ra);
#endif
    return FindForward(xs, ys, rs, pb, n, xa, ya, ra);
}

// Visits every list position once as A, first looking back and then ahead. rs must be the array
// that the contact callback updates, because the radius of A is read from it afresh for each
// search.
template <int kLanes, class Contact>
inline __attribute__((always_inline)) void SweepWalk(const int32_t* order, const float* xs, const float* ys,
                                                     const float* rs, int n, Contact& contact)
{
    int pa = 0;
    while (pa < n) {
        // A negative order entry has no blob behind it and must be skipped before it is used as A.
        if (order[pa] < 0) {
            ++pa;
            continue;
        }
        ESweep state = ESweep::Continue;
        for (int pb = pa - 1; pb >= 0; --pb) {
            // The search resumes just past the last contact with A's current radius. If A grew
            // from 10 to 12, its window widens from 20 to 24 for the blobs still ahead, but those
            // already passed over are not looked at again in this direction.
            pb = SearchBackward<kLanes>(xs, ys, rs, pb, xs[pa], ys[pa], rs[pa]);
            if (pb < 0)
                break;
            float dx = xs[pb] - xs[pa], dy = ys[pb] - ys[pa];
            state = contact(pa, pb, dx * dx + dy * dy);
            if (state != ESweep::Continue)
                break;
        }
        if (state == ESweep::End)
            return;
        // The callback has already set pa to the blob to go on with; falling through to the
        // increment would skip that blob.
        if (state == ESweep::Restart)
            continue;
        // Reached only if A survived the backward half, so the entry at pa is still valid here.
        for (int pb = pa + 1; pb < n; ++pb) {
            pb = SearchForward<kLanes>(xs, ys, rs, pb, n, xs[pa], ys[pa], rs[pa]);
            if (pb < 0)
                break;
            float dx = xs[pb] - xs[pa], dy = ys[pb] - ys[pa];
            state = contact(pa, pb, dx * dx + dy * dy);
            if (state != ESweep::Continue)
                break;
        }
        if (state == ESweep::End)
            return;
        if (state == ESweep::Restart)
            continue;
        ++pa;
    }
}

template <class Contact>
void SweepWalkNarrow(const int32_t* order, const float* xs, const float* ys, const float* rs, int n, Contact& contact)
{
    SweepWalk<4>(order, xs, ys, rs, n, contact);
}

#ifdef TARVO_SWEEP_AVX2
// Runs AVX2 instructions throughout and would fault on a processor without them, so it may be
// entered only after VectorLanes has answered for that width.
template <class Contact>
__attribute__((target("avx2"))) void SweepWalkWide(const int32_t* order, const float* xs, const float* ys,
                                                   const float* rs, int n, Contact& contact)
{
    SweepWalk<8>(order, xs, ys, rs, n, contact);
}

template <class Contact>
__attribute__((target("avx512f"))) void SweepWalkWidest(const int32_t* order, const float* xs, const float* ys,
                                                        const float* rs, int n, Contact& contact)
{
    SweepWalk<16>(order, xs, ys, rs, n, contact);
}
#endif

} // namespace

// SweepLanes takes the list as it stands: m_X, m_Y and m_R must match m_Order position by position
// and lie in ascending x. Both preparing calls therefore come first, in this order.
void CDavodavuva::CollisionSweep(float inverseStep)
{
    CompactOrder();
    GatherLanes();
    SweepLanes(inverseStep);
}

void CDavodavuva::SweepLanes(float inverseStep)
{
    // The count is read once. Removals during the sweep retire entries in place, so it stays
    // correct to the end.
    const int n = m_List.m_Count;
    float* const xs = m_List.m_X;
    float* const ys = m_List.m_Y;
    float* const rs = m_List.m_R;

    // Every pair is examined from its larger blob, so each blob only looks at neighbours in
    // x order no larger than itself and no further than twice its own radius. Positions do
    // not change during the sweep; radii are refreshed after every contact.
    auto contact = [this, inverseStep](int& pa, int pb, float d2) {
        return SweepContact(pa, pb, d2, inverseStep);
    };
#ifdef TARVO_SWEEP_AVX2
    // The four-lane case leaves the switch and shares the narrow walk below with builds that have
    // no wide ones.
    switch (VectorLanes()) {
    case EVectorLanes::Sixteen:
        SweepWalkWidest(m_List.m_Order, xs, ys, rs, n, contact);
        return;
    case EVectorLanes::Eight:
        SweepWalkWide(m_List.m_Order, xs, ys, rs, n, contact);
        return;
    case EVectorLanes::Four:
        break;
    }
#endif
    SweepWalkNarrow(m_List.m_Order, xs, ys, rs, n, contact);
}

// Called for whole and partial meals alike. If the victim was claimed, by whichever creature, an
// absorber with a brain is set to think again 0.1 after the current clock instead of at its
// earlier planned time.
void CDavodavuva::MarkClaimedPrey(CBlob& absorber, const CBlob& victim)
{
    if (absorber.m_HasBrain && absorber.m_Brain && victim.m_ClaimedBy >= 0) {
        absorber.m_Brain->m_NextThinkTime = g_SimClock + 0.1f;
        absorber.m_Brain->m_HasEaten = true;
    }
}

void CDavodavuva::AbsorbSound(const CBlob& victim)
{
    const CBlob& player = m_Blobs[0];
    // The square root of the size ratio goes out with the event and also scales the volume: a
    // player of radius 40 and a victim of radius 10 give 2. It is clamped to 0.15 only after that
    // scaling.
    float q = std::sqrt(player.m_Radius / victim.m_Radius);
    float dx = victim.m_X - player.m_X, dy = victim.m_Y - player.m_Y;
    float gap = std::max(0.0f, std::sqrt(dx * dx + dy * dy) - player.m_Radius - victim.m_Radius);
    float lengths = std::max(0.0f, m_Settings->SoundLengths());
    // The volume falls linearly with the gap between the player's rim and the victim's, and
    // reaches zero when gap times lengths equals half of g_ArenaBottom.
    float volume = 1.0f - 0.1f * gap * lengths / (0.05f * g_ArenaBottom);
    if (!(volume > 0.0f))
        return;
    // Victims smaller than the player are quieter: at zero gap and q = 2 the volume is 0.35 / 2 =
    // 0.175. The cap below still brings that to 0.05, so the reduction shows only for more distant
    // or much smaller victims.
    if (q > 1.0f)
        volume = 0.35f * volume * volume / q;
    q = std::max(q, 0.15f);
    volume = std::min(1.1f * volume, 0.05f);
    if (m_AttractorAbsorbSound && victim.IsGravityBody())
        RaiseEvent(kEventGravityAbsorbed, 1.0f, 1.0f);
    else
        RaiseEvent(kEventAbsorbed, volume, q);
}

// Expects a to be no smaller than b and d2 to be their squared distance. It changes masses,
// velocities and the player's tallies but removes nothing. The result names the consumed blob in
// terms of a and b, not of absorber and victim; inverseStep is only passed on to the sparks.
EAbsorb CDavodavuva::Absorb(int a, int b, float d2, float inverseStep)
{
    CBlob& first = m_Blobs[a];
    CBlob& second = m_Blobs[b];
    // The larger blob absorbs, except that an attractor eats an ordinary blob of any size
    // (never when the player is one of the two).
    const bool swapped = a != 0 && b != 0 && second.m_IsAttractor && !first.m_IsAttractor;
    CBlob& absorber = swapped ? second : first;
    CBlob& victim = swapped ? first : second;
    // Matter meeting antimatter destroys mass: the absorber then loses what it takes in instead of
    // gaining it.
    const bool annihilate = absorber.m_IsAntimatter != victim.m_IsAntimatter;

    // The distance is compared with the radius of the first blob, the larger one, whichever of the
    // two absorbs. At radius 10, a distance of 9 swallows whole, while at exactly 10 the partial
    // branch runs.
    if (d2 < first.m_Radius * first.m_Radius) {
        // The victim's centre is inside: it is swallowed whole.
        if (absorber.m_Id == 0) {
            if (victim.m_IsAntimatter)
                m_PlayerMassLost += victim.m_Mass;
            else
                m_PlayerMassGained += victim.m_Mass;
        }
        // The player is never reported as consumed. The death is tallied and Nothing is returned,
        // so the sweep does not remove slot 0 as prey, and the absorber gains no mass from it. A
        // player already dead is passed over so that the death is not counted twice.
        if (victim.m_Id == 0) {
            if (m_PlayerDead)
                return EAbsorb::Nothing;
            CountPlayerDeath(DeathCauseOf(absorber));
            m_PlayerMassLost += victim.m_Mass;
            KillPlayer();
            return EAbsorb::Nothing;
        }
        // A seed makes its eater split, by the eighth root of the eater's mass before the meal,
        // rounded: a mass of 256 gives 2 and 6561 gives 3.
        if (victim.m_IsSeed)
            absorber.ScheduleSplit(static_cast<int>(std::lround(std::pow(absorber.m_Mass, 0.125f))));
        if (!m_PlayerDead)
            AbsorbSound(victim);
        ReplaceTracked(victim.m_Id, absorber.m_Id);

        // The old masses and radius are saved because SetMass changes them, while the growth and
        // the momentum sum below need the values from before the meal.
        const float ma = absorber.m_Mass, mv = victim.m_Mass;
        const float r = absorber.m_Radius;
        // With annihilation the result may be zero or negative. It is left that way here, and
        // SweepContact drops any blob whose mass is not above zero.
        absorber.SetMass(annihilate ? ma - mv : ma + mv, ExponentFor(absorber));
        if (!annihilate)
            absorber.m_GrowthPulse += (absorber.m_Radius - r) / r;
        // A carrier keeps its own velocity whatever it eats. Other blobs take the mass-weighted
        // mean: mass 3 at speed 2 and mass 1 at speed -2 give 1.
        if (!absorber.m_IsCarrier) {
            absorber.m_VX = (ma * absorber.m_VX + mv * victim.m_VX) / (ma + mv);
            absorber.m_VY = (ma * absorber.m_VY + mv * victim.m_VY) / (ma + mv);
        }
        absorber.m_SeedCount += victim.m_SeedCount;
        MarkClaimedPrey(absorber, victim);
        return swapped ? EAbsorb::FirstConsumed : EAbsorb::SecondConsumed;
    }

    // Partial: the absorber takes the lens where the two discs overlap.
    const float d = std::sqrt(d2);
    const float R = absorber.m_Radius, r = victim.m_Radius;
    // The law of cosines gives the half-angle each disc's centre sees the shared chord under.
    // Rounding, or one disc lying within the other, can push the quotient past 1, where acos would
    // return NaN; hence the clamp. d is at least the first blob's radius in this branch.
    const float cosA = std::clamp((R * R + d2 - r * r) / (2.0f * R * d), -1.0f, 1.0f);
    const float cosB = std::clamp((r * r + d2 - R * R) / (2.0f * r * d), -1.0f, 1.0f);
    const float alpha = std::acos(cosA), beta = std::acos(cosB);
    const float sinB = std::sin(beta);
    // The lens is the sum of two circular segments, one from each disc. For R = 10, r = 6 and d =
    // 14 the cosines are 0.929 and 0.786, and the area is about 3.56 + 6.51 = 10.07.
    const float lens = R * R * (alpha - std::sin(alpha) * cosA) + r * r * (beta - sinB * cosB);
    const float rho = second.m_Radius;
    // The victim gives up mass in proportion to the lens over the area of the second, smaller
    // disc. In the example that is 10.07 / 113.1, about 9 % of its mass. The lens fits within that
    // disc, so the share does not exceed one beyond rounding.
    const float transfer = lens / (kSimPi * rho * rho) * victim.m_Mass;

    const float ma = absorber.m_Mass;
    // The transferred mass brings the victim's velocity along. The mix is worked out before either
    // mass changes, and the victim's own velocity is left as it was.
    const float mixedVX = (victim.m_VX * transfer + absorber.m_VX * ma) / (transfer + ma);
    const float mixedVY = (victim.m_VY * transfer + absorber.m_VY * ma) / (transfer + ma);
    if (m_CollisionParticles) {
        float ex = (absorber.m_X - victim.m_X) / d, ey = (absorber.m_Y - victim.m_Y) / d;
        SparkChord chord;
        // The chord through the two crossing points lies r cosB from the victim's centre towards
        // the absorber and reaches r sinB to either side: 4.71 and 3.71 in the example above.
        chord.m_CX = victim.m_X + ex * r * cosB;
        chord.m_CY = victim.m_Y + ey * r * cosB;
        chord.m_UX = -ey;
        chord.m_UY = ex;
        chord.m_VX = mixedVX;
        chord.m_VY = mixedVY;
        chord.m_HalfLength = r * sinB;
        chord.m_Spacing = 3.0f * r * (1.0f - cosB);
        chord.m_Intensity = Length2D(absorber.m_VX - victim.m_VX, absorber.m_VY - victim.m_VY) / R;
        chord.m_StepsPerSecond = inverseStep;
        chord.m_Doubled = annihilate;
        m_CollisionParticles->EmitChord(chord);
    }
    if (!absorber.m_IsCarrier) {
        absorber.m_VX = mixedVX;
        absorber.m_VY = mixedVY;
    }

    // Either blob may be the player, so its radius is saved before the two SetMass calls to
    // measure the change afterwards.
    const float playerRadius = m_Blobs[0].m_Radius;
    victim.SetMass(victim.m_Mass - transfer, ExponentFor(victim));
    absorber.SetMass(annihilate ? ma - transfer : ma + transfer, ExponentFor(absorber));
    if (!annihilate) {
        // Growth is relative to the radius before the bite. m_GrowthThisStep is raised only by
        // partial meals; a whole meal adds to the pulse alone.
        float growth = (absorber.m_Radius - R) / R;
        absorber.m_GrowthPulse += growth;
        absorber.m_GrowthThisStep += growth;
    }

    const float newPlayerRadius = m_Blobs[0].m_Radius;
    // Shrinking is measured against the new radius, so going from 10 to 8 counts as 0.25. A player
    // left with no radius counts as 0, which avoids dividing by zero.
    const float playerShrink = newPlayerRadius > 0.0f ? (playerRadius - newPlayerRadius) / newPlayerRadius : 0.0f;
    if (victim.m_Id == 0) {
        m_PlayerMassLost += transfer;
        m_PlayerShrink += playerShrink;
    } else if (absorber.m_Id == 0) {
        // A player who bites into its opposite kind loses mass and shrinks just as a bitten one
        // does, so the same two tallies are raised.
        if (annihilate) {
            m_PlayerMassLost += transfer;
            m_PlayerShrink += playerShrink;
        } else {
            m_PlayerMassGained += transfer;
        }
    }

    MarkClaimedPrey(absorber, victim);
    // A bite by the player or a creature with a brain marks the victim. Unlike MarkClaimedPrey,
    // this sets m_HasEaten for unclaimed prey too, and leaves the next think time alone.
    if (absorber.m_Id == 0 || absorber.m_HasBrain) {
        victim.m_EatenThisStep = true;
        if (absorber.m_HasBrain && absorber.m_Brain)
            absorber.m_Brain->m_HasEaten = true;
    }
    // A victim bitten down below radius 3 hands over its seeds right away. Its count is zeroed so
    // that swallowing it later does not add them a second time.
    if (victim.m_Radius < 3.0f) {
        absorber.m_SeedCount += victim.m_SeedCount;
        victim.m_SeedCount = 0;
    }
    return EAbsorb::Nothing;
}
