// Small dishes played out by the whole world step: a creature catches a lone smaller blob that a
// brainless blob of its size would never meet, and gets out of the way of a bigger one that
// would swallow a brainless blob.

#include <cmath>
#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "sim/BlobBrain.h"

namespace {

using sim_test::CheckWorld;
using sim_test::WorldTest;

constexpr float kFrame = 1.0f / 80.0f;

class BrainScenarioTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        g_ArenaShape = kArenaRectangle;
        g_ArenaLeft = g_ArenaTop = -5000.0f;
        g_ArenaRight = g_ArenaBottom = 5000.0f;
        g_ArenaArea = 1e8f;
        W().BuildArenaWalls(false);
    }

    // The player: far off in a corner; its radius decides whether a biophobe feels small.
    void AddPlayer(float radius) { Add(-4700.0f, -4700.0f, radius); }

    CBlob& AddMass(float x, float y, float mass, float vx = 0, float vy = 0)
    {
        CBlob& b = Add(x, y, 1.0f, vx, vy);
        b.SetMass(mass, 2.0f);
        return b;
    }

    void AddCreature(int type, float x, float y, float mass, bool thinking)
    {
        CBlob& b = AddMass(x, y, mass);
        if (thinking) {
            b.m_HasBrain = true;
            b.m_Brain = new CBlobBrain(type);
        }
        m_CreatureMass = mass;
    }

    // The creature (by its brain, or the brainless stand-in by its start mass) or null.
    const CBlob* Creature() const
    {
        for (int i = 1; i < m_World->m_BlobCount; ++i) {
            const CBlob& b = m_World->Blob(i);
            if (b.m_HasBrain || b.m_IsTarget)
                continue;
            if (b.m_Mass > 0.5f * m_CreatureMass)
                return &b;
        }
        return nullptr;
    }

    bool TargetLeft() const
    {
        for (int i = 0; i < m_World->m_BlobCount; ++i) {
            if (m_World->Blob(i).m_IsTarget)
                return true;
        }
        return false;
    }

    const CBlob* Thinker() const
    {
        for (int i = 0; i < m_World->m_BlobCount; ++i) {
            if (m_World->Blob(i).m_HasBrain)
                return &m_World->Blob(i);
        }
        return nullptr;
    }

    void Run(float seconds)
    {
        for (float t = 0; t < seconds; t += kFrame) {
            W().Step(kFrame, false);
            m_Clock.Advance(12);
            ASSERT_EQ(CheckWorld(W()), "");
        }
    }

    float m_CreatureMass = 0;
};

struct TypeCase {
    int type;
    float playerRadius;
};
// A biophobe hunts only beside a big player; the others always do.
const TypeCase kHunters[] = {
    {kBrainBiophobe, 200.0f}, {kBrainOvarium, 5.0f}, {kBrainNemocyte, 5.0f}, {kBrainFerax, 5.0f}};

TEST_F(BrainScenarioTest, ACreatureInterceptsALoneSmallerBlob)
{
    for (const TypeCase& c : kHunters) {
        for (bool thinking : {false, true}) {
            W().ClearBlobs();
            g_SimClock = 0.0f;
            AddPlayer(c.playerRadius);
            AddCreature(c.type, 0, 0, 10000, thinking);
            // The prey drifts across, well clear of the creature's resting place.
            CBlob& prey = AddMass(500, -200, 2500, 0, 25);
            prey.m_IsTarget = true; // only to tell it apart
            Run(40.0f);
            if (HasFatalFailure())
                return;
            if (!thinking) {
                EXPECT_TRUE(TargetLeft()) << "a brainless blob never meets it, type " << c.type;
                continue;
            }
            EXPECT_FALSE(TargetLeft()) << "type " << c.type << " did not catch its prey";
            const CBlob* creature = Thinker();
            ASSERT_NE(creature, nullptr) << "type " << c.type;
            // It spent some mass on the chase and got the prey's back.
            EXPECT_GT(creature->m_Mass, 10000.0f + 0.5f * 2500.0f) << "type " << c.type;
        }
    }
}

TEST_F(BrainScenarioTest, ACreatureEscapesABiggerApproachingBlob)
{
    for (const TypeCase& c : kHunters) {
        for (bool thinking : {false, true}) {
            W().ClearBlobs();
            g_SimClock = 0.0f;
            AddPlayer(c.playerRadius);
            AddCreature(c.type, 0, 0, 10000, thinking);
            // Four times heavier, coming straight at it: contact in about three seconds.
            const int hunter = AddMass(-400, 0, 40000, 80, 0).m_Id;
            W().Blob(hunter).m_IsTarget = true; // only to tell it apart
            Run(8.0f);
            if (HasFatalFailure())
                return;
            const CBlob* creature = thinking ? Thinker() : Creature();
            if (!thinking) {
                EXPECT_EQ(creature, nullptr) << "a brainless blob is swallowed, type " << c.type;
                continue;
            }
            ASSERT_NE(creature, nullptr) << "type " << c.type << " was eaten";
            EXPECT_GT(creature->m_Mass, 0.7f * 10000.0f) << "type " << c.type;
            EXPECT_LT(creature->m_Mass, 10000.0f) << "type " << c.type << " never fired";
        }
    }
}

} // namespace
