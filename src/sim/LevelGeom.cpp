#include "sim/LevelGeom.h"

#include <cmath>

#include "core/Math.h"
#include "sim/Blob.h"

bool Circle::CollideCircle(CBlob& blob, GeomContact& contact) const
{
    float dx = blob.m_X - m_CX, dy = blob.m_Y - m_CY;
    float d2 = dx * dx + dy * dy;
    float r = blob.m_Radius;
    float inner = m_R - r;
    if (inner * inner > d2)
        return false;
    float d = std::sqrt(d2);
    // A blob exactly at the centre has no direction of its own: take -y rather than divide by 0.
    float nx = 0.0f, ny = -1.0f;
    if (d > 0.0f) {
        nx = dx / d;
        ny = dy / d;
    }
    contact.m_Penetration = d + r - m_R;
    contact.m_NormalX = -nx;
    contact.m_NormalY = -ny;
    contact.m_ImpactSpeed = 0.0f;
    if (!m_Absorbs) {
        float push = (m_R - d - r) * 1.01f;
        blob.m_X += nx * push;
        blob.m_Y += ny * push;
        ReflectVelocity(blob.m_VX, blob.m_VY, -nx, -ny, contact.m_ImpactSpeed);
    }
    return true;
}

LineSegment::LineSegment(float x1, float y1, float x2, float y2, bool absorbs, bool oneSided, int32_t mode)
    : ILevelGeom(absorbs), m_Mode(mode), m_X1(x1), m_Y1(y1), m_X2(x2), m_Y2(y2), m_OneSided(oneSided)
{
    m_UX = x2 - x1;
    m_UY = y2 - y1;
    m_SegmentLength = Normalize2D(m_UX, m_UY);
}

void LineSegment::GetNormal(float& nx, float& ny) const
{
    nx = -m_UY;
    ny = m_UX;
}

bool LineSegment::Touch(CBlob& blob, GeomContact& contact, float h) const
{
    // h, the signed distance of the centre from the line, is below the radius: a contact.
    const float nx = -m_UY, ny = m_UX;
    contact.m_Penetration = blob.m_Radius - h;
    contact.m_NormalX = nx;
    contact.m_NormalY = ny;
    contact.m_ImpactSpeed = 0.0f;
    if (!m_Absorbs) {
        float push = 1.01f * contact.m_Penetration;
        blob.m_X += nx * push;
        blob.m_Y += ny * push;
        ReflectVelocity(blob.m_VX, blob.m_VY, nx, ny, contact.m_ImpactSpeed);
    }
    return true;
}
