#pragma once
// The pieces the plain gravity pass shares with its form in vector lanes (GravityLanes.cpp),
// where many sources pull the blobs gathered into plain arrays a group of sources at a time.

#include <cmath>
#include <cstdint>

#include "sim/SimGlobals.h"

// d^k; for the usual k = 2 the product is the exactly rounded square, which powf would only
// approximate at many times the cost.
inline float DistancePower(float d, float k, bool square)
{
    return square ? d * d : std::pow(d, k);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TARVO_GRAVITY_AVX2 1

// The pull of many sources at once, eight blobs to a lane group. Every blob's position, mass
// and force sit in plain arrays for the pass; each pair is computed with the scalar operations
// in the scalar order, and each source's own force is summed in index order, so the result is
// the same to the bit. That sum is one long chain of additions per source, so four sources go
// through the blobs side by side, their chains interleaved; what one of them does to another
// (a source is also a blob the others pull) is applied in the order of the sources. With the
// exponent 2, pairs that the scalar pass skips add an exact 0 to the sum (the sum never is -0,
// so that is no change); with another exponent they are left out of it, as in the scalar pass,
// and d^k is the scalar powf of each lane.
struct GravityScratch {
    float m_X[kMaxBlobs + 8], m_Y[kMaxBlobs + 8], m_M[kMaxBlobs + 8];
    float m_FX[kMaxBlobs + 8], m_FY[kMaxBlobs + 8];
    int32_t m_Flip[kMaxBlobs + 8];      // -1 (all bits) for attractors and repulsors
    int32_t m_Attractor[kMaxBlobs + 8]; // -1 for attractors
    int32_t m_Source[kMaxBlobs];        // the attractors and repulsors, in index order
};
extern GravityScratch g_Gravity;

struct GravitySource {
    int32_t m_Index;
    float m_S;
};
constexpr int kGravityGroup = 4;
constexpr int kWideGroup = 16; // sources at once in sixteen lanes

// The pulls of the m sources of a group on the n gathered blobs and theirs back on the
// sources, every sum in the order of the plain pass; the scratch forces take the results.
void PullFromSources(const GravitySource* sources, int m, int n, float k);
#endif
