/*
 * Holds the renderer's common ground: animation clocks, view size, 2D projection, screen capture,
 * text and the flushing of batched quads. Text methods convert their coordinates to pixels and
 * queue glyphs in the screen batcher, which FlushScreen draws between Begin2D and End2D. World
 * sprites collect in a separate batcher that FlushWorld draws under the matrices already in force,
 * so the caller sets those first. Pixel coordinates have their origin at the bottom left, with y
 * pointing up.
 */
#include "render/BlobRenderer.h"

#include "console/Settings.h"
#include "core/Log.h"
#include "core/Math.h"
#include "diag/FrameStats.h"
#include "game/GameView.h"
#include "render/Batcher.h"
#include "render/Font.h"
#include "render/FrameParts.h"
#include "render/OrbitPredictor.h"
#include "particles/ParticleSystemBase.h"
#include "render/StarField.h"
#include "render/ParticleRendererSet.h"
#include "render/RenderDevice.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

namespace {

// Formatted text is bounded: 4095 characters and the terminator.
constexpr int kFormatBufferSize = 4096;

// Takes the place of a null pointer in the constructor and SetFrameParts, so m_Parts can be used
// without a test.
IFrameParts g_NoFrameParts;

// Adding 3 and clearing the two low bits turns 1366 into 1368 and leaves 1368 as it is.
int RoundUpToFour(int n) { return (n + 3) & ~3; }

} // namespace

IBlobRenderer::IBlobRenderer()
    : m_WorldBatcher(std::make_unique<CBatcher>()), m_ScreenBatcher(std::make_unique<CBatcher>()),
      m_FrameGraph(std::make_unique<FrameGraph>(2)), m_Parts(&g_NoFrameParts), m_Stars(std::make_unique<CStarField>()),
      m_Orbits(std::make_unique<COrbitPredictor>())
{
    m_FrameGraph->m_Scale = 100.0f;
    m_FrameGraph->SetChannelColor(0, 1.0f, 1.0f, 1.0f, 0.5f);
    m_FrameGraph->SetChannelColor(1, 1.0f, 1.0f, 0.0f, 0.5f);
    m_FrameGraph->SetCapacity(250);
}

IBlobRenderer::~IBlobRenderer() = default;

// ---- life ----

bool IBlobRenderer::Init()
{
    SetupDeviceState();
    m_TexturingOn = true; // a new context starts with the state SetupDeviceState made
    return true;
}

// The pointer is borrowed: the parts must outlive their use here, or be replaced by passing null
// first.
void IBlobRenderer::SetFrameParts(IFrameParts* parts) { m_Parts = parts ? parts : &g_NoFrameParts; }

void IBlobRenderer::Update(float dt)
{
    // The clocks accumulate, so a single NaN or infinite step would spoil them until the next
    // level.
    if (dt > 0.0f && IsFinite(dt)) {
        const float dilation = m_World ? std::max(0.0f, m_World->m_TimeDilation) : 1.0f;
        const float splashLevel = m_World ? m_World->m_SplashLevel : 1.0f;
        // The square root softens the effect of time dilation: at a dilation of 4 the animations
        // run twice as fast, not four times. Clamping at 0 above keeps a negative dilation from
        // producing NaN.
        m_AnimTime += std::sqrt(dilation) * dt;
        m_StarClock += dt * splashLevel;
    }
    // The work is done in the condition. It runs even when dt is 0, and PredictOrbitStep has to
    // return false eventually or the frame never ends.
    while (PredictOrbitStep()) {
    }
}

void IBlobRenderer::ResetForLevel()
{
    m_AnimTime = 0.0f;
    m_StarClock = 0.0f;
    ResetOrbits();
    InitStars();
    // The cards of the level that went are gone with it, and so is their creature's cloud.
    DropDemoParticles();
    m_LoggedUnknownWall = false;
}

// ---- view and coordinates ----

void IBlobRenderer::GetViewSize(int& width, int& height)
{
    IRenderDevice* device = GetRenderDevice();
    if (!device) {
        // Logs once per outage: the flag is cleared as soon as a device is found again. Meanwhile
        // callers get a view of 0 by 0.
        if (!m_LoggedNoDevice)
            LogError(L"IBlobRenderer::GetViewSize() - NULL render device");
        m_LoggedNoDevice = true;
        width = height = 0;
        return;
    }
    m_LoggedNoDevice = false;
    device->GetViewSize(width, height);
}

void IBlobRenderer::ViewSizeF(float& width, float& height)
{
    int w = 0, h = 0;
    GetViewSize(w, h);
    width = static_cast<float>(w);
    height = static_cast<float>(h);
}

CSmartPtr<CCamera> IBlobRenderer::CreateCamera()
{
    int w = 0, h = 0;
    GetViewSize(w, h);
    return CSmartPtr<CCamera>(new CCamera(this, w, h));
}

void IBlobRenderer::SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    CSmartPtr<CCamera> camera = CreateCamera();
    // The camera takes the depth range first and top before bottom, unlike this method's own
    // parameters.
    camera->SetOrtho(nearZ, farZ, left, right, top, bottom);
    camera->Activate();
}

// Saves the current projection and sets one unit to one pixel. Each call needs a matching End2D,
// or the matrix stack keeps growing and the old projection is not restored.
void IBlobRenderer::Begin2D()
{
    float w = 0, h = 0;
    ViewSizeF(w, h);
    SetMatrixStack(MATRIX_PROJECTION);
    PushMatrix();
    LoadIdentity();
    SetOrtho(0.0f, w, 0.0f, h, -1.0f, 1.0f);
}

void IBlobRenderer::End2D()
{
    // The pop acts on the selected stack, and drawing since Begin2D may have selected another one.
    SetMatrixStack(MATRIX_PROJECTION);
    PopMatrix();
    // What follows (the world's sprites, the menus' matrices) works on the model-view.
    SetMatrixStack(MATRIX_MODELVIEW);
}

// The mode also serves as the number of bytes per pixel when the buffer is sized. The result is a
// null pointer for a mode without a format, an empty view or a failed read.
CSmartPtr<CImage> IBlobRenderer::CaptureScreen(int mode)
{
    const int32_t format = GetCaptureFormat(mode);
    if (format < 0)
        return CSmartPtr<CImage>();
    int w = 0, h = 0;
    GetViewSize(w, h);
    // A width divisible by four makes every row's byte count divisible by four too, whatever the
    // pixel size. The image can therefore be up to three pixels larger than the view each way.
    w = RoundUpToFour(w);
    h = RoundUpToFour(h);
    if (w <= 0 || h <= 0)
        return CSmartPtr<CImage>();
    // Widening before multiplying keeps the product from overflowing int. Bytes the read does not
    // write stay 0.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(mode), 0);
    if (!ReadPixels(mode, w, h, pixels.data())) {
        LogError(L"the frame buffer could not be read (%d x %d)", w, h);
        return CSmartPtr<CImage>();
    }
    return CImage::Create(format, w, h, std::move(pixels));
}

// ---- text ----

void IBlobRenderer::DrawTextAt(const CTTFont& font, int alignment, float x, float y, const wchar_t* text, int length)
{
    if (!text || !text[0])
        return;
    CBatcher& batcher = *m_ScreenBatcher;
    const float shadowAlpha = g_DropShadowAlphaVar.GetFloat();
    // The shadow is queued before the text so that the text lies over it, one pixel right and one
    // down. Its opacity is multiplied by the text's, so both fade together: 0.5 with text at 0.5
    // gives 0.25.
    if (shadowAlpha > 0.0f) {
        const uint32_t saved = batcher.GetPackedColor();
        float r, g, b, a;
        batcher.GetColor(r, g, b, a);
        batcher.SetColor(0.0f, 0.0f, 0.0f, shadowAlpha * a);
        font.DrawString(batcher, alignment, x + 1.0f, y - 1.0f, text, length, true);
        // Restoring the packed value brings back the exact bytes, with no rounding through floats.
        batcher.SetPackedColor(saved);
    }
    font.DrawString(batcher, alignment, x, y, text, length, false);
}

// Uses up args, so the caller must not read them again and still has to call va_end.
void IBlobRenderer::DrawFormattedAt(const CTTFont& font, int alignment, float x, float y, const wchar_t* format,
                                    va_list args)
{
    if (!format || !format[0])
        return;
    wchar_t buffer[kFormatBufferSize];
    // Unlike vsnprintf, vswprintf returns a negative value when the text does not fit, so overlong
    // text is dropped whole rather than cut.
    if (vswprintf(buffer, kFormatBufferSize, format, args) < 0)
        return; // too long for the buffer, or an argument that does not convert
    DrawTextAt(font, alignment, x, y, buffer, -1);
}

// Takes fractions of the view, with y measured from the top: in a 1280 by 720 view, (0.5, 0.25)
// becomes pixel (640, 540).
void IBlobRenderer::DrawText(const CTTFont& font, int alignment, float x, float y, const wchar_t* text, int length)
{
    float w = 0, h = 0;
    ViewSizeF(w, h);
    DrawTextAt(font, alignment, x * w, (1.0f - y) * h, text, length);
}

void IBlobRenderer::DrawTextF(const CTTFont& font, int alignment, int /*reserved*/, float x, float y,
                              const wchar_t* format, ...)
{
    if (!format || !format[0])
        return;
    float w = 0, h = 0;
    ViewSizeF(w, h);
    va_list args;
    va_start(args, format);
    DrawFormattedAt(font, alignment, x * w, (1.0f - y) * h, format, args);
    va_end(args);
}

void IBlobRenderer::DrawWorldTextF(const CTTFont& font, int alignment, float worldX, float worldY,
                                   const wchar_t* format, ...)
{
    if (!format || !format[0] || !m_View)
        return;
    float w = 0, h = 0;
    ViewSizeF(w, h);
    // With a zoom of 2 and the left edge at 100, world x 110.3 is 20.6 pixels in and becomes 20.
    // Whole pixels keep the glyphs from being smeared between neighbours.
    const float x = std::trunc(m_View->m_Zoom * (worldX - m_View->m_ViewLeft));
    const float y = std::trunc(h - m_View->m_Zoom * (m_View->m_ViewTop - worldY));
    va_list args;
    va_start(args, format);
    DrawFormattedAt(font, alignment, x, y, format, args);
    va_end(args);
}

void IBlobRenderer::DrawPixelTextF(const CTTFont& font, int alignment, float x, float y, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    DrawFormattedAt(font, alignment, x, y, format, args);
    va_end(args);
}

void IBlobRenderer::DrawPixelText(const CTTFont& font, int alignment, float x, float y, const wchar_t* text, int length)
{
    DrawTextAt(font, alignment, x, y, text, length);
}

// The colour stays in force for later screen quads and text until it is set again.
void IBlobRenderer::SetScreenColor(const float rgba[4]) { m_ScreenBatcher->SetColorV(rgba); }

void IBlobRenderer::SetScreenColor4(float r, float g, float b, float a) { m_ScreenBatcher->SetColor(r, g, b, a); }

void IBlobRenderer::FlushScreen()
{
    // Spares an idle frame the matrix changes and the temporary camera of Begin2D.
    if (!m_ScreenBatcher->HasPending())
        return;
    Begin2D();
    m_ScreenBatcher->Flush(*this, false);
    End2D();
}

void IBlobRenderer::FlushWorld() { m_WorldBatcher->Flush(*this, false); }

// m_TexturingOn mirrors the device's switch to skip redundant calls. Calling SetTexturing directly
// would leave it stale, and the next call here might then do nothing.
void IBlobRenderer::EnableTexturing()
{
    if (m_TexturingOn)
        return;
    m_TexturingOn = true;
    SetTexturing(true);
}

void IBlobRenderer::DisableTexturing()
{
    if (!m_TexturingOn)
        return;
    m_TexturingOn = false;
    SetTexturing(false);
}
