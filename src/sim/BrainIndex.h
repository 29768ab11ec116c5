#pragma once
#include <algorithm>
#include <cstdint>

#include "sim/SimGlobals.h"

class CBlob;

// A set of blob indices, visited in index order.
class CBlobMask {
public:
    // Empty, for indices below `count`.
    void Clear(int count);
    void Set(int j) { m_Words[j >> 6] |= uint64_t{1} << (j & 63); }
    bool Has(int j) const { return (m_Words[j >> 6] >> (j & 63)) & 1; }
    // visit(j) for every member in ascending order while it answers true; false when it stopped.
    template <class Visit>
    bool ForEach(Visit visit) const
    {
        for (int w = 0; w < m_WordCount; ++w) {
            for (uint64_t bits = m_Words[w]; bits; bits &= bits - 1) {
                if (!visit((w << 6) + __builtin_ctzll(bits)))
                    return false;
            }
        }
        return true;
    }

private:
    static constexpr int kWords = kMaxBlobs / 64 + 1;
    uint64_t m_Words[kWords];
    int m_WordCount = 0;
};

// What the blobs listed in one cell of the index are like: where they are and how they move,
// and the most any of them moves, measures or weighs (and the least it weighs).
struct BrainCell {
    float m_MinX, m_MinY, m_MaxX, m_MaxY;
    float m_MinVX, m_MinVY, m_MaxVX, m_MaxVY;
    float m_MaxSpeed;
    float m_MaxRadius;
    float m_MinMass, m_MaxMass;
    int32_t m_Begin, m_End; // its entries in the index (-1 for a blob gone since)
};

// A uniform layout of squares: square (x, y) covers [m_X0 + x m_Size, m_X0 + (x + 1) m_Size)
// across, the same down from m_Y0.
struct GridShape {
    float m_X0 = 0, m_Y0 = 0, m_Inv = 1, m_Size = 1;
    int m_NX = 1, m_NY = 1;
    int Count() const { return m_NX * m_NY; }
};

// One grid of the index: its cells, and blocks of kBlock x kBlock cells that bound their cells
// together, so that a query drops a whole block at once. m_All bounds every blob in the grid.
struct BrainGrid {
    static constexpr int kBlock = 4;
    GridShape m_CellShape, m_BlockShape;
    BrainCell* m_Cells = nullptr;
    BrainCell* m_Blocks = nullptr;
    BrainCell m_All{};
    const BrainCell& Cell(int c) const { return m_Cells[c]; }
    const BrainCell& Block(int b) const { return m_Blocks[b]; }
    int BlockOf(int c) const
    {
        const int x = c % m_CellShape.m_NX, y = c / m_CellShape.m_NX;
        return y / kBlock * m_BlockShape.m_NX + x / kBlock;
    }
    // visit(cell) for every cell of block b.
    template <class Visit>
    void ForEachCellOf(int b, Visit visit) const
    {
        ForEachCellAndLaneOf(b, [&](const BrainCell& cell, int, int) { visit(cell); });
    }
    // visit(cell, c, lane) for every cell c of block b, with the cell's place in the block's
    // rows of kBlock cells.
    template <class Visit>
    void ForEachCellAndLaneOf(int b, Visit visit) const
    {
        const int bx = b % m_BlockShape.m_NX, by = b / m_BlockShape.m_NX, nx = m_CellShape.m_NX;
        const int x0 = bx * kBlock, y0 = by * kBlock;
        const int x1 = std::min(x0 + kBlock, nx), y1 = std::min(y0 + kBlock, m_CellShape.m_NY);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                visit(m_Cells[y * nx + x], y * nx + x, (y - y0) * kBlock + (x - x0));
        }
    }
};

// The step's blobs in uniform grids, built once per step when a creature is due to decide, so
// that a decision looks only at the blobs its tests could pass. Each cell keeps bounds of its
// blobs; a creature's query walks the cells in rings around a point and drops every cell whose
// bounds prove that no blob in it can pass. The few fast blobs (shots, creatures that just
// kicked) have grids of their own, so that the slow majority's bounds stay tight, and so have
// the blobs at least as heavy as the lightest creature, which are all that the scans for a
// creature's threats and collisions walk (a grid whose heaviest blob is lighter than the
// creature is passed over whole). Which grid a blob has changes only how fast a query runs.
// Blobs the grids cannot bound (values that are not finite or are absurdly large, or blobs that
// joined the world after the build) sit in a short list of their own, which every query visits.
//
// The pass of the brains changes a few blobs (an ejection slows the shooter down, adds a blob
// and may remove one); the world reports every such change, so the bounds hold for the blobs as
// they are at every decision. The index also keeps the blobs' masses and velocities side by side
// for the vector screen of intercept planning, each blob's time to the arena wall once asked,
// and which blobs carry a creature's prey mark.
class CBrainIndex {
public:
    // Below this many blobs a decision scans them all: the grid would cost more than it saves.
    static constexpr int kMinBlobs = 96;

    CBrainIndex();
    ~CBrainIndex();
    CBrainIndex(const CBrainIndex&) = delete;
    CBrainIndex& operator=(const CBrainIndex&) = delete;

    void Build(const CBlob* blobs, int count);
    // Forgets the blobs: queries are no longer asked until the next Build.
    void Drop() { m_Built = false; }
    bool Built() const { return m_Built; }

    // ---- keeping up with the blobs during the brains' pass ----
    // Blob i changed (its motion, mass or size).
    void Refresh(int i);
    // RemoveBlob: the last blob `last` now lives in slot `hole`, whose blob is gone (hole == last:
    // the last blob is simply gone).
    void Move(int last, int hole);
    // After an ejection: blobs added at the end (up to `count`) are taken in, and the blobs moved
    // since the last call and blob `i` are refreshed.
    void Sync(int i, int count);

    // ---- queries ----
    int Count() const { return m_Count; }
    const CBlob* Blobs() const { return m_Blobs; }
    // Slow and light blobs, fast and light, slow and heavy, fast and heavy.
    static constexpr int kGrids = 4;
    const BrainGrid& Grid(int g) const { return m_Grids[g]; }
    // visit(j) for every blob of cell c.
    template <class Visit>
    void ForEachInCell(const BrainCell& cell, Visit visit) const
    {
        for (int e = cell.m_Begin; e < cell.m_End; ++e) {
            if (m_Entries[e] >= 0)
                visit(m_Entries[e]);
        }
    }
    // visit(j) for every blob outside the grid's cells.
    template <class Visit>
    void ForEachLoose(Visit visit) const
    {
        for (int e = m_LooseBegin; e < m_EntryCount; ++e) {
            if (m_Entries[e] >= 0)
                visit(m_Entries[e]);
        }
    }

    // The squares of a layout in rings around a point: ring k holds the squares k squares away
    // from the point's square (in the larger of the two directions). Every blob listed in ring
    // k or beyond is at least Distance() from the point.
    class CRings {
    public:
        CRings(const GridShape& shape, float x, float y);
        // The next ring that holds a cell of the grid; false when there is none.
        bool Next();
        // Ring k (or the first ring that holds a cell, when that is farther); false when no
        // ring from there on holds one.
        bool Seek(int k);
        int Ring() const { return m_K; }
        float Distance() const;
        // visit(c) for every square of the current ring.
        template <class Visit>
        void ForEachCell(Visit visit) const
        {
            const int nx = m_Grid.m_NX, ny = m_Grid.m_NY, k = m_K;
            if (k == 0) {
                if (m_CX >= 0 && m_CX < nx && m_CY >= 0 && m_CY < ny)
                    visit(m_CY * nx + m_CX);
                return;
            }
            // The top and bottom rows, then the two columns between them.
            const int xLo = Max(0, m_CX - k), xHi = Min(nx - 1, m_CX + k);
            for (const int y : {m_CY - k, m_CY + k}) {
                if (y >= 0 && y < ny) {
                    for (int x = xLo; x <= xHi; ++x)
                        visit(y * nx + x);
                }
            }
            const int yLo = Max(0, m_CY - k + 1), yHi = Min(ny - 1, m_CY + k - 1);
            for (const int x : {m_CX - k, m_CX + k}) {
                if (x >= 0 && x < nx) {
                    for (int y = yLo; y <= yHi; ++y)
                        visit(y * nx + x);
                }
            }
        }

    private:
        static int Min(int a, int b) { return a < b ? a : b; }
        static int Max(int a, int b) { return a > b ? a : b; }
        const GridShape& m_Grid;
        double m_PX, m_PY; // the point
        int m_CX, m_CY;    // its cell, which may lie outside the grid
        int m_K = -1;
        int m_LastK = -1; // the farthest ring with a cell of the grid
    };

    // Blob j's time to the arena wall on its present course (CBlob::TimeToArenaWall), kept once
    // computed until the blob changes.
    float WallTime(int j) const;

    // The masses and velocities of all blobs in index order, current for every blob.
    const float* Masses() const { return m_Mass; }
    const float* VelocitiesX() const { return m_VX; }
    const float* VelocitiesY() const { return m_VY; }

    // A cell that bounds nothing; the cell widened to bound blob b too.
    static void Empty(BrainCell& cell);
    static void Widen(BrainCell& cell, const CBlob& b);
    static void Widen(BrainCell& cell, const CBlob& b, float speed);

    // ---- prey marks ----
    // Blob j was given a prey mark.
    void Marked(int j);
    // visit(j) for every blob that may carry a mark (and maybe some that do not).
    template <class Visit>
    void ForEachMarked(Visit visit) const
    {
        for (int k = 0; k < m_MarkedCount; ++k)
            visit(m_Marked[k]);
    }

private:
    void Place(int i);
    void Unlist(int i);
    void ListLoose(int i);
    // Bounds the listed blob i by the cell it is listed in (and its grid).
    void Widen(int i);
    bool Tame(int i) const;

    const CBlob* m_Blobs = nullptr;
    int m_Count = 0;
    bool m_Built = false;

    // Sizes grid g's cells for n blobs over the box from (x0, y0), w across and h down.
    void LayOut(int g, int n, float x0, float y0, float w, float h);
    // Lists grid g's n members in its cells and bounds the cells, blocks and grid.
    void BuildGrid(int g, int n);
    static void Merge(BrainCell& into, const BrainCell& cell);

    BrainGrid m_Grids[kGrids];
    BrainCell* m_CellStore;
    BrainCell* m_BlockStore;

    // The entries: the cells' lists one after another, then the loose blobs.
    int32_t* m_Entries;
    int m_EntryCount = 0;
    int m_LooseBegin = 0;
    int32_t m_Entry[kMaxBlobs];  // blob i's entry, -1 for none
    int32_t m_CellOf[kMaxBlobs]; // blob i's cell, -1 when loose
    int8_t m_GridOf[kMaxBlobs];
    float m_X[kMaxBlobs], m_Y[kMaxBlobs]; // where each blob was listed
    float m_Speed[kMaxBlobs];
    int32_t m_Members[kGrids][kMaxBlobs]; // each grid's blobs, while it is built

    float m_Mass[kMaxBlobs + 16], m_VX[kMaxBlobs + 16], m_VY[kMaxBlobs + 16];
    mutable float m_Wall[kMaxBlobs];
    mutable bool m_WallKnown[kMaxBlobs];

    int32_t m_Moved[kMaxBlobs];
    int m_MovedCount = 0;

    int32_t m_Marked[2 * kMaxBlobs];
    int m_MarkedCount = 0;
    bool m_IsMarkedListed[kMaxBlobs];
};
