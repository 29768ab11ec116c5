#include "console/Settings.h"
#include "fakes/FakeRenderDevice.h"
#include "fakes/RecordingRenderer.h"
#include "game/GameFlags.h"
#include "game/GameView.h"
#include "render/Batcher.h"
#include "render/Font.h"
#include "render/FrameParts.h"
#include "render/Image.h"
#include "render/AlphaCells.h"
#include "sim/SimGlobals.h"
#include "sim/World.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tarvo_test::CRecordingRenderer;
using tarvo_test::CScopedFakeDevice;
using tarvo_test::CScopedLogCapture;
using tarvo_test::DrawnBatch;
using tarvo_test::FormatNumber;

// The splash, the menus and the notifications, writing what they are asked into the record.
class CRecordingParts : public IFrameParts {
public:
    explicit CRecordingParts(CRecordingRenderer& renderer) : m_Renderer(renderer) {}
    bool IsLoadingMusic() const override { return m_LoadingMusic; }
    bool HasSplash() const override { return m_Splash; }
    void DrawSplash(IBlobRenderer&) override { Note("part DrawSplash"); }
    bool IsSplashInFinalFade() const override { return m_SplashFinalFade; }
    float GetSplashLevel() const override { return m_SplashLevel; }
    bool IsMainMenuUp() const override { return m_MainMenuUp; }
    float GetMainMenuLogoOpacity() const override { return m_LogoOpacity; }
    void DrawMainMenu(IBlobRenderer&) override { Note("part DrawMainMenu"); }
    void DrawControlSets(IBlobRenderer&) override { Note("part DrawControlSets"); }
    void DrawNotifications(IBlobRenderer&) override { Note("part DrawNotifications"); }
    // Puts the flags and levels back to their initial values, so one parts object can serve a
    // whole table of cases.
    void Reset()
    {
        m_LoadingMusic = m_Splash = m_SplashFinalFade = m_MainMenuUp = false;
        m_SplashLevel = m_LogoOpacity = 0.0f;
    }

    // The cases write these fields directly, and the renderer reads them back through the
    // interface's getters during a frame.
    bool m_LoadingMusic = false;
    bool m_Splash = false;
    bool m_SplashFinalFade = false;
    float m_SplashLevel = 0.0f;
    bool m_MainMenuUp = false;
    float m_LogoOpacity = 0.0f;

private:
    // Appends to the renderer's own call list rather than a separate one; otherwise the order
    // between hooks and parts could not be compared.
    void Note(const std::string& line) { m_Renderer.m_Calls.push_back(line); }
    CRecordingRenderer& m_Renderer;
};

// A renderer drawing a level of extents +-640 x +-480 on an 800 x 600 view at zoom 2, the
// pointer at the centre of the view over the world's origin.
class RenderFrame : public ::testing::Test {
protected:
    RenderFrame()
    {
        ResetSimGlobals();
        DeleteGameFlags();
        m_World->m_Zone = 1;
        m_World->m_BlobCount = 1;
        m_Renderer.SetWorld(m_World.get());
        m_Renderer.SetFrameParts(&m_Parts);
        m_Renderer.Init();
        m_View.SetViewSize(800, 600);
        // Zoom and rectangle have to agree with the view's size: 800 pixels at 2 pixels a unit are
        // 400 units, -200 to 200, and 600 pixels are 300 units, -150 to 150.
        m_View.m_Zoom = 2.0f;
        m_View.m_ViewLeft = -200.0f;
        m_View.m_ViewRight = 200.0f;
        m_View.m_ViewTop = 150.0f;
        m_View.m_ViewBottom = -150.0f;
        m_View.SetPointer(400, 300);
        m_Renderer.m_RecordHooks = true;
        // What Init and the setters recorded is dropped here, so a test's counts start from its
        // own calls.
        m_Renderer.ClearRecord();
    }
    ~RenderFrame() override
    {
        // These console variables are globals that the tests change; without this a later test
        // would start with this one's values.
        for (CConsoleVar* v : {&g_DrawParticlesVar, &g_LevelVignetteVar, &g_DropShadowAlphaVar})
            v->SetString(v->GetDefault(), false);
        DeleteGameFlags();
        ResetSimGlobals();
    }
    // The frame's steps: hooks, parts, the clear and the end.
    std::vector<std::string> Steps() const
    {
        // Filters the record by prefix and keeps its order. Matrix, blend and draw calls are
        // dropped, so a change in batching does not disturb a comparison of steps.
        std::vector<std::string> steps;
        for (const std::string& call : m_Renderer.m_Calls)
            if (call.rfind("hook", 0) == 0 || call.rfind("part", 0) == 0 || call.rfind("Clear", 0) == 0 ||
                call == "EndFrame")
                steps.push_back(call);
        return steps;
    }

    // The order of these members matters: the device and the parts are initialised from the
    // renderer, and the view from the world, so each must follow what it refers to. Destruction
    // runs the other way round.
    CRecordingRenderer m_Renderer;
    CScopedFakeDevice m_Device{800, 600, &m_Renderer};
    CRecordingParts m_Parts{m_Renderer};
    std::unique_ptr<CDavodavuva> m_World = std::make_unique<CDavodavuva>();
    CGameView m_View{*m_World};
};

// Compared as text, so the digits must be written just as the recorder formats the colour.
const std::string kClearToBackground = "Clear 0.035294 0.013725 0.129412 1";

TEST_F(RenderFrame, DrawsItsPartsInTheFixedOrder)
{
    using StepList = std::vector<std::string>;
    // The baseline the cases are derived from. The arrow's first two numbers match the pointer's
    // place in the world: 400 / 2 - 200 = 0 across and 150 - 300 / 2 = 0 up.
    const StepList level = {
        kClearToBackground,     "hook DrawOrbits",        "hook DrawBlobs",          "hook DrawLevelGeometry",
        "hook DrawStars",       "hook DrawIntroScreen",   "hook DrawParticles",      "hook DrawHUD",
        "part DrawControlSets", "part DrawNotifications", "hook DrawAimArrow 0 0 6", "EndFrame"};
    // Takes the list by value, so the baseline stays intact. A step that is not in the list leaves
    // it unchanged, so a misspelt name would go unnoticed here and show up as a failed comparison.
    auto without = [](StepList steps, const std::string& step) {
        std::erase(steps, step);
        return steps;
    };
    // The step to insert after must be in the list: otherwise find returns the end, and inserting
    // one past it is undefined.
    auto withAfter = [](StepList steps, const std::string& after, const StepList& inserted) {
        auto at = std::find(steps.begin(), steps.end(), after);
        steps.insert(at + 1, inserted.begin(), inserted.end());
        return steps;
    };
    struct Case {
        const char* what;
        std::function<void(CRecordingParts&, CDavodavuva&)> setup;
        StepList expected;
    } cases[] = {
        {"a level", [](CRecordingParts&, CDavodavuva&) {}, level},
        {"music loading", [](CRecordingParts& parts, CDavodavuva&) { parts.m_LoadingMusic = true; },
         without(level, "hook DrawIntroScreen")},
        {"no particles", [](CRecordingParts&, CDavodavuva&) { g_DrawParticlesVar.SetInt(0); },
         without(level, "hook DrawParticles")},
        {"touch control", [](CRecordingParts&, CDavodavuva& world) { world.m_MultiTouch = true; },
         without(level, "hook DrawAimArrow 0 0 6")},
        {"tutorial congratulations",
         [](CRecordingParts&, CDavodavuva&) {
             // Both flags are set while one screen is expected, which pins down that the
             // congratulations take precedence over the bonus.
             GetGameFlags().m_CongratsScreen = true;
             GetGameFlags().m_BonusScreen = true;
         },
         withAfter(level, "hook DrawHUD", {"hook DrawTutorialCongrats"})},
        {"tutorial bonus", [](CRecordingParts&, CDavodavuva&) { GetGameFlags().m_BonusScreen = true; },
         withAfter(level, "hook DrawHUD", {"hook DrawTutorialBonus"})},
        {"main menu after the splash",
         [](CRecordingParts& parts, CDavodavuva& world) {
             world.m_Zone = 0;
             parts.m_MainMenuUp = true;
             // No splash is running, but the flag says one is enabled: the logo is then expected
             // at full opacity, although the part reports 0.
             GetGameFlags().m_SplashEnabled = true;
         },
         withAfter(level, "hook DrawHUD", {"hook DrawLogo 1 0", "part DrawMainMenu"})},
        {"main menu without a splash",
         [](CRecordingParts& parts, CDavodavuva& world) {
             world.m_Zone = 0;
             parts.m_MainMenuUp = true;
             // With the splash flag unset, the logo's opacity comes from the menu part, 0.25 here.
             parts.m_LogoOpacity = 0.25f;
         },
         withAfter(level, "hook DrawHUD", {"hook DrawLogo 0.25 0", "part DrawMainMenu"})},
        {"splash running",
         [](CRecordingParts& parts, CDavodavuva& world) {
             world.m_Zone = 0;
             parts.m_MainMenuUp = true;
             // While the splash runs and is not yet in its final fade, no logo hook is expected;
             // the menu part is still drawn.
             parts.m_Splash = true;
         },
         withAfter(level, "hook DrawHUD", {"part DrawSplash", "part DrawMainMenu"})},
        {"splash fading out",
         [](CRecordingParts& parts, CDavodavuva& world) {
             world.m_Zone = 0;
             parts.m_MainMenuUp = true;
             parts.m_Splash = true;
             // In the final fade the logo appears along with the splash. Its expected 0.75 differs
             // from the part's own 0.5, so the menu's value is not simply passed on.
             parts.m_SplashFinalFade = true;
             parts.m_SplashLevel = 0.25f;
             parts.m_LogoOpacity = 0.5f;
         },
         withAfter(level, "hook DrawHUD", {"part DrawSplash", "hook DrawLogo 0.75 0", "part DrawMainMenu"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so what an earlier setup may have changed is put back
        // before the next one runs; a leftover zone 0 or flag would alter the following sequence.
        m_Parts.Reset();
        m_World->m_Zone = 1;
        m_World->m_MultiTouch = false;
        g_DrawParticlesVar.SetInt(1);
        DeleteGameFlags();
        c.setup(m_Parts, *m_World);
        m_Renderer.ClearRecord();
        m_Renderer.Render(m_View);
        EXPECT_EQ(Steps(), c.expected);
    }
}

TEST_F(RenderFrame, LeavesTheMatricesAsItFoundThemWithTheModelViewSelected)
{
    m_Renderer.SetScreenColor4(1, 1, 1, 1);
    m_Renderer.GetScreenBatcher().AddSquare(10, 10, 5); // something for the screen pass
    m_Renderer.Render(m_View);
    EXPECT_EQ(m_Renderer.Count("PushMatrix"), m_Renderer.Count("PopMatrix"));
    // Equal counts alone would also hold for a frame that pushed nothing; two pushes are the least
    // expected with something waiting for the screen pass.
    EXPECT_GE(m_Renderer.Count("PushMatrix"), 2);
    EXPECT_EQ(m_Renderer.m_Stack, MATRIX_MODELVIEW);
    // Every pop happens on the projection stack it was pushed on.
    std::string stack;
    // Remembers the latest stack selection while walking the record. A push or pop before any
    // selection meets the empty string and fails too.
    for (const std::string& call : m_Renderer.m_Calls) {
        if (call.rfind("MatrixStack", 0) == 0)
            stack = call;
        if (call == "PopMatrix" || call == "PushMatrix") {
            EXPECT_EQ(stack, "MatrixStack 1");
        }
    }
}

TEST_F(RenderFrame, End2DSelectsTheModelViewAgain)
{
    m_Renderer.Begin2D();
    m_Renderer.End2D();
    const std::vector<std::string> stacks = m_Renderer.CallsStartingWith("MatrixStack");
    ASSERT_FALSE(stacks.empty());
    EXPECT_EQ(stacks.back(), "MatrixStack 0");
    // 2-D mode is the view in pixels.
    m_Renderer.Begin2D();
    // The view's far corner (800, 600) has to land on (1, 1) in clip space. With a scale of 2 /
    // 800 and an offset of -1, for example, 800 x 2 / 800 - 1 = 1.
    const float* m = m_Renderer.m_LoadedMatrix[MATRIX_PROJECTION];
    EXPECT_FLOAT_EQ(m[0] * 800.0f + m[12], 1.0f);
    EXPECT_FLOAT_EQ(m[5] * 600.0f + m[13], 1.0f);
}

TEST_F(RenderFrame, ARoundArenaWithTheVignetteSitsInAnIndigoDiscOnBlack)
{
    // Black is expected only when the vignette is on and the arena is round; either condition
    // missing leaves the usual background colour and no disc.
    struct Case {
        bool vignette, round;
        std::string clear;
    } cases[] = {
        {true, true, "Clear 0 0 0 1"},
        {false, true, kClearToBackground},
        {true, false, kClearToBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clear + (c.round ? " round" : " lines"));
        g_LevelVignetteVar.SetInt(c.vignette ? 1 : 0);
        m_World->ClearGeometry();
        if (c.round)
            m_World->AddGeometry(std::make_unique<Circle>(0.0f, 0.0f, 100.0f));
        else
            m_World->AddGeometry(std::make_unique<LineSegment>(0.0f, 0.0f, 1.0f, 0.0f));
        m_Renderer.ClearRecord();
        // The two steps are called directly instead of through a whole frame, so a recorded draw
        // can come only from the background.
        m_Renderer.Clear();
        m_Renderer.DrawArenaBackground();
        EXPECT_EQ(m_Renderer.CallsStartingWith("Clear"), std::vector<std::string>{c.clear});
        ASSERT_EQ(m_Renderer.m_Draws.size(), c.vignette && c.round ? 1u : 0u);
        if (m_Renderer.m_Draws.empty())
            continue;
        const DrawnBatch& disc = m_Renderer.m_Draws[0];
        EXPECT_FALSE(disc.textured);
        EXPECT_EQ(disc.vertices[0].x, -170.0f); // "levelVignetteRad" 1.7 x the radius
        EXPECT_EQ(disc.vertices[2].y, 170.0f);
        EXPECT_EQ(disc.vertices[0].color, PackColor(kBackgroundColor[0], kBackgroundColor[1], kBackgroundColor[2], 1));
    }
    // A view the indigo square covers whole: the clear paints the indigo, for a screen less fill.
    m_World->ClearGeometry();
    // The vignette is still on from the last case, which this part relies on. The square would
    // reach 1.7 x 1000 = 1700 units each way, far beyond the 200 x 150 the view shows from its
    // centre.
    m_World->AddGeometry(std::make_unique<Circle>(0.0f, 0.0f, 1000.0f));
    m_Renderer.ClearRecord();
    m_Renderer.Render(m_View);
    EXPECT_EQ(m_Renderer.CallsStartingWith("Clear"), std::vector<std::string>{kClearToBackground});
    // The background square is drawn untextured, so an untextured batch here would mean it had
    // been drawn after all.
    for (const DrawnBatch& batch : m_Renderer.m_Draws)
        EXPECT_TRUE(batch.textured) << "no square of background";
}

// Cells of a picture that change nothing when drawn are left out: the opaque ones where the
// picture multiplies the frame by its alpha (the vignettes), the empty ones of a big sprite.
TEST(AlphaCells, OnlyCellsThatChangeThePictureAreDrawn)
{
    // 32 x 32 texels in cells of 2 x 2: opaque but for a transparent ring four texels wide and
    // one transparent texel at (17, 9). A cell's texels and their neighbours decide.
    std::vector<uint8_t> pixels(32 * 32 * 4, 255);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x < 4 || y < 4 || x >= 28 || y >= 28 || (x == 17 && y == 9))
                pixels[static_cast<size_t>(y * 32 + x) * 4 + 3] = 0;
    CSmartPtr<CImage> image = CImage::Create(PF_RGBA8888, 32, 32, pixels);
    CAlphaCells cells;
    // Sixteen cells a side over 32 texels give the cells of 2 x 2.
    cells.Build(*image, 16);
    EXPECT_TRUE(cells.IsBuiltFor(image.Get()));
    // Row 5 walks in from the left edge. Column 0 sees texels up to 2, inside the ring, and is
    // empty; column 1 sees the opaque texel 4 and is neither; column 2 still sees the transparent
    // texel 3; column 3 sees 5 to 8 and is opaque. In row 4 the lone texel at 17 spoils columns 8
    // and 9, while column 10 starts looking at 19.
    struct Case {
        int column, row;
        bool opaque, empty;
    } cases[] = {
        {0, 5, false, true},  {1, 5, false, false}, {2, 5, false, false}, {3, 5, true, false},
        {8, 4, false, false}, {9, 4, false, false}, {10, 4, true, false}, {15, 15, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cells.IsOpaque(c.column, c.row), c.opaque) << c.column << " " << c.row;
        EXPECT_EQ(cells.IsEmpty(c.column, c.row), c.empty) << c.column << " " << c.row;
    }

    CBatcher batcher;
    batcher.SetState(nullptr, kMultiplyByAlphaBlend);
    // Counts the quads one call adds: the batcher is emptied first, and a quad is six vertices.
    const auto quads = [&](const std::function<void()>& add) {
        batcher.Clear();
        add();
        return batcher.GetCurrent().count / 6;
    };
    int notOpaque = 0;
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            notOpaque += !cells.IsOpaque(column, row);
    const auto multiplying = [&](bool skip, float left) {
        // The inner closure runs after the outer call has returned, so it copies skip and left;
        // capturing those parameters by reference would leave it dangling.
        return [&, skip, left] { AddMultiplyingQuad(batcher, cells, skip, 0, 0, 16, 16, left, 16, -16, 16); };
    };
    EXPECT_EQ(quads(multiplying(false, -16.0f)), 256);
    EXPECT_EQ(quads(multiplying(true, -16.0f)), notOpaque);
    // The picture spans -16 to 16 in cells 2 units wide. The left limit 8.5 falls in column (8.5 +
    // 16) / 2 = 12.25, so columns 12 to 15 remain, four in each of 16 rows.
    EXPECT_EQ(quads(multiplying(false, 8.5f)), 16 * 4) << "the columns the box shows";
    // The sprite: one run of cells in each of the 14 rows that are not wholly empty.
    EXPECT_EQ(quads([&] { AddSpriteCells(batcher, cells, 0, 0, 16, 0); }), 14);

    // A sprite with no empty cell covers the very square AddRotatedSquare gives, turned alike.
    CSmartPtr<CImage> solid = CImage::Create(PF_RGBA8888, 8, 8, std::vector<uint8_t>(8 * 8 * 4, 255));
    CAlphaCells full;
    full.Build(*solid, 4);
    batcher.Clear();
    batcher.AddRotatedSquare(3.0f, -2.0f, 5.0f, 30.0f);
    const BatchVertex* whole = batcher.GetCurrent().vertices;
    // Copied by value because the pointer leads into the batcher's own vertices, which the clear
    // and the next sprite may overwrite.
    const BatchVertex a = whole[0], c = whole[2];
    batcher.Clear();
    AddSpriteCells(batcher, full, 3.0f, -2.0f, 5.0f, 30.0f);
    // Four rows without an empty cell make one quad each. The first quad's vertex 0 and the last
    // quad's vertex 2 are therefore the opposite corners of the whole square.
    ASSERT_EQ(batcher.GetCurrent().count, 4 * 6);
    const BatchVertex* split = batcher.GetCurrent().vertices;
    EXPECT_NEAR(split[0].x, a.x, 1e-5f);
    EXPECT_NEAR(split[0].y, a.y, 1e-5f);
    EXPECT_NEAR(split[3 * 6 + 2].x, c.x, 1e-5f);
    EXPECT_NEAR(split[3 * 6 + 2].y, c.y, 1e-5f);
    EXPECT_EQ(split[3 * 6 + 2].u, 1.0f);
    EXPECT_EQ(split[3 * 6 + 2].v, 1.0f);

    // A picture that is not RGBA has neither kind of cell.
    CSmartPtr<CImage> grey = CImage::Create(PF_L8, 4, 4, std::vector<uint8_t>(16, 255));
    // The same object is built again on purpose: cell (8, 8) was opaque in the first picture, so
    // an answer left over from it would fail here.
    cells.Build(*grey, 16);
    EXPECT_FALSE(cells.IsOpaque(8, 8));
    EXPECT_FALSE(cells.IsEmpty(8, 8));
}

TEST_F(RenderFrame, TexturingIsSwitchedOnlyWhenItChanges)
{
    m_Renderer.EnableTexturing(); // Init left it on
    m_Renderer.DisableTexturing();
    m_Renderer.DisableTexturing();
    m_Renderer.EnableTexturing();
    m_Renderer.EnableTexturing();
    // Five calls leave two records, since a call that asks for the current state writes nothing.
    // The extra parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(m_Renderer.CallsStartingWith("Texturing"), (std::vector<std::string>{"Texturing 0", "Texturing 1"}));
    // A second Init (a new context) keeps the batchers and everything in them.
    CBatcher* world = &m_Renderer.GetWorldBatcher();
    // Opens an additive batch as a marker; the same address alone would not show that the contents
    // survived the second Init.
    m_Renderer.GetWorldBatcher().SetState(nullptr, kAdditiveBlend);
    m_Renderer.Init();
    EXPECT_EQ(&m_Renderer.GetWorldBatcher(), world);
    EXPECT_EQ(m_Renderer.GetWorldBatcher().GetAdditiveBatches().size(), 1u);
}

TEST_F(RenderFrame, CapturesTheViewRoundedUpToMultiplesOfFour)
{
    SetRenderDevice(nullptr);
    // Both sides are one short of a multiple of four, so 1023 x 767 must come back as 1024 x 768.
    CScopedFakeDevice odd(1023, 767, &m_Renderer);
    struct Case {
        int mode;
        // A format of -1 marks the modes for which no image is expected.
        int32_t format;
    } cases[] = {{1, PF_L8}, {3, PF_RGB888}, {4, PF_RGBA8888}, {2, -1}, {0, -1}, {5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CSmartPtr<CImage> image = m_Renderer.CaptureScreen(c.mode);
        ASSERT_EQ(image.IsNull(), c.format < 0);
        if (image.IsNull())
            continue;
        EXPECT_EQ(image->GetFormat(), c.format);
        EXPECT_EQ(image->GetWidth(), 1024);
        EXPECT_EQ(image->GetHeight(), 768);
        // The bytes read are expected to carry the low byte of their index, 44 at position 300,
        // and so to reach the image unshifted.
        EXPECT_EQ(image->GetPixels()[300], 300 & 0xFF);
    }
    m_Renderer.m_ReadSucceeds = false;
    CScopedLogCapture log;
    EXPECT_TRUE(m_Renderer.CaptureScreen(3).IsNull());
    EXPECT_TRUE(log.Contains(L"could not be read"));
}

TEST_F(RenderFrame, AMissingDeviceIsLoggedOnceUntilOneAppears)
{
    SetRenderDevice(nullptr);
    CScopedLogCapture log;
    // Started at 1 so that the zeros checked below must have been written by the call.
    int w = 1, h = 1;
    for (int i = 0; i < 10; ++i)
        m_Renderer.GetViewSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    const std::wstring message = L"IBlobRenderer::GetViewSize() - NULL render device";
    // The first and last occurrence coincide when the message appears once, but also when it is
    // missing, as both searches then return npos; the next check rules that out.
    EXPECT_EQ(log.Text().find(message), log.Text().rfind(message));
    EXPECT_NE(log.Text().find(message), std::wstring::npos);
    // A frame without a device still makes finite matrices.
    m_Renderer.Render(m_View);
    for (float v : m_Renderer.m_LoadedMatrix[MATRIX_PROJECTION])
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(RenderFrame, TheClocksMoveOnlyForwardAndWithTheWorldsTime)
{
    // The animation clock advances by the step times the root of the dilation, 0.1 x 2 = 0.2, and
    // the star clock by the step times the splash level, 0.1 x 0.5 = 0.05.
    m_World->m_TimeDilation = 4.0f;
    m_World->m_SplashLevel = 0.5f;
    m_Renderer.Update(0.1f);
    EXPECT_FLOAT_EQ(m_Renderer.GetAnimTime(), 0.2f);
    EXPECT_FLOAT_EQ(m_Renderer.GetStarClock(), 0.05f);
    // A NaN or infinity added once would stay in the clock for good, so such steps must be ignored
    // just like zero and negative ones.
    for (float dt : {0.0f, -1.0f, NAN, INFINITY}) {
        m_Renderer.Update(dt);
        EXPECT_FLOAT_EQ(m_Renderer.GetAnimTime(), 0.2f) << dt;
    }
    m_World->m_TimeDilation = -1.0f; // never a root of a negative number
    m_Renderer.Update(0.1f);
    EXPECT_FLOAT_EQ(m_Renderer.GetAnimTime(), 0.2f);
    m_Renderer.ResetForLevel();
    EXPECT_EQ(m_Renderer.GetAnimTime(), 0.0f);
    // No frame was rendered in this test, so the record holds just the two hooks of the level
    // reset, orbits before stars.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"hook ResetOrbits", "hook InitStars"}));
}

// Text on the screen batcher, with a real face.
class RenderText : public RenderFrame {
protected:
    RenderText()
    {
        std::filesystem::create_directories(m_Home.InstallDir() + "Fonts");
        // Needs the font installed at this system path; copy_file throws when the source is
        // missing, and the test then fails during construction.
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   m_Home.InstallDir() + "Fonts/DejaVuSans.ttf");
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(m_Font->LoadFont(L"DejaVuSans.ttf", 12, 0.58f, false));
        // With the shadow off a character adds one quad, so the tests can compare the number of
        // quads with the length of the text.
        g_DropShadowAlphaVar.SetFloat(0.0f);
        m_Renderer.SetScreenColor4(1, 1, 1, 1);
    }
    ~RenderText() override { m_Font.reset(); } // its textures before the device
    // The quads of the screen batcher, group by group.
    std::vector<BatchVertex> Corners() const
    {
        // Takes the first of each quad's six vertices, so the size of the result is the number of
        // quads waiting, shadows included.
        std::vector<BatchVertex> out;
        for (const RenderBatch* b : m_Renderer.GetScreenBatcher().GetBatches())
            for (int i = 0; i < b->count; i += 6)
                out.push_back(b->vertices[i]);
        return out;
    }
    // Where the first quad's glyph has its pen and baseline.
    void Anchor(wchar_t first, float& x, float& y) const
    {
        const std::vector<BatchVertex> quads = Corners();
        // A fatal assertion leaves only this helper, not the calling test; x and y then keep the
        // values the caller gave them.
        ASSERT_FALSE(quads.empty());
        // A glyph's quad is offset from the pen by its bearings; taking them away makes the result
        // independent of the letter's shape.
        x = quads[0].x - static_cast<float>(m_Font->GetGlyph(first).left);
        y = quads[0].y - static_cast<float>(m_Font->GetGlyph(first).top);
    }

    tarvo_test::CTempHome m_Home;
    std::unique_ptr<CTTFont> m_Font = std::make_unique<CTTFont>();
};

TEST_F(RenderText, TextIsDrawnAsItStandsAndFormattingIsBounded)
{
    // A text from a language file with conversions in it: drawn literally, every character.
    const std::wstring localized = L"100% %s%n%ls";
    m_Renderer.DrawText(*m_Font, kAlignLeft, 0.1f, 0.1f, localized.c_str());
    // Twelve characters, the space included, give twelve quads; an expanded conversion would
    // change the count.
    EXPECT_EQ(Corners().size(), localized.size());
    // Quads pile up in the batcher until it is freed or flushed, so each count needs an empty
    // start.
    m_Renderer.GetScreenBatcher().Free();
    m_Renderer.DrawTextF(*m_Font, kAlignLeft, 0, 0.1f, 0.1f, L"%ls", localized.c_str());
    EXPECT_EQ(Corners().size(), localized.size());
    m_Renderer.GetScreenBatcher().Free();
    m_Renderer.DrawTextF(*m_Font, kAlignLeft, 0, 0.1f, 0.1f, L"%d%%", 5);
    // The format yields "5%", two characters.
    EXPECT_EQ(Corners().size(), 2u);

    // A result longer than the buffer draws nothing rather than something cut or overrun.
    m_Renderer.GetScreenBatcher().Free();
    const std::wstring huge(5000, L'x');
    m_Renderer.DrawTextF(*m_Font, kAlignLeft, 0, 0.1f, 0.1f, L"%ls", huge.c_str());
    EXPECT_TRUE(Corners().empty());
    // An empty format draws nothing and leaves the colour alone.
    m_Renderer.SetScreenColor4(0.2f, 0.4f, 0.6f, 0.8f);
    const uint32_t color = m_Renderer.GetScreenBatcher().GetPackedColor();
    // The empty and the null format are both tried before the checks, so neither may add a quad or
    // touch the colour.
    m_Renderer.DrawTextF(*m_Font, kAlignLeft, 0, 0.1f, 0.1f, L"");
    m_Renderer.DrawTextF(*m_Font, kAlignLeft, 0, 0.1f, 0.1f, nullptr);
    EXPECT_TRUE(Corners().empty());
    EXPECT_EQ(m_Renderer.GetScreenBatcher().GetPackedColor(), color);
}

TEST_F(RenderText, TheDropShadowIsABlackCopyOnePixelRightAndDown)
{
    for (float shadow : {0.0f, 1.0f, 0.5f}) {
        SCOPED_TRACE(shadow);
        g_DropShadowAlphaVar.SetFloat(shadow);
        m_Renderer.GetScreenBatcher().Free();
        m_Renderer.SetScreenColor4(1.0f, 0.5f, 0.0f, 0.8f);
        m_Renderer.DrawPixelText(*m_Font, kAlignLeft, 100.0f, 100.0f, L"T");
        const std::vector<BatchVertex> quads = Corners();
        ASSERT_EQ(quads.size(), shadow > 0 ? 2u : 1u);
        // The shadow is queued first and so lies beneath; the text is the last quad whether or not
        // there is a shadow.
        const BatchVertex& text = quads.back();
        EXPECT_EQ(text.color, PackColor(1.0f, 0.5f, 0.0f, 0.8f));
        if (shadow > 0) {
            // The shadow's strength is multiplied by the text's own alpha: 0.5 x 0.8 = 0.4, so
            // fading text takes its shadow with it.
            EXPECT_EQ(quads[0].color, PackColor(0, 0, 0, shadow * 0.8f));
            EXPECT_EQ(quads[0].x, text.x + 1.0f);
            // Screen y grows upwards, so one pixel down is a subtraction.
            EXPECT_EQ(quads[0].y, text.y - 1.0f);
        }
        // Drawing the shadow in black must not leak into the batcher's colour, which later text
        // would inherit.
        EXPECT_EQ(m_Renderer.GetScreenBatcher().GetPackedColor(), text.color);
    }
}

TEST_F(RenderText, TextIsPlacedInTheViewInPixelsAndInTheWorld)
{
    float x = 0, y = 0;
    m_Renderer.DrawText(*m_Font, kAlignLeft, 0.5f, 0.25f, L"T"); // fractions of the view, y from the top
    Anchor(L'T', x, y);
    // Half of 800 pixels is 400. A quarter down from the top is 600 - 150 = 450, and the baseline
    // sits half the font size of 12 lower, at 444.
    EXPECT_EQ(x, 400.0f);
    EXPECT_EQ(y, std::trunc(450.0f - 0.5f * 12.0f));

    m_Renderer.Render(m_View); // world text is placed in the view of the frame being drawn
    m_Renderer.GetScreenBatcher().Free();
    m_Renderer.DrawWorldTextF(*m_Font, kAlignLeft, 10.3f, 20.0f, L"T%d", 1);
    Anchor(L'T', x, y);
    // Before snapping the place is 2 x 210.3 = 420.6, which becomes 420.
    EXPECT_EQ(x, 420.0f);                // 2 x (10.3 + 200), snapped
    EXPECT_EQ(y, 340.0f - 0.5f * 12.0f); // 600 - 2 x (150 - 20)

    m_Renderer.GetScreenBatcher().Free();
    m_Renderer.DrawPixelTextF(*m_Font, kAlignLeft, 33.0f, 44.0f, L"T");
    Anchor(L'T', x, y);
    EXPECT_EQ(x, 33.0f);
    // Pixel text gets the same shift of half the font size: 44 - 6 = 38.
    EXPECT_EQ(y, 38.0f);

    // The screen pass draws it in 2-D mode, once, and empties the batcher.
    m_Renderer.ClearRecord();
    m_Renderer.FlushScreen();
    m_Renderer.FlushScreen();
    // The second flush finds nothing waiting and must not enter 2-D mode again, hence a single
    // push for the two calls.
    EXPECT_EQ(m_Renderer.Count("PushMatrix"), 1);
    EXPECT_EQ(m_Renderer.m_Draws.size(), 1u);
    EXPECT_FALSE(m_Renderer.GetScreenBatcher().HasPending());
}

} // namespace
