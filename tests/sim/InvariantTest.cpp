// Long randomized runs of the whole step: every blob kind, walls, splitting, spawning and
// ejection, with the world's invariants checked after every step.

#include <cmath>
#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "sim/BlobBrain.h"

namespace {

using sim_test::CheckWorld;
using sim_test::DumpBlobs;
using sim_test::SignedMass;

enum class EBlock {
    Stream, // the spawner feeds blobs in from the left, an absorbing right wall takes them out
    Closed, // solid rectangle, nothing enters or leaves: matter minus antimatter is conserved
    Circle, // an absorbing circle cuts and dissolves what reaches it
    Drift,  // no walls and no forces: momentum is conserved as well
};

class CRandomRun {
public:
    CRandomRun(uint32_t seed, bool forces) : m_Seed(seed)
    {
        ResetSimGlobals();
        m_World = std::make_unique<CDavodavuva>();
        CDavodavuva& w = *m_World;
        w.SetClock(&m_Clock);
        w.m_Zone = 5;
        SeedRandom(seed);
        g_ArenaShape = kArenaRectangle;
        g_ArenaLeft = -800, g_ArenaRight = 800, g_ArenaTop = -600, g_ArenaBottom = 600;
        w.m_SpawnSize = 30;
        w.m_GravityConstant = 20;

        CBlob& player = *w.AddBlob();
        player.SetRadius(20, 2);
        player.m_SeedCount = 40;
        for (int i = 1; i < kMaxBlobs; ++i) {
            CBlob& b = *w.AddBlob();
            float kind = Random01();
            if (!forces && kind < 0.035f)
                kind += 0.035f;
            b.m_IsAttractor = kind < 0.015f;
            b.m_IsRepulsor = kind >= 0.015f && kind < 0.025f;
            b.m_IsCarrier = kind >= 0.025f && kind < 0.035f;
            b.m_IsAntimatter = kind >= 0.035f && kind < 0.09f;
            b.m_IsSeed = kind >= 0.09f && kind < 0.12f;
            b.m_IsTarget = kind >= 0.12f && kind < 0.15f;
            b.m_IsFrozen = kind >= 0.15f && kind < 0.16f;
            if (kind >= 0.16f && kind < 0.18f) {
                b.m_HasBrain = true;
                b.m_Brain = new CBlobBrain(1 + RandomInt(0, 3));
            }
            if (Random01() < 0.05f)
                b.m_SeedCount = RandomInt(1, 3);
            float r = b.IsGravityBody() ? RandomFloat(10, 20) : RandomPowerLaw(1.0f, 6.0f, -2.0f);
            b.SetRadius(r, w.ExponentFor(b));
            // Inside the circle arena too, so that the first absorbing block does not start
            // by dissolving everything outside it.
            float dist = RandomPowerLaw(1.0f, 560.0f, 1.0f), angle = RandomFloat(0.0f, 6.28318f);
            b.m_X = dist * std::cos(angle);
            b.m_Y = dist * std::sin(angle);
            b.m_VX = RandomFloat(-20, 20);
            b.m_VY = RandomFloat(-20, 20);
        }
        w.RebuildList();
        w.m_TrackedCount = 4;
        w.m_TrackedIds[1] = 3;
        w.m_TrackedIds[2] = 200;
        w.m_TrackedIds[3] = kMaxBlobs - 1;
    }

    CDavodavuva& W() { return *m_World; }

    void Configure(EBlock block)
    {
        CDavodavuva& w = W();
        w.ClearGeometry();
        w.m_SpawnerEnabled = false;
        w.m_CollisionParticles = nullptr;
        g_ArenaShape = kArenaRectangle;
        g_ArenaLeft = -800, g_ArenaRight = 800, g_ArenaTop = -600, g_ArenaBottom = 600;
        g_RecoilFactor = 5.0f;
        switch (block) {
        case EBlock::Stream:
            w.AddGeometry(std::make_unique<LineSegment>(800, -600, 800, 600, true));
            w.AddGeometry(std::make_unique<LineSegment>(800, 600, -800, 600));
            w.AddGeometry(std::make_unique<LineSegment>(-800, 600, -800, -600));
            w.AddGeometry(std::make_unique<LineSegment>(-800, -600, 800, -600));
            w.m_CollisionParticles = &GetSilentCollisionSparks();
            w.m_SpawnerEnabled = true;
            break;
        case EBlock::Closed:
            w.BuildArenaWalls(false);
            break;
        case EBlock::Circle:
            g_ArenaShape = kArenaCircle;
            w.BuildArenaWalls(true);
            w.m_CollisionParticles = &GetSilentCollisionSparks();
            break;
        case EBlock::Drift:
            g_ArenaShape = kArenaOpen;
            // Creatures shoot during the step; with plain recoil their shots conserve momentum.
            g_RecoilFactor = 1.0f;
            for (int i = 0; i < w.m_BlobCount; ++i) {
                CBlob& b = w.Blob(i);
                b.m_IsAttractor = b.m_IsRepulsor = b.m_IsCarrier = false;
                b.m_IsFrozen = b.m_IsAntimatter = b.m_HalfForceOnce = false;
            }
            break;
        }
    }

    // What the player and the creatures might do between two frames.
    void Act(EBlock block, int step)
    {
        CDavodavuva& w = W();
        if (step % 30 == 0 && !w.m_PlayerDead) {
            bool seed = RandomInt(0, 3) == 0;
            const double before = SignedMass(w) - MakesRoom(0);
            w.PlayerFire(RandomFloat(-800, 800), RandomFloat(-600, 600), seed);
            if (!seed) {
                EXPECT_NEAR(SignedMass(w), before, 1e-6 * Scale()) << "ejection moves mass";
            }
        }
        if (block != EBlock::Drift && step % 4 == 0 && w.m_BlobCount > 1) {
            int i = RandomInt(1, w.m_BlobCount - 1);
            const double before = SignedMass(w) - MakesRoom(i);
            w.Eject(i, RandomFloat(-1, 1), RandomFloat(-1, 1), RandomFloat(0.0f, 0.1f), false);
            EXPECT_NEAR(SignedMass(w), before, 1e-6 * Scale());
        }
        if (step % 97 == 0)
            w.m_TargetTimeDilation = RandomFloat(0.3f, 4.0f);
        m_Clock.Advance(16);
    }

    // The signed mass of the blob that a shot by `shooter` removes to make room (0 for none).
    double MakesRoom(int shooter)
    {
        CDavodavuva& w = W();
        if (w.m_BlobCount < kMaxBlobs)
            return 0;
        int j = w.m_BlobCount - 1;
        if (j == shooter)
            --j;
        const CBlob& b = w.Blob(j);
        return b.m_IsAntimatter ? -static_cast<double>(b.m_Mass) : b.m_Mass;
    }

    double Scale() const
    {
        double s = 0;
        for (int i = 0; i < m_World->m_BlobCount; ++i)
            s += m_World->Blob(i).m_Mass;
        return s;
    }

    std::unique_ptr<CDavodavuva> m_World;
    CManualClock m_Clock{5000};
    uint32_t m_Seed;
};

// One block of steps with the invariants checked after each; conservation where it must hold.
struct RunTally {
    int m_Steps = 0, m_ConservedSteps = 0, m_MomentumSteps = 0, m_MaxCount = 0, m_Splitting = 0;
};

void RunBlock(CRandomRun& run, EBlock block, int steps, RunTally& tally)
{
    CDavodavuva& w = run.W();
    run.Configure(block);
    for (int k = 0; k < steps; ++k, ++tally.m_Steps) {
        run.Act(block, k);
        tally.m_MaxCount = std::max(tally.m_MaxCount, w.m_BlobCount);
        for (int i = 0; i < w.m_BlobCount; ++i) {
            if (w.Blob(i).m_SplitTimer > 0.0f) {
                ++tally.m_Splitting; // a seed was eaten: this step splits its eater
                break;
            }
        }
        const bool wasDead = w.m_PlayerDead;
        const double massBefore = SignedMass(w);
        double pxBefore, pyBefore;
        sim_test::Momentum(w, pxBefore, pyBefore);

        w.Step(1.0f / 60.0f, true);

        ASSERT_EQ(CheckWorld(w), "") << "after step " << tally.m_Steps;
        for (int t = 0; t < w.m_TrackedCount; ++t)
            ASSERT_LT(w.m_TrackedIds[t], w.m_BlobCount) << "tracked id out of range";
        // Walls that dissolve, the spawner and the player's death change the mass on purpose.
        if (block == EBlock::Stream || block == EBlock::Circle || w.m_PlayerDead != wasDead)
            continue;
        const double scale = run.Scale();
        ASSERT_NEAR(SignedMass(w), massBefore, 2e-5 * scale) << "step " << tally.m_Steps;
        ++tally.m_ConservedSteps;
        if (block == EBlock::Drift) {
            double px, py;
            sim_test::Momentum(w, px, py);
            ASSERT_NEAR(px, pxBefore, 1e-3 * scale) << "step " << tally.m_Steps;
            ASSERT_NEAR(py, pyBefore, 1e-3 * scale) << "step " << tally.m_Steps;
            ++tally.m_MomentumSteps;
        }
    }
}

TEST(WorldInvariants, LongRandomizedRun)
{
    tarvo_test::CScopedLogCapture log; // "zero mass!" lines stay out of the output
    RunTally tally;
    // A full dish of every kind, through each arena in turn; a dense dish soon merges into a
    // few big blobs, so each cycle starts a fresh one.
    for (uint32_t cycle = 0; cycle < 3; ++cycle) {
        CRandomRun run(2024 + cycle, true);
        ASSERT_EQ(CheckWorld(run.W()), "");
        for (EBlock block : {EBlock::Closed, EBlock::Stream, EBlock::Circle, EBlock::Drift}) {
            RunBlock(run, block, 300, tally);
            if (HasFatalFailure())
                return;
        }
    }
    // A crowd without forces, drifting long enough for many contacts.
    CRandomRun drift(99, false);
    RunBlock(drift, EBlock::Drift, 600, tally);

    EXPECT_EQ(tally.m_Steps, 4200);
    EXPECT_GT(tally.m_ConservedSteps, 2000);
    EXPECT_GT(tally.m_MomentumSteps, 1000);
    EXPECT_EQ(tally.m_MaxCount, kMaxBlobs);
    EXPECT_GT(tally.m_Splitting, 10) << "seeds made blobs split";
}

TEST(WorldInvariants, SameSeedGivesByteIdenticalBlobs)
{
    auto runOnce = [](uint32_t seed) {
        CRandomRun run(seed, true);
        std::string trace;
        for (EBlock block : {EBlock::Closed, EBlock::Stream, EBlock::Circle}) {
            run.Configure(block);
            for (int k = 0; k < 150; ++k) {
                run.Act(block, k);
                run.W().Step(1.0f / 60.0f, true);
                if (k % 50 == 0)
                    trace += DumpBlobs(run.W());
            }
        }
        trace += DumpBlobs(run.W());
        return trace;
    };
    tarvo_test::CScopedLogCapture log;
    const std::string a = runOnce(77);
    const std::string b = runOnce(77);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "two runs from the same seed differ";
    EXPECT_NE(runOnce(78), a);
}

} // namespace
