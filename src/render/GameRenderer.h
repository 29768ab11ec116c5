#pragma once
#include "game/GameInterfaces.h"

class IBlobRenderer;

// The game's renderer seam served by the one blob renderer: the game asks for frames, clocks,
// resources and screenshots through IGameRenderer, and this passes them on to the renderer,
// the resource store, the texture registry and the render device.
class CGameRenderer : public IGameRenderer {
public:
    explicit CGameRenderer(IBlobRenderer& renderer) : m_Renderer(renderer) {}

    bool IsPresent() const override { return true; }
    bool Init() override;
    void SetWorld(CDavodavuva* world) override;
    void SetParticles(CWorldParticles* particles) override;
    // The resource store and the particle renderers, the first time.
    void LoadResources() override;
    // After a new window: the textures come back at their next bind.
    void ReloadTextures() override;
    // Before a window goes.
    void ReleaseTextures() override;
    bool CanRender() const override;
    void Render(const CGameView& view) override;
    void ReleaseDeviceResources() override;
    void Update(float dt) override;
    void ResetForLevel() override;
    void ToggleStats() override;
    void ApplyDetailLevel(int lod) override;
    bool GetViewSize(int& width, int& height) const override;
    int GetVerticalPad() const override;
    bool CaptureScreen(int components, ScreenImage& image) override;
    // A TGA file under the user's directory; false (logged) when any write or the close fails.
    bool WriteScreenshot(const ScreenImage& image, const CWideString& path) override;

private:
    IBlobRenderer& m_Renderer;
};
