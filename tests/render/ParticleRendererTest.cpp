// The particle renderers on the recording renderer: what each draws for a small system, which
// particles it skips or removes, and the six of the game drawing a world's systems.

#include "console/Settings.h"
#include "core/File.h"
#include "core/Random.h"
#include "fakes/FakeRenderDevice.h"
#include "fakes/RecordingRenderer.h"
#include "game/GameView.h"
#include "particles/AtomicParticleSystem.h"
#include "particles/EffectSystems.h"
#include "particles/NoiseParticleSystem.h"
#include "particles/ParticleSystemManager.h"
#include "particles/VolvoxParticleSystem.h"
#include "particles/WorldParticles.h"
#include "render/Batcher.h"
#include "render/ParticleRendererSet.h"
#include "render/ParticleRenderers.h"
#include "render/Resources.h"
#include "sim/Blob.h"
#include "sim/BlobBrain.h"
#include "sim/SimGlobals.h"
#include "sim/World.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using tarvo_test::CRecordingRenderer;
using tarvo_test::CScopedFakeDevice;
using tarvo_test::DrawnBatch;
using tarvo_test::DrawnStrip;

constexpr uint32_t kSeed = 20240612;

// The extent of a drawn batch's vertices.
struct Box {
    float left = 1e30f, right = -1e30f, bottom = 1e30f, top = -1e30f;
};
Box Extent(const std::vector<BatchVertex>& vertices, size_t first, size_t count)
{
    Box b;
    for (size_t i = first; i < first + count; ++i) {
        b.left = std::min(b.left, vertices[i].x);
        b.right = std::max(b.right, vertices[i].x);
        b.bottom = std::min(b.bottom, vertices[i].y);
        b.top = std::max(b.top, vertices[i].y);
    }
    return b;
}

// The view shows the world rectangle at the zoom, with the world fully faded in.
void ShowRect(CGameView& view, float halfWidth, float halfHeight, float zoom)
{
    view.m_ViewLeft = -halfWidth;
    view.m_ViewRight = halfWidth;
    view.m_ViewBottom = -halfHeight;
    view.m_ViewTop = halfHeight;
    view.m_Zoom = zoom;
    view.m_Fade = 1.0f;
}

// A frame of 800 x 600 pixels showing x -100 .. 100 and y -75 .. 75 (4 pixels a unit), and
// textures of our own for the renderers' frames.
class ParticleRenderers : public ::testing::Test {
protected:
    ParticleRenderers()
    {
        ResetSimGlobals();
        ShowRect(m_View, 100.0f, 75.0f, 4.0f);
        m_Renderer.Init();
        m_Renderer.SetWorld(m_World.get());
        m_Renderer.Render(m_View); // the frame the renderers draw into
        m_Renderer.ClearRecord();
        std::printf("particle seed %u\n", kSeed);
    }
    ~ParticleRenderers() override { ResetSimGlobals(); }

    CTexture* MakeTexture()
    {
        m_Textures.push_back(m_Device.Device().CreateTexture());
        m_Textures.back()->CreateFromPixels(std::vector<uint8_t>(8, 255), 2, 2);
        return m_Textures.back().get();
    }
    // The blob at world index i, placed and sized.
    CBlob& PlaceBlob(int i, float x, float y, float radius)
    {
        m_World->m_BlobCount = std::max(m_World->m_BlobCount, i + 1);
        CBlob& b = m_World->Blob(i);
        b.m_X = x;
        b.m_Y = y;
        b.m_Radius = radius;
        return b;
    }
    std::vector<const DrawnBatch*> DrawsWith(const CTexture* texture) const
    {
        std::vector<const DrawnBatch*> out;
        for (const DrawnBatch& d : m_Renderer.m_Draws)
            if (d.texture == texture)
                out.push_back(&d);
        return out;
    }

    CRecordingRenderer m_Renderer;
    CScopedFakeDevice m_Device{800, 600, &m_Renderer};
    std::unique_ptr<CDavodavuva> m_World = std::make_unique<CDavodavuva>();
    CGameView m_View{*m_World};
    CRandomGenerator m_Random{kSeed};
    std::vector<std::unique_ptr<CTexture>> m_Textures;
};

Particle MakeSpark(float x, float y, float size, float alpha)
{
    Particle p{};
    p.m_Position = {x, y, 0.0f};
    p.m_Size = {size, size, size};
    p.m_Color = {1.0f, 1.0f, 1.0f, alpha};
    return p;
}

TEST_F(ParticleRenderers, ASparkIsARotatedQuadOfItsColourInItsFramesBlending)
{
    CTexture* circle = MakeTexture();
    CParticleSystemRenderer_Texture renderer(m_Renderer);
    renderer.AddFrame({circle, BLEND_SRC_ALPHA, BLEND_ONE});
    // A local system: positions are relative to its origin.
    CCollisionParticleSystem sparks(m_Random, 8, false, true, false);
    sparks.m_Origin = {20.0f, -10.0f, 0.0f};
    sparks.m_Opacity = 0.5f;
    Particle p = MakeSpark(5.0f, 4.0f, 0.0f, 0.8f);
    p.m_Size = {3.0f, 2.0f, 7.0f};
    p.m_Angle = 90.0f;
    p.m_Color = {1.0f, 0.5f, 0.25f, 0.8f};
    sparks.AddParticle(p);

    renderer.Draw(sparks, 0.1f); // the world's fade does not dim the sparks
    m_Renderer.FlushWorld();

    ASSERT_EQ(m_Renderer.m_Draws.size(), 1u);
    const DrawnBatch& d = m_Renderer.m_Draws[0];
    EXPECT_EQ(d.texture, circle);
    EXPECT_EQ(d.src, BLEND_SRC_ALPHA);
    EXPECT_EQ(d.dst, BLEND_ONE);
    ASSERT_EQ(d.vertices.size(), 6u);
    for (const BatchVertex& v : d.vertices)
        EXPECT_EQ(v.color, PackColor(1.0f, 0.5f, 0.25f, 0.4f)); // alpha times the opacity
    // Turned a quarter: the half width 3 lies along y, the half height 2 along x.
    const Box b = Extent(d.vertices, 0, 6);
    EXPECT_NEAR(b.left, 23.0f, 1e-4f);
    EXPECT_NEAR(b.right, 27.0f, 1e-4f);
    EXPECT_NEAR(b.bottom, -9.0f, 1e-4f);
    EXPECT_NEAR(b.top, -3.0f, 1e-4f);
}

TEST_F(ParticleRenderers, SparksOffScreenAreRemovedOnlyWhenTheSystemCullsAndTinyOrFaintOnesAreSkipped)
{
    CTexture* circle = MakeTexture();
    CParticleSystemRenderer_Texture renderer(m_Renderer);
    renderer.AddFrame({circle, BLEND_SRC_ALPHA, BLEND_ONE});
    for (bool cull : {true, false}) {
        SCOPED_TRACE(cull ? "culling" : "not culling");
        CCollisionParticleSystem sparks(m_Random, 8, false, false, cull);
        sparks.AddParticle(MakeSpark(0.0f, 0.0f, 2.0f, 1.0f));     // shown
        sparks.AddParticle(MakeSpark(150.0f, 0.0f, 2.0f, 1.0f));   // off to the right
        sparks.AddParticle(MakeSpark(10.0f, 10.0f, 0.1f, 1.0f));   // 0.4 pixels
        sparks.AddParticle(MakeSpark(-10.0f, 10.0f, 2.0f, 0.01f)); // too faint
        sparks.AddParticle(MakeSpark(0.0f, -80.0f, 2.0f, 1.0f));   // below the view
        sparks.AddParticle(MakeSpark(101.0f, 70.0f, 2.0f, 1.0f));  // half over the edge: shown

        m_Renderer.ClearRecord();
        renderer.Draw(sparks, 1.0f);
        m_Renderer.FlushWorld();

        ASSERT_EQ(m_Renderer.m_Draws.size(), 1u);
        const DrawnBatch& d = m_Renderer.m_Draws[0];
        ASSERT_EQ(d.vertices.size(), 12u);
        EXPECT_NEAR(Extent(d.vertices, 0, 6).left, -2.0f, 1e-4f);
        EXPECT_NEAR(Extent(d.vertices, 6, 6).right, 103.0f, 1e-4f);
        // The one that moved into a removed particle's place was looked at, and drawn.
        EXPECT_EQ(sparks.m_Count, cull ? 4 : 6);
        for (int32_t i = 0; i < sparks.m_Count && cull; ++i)
            EXPECT_LT(std::fabs(sparks.m_Particles[i].m_Position.x), 102.0f) << i;
    }

    // A system nearly transparent as a whole draws nothing.
    CCollisionParticleSystem faint(m_Random, 8, false, false, true);
    faint.AddParticle(MakeSpark(0.0f, 0.0f, 2.0f, 1.0f));
    faint.m_Opacity = 0.01f;
    m_Renderer.ClearRecord();
    renderer.Draw(faint, 1.0f);
    m_Renderer.FlushWorld();
    EXPECT_TRUE(m_Renderer.m_Draws.empty());
    // Nor does a particle that names a frame the renderer does not have.
    CCollisionParticleSystem unknown(m_Random, 8, false, false, true);
    Particle p = MakeSpark(0.0f, 0.0f, 2.0f, 1.0f);
    p.m_Frame = 1;
    unknown.AddParticle(p);
    renderer.Draw(unknown, 1.0f);
    m_Renderer.FlushWorld();
    EXPECT_TRUE(m_Renderer.m_Draws.empty());
}

TEST_F(ParticleRenderers, CellsShowTheSmallFrameAroundABlobSmallerThanThePlayer)
{
    CTexture* big = MakeTexture();
    CTexture* small = MakeTexture();
    CPhysicsParticleSystemRenderer_Texture renderer(m_Renderer);
    renderer.AddFrame({big, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA});
    renderer.AddFrame({small, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA});
    PlaceBlob(0, -50.0f, 0.0f, 10.0f); // the player
    CBlob& ovarium = PlaceBlob(1, 30.0f, 20.0f, 20.0f);
    CVolvoxParticleSystem cells(m_Random, &ovarium, 20);
    // Two cells of our own: one on screen, one whose box (twice its size) stays off it.
    cells.m_Particles.resize(2);
    cells.m_Count = 2;
    for (PhysicsParticle& cell : cells.m_Particles) {
        cell.m_Position = {2.0f, 3.0f, 9.0f};
        cell.m_Size = 0.4f; // of the cloud radius
        cell.m_SizeIsRelative = true;
        cell.m_Aspect = 2.0f;
        cell.m_Angle = 0.0f;
        cell.m_Color = {1.0f, 1.0f, 1.0f, 0.6f};
    }
    const float f = 0.4f * cells.m_CloudRadius;
    cells.m_Particles[1].m_Position = {100.0f - 30.0f + 2.0f * f + 0.1f, 3.0f, 0.0f};

    struct Case {
        float playerRadius;
        const CTexture* expected;
    } cases[] = {{10.0f, big}, {25.0f, small}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerRadius);
        m_World->Blob(0).m_Radius = c.playerRadius;
        m_Renderer.ClearRecord();
        renderer.Draw(cells, 0.5f);
        m_Renderer.FlushWorld();
        ASSERT_EQ(m_Renderer.m_Draws.size(), 1u);
        const DrawnBatch& d = m_Renderer.m_Draws[0];
        EXPECT_EQ(d.texture, c.expected);
        EXPECT_EQ(d.dst, BLEND_ONE_MINUS_SRC_ALPHA);
        ASSERT_EQ(d.vertices.size(), 6u); // the second cell is skipped
        EXPECT_EQ(d.vertices[0].color, PackColor(1.0f, 1.0f, 1.0f, 0.3f)); // the fade's alpha times its own
        const Box b = Extent(d.vertices, 0, 6);
        EXPECT_NEAR(b.left, 32.0f - 2.0f * f, 1e-3f); // stretched by its aspect
        EXPECT_NEAR(b.top, 23.0f + 0.5f * f, 1e-3f);
    }
}

TEST_F(ParticleRenderers, AHazeIsDrawnOnlyInTheLookItsOwnerGaveIt)
{
    CTexture* ember = MakeTexture();
    CPhysicsParticleSystemRenderer_Texture renderer(m_Renderer); // no frames of its own
    CBlob& ferax = PlaceBlob(1, 0.0f, 0.0f, 10.0f);
    CNoiseParticleSystem haze(m_Random, &ferax, 50, Color4{1.0f, 1.0f, 1.0f, 1.0f}, 0.9f, 0.0f);
    haze.WarmUp();

    renderer.Draw(haze, 1.0f);
    m_Renderer.FlushWorld();
    EXPECT_TRUE(m_Renderer.m_Draws.empty());

    const ParticleFrame look{ember, BLEND_SRC_ALPHA, BLEND_ONE};
    haze.m_Look = &look;
    renderer.Draw(haze, 1.0f);
    m_Renderer.FlushWorld();
    ASSERT_EQ(m_Renderer.m_Draws.size(), 1u);
    EXPECT_EQ(m_Renderer.m_Draws[0].texture, ember);
    EXPECT_EQ(m_Renderer.m_Draws[0].dst, BLEND_ONE);
    // Every particle that shows at all is there (the nearly transparent ones are left out).
    size_t visible = 0;
    for (const PhysicsParticle& p : haze.m_Particles)
        visible += p.m_Color[3] >= 1.0f / 255.0f;
    EXPECT_GT(visible, 0u);
    EXPECT_EQ(m_Renderer.m_Draws[0].vertices.size(), 6 * visible);
    // Each mote a square of its own size (in world units) about its place in the cloud.
    const auto first = std::find_if(haze.m_Particles.begin(), haze.m_Particles.end(),
                                    [](const PhysicsParticle& p) { return p.m_Color[3] >= 1.0f / 255.0f; });
    const Box b = Extent(m_Renderer.m_Draws[0].vertices, 0, 6);
    EXPECT_NEAR(b.left, haze.m_Origin.x + first->m_Position.x - first->m_Size, 1e-4f);
    EXPECT_NEAR(b.top, haze.m_Origin.y + first->m_Position.y + first->m_Size, 1e-4f);
}

TEST_F(ParticleRenderers, SparkTrailsAreFaintAdditiveRibbonsDrawnAtOnceInTheCloudsFrame)
{
    CPhysicsParticleSystemRenderer_Texture renderer(m_Renderer);
    struct Case {
        bool biophobe;
        const char* what;
    } cases[] = {{true, "a biophobe leans its sparks where it looks"}, {false, "a blob without a brain"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBlob& blob = PlaceBlob(1, 30.0f, 40.0f, 10.0f);
        delete blob.m_Brain;
        blob.m_Brain = nullptr;
        if (c.biophobe) {
            blob.m_Brain = new CBlobBrain(kBrainBiophobe);
            blob.m_Brain->m_LookX = 1.0f;
            blob.m_Brain->m_LookY = -0.5f;
            blob.m_Brain->m_Excitement = 10.0f;
        }
        CAtomicParticleSystem sparks(m_Random, &blob, 3);
        sparks.WarmUp();
        m_Renderer.ClearRecord();
        renderer.Draw(sparks, 0.5f);

        std::vector<std::string> expected = {"PushMatrix", "Translate 30 40 0"};
        if (c.biophobe)
            expected.push_back("Translate 4 -2 0");
        const float scale = (c.biophobe ? 0.2f : 0.0f) + sparks.m_CloudRadius;
        expected.push_back("Scale " + tarvo_test::FormatNumber(scale));
        expected.push_back("SetBlend 6 1");
        expected.push_back("Texturing 0");
        std::vector<std::string> calls;
        for (const std::string& call : m_Renderer.m_Calls)
            if (call.rfind("InterleavedArrays", 0) != 0 && call.rfind("DrawArrays", 0) != 0)
                calls.push_back(call);
        expected.push_back("Texturing 1"); // the batcher's groups draw textured
        expected.push_back("PopMatrix");
        EXPECT_EQ(calls, expected);

        // Two ribbons a spark, one to each side, drawn now, untextured and additive.
        ASSERT_EQ(m_Renderer.m_Strips.size(), 6u);
        EXPECT_EQ(m_Renderer.Count("InterleavedArrays 1 0"), 6);
        for (const DrawnStrip& s : m_Renderer.m_Strips) {
            EXPECT_FALSE(s.textured);
            EXPECT_EQ(s.src, BLEND_SRC_ALPHA);
            EXPECT_EQ(s.dst, BLEND_ONE);
            ASSERT_GT(s.vertices.size(), 2u);
            EXPECT_EQ(s.vertices.size() % 2, 0u);
            for (size_t v = 0; v < s.vertices.size(); ++v)
                EXPECT_LE(s.vertices[v].color[3], v % 2 ? 0 : 4) << v; // alpha 0.5 x 0.03 at most
        }
        // The heads of these sparks are not drawn: nothing waits in the batcher.
        EXPECT_FALSE(m_Renderer.GetWorldBatcher().HasPending());
    }
}

// The game's six renderers, with the pictures the build painted, drawing a world's systems
// through the frame's particle step.
TEST(ParticleRendererSet, TheWorldsSystemsAreDrawnOnceTheRenderersAreMade)
{
    ASSERT_FALSE(tarvo_test::GameDir().empty());
    tarvo_test::CTempHome home;
    SetInstallDirectory(CWideString::FromUtf8(tarvo_test::GameDir() + "/"));
    ResetSimGlobals();
    auto renderer = std::make_unique<CRecordingRenderer>();
    CScopedFakeDevice device(800, 600, renderer.get());
    renderer->Init();
    GetResources().Load(renderer->GetWorldBatcher());
    auto world = std::make_unique<CDavodavuva>();
    CGameView view(*world);
    ShowRect(view, 200.0f, 150.0f, 2.0f);

    // The player, and one creature of every kind that has a cloud.
    world->m_BlobCount = 4;
    const float places[4][3] = {{0, 0, 15}, {-100, 50, 20}, {100, 50, 30}, {0, -100, 25}};
    const int32_t kinds[4] = {0, kBrainBiophobe, kBrainOvarium, kBrainFerax};
    for (int i = 0; i < 4; ++i) {
        CBlob& b = world->Blob(i);
        b.m_X = places[i][0];
        b.m_Y = places[i][1];
        b.m_Radius = places[i][2];
        if (i > 0)
            b.m_Brain = new CBlobBrain(kinds[i]);
    }
    CWorldParticles particles;
    renderer->SetWorld(world.get());
    renderer->SetParticles(&particles);
    auto populate = [&] {
        particles.BeginLevel(1, 1, kSeed);
        particles.AttachPlayerSystems(world->Blob(0), true);
        for (int i = 1; i < 4; ++i)
            particles.AttachCreatureSystem(world->Blob(i), kinds[i]);
        particles.CreateCollisionParticles()->EmitChord(SparkChord{10, 0, 0, 1, 0, 0, 8, 2, 1, 60, false});
        particles.CreateEjectParticles()->EmitPuff(EjectPuff{0, 20, 0, 0, 0, 100, 25, 2});
        particles.Update(1.0f / 80.0f, 1.0f); // the sparks fade in
    };

    // Before the renderers exist the systems are there but not drawn.
    populate();
    renderer->Render(view);
    EXPECT_TRUE(renderer->m_Strips.empty());
    for (ETexture id : {kTexCircle, kTexParticleAtomic, kTexParticleFerax, kTexOvariumParticleBig})
        EXPECT_TRUE(std::none_of(renderer->m_Draws.begin(), renderer->m_Draws.end(),
                                 [&](const DrawnBatch& d) { return d.texture == GetResources().GetTexture(id); }));

    renderer->CreateParticleRenderers();
    const CParticleRendererSet* set = renderer->GetParticleRenderers();
    ASSERT_NE(set, nullptr);
    renderer->CreateParticleRenderers();
    EXPECT_EQ(renderer->GetParticleRenderers(), set);
    for (int k = 0; k < kParticleRendererCount; ++k)
        EXPECT_EQ(GetParticleRenderer(static_cast<EParticleRenderer>(k)), &set->Get(static_cast<EParticleRenderer>(k)));
    EXPECT_EQ(set->GetPlayerLook().m_Texture, GetResources().GetTexture(kTexParticleAtomic));
    EXPECT_EQ(set->GetFeraxLook().m_Texture, GetResources().GetTexture(kTexParticleFerax));

    // A level made now wears the renderer's looks.
    populate();
    renderer->ClearRecord();
    renderer->Render(view);
    struct Expected {
        ETexture texture;
        int dst;
        const char* what;
    } expected[] = {
        {kTexCircle, BLEND_ONE, "contact sparks"},
        {kTexWhiteBlob, BLEND_ONE_MINUS_SRC_ALPHA, "the puff"},
        {kTexParticleAtomic, BLEND_ONE, "the player's haze"},
        {kTexParticleFerax, BLEND_ONE, "the ferax's haze"},
        {kTexOvariumParticleBig, BLEND_ONE_MINUS_SRC_ALPHA, "cells of an ovarium bigger than the player"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.what);
        EXPECT_TRUE(std::any_of(renderer->m_Draws.begin(), renderer->m_Draws.end(), [&](const DrawnBatch& d) {
            return d.texture == GetResources().GetTexture(e.texture) && d.dst == e.dst && !d.vertices.empty();
        }));
    }
    EXPECT_EQ(renderer->m_Strips.size(), 2u * 30u); // the biophobe's thirty sparks

    // Nothing of them while the setting is off.
    g_DrawParticlesVar.SetString(L"0");
    renderer->ClearRecord();
    renderer->Render(view);
    EXPECT_TRUE(renderer->m_Strips.empty());
    g_DrawParticlesVar.SetString(L"1");

    // The table forgets the renderers with the renderer that made them.
    renderer->SetParticles(nullptr);
    renderer.reset();
    for (int k = 0; k < kParticleRendererCount; ++k)
        EXPECT_EQ(GetParticleRenderer(static_cast<EParticleRenderer>(k)), nullptr);
    particles.Manager().Draw(1.0f); // skips every system, whose renderer is gone
    ResetSimGlobals();
}

} // namespace
