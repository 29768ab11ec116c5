/*
 * Adds the blobs' mutual pulls to the forces they already carry, and turns a position and velocity
 * into the orbit they imply. ApplyGravity runs two passes: attractors and repulsors first, then
 * carriers, which compare against the forces the first pass left. With few sources the first pass
 * updates the blobs in place. With many it works on the copies in g_Gravity, which PullFromSources
 * changes group by group and which are written back before the carriers run. The orbit functions
 * only read the world.
 */
#include "sim/Gravity.h"

#include <cmath>

#include "core/Math.h"
#include "sim/GravityLanes.h"
#include "sim/VectorLanes.h"
#include "sim/World.h"

// The mass of i is not used here: callers fold it into strength, as ApplyGravity does with G *
// m_Mass.
float PairForce(const CDavodavuva& world, int i, int j, float strength, float& fx, float& fy, float* magnitude)
{
    const CBlob& a = world.Blob(i);
    const CBlob& b = world.Blob(j);
    return PairForceAt(a.m_X, a.m_Y, b.m_X, b.m_Y, b.m_Mass, world.m_GravityExponent, strength, fx, fy, magnitude);
}

float PairForceAt(float sx, float sy, float bx, float by, float bodyMass, float k, float strength, float& fx,
                  float& fy, float* magnitude)
{
    float dx = bx - sx, dy = by - sy;
    float d = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a NaN distance also gives a zero force.
    if (!(d > 0.0f)) {
        fx = fy = 0.0f;
        if (magnitude)
            *magnitude = 0.0f;
        return 0.0f;
    }
    // With strength 8, mass 3, offset (3, 4) and k = 2, d is 5, mag is 24 / 25 = 0.96 and the
    // force is (0.576, 0.768). It points from source to body, so subtracting it from the body
    // attracts.
    float mag = strength * bodyMass / DistancePower(d, k, k == 2.0f);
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

#ifdef TARVO_GRAVITY_AVX2
    // With many sources the lanes pay for gathering the blobs into arrays.
    int sources = 0;
    // Counting stops at 8, the threshold tested below.
    for (int i = 0; i < n && sources < 8; ++i)
        sources += m_Blobs[i].m_IsAttractor || m_Blobs[i].m_IsRepulsor;
    const bool lanes = sources >= 8 && VectorLanes() != EVectorLanes::Four;
    GravitySource group[kWideGroup];
    // Must match the test by which PullFromSources picks its wide form: the other form keeps its
    // sums in arrays of kGravityGroup entries, which a larger group would overrun.
    const int groupSize = k == 2.0f && VectorLanes() == EVectorLanes::Sixteen ? kWideGroup : kGravityGroup;
    int grouped = 0;
    // The gathering also lists the sources and sees whether there are carriers, so that the
    // loops below need not walk every blob again.
    int listed = n;
    bool carriers = true;
    if (lanes) {
        GravityScratch& g = g_Gravity;
        listed = 0;
        carriers = false;
        for (int j = 0; j < n; ++j) {
            const CBlob& o = m_Blobs[j];
            g.m_X[j] = o.m_X;
            g.m_Y[j] = o.m_Y;
            g.m_M[j] = o.m_Mass;
            g.m_FX[j] = o.m_FX;
            g.m_FY[j] = o.m_FY;
            const bool source = o.m_IsAttractor || o.m_IsRepulsor;
            g.m_Flip[j] = source ? -1 : 0;
            g.m_Attractor[j] = o.m_IsAttractor ? -1 : 0;
            // Written for every blob but kept only when listed advances: with sources at 1 and 3
            // the list ends up as 1, 3.
            g.m_Source[listed] = j;
            listed += source;
            carriers |= o.m_IsCarrier;
        }
    }
#else
    const bool lanes = false;
    const int listed = n;
    const bool carriers = true;
#endif

    // Attractors and repulsors act on every other blob, and every blob back on them.
    for (int at = 0; at < listed; ++at) {
#ifdef TARVO_GRAVITY_AVX2
        const int i = lanes ? g_Gravity.m_Source[at] : at;
#else
        const int i = at;
#endif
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
#ifdef TARVO_GRAVITY_AVX2
        if (lanes) {
            group[grouped++] = GravitySource{i, S};
            if (grouped == groupSize) {
                PullFromSources(group, grouped, n, k);
                grouped = 0;
            }
            continue;
        }
#endif
        const float sx = src.m_X, sy = src.m_Y;
        // Already includes what earlier sources did to this blob, since they wrote to m_FX and
        // m_FY directly.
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
            // For an attractor source this turns the pull into a push, so two attractors drive
            // each other apart.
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
#ifdef TARVO_GRAVITY_AVX2
    if (lanes) {
        // Flushes the last, partly filled group; an empty one returns at once.
        PullFromSources(group, grouped, n, k);
        for (int j = 0; j < n; ++j) {
            m_Blobs[j].m_FX = g_Gravity.m_FX[j];
            m_Blobs[j].m_FY = g_Gravity.m_FY[j];
        }
    }
#endif

    // Carriers give nearby light blobs their own acceleration plus a pull towards themselves,
    // wherever that is stronger than what already acts on the blob.
    for (int i = 0; i < (carriers ? n : 0); ++i) {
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
            // Scales the carrier's force to the blob's mass, giving equal acceleration: force 20
            // on mass 10 becomes 4 on mass 2.
            float ratio = o.m_Mass / src.m_Mass;
            float cx = src.m_FX * ratio - fx, cy = src.m_FY * ratio - fy;
            // Replaces the force instead of adding to it, so among several carriers the strongest
            // wins, and the later one on a tie.
            if (Length2D(o.m_FX, o.m_FY) <= Length2D(cx, cy)) {
                o.m_FX = cx;
                o.m_FY = cy;
            }
        }
    }
}

bool ComputeOrbitElements(const CDavodavuva& world, int a, int b, OrbitElements& out)
{
    const CBlob& A = world.Blob(a);
    const CBlob& B = world.Blob(b);
    return ComputeOrbitElementsAt(A.m_X, A.m_Y, A.m_VX, A.m_VY, B.m_X, B.m_Y, world.m_GravityConstant * B.m_Mass, out);
}

// The body is treated as fixed: only the blob's own velocity enters.
bool ComputeOrbitElementsAt(float ax, float ay, float avx, float avy, float bx, float by, float gm,
                            OrbitElements& out)
{
    out = OrbitElements();
    float rx = ax - bx, ry = ay - by;
    float vx = avx, vy = avy;
    float r = Normalize2D(rx, ry);
    float v = Normalize2D(vx, vy);
    // No speed, no distance or no pull: nothing closes the orbit.
    if (!(r > 0.0f) || !(v > 0.0f) || !(gm > 0.0f))
        return false;
    float sinT = rx * vy - ry * vx;
    float cosT = rx * vx + ry * vy;
    // This is 1 at circular speed and 2 at escape speed. Moving sideways with r = gm = 1 and v =
    // 1.2 gives 1.44, hence an eccentricity of 0.44.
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
    // The arctangent covers only half a turn, so the sign of cosT, positive while the blob moves
    // away, picks the other half: -0.5 becomes about 2.64 moving away and 5.78 closing in.
    float angle = std::atan(x);
    if (angle < 0.0f)
        angle += cosT > 0.0f ? kSimPi : kSimTwoPi;
    else if (cosT < 0.0f)
        angle += kSimPi;
    out.m_StartAngle = angle;
    // The conic equation solved for the semi-major axis; the eccentricity is below 1 here, so the
    // divisor is positive. The example above gives 1.44 / 0.8064, about 1.79.
    out.m_SemiMajorAxis = r * (1.0f + ecc * std::cos(angle)) / (1.0f - ecc * ecc);
    return true;
}
