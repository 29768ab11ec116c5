#include "sim/Gravity.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "sim/VectorLanes.h"

namespace {

using sim_test::WorldTest;

class GravityTest : public WorldTest {
protected:
    CBlob& AddMass(float x, float y, float mass)
    {
        CBlob& b = Add(x, y, 1.0f);
        b.SetMass(mass, 2.0f);
        return b;
    }
};

TEST_F(GravityTest, TwoAttractorsPushApartOnce)
{
    CBlob& a = AddMass(0, 0, 30);
    CBlob& b = AddMass(20, 0, 40);
    a.m_IsAttractor = b.m_IsAttractor = true;
    W().ApplyGravity();
    const float expected = 100.0f * 30.0f * 40.0f / (20.0f * 20.0f);
    EXPECT_FLOAT_EQ(a.m_FX, -expected);
    EXPECT_FLOAT_EQ(b.m_FX, expected);
    EXPECT_EQ(a.m_FY, 0.0f);
}

TEST_F(GravityTest, AttractorAndPlainBlobPullEachOther)
{
    CBlob& plain = AddMass(10, 0, 2);
    CBlob& attractor = AddMass(0, 0, 50);
    attractor.m_IsAttractor = true;
    W().ApplyGravity();
    EXPECT_FLOAT_EQ(plain.m_FX, -50.0f * 2.0f) << "100 * 50 * m / 10^2 towards the attractor";
    EXPECT_FLOAT_EQ(attractor.m_FX, 100.0f);
    EXPECT_TRUE(W().Census().m_GravityBodyExists);
}

TEST_F(GravityTest, RepulsorPushesAndIsSilencedForAStepAfterBeingEaten)
{
    CBlob& plain = AddMass(10, 0, 2);
    CBlob& repulsor = AddMass(0, 0, 50);
    repulsor.m_IsRepulsor = true;
    W().ApplyGravity();
    EXPECT_FLOAT_EQ(plain.m_FX, 100.0f);
    EXPECT_FLOAT_EQ(repulsor.m_FX, -100.0f);
    EXPECT_EQ(W().m_GoalObjectsLeft, 1);

    plain.m_FX = repulsor.m_FX = 0;
    repulsor.m_EatenThisStep = true;
    W().ApplyGravity();
    EXPECT_EQ(plain.m_FX, 0.0f);
    EXPECT_EQ(repulsor.m_FX, 0.0f);
    EXPECT_FALSE(repulsor.m_EatenThisStep);
    EXPECT_TRUE(W().Census().m_RepulsorExists);
}

TEST_F(GravityTest, CarrierPullsOnlyWhereItsPullIsStronger)
{
    CBlob& carrier = AddMass(0, 0, 50);
    carrier.m_IsCarrier = true;
    CBlob& weak = AddMass(10, 0, 2);
    CBlob& strong = AddMass(0, 10, 2);
    strong.m_FY = 500.0f; // already pushed harder than the carrier pulls
    W().ApplyGravity();
    EXPECT_FLOAT_EQ(weak.m_FX, -100.0f) << "no force on the carrier: only the pull towards it";
    EXPECT_FLOAT_EQ(weak.m_FY, 0.0f);
    EXPECT_FLOAT_EQ(strong.m_FY, 500.0f);
    EXPECT_EQ(carrier.m_FX, 0.0f) << "carriers are not pulled back";
}

TEST_F(GravityTest, CarrierTowsWithItsOwnAcceleration)
{
    CBlob& carrier = AddMass(0, 0, 50);
    carrier.m_IsCarrier = true;
    carrier.m_FX = 1000.0f; // what attractors did to it
    CBlob& blob = AddMass(10, 0, 5);
    W().ApplyGravity();
    EXPECT_FLOAT_EQ(blob.m_FX, 1000.0f * (5.0f / 50.0f) - 100.0f * 50.0f * 5.0f / 100.0f);
}

TEST_F(GravityTest, BlobsAtTheSamePointFeelNothing)
{
    CBlob& a = AddMass(5, 5, 50);
    CBlob& b = AddMass(5, 5, 3);
    CBlob& c = AddMass(5, 5, 3);
    a.m_IsAttractor = true;
    c.m_IsCarrier = true;
    W().ApplyGravity();
    for (const CBlob* x : {&a, &b, &c}) {
        EXPECT_EQ(x->m_FX, 0.0f);
        EXPECT_EQ(x->m_FY, 0.0f);
    }
    float fx = 1, fy = 1, mag = 1;
    EXPECT_EQ(PairForce(W(), 0, 1, 100.0f, fx, fy, &mag), 0.0f);
    EXPECT_EQ(fx, 0.0f);
    EXPECT_EQ(mag, 0.0f);
}

TEST_F(GravityTest, OtherExponentsAndTheSquareFastForm)
{
    AddMass(0, 0, 50);
    AddMass(3, 4, 2);
    float fx, fy, mag;
    W().m_GravityExponent = 3.0f;
    EXPECT_FLOAT_EQ(PairForce(W(), 0, 1, 7.0f, fx, fy, &mag), 5.0f);
    EXPECT_FLOAT_EQ(mag, 7.0f * 2.0f / 125.0f);
    EXPECT_FLOAT_EQ(fx, mag * 0.6f);

    // The exponent-2 form agrees with the general power to float rounding.
    W().m_GravityExponent = 2.0f;
    SeedRandom(5);
    for (int n = 0; n < 2000; ++n) {
        W().Blob(1).m_X = RandomFloat(-500, 500);
        W().Blob(1).m_Y = RandomFloat(-500, 500);
        float d = PairForce(W(), 0, 1, 100.0f, fx, fy, &mag);
        float reference = 100.0f * 2.0f / std::pow(d, 2.0f);
        ASSERT_NEAR(mag, reference, 2e-7f * reference);
    }
}

// The rule, written out pair by pair: what the force pass must give, to the bit.
void ReferenceGravity(CDavodavuva& w, std::vector<float>& fx, std::vector<float>& fy)
{
    const int n = w.m_BlobCount;
    fx.assign(n, 0.0f);
    fy.assign(n, 0.0f);
    for (int i = 0; i < n; ++i) {
        const CBlob& a = w.Blob(i);
        if (!a.m_IsAttractor && !(a.m_IsRepulsor && !a.m_EatenThisStep))
            continue;
        const float S = (a.m_IsAttractor ? 1.0f : -1.0f) * w.m_GravityConstant * a.m_Mass;
        for (int j = 0; j < n; ++j) {
            const CBlob& b = w.Blob(j);
            if (j == i || (j < i && b.m_IsAttractor))
                continue;
            float dx = b.m_X - a.m_X, dy = b.m_Y - a.m_Y;
            float d = std::sqrt(dx * dx + dy * dy);
            if (!(d > 0.0f))
                continue;
            float mag = S * b.m_Mass / (d * d);
            float px = mag * dx / d, py = mag * dy / d;
            if (b.m_IsAttractor || b.m_IsRepulsor)
                px = -px, py = -py;
            fx[i] += px;
            fy[i] += py;
            fx[j] -= px;
            fy[j] -= py;
        }
    }
}

// At every width of the vector lanes: the 16-lane form takes sources sixteen at a time, the
// 8-lane form four, and 40 sources among 700 blobs leave part groups and a tail of blobs.
TEST_F(GravityTest, ManySourcesGiveExactlyTheRuleSForces)
{
    struct CRestoreLanes {
        ~CRestoreLanes() { CapVectorLanes(EVectorLanes::Sixteen); }
    } restore;
    for (EVectorLanes lanes : {EVectorLanes::Sixteen, EVectorLanes::Eight, EVectorLanes::Four}) {
        for (int sources : {5, 40}) {
            SCOPED_TRACE(testing::Message() << sources << " sources, " << static_cast<int>(lanes) << " lanes");
            CapVectorLanes(lanes);
            SetUp();
            SeedRandom(static_cast<uint32_t>(sources));
            for (int i = 0; i < 700; ++i) {
                CBlob& b = AddMass(RandomFloat(-300, 300), RandomFloat(-300, 300), RandomFloat(1, 50));
                b.m_IsAttractor = i % 17 == 3 && i / 17 < sources;
                b.m_IsRepulsor = sources > 5 && i % 29 == 5; // few sources: the plain loop; many: the lanes
            }
            W().Blob(10).m_X = W().Blob(20).m_X; // two blobs at one point
            W().Blob(10).m_Y = W().Blob(20).m_Y;
            W().Blob(20).m_IsAttractor = true;
            std::vector<float> fx, fy;
            ReferenceGravity(W(), fx, fy);
            W().ApplyGravity();
            for (int i = 0; i < W().m_BlobCount; ++i) {
                ASSERT_EQ(std::memcmp(&fx[i], &W().Blob(i).m_FX, sizeof(float)), 0) << i;
                ASSERT_EQ(std::memcmp(&fy[i], &W().Blob(i).m_FY, sizeof(float)), 0) << i;
            }
            TearDown();
        }
    }
}

TEST_F(GravityTest, GravityBodiesCountAsGoalsInTheOrbitLevels)
{
    CBlob& a = AddMass(0, 0, 50);
    CBlob& c = AddMass(30, 0, 5);
    a.m_IsAttractor = true;
    c.m_IsCarrier = true;
    struct Case {
        int zone, level, goals;
    } cases[] = {{14, 3, 2}, {17, 1, 2}, {14, 2, 0}, {5, 3, 0}};
    for (const Case& k : cases) {
        W().m_Zone = k.zone;
        W().m_Level = k.level;
        W().m_GoalObjectsLeft = 0;
        W().ApplyGravity();
        EXPECT_EQ(W().m_GoalObjectsLeft, k.goals) << k.zone << "-" << k.level;
    }
}

TEST_F(GravityTest, OrbitElements)
{
    // The central blob of mass 50 at the origin (G = 100, G M = 5000), the orbiter at (100, 0).
    CBlob& orbiter = AddMass(100, 0, 1);
    AddMass(0, 0, 50);
    OrbitElements e;

    // Circular: v^2 = G M / r.
    orbiter.m_VX = 0;
    orbiter.m_VY = std::sqrt(50.0f);
    ASSERT_TRUE(ComputeOrbitElements(W(), 0, 1, e));
    EXPECT_NEAR(e.m_Eccentricity, 0.0f, 1e-3f);
    EXPECT_NEAR(e.m_SemiMajorAxis, 100.0f, 0.1f);
    EXPECT_FALSE(e.m_Clockwise);
    EXPECT_TRUE(std::isfinite(e.m_StartAngle));

    // Circular speed at 60 degrees to the radius: eccentricity 0.5, semi-major axis r.
    orbiter.m_VX = std::sqrt(50.0f) * 0.5f;
    orbiter.m_VY = -std::sqrt(50.0f) * 0.8660254f;
    ASSERT_TRUE(ComputeOrbitElements(W(), 0, 1, e));
    EXPECT_NEAR(e.m_Eccentricity, 0.5f, 1e-4f);
    EXPECT_NEAR(e.m_SemiMajorAxis, 100.0f, 0.05f);
    EXPECT_TRUE(e.m_Clockwise);

    struct Open {
        const char* name;
        float x, vx, vy;
    } open[] = {
        {"straight at the centre", 100, -3, 0},
        {"at rest", 100, 0, 0},
        {"at the centre", 0, 0, 5},
        {"escape speed", 100, 0, 10.1f},
    };
    for (const Open& o : open) {
        orbiter.m_X = o.x;
        orbiter.m_VX = o.vx;
        orbiter.m_VY = o.vy;
        EXPECT_FALSE(ComputeOrbitElements(W(), 0, 1, e)) << o.name;
        EXPECT_TRUE(std::isfinite(e.m_Eccentricity)) << o.name;
    }
}

} // namespace
