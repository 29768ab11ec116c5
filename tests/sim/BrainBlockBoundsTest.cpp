// The bounds of a block's cells come out of the vector lanes as the scalar bounds give them:
// the contact and pass times to the bit, and of the intercept keys every key that can be pushed
// the same to the bit, every other one also not pushed; over random grids whose edge blocks are
// cut short and whose values often meet exactly (zeros, equal ends, a kick that matches the
// approach).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "sim/BrainBlockBounds.h"
#include "sim/BrainIndex.h"
#include "sim/VectorLanes.h"

namespace {

constexpr uint32_t kSeed = 20261218;

class CDraw {
public:
    explicit CDraw(uint32_t seed) : m_Random(seed) {}
    // Mostly a spread value, often a small whole one, so that ends and zeros coincide.
    float Value(float scale)
    {
        if (Chance(0.3f))
            return static_cast<float>(static_cast<int>(m_Random() % 5) - 2) * scale / 4.0f;
        return std::uniform_real_distribution<float>(-scale, scale)(m_Random);
    }
    float Positive(float scale) { return std::fabs(Value(scale)); }
    bool Chance(float p) { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_Random) < p; }

private:
    std::mt19937 m_Random;
};

void Order(float& lo, float& hi)
{
    if (hi < lo)
        std::swap(lo, hi);
}

BrainCell RandomCell(CDraw& draw)
{
    BrainCell cell;
    CBrainIndex::Empty(cell);
    if (draw.Chance(0.15f))
        return cell; // empty
    cell.m_MinX = draw.Value(500), cell.m_MaxX = draw.Chance(0.2f) ? cell.m_MinX : draw.Value(500);
    cell.m_MinY = draw.Value(500), cell.m_MaxY = draw.Value(500);
    cell.m_MinVX = draw.Value(200), cell.m_MaxVX = draw.Value(200);
    cell.m_MinVY = draw.Value(200), cell.m_MaxVY = draw.Chance(0.2f) ? cell.m_MinVY : draw.Value(200);
    Order(cell.m_MinX, cell.m_MaxX), Order(cell.m_MinY, cell.m_MaxY);
    Order(cell.m_MinVX, cell.m_MaxVX), Order(cell.m_MinVY, cell.m_MaxVY);
    cell.m_MaxSpeed = draw.Positive(300);
    cell.m_MaxRadius = draw.Positive(30);
    cell.m_MinMass = draw.Positive(100), cell.m_MaxMass = draw.Positive(100);
    Order(cell.m_MinMass, cell.m_MaxMass);
    cell.m_End = 1;
    return cell;
}

CPlanSearch::View RandomView(CDraw& draw)
{
    CPlanSearch::View view{};
    view.m_X = draw.Value(500), view.m_Y = draw.Value(500);
    view.m_VX = draw.Value(200), view.m_VY = draw.Value(200);
    view.m_Speed = std::sqrt(view.m_VX * view.m_VX + view.m_VY * view.m_VY);
    view.m_Kick = draw.Positive(300);
    view.m_KickPerMass = draw.Positive(20);
    const float mass = 1.0f + draw.Positive(100);
    view.m_LightestPrey = 0.0099f * mass, view.m_HeaviestPrey = 0.9901f * mass;
    view.m_WallTime = draw.Chance(0.2f) ? INFINITY : draw.Positive(20);
    return view;
}

bool Pushed(float key, float floor) { return key >= 0.1f && key > floor; }

// A random grid of nx x ny cells (nx, ny from the round), kept in `cells`.
BrainGrid RandomGrid(CDraw& draw, int round, std::vector<BrainCell>& cells)
{
    BrainGrid grid;
    grid.m_CellShape.m_NX = 1 + round % 11, grid.m_CellShape.m_NY = 1 + round / 11 % 9;
    grid.m_BlockShape.m_NX = (grid.m_CellShape.m_NX + BrainGrid::kBlock - 1) / BrainGrid::kBlock;
    grid.m_BlockShape.m_NY = (grid.m_CellShape.m_NY + BrainGrid::kBlock - 1) / BrainGrid::kBlock;
    cells.resize(static_cast<size_t>(grid.m_CellShape.Count()));
    for (BrainCell& cell : cells)
        cell = RandomCell(draw);
    grid.m_Cells = cells.data();
    return grid;
}

TEST(BrainBlockBoundsTest, BlockKeysInLanesAreTheScalarKeys)
{
    SCOPED_TRACE(testing::Message() << "seed " << kSeed);
    if (VectorLanes() != EVectorLanes::Sixteen)
        GTEST_SKIP() << "no sixteen lanes here: cells are bounded one by one";
    CDraw draw(kSeed);
    int compared = 0, pushed = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<BrainCell> cells;
        const BrainGrid grid = RandomGrid(draw, round, cells);
        const CPlanSearch::View view = RandomView(draw);
        const float floor = draw.Chance(0.5f) ? 0.0f : draw.Positive(50);
        for (int b = 0; b < grid.m_BlockShape.Count(); ++b) {
            float keys[BrainGrid::kBlock * BrainGrid::kBlock];
            ASSERT_TRUE(BlockCellKeys(view, grid, b, keys));
            int lanes = 0;
            grid.ForEachCellOf(b, [&](const BrainCell& cell) {
                const int c = static_cast<int>(&cell - grid.m_Cells);
                const float expected = CellKey(view, cell, floor), key = keys[BlockLane(grid, c)];
                ++lanes, ++compared;
                ASSERT_EQ(Pushed(key, floor), Pushed(expected, floor)) << "round " << round << " cell " << c;
                if (Pushed(expected, floor)) {
                    ++pushed;
                    ASSERT_EQ(std::memcmp(&key, &expected, sizeof key), 0) << key << " for " << expected;
                }
            });
            EXPECT_GT(lanes, 0);
        }
    }
    // The draws reach both outcomes often.
    EXPECT_GT(pushed, compared / 20);
    EXPECT_LT(pushed, compared - compared / 20);
}

TEST(BrainBlockBoundsTest, ContactAndPassTimesInLanesAreTheScalarOnes)
{
    using namespace brain_reach;
    if (VectorLanes() != EVectorLanes::Sixteen)
        GTEST_SKIP() << "no sixteen lanes here: cells are bounded one by one";
    SCOPED_TRACE(testing::Message() << "seed " << kSeed + 1);
    CDraw draw(kSeed + 1);
    int near = 0, compared = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<BrainCell> cells;
        const BrainGrid grid = RandomGrid(draw, round, cells);
        const Mover self = Mover::Of(draw.Value(500), draw.Value(500), draw.Value(200), draw.Value(200));
        const float reach = draw.Positive(60), radius = draw.Positive(30);
        for (int b = 0; b < grid.m_BlockShape.Count(); ++b) {
            float contact[BrainGrid::kBlock * BrainGrid::kBlock], pass[BrainGrid::kBlock * BrainGrid::kBlock];
            ASSERT_TRUE(BlockContactBounds(self, reach, grid, b, contact));
            ASSERT_TRUE(BlockPassBounds(self, radius, grid, b, pass));
            grid.ForEachCellOf(b, [&](const BrainCell& cell) {
                if (cell.m_Begin == cell.m_End)
                    return; // an empty cell is never looked into
                const int lane = BlockLane(grid, static_cast<int>(&cell - grid.m_Cells));
                const BlobRange range = RangeOf(cell, self);
                const float c = ContactTimeBound(range, reach), p = PassTimeBound(range, PassReach(range, radius));
                ++compared;
                near += c == 0.0f;
                ASSERT_EQ(std::memcmp(&contact[lane], &c, sizeof c), 0) << contact[lane] << " for " << c;
                ASSERT_EQ(std::memcmp(&pass[lane], &p, sizeof p), 0) << pass[lane] << " for " << p;
            });
        }
    }
    // Both the near case and the worked-out bounds come up often.
    EXPECT_GT(near, compared / 20);
    EXPECT_LT(near, compared - compared / 20);
}

} // namespace
