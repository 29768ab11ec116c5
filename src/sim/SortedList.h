#pragma once
#include <cstdint>

#include "sim/Blob.h"
#include "sim/SimGlobals.h"

// The world's x-sorted list of its blobs, all of its state in one place. m_Prev/m_Next of the
// blobs with m_Head and m_Tail are the list itself; m_Order mirrors it as blob indices in list
// order, so that sorting and the collision sweep run over contiguous memory instead of chasing
// links. m_Pos[i] is blob i's position in m_Order, -1 when it is not listed. An entry of -1 is
// a removed blob, dropped at the next compaction. The lanes hold x, y and r in list order for
// the sort and the sweep; they are current only where the step has just written them.
// CDavodavuva::CheckList tells whether the state holds together.
struct SortedList {
    static constexpr int kCapacity = 2 * kMaxBlobs;

    CBlob* m_Head = nullptr;
    CBlob* m_Tail = nullptr;
    int32_t m_Order[kCapacity];
    int32_t m_Pos[kMaxBlobs];
    int32_t m_Count = 0;

    // Scratch of the sort, in list order.
    struct SortKey {
        uint32_t m_Key; // x as sortable bits
        int32_t m_Index;
    };
    SortKey m_SortKeys[2 * kMaxBlobs]; // keys and the radix sort's second buffer
    int32_t m_Before[kCapacity];       // the order as a sort found it
    static constexpr int kMaskWords = kCapacity / 64 + 2;
    uint64_t m_Bits[kMaskWords];

    // The lanes.
    float m_X[kCapacity];
    float m_Y[kCapacity];
    float m_R[kCapacity];
};
