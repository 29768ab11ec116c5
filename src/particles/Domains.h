#pragma once
#include "particles/ParticleVector.h"

class CRandomGenerator;

// Random sample domains for new particles. Every sample draws from the generator it is given.
class CDomain {
public:
    virtual ~CDomain() = default;
    virtual Vector3 Sample(CRandomGenerator& random) const = 0;
};

class CDomain_Point : public CDomain {
public:
    explicit CDomain_Point(const Vector3& point) : m_Point(point) {}
    Vector3 Sample(CRandomGenerator& random) const override;
    Vector3 m_Point;
};

// Each axis normal about its mean, drawn z first, then y, then x.
class CDomain_Normal : public CDomain {
public:
    CDomain_Normal(const Vector3& mean, const Vector3& deviation) : m_Mean(mean), m_Deviation(deviation) {}
    Vector3 Sample(CRandomGenerator& random) const override;
    Vector3 m_Mean;
    Vector3 m_Deviation;
};

// One normal value on all three axes.
class CDomain_Normal1D : public CDomain {
public:
    CDomain_Normal1D(float mean, float deviation) : m_Mean(mean), m_Deviation(deviation) {}
    Vector3 Sample(CRandomGenerator& random) const override;
    float m_Mean;
    float m_Deviation;
};

// The plane through a point with unit normal n: a vector u across it and v = n x u. u has
// length 1 for the normals the game uses (in the x-y plane, or (0, 0, 1)); a zero normal gives
// a zero basis.
void PlaneBasis(const Vector3& n, Vector3& u, Vector3& v);

// A ring in the plane through the centre: radius uniform between the inner and outer radius.
class CDomain_Disc : public CDomain {
public:
    // Outer radius 20 and inner 0; users set both.
    CDomain_Disc(const Vector3& centre, const Vector3& normal);
    Vector3 Sample(CRandomGenerator& random) const override;
    Vector3 m_Centre;
    Vector3 m_Normal;
    float m_OuterRadius = 20.0f;
    float m_InnerRadius = 0.0f;
    Vector3 m_U, m_V;
};

// A cone from the apex along the axis, widening to the outer radius at the axis's end. Its
// user fills the fields and then calls ComputeBasis.
class CDomain_Cone : public CDomain {
public:
    void ComputeBasis(); // from the axis made unit length; the axis field keeps its length
    Vector3 Sample(CRandomGenerator& random) const override;
    Vector3 m_Apex;
    Vector3 m_Axis;
    float m_OuterRadius = 0.0f;
    float m_InnerRadius = 0.0f;
    Vector3 m_U, m_V;
};
