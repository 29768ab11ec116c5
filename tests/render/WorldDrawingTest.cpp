// The world drawing on the recording renderer, with the game's own pictures from the game
// folder: what each blob, wall, star and card puts into the frame.
#include "console/Settings.h"
#include "core/File.h"
#include "core/Math.h"
#include "fakes/FakeRenderDevice.h"
#include "fakes/RecordingRenderer.h"
#include "game/Game.h"
#include "game/GameFlags.h"
#include "game/GameView.h"
#include "game/ScriptSequence.h"
#include "particles/ParticleSystemManager.h"
#include "particles/WorldParticles.h"
#include "render/Resources.h"
#include "render/StarField.h"
#include "sim/BlobBrain.h"
#include "sim/SimGlobals.h"
#include "sim/World.h"
#include "support/TestSupport.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using tarvo_test::CRecordingRenderer;
using tarvo_test::CScopedFakeDevice;
using tarvo_test::CScopedLogCapture;
using tarvo_test::DrawnBatch;

struct Quad {
    float minX, maxX, minY, maxY;
    uint8_t rgba[4];
};

// A wall kind the drawing does not know.
class CStrangeWall : public ILevelGeom {
public:
    int32_t GetKind() const override { return 7; }
    bool Collide(CBlob&, GeomContact&) const override { return false; }
};

// An 800 x 600 view at zoom 1 on the world's origin, in a level of zone 1 with the game's
// pictures loaded; the player of radius 20 at the origin.
class WorldDrawing : public ::testing::Test {
protected:
    WorldDrawing()
    {
        ResetSimGlobals();
        DeleteGameFlags();
        SetInstallDirectory(CWideString::FromUtf8(tarvo_test::GameDir() + "/"));
        GetResources().LoadTextures();
        m_World->m_Zone = 1;
        CBlob& player = *m_World->AddBlob();
        player.SetRadius(20.0f, 2.0f);
        m_Renderer.SetWorld(m_World.get());
        m_Renderer.Init();
        m_View.SetViewSize(800, 600);
        m_View.m_Zoom = 1.0f;
        m_View.m_ViewLeft = -400.0f;
        m_View.m_ViewRight = 400.0f;
        m_View.m_ViewTop = 300.0f;
        m_View.m_ViewBottom = -300.0f;
        m_View.m_Fade = 1.0f;
        GetGameFlags().m_PlayerInControl = true;
    }
    ~WorldDrawing() override
    {
        for (CConsoleVar* v : {&g_FancyStarsVar, &g_DrawFeedingGlowVar, &g_DrawParticlesVar, &g_DrawSparklesVar,
                               &g_LevelVignetteVar, &g_DrawOrbitVar})
            v->SetString(v->GetDefault(), false);
        m_World->ClearBlobs();
        DeleteGameFlags();
        ResetSimGlobals();
    }

    CBlob& AddBlob(float x, float y, float radius)
    {
        CBlob& blob = *m_World->AddBlob();
        blob.m_X = x;
        blob.m_Y = y;
        blob.SetRadius(radius, 2.0f);
        return blob;
    }

    // The world's part of one frame: blobs, walls and stars, flushed.
    void DrawWorld()
    {
        m_Renderer.ClearRecord();
        m_Renderer.Render(m_View);
    }

    std::vector<Quad> QuadsOf(ETexture id) const
    {
        const CTexture* texture = GetResources().GetTexture(id);
        std::vector<Quad> quads;
        for (const DrawnBatch& batch : m_Renderer.m_Draws) {
            if (batch.texture != texture || !batch.textured)
                continue;
            for (size_t i = 0; i + 5 < batch.vertices.size(); i += 6) {
                Quad q{1e30f, -1e30f, 1e30f, -1e30f, {}};
                for (size_t k = i; k < i + 6; ++k) {
                    q.minX = std::fmin(q.minX, batch.vertices[k].x);
                    q.maxX = std::fmax(q.maxX, batch.vertices[k].x);
                    q.minY = std::fmin(q.minY, batch.vertices[k].y);
                    q.maxY = std::fmax(q.maxY, batch.vertices[k].y);
                }
                const uint32_t c = batch.vertices[i].color;
                for (int b = 0; b < 4; ++b)
                    q.rgba[b] = static_cast<uint8_t>((c >> (8 * b)) & 0xFF);
                quads.push_back(q);
            }
        }
        return quads;
    }

    tarvo_test::CTempHome m_Home;
    CRecordingRenderer m_Renderer;
    CScopedFakeDevice m_Device{800, 600, &m_Renderer};
    std::unique_ptr<CDavodavuva> m_World = std::make_unique<CDavodavuva>();
    CGameView m_View{*m_World};
};

TEST_F(WorldDrawing, EachBlobIsDrawnInTheLayersOfItsLookAndOnlyWhenInView)
{
    g_DrawFeedingGlowVar.SetInt(0);
    AddBlob(100.0f, 0.0f, 10.0f);             // plain, half the player's size, 10 pixels
    AddBlob(-100.0f, 0.0f, 30.0f).m_IsAntimatter = true;
    AddBlob(5000.0f, 0.0f, 10.0f);            // far outside the view
    DrawWorld();

    // The smaller plain blob: its one layer, white (the colours are the picture's), at the
    // picture's scale; too small on screen for sparkles, too big for a dot.
    const std::vector<Quad> small = QuadsOf(kTexSimpleSmall);
    ASSERT_EQ(small.size(), 1u);
    EXPECT_NEAR(small[0].minX, 100.0f - 11.0f, 1e-3f);
    EXPECT_NEAR(small[0].maxX, 100.0f + 11.0f, 1e-3f);
    EXPECT_EQ(std::vector<uint8_t>(small[0].rgba, small[0].rgba + 4), (std::vector<uint8_t>{255, 255, 255, 255}));

    // Antimatter wears the bigger look without its red, green and blue at 80 %.
    const std::vector<Quad> anti = QuadsOf(kTexSimpleBig);
    ASSERT_EQ(anti.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(anti[0].rgba, anti[0].rgba + 4), (std::vector<uint8_t>{0, 204, 204, 204}));
    EXPECT_NEAR(anti[0].maxX - anti[0].minX, 2.0f * 1.1f * 30.0f, 1e-2f);

    // The player: its seven layers; the sparkle overlay's three on the player and on the
    // antimatter blob, both more than 21 pixels in radius.
    int playerLayers = 0;
    for (ETexture t : {kTexPlayer1, kTexPlayer2, kTexPlayer3, kTexPlayer4, kTexPlayer5, kTexPlayer6, kTexPlayer7})
        playerLayers += static_cast<int>(QuadsOf(t).size());
    EXPECT_EQ(playerLayers, 7);
    EXPECT_EQ(QuadsOf(kTexAnimSparkle).size(), 6u);
}

TEST_F(WorldDrawing, NothingIsDrawnAtAWorldFadeOfNoneNotEvenThePlayer)
{
    AddBlob(100.0f, 0.0f, 10.0f);
    m_View.m_Fade = 0.0f;
    DrawWorld();
    EXPECT_TRUE(QuadsOf(kTexSimpleSmall).empty());
    EXPECT_TRUE(QuadsOf(kTexPlayer3).empty());
}

// A blob of no size, a player of no size, a level of stars of no size, a goal of no mass: the
// frame draws what it can and no vertex of it is not a number.
TEST_F(WorldDrawing, SizesAndMassesOfNoneDrawNothingThatIsNotANumber)
{
    m_World->m_StarSize = 0.0f;
    m_World->m_GoalFlags = kGoalBiggest;
    m_World->m_TotalMass = 0.0f;
    m_View.m_HudFade = 1.0f;
    AddBlob(50.0f, 0.0f, 0.0f);
    AddBlob(-50.0f, 0.0f, 10.0f);
    for (float playerRadius : {20.0f, 0.0f}) {
        SCOPED_TRACE(playerRadius);
        m_World->Blob(0).m_Radius = playerRadius;
        DrawWorld();
        int vertices = 0;
        for (const DrawnBatch& batch : m_Renderer.m_Draws)
            for (const BatchVertex& v : batch.vertices) {
                ++vertices;
                ASSERT_TRUE(IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.u) && IsFinite(v.v));
            }
        EXPECT_GT(vertices, 0);
        EXPECT_EQ(m_Renderer.GetStarField().Count(), 0);
        EXPECT_TRUE(QuadsOf(kTexSizeGoalShell).empty()) << "a gauge of no total mass";
        // The blob of no size draws nothing; the other one shows in the look its size gives.
        EXPECT_EQ(QuadsOf(kTexSimpleSmall).size() + QuadsOf(kTexSimpleBig).size(), 1u);
    }
    EXPECT_EQ(QuadsOf(kTexSimpleBig).size(), 1u) << "next to a player of no size every blob is bigger";
}

TEST_F(WorldDrawing, WallsLieBehindTheirLineAndTheExitRingFillsWithTheWinTimer)
{
    m_World->AddGeometry(std::make_unique<LineSegment>(-200.0f, -100.0f, 200.0f, -100.0f));
    m_World->AddGeometry(std::make_unique<LineSegment>(200.0f, 100.0f, -200.0f, 100.0f, true));
    m_World->m_GoalFlags = kGoalExit;
    m_World->m_ExitCircle = Circle(50.0f, 0.0f, 40.0f);
    m_World->m_WinTimer = 1.5f;
    DrawWorld();
    const float t = g_ArenaBottom * 0.075f;
    const std::vector<Quad> plain = QuadsOf(kTexWallPiece);
    ASSERT_EQ(plain.size(), 1u);
    // The line keeps blobs above it (its normal points up): the band lies below.
    EXPECT_NEAR(plain[0].maxY, -100.0f, 1e-3f);
    EXPECT_NEAR(plain[0].minY, -100.0f - t, 1e-3f);
    EXPECT_EQ(plain[0].rgba[2], 255);
    const std::vector<Quad> absorbing = QuadsOf(kTexWallPieceRed);
    ASSERT_EQ(absorbing.size(), 1u);
    EXPECT_NEAR(absorbing[0].minY, 100.0f, 1e-3f);
    EXPECT_EQ(absorbing[0].rgba[2], 0) << "an absorbing wall glows yellow";
    EXPECT_EQ(QuadsOf(kTexWallPieceCorner).size(), 2u);

    // The ring: one strip of 361 vertices.
    EXPECT_EQ(m_Renderer.CallsStartingWith("DrawArrays 1 "), std::vector<std::string>{"DrawArrays 1 0 361"});
}

TEST_F(WorldDrawing, AnUnknownWallKindIsReportedOncePerLevel)
{
    m_World->AddGeometry(std::make_unique<CStrangeWall>());
    CScopedLogCapture log;
    const auto count = [&] {
        size_t n = 0, at = 0;
        while ((at = log.Text().find(L"unknown level geometry type!", at)) != std::wstring::npos)
            ++n, ++at;
        return n;
    };
    DrawWorld();
    DrawWorld();
    EXPECT_EQ(count(), 1u);
    m_Renderer.ResetForLevel();
    DrawWorld();
    DrawWorld();
    EXPECT_EQ(count(), 2u);
}

TEST_F(WorldDrawing, TheDetailLevelSwitchesTheStarStyleTheGlowAndTheParticles)
{
    m_World->m_StarSize = 60.0f;
    m_World->m_StarDepth = 0.5f;
    m_Renderer.ResetForLevel();
    m_Renderer.ApplyDetailLevel(2);
    EXPECT_FALSE(g_FancyStarsVar.GetBool());
    EXPECT_FALSE(g_DrawFeedingGlowVar.GetBool());
    EXPECT_FALSE(g_DrawParticlesVar.GetBool());
    DrawWorld();
    m_Renderer.Update(1.0f); // the plain stars light up
    DrawWorld();
    EXPECT_GT(m_Renderer.GetStarField().Count(), 0);
    EXPECT_TRUE(QuadsOf(kTexTrailSparkle).empty());
    EXPECT_FALSE(QuadsOf(kTexWhiteBlob).empty()) << "plain stars are points of the soft disc";

    m_Renderer.ApplyDetailLevel(0);
    EXPECT_TRUE(g_FancyStarsVar.GetBool() && g_DrawFeedingGlowVar.GetBool() && g_DrawParticlesVar.GetBool());
    DrawWorld();
    EXPECT_FALSE(QuadsOf(kTexTrailSparkle).empty()) << "the field is made again in the fancy style";
    m_Renderer.ApplyDetailLevel(-1);
    EXPECT_FALSE(g_DrawParticlesVar.GetBool());
}

// Drawing must not change how the level plays: the stars draw from a generator of their own.
TEST_F(WorldDrawing, TheStarsLeaveTheLevelsRandomSequenceAlone)
{
    m_World->m_StarSize = 60.0f;
    for (int fancy : {1, 0}) {
        g_FancyStarsVar.SetInt(fancy);
        m_Renderer.ResetForLevel();
        const RandomState before = GetRandomState();
        for (int i = 0; i < 5; ++i) {
            m_Renderer.Update(30.0f); // every star dies and is placed again
            DrawWorld();
        }
        EXPECT_EQ(GetRandomState().m_State, before.m_State);
        EXPECT_GT(m_Renderer.GetStarField().Count(), 0);
    }
}

TEST_F(WorldDrawing, TheAimArrowShowsOnlyInPlayAndDimsOutOfControl)
{
    const auto arrowAlpha = [&] {
        m_Renderer.ClearRecord();
        m_Renderer.DrawAimArrow(100.0f, 100.0f, 10.0f);
        const std::vector<Quad> quads = QuadsOf(kTexCrosshairArrow);
        return quads.empty() ? -1 : quads[0].rgba[3];
    };
    EXPECT_EQ(arrowAlpha(), 255);
    GetGameFlags().m_PlayerInControl = false;
    EXPECT_EQ(arrowAlpha(), 76);
    GetGameFlags().m_Paused = true;
    EXPECT_EQ(arrowAlpha(), -1);
    GetGameFlags().m_Paused = false;
    m_World->m_Zone = 0;
    EXPECT_EQ(arrowAlpha(), -1);
}

TEST_F(WorldDrawing, ADimmerTooFaintToSeeDrawsNothing)
{
    m_Renderer.ClearRecord();
    m_Renderer.DrawDimmer(0.01f, false, 190.0f);
    EXPECT_TRUE(m_Renderer.m_Draws.empty());
    m_Renderer.DrawDimmer(0.5f, true, 190.0f);
    ASSERT_EQ(m_Renderer.m_Draws.size(), 1u);
    EXPECT_FALSE(m_Renderer.m_Draws[0].textured);
    EXPECT_EQ(m_Renderer.m_Draws[0].vertices[0].color >> 24, 127u);
    EXPECT_EQ(m_Renderer.Count("Translate 400 300 0"), 1);
}

// The introduction's creature is shown with a cloud of its own that the renderer owns: made
// when the card shows it, gone when the card fades to nothing or the level is built anew, and
// never one of the level's systems.
TEST_F(WorldDrawing, TheDemonstrationCreaturesCloudBelongsToTheRenderer)
{
    CWorldParticles particles;
    m_World->SetParticles(&particles);
    m_Renderer.SetParticles(&particles);
    auto cards = std::make_unique<ScriptSequence>();
    auto* card = new ScriptElement;
    card->m_Picture = std::make_unique<CBlob>();
    card->m_Picture->m_HasBrain = true;
    card->m_Picture->m_Brain = new CBlobBrain(kBrainOvarium);
    card->m_Picture->SetRadius(40.0f, 2.0f);
    card->m_Alpha = 1.0f;
    cards->AddElement(card);
    m_World->SetTutorialScript(std::move(cards));

    DrawWorld();
    ASSERT_NE(m_Renderer.GetDemoParticles(), nullptr);
    EXPECT_EQ(particles.Manager().m_AddedCount, 0);
    EXPECT_FALSE(QuadsOf(kTexOvariumBase1Big).empty()) << "the creature in its bigger look";
    card->m_Alpha = 0.0f;
    DrawWorld();
    EXPECT_EQ(m_Renderer.GetDemoParticles(), nullptr);
    card->m_Alpha = 0.5f;
    DrawWorld();
    ASSERT_NE(m_Renderer.GetDemoParticles(), nullptr);
    m_Renderer.ResetForLevel();
    EXPECT_EQ(m_Renderer.GetDemoParticles(), nullptr);

    m_World->SetTutorialScript(nullptr);
    m_Renderer.SetParticles(nullptr);
    m_World->SetParticles(nullptr);
}

} // namespace
