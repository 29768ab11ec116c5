// The colour rules of the world drawing as the player sees them, drawn by the GL renderer with
// the game's own pictures into a real window: the player cyan, a bigger blob red, a smaller one
// violet-blue, the deep indigo behind them, and nothing where a picture is missing.
#include "app/WindowInput.h"
#include "app/X11Window.h"
#include "console/Settings.h"
#include "core/File.h"
#include "game/GameFlags.h"
#include "game/GameView.h"
#include "render/Batcher.h"
#include "render/Image.h"
#include "render/AlphaCells.h"
#include "render/Resources.h"
#include "render/gl/GLBlobRenderer.h"
#include "sim/SimGlobals.h"
#include "sim/World.h"
#include "support/TestSupport.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace tarvo_test;

namespace {

using Rgb = std::array<double, 3>;

// An 800 x 600 window showing the world around its origin at zoom 1: the player (radius 30) in
// the middle, a bigger blob (radius 40) to its left and a smaller one (radius 15) to its right,
// with no stars, sparkles or glow to mix in.
class WorldPixels : public ::testing::Test {
protected:
    static constexpr int kWidth = 800, kHeight = 600;

    void SetUp() override
    {
        TARVO_REQUIRE_DISPLAY();
        ResetSimGlobals();
        DeleteGameFlags();
        m_Window.SetRequestedSize(kWidth, kHeight);
        ASSERT_TRUE(m_Window.Create(CWideString(L"Tarvo pixel test"), false, 0, nullptr));
        m_Renderer.Init();
        g_DrawSparklesVar.SetInt(0);
        g_DrawFeedingGlowVar.SetInt(0);
        LoadPictures(GameDir() + "/");
        m_World->m_Zone = 1;
        m_World->m_StarSize = 0.0f;
        AddBlob(0.0f, 0.0f, 30.0f);
        AddBlob(-200.0f, 0.0f, 40.0f);
        AddBlob(200.0f, 0.0f, 15.0f);
        m_Renderer.SetWorld(m_World.get());
        m_View.SetViewSize(kWidth, kHeight);
        m_View.m_Zoom = 1.0f;
        m_View.m_ViewLeft = -400.0f;
        m_View.m_ViewRight = 400.0f;
        m_View.m_ViewTop = 300.0f;
        m_View.m_ViewBottom = -300.0f;
        m_View.m_Fade = 1.0f;
    }
    void TearDown() override
    {
        for (CConsoleVar* v : {&g_DrawSparklesVar, &g_DrawFeedingGlowVar})
            v->SetString(v->GetDefault(), false);
        m_Renderer.SetWorld(nullptr);
        if (m_World)
            m_World->ClearBlobs();
        ReleaseAllTextures();
        m_Window.Destroy();
        DeleteGameFlags();
        ResetSimGlobals();
    }

    void LoadPictures(const std::string& folder)
    {
        SetInstallDirectory(CWideString::FromUtf8(folder));
        GetResources().LoadTextures();
    }
    void AddBlob(float x, float y, float radius)
    {
        CBlob& blob = *m_World->AddBlob();
        blob.m_X = x;
        blob.m_Y = y;
        blob.SetRadius(radius, 2.0f);
    }
    void Draw()
    {
        m_Renderer.Render(m_View);
        glFinish();
        m_Frame = m_Renderer.CaptureScreen(3);
        ASSERT_FALSE(m_Frame.IsNull());
    }
    // The mean colour of the pixels within r of the view pixel (x, y), y from the bottom.
    Rgb Mean(int cx, int cy, int r) const
    {
        Rgb sum{};
        int n = 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r)
                    continue;
                const uint8_t* p = m_Frame->GetPixels() + (static_cast<size_t>(y) * static_cast<size_t>(m_Frame->GetWidth()) +
                                                            static_cast<size_t>(x)) * 3;
                for (int c = 0; c < 3; ++c)
                    sum[static_cast<size_t>(c)] += p[c];
                ++n;
            }
        for (double& s : sum)
            s /= n;
        return sum;
    }

    CTempHome m_Home;
    CScopedLogCapture m_Log;
    IWindowInput m_Input;
    CX11Window m_Window{m_Input};
    GLBlobRenderer m_Renderer;
    std::unique_ptr<CDavodavuva> m_World = std::make_unique<CDavodavuva>();
    CGameView m_View{*m_World};
    CSmartPtr<CImage> m_Frame;
};

std::string Show(const Rgb& c)
{
    return std::to_string(static_cast<int>(c[0])) + " " + std::to_string(static_cast<int>(c[1])) + " " +
           std::to_string(static_cast<int>(c[2]));
}

TEST_F(WorldPixels, ThePlayerIsCyanBiggerBlobsRedSmallerOnesVioletBlueOnDeepIndigo)
{
    Draw();
    const Rgb player = Mean(400, 300, 20), bigger = Mean(200, 300, 25), smaller = Mean(600, 300, 9);
    const Rgb background = Mean(400, 450, 3);
    // Cyan: green and blue well above red.
    EXPECT_GT(player[1], player[0] + 40) << Show(player);
    EXPECT_GT(player[2], player[0] + 40) << Show(player);
    // Red, keeping some green and blue.
    EXPECT_GT(bigger[0], bigger[1] + 40) << Show(bigger);
    EXPECT_GT(bigger[0], bigger[2] + 40) << Show(bigger);
    EXPECT_GT(bigger[2], background[2]) << Show(bigger);
    // Violet-blue: blue first, then red, green least.
    EXPECT_GT(smaller[2], smaller[0] + 20) << Show(smaller);
    EXPECT_GT(smaller[0], smaller[1] + 20) << Show(smaller);
    // Red 9, green 3.5 and blue 33 out of 255.
    EXPECT_NEAR(background[0], 9, 1) << Show(background);
    EXPECT_NEAR(background[1], 3, 1) << Show(background);
    EXPECT_NEAR(background[2], 33, 1) << Show(background);
}

TEST_F(WorldPixels, ABlobWhosePictureIsMissingShowsNothing)
{
    CTempDir folder;
    std::filesystem::copy(GameDir() + "/Textures", folder / "Textures");
    std::filesystem::remove(folder / "Textures/simple_big.tga");
    LoadPictures(folder.Path() + "/");
    EXPECT_TRUE(m_Log.Contains(L"error loading tga file Textures/simple_big.tga"));
    Draw();
    const Rgb background = Mean(400, 450, 3), bigger = Mean(200, 300, 25), smaller = Mean(600, 300, 9);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(bigger[static_cast<size_t>(c)], background[static_cast<size_t>(c)], 1.0) << Show(bigger);
    EXPECT_GT(smaller[2], background[2] + 40) << "the others are drawn as before";
}

// The vignette drawn in cells, its opaque middle left out, and a big turned sprite drawn in its
// cells, its empty parts left out, give the frame the whole quads give.
TEST_F(WorldPixels, PicturesDrawnInCellsChangeNoPixel)
{
    CTexture* disc = GetResources().GetTexture(kTexWhiteBlob);
    CTexture* picture = GetResources().GetTexture(kTexSimpleInter);
    CTexture* sparkle = GetResources().GetTexture(kTexAnimSparkle);
    CAlphaCells discCells, sparkleCells;
    discCells.Build(*disc->GetImage(), 16);
    sparkleCells.Build(*sparkle->GetImage(), 8);
    const auto draw = [&](bool inCells) {
        m_Renderer.ClearColorBuffer(kBackgroundColor);
        m_Renderer.Begin2D();
        CBatcher batcher;
        batcher.SetState(picture, kAlphaBlend);
        batcher.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        batcher.AddQuad(-100.0f, -150.0f, 900.0f, -150.0f, 900.0f, 750.0f, -100.0f, 750.0f);
        batcher.SetState(sparkle, kAdditiveBlend);
        if (inCells)
            AddSpriteCells(batcher, sparkleCells, 420.0f, 280.0f, 250.0f, 37.0f);
        else
            batcher.AddRotatedSquare(420.0f, 280.0f, 250.0f, 37.0f);
        batcher.SetState(disc, kMultiplyByAlphaBlend);
        batcher.SetColor(0.0f, 0.0f, 0.0f, 1.0f);
        const float hx = 0.8f * kWidth, hy = 0.8f * kHeight;
        if (inCells)
            AddMultiplyingQuad(batcher, discCells, true, 400.0f, 300.0f, hx, hy, 0.0f, kWidth, 0.0f, kHeight);
        else
            batcher.AddQuad(400.0f - hx, 300.0f - hy, 400.0f + hx, 300.0f - hy, 400.0f + hx, 300.0f + hy, 400.0f - hx,
                            300.0f + hy);
        batcher.Flush(m_Renderer, true);
        m_Renderer.End2D();
        glFinish();
        return m_Renderer.CaptureScreen(3);
    };
    const CSmartPtr<CImage> whole = draw(false), split = draw(true);
    ASSERT_FALSE(whole.IsNull() || split.IsNull());
    int worst = 0;
    size_t differing = 0;
    for (size_t i = 0; i < whole->GetByteSize(); ++i) {
        const int d = std::abs(whole->GetPixels()[i] - split->GetPixels()[i]);
        worst = std::max(worst, d);
        differing += d != 0;
    }
    EXPECT_LE(worst, 1) << "a step of one in a channel is the most a cell's edge may round differently";
    EXPECT_LT(differing, whole->GetByteSize() / 1000);
}

} // namespace
