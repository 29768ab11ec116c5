#pragma once
#include "core/RefCount.h"

class IBlobRenderer;

// A projection, a view and a viewport, put into the renderer's matrices through its lower face.
// The renderer makes a fresh one for each switch between world and screen coordinates
// (IBlobRenderer::SetOrtho); nothing reaches the renderer until the camera is activated.
// The zoom and the world rectangle the camera shows are the game's (CGameView).
class CCamera : public CRefCountBase {
public:
    // The defaults below, then SetScreenSize. A null renderer makes a camera that applies
    // nothing.
    CCamera(IBlobRenderer* renderer, int screenWidth, int screenHeight);

    // An orthographic window. A window of no width or height, or a depth range of no depth
    // (a level of no extent, a view of no size), would make the matrix infinite: such an extent
    // becomes one unit around its centre, and such a depth range -1..1.
    void SetOrtho(float nearZ, float farZ, float left, float right, float top, float bottom);
    void SetScreenSize(int width, int height);
    // The first call applies the projection, the viewport and the view.
    void Activate();
    bool IsActive() const { return m_Active; }

    void ApplyProjection();
    void ApplyView();
    void ApplyViewport();

    // Column-major, as the lower face's LoadMatrix takes them.
    void GetProjectionMatrix(float m[16]) const;
    void GetViewMatrix(float m[16]) const;

    float m_Near = 1.0f, m_Far = 2.0f;
    float m_Left = -0.5f, m_Right = 0.5f, m_Top = 0.5f, m_Bottom = -0.5f;
    float m_Position[3] = {0.0f, 0.0f, 0.0f};
    float m_Side[3] = {-1.0f, 0.0f, 0.0f};
    float m_Up[3] = {0.0f, 1.0f, 0.0f};
    float m_Forward[3] = {0.0f, 0.0f, -1.0f};
    // Fractions of the screen.
    float m_ViewportLeft = 0.0f, m_ViewportRight = 1.0f, m_ViewportTop = 1.0f, m_ViewportBottom = 0.0f;
    int m_ScreenWidth = 2, m_ScreenHeight = 2;
    bool m_Perspective = true; // a frustum rather than an orthographic window

private:
    IBlobRenderer* m_Renderer;
    bool m_Active = false;
};
