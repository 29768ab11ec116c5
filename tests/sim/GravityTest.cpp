#include "sim/Gravity.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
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

// The force pass on the dish as it stands gives the rule's forces, to the bit.
void ExpectTheRuleSForces(CDavodavuva& w)
{
    std::vector<float> fx, fy;
    ReferenceGravity(w, fx, fy);
    w.ApplyGravity();
    for (int i = 0; i < w.m_BlobCount; ++i) {
        ASSERT_EQ(std::memcmp(&fx[i], &w.Blob(i).m_FX, sizeof(float)), 0) << i;
        ASSERT_EQ(std::memcmp(&fy[i], &w.Blob(i).m_FY, sizeof(float)), 0) << i;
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
            ExpectTheRuleSForces(W());
            TearDown();
        }
    }
}

// Dishes at the far ends of the float range, where the pass must fall back to the divider: blobs
// packed within 1e-19 of each other or spread 1e17 apart, masses from 1e-15 to 1e15, blobs in
// line with a source (a pull with no x part) and blobs a hair from a source's centre.
TEST_F(GravityTest, ManySourcesAtEveryScaleGiveExactlyTheRuleSForces)
{
    struct CRestoreLanes {
        ~CRestoreLanes() { CapVectorLanes(EVectorLanes::Sixteen); }
    } restore;
    constexpr uint32_t kSeed = 20261219;
    std::cout << "seed " << kSeed << "\n";
    const float scales[][2] = {{1.0f, 1.0f},   {1e-19f, 1.0f}, {1e17f, 1.0f},
                               {1.0f, 1e-15f}, {1.0f, 1e15f},  {1e-6f, 1e12f}};
    for (EVectorLanes lanes : {EVectorLanes::Sixteen, EVectorLanes::Eight, EVectorLanes::Four}) {
        for (int c = 0; c < 6; ++c) {
            const float place = scales[c][0], weigh = scales[c][1];
            SCOPED_TRACE(testing::Message()
                         << "seed " << kSeed << ", dish " << c << ", " << static_cast<int>(lanes) << " lanes");
            CapVectorLanes(lanes);
            SetUp();
            SeedRandom(kSeed + static_cast<uint32_t>(c));
            for (int i = 0; i < 900; ++i) {
                CBlob& b = AddMass(RandomFloat(-300, 300) * place, RandomFloat(-300, 300) * place, 1.0f);
                b.m_Mass = RandomFloat(1, 50) * weigh;
                b.m_IsAttractor = i % 23 == 2;
                b.m_IsRepulsor = i % 31 == 7;
            }
            for (int i = 100; i < 900; i += 9) { // in line with a source, or next to it
                const CBlob& source = W().Blob((i / 23) * 23 + 2);
                CBlob& b = W().Blob(i);
                if (i % 2)
                    b.m_X = source.m_X;
                else
                    b.m_Y = std::nextafter(source.m_Y, 1e30f);
            }
            ExpectTheRuleSForces(W());
            TearDown();
        }
    }
}

// The many-source pass takes its two quotients by the distance d from one division (the 1 / d
// of the divider, then a correction of each product), which is exact in theory while nothing
// comes near overflow or underflow. These hold it to the plain quotient bit for bit.
class CCaseDraw {
public:
    explicit CCaseDraw(uint64_t seed) : m_State(seed) {}
    uint64_t Next()
    {
        uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1)); }
    uint32_t Significand() { return static_cast<uint32_t>(Next()) & 0x7FFFFFu; }
    uint32_t Sign() { return static_cast<uint32_t>(Next() >> 63); }

private:
    uint64_t m_State;
};

float FromParts(uint32_t sign, int exponent, uint32_t significand)
{
    const uint32_t bits = sign << 31 | static_cast<uint32_t>(exponent + 127) << 23 | significand;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Counts the lanes whose quotients differ from plain division, reporting the first few.
int CountWrongQuotients(const std::vector<float>& ax, const std::vector<float>& ay, const std::vector<float>& d)
{
    const int n = static_cast<int>(d.size());
    std::vector<float> qx(d.size()), qy(d.size());
    DivideAsTheManySourcePass(ax.data(), ay.data(), d.data(), qx.data(), qy.data(), n);
    int wrong = 0;
    for (int l = 0; l < n; ++l) {
        const float px = ax[l] / d[l], py = ay[l] / d[l];
        if (std::memcmp(&px, &qx[l], sizeof px) == 0 && std::memcmp(&py, &qy[l], sizeof py) == 0)
            continue;
        if (++wrong <= 5)
            ADD_FAILURE() << std::hexfloat << ax[l] << " / " << d[l] << " = " << px << ", got " << qx[l] << "; "
                          << ay[l] << " / " << d[l] << " = " << py << ", got " << qy[l];
    }
    return wrong;
}

// Every significand of d, each against eight numerators: d's own significand and its neighbour
// (quotients on or next to a power of two), the smallest and largest significands, random
// ones, and ones whose quotient lies near the midpoint of two floats, where a rounding error
// would show. Exponents span the whole range the reciprocal form takes.
TEST(GravityQuotientTest, EverySignificandOfTheDistance)
{
    if (VectorLanes() != EVectorLanes::Sixteen)
        GTEST_SKIP() << "the two-quotient form needs 16 lanes";
    constexpr uint64_t kSeed = 20261219;
    std::cout << "seed " << kSeed << "\n";
    SCOPED_TRACE(testing::Message() << "seed " << kSeed);
    CCaseDraw draw(kSeed);
    constexpr uint32_t kBatch = 1u << 16;
    std::vector<float> ax, ay, d;
    for (uint32_t first = 0; first < (1u << 23); first += kBatch) {
        ax.clear(), ay.clear(), d.clear();
        for (uint32_t s = first; s < first + kBatch; ++s) {
            for (int k = 0; k < 4; ++k) {
                const float distance = FromParts(0, draw.Between(-60, 59), s);
                uint32_t sx, sy;
                switch (k) {
                case 0:
                    sx = s, sy = (s + 1) & 0x7FFFFFu;
                    break;
                case 1:
                    sx = 0, sy = 0x7FFFFFu;
                    break;
                default:
                    sx = draw.Significand(), sy = 0;
                    break;
                }
                const int ex = draw.Between(-60, 59);
                float y = FromParts(draw.Sign(), draw.Between(-60, 59), sy);
                if (k >= 2) {
                    // A numerator whose quotient by the distance is next to a midpoint: the
                    // product of a midpoint (25 bits) and d (24) is exact in a double.
                    const double midpoint =
                        (1.0 + (draw.Significand() + 0.5) / 8388608.0) * std::ldexp(1.0, draw.Between(-30, 29));
                    y = static_cast<float>(midpoint * distance);
                    if (!(std::fabs(y) >= 0x1p-60f && std::fabs(y) < 0x1p60f))
                        y = FromParts(0, 0, sy);
                }
                ax.push_back(FromParts(draw.Sign(), ex, sx));
                ay.push_back(y);
                d.push_back(distance);
            }
        }
        ASSERT_EQ(CountWrongQuotients(ax, ay, d), 0) << "significands from " << first;
    }
}

// At and across the edges of the range the reciprocal form takes, and beyond it: the divider's
// quotient, NaNs and infinities included, lane by lane beside lanes that stay in range.
TEST(GravityQuotientTest, EdgesOfTheRangeGoToTheDivider)
{
    const float kInf = std::numeric_limits<float>::infinity(), kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kTiny = std::numeric_limits<float>::denorm_min(), kMax = std::numeric_limits<float>::max();
    const float below = std::nextafter(0x1p-60f, 0.0f), top = std::nextafter(0x1p60f, 0.0f);
    const float values[] = {0.0f,  -0.0f,   1.0f,     -7.5f,     0x1p-60f,  below, -below,
                            top,   0x1p60f, -0x1p60f, 0x1p-126f, 0x1p-140f, kTiny, 1e-30f,
                            1e30f, kMax,    -kMax,    kInf,      -kInf,     kNaN,  -kNaN};
    std::vector<float> ax, ay, d;
    for (float distance : values) {
        for (float a : values) {
            for (float b : {a, 3.0f, 0x1p-61f}) {
                ax.push_back(a), ay.push_back(b), d.push_back(std::fabs(distance));
                ax.push_back(b), ay.push_back(a), d.push_back(std::fabs(distance));
            }
        }
    }
    EXPECT_EQ(CountWrongQuotients(ax, ay, d), 0);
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
