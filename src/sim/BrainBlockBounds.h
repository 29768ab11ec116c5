#pragma once
// Bounds of the cells of one block of the creatures' index, sixteen cells at once in vector
// lanes where the processor has them: the keys by which cells wait in an intercept search (the
// most a plan against a blob of the cell can score) and the times before which no blob of a
// cell can touch or pass a creature. Each lane does the scalar bound's operations in its order,
// so the lanes give what the scalar bound gives, to the bit.

#include "sim/BrainIndex.h"
#include "sim/BrainPlanSearch.h"
#include "sim/BrainReach.h"

// The cell's key in the search of `view`; a key below 0.1 or not above `floor` is never pushed
// (and may come out lower than the bound when the straight-line distance settles that).
float CellKey(const CPlanSearch::View& view, const BrainCell& cell, float floor);

// Whether a group whose blobs weigh at most `heaviest` and meet no earlier than t is never
// pushed: past the wall time, or with a key that cannot pass the floor. It holds from such a t
// on, as later times only lower the key.
bool KeyFails(float t, float heaviest, float wallTime, float floor);

// A cell's lane among its block's: cells in rows of BrainGrid::kBlock, as ForEachCellOf
// visits them, each in its lane.
inline int BlockLane(const BrainGrid& grid, int c)
{
    const int nx = grid.m_CellShape.m_NX;
    return c / nx % BrainGrid::kBlock * BrainGrid::kBlock + c % nx % BrainGrid::kBlock;
}

// Each of the three below fills its lanes and answers true where the processor has sixteen
// lanes; elsewhere it answers false and leaves the cells to be bounded one by one (with their
// own tests first, which spare most of them the bound).

// The keys of block b's cells of `grid` (-INFINITY for lanes outside the grid). Every key
// CellKey gives that can be pushed comes out the same to the bit, every other one also not
// pushed.
bool BlockCellKeys(const CPlanSearch::View& view, const BrainGrid& grid, int b,
                   float keys[BrainGrid::kBlock * BrainGrid::kBlock]);

// ContactTimeBound(RangeOf(cell, self), reach) of block b's cells.
bool BlockContactBounds(const brain_reach::Mover& self, float reach, const BrainGrid& grid, int b,
                        float out[BrainGrid::kBlock * BrainGrid::kBlock]);

// PassTimeBound(range, PassReach(range, selfRadius)) of block b's cells (range = RangeOf(cell,
// self)).
bool BlockPassBounds(const brain_reach::Mover& self, float selfRadius, const BrainGrid& grid, int b,
                     float out[BrainGrid::kBlock * BrainGrid::kBlock]);
