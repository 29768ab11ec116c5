#pragma once

class CDavodavuva;

// The pull of source blob i (strength S) with respect to blob j: magnitude S * m_j / d^k along
// the line from i to j, k being the world's gravity exponent. Two blobs at the same point
// exert no force on each other (everything 0). Returns the distance d.
float PairForce(const CDavodavuva& world, int i, int j, float strength, float& fx, float& fy,
                float* magnitude = nullptr);

// The Kepler orbit of blob a around blob b, for drawing. An orbit that is not closed (or a blob
// at rest, or at b's centre) is open: false, and only m_Eccentricity is meaningful.
struct OrbitElements {
    float m_Eccentricity = 1.0f;
    float m_SemiMajorAxis = 0.0f;
    float m_StartAngle = 0.0f;
    bool m_Clockwise = false;
};
bool ComputeOrbitElements(const CDavodavuva& world, int a, int b, OrbitElements& out);
