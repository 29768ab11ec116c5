#include "game/GameView.h"

#include "console/Settings.h"
#include "core/Math.h"
#include "game/ScriptSequence.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>

void CGameView::SetViewSize(int width, int height)
{
    m_ViewWidth = std::max(0, width);
    m_ViewHeight = std::max(0, height);
}

void CGameView::UpdateZoomLimits(bool snap)
{
    const CDavodavuva& world = *m_World;
    const float w = static_cast<float>(m_ViewWidth);
    const float h = static_cast<float>(m_ViewHeight);

    if (world.m_PlayerDead)
        m_MaxZoom = m_Zoom; // a dead player's view may no longer zoom in
    else if (world.m_Zone != 0 && world.m_ZoomAllowed)
        m_MaxZoom = world.m_ZoomInLimit / world.Blob(0).m_Radius;
    // Also catches a player of radius 0 (an infinite limit) and a NaN.
    if (!(m_MaxZoom <= kLargestZoom))
        m_MaxZoom = kLargestZoom;

    m_TargetZoom = std::min(m_TargetZoom, m_MaxZoom);
    // A target resting at the minimum follows the minimum as it changes.
    if (m_TargetZoom == m_MinZoom)
        m_TargetZoom = 0.01f;

    // The zoom at which the whole level fits with 50 pixels to spare on every side.
    float minimum = std::min((h - 100.0f) / (g_ArenaBottom - g_ArenaTop), (w - 100.0f) / (g_ArenaRight - g_ArenaLeft));
    if (!(minimum >= kSmallestZoom) || !IsFinite(minimum))
        minimum = kSmallestZoom;
    m_MinZoom = minimum;
    m_TargetZoom = std::max(m_TargetZoom, m_MinZoom);
    if (!IsFinite(m_TargetZoom))
        m_TargetZoom = m_MinZoom;
    if (snap)
        m_Zoom = m_TargetZoom;
}

void CGameView::UpdateZoom(float smoothedFps)
{
    UpdateZoomLimits(false);
    if (m_World->m_MultiTouch && g_MaxZoomSpeedVar.GetFloat() != 9999.0f)
        g_MaxZoomSpeedVar.SetFloat(9999.0f);

    // At 60 frames a second k is the setting itself; other rates keep the same easing per second.
    float k = 0.0f;
    if (smoothedFps > 0.0f)
        k = std::pow(g_ZoomSmoothnessVar.GetFloat(), 60.0f / smoothedFps);
    const float limit = g_MaxZoomSpeedVar.GetFloat() * m_Zoom;
    float d = std::clamp(m_TargetZoom - m_Zoom, -limit, limit);
    m_Zoom += d * (1.0f - k);
    if (!(m_Zoom >= kSmallestZoom) || !IsFinite(m_Zoom))
        m_Zoom = std::max(m_MinZoom, kSmallestZoom);
    m_EdgeMarginX = m_EdgeMarginY = 50.0f / m_Zoom;
}

void CGameView::ZoomBy(float factor)
{
    m_TargetZoom *= factor;
    UpdateZoomLimits(false);
}

void CGameView::SetTargetZoom(float zoom)
{
    m_TargetZoom = zoom;
    UpdateZoomLimits(false);
}

void CGameView::SetZoom(float zoom)
{
    m_TargetZoom = zoom;
    UpdateZoomLimits(true);
}

void CGameView::ResetForLevel(ScriptSequence* tutorial)
{
    m_MaxZoom = 15.0f;
    SetZoom(m_World->m_StartZoom);
    if (tutorial)
        tutorial->FillUnsetZoom(m_Zoom);
    m_Fade = m_World->m_Zone != 0 ? 0.0f : 0.4f;
    m_EdgeMarginX = m_EdgeMarginY = 50.0f / m_Zoom;
}

void CGameView::UpdateViewRect()
{
    const CBlob& player = m_World->Blob(0);
    const float px = player.m_X, py = player.m_Y;
    const float halfW = 0.5f * static_cast<float>(m_ViewWidth) / m_Zoom;
    const float halfH = 0.5f * static_cast<float>(m_ViewHeight) / m_Zoom;
    m_ViewLeft = px - halfW;
    m_ViewRight = px + halfW;
    m_ViewTop = py + halfH;
    m_ViewBottom = py - halfH;

    const float xmin = g_ArenaLeft, xmax = g_ArenaRight;
    const float ymin = g_ArenaTop, ymax = g_ArenaBottom;

    float m = m_EdgeMarginX;
    if (m_ViewRight - m_ViewLeft > (xmax - xmin) + 2.0f * m) {
        float width = m_ViewRight - m_ViewLeft;
        m_ViewLeft = 0.5f * (xmin + xmax) - 0.5f * width;
        m_ViewRight = m_ViewLeft + width;
    } else if (m_ViewLeft < xmin - m) {
        float shift = (xmin - m) - m_ViewLeft;
        m_ViewLeft += shift;
        m_ViewRight += shift;
    } else if (m_ViewRight > xmax + m) {
        float shift = m_ViewRight - (xmax + m);
        m_ViewLeft -= shift;
        m_ViewRight -= shift;
    }

    // The vertical direction is not centred: when the view is taller than the level, the
    // second rule decides.
    m = m_EdgeMarginY;
    if (ymin > m_ViewBottom + m) {
        float shift = (ymin - m) - m_ViewBottom;
        m_ViewBottom += shift;
        m_ViewTop += shift;
    }
    if (m_ViewTop - m > ymax) {
        float shift = m_ViewTop - (ymax + m);
        m_ViewTop -= shift;
        m_ViewBottom -= shift;
    }
}

void CGameView::ScreenToWorld(float sx, float sy, float& x, float& y) const
{
    x = sx / m_Zoom + m_ViewLeft;
    y = m_ViewTop - sy / m_Zoom;
}

void CGameView::WorldToScreen(float x, float y, float& sx, float& sy) const
{
    sx = (x - m_ViewLeft) * m_Zoom;
    sy = (m_ViewTop - y) * m_Zoom;
}
