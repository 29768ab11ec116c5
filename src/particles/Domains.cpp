/*
 * Draws random vectors from simple shapes: a point, normal distributions, a disc and a cone.
 * Sampling leaves the shape unchanged and advances only the caller's generator. The disc and the
 * cone get their cross-section axes from PlaneBasis, which must have run before they are sampled.
 */
#include "particles/Domains.h"

#include <cmath>

#include "core/Random.h"

namespace {
constexpr float kTurn = 6.28318f; // one turn, as the single-precision value written so
}

Vector3 CDomain_Point::Sample(CRandomGenerator& /*random*/) const { return m_Point; }

Vector3 CDomain_Normal::Sample(CRandomGenerator& random) const
{
    Vector3 v;
    // Each draw advances the generator, so another order would give the components different
    // values from the same state.
    v.z = random.RandomNormal(m_Mean.z, m_Deviation.z);
    v.y = random.RandomNormal(m_Mean.y, m_Deviation.y);
    v.x = random.RandomNormal(m_Mean.x, m_Deviation.x);
    return v;
}

Vector3 CDomain_Normal1D::Sample(CRandomGenerator& random) const
{
    const float v = random.RandomNormal(m_Mean, m_Deviation);
    return {v, v, v};
}

void PlaneBasis(const Vector3& n, Vector3& u, Vector3& v)
{
    // Near (0, 0, 1) the other formula would give a vector of almost no length. Here (0, 0, 1)
    // yields u = (-1, 0, 0) and v = (0, -1, 0).
    if (std::fabs(n.z - 1.0f) < 0.0001f)
        u = {-n.z, 0.0f, n.x};
    else
        u = {n.y, -n.x, 0.0f};
    v = Cross(n, u);
}

CDomain_Disc::CDomain_Disc(const Vector3& centre, const Vector3& normal) : m_Centre(centre), m_Normal(normal)
{
    PlaneBasis(m_Normal, m_U, m_V);
}

Vector3 CDomain_Disc::Sample(CRandomGenerator& random) const
{
    // Uniform in radius, not in area, so samples lie denser towards the centre.
    const float r = random.RandomFloat(m_InnerRadius, m_OuterRadius);
    const float theta = random.RandomFloat(0.0f, kTurn);
    return m_Centre + (r * std::cos(theta)) * m_U + (r * std::sin(theta)) * m_V;
}

// Only the basis uses the unit axis; Sample keeps the full length, which sets the cone's reach.
void CDomain_Cone::ComputeBasis() { PlaneBasis(Unit(m_Axis), m_U, m_V); }

Vector3 CDomain_Cone::Sample(CRandomGenerator& random) const
{
    const float a = random.Random01();
    // The same a scales axis and radius, so a = 0.5 lands halfway along, at half the width.
    const float b = random.RandomFloat(m_InnerRadius, m_OuterRadius) * a;
    const float theta = random.RandomFloat(0.0f, kTurn);
    return m_Apex + a * m_Axis + (b * std::cos(theta)) * m_U + (b * std::sin(theta)) * m_V;
}
