// One frame of the game, in its fixed order.
#include "render/BlobRenderer.h"

#include "console/Settings.h"
#include "diag/FrameStats.h"
#include "game/GameFlags.h"
#include "game/GameView.h"
#include "render/Batcher.h"
#include "render/FrameParts.h"
#include "render/AlphaCells.h"
#include "render/Resources.h"
#include "render/Texture.h"
#include "sim/World.h"

#include <algorithm>

namespace {

constexpr float kOpaqueBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// The vignettes' disc is left out where it is opaque, in cells of a 16th of its side.
constexpr int kVignetteCells = 16;
// The aiming arrow is this many pixels in size at the pointer.
constexpr float kAimArrowPixels = 12.0f;

} // namespace

void IBlobRenderer::Render(const CGameView& view)
{
    m_View = &view;
    Clear();
    // The game has eased the zoom and placed the world rectangle of this frame.
    SetOrtho(view.m_ViewLeft, view.m_ViewRight, view.m_ViewBottom, view.m_ViewTop, -g_ArenaBottom, g_ArenaBottom);
    DrawArenaBackground();
    const bool everything = !m_FullScreenLayersOnly;

    if (everything) {
        DrawOrbits();
        DrawBlobs();
        DrawLevelGeometry();
        DrawStars();
        if (!m_Parts->IsLoadingMusic())
            DrawIntroScreen();
    }
    FlushWorld();
    if (everything && g_DrawParticlesVar.GetBool()) {
        DrawParticles();
        FlushWorld();
    }
    DrawLevelVignette();
    FlushWorld();

    // From here the world batcher collects pixel-coordinate overlays, drawn in 2-D mode below.
    DrawScreenVignette();
    if (everything) {
        DrawHUD();
        if (m_World && m_World->m_Zone == 0)
            DrawMenuWorldOverlays();
    }
    Begin2D();
    FlushWorld();
    End2D();
    FlushScreen();

    if (everything) {
        const GameFlags& flags = GetGameFlags();
        if (flags.m_CongratsScreen)
            DrawTutorialCongrats();
        else if (flags.m_BonusScreen)
            DrawTutorialBonus();
        m_Parts->DrawControlSets(*this);
        m_Parts->DrawNotifications(*this);
        if (!m_World || !m_World->m_MultiTouch) {
            float x = 0.0f, y = 0.0f;
            view.PointerToWorld(x, y);
            DrawAimArrow(x, y, kAimArrowPixels / view.m_Zoom);
        }
    }

    FeedFrameGraph();
    if (m_ShowStats)
        DrawStats();
    FlushScreen();
    EndFrame();
}

bool IBlobRenderer::IsRoundArenaWithVignette() const
{
    return g_LevelVignetteVar.GetBool() && m_World && m_World->m_GeometryCount > 0 && m_World->Geometry(0) &&
           m_World->Geometry(0)->GetKind() == ILevelGeom::kKindCircle;
}

float IBlobRenderer::ArenaBackgroundHalfSize() const
{
    if (!IsRoundArenaWithVignette())
        return 0.0f;
    const float r = g_LevelVignetteRadVar.GetFloat() * static_cast<const Circle*>(m_World->Geometry(0))->m_R;
    return r > 0.0f ? r : 0.0f;
}

// The arena's square of background covers the whole view: clearing to the background then
// shows the same for a full screen of fill less.
bool IBlobRenderer::ArenaBackgroundCoversView() const
{
    const float r = ArenaBackgroundHalfSize();
    return r > 0.0f && m_View && m_View->m_ViewLeft >= -r && m_View->m_ViewRight <= r && m_View->m_ViewBottom >= -r &&
           m_View->m_ViewTop <= r;
}

void IBlobRenderer::Clear()
{
    ClearColorBuffer(IsRoundArenaWithVignette() && !ArenaBackgroundCoversView() ? kOpaqueBlack : kBackgroundColor);
}

void IBlobRenderer::DrawArenaBackground()
{
    SetMatrixStack(MATRIX_MODELVIEW);
    LoadIdentity();
    const float r = ArenaBackgroundHalfSize();
    if (!(r > 0.0f) || ArenaBackgroundCoversView())
        return;
    m_WorldBatcher->SetState(nullptr, kAlphaBlend);
    m_WorldBatcher->SetColorV(kBackgroundColor);
    m_WorldBatcher->AddSquare(0.0f, 0.0f, r);
    m_WorldBatcher->FlushCurrent(*this);
}

// Everything outside the round arena fades to black: what is drawn is multiplied by the disc's
// alpha.
void IBlobRenderer::DrawLevelVignette()
{
    CTexture* disc = GetResources().GetTexture(kTexWhiteBlob);
    if (!m_World || !m_View || !disc)
        return;
    const float r = g_LevelVignetteRadVar.GetFloat() * m_World->m_ArenaExtent;
    if (!(r > 0.0f) || !disc->HasImage())
        return;
    m_WorldBatcher->SetState(disc, kMultiplyByAlphaBlend);
    m_WorldBatcher->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Only what lies in the view and outside the disc's opaque middle changes the frame.
    const CGameView& view = *m_View;
    const bool magnified = 2.0f * r * view.m_Zoom >= static_cast<float>(disc->GetImage()->GetWidth());
    AddMultiplyingQuad(*m_WorldBatcher, CellsOf(*disc, kVignetteCells), magnified, 0.0f, 0.0f, r, r, view.m_ViewLeft,
                       view.m_ViewRight, view.m_ViewBottom, view.m_ViewTop);
}

const CAlphaCells& IBlobRenderer::CellsOf(const CTexture& texture, int grid)
{
    CAlphaCells& cells = m_Cells[{&texture, grid}];
    if (!cells.IsBuiltFor(texture.GetImage().Get()) && !texture.GetImage().IsNull())
        cells.Build(*texture.GetImage(), grid);
    return cells;
}

// Darkens the corners of the screen, in pixels.
void IBlobRenderer::DrawScreenVignette()
{
    CTexture* disc = GetResources().GetTexture(kTexWhiteBlob);
    if (!disc || !disc->HasImage())
        return;
    float w = 0, h = 0;
    ViewSizeF(w, h);
    const float cx = 0.5f * w, cy = 0.5f * h;
    const float hx = g_VignetteXRadVar.GetFloat() * w, hy = g_VignetteYRadVar.GetFloat() * h;
    m_WorldBatcher->SetState(disc, kMultiplyByAlphaBlend);
    m_WorldBatcher->SetColor(0.0f, 0.0f, 0.0f, 1.0f);
    const bool magnified = 2.0f * std::min(hx, hy) >= static_cast<float>(disc->GetImage()->GetWidth());
    AddMultiplyingQuad(*m_WorldBatcher, CellsOf(*disc, kVignetteCells), magnified, cx, cy, hx, hy, 0.0f, w, 0.0f, h);
}

// Behind the main menu: the splash, the logo and the menu.
void IBlobRenderer::DrawMenuWorldOverlays()
{
    IFrameParts& parts = *m_Parts;
    const bool splash = parts.HasSplash();
    if (splash)
        parts.DrawSplash(*this);
    if (parts.IsMainMenuUp() && (!splash || parts.IsSplashInFinalFade())) {
        const float afterSplash =
            splash ? 1.0f - parts.GetSplashLevel() : (GetGameFlags().m_SplashEnabled ? 1.0f : 0.0f);
        DrawLogo(std::max(afterSplash, parts.GetMainMenuLogoOpacity()), false);
    }
    parts.DrawMainMenu(*this);
}

void IBlobRenderer::FeedFrameGraph()
{
    const MicroTime last = GetFrameStats().m_Last;
    m_FrameGraph->AddSample(0, last > 0 ? 1.0e6f / static_cast<float>(last) : 0.0f);
    m_FrameGraph->AddSample(1, GetGameFlags().m_SmoothedFps);
}

void IBlobRenderer::DrawStats()
{
    SetScreenColor4(1.0f, 1.0f, 1.0f, 1.0f);
    DrawTextF(GetResources().GetFont(0), kAlignLeft, 0, 0.0f, 0.01f, L"fps: %.0f",
              static_cast<double>(GetGameFlags().m_SmoothedFps));
}
