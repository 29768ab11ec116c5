/*
 * Forwards the game's rendering calls, holding no state beyond a reference to the blob renderer,
 * which must outlive it. Frames, clocks and captures go to that renderer, while texture reloads
 * and view queries go to global services and the render device. The device is looked up on each
 * call and may be null, so the queries have an answer for that case.
 */
#include "render/GameRenderer.h"

#include "render/BlobRenderer.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TargaIO.h"
#include "render/Texture.h"

#include <algorithm>

bool CGameRenderer::Init() { return m_Renderer.Init(); }

void CGameRenderer::SetWorld(CDavodavuva* world) { m_Renderer.SetWorld(world); }

void CGameRenderer::SetParticles(CWorldParticles* particles) { m_Renderer.SetParticles(particles); }

void CGameRenderer::LoadResources()
{
    GetResources().Load(m_Renderer.GetWorldBatcher());
    m_Renderer.CreateParticleRenderers();
}

void CGameRenderer::ReloadTextures() { ReuploadResidentTextures(); }

void CGameRenderer::ReleaseTextures() { ReleaseAllTextures(); }

bool CGameRenderer::CanRender() const
{
    const IRenderDevice* device = GetRenderDevice();
    return device && device->CanRender();
}

void CGameRenderer::Render(const CGameView& view) { m_Renderer.Render(view); }

void CGameRenderer::ReleaseDeviceResources() { m_Renderer.ReleaseDeviceResources(); }

void CGameRenderer::Update(float dt) { m_Renderer.Update(dt); }

void CGameRenderer::ResetForLevel() { m_Renderer.ResetForLevel(); }

void CGameRenderer::ToggleStats() { m_Renderer.ToggleStats(); }

void CGameRenderer::ApplyDetailLevel(int lod) { m_Renderer.ApplyDetailLevel(lod); }

bool CGameRenderer::GetViewSize(int& width, int& height) const
{
    const IRenderDevice* device = GetRenderDevice();
    // Without a device the outputs stay untouched, so the caller must look at the result first.
    if (!device)
        return false;
    device->GetViewSize(width, height);
    return true;
}

int CGameRenderer::GetVerticalPad() const
{
    const IRenderDevice* device = GetRenderDevice();
    // A negative pad counts as 0, as does a missing device.
    return device ? std::max(0, device->GetVerticalPad()) : 0;
}

bool CGameRenderer::CaptureScreen(int components, ScreenImage& image)
{
    CSmartPtr<CImage> captured = m_Renderer.CaptureScreen(components);
    // The image is written only after a successful capture; on failure it keeps its old contents.
    if (captured.IsNull())
        return false;
    image.m_Width = captured->GetWidth();
    image.m_Height = captured->GetHeight();
    // The requested count travels with the pixels because WriteScreenshot derives the picture's
    // format from it.
    image.m_Components = components;
    // Copied, so the pixels stay valid once the captured image is released.
    image.m_Pixels.assign(captured->GetPixels(), captured->GetPixels() + captured->GetByteSize());
    return true;
}

bool CGameRenderer::WriteScreenshot(const ScreenImage& image, const CWideString& path)
{
    CSmartPtr<CImage> picture =
        CImage::Create(GetCaptureFormat(image.m_Components), image.m_Width, image.m_Height, image.m_Pixels);
    if (picture.IsNull())
        return false;
    CImageIO_Targa writer;
    return writer.WriteImage(path.CStr(), *picture);
}
