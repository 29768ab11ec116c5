#pragma once

class CDavodavuva;
class ScriptSequence;

// What the player sees of the world: the zoom (pixels per world unit) easing toward its
// target, the limits that keep the whole level able to fit on screen and the player from
// filling it, the world rectangle of the frame, and the pointer. The game keeps it up to date
// every frame, with or without a window; the renderer only draws through it.
class CGameView {
public:
    explicit CGameView(const CDavodavuva& world) : m_World(&world) {}

    void SetViewSize(int width, int height);
    int GetViewWidth() const { return m_ViewWidth; }
    int GetViewHeight() const { return m_ViewHeight; }

    void UpdateZoomLimits(bool snap);
    // Once per frame: eases the zoom at a rate independent of the frame rate.
    void UpdateZoom(float smoothedFps);
    void ZoomBy(float factor);
    void SetTargetZoom(float zoom);
    void SetZoom(float zoom);
    // A level (or the menu's world) has just been built.
    void ResetForLevel(ScriptSequence* tutorial);
    // The frame's world rectangle around the player, kept within 50 pixels of the level.
    void UpdateViewRect();

    // The pointer in view pixels, y downward from the top.
    void SetPointer(int x, int y)
    {
        m_MouseX = x;
        m_MouseY = y;
    }
    void PointerToWorld(float& x, float& y) const { ScreenToWorld(static_cast<float>(m_MouseX), static_cast<float>(m_MouseY), x, y); }
    void ScreenToWorld(float sx, float sy, float& x, float& y) const;
    void WorldToScreen(float x, float y, float& sx, float& sy) const;

    float m_Zoom = 1.0f;
    float m_TargetZoom = 1.0f;
    float m_MinZoom = 0.0f;
    float m_MaxZoom = 10.0f;
    float m_EdgeMarginX = 50.0f;
    float m_EdgeMarginY = 50.0f;
    float m_ViewLeft = -0.5f;
    float m_ViewRight = 0.5f;
    float m_ViewTop = 0.5f;
    float m_ViewBottom = -0.5f;
    int m_MouseX = 0;
    int m_MouseY = 0;
    // Opacity of the whole world drawing: 0.4 behind the main menu, otherwise set every frame
    // by the level introduction.
    float m_Fade = 0.0f;
    // Opacity of the heads-up display: 0 at start, steps of 0.1 a frame toward "drawHUD", 0
    // while a card shows.
    float m_HudFade = 0.0f;

    // The zoom never drops to 0 or below, whatever the view and the level: a view too small
    // for the 50-pixel margins still shows the level at this scale.
    static constexpr float kSmallestZoom = 0.001f;
    static constexpr float kLargestZoom = 10.0f;

private:
    const CDavodavuva* m_World;
    int m_ViewWidth = 0;
    int m_ViewHeight = 0;
};
