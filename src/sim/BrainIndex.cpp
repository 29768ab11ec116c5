/*
 * Sorts a step's blobs into four grids and one loose list, all stored back to back in m_Entries,
 * and keeps bounds that let a query drop cells unseen. Build classifies the blobs, then LayOut
 * sizes each grid and BuildGrid fills it. Until the next Build, Refresh, Move and Sync patch the
 * lists in place: m_Entry and m_Entries point at each other, and a blob that leaves its entry
 * leaves -1 there. Bounds only widen between builds, so they stay true while growing looser.
 * CRings walks a grid's squares outwards with a lower bound on their distance.
 */
#include "sim/BrainIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/Blob.h"

namespace {

// A cell holds about this many blobs; a side of the grid at most kMaxSide cells.
constexpr float kBlobsPerCell = 8.0f;
constexpr int kMaxSide = 128;
// Rounded up so that a partly filled block at the edge counts: (128 + 3) / 4 = 32 blocks a side.
constexpr int kMaxSideBlocks = (kMaxSide + BrainGrid::kBlock - 1) / BrainGrid::kBlock;
constexpr int kMaxBlocks = kMaxSideBlocks * kMaxSideBlocks;
// Values beyond these are left to the loose list, whose blobs every query visits: the bounds
// below are written for numbers whose squares and products stay far from overflow.
constexpr float kTameCoordinate = 1e15f;
constexpr float kTameMass = 1e30f;
// Blobs faster than this many times the average speed have grids of their own.
constexpr double kFastFactor = 2.5;
// Blobs at least this share of the lightest creature's mass have grids of their own: every
// creature's scans for blobs at least as heavy as itself pass over the others.
constexpr float kHeavyShare = 1.0f;
// These are bits: a grid's number is their union, so a blob that is both fast and heavy goes to
// grid 3.
constexpr int kFastGrid = 1, kHeavyGrid = 2;

float SpeedOf(const CBlob& b) { return std::sqrt(b.m_VX * b.m_VX + b.m_VY * b.m_VY); }

} // namespace

// Zeroes only the words that `count` indices need, for example two words for 65. Words beyond them
// keep old bits, so indices from there on must not be asked for.
void CBlobMask::Clear(int count)
{
    m_WordCount = (count + 63) / 64;
    std::memset(m_Words, 0, sizeof(uint64_t) * static_cast<size_t>(m_WordCount));
}

// The stores have their largest size from the start, so Build allocates nothing. Entries have two
// places per slot because a blob that leaves its cell takes a new entry while its old one stays
// behind as a hole.
CBrainIndex::CBrainIndex()
    : m_CellStore(new BrainCell[kGrids * kMaxSide * kMaxSide]), m_BlockStore(new BrainCell[kGrids * kMaxBlocks]),
      m_Entries(new int32_t[2 * kMaxBlobs])
{
    for (int g = 0; g < kGrids; ++g) {
        m_Grids[g].m_Cells = m_CellStore + g * kMaxSide * kMaxSide;
        m_Grids[g].m_Blocks = m_BlockStore + g * kMaxBlocks;
    }
    std::fill(std::begin(m_IsMarkedListed), std::end(m_IsMarkedListed), false);
}

CBrainIndex::~CBrainIndex()
{
    delete[] m_CellStore;
    delete[] m_BlockStore;
    delete[] m_Entries;
}

bool CBrainIndex::Tame(int i) const
{
    const CBlob& b = m_Blobs[i];
    auto small = [](float v, float limit) { return std::fabs(v) < limit; }; // false for NaN
    return small(b.m_X, kTameCoordinate) && small(b.m_Y, kTameCoordinate) && small(b.m_VX, kTameCoordinate) &&
           small(b.m_VY, kTameCoordinate) && small(b.m_Radius, kTameCoordinate) && small(b.m_Mass, kTameMass);
}

// The pointer is kept, not the blobs, so the array must stay in place while the index is in use.
// Two passes are needed: a blob's grid depends on the average speed and the lightest creature,
// which are known only after the first.
void CBrainIndex::Build(const CBlob* blobs, int count)
{
    m_Blobs = blobs;
    m_Count = count;
    m_Built = true;
    m_MovedCount = 0;

    double speeds = 0.0;
    int tame = 0;
    // Without a creature this stays infinite, and then no tame blob counts as heavy.
    float lightestCreature = INFINITY;
    for (int i = 0; i < count; ++i) {
        const CBlob& b = blobs[i];
        if (b.m_HasBrain)
            lightestCreature = std::min(lightestCreature, b.m_Mass);
        m_Mass[i] = b.m_Mass;
        m_VX[i] = b.m_VX;
        m_VY[i] = b.m_VY;
        m_WallKnown[i] = false;
        m_X[i] = b.m_X;
        m_Y[i] = b.m_Y;
        m_Entry[i] = -1;
        m_CellOf[i] = -1;
        m_GridOf[i] = -1;
        if (Tame(i)) {
            // Grid 0 is provisional and only says that the blob is tame; the second pass puts the
            // real grid here.
            m_GridOf[i] = 0;
            m_Speed[i] = SpeedOf(b);
            speeds += m_Speed[i];
            ++tame;
        }
    }
    // Padding for the screen, which reads whole lane groups.
    for (int i = count; i < count + 16 && i < kMaxBlobs + 16; ++i)
        m_Mass[i] = m_VX[i] = m_VY[i] = 0.0f;
    // Blobs much faster than the average, and heavy blobs, have grids of their own.
    const float fast = tame ? static_cast<float>(kFastFactor * speeds / tame) : INFINITY;
    const float heavy = kHeavyShare * lightestCreature;
    int members[kGrids] = {};
    float minX[kGrids], minY[kGrids], maxX[kGrids], maxY[kGrids];
    std::fill(std::begin(minX), std::end(minX), INFINITY);
    std::fill(std::begin(minY), std::end(minY), INFINITY);
    std::fill(std::begin(maxX), std::end(maxX), -INFINITY);
    std::fill(std::begin(maxY), std::end(maxY), -INFINITY);
    m_MarkedCount = 0;
    for (int i = 0; i < count; ++i) {
        // The flag must be cleared before Marked, which ignores a blob already flagged.
        m_IsMarkedListed[i] = false;
        if (blobs[i].m_ClaimedBy >= 0)
            Marked(i);
        if (m_GridOf[i] < 0)
            continue;
        // For speeds 1, 1, 1, 1 and 16 the average is 4 and the limit 10, so only the last is
        // fast. The comparison is strict, so when all blobs rest none is fast.
        const int g = (m_Speed[i] > fast ? kFastGrid : 0) | (blobs[i].m_Mass >= heavy ? kHeavyGrid : 0);
        m_GridOf[i] = static_cast<int8_t>(g);
        m_Members[g][members[g]++] = i;
        minX[g] = std::min(minX[g], m_X[i]);
        maxX[g] = std::max(maxX[g], m_X[i]);
        minY[g] = std::min(minY[g], m_Y[i]);
        maxY[g] = std::max(maxY[g], m_Y[i]);
    }
    m_EntryCount = 0;
    for (int g = 0; g < kGrids; ++g) {
        // An empty grid's box is still inside out (infinite minimum, minus infinite maximum), so
        // zeros stand in and give it a single empty cell.
        const int n = members[g];
        LayOut(g, n, n ? minX[g] : 0.0f, n ? minY[g] : 0.0f, n ? maxX[g] - minX[g] : 0.0f,
               n ? maxY[g] - minY[g] : 0.0f);
        BuildGrid(g, n);
    }
    // The loose blobs must come last: their list runs to m_EntryCount and grows there after the
    // build.
    m_LooseBegin = m_EntryCount;
    for (int i = 0; i < count; ++i) {
        if (m_GridOf[i] < 0)
            ListLoose(i);
    }
}

// For 800 blobs in a box of 100 by 100 this aims at 100 cells, so a cell's side is sqrt(10000 /
// 100) = 10. That makes 11 cells a side, the extra one for blobs on the far edge, and 3 blocks a
// side.
void CBrainIndex::LayOut(int g, int n, float x0, float y0, float w, float h)
{
    BrainGrid& grid = m_Grids[g];
    const float cells = std::max(1.0f, static_cast<float>(n) / kBlobsPerCell);
    float size = std::sqrt(std::max(w * h, 1e-6f) / cells);
    // A long thin box has almost no area and would get tiny cells; dividing each side by kMaxSide
    // - 1 keeps the count within the store. The last term keeps m_Inv finite when all blobs share
    // a point.
    size = std::max({size, w / (kMaxSide - 1), h / (kMaxSide - 1), 1e-3f});
    GridShape& shape = grid.m_CellShape;
    shape.m_Size = size;
    shape.m_Inv = 1.0f / size;
    shape.m_X0 = x0;
    shape.m_Y0 = y0;
    shape.m_NX = std::min(kMaxSide, static_cast<int>(w * shape.m_Inv) + 1);
    shape.m_NY = std::min(kMaxSide, static_cast<int>(h * shape.m_Inv) + 1);
    GridShape& blocks = grid.m_BlockShape;
    blocks.m_Size = BrainGrid::kBlock * size;
    blocks.m_Inv = 1.0f / blocks.m_Size;
    blocks.m_X0 = shape.m_X0;
    blocks.m_Y0 = shape.m_Y0;
    blocks.m_NX = (shape.m_NX + BrainGrid::kBlock - 1) / BrainGrid::kBlock;
    blocks.m_NY = (shape.m_NY + BrainGrid::kBlock - 1) / BrainGrid::kBlock;
}

// Needs the grid's shape from LayOut, its members from Build, and m_EntryCount at the first free
// entry.
void CBrainIndex::BuildGrid(int g, int n)
{
    // A counting sort of the grid's blobs by cell; the blocks and the grid then bound their
    // cells.
    BrainGrid& grid = m_Grids[g];
    const GridShape& shape = grid.m_CellShape;
    const int32_t* members = m_Members[g];
    const int cellCount = shape.Count();
    for (int c = 0; c < cellCount; ++c)
        Empty(grid.m_Cells[c]);
    for (int k = 0; k < n; ++k) {
        const int i = members[k];
        // The clamp catches rounding at the far edge, which could otherwise name a cell outside
        // the grid.
        const int cx = std::clamp(static_cast<int>((m_X[i] - shape.m_X0) * shape.m_Inv), 0, shape.m_NX - 1);
        const int cy = std::clamp(static_cast<int>((m_Y[i] - shape.m_Y0) * shape.m_Inv), 0, shape.m_NY - 1);
        m_CellOf[i] = cy * shape.m_NX + cx;
        // During this pass m_End serves as the cell's blob count.
        ++grid.m_Cells[m_CellOf[i]].m_End;
    }
    // Turns counts into ranges. Counts 2, 0, 3 from entry 10 give begins 10, 12, 12; each m_End
    // restarts at its begin and the next loop advances it to 12, 12, 15.
    int at = m_EntryCount;
    for (int c = 0; c < cellCount; ++c) {
        BrainCell& cell = grid.m_Cells[c];
        cell.m_Begin = at;
        at += cell.m_End;
        cell.m_End = cell.m_Begin;
    }
    for (int k = 0; k < n; ++k) {
        const int i = members[k];
        BrainCell& cell = grid.m_Cells[m_CellOf[i]];
        m_Entry[i] = cell.m_End;
        m_Entries[cell.m_End++] = i;
        Widen(cell, m_Blobs[i], m_Speed[i]);
    }
    m_EntryCount = at;
    Empty(grid.m_All);
    for (int b = 0; b < grid.m_BlockShape.Count(); ++b)
        Empty(grid.m_Blocks[b]);
    for (int c = 0; c < cellCount; ++c) {
        const BrainCell& cell = grid.m_Cells[c];
        // An empty cell must not reach the line that marks its block as occupied.
        if (cell.m_Begin == cell.m_End)
            continue;
        BrainCell& block = grid.m_Blocks[grid.BlockOf(c)];
        Merge(block, cell);
        block.m_End = 1; // not empty
        Merge(grid.m_All, cell);
    }
}

// The blob must be listed in a cell. Its former values stay inside the bounds, which costs
// tightness but never hides a blob.
void CBrainIndex::Widen(int i)
{
    const CBlob& b = m_Blobs[i];
    BrainGrid& grid = m_Grids[m_GridOf[i]];
    Widen(grid.m_Cells[m_CellOf[i]], b);
    BrainCell& block = grid.m_Blocks[grid.BlockOf(m_CellOf[i])];
    Widen(block, b);
    block.m_End = 1; // not empty
    Widen(grid.m_All, b);
}

void CBrainIndex::Empty(BrainCell& cell)
{
    // Inverted infinities let the first blob replace every bound, and make an empty grid fail a
    // test for a least mass.
    cell.m_MinX = cell.m_MinY = cell.m_MinVX = cell.m_MinVY = cell.m_MinMass = INFINITY;
    cell.m_MaxX = cell.m_MaxY = cell.m_MaxVX = cell.m_MaxVY = -INFINITY;
    cell.m_MaxSpeed = cell.m_MaxRadius = cell.m_MaxMass = 0.0f;
    cell.m_Begin = cell.m_End = 0;
}

// Leaves m_Begin and m_End alone, since a block or a whole grid has no entry range of its own.
void CBrainIndex::Merge(BrainCell& into, const BrainCell& cell)
{
    into.m_MinX = std::min(into.m_MinX, cell.m_MinX);
    into.m_MaxX = std::max(into.m_MaxX, cell.m_MaxX);
    into.m_MinY = std::min(into.m_MinY, cell.m_MinY);
    into.m_MaxY = std::max(into.m_MaxY, cell.m_MaxY);
    into.m_MinVX = std::min(into.m_MinVX, cell.m_MinVX);
    into.m_MaxVX = std::max(into.m_MaxVX, cell.m_MaxVX);
    into.m_MinVY = std::min(into.m_MinVY, cell.m_MinVY);
    into.m_MaxVY = std::max(into.m_MaxVY, cell.m_MaxVY);
    into.m_MaxSpeed = std::max(into.m_MaxSpeed, cell.m_MaxSpeed);
    into.m_MaxRadius = std::max(into.m_MaxRadius, cell.m_MaxRadius);
    into.m_MinMass = std::min(into.m_MinMass, cell.m_MinMass);
    into.m_MaxMass = std::max(into.m_MaxMass, cell.m_MaxMass);
}

void CBrainIndex::Widen(BrainCell& cell, const CBlob& b)
{
    // The speed is worked out afresh because m_Speed holds the value from the build.
    Widen(cell, b, SpeedOf(b));
}

void CBrainIndex::Widen(BrainCell& cell, const CBlob& b, float speed)
{
    cell.m_MinX = std::min(cell.m_MinX, b.m_X);
    cell.m_MaxX = std::max(cell.m_MaxX, b.m_X);
    cell.m_MinY = std::min(cell.m_MinY, b.m_Y);
    cell.m_MaxY = std::max(cell.m_MaxY, b.m_Y);
    cell.m_MinVX = std::min(cell.m_MinVX, b.m_VX);
    cell.m_MaxVX = std::max(cell.m_MaxVX, b.m_VX);
    cell.m_MinVY = std::min(cell.m_MinVY, b.m_VY);
    cell.m_MaxVY = std::max(cell.m_MaxVY, b.m_VY);
    cell.m_MaxSpeed = std::max(cell.m_MaxSpeed, speed);
    cell.m_MaxRadius = std::max(cell.m_MaxRadius, b.m_Radius);
    cell.m_MinMass = std::min(cell.m_MinMass, b.m_Mass);
    cell.m_MaxMass = std::max(cell.m_MaxMass, b.m_Mass);
}

// Leaves a hole instead of closing the gap, since closing it would shift the ranges of all later
// cells. The cell's bounds are not narrowed.
void CBrainIndex::Unlist(int i)
{
    if (m_Entry[i] >= 0)
        m_Entries[m_Entry[i]] = -1;
    m_Entry[i] = -1;
    m_CellOf[i] = -1;
    m_GridOf[i] = -1;
}

// Does not check for room; the caller must.
void CBrainIndex::ListLoose(int i)
{
    m_CellOf[i] = -1;
    m_GridOf[i] = -1;
    m_Entry[i] = m_EntryCount;
    m_Entries[m_EntryCount++] = i;
}

// Brings the copies up to date, then either widens the bounds of the blob's cell, keeps an entry
// that is already loose, or moves the blob to the loose list.
void CBrainIndex::Place(int i)
{
    const CBlob& b = m_Blobs[i];
    m_Mass[i] = b.m_Mass;
    m_VX[i] = b.m_VX;
    m_VY[i] = b.m_VY;
    // The kept wall time belongs to the old course.
    m_WallKnown[i] = false;
    // A blob stays in its cell while it stays where it was listed (an ejection changes only the
    // shooter's motion and mass); anything else joins the loose list.
    if (m_CellOf[i] >= 0 && m_Entry[i] >= 0 && b.m_X == m_X[i] && b.m_Y == m_Y[i] && Tame(i)) {
        Widen(i);
        return;
    }
    if (m_CellOf[i] >= 0 || m_Entry[i] < 0) {
        Unlist(i);
        // Room is kept for one loose entry per slot beyond the build's.
        if (m_EntryCount >= 2 * kMaxBlobs) {
            // With no room left the whole index is given up, and Built() answers false until the
            // next Build.
            m_Built = false;
            return;
        }
        ListLoose(i);
    }
    m_X[i] = b.m_X;
    m_Y[i] = b.m_Y;
}

// The range check matters for slots noted by Move, which may lie past the end once more blobs are
// removed.
void CBrainIndex::Refresh(int i)
{
    if (i < 0 || i >= m_Count)
        return;
    Place(i);
}

// `last` must be the highest index, because it becomes the new count. With last 9 and hole 4, blob
// 4's entry becomes a hole and blob 9's entry now names 4, still in the same cell. Only the
// index's own copies are moved; the blobs themselves are read again in Sync.
void CBrainIndex::Move(int last, int hole)
{
    if (last < 0 || last >= m_Count || hole < 0 || hole > last)
        return;
    if (hole != last) {
        Unlist(hole);
        const int e = m_Entry[last];
        m_Entry[hole] = e;
        m_CellOf[hole] = m_CellOf[last];
        m_GridOf[hole] = m_GridOf[last];
        if (e >= 0)
            m_Entries[e] = hole;
        m_X[hole] = m_X[last];
        m_Y[hole] = m_Y[last];
        m_Mass[hole] = m_Mass[last];
        m_VX[hole] = m_VX[last];
        m_VY[hole] = m_VY[last];
        m_Wall[hole] = m_Wall[last];
        m_WallKnown[hole] = m_WallKnown[last];
        if (m_IsMarkedListed[last])
            Marked(hole);
        m_Moved[m_MovedCount++ % kMaxBlobs] = hole;
    } else {
        Unlist(last);
    }
    m_Entry[last] = -1;
    m_CellOf[last] = -1;
    m_GridOf[last] = -1;
    m_Mass[last] = m_VX[last] = m_VY[last] = 0.0f;
    m_Count = last;
}

// New blobs are taken in first, so that a moved slot or `i` among them passes Refresh's range
// check.
void CBrainIndex::Sync(int i, int count)
{
    if (!m_Built)
        return;
    for (; m_Count < count && m_Count < kMaxBlobs; ++m_Count) {
        // The slot may hold leftovers of an earlier blob; with no entry, Place puts the new one in
        // the loose list.
        m_Entry[m_Count] = -1;
        m_CellOf[m_Count] = -1;
        m_GridOf[m_Count] = -1;
        Place(m_Count);
    }
    const int moved = std::min(m_MovedCount, kMaxBlobs);
    for (int k = 0; k < moved; ++k)
        Refresh(m_Moved[k]);
    m_MovedCount = 0;
    Refresh(i);
}

// Computed at the first request and kept in mutable fields; Build and Place discard it, and Move
// carries it to the new slot.
float CBrainIndex::WallTime(int j) const
{
    if (!m_WallKnown[j]) {
        m_Wall[j] = m_Blobs[j].TimeToArenaWall();
        m_WallKnown[j] = true;
    }
    return m_Wall[j];
}

// A slot is listed at most once, and nothing leaves the list before the next Build.
void CBrainIndex::Marked(int j)
{
    if (j < 0 || j >= kMaxBlobs || m_IsMarkedListed[j] || m_MarkedCount >= 2 * kMaxBlobs)
        return;
    m_IsMarkedListed[j] = true;
    m_Marked[m_MarkedCount++] = j;
}

// ---- rings ----

CBrainIndex::CRings::CRings(const GridShape& grid, float x, float y) : m_Grid(grid), m_PX(x), m_PY(y)
{
    // Floor, not truncation: a point half a cell left of the grid belongs to cell -1, while a cast
    // would say 0.
    const double cx = std::floor((m_PX - grid.m_X0) * grid.m_Inv);
    const double cy = std::floor((m_PY - grid.m_Y0) * grid.m_Inv);
    // Keeps the casts within int for very distant points; Distance still measures from the true
    // point.
    constexpr double kFar = 1 << 20;
    m_CX = static_cast<int>(std::clamp(cx, -kFar, kFar));
    m_CY = static_cast<int>(std::clamp(cy, -kFar, kFar));
    const int nx = grid.m_NX, ny = grid.m_NY;
    // The farthest edge decides: in a row of 10 cells, from cell 3 the last ring is 6.
    m_LastK = std::max({std::abs(m_CX), std::abs(m_CX - (nx - 1)), std::abs(m_CY), std::abs(m_CY - (ny - 1))});
}

// m_K starts at -1, so the first call tries ring 0.
bool CBrainIndex::CRings::Next() { return Seek(m_K + 1); }

bool CBrainIndex::CRings::Seek(int k)
{
    // The first ring that reaches the grid.
    const int nx = m_Grid.m_NX, ny = m_Grid.m_NY;
    // Rings that fall wholly short of the grid are skipped: from cell -5 the first one that
    // reaches column 0 is ring 5.
    const int dx = std::max({0, -m_CX, m_CX - (nx - 1)});
    const int dy = std::max({0, -m_CY, m_CY - (ny - 1)});
    m_K = std::max({k, dx, dy});
    return m_K <= m_LastK;
}

float CBrainIndex::CRings::Distance() const
{
    if (m_K <= 0)
        return 0.0f;
    // The cells of this ring and beyond lie outside the square of the nearer rings' cells.
    const GridShape& g = m_Grid;
    const double size = g.m_Size;
    const double left = g.m_X0 + (m_CX - m_K + 1) * size, right = g.m_X0 + (m_CX + m_K) * size;
    const double top = g.m_Y0 + (m_CY - m_K + 1) * size, bottom = g.m_Y0 + (m_CY + m_K) * size;
    // Leaving the square means crossing one of its sides, so the nearest side is the bound. With
    // cells of 10 from 0 and a point at 34, ring 2 has sides at 20 and 50, hence 14 across.
    const double d = std::min({m_PX - left, right - m_PX, m_PY - top, bottom - m_PY});
    // A blob sorted by the rounded division may sit a hair outside its cell.
    return static_cast<float>(std::max(0.0, d - 1e-3 * size));
}
