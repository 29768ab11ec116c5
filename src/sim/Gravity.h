#pragma once

class CDavodavuva;

// The pull of source blob i (strength S) with respect to blob j: magnitude S * m_j / d^k along
// the line from i to j, k being the world's gravity exponent. Two blobs at the same point
// exert no force on each other (everything 0). Returns the distance d.
float PairForce(const CDavodavuva& world, int i, int j, float strength, float& fx, float& fy,
                float* magnitude = nullptr);
// The same pull for a source at (sx, sy) and a body of the given mass at (bx, by), with the
// gravity exponent k: for copies of blobs that are not in a world (the orbit prediction).
float PairForceAt(float sx, float sy, float bx, float by, float bodyMass, float k, float strength, float& fx,
                  float& fy, float* magnitude = nullptr);

// ax[l] / d[l] and ay[l] / d[l] for n lanes, as the many-source pass divides a pull by the
// distance (with 16 lanes, two quotients from one division; plain division elsewhere); for
// tests, which hold it to the plain quotient bit for bit.
void DivideAsTheManySourcePass(const float* ax, const float* ay, const float* d, float* qx, float* qy, int n);

// The Kepler orbit of blob a around blob b, for drawing. An orbit that is not closed (or a blob
// at rest, or at b's centre) is open: false, and only m_Eccentricity is meaningful.
struct OrbitElements {
    float m_Eccentricity = 1.0f;
    float m_SemiMajorAxis = 0.0f;
    float m_StartAngle = 0.0f;
    bool m_Clockwise = false;
};
bool ComputeOrbitElements(const CDavodavuva& world, int a, int b, OrbitElements& out);
// The same for a blob at (ax, ay) moving at (avx, avy) around a body at (bx, by) whose pull is
// gm (the gravity constant times its mass).
bool ComputeOrbitElementsAt(float ax, float ay, float avx, float avy, float bx, float by, float gm,
                            OrbitElements& out);
