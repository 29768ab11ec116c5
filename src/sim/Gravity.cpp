#include "sim/Gravity.h"

#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/Math.h"
#include "sim/VectorLanes.h"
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

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define TARVO_GRAVITY_AVX2 1

// The pull of many sources at once (exponent 2 only), eight blobs to a lane group. Every blob's
// position, mass and force sit in plain arrays for the pass; each pair is computed with the
// scalar operations in the scalar order, and each source's own force is summed in index order,
// so the result is the same to the bit. Pairs that the scalar pass skips add an exact 0.
struct GravityScratch {
    float m_X[kMaxBlobs + 8], m_Y[kMaxBlobs + 8], m_M[kMaxBlobs + 8];
    float m_FX[kMaxBlobs + 8], m_FY[kMaxBlobs + 8];
    int32_t m_Flip[kMaxBlobs + 8];      // -1 (all bits) for attractors and repulsors
    int32_t m_Attractor[kMaxBlobs + 8]; // -1 for attractors
};
GravityScratch g_Gravity;

__attribute__((target("avx2"))) void PullFromSource(int i, float S, int n, float& accX, float& accY)
{
    GravityScratch& g = g_Gravity;
    const float sx = g.m_X[i], sy = g.m_Y[i];
    const __m256 vsx = _mm256_set1_ps(sx), vsy = _mm256_set1_ps(sy), vS = _mm256_set1_ps(S);
    const __m256 zero = _mm256_setzero_ps();
    const __m256i vi = _mm256_set1_epi32(i);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 signBit = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int32_t>(0x80000000u)));
    alignas(32) float tx[8], ty[8];
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256 dx = _mm256_sub_ps(_mm256_loadu_ps(g.m_X + j), vsx);
        const __m256 dy = _mm256_sub_ps(_mm256_loadu_ps(g.m_Y + j), vsy);
        const __m256 d = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)));
        const __m256 mag = _mm256_div_ps(_mm256_mul_ps(vS, _mm256_loadu_ps(g.m_M + j)), _mm256_mul_ps(d, d));
        __m256 fx = _mm256_div_ps(_mm256_mul_ps(mag, dx), d);
        __m256 fy = _mm256_div_ps(_mm256_mul_ps(mag, dy), d);
        const __m256 flip =
            _mm256_and_ps(_mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.m_Flip + j))),
                          signBit);
        fx = _mm256_xor_ps(fx, flip);
        fy = _mm256_xor_ps(fy, flip);
        // Skipped: the source itself, attractors below it (their pair was done from them),
        // and blobs at the source's very centre.
        const __m256i index = _mm256_add_epi32(_mm256_set1_epi32(j), lane);
        const __m256i self = _mm256_cmpeq_epi32(index, vi);
        const __m256i below = _mm256_and_si256(
            _mm256_cmpgt_epi32(vi, index),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.m_Attractor + j)));
        const __m256 skip = _mm256_or_ps(_mm256_castsi256_ps(_mm256_or_si256(self, below)),
                                         _mm256_cmp_ps(d, zero, _CMP_NGT_UQ));
        fx = _mm256_andnot_ps(skip, fx);
        fy = _mm256_andnot_ps(skip, fy);
        _mm256_storeu_ps(g.m_FX + j, _mm256_sub_ps(_mm256_loadu_ps(g.m_FX + j), fx));
        _mm256_storeu_ps(g.m_FY + j, _mm256_sub_ps(_mm256_loadu_ps(g.m_FY + j), fy));
        _mm256_store_ps(tx, fx);
        _mm256_store_ps(ty, fy);
        for (int l = 0; l < 8; ++l) {
            accX += tx[l];
            accY += ty[l];
        }
    }
    for (; j < n; ++j) {
        if (j == i || (j < i && g.m_Attractor[j]))
            continue;
        float dx = g.m_X[j] - sx, dy = g.m_Y[j] - sy;
        float d = std::sqrt(dx * dx + dy * dy);
        if (!(d > 0.0f))
            continue;
        float mag = S * g.m_M[j] / (d * d);
        float fx = mag * dx / d, fy = mag * dy / d;
        if (g.m_Flip[j]) {
            fx = -fx;
            fy = -fy;
        }
        accX += fx;
        accY += fy;
        g.m_FX[j] -= fx;
        g.m_FY[j] -= fy;
    }
}

#endif

} // namespace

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
    for (int i = 0; i < n && sources < 8; ++i)
        sources += m_Blobs[i].m_IsAttractor || m_Blobs[i].m_IsRepulsor;
    const bool lanes = square && sources >= 8 && VectorLanes() != EVectorLanes::Four;
    if (lanes) {
        GravityScratch& g = g_Gravity;
        for (int j = 0; j < n; ++j) {
            const CBlob& o = m_Blobs[j];
            g.m_X[j] = o.m_X;
            g.m_Y[j] = o.m_Y;
            g.m_M[j] = o.m_Mass;
            g.m_FX[j] = o.m_FX;
            g.m_FY[j] = o.m_FY;
            g.m_Flip[j] = (o.m_IsAttractor || o.m_IsRepulsor) ? -1 : 0;
            g.m_Attractor[j] = o.m_IsAttractor ? -1 : 0;
        }
    }
#else
    const bool lanes = false;
#endif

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
#ifdef TARVO_GRAVITY_AVX2
        if (lanes) {
            float accX = g_Gravity.m_FX[i], accY = g_Gravity.m_FY[i];
            PullFromSource(i, S, n, accX, accY);
            g_Gravity.m_FX[i] = accX;
            g_Gravity.m_FY[i] = accY;
            continue;
        }
#endif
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
#ifdef TARVO_GRAVITY_AVX2
    if (lanes) {
        for (int j = 0; j < n; ++j) {
            m_Blobs[j].m_FX = g_Gravity.m_FX[j];
            m_Blobs[j].m_FY = g_Gravity.m_FY[j];
        }
    }
#endif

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
