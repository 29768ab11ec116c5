/*
 * Turns a window, a pose and viewport fractions into column-major matrices and a pixel viewport
 * for the renderer. The setters store their values, and the Apply methods send nothing until
 * Activate has run, or when the renderer is null. After that SetOrtho and SetScreenSize take
 * effect at once, while a direct write to a public field needs the matching Apply call.
 */
#include "render/Camera.h"

#include "core/Math.h"
#include "render/BlobRenderer.h"

#include <cmath>

namespace {

// An extent of no size becomes one unit around its centre (0 when the centre is not finite).
void KeepExtent(float& low, float& high)
{
    // A negative extent passes, so a flipped axis is kept; 3..3 becomes 2.5..3.5.
    const float extent = high - low;
    if (extent != 0.0f && IsFinite(extent))
        return;
    float centre = 0.5f * (low + high);
    if (!IsFinite(centre))
        centre = 0.0f;
    low = centre - 0.5f;
    high = centre + 0.5f;
}

void SetIdentity(float m[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

bool Normalize(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as a negated test so that NaN fails too; the vector is then left unchanged.
    if (!(length > 0.0f) || !IsFinite(length))
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
    return true;
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

CCamera::CCamera(IBlobRenderer* renderer, int screenWidth, int screenHeight) : m_Renderer(renderer)
{
    SetScreenSize(screenWidth, screenHeight);
}

void CCamera::SetOrtho(float nearZ, float farZ, float left, float right, float top, float bottom)
{
    m_Perspective = false;
    KeepExtent(left, right);
    KeepExtent(bottom, top);
    if (nearZ == farZ || !IsFinite(farZ - nearZ)) {
        nearZ = -1.0f;
        farZ = 1.0f;
    }
    m_Near = nearZ;
    m_Far = farZ;
    m_Left = left;
    m_Right = right;
    m_Top = top;
    m_Bottom = bottom;
    ApplyProjection();
}

void CCamera::SetScreenSize(int width, int height)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    ApplyViewport();
}

void CCamera::Activate()
{
    if (m_Active)
        return;
    // Set first, because the Apply methods return early while it is false.
    m_Active = true;
    ApplyProjection();
    ApplyViewport();
    // Last, so that the model-view stack is the one left selected.
    ApplyView();
}

void CCamera::ApplyProjection()
{
    if (!m_Active || !m_Renderer)
        return;
    float m[16];
    GetProjectionMatrix(m);
    m_Renderer->SetMatrixStack(MATRIX_PROJECTION);
    m_Renderer->LoadMatrix(m);
}

void CCamera::ApplyView()
{
    if (!m_Active || !m_Renderer)
        return;
    float m[16];
    GetViewMatrix(m);
    m_Renderer->SetMatrixStack(MATRIX_MODELVIEW);
    m_Renderer->LoadMatrix(m);
}

void CCamera::ApplyViewport()
{
    if (!m_Active || !m_Renderer)
        return;
    const float w = static_cast<float>(m_ScreenWidth), h = static_cast<float>(m_ScreenHeight);
    // The casts drop the fraction: half of an 801 pixel width is 400.
    m_Renderer->SetViewport(static_cast<int>(m_ViewportLeft * w), static_cast<int>(m_ViewportBottom * h),
                            static_cast<int>(w * (m_ViewportRight - m_ViewportLeft)),
                            static_cast<int>(h * (m_ViewportTop - m_ViewportBottom)));
}

void CCamera::GetProjectionMatrix(float m[16]) const
{
    const float l = m_Left, r = m_Right, b = m_Bottom, t = m_Top, n = m_Near, f = m_Far;
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    if (m_Perspective) {
        m[0] = 2.0f * n / (r - l);
        m[5] = 2.0f * n / (t - b);
        m[8] = (r + l) / (r - l);
        m[9] = (t + b) / (t - b);
        m[10] = -(f + n) / (f - n);
        // Puts -z into w for the perspective divide, which is why m[15] stays 0 here.
        m[11] = -1.0f;
        m[14] = -2.0f * f * n / (f - n);
    } else {
        // A window of 0..800 gives a factor of 0.0025 and an offset of -1, taking x = 0 to -1 and
        // x = 800 to 1.
        m[0] = 2.0f / (r - l);
        m[5] = 2.0f / (t - b);
        m[10] = -2.0f / (f - n);
        m[12] = -(r + l) / (r - l);
        m[13] = -(t + b) / (t - b);
        m[14] = -(f + n) / (f - n);
        m[15] = 1.0f;
    }
}

void CCamera::GetViewMatrix(float m[16]) const
{
    // Looking from the position along the forward direction, with the up direction up.
    float f[3] = {m_Forward[0], m_Forward[1], m_Forward[2]};
    float s[3], u[3];
    Cross(f, m_Up, s);
    // Fails when the forward direction is zero or parallel to up; the identity that results
    // ignores the position as well.
    if (!Normalize(f) || !Normalize(s)) {
        SetIdentity(m);
        return;
    }
    // Already of unit length, since s and f are perpendicular unit vectors; m_Up itself need not
    // be perpendicular to the forward direction.
    Cross(s, f, u);
    m[0] = s[0], m[4] = s[1], m[8] = s[2];
    m[1] = u[0], m[5] = u[1], m[9] = u[2];
    m[2] = -f[0], m[6] = -f[1], m[10] = -f[2];
    m[3] = m[7] = m[11] = 0.0f;
    // Moves the camera's position to the origin: at (0, 0, 5) looking along -z, m[14] is -5.
    m[12] = -Dot(s, m_Position);
    m[13] = -Dot(u, m_Position);
    m[14] = Dot(f, m_Position);
    m[15] = 1.0f;
}
