// What lies over the world beside the HUD's texts: the size-goal gauge, the dimmer, the
// tutorial's bonus and congratulation panels and the game's logo.
#include "render/BlobRenderer.h"

#include "console/Localization.h"
#include "game/GameView.h"
#include "render/Batcher.h"
#include "render/Font.h"
#include "render/HudLayout.h"
#include "render/Image.h"
#include "render/Resources.h"
#include "sim/World.h"

#include <algorithm>

namespace {

constexpr int kPanelFont = 6;

// The part of the size-goal pictures between the small dot and the big one.
constexpr float kGaugeStartU = 0.131f;
constexpr float kGaugeSpanU = 0.738f;

bool Drawable(const CTexture* texture) { return texture && texture->HasImage(); }

} // namespace

// Queues quads in the world batcher in view pixels and leaves the flush to others. The shell is
// queued before the inerts texture is checked, so without that texture the shell stands alone.
void IBlobRenderer::DrawSizeGoal(float alpha)
{
    if (!m_World)
        return;
    const CDavodavuva& world = *m_World;
    const SizeGoalPositions pos = ComputeSizeGoal(world.m_TotalMass, world.Blob(0).m_Mass,
                                                  world.m_DisplayedPlayerMass, world.m_TargetMass);
    CResources& store = GetResources();
    CTexture* shell = store.GetTexture(kTexSizeGoalShell);
    if (!pos.m_Show || !Drawable(shell))
        return;
    float w = 0, h = 0;
    int iw = 0, ih = 0;
    GetViewSize(iw, ih);
    w = static_cast<float>(iw);
    h = static_cast<float>(ih);
    const CImage& picture = *shell->GetImage();
    const float e = 0.4f * w;
    // Keeps the shell picture's proportions: in a view 1000 pixels wide e is 400, so a picture
    // four times as wide as high gets a height of 100.
    const float height = e * static_cast<float>(picture.GetHeight()) / static_cast<float>(picture.GetWidth());
    const float cx = 0.5f * w, cy = 0.97f * h;
    const float x0 = cx - 0.5f * e, x1 = cx + 0.5f * e, y0 = cy - 0.5f * height, y1 = cy + 0.5f * height;
    const float fade = WorldFade();
    CBatcher& batcher = *m_WorldBatcher;

    batcher.SetState(shell, kAdditiveBlend);
    batcher.SetColor(1.0f, 1.0f, 1.0f, alpha * fade * 0.5f);
    batcher.AddQuad(x0, y0, x1, y0, x1, y1, x0, y1);

    CTexture* inerts = store.GetTexture(kTexSizeGoalInerts);
    if (!Drawable(inerts))
        return;
    // Ratio 0 falls at x0 + 0.131e and ratio 1 at x1 - 0.131e, the same places where u() reads the
    // picture, so a bar shows its part of the picture unstretched.
    const float left = cx - kGaugeSpanU * e / 2.0f, right = cx + kGaugeSpanU * e / 2.0f;
    const auto pixelX = [&](float r) { return (1.0f - r) * left + r * right; };
    const auto u = [](float r) { return kGaugeStartU + kGaugeSpanU * r; };
    const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const auto bar = [&](float from, float to) {
        const float xs[4] = {pixelX(from), pixelX(to), pixelX(to), pixelX(from)};
        const float ys[4] = {y0, y0, y1, y1};
        const float us[4] = {u(from), u(to), u(to), u(from)};
        batcher.AddQuadUV(xs, ys, us, vs);
    };
    batcher.SetState(inerts, kAdditiveBlend);
    if (!world.m_PlayerDead) {
        const float a = alpha * fade * 0.5f;
        batcher.SetColor(0.3f, 0.5f, 0.9f, a);
        // Blue ends at the smaller value and the second bar covers the difference: growth from 0.4
        // to 0.5 gives blue up to 0.4 and green from there to 0.5; a loss from 0.5 to 0.4 gives
        // the same spans with red.
        bar(0.0f, std::min(pos.m_Player, pos.m_Before));
        // What the last second brought: green for growth, red for loss.
        if (pos.m_Player >= pos.m_Before)
            batcher.SetColor(0.0f, 1.0f, 0.0f, a);
        else
            batcher.SetColor(1.0f, 0.0f, 0.0f, a);
        bar(std::min(pos.m_Player, pos.m_Before), std::max(pos.m_Player, pos.m_Before));
    }
    // The goal: a thin mark, white at the goal and fading away from it on both sides.
    const float a = alpha * fade;
    const float g = pixelX(pos.m_Goal), mark = 0.002f * w, gu = u(pos.m_Goal);
    // The two quads share the edge at g and run from white to black, which adds nothing under
    // additive blending. In a view 1000 pixels wide the mark reaches 2 pixels to each side.
    for (int side = -1; side <= 1; side += 2) {
        const float outer = g + static_cast<float>(side) * mark;
        const float xs[4] = {g, outer, outer, g};
        const float ys[4] = {y0, y0, y1, y1};
        const float us[4] = {gu, gu + static_cast<float>(side) * 0.002f, gu + static_cast<float>(side) * 0.002f, gu};
        const float colors[4][4] = {{1, 1, 1, a}, {0, 0, 0, a}, {0, 0, 0, a}, {1, 1, 1, a}};
        batcher.AddQuadUVColors(xs, ys, us, vs, colors);
    }
}

// With narrow set the dimmer is a full-height column twice halfWidth wide; otherwise it covers the
// view and halfWidth is ignored.
void IBlobRenderer::DrawDimmer(float alpha, bool narrow, float halfWidth)
{
    if (alpha < 0.02f)
        return;
    int iw = 0, ih = 0;
    GetViewSize(iw, ih);
    const float w = static_cast<float>(iw), h = static_cast<float>(ih);
    const float hx = narrow ? halfWidth : 0.5f * w, hy = 0.5f * h;
    CBatcher& batcher = *m_WorldBatcher;
    batcher.SetState(nullptr, kAlphaBlend);
    batcher.SetColor(0.0f, 0.0f, 0.0f, alpha);
    batcher.AddQuad(-hx, -hy, hx, -hy, hx, hy, -hx, hy);
    Begin2D();
    PushMatrix();
    Translate(0.5f * w, 0.5f * h, 0.0f);
    // The quad is centred on the origin, so it has to be flushed while the translation to the
    // view's middle is in force; after PopMatrix it would lie around the corner instead.
    batcher.FlushCurrent(*this);
    PopMatrix();
    End2D();
}

// keys and ys are read in parallel, so both must hold at least count entries.
void IBlobRenderer::DrawTutorialPanel(const wchar_t* const* keys, const float* ys, int count, float promptY)
{
    // Drawn first so that the texts lie over it, and darker once the world has nearly faded out.
    // The 190 has no effect here because narrow is false.
    DrawDimmer(WorldFade() < 0.1f ? 0.8f : 0.6f, false, 190.0f);
    CTTFont& font = GetResources().GetFont(kPanelFont);
    SetScreenColor4(0.8f, 0.9f, 1.0f, 0.6f);
    font.SetFontColor(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < count; ++i)
        DrawText(font, kAlignCenter, 0.5f, ys[i], Localize(keys[i]));
    const bool touch = m_World && m_World->m_MultiTouch;
    DrawText(font, kAlignCenter, 0.5f, promptY, Localize(touch ? L"DoubleTouchToContinueE" : L"PressSpaceToContinueE"));
    FlushScreen();
}

void IBlobRenderer::DrawTutorialBonus()
{
    static const wchar_t* const kKeys[] = {L"Tut_Bonus1", L"Tut_Bonus2", L"Tut_Bonus3"};
    static const float kYs[] = {0.35f, 0.4f, 0.5f};
    DrawTutorialPanel(kKeys, kYs, 3, 0.66f);
}

void IBlobRenderer::DrawTutorialCongrats()
{
    static const wchar_t* const kKeys[] = {L"Tut_Congrats1", L"Tut_Congrats2"};
    static const float kYs[] = {0.35f, 0.4f};
    DrawTutorialPanel(kKeys, kYs, 2, 0.48f);
}

void IBlobRenderer::DrawLogo(float alpha, bool large)
{
    CTexture* logo = GetResources().GetTexture(kTexGameLogo);
    // The negated comparison also turns away an alpha that is not a number.
    if (!Drawable(logo) || !(alpha > 0.0f))
        return;
    int iw = 0, ih = 0;
    GetViewSize(iw, ih);
    const float w = static_cast<float>(iw), h = static_cast<float>(ih);
    // The smaller ratio wins, so the logo scales with the tighter direction: a 2428 x 684 view
    // gives min(1, 2) = 1 and a small logo of 512 x 128.
    const float f = std::min(h / 684.0f, w / 1214.0f) * (large ? 1.5f : 1.0f);
    const float width = 512.0f * f, height = 128.0f * f;
    // The height is 128f, so adding 64f centres the large logo vertically. Its middle lies 9.5% of
    // its width left of the view's centre, while the small logo starts 4% of the view's width
    // beyond the left edge.
    const float top = large ? 0.5f * h + 64.0f * f : 0.97f * h;
    const float left = large ? 0.5f * w - 0.595f * width : -0.04f * w;
    CBatcher& batcher = *m_WorldBatcher;
    batcher.SetState(logo, kAlphaBlend);
    batcher.SetColor(1.0f, 1.0f, 1.0f, 0.64f * alpha);
    batcher.AddQuad(left, top - height, left + width, top - height, left + width, top, left, top);
    Begin2D();
    batcher.FlushCurrent(*this);
    End2D();
}
