// The clouds that follow creatures and the player, and the noise that moves them.

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

#include "core/Random.h"
#include "particles/AtomicParticleSystem.h"
#include "particles/NoiseModule.h"
#include "particles/NoiseParticleSystem.h"
#include "particles/VolvoxParticleSystem.h"
#include "sim/Blob.h"

namespace {

constexpr uint32_t kSeed = 4711u;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One NaN spreads to whatever is computed from it on later steps, so a single check after a long
// run is enough to expose an earlier division by zero.
bool AllFinite(const CPhysicsParticleSystem& s)
{
    for (const PhysicsParticle& p : s.m_Particles) {
        if (!Finite(p.m_Position) || !Finite(p.m_Velocity) || !std::isfinite(p.m_Color[3]) || !std::isfinite(p.m_Life))
            return false;
    }
    return Finite(s.m_Origin) && std::isfinite(s.m_CloudRadius);
}

// Holds the blob and the generator that the clouds keep using, so a creature must outlive its
// clouds. The tests declare it first for that reason.
struct Creature {
    explicit Creature(float radius)
    {
        m_Blob.SetRadius(radius, 2.0f);
        m_Blob.m_X = 1000.0f;
        m_Blob.m_Y = 500.0f;
    }
    // Circles at `speed`, one step of 1/64 s at a time, for `seconds`.
    void Circle(CParticleSystemBase& system, float seconds, float speed = 150.0f)
    {
        // m_Steps carries on between calls, so a second Circle continues the same path. The angle
        // grows by 0.02 a step, or 1.28 radians a second, which at speed 150 makes a circle of
        // radius about 117. The blob moves before the update, so the cloud sees its new place and
        // the origin can be compared exactly.
        for (int k = 0; k < static_cast<int>(seconds * 64.0f); ++k) {
            const float a = 0.02f * static_cast<float>(m_Steps++);
            m_Blob.m_VX = -speed * std::sin(a);
            m_Blob.m_VY = speed * std::cos(a);
            m_Blob.m_X += m_Blob.m_VX / 64.0f;
            m_Blob.m_Y += m_Blob.m_VY / 64.0f;
            system.Update(1.0f / 64.0f, 1.0f);
        }
    }
    CBlob m_Blob;
    CRandomGenerator m_Random{kSeed};
    int m_Steps = 0;
};

std::unique_ptr<CNoiseParticleSystem> Haze(Creature& c)
{
    auto haze = std::make_unique<CNoiseParticleSystem>(c.m_Random, &c.m_Blob, 500, Color4{1.0f, 1.0f, 1.0f, 0.7f}, 0.96f,
                                                       0.8f);
    haze->WarmUp();
    return haze;
}

TEST(NoiseModule, OurGradientsAreUnitVectorsStartingWithTheTwoTunedOnes)
{
    const auto& g = NoiseGradients();
    EXPECT_EQ(g[0].x, -0.763874f);
    EXPECT_EQ(g[0].z, -0.246489f);
    EXPECT_EQ(g[1].y, 0.904518f);
    Vector3 sum;
    for (const Vector3& v : g) {
        EXPECT_NEAR(Length(v), 1.0f, 2e-6f);
        sum += v;
    }
    // The mean of 256 unit vectors has length 1 if they agree and nears 0 as they spread evenly.
    EXPECT_LT(Length(sum) / 256.0f, 0.15f) << "spread over every direction";
    // A dot product below 0.9999 keeps neighbours in the table at least 0.8 degrees apart.
    for (int i = 2; i < 256; ++i)
        EXPECT_LT(Dot(g[i], g[i - 1]), 0.9999f) << "no repeats";
}

TEST(NoiseModule, SmoothBoundedAndZeroAtTheLattice)
{
    // With these parameters whole coordinates fall on lattice points. Gradient noise is zero there
    // because the offset from the corner is zero, so the comparison can be exact.
    const CNoiseModule unit(NoiseParameters{1, 1.0f});
    EXPECT_EQ(unit.GetValue(3.0f, 4.0f, 5.0f), 0.0f);
    EXPECT_EQ(unit.GetValue(-2.0f, 7.0f, 1.0f), 0.0f);
    CRandomGenerator random(kSeed);
    const CNoiseModule& haze = GetHazeNoise();
    for (int i = 0; i < 2000; ++i) {
        const float x = random.RandomFloat(-50, 50), y = random.RandomFloat(-50, 50), z = random.RandomFloat(-50, 50);
        const float v = haze.GetValue(x, y, z);
        ASSERT_LE(std::fabs(v), 2.0f) << x << " " << y << " " << z;
        // A shift of 0.001 along two axes may move the value by at most 0.01, which would fail at
        // a jump between lattice cells.
        EXPECT_NEAR(haze.GetValue(x + 0.001f, y, z - 0.001f), v, 0.01f);
    }
    // Values this large fit no integer type in common use, and C++ leaves such a conversion
    // undefined, so they must be reduced before a lattice cell is looked up. NaN has the same
    // problem.
    EXPECT_TRUE(std::isfinite(haze.GetValue(3e12f, -7e15f, 1e30f))) << "far coordinates wrap into range";
    EXPECT_TRUE(std::isfinite(haze.GetValue(std::nanf(""), 0.0f, 1.0f)));
    const CNoiseModule octaves(NoiseParameters{3, 0.3f});
    EXPECT_NE(octaves.GetValue(1.7f, 2.2f, -0.4f), haze.GetValue(1.7f, 2.2f, -0.4f));
}

TEST(CloudMath, TheRotationBetweenTwoDirectionsTakesOneToTheOther)
{
    CRandomGenerator random(kSeed);
    for (int i = 0; i < 200; ++i) {
        const Vector3 from = Unit(RandomInUnitBall(random)), to = Unit(RandomInUnitBall(random));
        const Vector3 r = Rotate(RotationBetween(from, to), from);
        EXPECT_NEAR(Length(r - to), 0.0f, 1e-4f);
    }
    const Vector3 x{1, 0, 0}, y{0, 1, 0};
    // Opposite vectors have a zero cross product and so give no axis of their own; a fixed one has
    // to stand in.
    EXPECT_NEAR(Length(Rotate(RotationBetween(y, -y), y) + y), 0.0f, 1e-6f) << "opposite: half a turn about x";
    // Turning y rather than x matters: a stray turn about x would leave x in place and go
    // unnoticed.
    EXPECT_NEAR(Length(Rotate(RotationBetween(x, x), y) - y), 0.0f, 1e-6f) << "the same: no turn";
    Vector3 zero;
    EXPECT_EQ(SetLength(zero, 5.0f), 0.0f);
    EXPECT_EQ(LengthSquared(zero), 0.0f) << "a zero vector stays zero";
}

TEST(Clouds, EachTakesItsOwnStep)
{
    struct Case {
        const char* name;
        float dt, speed, advance;
    };
    // Own step dt / speed; the atomic cloud takes twice its step, capped at 0.1; the haze caps
    // at 0.15; the volvox takes it as it comes. At a time warp of 4 the world's step is 4 dt and
    // the speed 2: the clouds run at twice their speed.
    const Case atomic[] = {{"atomic", 0.01f, 1.0f, 0.02f}, {"atomic", 0.04f, 2.0f, 0.04f}, {"atomic", 1.0f, 1.0f, 0.2f}};
    const Case haze[] = {{"haze", 0.01f, 1.0f, 0.01f}, {"haze", 0.04f, 2.0f, 0.02f}, {"haze", 1.0f, 1.0f, 0.15f}};
    const Case volvox[] = {{"volvox", 0.01f, 1.0f, 0.01f}, {"volvox", 0.04f, 2.0f, 0.02f}, {"volvox", 1.0f, 1.0f, 1.0f}};
    auto check = [](CPhysicsParticleSystem& s, const Case& c) {
        // One system runs through several rows, so each row measures the change in m_Time and not
        // its value.
        const float before = s.m_Time;
        s.Update(c.dt, c.speed);
        EXPECT_NEAR(s.m_Time - before, c.advance, 2e-6f) << c.name << " dt " << c.dt << " speed " << c.speed;
        s.Update(0.0f, 1.0f);
        // A speed of 0 would make the own step 0.01 / 0, which is infinite. The NaN after it fails
        // every ordered comparison, so a plain test for dt <= 0 would let it through.
        s.Update(0.01f, 0.0f);
        s.Update(std::nanf(""), 1.0f);
        EXPECT_NEAR(s.m_Time - before, c.advance, 2e-6f) << c.name << ": no step, no change";
        EXPECT_TRUE(AllFinite(s)) << c.name;
    };
    Creature c(80.0f);
    CAtomicParticleSystem a(c.m_Random, &c.m_Blob, 30);
    CVolvoxParticleSystem v(c.m_Random, &c.m_Blob, 20);
    auto n = Haze(c);
    for (const Case& k : atomic)
        check(a, k);
    for (const Case& k : haze)
        check(*n, k);
    for (const Case& k : volvox)
        check(v, k);
}

TEST(Clouds, VolvoxCellsTumbleOnTheirSphere)
{
    Creature c(80.0f);
    CVolvoxParticleSystem cells(c.m_Random, &c.m_Blob, 20);
    c.Circle(cells, 20.0f);
    ASSERT_TRUE(AllFinite(cells));
    // The sphere has half the blob's radius, 80 / 2. Particle positions are relative to m_Origin,
    // so their length is compared with 40 although the blob is near (1000, 500).
    EXPECT_EQ(cells.m_CloudRadius, 40.0f);
    EXPECT_EQ(cells.m_Origin.x, c.m_Blob.m_X);
    for (const PhysicsParticle& p : cells.m_Particles) {
        EXPECT_NEAR(Length(p.m_Position), 40.0f, 2.0f);
        EXPECT_GE(p.m_Color[3], 0.0f);
        EXPECT_LE(p.m_Color[3], 0.7f);
        EXPECT_NEAR(p.m_Aspect, 1.0f, 0.3f);
    }
    cells.SetFinishing(true);
    cells.Update(1.0f / 64.0f, 1.0f);
    EXPECT_FALSE(cells.m_DrawHeads) << "the cells vanish with their ovarium";
}

TEST(Clouds, AtomicSparksOrbitAndLeaveTrails)
{
    Creature c(60.0f);
    CAtomicParticleSystem sparks(c.m_Random, &c.m_Blob, 30);
    sparks.WarmUp();
    c.Circle(sparks, 10.0f);
    ASSERT_TRUE(AllFinite(sparks));
    // About 25.6 units. Particle positions are in multiples of this radius, unlike those of the
    // volvox cells, which are in world units.
    EXPECT_FLOAT_EQ(sparks.m_CloudRadius, 0.7f * 0.61f * 60.0f);
    for (const PhysicsParticle& p : sparks.m_Particles) {
        EXPECT_GT(Length(p.m_Position), 0.2f);
        EXPECT_LT(Length(p.m_Position), 2.0f) << "in cloud radii";
        EXPECT_EQ(p.m_Trail.m_PointCount, 41) << "a full trail";
        EXPECT_GE(p.m_Life, 0.0f);
        EXPECT_LE(p.m_Life, 1.0f);
    }
    sparks.SetFinishing(true);
    sparks.Update(1.0f / 64.0f, 1.0f);
    EXPECT_FALSE(sparks.m_DrawTrails);
}

TEST(Clouds, TheHazeClingsToItsBlobAndDriftsOnWhenItIsGone)
{
    Creature c(50.0f);
    auto haze = Haze(c);
    c.Circle(*haze, 15.0f);
    ASSERT_TRUE(AllFinite(*haze));
    const float R = haze->m_CloudRadius;
    EXPECT_FLOAT_EQ(R, 48.0f);
    int near = 0;
    for (const PhysicsParticle& p : haze->m_Particles) {
        // The comparison adds 1 for each particle within 1.2 * 48 = 57.6 of the centre. More than
        // 400 of the 500 must be there; the rest may be straying.
        near += Length(p.m_Position) < 1.2f * R;
        EXPECT_GE(p.m_Shade, 0.0f);
        EXPECT_LE(p.m_Shade, 1.0f);
        EXPECT_GE(p.m_Color[3], 0.0f);
        EXPECT_LE(p.m_Color[3], 0.7f);
    }
    EXPECT_GT(near, 400) << "most of the haze lies on the sphere";

    // Velocities are relative to the blob while it lives. Finishing adds the blob's own velocity,
    // so the haze drifts on at the speed it was seen to have. This copy is the value from before;
    // p below is a reference and follows the live particle.
    const Vector3 v0 = haze->m_Particles[7].m_Velocity;
    haze->SetFinishing(true);
    haze->SetFinishing(true); // told twice, it takes the blob's motion once
    haze->SetBlob(nullptr);
    const PhysicsParticle& p = haze->m_Particles[7];
    EXPECT_FLOAT_EQ(p.m_Velocity.x, v0.x + c.m_Blob.m_VX);
    const Vector3 x0 = p.m_Position;
    const Color4 color = p.m_Color;
    haze->Update(0.03f, 1.0f);
    // With no blob the particle moves in a straight line: one step of 0.03 s adds 0.03 times an
    // unchanged velocity.
    EXPECT_FLOAT_EQ(p.m_Position.x, x0.x + 0.03f * p.m_Velocity.x);
    EXPECT_FLOAT_EQ(p.m_Color[3], 0.95f * color[3]) << "fades by 0.95 every 0.03 s";
    EXPECT_FLOAT_EQ(haze->m_Origin.x, c.m_Blob.m_X) << "stays where the blob was";
}

TEST(Clouds, AParticleAtTheVeryCentreStaysThere)
{
    Creature c(50.0f);
    CVolvoxParticleSystem cells(c.m_Random, &c.m_Blob, 20);
    auto haze = Haze(c);
    // The casts give the braced list one element type, which the range-for needs to deduce it.
    for (CPhysicsParticleSystem* s : {static_cast<CPhysicsParticleSystem*>(&cells), static_cast<CPhysicsParticleSystem*>(haze.get())}) {
        PhysicsParticle& p = s->m_Particles[0];
        // A particle at the centre has no direction outwards, so normalising its position would
        // divide by zero and yield NaN.
        p.m_Position = {};
        p.m_Velocity = {};
        p.m_Life = 0.5f;
        s->Update(1.0f / 64.0f, 1.0f);
        EXPECT_EQ(LengthSquared(p.m_Position), 0.0f);
        EXPECT_TRUE(AllFinite(*s));
    }
}

TEST(Clouds, ABlobOfNoSizeLeavesItsCloudStanding)
{
    for (float radius : {0.0f, -1.0f}) {
        Creature c(50.0f);
        CAtomicParticleSystem sparks(c.m_Random, &c.m_Blob, 30);
        CVolvoxParticleSystem cells(c.m_Random, &c.m_Blob, 20);
        auto haze = Haze(c);
        // The clouds were made at radius 50 and lose their size afterwards, so the updates that
        // follow must cope with a radius of 0 or -1.
        c.m_Blob.m_Radius = radius;
        c.Circle(sparks, 1.0f);
        c.Circle(cells, 1.0f);
        c.Circle(*haze, 1.0f);
        EXPECT_TRUE(AllFinite(sparks)) << radius;
        EXPECT_TRUE(AllFinite(cells)) << radius;
        EXPECT_TRUE(AllFinite(*haze)) << radius;
        // Made for a blob that has no size yet.
        CNoiseParticleSystem late(c.m_Random, &c.m_Blob, 50, Color4{1, 1, 1, 1}, 0.9f, 0.0f);
        late.WarmUp();
        EXPECT_TRUE(AllFinite(late)) << radius;
    }
}

TEST(Clouds, TheHeadsFrameComesFromTheLookOrTheRenderersTable)
{
    Creature c(50.0f);
    CVolvoxParticleSystem cells(c.m_Random, &c.m_Blob, 20);
    const ParticleFrame frames[2] = {{nullptr, 1, 2}, {nullptr, 3, 4}};
    EXPECT_EQ(ChooseHeadFrame(cells, frames, 2, 40.0f), &frames[0]) << "a bigger ovarium";
    // The blob's radius is 50: against a player of 40 it is the bigger and takes entry 0, against
    // 60 it takes entry 1. With a table of one entry the choice falls back to entry 0.
    EXPECT_EQ(ChooseHeadFrame(cells, frames, 2, 60.0f), &frames[1]) << "smaller than the player: small cells";
    EXPECT_EQ(ChooseHeadFrame(cells, frames, 1, 60.0f), &frames[0]);
    EXPECT_EQ(ChooseHeadFrame(cells, nullptr, 0, 60.0f), nullptr) << "an empty table gives nothing to draw with";
    const ParticleFrame look{nullptr, 5, 6};
    cells.m_Look = &look;
    // The system's own look comes before the table, so it works even with no table at all.
    EXPECT_EQ(ChooseHeadFrame(cells, nullptr, 0, 60.0f), &look);
    // An index equal to the count is already past the end.
    EXPECT_EQ(FrameAt(frames, 2, 2), nullptr);
    EXPECT_EQ(FrameAt(frames, 2, -1), nullptr);
}

} // namespace
