// The x-sorted list of the blobs (SortedList): insertion, removal, compaction, the sort of the
// lanes, and the check that its state holds together.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <sstream>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/Log.h"
#include "sim/World.h"

bool CDavodavuva::IsInList(int i) const
{
    if (i < 0 || i >= m_BlobCount)
        return false;
    int p = m_List.m_Pos[i];
    return p >= 0 && p < m_List.m_Count && m_List.m_Order[p] == i;
}

int CDavodavuva::PreviousLive(int p) const
{
    for (--p; p >= 0; --p) {
        int i = m_List.m_Order[p];
        if (i >= 0 && i < m_BlobCount && m_List.m_Pos[i] == p)
            return p;
    }
    return -1;
}

int CDavodavuva::NextLive(int p) const
{
    for (++p; p < m_List.m_Count; ++p) {
        int i = m_List.m_Order[p];
        if (i >= 0 && i < m_BlobCount && m_List.m_Pos[i] == p)
            return p;
    }
    return -1;
}

void CDavodavuva::CompactOrder()
{
    // Entries before the first hole already sit where compaction would put them.
    int p = 0;
    while (p < m_List.m_Count) {
        const int i = m_List.m_Order[p];
        if (!(i >= 0 && i < m_BlobCount && m_List.m_Pos[i] == p))
            break;
        ++p;
    }
    int n = p;
    for (; p < m_List.m_Count; ++p) {
        int i = m_List.m_Order[p];
        if (i >= 0 && i < m_BlobCount && m_List.m_Pos[i] == p) {
            m_List.m_Order[n] = i;
            m_List.m_Pos[i] = n;
            ++n;
        }
    }
    m_List.m_Count = n;
}

void CDavodavuva::RelinkFromOrder()
{
    CBlob* prev = nullptr;
    for (int p = 0; p < m_List.m_Count; ++p) {
        CBlob* b = &m_Blobs[m_List.m_Order[p]];
        b->m_Prev = prev;
        if (prev)
            prev->m_Next = b;
        prev = b;
    }
    if (prev)
        prev->m_Next = nullptr;
    m_List.m_Head = m_List.m_Count > 0 ? &m_Blobs[m_List.m_Order[0]] : nullptr;
    m_List.m_Tail = prev;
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
    if (m_List.m_Count >= SortedList::kCapacity)
        CompactOrder();
    // Before the first blob further right; after the tail when there is none.
    int at = 0;
    while (at < m_List.m_Count) {
        int j = m_List.m_Order[at];
        if (j >= 0 && j < m_BlobCount && m_List.m_Pos[j] == at && m_Blobs[j].m_X > blob.m_X)
            break;
        ++at;
    }
    for (int p = m_List.m_Count; p > at; --p) {
        int j = m_List.m_Order[p - 1];
        m_List.m_Order[p] = j;
        if (j >= 0 && j < m_BlobCount && m_List.m_Pos[j] == p - 1)
            m_List.m_Pos[j] = p;
    }
    m_List.m_Order[at] = i;
    m_List.m_Pos[i] = at;
    ++m_List.m_Count;

    int before = PreviousLive(at), after = NextLive(at);
    blob.m_Prev = before >= 0 ? &m_Blobs[m_List.m_Order[before]] : nullptr;
    blob.m_Next = after >= 0 ? &m_Blobs[m_List.m_Order[after]] : nullptr;
    LinkNeighboursTo(blob);
}

void CDavodavuva::LinkNeighboursTo(CBlob& blob)
{
    if (blob.m_Prev)
        blob.m_Prev->m_Next = &blob;
    else
        m_List.m_Head = &blob;
    if (blob.m_Next)
        blob.m_Next->m_Prev = &blob;
    else
        m_List.m_Tail = &blob;
}

void CDavodavuva::MoveListEntry(int from, int to)
{
    if (from < 0 || from >= kMaxBlobs || to < 0 || to >= kMaxBlobs)
        return;
    const bool listed = IsInList(from);
    if (listed) {
        m_List.m_Order[m_List.m_Pos[from]] = to;
        m_List.m_Pos[to] = m_List.m_Pos[from];
    }
    m_List.m_Pos[from] = -1;
    if (listed)
        LinkNeighboursTo(m_Blobs[to]);
}

void CDavodavuva::SortList()
{
    CompactOrder();
    GatherLanes();
    SortLanes();
}

void CDavodavuva::GatherLanes()
{
    for (int p = 0; p < m_List.m_Count; ++p) {
        const CBlob& b = m_Blobs[m_List.m_Order[p]];
        m_List.m_X[p] = b.m_X;
        m_List.m_Y[p] = b.m_Y;
        m_List.m_R[p] = b.m_Radius;
    }
}

bool CDavodavuva::OutOfOrderBits(int n)
{
    // x[p] is out of place when the largest x before it is greater: with m the running
    // maximum including x[p], exactly when m > x[p].
    uint64_t* const bits = m_List.m_Bits;
    const float* const xs = m_List.m_X;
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
    const int n = m_List.m_Count;
    if (m_BlobCount < 2 || n < 2)
        return;
    // A stable sort by x: blobs of equal x keep their order, so every stable method gives the
    // same list. From one step to the next blobs pass few neighbours, so an insertion sort of
    // the few blobs out of place costs little more than one look at each blob; a list far from
    // sorted (a new level) goes to the radix sort, whose cost does not depend on the disorder.
    std::memcpy(m_List.m_Before, m_List.m_Order, sizeof(int32_t) * static_cast<size_t>(n));
    if (!OutOfOrderBits(n)) {
        RadixSortLanes(); // NaN has no place among numbers; the radix sort puts it by its bits
        return;
    }
    float* const xs = m_List.m_X;
    float* const ys = m_List.m_Y;
    float* const rs = m_List.m_R;
    int32_t* const order = m_List.m_Order;
    const int budget = 4 * n + 256;
    int moved = 0;
    int first = n, last = -1;
    for (int w = 0; w <= (n - 1) >> 6; ++w) {
        uint64_t bits = m_List.m_Bits[w];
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
    m_List.m_Head = &m_Blobs[order[0]];
    m_List.m_Tail = &m_Blobs[order[n - 1]];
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
    // m_List.m_Before holds the order as SortLanes found it; the lanes may be part sorted, which
    // a stable sort does not mind. Three passes of an 11-bit radix sort.
    const int n = m_List.m_Count;
    SortedList::SortKey* keys = m_List.m_SortKeys;
    SortedList::SortKey* spare = m_List.m_SortKeys + kMaxBlobs;
    uint32_t counts[3][2048] = {};
    for (int p = 0; p < n; ++p) {
        const uint32_t k = SortableBits(m_List.m_X[p]);
        keys[p] = SortedList::SortKey{k, m_List.m_Order[p]};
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
        m_List.m_Order[p] = keys[p].m_Index;
        changed = changed || m_List.m_Order[p] != m_List.m_Before[p];
    }
    GatherLanes();
    if (!changed)
        return;
    RelinkChanged(0, n - 1);
    m_List.m_Head = &m_Blobs[m_List.m_Order[0]];
    m_List.m_Tail = &m_Blobs[m_List.m_Order[n - 1]];
}

void CDavodavuva::RelinkChanged(int lo, int hi)
{
    // Only blobs whose neighbours changed are re-linked: those at a changed position and
    // either side of one.
    const int n = m_List.m_Count;
    uint64_t* const changed = m_List.m_Bits;
    const int wLo = std::max(lo - 1, 0) >> 6, wHi = std::min(hi + 1, n - 1) >> 6;
    const int32_t* const order = m_List.m_Order;
    const int32_t* const before = m_List.m_Before;
    for (int w = wLo; w <= wHi + 1; ++w) {
        uint64_t c = 0;
        const int end = std::min((w << 6) + 63, hi);
        int p = std::max(w << 6, lo);
        for (; p <= end && (p & 3); ++p)
            c |= static_cast<uint64_t>(order[p] != before[p]) << (p & 63);
#if defined(__SSE2__)
        // Four positions to a compare.
        for (; p + 3 <= end; p += 4) {
            const __m128i same = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(order + p)),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + p)));
            c |= static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(same)) ^ 0xF) << (p & 63);
        }
#endif
        for (; p <= end; ++p)
            c |= static_cast<uint64_t>(order[p] != before[p]) << (p & 63);
        changed[w] = c;
    }
    uint64_t below = 0; // the changed bit just below this word
    for (int w = wLo; w <= wHi; ++w) {
        const uint64_t c = changed[w];
        uint64_t relink = c | (c << 1) | below | (c >> 1) | ((changed[w + 1] & 1) << 63);
        below = c >> 63;
        for (uint64_t own = c; own; own &= own - 1) {
            const int p = (w << 6) + __builtin_ctzll(own);
            m_List.m_Pos[m_List.m_Order[p]] = p;
        }
        for (; relink; relink &= relink - 1) {
            const int p = (w << 6) + __builtin_ctzll(relink);
            if (p >= n)
                break;
            CBlob& b = m_Blobs[m_List.m_Order[p]];
            b.m_Prev = p > 0 ? &m_Blobs[m_List.m_Order[p - 1]] : nullptr;
            b.m_Next = p + 1 < n ? &m_Blobs[m_List.m_Order[p + 1]] : nullptr;
        }
    }
}

void CDavodavuva::RebuildList()
{
    m_List.m_Count = 0;
    for (int i = 0; i < m_BlobCount; ++i) {
        m_List.m_Order[m_List.m_Count] = i;
        m_List.m_Pos[i] = m_List.m_Count;
        ++m_List.m_Count;
    }
    RelinkFromOrder();
    SortList();
}

void CDavodavuva::Unlink(CBlob& blob)
{
    const int i = static_cast<int>(&blob - m_Blobs);
    if (IsInList(i))
        m_List.m_Order[m_List.m_Pos[i]] = -1;
    if (i >= 0 && i < kMaxBlobs)
        m_List.m_Pos[i] = -1;
    if (blob.m_Prev)
        blob.m_Prev->m_Next = blob.m_Next;
    else if (m_List.m_Head == &blob)
        m_List.m_Head = blob.m_Next;
    if (blob.m_Next)
        blob.m_Next->m_Prev = blob.m_Prev;
    else if (m_List.m_Tail == &blob)
        m_List.m_Tail = blob.m_Prev;
    blob.m_Prev = blob.m_Next = nullptr;
}

namespace {

int IndexOf(const CBlob* blobs, const CBlob* b) { return b ? static_cast<int>(b - blobs) : -1; }

} // namespace

std::string CDavodavuva::CheckList() const
{
    const SortedList& list = m_List;
    std::ostringstream problems;
    if (m_BlobCount < 0 || m_BlobCount > kMaxBlobs)
        return "blob count out of range";
    if (list.m_Count < 0 || list.m_Count > SortedList::kCapacity)
        return "order count out of range";
    // The order: every entry a hole (-1) or a blob whose position names it.
    int listed = 0;
    const CBlob* previous = nullptr;
    for (int p = 0; p < list.m_Count; ++p) {
        const int i = list.m_Order[p];
        if (i == -1)
            continue;
        if (i < 0 || i >= m_BlobCount || list.m_Pos[i] != p) {
            problems << "order entry " << p << " holds " << i << ", which is not listed there; ";
            continue;
        }
        ++listed;
        const CBlob& b = m_Blobs[i];
        if (b.m_Prev != previous)
            problems << "blob " << i << " links back to " << IndexOf(m_Blobs, b.m_Prev) << " instead of "
                     << IndexOf(m_Blobs, previous) << "; ";
        if (previous && previous->m_Next != &b)
            problems << "blob " << IndexOf(m_Blobs, previous) << " links on to " << IndexOf(m_Blobs, previous->m_Next)
                     << " instead of " << i << "; ";
        if (previous && previous->m_X > b.m_X)
            problems << "x falls from blob " << IndexOf(m_Blobs, previous) << " to blob " << i << "; ";
        if (!previous && list.m_Head != &b)
            problems << "the head is " << IndexOf(m_Blobs, list.m_Head) << " instead of " << i << "; ";
        previous = &b;
    }
    if (previous && previous->m_Next)
        problems << "the last blob links on to " << IndexOf(m_Blobs, previous->m_Next) << "; ";
    if (!previous && list.m_Head)
        problems << "an empty list has a head; ";
    if (list.m_Tail != previous)
        problems << "the tail is " << IndexOf(m_Blobs, list.m_Tail) << " instead of " << IndexOf(m_Blobs, previous)
                 << "; ";
    // The positions: every blob listed, each at its own entry.
    for (int i = 0; i < m_BlobCount; ++i) {
        if (!IsInList(i))
            problems << "blob " << i << " is not listed (position " << list.m_Pos[i] << "); ";
    }
    if (listed != m_BlobCount)
        problems << "the list holds " << listed << " of " << m_BlobCount << " blobs; ";
    return problems.str();
}

void CDavodavuva::CheckListInDebugBuild() const
{
#ifndef NDEBUG
    const std::string problems = CheckList();
    if (!problems.empty()) {
        LogError(L"the sorted list is broken: %s", problems.c_str());
        assert(!"the sorted list is broken");
    }
#endif
}
