#pragma once
#include <cstdint>

#include "sim/Blob.h"

// What a wall reports about a touching blob. The normal points into the play area.
struct GeomContact {
    float m_Penetration = 0.0f;
    float m_ImpactSpeed = 0.0f;
    float m_NormalX = 0.0f;
    float m_NormalY = 0.0f;
};

// A wall of the level. A solid wall pushes a touching blob back and reflects its velocity; an
// absorbing one only reports the contact and the world dissolves what crosses it.
class ILevelGeom {
public:
    static constexpr int32_t kKindLine = 1;
    static constexpr int32_t kKindCircle = 2;

    explicit ILevelGeom(bool absorbs = false) : m_Absorbs(absorbs) {}
    virtual ~ILevelGeom() = default;
    virtual int32_t GetKind() const = 0;
    // True when the blob touches or crosses the wall.
    virtual bool Collide(CBlob& blob, GeomContact& contact) const = 0;

    bool m_Absorbs;
};

// A circle that contains the play area; blobs must stay inside. Also the exit area of a level,
// where only the centre and the radius matter.
class Circle final : public ILevelGeom {
public:
    Circle() = default;
    Circle(float cx, float cy, float r, bool absorbs = false)
        : ILevelGeom(absorbs), m_CX(cx), m_CY(cy), m_R(r)
    {
    }
    int32_t GetKind() const override { return kKindCircle; }
    bool Collide(CBlob& blob, GeomContact& contact) const override { return CollideCircle(blob, contact); }
    // The same without the virtual call, for the world's wall pass.
    bool CollideCircle(CBlob& blob, GeomContact& contact) const;

    float m_CX = 0.0f, m_CY = 0.0f;
    float m_R = 0.0f;
};

// A straight wall through two points. The levels only use the one-sided infinite line (mode 0):
// it keeps blobs on the side of its normal (-uy, ux), whatever the mode and end points say.
class LineSegment final : public ILevelGeom {
public:
    LineSegment(float x1, float y1, float x2, float y2, bool absorbs = false, bool oneSided = true,
                int32_t mode = 0);
    int32_t GetKind() const override { return kKindLine; }
    bool Collide(CBlob& blob, GeomContact& contact) const override { return CollideLine(blob, contact); }
    virtual void GetNormal(float& nx, float& ny) const;
    // The same without the virtual call, for the world's wall pass.
    bool CollideLine(CBlob& blob, GeomContact& contact) const
    {
        const float h = (blob.m_Y - m_Y1) * m_UX - (blob.m_X - m_X1) * m_UY;
        if (h >= blob.m_Radius)
            return false;
        return Touch(blob, contact, h);
    }

    int32_t m_Mode;
    float m_X1, m_Y1, m_X2, m_Y2;
    bool m_OneSided;
    float m_UX, m_UY;
    float m_SegmentLength;

private:
    bool Touch(CBlob& blob, GeomContact& contact, float h) const;
};
