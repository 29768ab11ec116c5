#pragma once
// The walls as one census pass of the world step meets them (WorldWalls.cpp prepares them,
// WorldStep.cpp runs the pass); not part of the world's public face.

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "sim/Blob.h"
#include "sim/World.h"

// The walls of one census pass. Most blobs touch no wall, and the arena's walls are a few
// lines or one circle: those are tested first from the blob as it stands, lanes of four lines
// at a time, with the walls' own arithmetic. Only a blob that touches one of them goes through
// the walls one by one, each seeing what the last one did.
struct WallPass {
    int m_Count = 0;
    int m_Kinds[kMaxGeometry];
    int m_Lines = 0;       // 1..8 when every wall is a line, else 0
    bool m_Circle = false; // the one wall is a circle
    float m_CX = 0, m_CY = 0, m_R = 0;
    alignas(16) float m_X1[8], m_Y1[8], m_UX[8], m_UY[8];
};

inline bool MayTouchLines(const float* x1, const float* y1, const float* ux, const float* uy, int lines, const CBlob& b)
{
#if defined(__SSE2__)
    const __m128 x = _mm_set1_ps(b.m_X), y = _mm_set1_ps(b.m_Y), r = _mm_set1_ps(b.m_Radius);
    for (int g = 0; g < lines; g += 4) {
        const __m128 h = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(y, _mm_load_ps(y1 + g)), _mm_load_ps(ux + g)),
                                    _mm_mul_ps(_mm_sub_ps(x, _mm_load_ps(x1 + g)), _mm_load_ps(uy + g)));
        const int lanes = lines - g >= 4 ? 0xF : (1 << (lines - g)) - 1;
        if (_mm_movemask_ps(_mm_cmpnge_ps(h, r)) & lanes)
            return true;
    }
    return false;
#else
    for (int g = 0; g < lines; ++g) {
        const float h = (b.m_Y - y1[g]) * ux[g] - (b.m_X - x1[g]) * uy[g];
        if (!(h >= b.m_Radius))
            return true;
    }
    return false;
#endif
}

// False when the blob as it stands touches none of the walls; true when it may.
inline __attribute__((always_inline)) bool MayTouchWalls(const WallPass& pass, const CBlob& b)
{
    if (pass.m_Lines > 0)
        return MayTouchLines(pass.m_X1, pass.m_Y1, pass.m_UX, pass.m_UY, pass.m_Lines, b);
    if (pass.m_Circle) {
        const float dx = b.m_X - pass.m_CX, dy = b.m_Y - pass.m_CY;
        const float inner = pass.m_R - b.m_Radius;
        return !(inner * inner > dx * dx + dy * dy);
    }
    return pass.m_Count > 0;
}
