// The orbit prediction: snapshot copies of the player and the gravity bodies, simulated with
// the live gravity or tabulated as an ellipse, in a ring of 20 traces that fade when drawn.
#include "console/Settings.h"
#include "fakes/FakeRenderDevice.h"
#include "fakes/RecordingRenderer.h"
#include "game/GameView.h"
#include "render/OrbitPredictor.h"
#include "sim/BlobBrain.h"
#include "sim/SimGlobals.h"
#include "sim/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A round arena of radius 1000 with the player at (300, 0); gravity G = 100, exponent 2.
class Orbits : public ::testing::Test {
protected:
    Orbits()
    {
        ResetSimGlobals();
        m_World->m_Zone = 12;
        m_World->BuildArenaWalls(false);
        m_World->ClearGeometry();
        m_World->AddGeometry(std::make_unique<Circle>(0.0f, 0.0f, 1000.0f));
        CBlob& player = *m_World->AddBlob();
        player.m_X = 300.0f;
        player.SetRadius(10.0f, 2.0f);
        g_SimClock = 100.0f; // long after the last shot: no smoothing of the velocity
    }
    ~Orbits() override
    {
        g_DrawOrbitVar.SetString(g_DrawOrbitVar.GetDefault(), false);
        g_OrbitSamplesVar.SetString(g_OrbitSamplesVar.GetDefault(), false);
        m_World->ClearBlobs();
        ResetSimGlobals();
    }
    CBlob& AddBody(float x, float y, float radius, bool frozen)
    {
        CBlob& body = *m_World->AddBlob();
        body.m_X = x;
        body.m_Y = y;
        body.SetRadius(radius, 2.0f);
        body.m_IsAttractor = true;
        body.m_IsFrozen = frozen;
        return body;
    }
    // Calls in one frame, as the renderer's update makes them.
    int Frame(float alpha = 1.0f)
    {
        int calls = 1;
        while (m_Predictor.Step(*m_World, alpha))
            ++calls;
        return calls;
    }

    std::unique_ptr<CDavodavuva> m_World = std::make_unique<CDavodavuva>();
    COrbitPredictor m_Predictor;
};

TEST_F(Orbits, ALevelWithoutGravityBodiesNeverHasATrace)
{
    m_World->Blob(0).m_VX = 7.0f;
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_EQ(m_Predictor.TraceCount(), 0);
        EXPECT_TRUE(m_Predictor.Copies().empty());
    }
}

// A bound orbit round one frozen body that touches neither the body nor the wall is an
// ellipse tabulated a degree a point, half in each of two frames, through the player.
TEST_F(Orbits, ABoundTwoBodyOrbitIsAnEllipseThroughThePlayer)
{
    const CBlob& body = AddBody(0.0f, 0.0f, 30.0f, true);
    CBlob& player = m_World->Blob(0);
    const float circular = std::sqrt(m_World->m_GravityConstant * body.m_Mass / 300.0f);
    for (float sense : {1.0f, -1.0f}) {
        SCOPED_TRACE(sense);
        player.m_X = 180.0f;
        player.m_Y = 240.0f; // 300 from the body, neither at periapsis nor at apoapsis
        player.m_VX = sense * -0.8f * circular * 0.6f + 0.3f * circular * 0.8f;
        player.m_VY = sense * 1.1f * circular * 0.8f;
        m_Predictor.Reset(*m_World);
        Frame();
        EXPECT_EQ(m_Predictor.State(0), EOrbitTrace::Tabulating);
        EXPECT_EQ(m_Predictor.PointCount(0), 181);
        Frame();
        ASSERT_EQ(m_Predictor.State(0), EOrbitTrace::Ellipse);
        ASSERT_EQ(m_Predictor.PointCount(0), 361);
        EXPECT_EQ(m_Predictor.TraceCount(), 1);
        EXPECT_EQ(m_Predictor.Slot(), 1);
        float nearest = 1e30f;
        for (int i = 0; i < 361; ++i) {
            const float* p = m_Predictor.Point(0, i);
            nearest = std::fmin(nearest, std::hypot(p[0] - player.m_X, p[1] - player.m_Y));
        }
        EXPECT_LT(nearest, 5.0f) << "the ellipse passes through the player";
    }
}

TEST_F(Orbits, FallingIntoABodyEndsTheTraceReddishForBiggerAndBluishForSmaller)
{
    struct Case {
        float radius;
        EOrbitTrace expected;
    } cases[] = {{40.0f, EOrbitTrace::IntoBigger}, {5.0f, EOrbitTrace::IntoSmaller}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        m_World->ClearBlobs();
        CBlob& player = *m_World->AddBlob();
        player.m_X = 300.0f;
        player.SetRadius(10.0f, 2.0f);
        AddBody(0.0f, 0.0f, c.radius, true);
        m_Predictor.Reset(*m_World);
        for (int frame = 0; frame < 10 && m_Predictor.TraceCount() == 0; ++frame)
            Frame();
        ASSERT_EQ(m_Predictor.State(0), c.expected);
        // The trace runs straight in and ends just outside the contact.
        const float* last = m_Predictor.Point(0, m_Predictor.PointCount(0) - 1);
        EXPECT_NEAR(last[1], 0.0f, 1e-3f);
        EXPECT_GT(last[0], c.radius + 10.0f);
        EXPECT_LT(last[0], c.radius + 10.0f + 2.0f * m_World->m_ArenaScale);
    }
}

// Each call does a bounded piece of work; a long prediction goes on in the next frame.
// Each call does a bounded piece of work; a long prediction goes on in the next frame.
TEST_F(Orbits, ALongPredictionIsSpreadOverFramesWithinItsBudget)
{
    // Thirty light bodies far away: a step costs 31 x 30 / 2 + 31 = 496 units of work.
    for (int i = 0; i < 30; ++i)
        AddBody(static_cast<float>(i * 20 - 300), 800.0f, 2.0f, false);
    m_Predictor.Reset(*m_World);
    Frame();
    ASSERT_EQ(m_Predictor.State(0), EOrbitTrace::Simulating);
    EXPECT_GT(m_Predictor.Work(0), COrbitPredictor::kWorkPerCall);
    EXPECT_LE(m_Predictor.Work(0), COrbitPredictor::kWorkPerCall + 496);
    int frames = 1;
    while (m_Predictor.TraceCount() == 0 && frames < 10) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(m_Predictor.State(0), EOrbitTrace::RanOn);
    EXPECT_LE(m_Predictor.Work(0), COrbitPredictor::kWorkPerTrace + 496);
    // The next trace goes into the next slot; after 20 the ring wraps round.
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_EQ(m_Predictor.TraceCount(), COrbitPredictor::kTraces);
    EXPECT_NE(m_Predictor.State(m_Predictor.Slot()), EOrbitTrace::Empty);
}

// The copies own nothing of the blobs they are taken from: a gravity body with a brain is
// copied trace after trace, the copies are dropped and taken again, and the brain is deleted
// once, by its blob (the sanitizer build sees a second delete).
TEST_F(Orbits, CopiesOfBlobsOwnNothing)
{
    CBlob& body = AddBody(-200.0f, 0.0f, 20.0f, false);
    body.m_HasBrain = true;
    body.m_Brain = new CBlobBrain(kBrainNemocyte);
    for (int i = 0; i < 30; ++i)
        AddBody(static_cast<float>(i * 20 - 300), 400.0f, 2.0f, false);
    m_World->Blob(0).m_VY = 25.0f;
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_GT(m_Predictor.TraceCount(), 0);
    EXPECT_EQ(m_Predictor.Copies().size(), 32u);
    m_Predictor.Reset(*m_World);
    EXPECT_TRUE(m_Predictor.Copies().empty());
    EXPECT_NE(m_World->Blob(1).m_Brain, nullptr);
}

TEST_F(Orbits, ThePredictionStopsWhileTheDisplayIsHiddenAndWhenThePlayerIsLost)
{
    AddBody(0.0f, 0.0f, 40.0f, true);
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_GT(m_Predictor.TraceCount(), 0);
    m_World->m_PlayerDead = true;
    Frame();
    EXPECT_EQ(m_Predictor.TraceCount(), 0);
    m_World->m_PlayerDead = false;
    Frame();
    Frame(0.005f);
    EXPECT_EQ(m_Predictor.TraceCount(), 0);
    EXPECT_TRUE(m_Predictor.Copies().empty());
}

// The renderer's display of the traces: it fades over 20 frames, and draws each trace thinned
// to about "orbitSamples" points.
TEST_F(Orbits, TheDisplayFadesAndThinsTheTraces)
{
    tarvo_test::CRecordingRenderer renderer;
    tarvo_test::CScopedFakeDevice device(800, 600, &renderer);
    renderer.SetWorld(m_World.get());
    CGameView view(*m_World);
    view.SetViewSize(800, 600);
    view.m_Fade = 1.0f;
    AddBody(-600.0f, 0.0f, 20.0f, false);
    m_World->Blob(0).m_VY = 40.0f;
    g_DrawOrbitVar.SetInt(1);
    g_OrbitSamplesVar.SetInt(2);
    renderer.ResetForLevel();
    for (int i = 0; i < 12 && renderer.GetOrbitPredictor().TraceCount() == 0; ++i) {
        renderer.Update(0.0125f);
        renderer.Render(view);
    }
    const COrbitPredictor& orbits = renderer.GetOrbitPredictor();
    ASSERT_EQ(orbits.TraceCount(), 1);
    ASSERT_EQ(orbits.State(0), EOrbitTrace::RanOn);
    ASSERT_EQ(orbits.PointCount(0), 1000);
    renderer.ClearRecord();
    renderer.Render(view);
    EXPECT_EQ(renderer.CallsStartingWith("DrawArrays 1 "), std::vector<std::string>{"DrawArrays 1 0 2"}) << "a step of 500";

    g_DrawOrbitVar.SetInt(0);
    for (int i = 1; i <= 20; ++i) {
        renderer.Render(view);
        EXPECT_NEAR(renderer.GetOrbitAlpha(), 1.0f - 0.05f * static_cast<float>(i), 1e-4f);
    }
    renderer.Update(0.0125f);
    EXPECT_EQ(renderer.GetOrbitPredictor().TraceCount(), 0);
}

} // namespace
