// The heads-up display over a level: the time-warp gauge, the size-goal gauge, the goal line
// with its counter, the level code, the end-of-level messages and the music notices.
#include "render/BlobRenderer.h"

#include "console/Localization.h"
#include "console/Settings.h"
#include "game/Game.h"
#include "game/GameFlags.h"
#include "game/GameView.h"
#include "game/ScriptSequence.h"
#include "render/Batcher.h"
#include "render/Font.h"
#include "render/FrameParts.h"
#include "render/HudLayout.h"
#include "render/Resources.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>

namespace {

// The font indices of the HUD's texts.
constexpr int kFontSmall = 2;
constexpr int kFontMedium = 4;
constexpr int kFontLarge = 6;
constexpr int kFontTitle = 7;

// Below this the HUD does not draw.
constexpr float kHiddenHud = 0.02f;

CTTFont& Font(int index) { return GetResources().GetFont(index); }

// The gauge's two quads from `low` to `peak` to `high` (gauge coordinates, also the texture's
// u) over the pixel rows y0..y1, bright at the peak and clear at the ends.
void AddPeakedBand(CBatcher& batcher, const CGameView& view, int width, float y0, float y1, float low, float peak,
                   float high)
{
    // Maps gauge 0..1 to 34%..66% of the view's width, snaps to a whole pixel and converts to
    // world units. At width 1280, g = 0.25 gives 0.42 x 1280 = 537.6, cut to 537; with zoom 2 and
    // left edge 100 that is 368.5.
    const auto worldX = [&](float g) { return std::trunc((0.34f + 0.32f * g) * static_cast<float>(width)) / view.m_Zoom + view.m_ViewLeft; };
    // Pixel rows count down from the top while world y goes up, hence the subtraction; y0 is the
    // upper row.
    const float top = view.m_ViewTop - y0 / view.m_Zoom, bottom = view.m_ViewTop - y1 / view.m_Zoom;
    const float clear[4] = {1.0f, 1.0f, 1.0f, 0.0f}, bright[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The first quad rises from clear to bright, the second falls back to clear. Both compute the
    // peak's x from the same value, so no gap opens between them.
    for (int half = 0; half < 2; ++half) {
        const float a = half == 0 ? low : peak, b = half == 0 ? peak : high;
        const float xs[4] = {worldX(a), worldX(b), worldX(b), worldX(a)};
        const float ys[4] = {bottom, bottom, top, top};
        const float us[4] = {a, b, b, a};
        const float* ca = half == 0 ? clear : bright;
        const float* cb = half == 0 ? bright : clear;
        const float colors[4][4] = {{ca[0], ca[1], ca[2], ca[3]}, {cb[0], cb[1], cb[2], cb[3]},
                                    {cb[0], cb[1], cb[2], cb[3]}, {ca[0], ca[1], ca[2], ca[3]}};
        batcher.AddQuadUVColors(xs, ys, us, vs, colors);
    }
}

} // namespace

// Draws the HUD's parts, each behind its own test. The gauge and the goal line use m_World and
// m_View unchecked, so the null test must stay first. The gauge depends on the zone and not on the
// HUD fade, and the music notices run even while the game is paused.
void IBlobRenderer::DrawHUD()
{
    if (!m_World || !m_View)
        return;
    const CDavodavuva& world = *m_World;
    const float h = m_View->m_HudFade;
    if (world.m_Zone != 0)
        DrawTimeWarpGauge();
    // The product decides whether to draw, but only h is passed on: DrawGoalLine applies WorldFade
    // itself, to the goal text and not to the level code.
    if (h * WorldFade() > kHiddenHud && !world.m_PlayerDead)
        DrawGoalLine(h);
    const GameFlags& flags = GetGameFlags();
    if (!flags.m_Paused && !flags.m_CongratsScreen && !flags.m_BonusScreen)
        DrawEndMessages(h);
    DrawMusicNotices(h);
}

void IBlobRenderer::DrawTimeWarpGauge()
{
    const TimeWarpGauge gauge = ComputeTimeWarpGauge(m_World->m_TimeDilation, m_World->m_MaxSlowdown,
                                                     m_World->m_MaxTimeDilation);
    if (!gauge.m_Show)
        return;
    CResources& store = GetResources();
    int w = 0, h = 0;
    GetViewSize(w, h);
    const float y0 = std::trunc(0.9f * static_cast<float>(h)), y1 = std::trunc(0.98f * static_cast<float>(h));
    CBatcher& batcher = *m_WorldBatcher;
    // The layers are separate batches: this one peaks at the gauge's centre, the shell below at
    // its value. A texture without an image leaves out its own layer only.
    if (CTexture* inerts = store.GetTexture(kTexTimeWarpInerts); inerts && inerts->HasImage()) {
        batcher.SetState(inerts, kAdditiveBlend);
        AddPeakedBand(batcher, *m_View, w, y0, y1, gauge.m_Low, gauge.m_Centre, gauge.m_High);
        batcher.FlushCurrent(*this);
    }
    if (CTexture* shell = store.GetTexture(kTexTimeWarpShell); shell && shell->HasImage()) {
        const float v = gauge.m_Value;
        batcher.SetState(shell, kAdditiveBlend);
        // The band reaches 0.5 either side of the value, is cut at 0 and 1, and is then squeezed
        // into 0.07..0.93. For v = 0.25 the low end is 0.07, the peak 0.07 + 0.215 = 0.285 and the
        // high end 0.07 + 0.645 = 0.715.
        AddPeakedBand(batcher, *m_View, w, y0, y1, 0.07f + 0.86f * std::max(0.0f, v - 0.5f), 0.07f + 0.86f * v,
                      0.07f + 0.86f * std::min(1.0f, v + 0.5f));
        batcher.FlushCurrent(*this);
    }
}

void IBlobRenderer::DrawGoalLine(float h)
{
    const CDavodavuva& world = *m_World;
    const int32_t goals = world.m_GoalFlags;
    // A special goal wins over a size goal: with both flags set, the text line is used even when
    // the gauge setting is on.
    const bool sizeGoal = !(goals & kGoalSpecials) && (goals & (kGoalBiggest | kGoalMajority | kGoalBiggestNoGravity));
    if (g_DrawSizeGoalVar.GetBool() && sizeGoal) {
        DrawSizeGoal(h);
    } else if (const CWideString line = GoalLineText(world); !line.IsEmpty()) {
        SetScreenColor4(0.8f, 0.9f, 1.0f, WorldFade() * 0.6f * h);
        DrawText(Font(kFontMedium), kAlignCenter, 0.5f, 0.03f, line.CStr());
    }
    SetScreenColor4(0.8f, 0.9f, 1.0f, h * 0.6f);
    if (!world.m_ScoreKey.IsEmpty()) {
        const CWideString label = Localize(L"HUD_Level");
        DrawTextF(Font(kFontSmall), kAlignLeft, 0, 0.01f, 0.98f, L"%ls %ls", label.CStr(), world.m_ScoreKey.CStr());
    }
}

void IBlobRenderer::DrawEndMessages(float h)
{
    // The fonts are shared through the resource store and keep their colour between frames, so an
    // earlier highlight alpha is cleared here first.
    for (int f : {kFontSmall, kFontMedium, kFontLarge, kFontTitle})
        Font(f).SetFontColor(1.0f, 1.0f, 1.0f, 1.0f);
    for (const HudText& text : EndOfLevelTexts(*m_World, h, g_DrawHUDVar.GetBool(), g_DrawOrbitVar.GetBool())) {
        CTTFont& font = Font(text.m_Font);
        // Only a character after a marker takes this colour, with m_Highlight as its opacity; the
        // others use the screen colour set next.
        font.SetFontColor(1.0f, 1.0f, 1.0f, text.m_Highlight);
        SetScreenColor(text.m_Color);
        DrawText(font, kAlignCenter, 0.5f, text.m_Y, Localize(text.m_Key));
    }
}

void IBlobRenderer::DrawMusicNotices(float h)
{
    const IFrameParts& parts = *m_Parts;
    // The HUD is forced hidden while a card shows and before the start-up is over.
    const ScriptSequence* cards = m_World ? dynamic_cast<const ScriptSequence*>(&m_World->TutorialScript()) : nullptr;
    const bool forcedHidden = (cards && cards->GetCurrent()) || !g_StartupDone;
    CWideString track;
    float played = 0.0f;
    const wchar_t* notice = nullptr;
    // A current track rules out the sounds notice, even when no credit shows for it. The credit
    // and the track's own loading notice can appear together, at heights 0.98 and 0.95.
    if (parts.GetCurrentTrack(track, played)) {
        const float alpha = SoundtrackCreditAlpha(h, played, forcedHidden);
        if (alpha > 0.0f) {
            SetScreenColor4(0.8f, 0.9f, 1.0f, alpha);
            const CWideString label = Localize(L"HUD_Soundtrack");
            DrawTextF(Font(kFontSmall), kAlignCenter, 0, 0.5f, 0.98f, L"%ls: %ls", label.CStr(), track.CStr());
        }
        if (parts.IsLoadingMusic() && !g_StreamMusicVar.GetBool())
            notice = L"HUD_LoadingTrackE";
    } else if (parts.IsLoadingSounds()) {
        notice = L"HUD_LoadingSoundsE";
    }
    if (notice) {
        // Full opacity: unlike the credit, the notice does not follow the HUD fade.
        SetScreenColor4(0.8f, 0.9f, 1.0f, 1.0f);
        DrawText(Font(kFontLarge), kAlignCenter, 0.5f, 0.95f, Localize(notice));
    }
}
