#include "sim/GravityLanes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "sim/Gravity.h"
#include "sim/VectorLanes.h"

#ifdef TARVO_GRAVITY_AVX2

GravityScratch g_Gravity;

namespace {

// The pull of source i (strength S) on blob j as the scalar pass computes it; false when that
// pass skips the pair.
inline bool ScratchPair(const GravityScratch& g, int i, float S, int j, float k, bool square, float& fx, float& fy)
{
    if (j == i || (j < i && g.m_Attractor[j]))
        return false;
    const float dx = g.m_X[j] - g.m_X[i], dy = g.m_Y[j] - g.m_Y[i];
    const float d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0.0f))
        return false;
    const float mag = S * g.m_M[j] / DistancePower(d, k, square);
    fx = mag * dx / d;
    fy = mag * dy / d;
    if (g.m_Flip[j]) {
        fx = -fx;
        fy = -fy;
    }
    return true;
}

// Each source's sum starts from its force once the sources before it in the group have pulled
// it (which the scalar pass did before the source's own turn).
void StartSums(const GravitySource* sources, int m, float k, bool square, float* accX, float* accY)
{
    const GravityScratch& g = g_Gravity;
    for (int b = 0; b < m; ++b) {
        const int i = sources[b].m_Index;
        accX[b] = g.m_FX[i];
        accY[b] = g.m_FY[i];
        for (int a = 0; a < b; ++a) {
            float fx, fy;
            if (ScratchPair(g, sources[a].m_Index, sources[a].m_S, i, k, square, fx, fy)) {
                accX[b] -= fx;
                accY[b] -= fy;
            }
        }
    }
}

// A source's force is its sum, less what the later sources of the group then did to it.
void FinishSums(const GravitySource* sources, int m, float k, bool square, const float* accX, const float* accY)
{
    GravityScratch& g = g_Gravity;
    for (int b = 0; b < m; ++b) {
        float fx = accX[b], fy = accY[b];
        for (int c = b + 1; c < m; ++c) {
            float cx, cy;
            if (ScratchPair(g, sources[c].m_Index, sources[c].m_S, sources[b].m_Index, k, square, cx, cy)) {
                fx -= cx;
                fy -= cy;
            }
        }
        g.m_FX[sources[b].m_Index] = fx;
        g.m_FY[sources[b].m_Index] = fy;
    }
}

template <bool kSquare>
__attribute__((target("avx2"))) void PullFromSources(const GravitySource* sources, int m, int n, float k)
{
    GravityScratch& g = g_Gravity;
    float accX[kGravityGroup], accY[kGravityGroup];
    StartSums(sources, m, k, kSquare, accX, accY);

    float sx[kGravityGroup], sy[kGravityGroup], strength[kGravityGroup];
    int32_t index[kGravityGroup];
    for (int a = 0; a < m; ++a) {
        index[a] = sources[a].m_Index;
        sx[a] = g.m_X[index[a]];
        sy[a] = g.m_Y[index[a]];
        strength[a] = sources[a].m_S;
    }
    const __m256 zero = _mm256_setzero_ps();
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 signBit = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int32_t>(0x80000000u)));
    alignas(32) float tx[kGravityGroup][8], ty[kGravityGroup][8];
    alignas(32) float dk[8];
    int kept[kGravityGroup];
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256 x = _mm256_loadu_ps(g.m_X + j), y = _mm256_loadu_ps(g.m_Y + j);
        const __m256 mass = _mm256_loadu_ps(g.m_M + j);
        const __m256 flip =
            _mm256_and_ps(_mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.m_Flip + j))),
                          signBit);
        const __m256i attractor = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.m_Attractor + j));
        const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(j), lane);
        __m256 forceX = _mm256_loadu_ps(g.m_FX + j), forceY = _mm256_loadu_ps(g.m_FY + j);
        for (int a = 0; a < m; ++a) {
            const __m256 dx = _mm256_sub_ps(x, _mm256_set1_ps(sx[a]));
            const __m256 dy = _mm256_sub_ps(y, _mm256_set1_ps(sy[a]));
            const __m256 d = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)));
            __m256 power;
            if (kSquare) {
                power = _mm256_mul_ps(d, d);
            } else {
                _mm256_store_ps(dk, d);
                for (int l = 0; l < 8; ++l)
                    dk[l] = std::pow(dk[l], k);
                power = _mm256_load_ps(dk);
            }
            const __m256 mag = _mm256_div_ps(_mm256_mul_ps(_mm256_set1_ps(strength[a]), mass), power);
            __m256 fx = _mm256_xor_ps(_mm256_div_ps(_mm256_mul_ps(mag, dx), d), flip);
            __m256 fy = _mm256_xor_ps(_mm256_div_ps(_mm256_mul_ps(mag, dy), d), flip);
            // Skipped: the source itself, attractors below it (their pair was done from them),
            // and blobs at the source's very centre.
            const __m256i vi = _mm256_set1_epi32(index[a]);
            const __m256i self = _mm256_cmpeq_epi32(at, vi);
            const __m256i below = _mm256_and_si256(_mm256_cmpgt_epi32(vi, at), attractor);
            const __m256 skip = _mm256_or_ps(_mm256_castsi256_ps(_mm256_or_si256(self, below)),
                                             _mm256_cmp_ps(d, zero, _CMP_NGT_UQ));
            fx = _mm256_andnot_ps(skip, fx);
            fy = _mm256_andnot_ps(skip, fy);
            forceX = _mm256_sub_ps(forceX, fx);
            forceY = _mm256_sub_ps(forceY, fy);
            _mm256_store_ps(tx[a], fx);
            _mm256_store_ps(ty[a], fy);
            kept[a] = ~_mm256_movemask_ps(skip);
        }
        _mm256_storeu_ps(g.m_FX + j, forceX);
        _mm256_storeu_ps(g.m_FY + j, forceY);
        for (int l = 0; l < 8; ++l) {
            for (int a = 0; a < m; ++a) {
                if (kSquare) {
                    accX[a] += tx[a][l];
                    accY[a] += ty[a][l];
                } else {
                    const bool keep = (kept[a] >> l) & 1;
                    const float sumX = accX[a] + tx[a][l], sumY = accY[a] + ty[a][l];
                    accX[a] = keep ? sumX : accX[a];
                    accY[a] = keep ? sumY : accY[a];
                }
            }
        }
    }
    for (; j < n; ++j) {
        for (int a = 0; a < m; ++a) {
            float fx, fy;
            if (!ScratchPair(g, index[a], strength[a], j, k, kSquare, fx, fy))
                continue;
            accX[a] += fx;
            accY[a] += fy;
            g.m_FX[j] -= fx;
            g.m_FY[j] -= fy;
        }
    }

    FinishSums(sources, m, k, kSquare, accX, accY);
}

// GCC 12 takes the "undefined" pass-through of several 512-bit intrinsics for a value used
// uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// Sixteen sources against sixteen blobs at a time, with the exponent 2. Each source's pull on a
// lane group of blobs is one vector (lanes = blobs), taken from the blobs' forces source after
// source as in the 8-lane form; the 16 x 16 tile of pulls is then transposed, so that each
// source's sum (lanes = sources) takes the blobs' pulls one blob after another, in index order.

// Rows r[a] (a source's pulls on 16 blobs) become columns (one blob's pulls from 16 sources).
__attribute__((target("avx512f"))) inline void Transpose16(__m512* r)
{
    __m512 t[16];
    for (int g = 0; g < 16; g += 4) {
        const __m512 t0 = _mm512_unpacklo_ps(r[g], r[g + 1]), t1 = _mm512_unpackhi_ps(r[g], r[g + 1]);
        const __m512 t2 = _mm512_unpacklo_ps(r[g + 2], r[g + 3]), t3 = _mm512_unpackhi_ps(r[g + 2], r[g + 3]);
        t[g] = _mm512_castpd_ps(_mm512_unpacklo_pd(_mm512_castps_pd(t0), _mm512_castps_pd(t2)));
        t[g + 1] = _mm512_castpd_ps(_mm512_unpackhi_pd(_mm512_castps_pd(t0), _mm512_castps_pd(t2)));
        t[g + 2] = _mm512_castpd_ps(_mm512_unpacklo_pd(_mm512_castps_pd(t1), _mm512_castps_pd(t3)));
        t[g + 3] = _mm512_castpd_ps(_mm512_unpackhi_pd(_mm512_castps_pd(t1), _mm512_castps_pd(t3)));
    }
    // t[4 g + k] now holds, in its 128-bit part c, rows 4 g .. 4 g + 3 of column 4 c + k.
    for (int k = 0; k < 4; ++k) {
        const __m512 v0 = _mm512_shuffle_f32x4(t[k], t[4 + k], 0x44), v1 = _mm512_shuffle_f32x4(t[k], t[4 + k], 0xEE);
        const __m512 v2 = _mm512_shuffle_f32x4(t[8 + k], t[12 + k], 0x44);
        const __m512 v3 = _mm512_shuffle_f32x4(t[8 + k], t[12 + k], 0xEE);
        r[k] = _mm512_shuffle_f32x4(v0, v2, 0x88);
        r[4 + k] = _mm512_shuffle_f32x4(v0, v2, 0xDD);
        r[8 + k] = _mm512_shuffle_f32x4(v1, v3, 0x88);
        r[12 + k] = _mm512_shuffle_f32x4(v1, v3, 0xDD);
    }
}

// a / d from y, the divider's 1 / d: q = a y is within an ulp of the quotient, the remainder
// q d - a is exact in one fused operation, and q - (q d - a) y is then the correctly rounded
// quotient (the classic correction theorem). It holds while nothing overflows or underflows on
// the way, so it is used only where a, d and the quotient lie well inside the float range (see
// ReciprocalFits).
__attribute__((target("avx512f"))) inline __m512 QuotientByReciprocal(__m512 a, __m512 d, __m512 y)
{
    const __m512 q = _mm512_mul_ps(a, y);
    return _mm512_fnmadd_ps(_mm512_fmsub_ps(q, d, a), y, q);
}

// The lanes where QuotientByReciprocal is exact for both numerators: |ax|, |ay| and d within
// [2^-60, 2^60), so that the quotients stay within [2^-120, 2^120] and the remainder's last bit
// far above the smallest float. Zeros, infinities, NaNs and subnormals all fall outside. The
// sign-stripped bits of a float order as its magnitude, NaNs above everything.
__attribute__((target("avx512f"))) inline __mmask16 ReciprocalFits(__m512 ax, __m512 ay, __m512 d)
{
    const __m512i magnitude = _mm512_set1_epi32(0x7FFFFFFF);
    const __m512i low = _mm512_set1_epi32((127 - 60) << 23), high = _mm512_set1_epi32((127 + 60) << 23);
    const __m512i bx = _mm512_and_si512(_mm512_castps_si512(ax), magnitude);
    const __m512i by = _mm512_and_si512(_mm512_castps_si512(ay), magnitude);
    const __m512i bd = _mm512_castps_si512(d);
    const __m512i least = _mm512_min_epu32(_mm512_min_epu32(bx, by), bd);
    const __m512i most = _mm512_max_epu32(_mm512_max_epu32(bx, by), bd);
    return _mm512_mask_cmplt_epu32_mask(_mm512_cmpge_epu32_mask(least, low), most, high);
}

// ax / d and ay / d to the bit in the lanes of keep, with one division: the quotients by the
// reciprocal, and the divider for the lanes where those are not proven exact.
__attribute__((target("avx512f"))) inline void DivideByDistance(__m512 ax, __m512 ay, __m512 d, __m512 reciprocal,
                                                               __mmask16 keep, __m512& qx, __m512& qy)
{
    qx = QuotientByReciprocal(ax, d, reciprocal);
    qy = QuotientByReciprocal(ay, d, reciprocal);
    const __mmask16 divide = keep & static_cast<__mmask16>(~ReciprocalFits(ax, ay, d));
    if (divide) {
        qx = _mm512_mask_div_ps(qx, divide, ax, d);
        qy = _mm512_mask_div_ps(qy, divide, ay, d);
    }
}

__attribute__((target("avx512f"))) void DivideLanesByDistances(const float* ax, const float* ay, const float* d,
                                                              float* qx, float* qy, int n)
{
    for (int l = 0; l < n; l += 16) {
        const __mmask16 lanes = static_cast<__mmask16>(n - l >= 16 ? 0xFFFF : (1u << (n - l)) - 1u);
        __m512 x, y;
        const __m512 distance = _mm512_maskz_loadu_ps(lanes, d + l);
        DivideByDistance(_mm512_maskz_loadu_ps(lanes, ax + l), _mm512_maskz_loadu_ps(lanes, ay + l),
                         distance, _mm512_div_ps(_mm512_set1_ps(1.0f), distance), lanes, x, y);
        _mm512_mask_storeu_ps(qx + l, lanes, x);
        _mm512_mask_storeu_ps(qy + l, lanes, y);
    }
}

// A group's sources, each value in every lane.
struct WideSources {
    __m512 m_X[kWideGroup], m_Y[kWideGroup], m_S[kWideGroup];
    __m512i m_Index[kWideGroup];
    int m_Count = 0;
    int m_Last = 0; // the highest index among them
};

// Up to 16 blobs from j on, as the pulls on them need them.
struct WideBlock {
    __m512 m_X, m_Y, m_M;
    __m512i m_Flip;        // the sign bit where the blob is an attractor or a repulsor
    __mmask16 m_Attractor; // attractors
    __m512i m_At;          // the blobs' indices
    __mmask16 m_Blobs;     // the lanes that hold a blob
};

// The blobs from j on, up to 16 of the n (the last block of a pass may be short).
__attribute__((target("avx512f"))) inline WideBlock LoadBlock(int j, int n)
{
    const GravityScratch& g = g_Gravity;
    WideBlock b;
    b.m_Blobs = static_cast<__mmask16>(n - j >= 16 ? 0xFFFF : (1u << (n - j)) - 1u);
    b.m_X = _mm512_maskz_loadu_ps(b.m_Blobs, g.m_X + j);
    b.m_Y = _mm512_maskz_loadu_ps(b.m_Blobs, g.m_Y + j);
    b.m_M = _mm512_maskz_loadu_ps(b.m_Blobs, g.m_M + j);
    b.m_Flip = _mm512_and_si512(_mm512_maskz_loadu_epi32(b.m_Blobs, g.m_Flip + j),
                                _mm512_set1_epi32(static_cast<int32_t>(0x80000000u)));
    const __m512i attractor = _mm512_maskz_loadu_epi32(b.m_Blobs, g.m_Attractor + j);
    b.m_Attractor = _mm512_test_epi32_mask(attractor, attractor);
    b.m_At =
        _mm512_add_epi32(_mm512_set1_epi32(j), _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    return b;
}

// What a pull needs from the divider, worked out one block ahead of the rest of the pull, so
// that the divisions of one block overlap the other work of the block before.
struct WideMeasures {
    __m512 m_DX[kWideGroup], m_DY[kWideGroup], m_D[kWideGroup], m_Mag[kWideGroup], m_Reciprocal[kWideGroup];
};

__attribute__((target("avx512f"), always_inline)) inline void Measure(const WideSources& s, const WideBlock& b, int a,
                                                                     WideMeasures& out)
{
    const __m512 dx = _mm512_sub_ps(b.m_X, s.m_X[a]), dy = _mm512_sub_ps(b.m_Y, s.m_Y[a]);
    const __m512 d = _mm512_sqrt_ps(_mm512_add_ps(_mm512_mul_ps(dx, dx), _mm512_mul_ps(dy, dy)));
    out.m_DX[a] = dx;
    out.m_DY[a] = dy;
    out.m_D[a] = d;
    out.m_Mag[a] = _mm512_div_ps(_mm512_mul_ps(s.m_S[a], b.m_M), _mm512_mul_ps(d, d));
    out.m_Reciprocal[a] = _mm512_div_ps(_mm512_set1_ps(1.0f), d);
}

// Source a's pull on a measured block (a row of the tile), taken from the block's forces.
// kNear: the block may hold a source or attractors below one, or be short.
template <bool kNear>
__attribute__((target("avx512f"), always_inline)) inline void Pull(const WideSources& s, const WideBlock& b, int a,
                                                                  const WideMeasures& in, __m512* tileX,
                                                                  __m512* tileY, __m512& forceX, __m512& forceY)
{
    const __m512 d = in.m_D[a], mag = in.m_Mag[a];
    // Skipped: the source itself, attractors below it (their pair was done from them), and
    // blobs at the source's very centre.
    __mmask16 keep = _mm512_cmp_ps_mask(d, _mm512_setzero_ps(), _CMP_GT_OQ);
    if (kNear) {
        const __mmask16 self = _mm512_cmpeq_epi32_mask(b.m_At, s.m_Index[a]);
        const __mmask16 below = _mm512_mask_cmpgt_epi32_mask(b.m_Attractor, s.m_Index[a], b.m_At);
        keep &= static_cast<__mmask16>(~(self | below) & b.m_Blobs);
    }
    __m512 qx, qy;
    DivideByDistance(_mm512_mul_ps(mag, in.m_DX[a]), _mm512_mul_ps(mag, in.m_DY[a]), d, in.m_Reciprocal[a], keep, qx,
                     qy);
    tileX[a] = _mm512_castsi512_ps(_mm512_maskz_xor_epi32(keep, _mm512_castps_si512(qx), b.m_Flip));
    tileY[a] = _mm512_castsi512_ps(_mm512_maskz_xor_epi32(keep, _mm512_castps_si512(qy), b.m_Flip));
    forceX = _mm512_sub_ps(forceX, tileX[a]);
    forceY = _mm512_sub_ps(forceY, tileY[a]);
}

// A tile's pulls added to the sources' sums (lanes = sources), blob after blob.
__attribute__((target("avx512f"))) inline void AddColumns(__m512* tile, __m512& sum)
{
    Transpose16(tile);
    // A skipped pair adds an exact 0, which changes no sum (a sum from +0 is never -0).
    for (int l = 0; l < 16; ++l)
        sum = _mm512_add_ps(sum, tile[l]);
}

// The blocks of a group's pass in a pipeline of three stages: the divisions for the next block,
// the rest of the pulls on the current one, and the transposes of the tile of the one before,
// all side by side, so that the divider, the arithmetic and the shuffles work at once (in turn,
// the divisions would wait for the operations that hang on them).
struct WidePipeline {
    WideMeasures m_Measures[2];
    __m512 m_TileX[2][kWideGroup], m_TileY[2][kWideGroup];
    __m512 m_SumX, m_SumY;
    bool m_Pending = false; // a tile waits to be added
};

// One step of the pipeline: block `next` measured (when kMeasure), the block at `j`, measured the
// step before, pulled (when kPull), and the tile pulled the step before added to the sums.
template <bool kMeasure, bool kPull, bool kNear>
__attribute__((target("avx512f"))) void PipelineStep(const WideSources& s, WidePipeline& p, int next, int j, int n,
                                                     int stage)
{
    GravityScratch& g = g_Gravity;
    const int m = s.m_Count;
    WideBlock ahead{}, here{};
    if (kMeasure)
        ahead = LoadBlock(next, n);
    __m512 forceX = _mm512_setzero_ps(), forceY = _mm512_setzero_ps();
    if (kPull) {
        here = LoadBlock(j, n);
        forceX = _mm512_maskz_loadu_ps(here.m_Blobs, g.m_FX + j);
        forceY = _mm512_maskz_loadu_ps(here.m_Blobs, g.m_FY + j);
    }
    __m512* tileX = p.m_TileX[stage];
    __m512* tileY = p.m_TileY[stage];
    const int half = m / 2;
    for (int a = 0; a < half; ++a) {
        if (kMeasure)
            Measure(s, ahead, a, p.m_Measures[stage ^ 1]);
        if (kPull)
            Pull<kNear>(s, here, a, p.m_Measures[stage], tileX, tileY, forceX, forceY);
    }
    if (p.m_Pending)
        AddColumns(p.m_TileX[stage ^ 1], p.m_SumX);
    for (int a = half; a < m; ++a) {
        if (kMeasure)
            Measure(s, ahead, a, p.m_Measures[stage ^ 1]);
        if (kPull)
            Pull<kNear>(s, here, a, p.m_Measures[stage], tileX, tileY, forceX, forceY);
    }
    if (p.m_Pending) {
        AddColumns(p.m_TileY[stage ^ 1], p.m_SumY);
        for (int a = m; a < kWideGroup; ++a) // the transposes filled the spare rows
            p.m_TileX[stage ^ 1][a] = p.m_TileY[stage ^ 1][a] = _mm512_setzero_ps();
    }
    p.m_Pending = kPull;
    if (kPull) {
        _mm512_mask_storeu_ps(g.m_FX + j, here.m_Blobs, forceX);
        _mm512_mask_storeu_ps(g.m_FY + j, here.m_Blobs, forceY);
    }
}

// What a group's sources do to one another, in lanes: row a holds source a's pulls on the
// sources taken as blobs (lanes = sources), as the pass computes every pull.
struct WideAmongSources {
    __m512 m_X[kWideGroup], m_Y[kWideGroup];
    __m512i m_Index; // the sources' indices
    __mmask16 m_Lanes;
};

__attribute__((target("avx512f"))) void PullsAmongSources(const WideSources& s, WideMeasures& scratch,
                                                          WideAmongSources& out)
{
    const GravityScratch& g = g_Gravity;
    const int m = s.m_Count;
    alignas(64) float x[kWideGroup] = {}, y[kWideGroup] = {}, mass[kWideGroup] = {};
    alignas(64) int32_t index[kWideGroup] = {}, flip[kWideGroup] = {}, attractor[kWideGroup] = {};
    for (int b = 0; b < m; ++b) {
        const int i = _mm_cvtsi128_si32(_mm512_castsi512_si128(s.m_Index[b]));
        index[b] = i;
        x[b] = g.m_X[i];
        y[b] = g.m_Y[i];
        mass[b] = g.m_M[i];
        flip[b] = g.m_Flip[i] & static_cast<int32_t>(0x80000000u);
        attractor[b] = g.m_Attractor[i];
    }
    WideBlock b;
    b.m_X = _mm512_load_ps(x);
    b.m_Y = _mm512_load_ps(y);
    b.m_M = _mm512_load_ps(mass);
    b.m_Flip = _mm512_load_si512(flip);
    b.m_Attractor = _mm512_test_epi32_mask(_mm512_load_si512(attractor), _mm512_load_si512(attractor));
    b.m_At = _mm512_load_si512(index);
    b.m_Blobs = static_cast<__mmask16>((1u << m) - 1u);
    out.m_Index = b.m_At;
    out.m_Lanes = b.m_Blobs;
    __m512 forceX = _mm512_setzero_ps(), forceY = _mm512_setzero_ps();
    for (int a = 0; a < m; ++a) {
        Measure(s, b, a, scratch);
        Pull<true>(s, b, a, scratch, out.m_X, out.m_Y, forceX, forceY);
    }
}

// Each source's sum starts from its force once the sources before it in the group have pulled
// it (which the plain pass did before the source's own turn); a pull skipped is an exact 0,
// and taking +0 away changes nothing, not even a -0.
__attribute__((target("avx512f"))) void StartWideSums(const WideAmongSources& among, int m, __m512& sumX,
                                                      __m512& sumY)
{
    const GravityScratch& g = g_Gravity;
    sumX = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), among.m_Lanes, among.m_Index, g.m_FX, 4);
    sumY = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), among.m_Lanes, among.m_Index, g.m_FY, 4);
    for (int a = 0; a < m; ++a) {
        const __mmask16 later = static_cast<__mmask16>(among.m_Lanes & ~((2u << a) - 1u));
        sumX = _mm512_sub_ps(sumX, _mm512_maskz_mov_ps(later, among.m_X[a]));
        sumY = _mm512_sub_ps(sumY, _mm512_maskz_mov_ps(later, among.m_Y[a]));
    }
}

// A source's force is its sum, less what the later sources of the group then did to it.
__attribute__((target("avx512f"))) void FinishWideSums(const WideAmongSources& among, int m, __m512 sumX,
                                                       __m512 sumY)
{
    GravityScratch& g = g_Gravity;
    for (int c = 0; c < m; ++c) {
        const __mmask16 earlier = static_cast<__mmask16>((1u << c) - 1u);
        sumX = _mm512_sub_ps(sumX, _mm512_maskz_mov_ps(earlier, among.m_X[c]));
        sumY = _mm512_sub_ps(sumY, _mm512_maskz_mov_ps(earlier, among.m_Y[c]));
    }
    _mm512_mask_i32scatter_ps(g.m_FX, among.m_Lanes, among.m_Index, sumX, 4);
    _mm512_mask_i32scatter_ps(g.m_FY, among.m_Lanes, among.m_Index, sumY, 4);
}

__attribute__((target("avx512f"))) void PullFromSourcesWide(const GravitySource* sources, int m, int n)
{
    const GravityScratch& g = g_Gravity;
    WideSources s;
    s.m_Count = m;
    for (int a = 0; a < m; ++a) {
        const int i = sources[a].m_Index;
        s.m_X[a] = _mm512_set1_ps(g.m_X[i]);
        s.m_Y[a] = _mm512_set1_ps(g.m_Y[i]);
        s.m_S[a] = _mm512_set1_ps(sources[a].m_S);
        s.m_Index[a] = _mm512_set1_epi32(i);
        s.m_Last = i > s.m_Last ? i : s.m_Last;
    }
    WidePipeline p;
    WideAmongSources among;
    PullsAmongSources(s, p.m_Measures[0], among);
    StartWideSums(among, m, p.m_SumX, p.m_SumY);
    for (int t = 0; t < 2; ++t)
        for (int a = 0; a < kWideGroup; ++a)
            p.m_TileX[t][a] = p.m_TileY[t][a] = _mm512_setzero_ps();
    // A short last block adds an exact 0 to the sums for each lane it lacks.
    const int blocks = (n + 15) / 16;
    int stage = 0;
    PipelineStep<true, false, false>(s, p, 0, 0, n, stage ^ 1);
    for (int b = 0; b < blocks; ++b, stage ^= 1) {
        const int j = 16 * b;
        const bool near = j <= s.m_Last || j + 16 > n;
        if (b + 1 < blocks) {
            if (near)
                PipelineStep<true, true, true>(s, p, j + 16, j, n, stage);
            else
                PipelineStep<true, true, false>(s, p, j + 16, j, n, stage);
        } else {
            if (near)
                PipelineStep<false, true, true>(s, p, 0, j, n, stage);
            else
                PipelineStep<false, true, false>(s, p, 0, j, n, stage);
        }
    }
    if (p.m_Pending) {
        AddColumns(p.m_TileX[stage ^ 1], p.m_SumX);
        AddColumns(p.m_TileY[stage ^ 1], p.m_SumY);
    }
    FinishWideSums(among, m, p.m_SumX, p.m_SumY);
}

#pragma GCC diagnostic pop

} // namespace

void PullFromSources(const GravitySource* sources, int m, int n, float k)
{
    if (m <= 0)
        return;
    if (k == 2.0f && VectorLanes() == EVectorLanes::Sixteen) {
        PullFromSourcesWide(sources, m, n);
        return;
    }
    if (k == 2.0f)
        PullFromSources<true>(sources, m, n, k);
    else
        PullFromSources<false>(sources, m, n, k);
}

#endif

void DivideAsTheManySourcePass(const float* ax, const float* ay, const float* d, float* qx, float* qy, int n)
{
#ifdef TARVO_GRAVITY_AVX2
    if (VectorLanes() == EVectorLanes::Sixteen) {
        DivideLanesByDistances(ax, ay, d, qx, qy, n);
        return;
    }
#endif
    for (int l = 0; l < n; ++l) {
        qx[l] = ax[l] / d[l];
        qy[l] = ay[l] / d[l];
    }
}
