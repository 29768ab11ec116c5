// The pieces of a creature's decision, each on a small hand-made dish: scheduling, what counts as
// prey, intercept times and plans, escapes, the look, and the marks on chosen prey.

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "SimTestSupport.h"
#include "sim/BlobBrain.h"

namespace {

using sim_test::WorldTest;

constexpr float kClock = 10.0f;
constexpr float kStep = 1.0f / 80.0f;

class BrainTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        UseArena(5000.0f);
        // The player, far away and too small to be worth a hunt.
        Add(-4500.0f, -4500.0f, 5.0f);
        g_SimClock = kClock;
    }

    // A square arena of half-size `half` (walls are not needed: brains read the bounds).
    static void UseArena(float half)
    {
        g_ArenaShape = kArenaRectangle;
        g_ArenaLeft = g_ArenaTop = -half;
        g_ArenaRight = g_ArenaBottom = half;
        g_ArenaArea = 4.0f * half * half;
    }

    CBlob& AddMass(float x, float y, float mass, float vx = 0, float vy = 0)
    {
        CBlob& b = Add(x, y, 1.0f, vx, vy);
        b.SetMass(mass, 2.0f);
        return b;
    }

    CBlob& AddCreature(int type, float x, float y, float mass, float vx = 0, float vy = 0)
    {
        CBlob& b = AddMass(x, y, mass, vx, vy);
        b.m_HasBrain = true;
        b.m_Brain = new CBlobBrain(type);
        return b;
    }

    CBlobBrain& BrainOf(int i) { return *W().Blob(i).m_Brain; }

    void Prepare(int i) { BrainOf(i).Prepare(&W().Blob(0), W().m_BlobCount, i); }

    // One decision of creature i, due now.
    EjectRequest Decide(int i)
    {
        Prepare(i);
        BrainOf(i).m_NextThinkTime = kClock - 1.0f;
        EjectRequest request;
        BrainOf(i).Think(request, kStep);
        return request;
    }

    std::vector<int> PlanTargets(int i)
    {
        std::vector<int> targets;
        for (int k = 0; k < BrainOf(i).m_PlanCount; ++k)
            targets.push_back(BrainOf(i).m_Plans[k].m_Target);
        return targets;
    }

    static bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
};

// The number of draws between two generator states (up to a limit).
int DrawsBetween(RandomState from, RandomState to)
{
    SetRandomState(from);
    for (int n = 0; n < 200; ++n) {
        if (GetRandomState().m_State == to.m_State)
            return n;
        RandomNext();
    }
    return -1;
}

TEST(BrainParams, FourTypesAndNoOther)
{
    EXPECT_EQ(BrainParamsFor(0), nullptr);
    EXPECT_EQ(BrainParamsFor(5), nullptr);
    EXPECT_EQ(BrainParamsFor(-1), nullptr);
    const BrainParams* ovarium = BrainParamsFor(kBrainOvarium);
    ASSERT_NE(ovarium, nullptr);
    EXPECT_FLOAT_EQ(ovarium->m_GreedExponent, 1.5f);
    EXPECT_FLOAT_EQ(ovarium->m_CreatureBias, 0.8f);
    EXPECT_FALSE(BrainParamsFor(kBrainBiophobe)->m_AlwaysHunts);
    EXPECT_FLOAT_EQ(BrainParamsFor(kBrainNemocyte)->m_EscapeFraction, 0.0125f);
    EXPECT_FLOAT_EQ(BrainParamsFor(kBrainFerax)->m_ThinkIntervalMin, 0.01f);

    CBlobBrain brain(kBrainFerax);
    EXPECT_EQ(brain.m_Params, BrainParamsFor(kBrainFerax));
    EXPECT_EQ(brain.m_SelfIndex, -1);
    EXPECT_EQ(brain.m_ThreatIndex, -1);
    EXPECT_EQ(brain.m_CollisionIndex, -1);
    EXPECT_EQ(brain.m_NextThinkTime, 0.0f);
    EXPECT_FALSE(brain.m_HasPlan || brain.m_ThreatFound || brain.m_HasEaten);
}

TEST(BrainUtility, Cases)
{
    struct Case {
        int type;
        float gain, cost, t, expected;
    } cases[] = {
        {kBrainBiophobe, 10, 4, 2, 3.0f},                                   // net mass per second
        {kBrainOvarium, 10, 4, 2, 3.0f * std::pow(6.0f / 14.0f, 1.5f)},    // greed weighs efficiency
        {kBrainFerax, 10, 4, 2, 3.0f * std::pow(6.0f / 14.0f, 0.2f)},
        {kBrainBiophobe, 4, 10, 2, -3.0f},                                  // a loss is a loss
        {kBrainOvarium, 4, 10, 2, -3.0f},                                   // whatever the exponent
        {kBrainOvarium, 5, 5, 1, 0.0f},                                     // break-even
        {kBrainOvarium, 8, 0, 4, 2.0f},                                     // free food
        {kBrainNemocyte, 1, 0.5f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        CBlobBrain brain(c.type);
        EXPECT_FLOAT_EQ(brain.Utility(c.gain, c.cost, c.t), c.expected)
            << "type " << c.type << " gain " << c.gain << " cost " << c.cost << " t " << c.t;
    }
}

TEST_F(BrainTest, ANewCreatureOnlySchedulesItsFirstDecision)
{
    for (int type = kBrainBiophobe; type <= kBrainFerax; ++type) {
        W().ClearBlobs();
        Add(-4500.0f, -4500.0f, 5.0f);
        const int i = AddCreature(type, 0, 0, 10000).m_Id;
        AddMass(150, 0, 2000); // easy prey right there
        const BrainParams& p = *BrainParamsFor(type);
        Prepare(i);
        EjectRequest request;
        BrainOf(i).Think(request, kStep);
        EXPECT_EQ(request.m_Fraction, 0.0f) << "type " << type;
        EXPECT_FALSE(BrainOf(i).m_HasPlan);
        const float wait = BrainOf(i).m_NextThinkTime - kClock;
        EXPECT_GE(wait, p.m_ThinkIntervalMin - 1e-6f) << "type " << type;
        EXPECT_LT(wait, p.m_ThinkIntervalMax + 1e-6f) << "type " << type;

        // Not yet due: only the spin moves on.
        const float scheduled = BrainOf(i).m_NextThinkTime;
        BrainOf(i).m_Excitement = 100.0f;
        BrainOf(i).Think(request, kStep);
        EXPECT_EQ(request.m_Fraction, 0.0f);
        EXPECT_EQ(BrainOf(i).m_NextThinkTime, scheduled);
        EXPECT_FLOAT_EQ(BrainOf(i).m_Excitement, 100.0f * p.m_ExcitementDecay);
        EXPECT_FLOAT_EQ(BrainOf(i).m_SpinAngle, 100.0f * p.m_ExcitementDecay * kStep);
    }
}

TEST_F(BrainTest, ACreatureBeingEatenFlinchesAndDecidesNextStep)
{
    CBlob& self = AddCreature(kBrainNemocyte, 0, 0, 10000);
    AddMass(150, 0, 2000);
    self.m_EatenThisStep = true;
    EjectRequest request = Decide(1);
    EXPECT_EQ(request.m_Fraction, 0.0f);
    EXPECT_FALSE(W().Blob(1).m_EatenThisStep);
    EXPECT_EQ(BrainOf(1).m_Excitement, BrainParamsFor(kBrainNemocyte)->m_ExcitementPeak);
    EXPECT_EQ(BrainOf(1).m_NextThinkTime, kClock - 1.0f) << "not rescheduled";

    // The next step decides, and goes for the prey.
    EjectRequest again;
    BrainOf(1).Think(again, kStep);
    EXPECT_GT(again.m_Fraction, 0.0f);
    EXPECT_TRUE(BrainOf(1).m_HasPlan);
    EXPECT_GT(BrainOf(1).m_NextThinkTime, kClock);
}

TEST_F(BrainTest, PreyRangesFromAHundredthTo99PercentOfTheCreature)
{
    AddCreature(kBrainFerax, 0, 0, 10000);
    const int heaviest = AddMass(400, 0, 9900).m_Id;   // exactly 0.99
    const int tooHeavy = AddMass(0, 400, 9901).m_Id;
    const int lightest = AddMass(-200, 0, 100).m_Id;   // exactly 0.01
    const int tooLight = AddMass(0, -200, 99.9f).m_Id;
    Prepare(1);
    BrainOf(1).BuildPlans(W().Blob(1).TimeToArenaWall(), false);
    const std::vector<int> targets = PlanTargets(1);
    EXPECT_TRUE(Contains(targets, heaviest));
    EXPECT_TRUE(Contains(targets, lightest));
    EXPECT_FALSE(Contains(targets, tooHeavy));
    EXPECT_FALSE(Contains(targets, tooLight));
}

TEST_F(BrainTest, ABiophobeHuntsOnlyWhileSmallBesideThePlayer)
{
    struct Case {
        int type;
        float playerRadius; // the creature's radius is sqrt(10000 / pi), about 56.4
        bool hunts;
    } cases[] = {
        {kBrainBiophobe, 150, true}, // 56.4 < 0.4 x 150
        {kBrainBiophobe, 140, false},
        {kBrainOvarium, 140, true},
        {kBrainNemocyte, 10, true},
        {kBrainFerax, 10, true},
    };
    for (const Case& c : cases) {
        W().ClearBlobs();
        Add(-4500.0f, -4500.0f, c.playerRadius);
        AddCreature(c.type, 0, 0, 10000);
        AddMass(300, 100, 3000, 0, 20);
        EjectRequest request = Decide(1);
        EXPECT_EQ(BrainOf(1).m_PlanCount > 0, c.hunts) << "type " << c.type << " player " << c.playerRadius;
        EXPECT_EQ(request.m_Fraction > 0.0f, c.hunts) << "type " << c.type << " player " << c.playerRadius;
    }
}

TEST_F(BrainTest, InterceptTimesWithTheKickAsFastAsTheApproachAreLinear)
{
    CBlob& self = AddCreature(kBrainFerax, 0, 0, 10000);
    CBlob& prey = AddMass(-800, 0, 3000);
    // The speed the budget buys, worked out the way the brain does.
    const float spent = std::min(0.4f * prey.m_Mass, 0.4f * (self.m_Mass - prey.m_Mass));
    const float speed = self.m_EjectSpeed * g_RecoilFactor * spent / (self.m_Mass - spent);
    prey.m_VX = speed; // coming straight at the creature exactly as fast as a kick could close
    Prepare(1);
    float t1 = -1, t2 = -1;
    ASSERT_EQ(BrainOf(1).InterceptTimes(prey.m_Id, t1, t2), 1);
    EXPECT_NEAR(t1, 400.0f / speed, 1e-3f * t1);

    BrainOf(1).BuildPlans(self.TimeToArenaWall(), false);
    ASSERT_EQ(BrainOf(1).m_PlanCount, 1);
    const BrainPlan& plan = BrainOf(1).m_Plans[0];
    EXPECT_TRUE(std::isfinite(plan.m_Score));
    EXPECT_GE(plan.m_Time, t1);
    EXPECT_LE(plan.m_Time, 20.0f * t1);
}

TEST_F(BrainTest, ASingleRootSearchesUpToTwentyTimesItCutAtTheWalls)
{
    struct Case {
        const char* name;
        float preyVX;     // the prey drifts right, towards the wall at x = 5000
        float preyX;
        bool planned;
    } cases[] = {
        {"open dish", 0.0f, 400.0f, true},
        {"the prey's wall comes first", 60.0f, 400.0f, true},
        {"the wall before the first meeting", 60.0f, 4500.0f, false},
    };
    for (const Case& c : cases) {
        W().ClearBlobs();
        Add(-4500.0f, -4500.0f, 5.0f);
        CBlob& self = AddCreature(kBrainNemocyte, 0, 0, 10000);
        CBlob& prey = AddMass(c.preyX, 0, 3000, c.preyVX, 0);
        Prepare(1);
        float t1, t2;
        ASSERT_EQ(BrainOf(1).InterceptTimes(prey.m_Id, t1, t2), 1) << c.name;
        const float limit = std::min(prey.TimeToArenaWall(), self.TimeToArenaWall());
        BrainOf(1).BuildPlans(self.TimeToArenaWall(), false);
        EXPECT_EQ(BrainOf(1).m_PlanCount == 1, c.planned) << c.name;
        if (BrainOf(1).m_PlanCount == 1) {
            const float t = BrainOf(1).m_Plans[0].m_Time;
            EXPECT_GE(t, t1) << c.name;
            EXPECT_LE(t, std::min(20.0f * t1, limit)) << c.name;
        } else {
            EXPECT_GT(t1, limit) << c.name;
        }
    }
}

TEST_F(BrainTest, OfSixtyPlansTheFiftyBestRemainBestFirst)
{
    UseArena(20000.0f);
    // 60 prey around the creature; every one is worth a plan on its own.
    std::vector<std::pair<float, float>> spots;
    for (int k = 0; k < 60; ++k) {
        const float angle = 6.28318f * static_cast<float>(k) / 60.0f;
        const float d = 300.0f + 10.0f * static_cast<float>(k);
        spots.push_back({d * std::cos(angle), d * std::sin(angle)});
    }
    auto plansFor = [&](int from, int to) {
        W().ClearBlobs();
        Add(-19000.0f, -19000.0f, 5.0f);
        AddCreature(kBrainNemocyte, 0, 0, 10000);
        for (int k = from; k < to; ++k)
            AddMass(spots[k].first, spots[k].second, 200.0f + 70.0f * static_cast<float>(k % 13));
        Prepare(1);
        BrainOf(1).BuildPlans(W().Blob(1).TimeToArenaWall(), false);
        std::vector<std::pair<float, float>> plans; // (score, prey x)
        for (int k = 0; k < BrainOf(1).m_PlanCount; ++k) {
            const BrainPlan& p = BrainOf(1).m_Plans[k];
            EXPECT_GE(p.m_Score, 0.1f);
            if (k > 0) {
                EXPECT_LE(p.m_Score, BrainOf(1).m_Plans[k - 1].m_Score) << "best first";
            }
            plans.push_back({p.m_Score, W().Blob(p.m_Target).m_X});
        }
        return plans;
    };
    // Each half alone keeps all of its plans; together, only the 50 best of the 60.
    std::vector<std::pair<float, float>> all = plansFor(0, 30);
    const std::vector<std::pair<float, float>> second = plansFor(30, 60);
    ASSERT_EQ(all.size(), 30u);
    ASSERT_EQ(second.size(), 30u);
    all.insert(all.end(), second.begin(), second.end());
    std::sort(all.rbegin(), all.rend());
    all.resize(50);
    std::vector<std::pair<float, float>> together = plansFor(0, 60);
    ASSERT_EQ(together.size(), 50u);
    std::sort(together.rbegin(), together.rend());
    EXPECT_EQ(together, all);
}

TEST_F(BrainTest, APlanScoringBelowATenthIsNeverStored)
{
    AddCreature(kBrainNemocyte, 0, 0, 10000);
    AddMass(3000, 0, 110, 0, 30); // a crumb far away
    Prepare(1);
    BrainOf(1).BuildPlans(W().Blob(1).TimeToArenaWall(), false);
    EXPECT_EQ(BrainOf(1).m_PlanCount, 0);
}

TEST_F(BrainTest, ATakenPlanKicksTowardsThePreyAndMarksIt)
{
    CBlob& self = AddCreature(kBrainFerax, 0, 0, 10000, 0, 0);
    const int prey = AddMass(400, 200, 3000, 0, 25).m_Id;
    const RandomState before = GetRandomState();
    EjectRequest request = Decide(1);
    ASSERT_TRUE(BrainOf(1).m_HasPlan);
    EXPECT_EQ(BrainOf(1).m_TargetIndex, prey);
    EXPECT_EQ(W().Blob(prey).m_ClaimedBy, 1);
    EXPECT_GT(request.m_Fraction, 0.0f);
    // The ejection goes away from the prey, so the recoil carries the creature to it.
    EXPECT_LT(request.m_DirX * 400.0f + request.m_DirY * 200.0f, 0.0f);
    EXPECT_EQ(DrawsBetween(before, GetRandomState()), 2) << "an interval, then one more for the plan";
    EXPECT_EQ(self.m_VX, 0.0f) << "thinking does not move the creature";

    // The next decision finds nothing to do (the prey has moved off), so the mark goes.
    W().Blob(prey).m_X = -4000;
    W().Blob(prey).m_Y = 4000;
    W().Blob(prey).m_VY = 0;
    W().Blob(prey).SetMass(50.0f, 2.0f);
    Decide(1);
    EXPECT_FALSE(BrainOf(1).m_HasPlan);
    EXPECT_EQ(W().Blob(prey).m_ClaimedBy, -1);
}

TEST_F(BrainTest, AMarkWithoutItsHunterIsDropped)
{
    AddCreature(kBrainOvarium, 0, 0, 10000);
    const int prey = AddMass(400, 0, 2000).m_Id;
    const int plain = AddMass(-3000, 0, 50).m_Id;
    Decide(1);
    ASSERT_TRUE(BrainOf(1).m_HasPlan);
    ASSERT_EQ(W().Blob(prey).m_ClaimedBy, 1);

    struct Case {
        const char* name;
        int claimedBy;
        bool kept;
    } cases[] = {
        {"the hunter still wants it", 1, true},
        {"a plain blob cannot hunt", plain, false},
        {"a slot beyond the live blobs", 7, false},
        {"the blob itself", prey, false},
    };
    for (const Case& c : cases) {
        W().Blob(prey).m_ClaimedBy = c.claimedBy;
        CBlobBrain::CheckClaim(&W().Blob(0), W().m_BlobCount, prey);
        EXPECT_EQ(W().Blob(prey).m_ClaimedBy, c.kept ? c.claimedBy : -1) << c.name;
    }
    // A hunter that now hunts something else.
    W().Blob(prey).m_ClaimedBy = 1;
    BrainOf(1).m_TargetIndex = plain;
    CBlobBrain::CheckClaim(&W().Blob(0), W().m_BlobCount, prey);
    EXPECT_EQ(W().Blob(prey).m_ClaimedBy, -1);
}

TEST_F(BrainTest, TheWorldDropsTheMarksOfAnEatenCreature)
{
    AddCreature(kBrainOvarium, 0, 0, 10000);
    const int prey = AddMass(600, 0, 2000).m_Id;
    AddMass(-3000, 0, 50);
    Decide(1);
    ASSERT_EQ(W().Blob(prey).m_ClaimedBy, 1);
    W().RemoveBlob(1); // a plain blob moves into the creature's slot
    ASSERT_EQ(W().Blob(prey).m_ClaimedBy, 1);
    W().Step(kStep, true);
    EXPECT_EQ(W().Blob(prey).m_ClaimedBy, -1);
}

TEST_F(BrainTest, AnEscapeTriesFiftyDirectionsAndFleesTheThreat)
{
    struct Case {
        const char* name;
        float x, vx; // of a blob twice the creature's radius, coming along the x axis
        bool threat; // within reach now, or only a collision soon
    } cases[] = {
        {"a threat within reach", -200.0f, 20.0f, true},
        {"a collision within the safety margin", -250.0f, 30.0f, false},
    };
    for (const Case& c : cases) {
        W().ClearBlobs();
        Add(-4500.0f, -4500.0f, 5.0f);
        CBlob& self = AddCreature(kBrainBiophobe, 0, 0, 10000);
        AddMass(c.x, 0, 40000, c.vx, 0);
        const RandomState before = GetRandomState();
        EjectRequest request = Decide(1);
        EXPECT_EQ(BrainOf(1).m_ThreatFound, c.threat) << c.name;
        EXPECT_EQ(c.threat ? BrainOf(1).m_ThreatIndex : BrainOf(1).m_CollisionIndex, 2) << c.name;
        EXPECT_FALSE(BrainOf(1).m_HasPlan);
        EXPECT_EQ(request.m_Fraction, BrainParamsFor(kBrainBiophobe)->m_EscapeFraction) << c.name;
        EXPECT_NEAR(Length2D(request.m_DirX, request.m_DirY), 1.0f, 1e-5f);
        // The kick (against the ejection) never heads into the threat.
        EXPECT_LE(request.m_DirX, 0.0f) << c.name;
        EXPECT_EQ(DrawsBetween(before, GetRandomState()), 1 + 1 + 50) << c.name;
        EXPECT_EQ(BrainOf(1).m_Excitement, BrainParamsFor(kBrainBiophobe)->m_ExcitementPeak);
        EXPECT_EQ(self.m_X, 0.0f);
        EXPECT_EQ(self.m_VX, 0.0f);
    }
}

TEST_F(BrainTest, WithNowhereToRunAnEscapeFiresAtTheThreat)
{
    AddCreature(kBrainNemocyte, 0, 0, 10000);
    AddMass(300, 0, 200000, -2000, 0); // huge and fast: no kick gets clear
    const RandomState before = GetRandomState();
    EjectRequest request = Decide(1);
    ASSERT_EQ(request.m_Fraction, BrainParamsFor(kBrainNemocyte)->m_EscapeFraction);
    EXPECT_EQ(DrawsBetween(before, GetRandomState()), 1 + 1 + 50 + 2);
    // The threat sits on the x axis, so its scaled coordinates point straight at it.
    EXPECT_FLOAT_EQ(request.m_DirX, 1.0f);
    EXPECT_FLOAT_EQ(request.m_DirY, 0.0f);
}

TEST_F(BrainTest, WithNothingAroundTheLookFadesWithThreeTimesItsHalfLife)
{
    AddCreature(kBrainOvarium, 0, 0, 10000);
    EjectRequest request = Decide(1);
    EXPECT_EQ(request.m_Fraction, 0.0f);
    EXPECT_FALSE(BrainOf(1).m_HasPlan || BrainOf(1).m_ThreatFound);
    EXPECT_EQ(BrainOf(1).m_TargetIndex, -1);
    EXPECT_EQ(BrainOf(1).m_CollisionIndex, -1);

    BrainOf(1).m_LookX = 1.0f;
    BrainOf(1).m_LookY = -0.5f;
    BrainOf(1).UpdateLook(0.1f);
    const float keep = std::pow(0.5f, 0.1f / (3.0f * 0.3f));
    EXPECT_FLOAT_EQ(BrainOf(1).m_LookX, keep);
    EXPECT_FLOAT_EQ(BrainOf(1).m_LookY, -0.5f * keep);
}

TEST_F(BrainTest, TheLookTurnsToTheChosenPrey)
{
    AddCreature(kBrainOvarium, 0, 0, 10000);
    AddMass(0, 400, 2000);
    Decide(1);
    ASSERT_TRUE(BrainOf(1).m_HasPlan);
    BrainOf(1).UpdateLook(0.3f); // one half-life
    EXPECT_NEAR(BrainOf(1).m_LookX, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(BrainOf(1).m_LookY, 0.5f);
}

TEST_F(BrainTest, APreyMetAfterTheBounceIsPlannedFromTheMirrorImage)
{
    UseArena(1000.0f);
    // Heading for the right wall; the prey lies beyond the bounce, behind the creature, and
    // moves away from it faster than a kick could close: only the way back meets it.
    CBlob& self = AddCreature(kBrainFerax, 700, 0, 10000, 150, 0);
    const int prey = AddMass(300, 0, 3000, -150, 0).m_Id;
    const float x = self.m_X, y = self.m_Y, vx = self.m_VX, vy = self.m_VY;
    const EjectRequest request = Decide(1);
    bool bounced = false;
    for (int k = 0; k < BrainOf(1).m_PlanCount; ++k)
        bounced = bounced || BrainOf(1).m_Plans[k].m_AfterBounce;
    EXPECT_TRUE(bounced);
    EXPECT_TRUE(BrainOf(1).m_HasPlan);
    EXPECT_EQ(BrainOf(1).m_TargetIndex, prey);
    EXPECT_GT(request.m_Fraction, 0.0f);
    // The trial states are all left again.
    EXPECT_EQ(self.m_X, x);
    EXPECT_EQ(self.m_Y, y);
    EXPECT_EQ(self.m_VX, vx);
    EXPECT_EQ(self.m_VY, vy);
}

// Random dishes of every type: whatever a brain decides, the fraction it asks for is the escape
// fraction or stays within the intercept budget of the prey it goes for.
// A plan whose kick leaves the creature moving with a bigger blob it already overlaps is
// unsafe: at rest relative to each other they stay in contact. The same kick far from it, or
// one that leaves it drifting away, is safe.
TEST_F(BrainTest, APlanThatRidesAlongABiggerBlobItOverlapsIsUnsafe)
{
    struct Case {
        const char* name;
        float bigX, bigVX;
        bool unsafe;
    } cases[] = {
        {"overlapping, same velocity", 50, 40, true},
        {"far apart, same velocity", 2000, 40, false},
        {"overlapping, moving away", 50, 400, false},
    };
    AddCreature(kBrainFerax, 0, 0, 1000);
    CBlob& big = AddMass(0, 0, 5000);
    const BrainPlan plan{0, 1.0f, 40.0f, 0.0f, 0.05f, 1.0f, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        big.m_X = c.bigX;
        big.m_VX = c.bigVX;
        Prepare(1);
        EXPECT_EQ(BrainOf(1).PlanIsUnsafe(plan, false), c.unsafe);
        EXPECT_EQ(W().Blob(1).m_VX, 0.0f) << "the trial kick is taken back";
    }
}

TEST_F(BrainTest, EjectedFractionsStayWithinBounds)
{
    SeedRandom(99);
    int plans = 0, escapes = 0;
    for (int scene = 0; scene < 400; ++scene) {
        W().ClearBlobs();
        UseArena(RandomFloat(800.0f, 3000.0f));
        Add(RandomFloat(-700, 700), RandomFloat(-700, 700), RandomFloat(5, 80), RandomFloat(-50, 50), 0);
        const int type = 1 + scene % 4;
        const float mass = RandomPowerLaw(500.0f, 50000.0f, -1.0f);
        CBlob& self = AddCreature(type, RandomFloat(-600, 600), RandomFloat(-600, 600), mass, RandomFloat(-60, 60),
                                  RandomFloat(-60, 60));
        for (int k = 0; k < 30; ++k) {
            const float angle = RandomFloat(0, 6.28318f), d = RandomFloat(100, 900);
            AddMass(self.m_X + d * std::cos(angle), self.m_Y + d * std::sin(angle),
                    RandomPowerLaw(0.003f * mass, 4.0f * mass, -1.0f), RandomFloat(-80, 80), RandomFloat(-80, 80));
        }
        const BrainParams& p = *BrainParamsFor(type);
        const EjectRequest request = Decide(1);
        if (request.m_Fraction == 0.0f)
            continue;
        ASSERT_TRUE(std::isfinite(request.m_DirX) && std::isfinite(request.m_DirY));
        if (BrainOf(1).m_HasPlan) {
            ++plans;
            const float prey = W().Blob(BrainOf(1).m_TargetIndex).m_Mass;
            const float budget = p.m_InterceptBudget * std::min(prey, mass - prey) / mass;
            EXPECT_GT(request.m_Fraction, 0.0f);
            EXPECT_LE(request.m_Fraction, budget * 1.0001f) << "scene " << scene << " type " << type;
        } else {
            ++escapes;
            EXPECT_EQ(request.m_Fraction, p.m_EscapeFraction) << "scene " << scene;
            EXPECT_NEAR(Length2D(request.m_DirX, request.m_DirY), 1.0f, 1e-5f);
        }
    }
    EXPECT_GT(plans, 40);
    EXPECT_GT(escapes, 40);
}

} // namespace
