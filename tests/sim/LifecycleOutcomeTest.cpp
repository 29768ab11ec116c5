// The outcome test at the end of the world step: hopeless levels, goal timers, the exit circle.

#include <cmath>
#include <gtest/gtest.h>

#include "SimTestSupport.h"

namespace {

using sim_test::WorldTest;

// A blob far enough from the others that nothing touches.
struct Body {
    // The tables fill these fields by position, so their order matters: {6, true} is antimatter of
    // mass 6 and {8, false, true} a repulsor of mass 8.
    float m_Mass;
    bool m_Antimatter = false;
    bool m_Repulsor = false;
};

// Each test builds a row of bodies too far apart to touch, so masses change only when the test
// sets them, and then reads the verdict that Step leaves in the world.
class OutcomeTest : public WorldTest {
protected:
    // The player of mass `player` at the origin, the bodies in a row to the right, 1000 apart
    // rim to rim.
    void Build(float player, std::initializer_list<Body> bodies)
    {
        CBlob& p = Add(0, 0, 1);
        p.SetMass(player, 2.0f);
        W().m_PlayerStartMass = player;
        // x is the left rim of the next body. It has to be read after SetMass, which replaces the
        // placeholder radius of 1 that Add was given.
        float x = p.m_Radius + 1000.0f;
        for (const Body& body : bodies) {
            const float r = RadiusForMass(body.m_Mass, 2.0f);
            CBlob& b = Add(x + r, 0, 1);
            b.SetMass(body.m_Mass, 2.0f);
            b.m_IsAntimatter = body.m_Antimatter;
            b.m_IsRepulsor = body.m_Repulsor;
            x += 2.0f * r + 1000.0f;
        }
        W().m_GravityConstant = 0.0f; // repulsors stay where they are
    }
};

TEST_F(OutcomeTest, HopelessCases)
{
    // The sums decide most rows. With {5}, {6} the player can grow to 10 + 5 + 6 = 21, enough for
    // a rival of 20 but not of 100. Antimatter of 30 can bring a rival of 40 down to 10, below the
    // 15 within reach; as ordinary matter the same 30 is itself out of reach. A player of 19 that
    // started at 100 is under the limit of 20.
    const struct {
        const char* m_What;
        int32_t m_Goal;
        float m_Player, m_StartMass;
        std::initializer_list<Body> m_Bodies;
        bool m_Hopeless;
    } cases[] = {
        {"the player is the biggest", kGoalBiggest, 100, 100, {{50}, {99}}, false},
        {"an exit level is never hopeless", kGoalExit, 10, 10, {{5}, {1000}}, false},
        {"no lighter matter left to eat", kGoalBiggest, 10, 10, {{10}, {100}}, true},
        {"antimatter makes the smallest unreachable", kGoalBiggest, 10, 10, {{16}, {6, true}, {100}}, true},
        {"shrunk below a fifth of the start", kGoalBiggest, 19, 100, {{5}, {1000}}, true},
        {"the next bigger mass is out of reach of any count", kGoalBiggest, 10, 10, {{5}, {2e10f}}, false},
        {"attractors do not count for this goal", kGoalBiggestNoGravity, 10, 10, {{5}, {1000}}, false},
        {"everything smaller is not enough", kGoalBiggest, 10, 10, {{5}, {6}, {100}}, true},
        {"everything smaller is enough", kGoalBiggest, 10, 10, {{5}, {6}, {20}}, false},
        {"antimatter lowers the bar", kGoalBiggest, 10, 10, {{5}, {30, true}, {40}}, false},
        {"the same without antimatter", kGoalBiggest, 10, 10, {{5}, {30}, {40}}, true},
        {"special goal: the biggest special is bigger", kGoalSpecials, 10, 10, {{5}, {100}, {200, false, true}}, true},
        {"special goal: every special is smaller", kGoalSpecials, 10, 10, {{5}, {100}, {8, false, true}}, false},
    };
    for (const auto& c : cases) {
        // A new world for each row keeps blobs and timers of the row before from leaking into this
        // one.
        m_World = std::make_unique<CDavodavuva>();
        W().m_Zone = 1;
        W().m_GoalFlags = c.m_Goal;
        Build(c.m_Player, c.m_Bodies);
        // Build has just set the start mass to the player's present mass, so a row about shrinking
        // must overwrite it afterwards.
        W().m_PlayerStartMass = c.m_StartMass;
        W().Step(0.25f, true);
        W().Step(0.25f, true);
        EXPECT_EQ(W().m_Hopeless, c.m_Hopeless) << c.m_What;
        // Two steps of 0.25 s add up to 0.5 s of hopelessness; a level that still has hope keeps
        // the timer at zero.
        EXPECT_FLOAT_EQ(W().m_HopelessTime, c.m_Hopeless ? 0.5f : 0.0f) << c.m_What;
    }
}

TEST_F(OutcomeTest, HopelessTimeRestartsWhenHopeReturns)
{
    W().m_GoalFlags = kGoalBiggest;
    Build(10, {{5}, {6}, {100}});
    W().Step(0.25f, true);
    EXPECT_FLOAT_EQ(W().m_HopelessTime, 0.25f);
    // Blob 3 is the third body, since the player has index 0. Lowering it from 100 to 15 puts it
    // below the 21 the player can reach, and the time gathered so far is dropped, not paused.
    W().Blob(3).SetMass(15, 2.0f);
    W().Step(0.25f, true);
    EXPECT_FALSE(W().m_Hopeless);
    EXPECT_EQ(W().m_HopelessTime, 0.0f);
}

TEST_F(OutcomeTest, AGoalMustHoldForMoreThanThreeHundredths)
{
    W().m_GoalFlags = kGoalBiggest;
    Build(100, {{50}});
    // Met for 0.02 s, then lost: no win, and the timer starts over.
    W().Step(0.01f, true);
    W().Step(0.01f, true);
    EXPECT_FALSE(W().m_Won);
    EXPECT_NEAR(W().m_WinTimer, 0.02f, 1e-6f);
    // A rival of 150 outweighs the player's 100, so the goal is lost for one step, which is enough
    // to clear the timer.
    W().Blob(1).SetMass(150, 2.0f);
    W().Step(0.01f, true);
    EXPECT_EQ(W().m_WinTimer, 0.0f);
    W().Blob(1).SetMass(50, 2.0f);
    // 1/128 s is exact in binary, so the sums carry no rounding: three steps make 0.0234 s, still
    // under the limit, and the fourth makes 0.03125 s, just over it.
    for (int k = 1; k <= 3; ++k) {
        W().Step(1.0f / 128, true);
        EXPECT_FALSE(W().m_Won) << "after " << k << " / 128 s";
    }
    W().Step(1.0f / 128, true);
    EXPECT_TRUE(W().m_Won);
    EXPECT_TRUE(W().m_Finished);
    EXPECT_FALSE(W().m_WonByMajority);
}

TEST_F(OutcomeTest, Goals)
{
    // Goal flags can be combined, and meeting the majority is then enough: 100 of 120 wins with a
    // special still left, and only that kind of win sets the majority flag. With the majority as
    // the sole goal the flag stays false. Exactly half, 100 of 200, does not count. A player of
    // mass 1 beside a 50 shows that the specials and targets goals ignore size.
    const struct {
        const char* m_What;
        int32_t m_Goal;
        float m_Player;
        std::initializer_list<Body> m_Bodies;
        bool m_Target; // make the first body a target
        bool m_Won, m_ByMajority;
    } cases[] = {
        {"biggest", kGoalBiggest, 100, {{50}}, false, true, false},
        {"not the biggest", kGoalBiggest, 40, {{50}}, false, false, false},
        {"majority alone", kGoalMajority, 100, {{20}, {20}}, false, true, false},
        {"exactly half is not more", kGoalMajority, 100, {{50}, {50}}, false, false, false},
        {"majority while a special is left", kGoalMajority | kGoalSpecials, 100, {{20, false, true}}, false, true, true},
        {"every special absorbed", kGoalSpecials, 1, {{50}}, false, true, false},
        {"a repulsor is left", kGoalSpecials, 100, {{50, false, true}}, false, false, false},
        {"a target is left", kGoalTargets, 100, {{50}}, true, false, false},
        {"no target left", kGoalTargets, 1, {{50}}, false, true, false},
        {"the last blob", kGoalLastBlob, 1, {}, false, true, false},
        {"not yet the last blob", kGoalLastBlob, 100, {{1}}, false, false, false},
    };
    for (const auto& c : cases) {
        m_World = std::make_unique<CDavodavuva>();
        W().m_Zone = 1;
        W().m_GoalFlags = c.m_Goal;
        Build(c.m_Player, c.m_Bodies);
        if (c.m_Target)
            W().Blob(1).m_IsTarget = true;
        // Three steps of 1/64 s last 0.047 s, longer than a goal has to hold.
        for (int k = 0; k < 3; ++k)
            W().Step(1.0f / 64, true);
        EXPECT_EQ(W().m_Won, c.m_Won) << c.m_What;
        EXPECT_EQ(W().m_WonByMajority, c.m_ByMajority) << c.m_What;
    }
}

TEST_F(OutcomeTest, ADeadPlayerDoesNotWin)
{
    // With no specials in the level this goal is met from the start, and 0.5 s would be ample to
    // win, so only the player's death holds the timer at zero.
    W().m_GoalFlags = kGoalSpecials;
    Build(10, {});
    W().m_PlayerDead = true;
    for (int k = 0; k < 5; ++k)
        W().Step(0.1f, true);
    EXPECT_FALSE(W().m_Won);
    EXPECT_EQ(W().m_WinTimer, 0.0f);
}

TEST_F(OutcomeTest, ExitCircleCountdown)
{
    UseRecordingParticles();
    W().m_GoalFlags = kGoalExit;
    Build(MassForRadius(10, 2), {});
    W().m_ExitCircle = Circle(0, 0, 100);

    W().Step(0.5f, true);
    EXPECT_EQ(CountEvents(kEventExitEntered), 1);
    EXPECT_EQ(W().m_WinTimer, 0.5f);
    // The timer and the two marks are read after a single step: 0.5 s of the 3 s is a sixth, and a
    // sixth of 180 degrees is 30, which on a radius of 100 gives x = 50 and y = -86.6.
    ASSERT_EQ(m_Sparks.m_Marks.size(), 2u);
    // A sixth of the countdown: the marks are 30 degrees either side of the top.
    EXPECT_NEAR(m_Sparks.m_Marks[0].first, 50.0f, 1e-3f);
    EXPECT_NEAR(m_Sparks.m_Marks[0].second, -86.6025f, 1e-3f);
    EXPECT_NEAR(m_Sparks.m_Marks[1].first, -50.0f, 1e-3f);
    EXPECT_NEAR(m_Sparks.m_Marks[1].second, -86.6025f, 1e-3f);

    // Out with a part of the disc: the countdown starts over, and entering again is heard again.
    W().Blob(0).m_X = 95;
    // At x = 95 the disc reaches to 105, past the circle's radius of 100. The player has to be
    // inside completely, so this one step clears the countdown.
    W().Step(0.5f, true);
    EXPECT_EQ(W().m_WinTimer, 0.0f);
    W().Blob(0).m_X = 0;
    // Six steps of 0.5 s give exactly 3.0 without rounding, which makes the strict comparison
    // testable; the seventh step wins.
    for (int k = 0; k < 6; ++k)
        W().Step(0.5f, true);
    EXPECT_EQ(CountEvents(kEventExitEntered), 2);
    EXPECT_EQ(W().m_WinTimer, 3.0f);
    EXPECT_FALSE(W().m_Won) << "three seconds are not more than three";
    W().Step(0.5f, true);
    EXPECT_TRUE(W().m_Won);
    ASSERT_EQ(CountEvents(kEventExitDone), 1);
    EXPECT_EQ(m_Events.back().m_A, 0.15f);
    EXPECT_EQ(m_Events.back().m_B, 3.5f);
    // Staying inside and winning add no further entry sound: the two counted are the first entry
    // and the return.
    EXPECT_EQ(CountEvents(kEventExitEntered), 2);
}

} // namespace
