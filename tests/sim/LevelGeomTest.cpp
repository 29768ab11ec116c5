/*
 * Checks the level boundaries at two depths: first one segment or circle against a hand-placed
 * blob, then walls inside a whole world that Step advances. The direct tests call Collide, which
 * fills a GeomContact and, unless the wall absorbs, also pushes the blob out and reverses its
 * speed along the normal. The world tests look at what Step makes of such contacts: a bounce with
 * a sound, a smaller blob, a removed one or a dead player. BuildArenaWalls reads its shape and
 * bounds from globals, so these are set before it runs, and ClearGeometry comes before the next
 * shape.
 */
#include "sim/LevelGeom.h"

#include <cmath>
#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "sim/BlobBrain.h"

namespace {

using sim_test::WorldTest;

void MakeBlob(CBlob& b, float x, float y, float r, float vx, float vy)
{
    b.SetRadius(r, 2.0f);
    b.m_X = x;
    b.m_Y = y;
    b.m_VX = vx;
    b.m_VY = vy;
}

// The left wall of a rectangle from (-100, 100) up to (-100, -100): its normal is +x.
LineSegment LeftWall(bool absorbs = false)
{
    // The order of the end points decides which side is inside: the direction (0, -1) gives the
    // normal (1, 0), so drawing the same wall downwards would make it face away from the play
    // area.
    return LineSegment(-100, 100, -100, -100, absorbs);
}

TEST(LineSegment, DirectionLengthAndNormal)
{
    LineSegment wall = LeftWall();
    EXPECT_EQ(wall.GetKind(), 1);
    EXPECT_FLOAT_EQ(wall.m_SegmentLength, 200.0f);
    float nx, ny;
    wall.GetNormal(nx, ny);
    EXPECT_FLOAT_EQ(nx, 1.0f);
    EXPECT_FLOAT_EQ(ny, 0.0f);
}

TEST(LineSegment, ContactCases)
{
    // With the wall at x = -100 and a radius of 10, contact begins once the centre passes -90, so
    // the penetration is -90 - x. At x = -105 that is 15, and a push of 1.01 times as much, 15.15,
    // ends at -89.85.
    struct Case {
        const char* name;
        float x, vx;
        bool contact;
        float penetration, afterX, afterVX, impact;
    } cases[] = {
        {"exactly touching is no contact", -90.0f, -5.0f, false, 0, -90.0f, -5.0f, 0},
        {"slightly inside: pushed to r + 0.01 penetration", -90.5f, -5.0f, true, 0.5f, -90.5f + 0.505f, 5.0f, 5.0f},
        {"moving away while overlapping is turned back", -92.0f, 3.0f, true, 2.0f, -92.0f + 2.02f, -3.0f, 3.0f},
        {"deep inside the wall", -105.0f, -1.0f, true, 15.0f, -105.0f + 15.15f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Collide moves the blob, so each case needs a new one.
        LineSegment wall = LeftWall();
        CBlob b;
        MakeBlob(b, c.x, 0, 10, c.vx, 0);
        GeomContact contact;
        EXPECT_EQ(wall.Collide(b, contact), c.contact) << c.name;
        EXPECT_NEAR(b.m_X, c.afterX, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(b.m_VX, c.afterVX) << c.name;
        if (!c.contact)
            continue;
        EXPECT_NEAR(contact.m_Penetration, c.penetration, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(contact.m_NormalX, 1.0f);
        EXPECT_FLOAT_EQ(contact.m_ImpactSpeed, c.impact) << c.name;
        GeomContact again;
        // The extra hundredth of the penetration leaves a small gap, 0.005 in the second case.
        // Without it rounding could keep the blob in contact, and because a departing blob is
        // turned back too, a second call would send it into the wall again.
        EXPECT_FALSE(wall.Collide(b, again)) << c.name << ": out of contact after the push";
    }
}

TEST(LineSegment, AbsorbingWallOnlyReports)
{
    // The centre is 5 from the wall and the radius is 10, so the penetration is 5. Position and
    // speed are compared exactly because an absorbing wall must leave both to its caller.
    LineSegment wall = LeftWall(true);
    CBlob b;
        MakeBlob(b, -95, 0, 10, -5, 3);
    GeomContact contact;
    EXPECT_TRUE(wall.Collide(b, contact));
    EXPECT_FLOAT_EQ(contact.m_Penetration, 5.0f);
    EXPECT_EQ(b.m_X, -95.0f);
    EXPECT_EQ(b.m_VX, -5.0f);
}

TEST(Circle, ContainsThePlayArea)
{
    Circle arena(0, 0, 100);
    EXPECT_EQ(arena.GetKind(), 2);
    CBlob inside;
        MakeBlob(inside, 50, 0, 10, 5, 0);
    GeomContact contact;
    EXPECT_FALSE(arena.Collide(inside, contact));

    CBlob crossing;
        // The rim lies at distance 100, so the penetration is 95 + 10 - 100 = 5 and the push
        // inwards is 5.05. Only the radial speed of 20 is reversed and reported as impact; the
        // sideways speed of 1 stays.
        MakeBlob(crossing, 0, 95, 10, 1, 20);
    ASSERT_TRUE(arena.Collide(crossing, contact));
    EXPECT_FLOAT_EQ(contact.m_Penetration, 5.0f);
    EXPECT_FLOAT_EQ(contact.m_NormalY, -1.0f);
    EXPECT_NEAR(crossing.m_Y, 95.0f - 5.05f, 1e-4f);
    EXPECT_FLOAT_EQ(crossing.m_VY, -20.0f);
    EXPECT_FLOAT_EQ(crossing.m_VX, 1.0f);
    EXPECT_FLOAT_EQ(contact.m_ImpactSpeed, 20.0f);

    // A blob as large as the arena, at its centre, must not produce NaN.
    CBlob huge;
        // At the exact centre the offset has length zero and gives no direction for a normal. The
        // penetration is 0 + 100 - 100 = 0, which is still expected to count as contact here,
        // unlike a blob that just touches a segment.
        MakeBlob(huge, 0, 0, 100, 0, 0);
    EXPECT_TRUE(arena.Collide(huge, contact));
    EXPECT_TRUE(std::isfinite(huge.m_X) && std::isfinite(huge.m_Y));
}

TEST(Circle, BlobOutsideAnAbsorbingCircleIsDeeperThanItsRadius)
{
    Circle arena(0, 0, 100, true);
    CBlob outside;
        MakeBlob(outside, 0, -130, 10, 0, 0);
    GeomContact contact;
    ASSERT_TRUE(arena.Collide(outside, contact));
    // The penetration is 130 + 10 - 100 = 40. A value of at least the radius means that the centre
    // is on or beyond the rim, which tells a blob that is outside from one that merely crosses.
    EXPECT_GE(contact.m_Penetration, outside.m_Radius);
    EXPECT_EQ(outside.m_Y, -130.0f);
}

class ArenaWallsTest : public WorldTest {};

TEST_F(ArenaWallsTest, ShapesBuildTheirWalls)
{
    g_ArenaShape = kArenaRectangle;
    g_ArenaLeft = -300, g_ArenaRight = 300, g_ArenaTop = -200, g_ArenaBottom = 200;
    W().BuildArenaWalls(false);
    ASSERT_EQ(W().m_GeometryCount, 4);
    // Every wall keeps a blob at the centre on its inner side and pushes one outside back.
    for (int g = 0; g < 4; ++g) {
        CBlob centre;
        MakeBlob(centre, 0, 0, 10, 0, 0);
        GeomContact contact;
        EXPECT_FALSE(W().Geometry(g)->Collide(centre, contact)) << g;
        EXPECT_FALSE(W().Geometry(g)->m_Absorbs);
    }
    // The centre is beyond both the right and the bottom wall, by 5 each. Each of these walls
    // corrects its own axis only, with a penetration of 15 and a push of 15.15, which gives 289.85
    // and 189.85 whichever comes first.
    CBlob corner;
        MakeBlob(corner, 305, 205, 10, 1, 1);
    for (int g = 0; g < 4; ++g) {
        GeomContact contact;
        W().Geometry(g)->Collide(corner, contact);
    }
    EXPECT_LT(corner.m_X, 290.0f);
    EXPECT_LT(corner.m_Y, 190.0f);
    EXPECT_LT(corner.m_VX, 0.0f);
    EXPECT_LT(corner.m_VY, 0.0f);

    W().ClearGeometry();
    g_ArenaShape = kArenaCircle;
    // Left and top still hold -300 and -200 from the rectangle, so a radius of 400 shows that the
    // circle takes the smaller of right and bottom and ignores the other two.
    g_ArenaRight = 500, g_ArenaBottom = 400;
    W().BuildArenaWalls(true);
    ASSERT_EQ(W().m_GeometryCount, 1);
    EXPECT_EQ(W().Geometry(0)->GetKind(), 2);
    EXPECT_FLOAT_EQ(static_cast<Circle*>(W().Geometry(0))->m_R, 400.0f);
    EXPECT_TRUE(W().Geometry(0)->m_Absorbs);

    W().ClearGeometry();
    g_ArenaRight = 300, g_ArenaBottom = 400;
    W().BuildArenaWalls(false);
    // Building a circle also writes the bounds back: bottom drops from 400 to the radius of 300,
    // so code that reads the globals afterwards sees the arena that was really built.
    EXPECT_FLOAT_EQ(g_ArenaBottom, 300.0f) << "the circle fits the narrower bound";

    W().ClearGeometry();
    g_ArenaShape = kArenaOpen;
    W().BuildArenaWalls(false);
    EXPECT_EQ(W().m_GeometryCount, 0);

    tarvo_test::CScopedLogCapture log;
    g_ArenaShape = 7;
    W().BuildArenaWalls(false);
    EXPECT_EQ(W().m_GeometryCount, 0);
    EXPECT_TRUE(log.Contains(L"unknown level geometry!"));
}

TEST_F(ArenaWallsTest, SolidWallBouncesAndSounds)
{
    W().AddGeometry(std::make_unique<LineSegment>(-100, 100, -100, -100));
    CBlob& player = Add(0, 0, 10);
    (void)player;
    // Starts 1 deep in the wall and moving further in, so the step is sure to find a contact.
    CBlob& blob = Add(-91, 0, 10, -60, 0);
    blob.m_HasBrain = true;
    blob.m_Brain = new CBlobBrain(1);
    W().Step(1.0f / 60.0f, true);
    EXPECT_GT(W().Blob(1).m_VX, 0.0f);
    EXPECT_GT(W().Blob(1).m_X, -90.0f);
    EXPECT_FLOAT_EQ(W().Blob(1).m_Brain->m_NextThinkTime, g_SimClock + 0.1f);
    ASSERT_EQ(CountEvents(kEventWallHit), 1);
    EXPECT_GT(W().Blob(1).m_ImpactDamping, 0.0f) << "a heard hit damps the next one";

    // The same hit in the menu world is silent.
    m_Events.clear();
    W().m_Zone = 0;
    // The first step pushed the blob out and turned it round, so both values must be set again to
    // repeat the hit.
    W().Blob(1).m_X = -91.0f;
    W().Blob(1).m_VX = -60.0f;
    W().Step(1.0f / 60.0f, true);
    EXPECT_EQ(CountEvents(kEventWallHit), 0);
    EXPECT_GT(W().Blob(1).m_VX, 0.0f);
}

TEST_F(ArenaWallsTest, AbsorbingWallCutsAndDissolves)
{
    UseRecordingParticles();
    W().AddGeometry(std::make_unique<Circle>(0.0f, 0.0f, 100.0f, true));
    Add(0, 0, 10);                       // the player, safely inside
    Add(95, 0, 10);                      // crosses by 5: cut
    Add(0, 150, 10);                     // outside: dissolved
    Add(-50, 0, 5);                      // inside
    Add(-150, 0, 10);                    // outside, the last blob: moved into slot 2 and examined too
    W().Step(1.0f / 60.0f, true);

    // Slot 2 dissolves and takes blob 4 from the end; that one dissolves as well and slot 2 takes
    // blob 3, the one of radius 5. Moving on after the first removal would have left blob 4 alive.
    EXPECT_EQ(W().m_BlobCount, 3) << "both dissolving blobs go in one pass";
    EXPECT_EQ(sim_test::CheckWorld(W()), "");
    EXPECT_FLOAT_EQ(W().Blob(1).m_Radius, 7.5f) << "0.5 r + 0.5 (r - penetration)";
    EXPECT_FLOAT_EQ(W().Blob(2).m_Radius, 5.0f);
    ASSERT_EQ(m_Sparks.m_Chords.size(), 3u);
    const SparkChord& cut = m_Sparks.m_Chords[0];
    EXPECT_NEAR(cut.m_CX, 100.0f, 1e-4f);
    // The chord is where the wall crosses the disc at its old radius: 5 from the centre, so half
    // its length is the root of 100 - 25.
    EXPECT_NEAR(cut.m_HalfLength, std::sqrt(75.0f), 1e-4f);
    EXPECT_NEAR(cut.m_Spacing, 25.2f, 1e-4f);
    const SparkChord& dissolved = m_Sparks.m_Chords[1];
    EXPECT_EQ(dissolved.m_HalfLength, 0.0f);
    EXPECT_EQ(dissolved.m_Spacing, 10.0f);
}

TEST_F(ArenaWallsTest, AbsorbingWallActsOnlyInALevelWithSparks)
{
    W().AddGeometry(std::make_unique<Circle>(0.0f, 0.0f, 100.0f, true));
    Add(0, 0, 10);
    Add(0, 150, 10);
    // UseRecordingParticles was not called, so the blob outside keeps both its place in the array
    // and its full radius.
    W().Step(1.0f / 60.0f, true);
    EXPECT_EQ(W().m_BlobCount, 2);
    EXPECT_EQ(W().Blob(1).m_Radius, 10.0f);
}

TEST_F(ArenaWallsTest, PlayerDissolvedByAWallDies)
{
    UseRecordingParticles();
    W().AddGeometry(std::make_unique<Circle>(0.0f, 0.0f, 100.0f, true));
    Add(0, 150, 10);
    Add(0, 0, 5);
    W().Step(1.0f / 60.0f, true);
    EXPECT_TRUE(W().m_PlayerDead);
    EXPECT_TRUE(W().m_Finished);
    // Slot 0 belongs to the player, and removal fills a slot with the last blob, so a dissolved
    // player is frozen with a tiny mass instead of being removed.
    EXPECT_TRUE(W().Blob(0).m_IsFrozen);
    EXPECT_FLOAT_EQ(W().Blob(0).m_Mass, 0.001f);
    EXPECT_EQ(W().m_BlobCount, 2) << "the player stays in the array";
    ASSERT_EQ(m_Stats.m_Deaths.size(), 1u);
    EXPECT_EQ(m_Stats.m_Deaths[0], EDeathCause::Wall);
    EXPECT_EQ(CountEvents(kEventPlayerDied), 1);
    EXPECT_EQ(m_Stats.m_Saves, 1);
}

TEST_F(ArenaWallsTest, PlayerCutByAWallShrinks)
{
    UseRecordingParticles();
    W().AddGeometry(std::make_unique<Circle>(0.0f, 0.0f, 100.0f, true));
    Add(95, 0, 10);
    W().Step(1.0f / 60.0f, true);
    EXPECT_FLOAT_EQ(W().Blob(0).m_Radius, 7.5f);
    // The loss is measured against the new radius: 2.5 / 7.5 is a third, and 0.99 of that is left
    // when the step ends.
    EXPECT_NEAR(W().m_PlayerShrinkSmoothed, (2.5f / 7.5f) * 0.99f, 1e-6f);
}

TEST_F(ArenaWallsTest, FrozenBlobsIgnoreWallsAndStandStill)
{
    W().AddGeometry(std::make_unique<LineSegment>(-100, 100, -100, -100));
    Add(0, 0, 10);
    CBlob& frozen = Add(-95, 0, 10, -30, 5);
    frozen.m_IsFrozen = true;
    W().Step(1.0f / 60.0f, true);
    // The blob overlaps the wall by 5 and is still not pushed; its speed is set to zero, not
    // reversed.
    EXPECT_EQ(W().Blob(1).m_X, -95.0f);
    EXPECT_EQ(W().Blob(1).m_VX, 0.0f);
    EXPECT_EQ(W().Blob(1).m_VY, 0.0f);
}

} // namespace
