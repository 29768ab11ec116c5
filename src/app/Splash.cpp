/*
 * Times and draws the start-up splash as three phases, each counted down in m_Time. Advance moves
 * the clock, changes phase, applies a pending skip and then derives the level that Draw uses. Draw
 * shows a picture in phases 0 and 1 and nothing in phase 2. The splash's key binding set is active
 * for exactly the object's lifetime.
 */
#include "app/Splash.h"

#include "console/KeyBindings.h"
#include "render/Batcher.h"
#include "render/BlobRenderer.h"
#include "render/Font.h"
#include "render/Resources.h"
#include "ui/UiDraw.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const wchar_t* kSplashBindings = L"splash";
constexpr int kSplashFont = 8;

// A texture that is not available is passed over, so the splash keeps its timing without the
// picture. The level goes in as the alpha of a white tint.
void DrawPicture(IBlobRenderer& renderer, ETexture id, BlendPair blend, float x0, float y0, float w, float h,
                 float level)
{
    CTexture* texture = GetResources().GetTexture(id);
    if (!texture)
        return;
    CBatcher& batcher = renderer.GetWorldBatcher();
    batcher.SetState(texture, blend);
    batcher.SetColor(1.0f, 1.0f, 1.0f, level);
    batcher.AddQuad(x0, y0, x0 + w, y0, x0 + w, y0 + h, x0, y0 + h);
}

} // namespace

CSplashScreen::CSplashScreen() { ActivateBindingSet(kSplashBindings); }

CSplashScreen::~CSplashScreen()
{
    CResources& store = GetResources();
    for (ETexture id : {kTexStartEmblem, kTexMakerMark})
        if (CTexture* texture = store.GetTexture(id))
            texture->Release();
    // The large face is used only here: its glyphs upload again if anything draws with it.
    const CTTFont& font = store.GetFont(kSplashFont);
    for (int c = 0; c < GlyphSet::kGlyphCount; ++c)
        if (CTexture* glyph = font.GetGlyph(c).texture.get())
            glyph->Release();
    DeactivateBindingSet(kSplashBindings);
}

void CSplashScreen::Advance(float dt)
{
    m_Time -= dt;
    if (IsFinished())
        return;
    if (m_Time < 0.0f) {
        ++m_Phase;
        // Adding the new length keeps the overshoot: a phase 0 that ends at -0.1 starts phase 1 at
        // 8.4, not 8.5.
        m_Time += m_Phase == 1 ? kSecondPhaseLength : kFinalFadeLength;
    }
    // The skip may move m_Time, so the level is computed after it.
    ApplySkip();
    UpdateLevel();
}

void CSplashScreen::ApplySkip()
{
    if (!m_Skip || m_Phase >= 2)
        return;
    const float f = kFadeOut[m_Phase], h = kHold[m_Phase], i = kFadeIn[m_Phase];
    const float d = m_Time - (f + h);
    if (d > 0.0f) {
        // Picks the fade-out time with the same level as the unfinished fade-in. In phase 0 at
        // m_Time 4, d is 1 and the fade-in is half done, so m_Time becomes 0.5, where the fade-out
        // is also at one half.
        m_Time = f * (1.0f - d / i);
        m_Skip = false;
    } else if (m_Time >= f) {
        m_Time = f;
        m_Skip = false;
    }
    // Already fading out: the request waits for the next phase.
}

void CSplashScreen::UpdateLevel()
{
    const int p = std::min(m_Phase, 2);
    const float f = kFadeOut[p], h = kHold[p], i = kFadeIn[p];
    const float d = m_Time - (f + h);
    float v = 0.0f;
    if (d > 0.0f)
        v = 1.0f - d / i;
    else if (m_Time >= f || (m_Phase == 2 && m_Time < 0.001f))
        v = 1.0f;
    else
        v = m_Time / f;
    v = std::clamp(v, 0.0f, 1.0f);
    // Squaring makes the fade gentle near black: halfway through, the level is 0.25.
    m_Level = v * v;
}

bool CSplashScreen::IsFinished() const { return m_Phase == 2 && m_Time < 0.001f; }

bool CSplashScreen::IsInFinalFade() const { return m_Phase == 2 && m_Time >= 0.001f && m_Time < kFinalFadeLength; }

float CSplashScreen::GetWorldLevel() const
{
    if (m_Phase != 0 || m_Time <= 3.0f)
        return 1.0f;
    // The world fades in over the first two seconds: m_Time 5 gives 0, 4 gives 0.5 and 3 gives 1.
    return 1.0f - (m_Time - 3.0f) / 2.0f;
}

void CSplashScreen::Draw(IBlobRenderer& renderer) const
{
    if (IsFinished() || m_Level < 0.001f || m_Phase >= 2)
        return;
    int w = 0, h = 0;
    renderer.GetViewSize(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    if (m_Phase == 0) {
        DrawPicture(renderer, kTexStartEmblem, kAdditiveBlend, std::trunc(fw / 2.0f - 128.0f),
                    std::trunc(fh / 2.0f - 128.0f), 256.0f, 256.0f, m_Level);
        return;
    }
    // The mark is four times as wide as high and fits the shorter side: a 1280 by 720 view gives
    // 720 by 180 at (280, 270).
    const float s = std::min(fw, fh);
    DrawPicture(renderer, kTexMakerMark, kAlphaBlend, std::trunc(fw / 2.0f - s / 2.0f),
                std::trunc(fh / 2.0f - s / 8.0f), s, s / 4.0f, m_Level);
    const float f = kFadeOut[1], hold = kHold[1];
    if (m_Time >= f + hold)
        return;
    // The line under the mark fades in over the hold.
    float k = std::clamp((f + hold - m_Time) / hold, 0.0f, 1.0f);
    k *= k;
    CTTFont& font = GetResources().GetFont(kSplashFont);
    font.SetFontColor(1.0f, 1.0f, 1.0f, m_Level * k);
    renderer.SetScreenColor4(0.8f, 0.9f, 1.0f, m_Level * k);
    renderer.DrawText(font, kAlignCenter, 0.5f, 0.8f, LocalizedText(L"PresentsE").CStr());
}
