// The index the creatures decide with leaves a blob out only when the test it would face fails:
// every bound against the values the tests compute, on random and on deliberately awkward
// configurations (head-on and grazing paths, a kick exactly as fast as the approach), and whole
// dishes stepped with and without the index, which must agree to the bit.

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "Fingerprint.h"
#include "SimTestSupport.h"
#include "sim/BlobBrain.h"
#include "sim/BrainBlockBounds.h"
#include "sim/BrainReach.h"

namespace {

using namespace brain_reach;
using sim_test::CFingerprintRun;

constexpr uint32_t kSeed = 20261218;

// A cell bounding exactly these blobs.
BrainCell CellOf(const std::vector<const CBlob*>& blobs)
{
    BrainCell cell;
    CBrainIndex::Empty(cell);
    for (const CBlob* b : blobs)
        CBrainIndex::Widen(cell, *b);
    cell.m_End = 1;
    return cell;
}

class BrainReachTest : public sim_test::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        g_ArenaShape = kArenaRectangle;
        g_ArenaLeft = g_ArenaTop = -20000.0f;
        g_ArenaRight = g_ArenaBottom = 20000.0f;
        Add(-19000.0f, -19000.0f, 5.0f); // the player, out of the way
    }

    // A creature of type `type` at the origin with a random velocity, then `count` blobs
    // around it in a cell-sized box somewhere in the dish.
    void Deal(int type, int count)
    {
        W().ClearBlobs();
        Add(-19000.0f, -19000.0f, 5.0f);
        CBlob& self = Add(0.0f, 0.0f, RandomFloat(5.0f, 60.0f), RandomFloat(-250, 250), RandomFloat(-250, 250));
        self.m_HasBrain = true;
        self.m_Brain = new CBlobBrain(type);
        const float cx = RandomFloat(-4000, 4000), cy = RandomFloat(-4000, 4000), size = RandomFloat(1, 400);
        const float vx = RandomFloat(-250, 250), vy = RandomFloat(-250, 250), spread = RandomFloat(0, 80);
        for (int k = 0; k < count; ++k) {
            Add(cx + RandomFloat(0, size), cy + RandomFloat(0, size), RandomPowerLaw(1.0f, 70.0f, -1.0f),
                vx + RandomFloat(-spread, spread), vy + RandomFloat(-spread, spread));
        }
        Brain().Prepare(&W().Blob(0), W().m_BlobCount, 1);
    }

    CBlobBrain& Brain() { return *W().Blob(1).m_Brain; }
    const CBlob& Self() { return W().Blob(1); }

    BrainCell CellOfDealt()
    {
        std::vector<const CBlob*> blobs;
        for (int j = 2; j < W().m_BlobCount; ++j)
            blobs.push_back(&W().Blob(j));
        return CellOf(blobs);
    }

    // Every bound of the cell holds for every blob in it.
    void CheckBounds()
    {
        const CBlob& self = Self();
        const BrainParams& p = *Brain().m_Params;
        const float reach = p.m_ReachFactor * self.m_Radius;
        const BlobRange range = RangeOf(CellOfDealt(), Mover::Of(self));
        const float contact = ContactTimeBound(range, reach);
        const float pass = PassTimeBound(range, 0.5f * range.m_Radius + self.m_Radius);
        const float push = self.m_EjectSpeed * g_RecoilFactor;
        // The plan search's view of the creature, as it is worked out there.
        CPlanSearch::View view{};
        view.m_X = self.m_X, view.m_Y = self.m_Y, view.m_VX = self.m_VX, view.m_VY = self.m_VY;
        view.m_Speed = self.Speed();
        view.m_WallTime = INFINITY;
        view.m_Kick = KickBound(self.m_EjectSpeed, p.m_InterceptBudget, self.m_Mass, 0.0f, self.m_Mass);
        view.m_KickPerMass = KickPerPreyMass(self.m_EjectSpeed, p.m_InterceptBudget, self.m_Mass);
        view.m_LightestPrey = 0.0099f * self.m_Mass, view.m_HeaviestPrey = 0.9901f * self.m_Mass;
        const float key = CellKey(view, CellOfDealt(), 0.0f);
        for (int j = 2; j < W().m_BlobCount; ++j) {
            const CBlob& b = W().Blob(j);
            float t;
            if (self.TimeToContact(b, reach + b.m_Radius, t)) {
                if (t >= 0.0f) {
                    EXPECT_GE(t, contact) << "contact of blob " << j;
                } else {
                    EXPECT_EQ(contact, 0.0f) << "blob " << j << " within reach";
                }
            }
            const float tca = self.TimeOfClosestApproach(b);
            if (tca >= 0.0f && self.SeparationAt(b, tca) <= 0.5f * b.m_Radius + self.m_Radius) {
                EXPECT_GE(tca, pass) << "closest approach of blob " << j;
            }
            // Planning asks for the intercept times of prey only.
            const float ratio = b.m_Mass / self.m_Mass;
            float t1, t2;
            if (ratio >= 0.01f && ratio <= 0.99f &&
                !NeedsExactIntercept(self.m_Mass, p.m_InterceptBudget, push, b.m_Mass, b.m_VX - self.m_VX,
                                     b.m_VY - self.m_VY) &&
                Brain().InterceptTimes(j, t1, t2) > 0) {
                const float kick = KickBound(self.m_EjectSpeed, p.m_InterceptBudget, self.m_Mass, b.m_Mass, b.m_Mass);
                EXPECT_GE(t1, InterceptTimeBound(range, kick)) << "intercept of blob " << j;
                // The cell waits in the search by a key no prey in it can beat, whatever heavier
                // blob shares the cell; a key that is not pushed leaves only prey not worth it.
                const float bound = b.m_Mass / t1;
                if (key >= 0.1f) {
                    EXPECT_GE(key, bound) << "key of the cell of blob " << j;
                } else {
                    EXPECT_LT(bound, 0.1f) << "blob " << j << " left out of the search";
                }
                // The kick's speed as InterceptTimes works it out, within both bounds.
                const float spent =
                    std::min(p.m_InterceptBudget * b.m_Mass, p.m_InterceptBudget * (self.m_Mass - b.m_Mass));
                const float speed = push * spent / (self.m_Mass - spent);
                EXPECT_LE(speed, kick) << "blob " << j;
                EXPECT_LE(speed, b.m_Mass * KickPerPreyMass(self.m_EjectSpeed, p.m_InterceptBudget, self.m_Mass))
                    << "blob " << j;
            }
        }
    }
};

TEST_F(BrainReachTest, NoBoundExceedsWhatTheTestsCompute)
{
    SeedRandom(kSeed);
    SCOPED_TRACE(testing::Message() << "seed " << kSeed);
    for (int n = 0; n < 20000 && !HasFailure(); ++n) {
        Deal(1 + n % 4, 1 + n % 6);
        CheckBounds();
    }
}

// Paths aimed straight at the creature or past its edge, where the quadratics are closest to
// a double root, and blobs moving with it.
TEST_F(BrainReachTest, BoundsHoldOnHeadOnAndGrazingPaths)
{
    SeedRandom(kSeed + 1);
    SCOPED_TRACE(testing::Message() << "seed " << kSeed + 1);
    for (int n = 0; n < 20000 && !HasFailure(); ++n) {
        Deal(1 + n % 4, 1);
        CBlob& self = W().Blob(1);
        CBlob& b = W().Blob(2);
        const float reach = Brain().m_Params->m_ReachFactor * self.m_Radius + b.m_Radius;
        const float speed = RandomFloat(0.5f, 300.0f), angle = RandomFloat(0.0f, 6.28318f);
        const float miss = n % 3 == 0 ? 0.0f : reach * RandomFloat(0.98f, 1.02f);
        const float d = RandomPowerLaw(2.0f * reach, 6000.0f, -1.0f);
        // The blob sits d out along the angle, offset sideways by `miss`, coming at the creature.
        const float ux = std::cos(angle), uy = std::sin(angle);
        b.m_X = self.m_X + d * ux - miss * uy;
        b.m_Y = self.m_Y + d * uy + miss * ux;
        b.m_VX = self.m_VX - speed * ux;
        b.m_VY = self.m_VY - speed * uy;
        if (n % 5 == 0)
            b.m_VX = self.m_VX, b.m_VY = self.m_VY;
        CheckBounds();
    }
}

// A kick exactly as fast as the approach: rounding decides the intercept quadratic, and the
// first meeting time can come out at 0 for prey thousands away. The screen takes such prey.
TEST_F(BrainReachTest, TheScreenTakesPreyWhoseKickMatchesTheApproach)
{
    int zeroRoots = 0;
    for (int type : {kBrainBiophobe, kBrainOvarium, kBrainNemocyte, kBrainFerax}) {
        W().ClearBlobs();
        Add(-19000.0f, -19000.0f, 5.0f);
        CBlob& self = Add(0.0f, 0.0f, 50.0f);
        self.m_HasBrain = true;
        self.m_Brain = new CBlobBrain(type);
        CBlob& prey = Add(4000.0f, 0.0f, 20.0f);
        Brain().Prepare(&W().Blob(0), W().m_BlobCount, 1);
        const BrainParams& p = *Brain().m_Params;
        const float push = self.m_EjectSpeed * g_RecoilFactor;
        for (float radius : {10.0f, 20.0f, 30.0f}) {
            prey.SetRadius(radius, 2.0f);
            const float spent =
                std::min(p.m_InterceptBudget * prey.m_Mass, p.m_InterceptBudget * (self.m_Mass - prey.m_Mass));
            const float kick = push * spent / (self.m_Mass - spent);
            // Coming in head-on a few units in the last place faster or slower than the kick,
            // with a sideways drift small enough to step the closing speed by less than that.
            float v = kick;
            for (int k = 0; k < 20; ++k)
                v = std::nextafter(v, 0.0f);
            for (int k = 0; k <= 40; ++k, v = std::nextafter(v, INFINITY)) {
                for (int m = 0; m < 64; ++m) {
                    prey.m_VX = -v;
                    prey.m_VY = 0.001f * static_cast<float>(m);
                    float t1, t2;
                    if (Brain().InterceptTimes(prey.m_Id, t1, t2) == 0 || !(t1 < 0.5f * 4000.0f / (v + kick)))
                        continue;
                    ++zeroRoots;
                    EXPECT_TRUE(
                        NeedsExactIntercept(self.m_Mass, p.m_InterceptBudget, push, prey.m_Mass, prey.m_VX, prey.m_VY))
                        << "type " << type << " speed " << v << " drift " << prey.m_VY << " t1 " << t1;
                }
            }
        }
    }
    // The fixture does reach the rounding it is about.
    EXPECT_GT(zeroRoots, 0);
}

struct DishShape {
    bool m_Circle;
    float m_Half;
    int m_Blobs, m_Creatures;
    bool m_Ties; // masses from a few values, and blobs dealt onto the same spots
};

// One step's digest of every blob and every brain.
std::vector<uint64_t> StepDigests(const DishShape& shape, uint32_t seed, bool indexed, int steps)
{
    CFingerprintRun run;
    CDavodavuva& w = run.W();
    w.UseBrainIndex(indexed);
    SeedRandom(seed);
    w.m_Zone = 21;
    const float half = shape.m_Half;
    g_ArenaShape = shape.m_Circle ? kArenaCircle : kArenaRectangle;
    g_ArenaLeft = g_ArenaTop = -half;
    g_ArenaRight = g_ArenaBottom = half;
    g_ArenaArea = 4.0f * half * half;
    w.BuildArenaWalls(shape.m_Circle);
    CBlob& player = *w.AddBlob();
    player.SetRadius(25.0f, 2.0f);
    std::vector<std::pair<float, float>> spots;
    for (int i = 1; i < shape.m_Blobs; ++i) {
        CBlob& b = *w.AddBlob();
        const float dist = 0.9f * half * std::sqrt(Random01()), angle = RandomFloat(0.0f, 6.28318f);
        b.m_X = dist * std::cos(angle);
        b.m_Y = dist * std::sin(angle);
        if (shape.m_Ties && !spots.empty() && RandomInt(0, 3) == 0) {
            const auto& spot = spots[static_cast<size_t>(RandomInt(0, static_cast<int>(spots.size()) - 1))];
            b.m_X = spot.first, b.m_Y = spot.second;
        }
        spots.push_back({b.m_X, b.m_Y});
        b.m_VX = RandomFloat(-60.0f, 60.0f);
        b.m_VY = RandomFloat(-60.0f, 60.0f);
        const float mass =
            shape.m_Ties ? 400.0f * static_cast<float>(RandomInt(1, 6)) : RandomPowerLaw(2.0f, 8000.0f, -1.0f);
        b.SetMass(mass, 2.0f);
        if (i <= shape.m_Creatures) {
            b.m_HasBrain = true;
            b.m_Brain = new CBlobBrain(1 + i % 4);
        }
    }
    w.RebuildList();
    std::vector<uint64_t> digests;
    for (int k = 0; k < steps; ++k) {
        if (k % 25 == 0 && !w.m_PlayerDead)
            w.PlayerFire(w.Player().m_X + 100.0f, w.Player().m_Y - 50.0f, false);
        run.Step(k, 1);
        sim_test::HashBrains(run.m_Hash, w, true);
        run.m_Hash.Put(GetRandomState().m_State);
        digests.push_back(run.Value());
    }
    return digests;
}

TEST(BrainIndex, DishesStepTheSameWithAndWithoutTheIndex)
{
    const DishShape shapes[] = {
        {false, 3000.0f, 1200, 60, false}, // wide and sparse: most blobs far from every creature
        {false, 700.0f, 900, 40, false},   // crowded
        {true, 1500.0f, 700, 50, false},   // round: mirror images beyond a curved wall
        {false, 1200.0f, 600, 40, true},   // equal masses and shared spots: ties everywhere
    };
    for (uint32_t seed = kSeed; seed < kSeed + 3; ++seed) {
        for (const DishShape& shape : shapes) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << shape.m_Blobs << " blobs");
            const std::vector<uint64_t> scanned = StepDigests(shape, seed, false, 80);
            const std::vector<uint64_t> indexed = StepDigests(shape, seed, true, 80);
            for (size_t k = 0; k < scanned.size(); ++k) {
                ASSERT_EQ(indexed[k], scanned[k]) << "first difference at step " << k;
            }
        }
    }
}

} // namespace
