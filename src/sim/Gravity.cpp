#include "sim/Gravity.h"

#include <cmath>

#include "core/Math.h"
#include "sim/World.h"

namespace {

// d^k; for the usual k = 2 the product is the exactly rounded square, which powf would only
// approximate at many times the cost.
inline float DistancePower(float d, float k, bool square)
{
    return square ? d * d : std::pow(d, k);
}

} // namespace

float PairForce(const CDavodavuva& world, int i, int j, float strength, float& fx, float& fy, float* magnitude)
{
    const CBlob& a = world.Blob(i);
    const CBlob& b = world.Blob(j);
    float dx = b.m_X - a.m_X, dy = b.m_Y - a.m_Y;
    float d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0.0f)) {
        fx = fy = 0.0f;
        if (magnitude)
            *magnitude = 0.0f;
        return 0.0f;
    }
    const float k = world.m_GravityExponent;
    float mag = strength * b.m_Mass / DistancePower(d, k, k == 2.0f);
    fx = mag * dx / d;
    fy = mag * dy / d;
    if (magnitude)
        *magnitude = mag;
    return d;
}

void CDavodavuva::ApplyGravity()
{
    const float G = m_GravityConstant;
    const float k = m_GravityExponent;
    const bool square = k == 2.0f;
    const bool gravityBodiesAreGoals = (m_Zone == 14 && m_Level == 3) || m_Zone == 17;
    const int n = m_BlobCount;

    // Attractors and repulsors act on every other blob, and every blob back on them.
    for (int i = 0; i < n; ++i) {
        CBlob& src = m_Blobs[i];
        float S;
        if (src.m_IsAttractor) {
            S = G * src.m_Mass;
            if (gravityBodiesAreGoals)
                ++m_GoalObjectsLeft;
            m_Census.m_GravityBodyExists = true;
        } else if (src.m_IsRepulsor) {
            ++m_GoalObjectsLeft;
            m_Census.m_RepulsorExists = true;
            // Being eaten from silences a repulsor for one step.
            if (src.m_EatenThisStep) {
                src.m_EatenThisStep = false;
                continue;
            }
            S = -G * src.m_Mass;
        } else {
            continue;
        }
        const float sx = src.m_X, sy = src.m_Y;
        float accX = src.m_FX, accY = src.m_FY;
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            CBlob& o = m_Blobs[j];
            // A pair of attractors is handled once, from the lower index.
            if (j < i && o.m_IsAttractor)
                continue;
            float dx = o.m_X - sx, dy = o.m_Y - sy;
            float d = std::sqrt(dx * dx + dy * dy);
            if (!(d > 0.0f))
                continue;
            float mag = S * o.m_Mass / DistancePower(d, k, square);
            float fx = mag * dx / d, fy = mag * dy / d;
            if (o.m_IsAttractor || o.m_IsRepulsor) {
                fx = -fx;
                fy = -fy;
            }
            accX += fx;
            accY += fy;
            o.m_FX -= fx;
            o.m_FY -= fy;
        }
        src.m_FX = accX;
        src.m_FY = accY;
    }

    // Carriers give nearby light blobs their own acceleration plus a pull towards themselves,
    // wherever that is stronger than what already acts on the blob.
    for (int i = 0; i < n; ++i) {
        CBlob& src = m_Blobs[i];
        if (!src.m_IsCarrier)
            continue;
        const float S = G * src.m_Mass;
        if (gravityBodiesAreGoals)
            ++m_GoalObjectsLeft;
        m_Census.m_GravityBodyExists = true;
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            CBlob& o = m_Blobs[j];
            if (o.m_IsAttractor || o.m_IsCarrier)
                continue;
            float fx, fy;
            PairForce(*this, i, j, S, fx, fy);
            float ratio = o.m_Mass / src.m_Mass;
            float cx = src.m_FX * ratio - fx, cy = src.m_FY * ratio - fy;
            if (Length2D(o.m_FX, o.m_FY) <= Length2D(cx, cy)) {
                o.m_FX = cx;
                o.m_FY = cy;
            }
        }
    }
}

bool ComputeOrbitElements(const CDavodavuva& world, int a, int b, OrbitElements& out)
{
    out = OrbitElements();
    const CBlob& A = world.Blob(a);
    const CBlob& B = world.Blob(b);
    float rx = A.m_X - B.m_X, ry = A.m_Y - B.m_Y;
    float vx = A.m_VX, vy = A.m_VY;
    float r = Normalize2D(rx, ry);
    float v = Normalize2D(vx, vy);
    float gm = world.m_GravityConstant * B.m_Mass;
    // No speed, no distance or no pull: nothing closes the orbit.
    if (!(r > 0.0f) || !(v > 0.0f) || !(gm > 0.0f))
        return false;
    float sinT = rx * vy - ry * vx;
    float cosT = rx * vx + ry * vy;
    float e = v * v * r / gm;
    float ecc = std::sqrt((e - 1.0f) * (e - 1.0f) * sinT * sinT + cosT * cosT);
    out.m_Eccentricity = ecc;
    if (!(ecc < 1.0f))
        return false;
    out.m_Clockwise = sinT < 0.0f;
    float x = cosT * e * sinT / (e * sinT * sinT - 1.0f);
    // A circle has no periapsis; any start angle will do.
    if (!IsFinite(x))
        x = 0.0f;
    if (out.m_Clockwise)
        x = -x;
    float angle = std::atan(x);
    if (angle < 0.0f)
        angle += cosT > 0.0f ? kSimPi : kSimTwoPi;
    else if (cosT < 0.0f)
        angle += kSimPi;
    out.m_StartAngle = angle;
    out.m_SemiMajorAxis = r * (1.0f + ecc * std::cos(angle)) / (1.0f - ecc * ecc);
    return true;
}
