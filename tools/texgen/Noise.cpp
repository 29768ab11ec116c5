/*
 * Repeatable noise made from integer hashes, with no tables or stored state: the same coordinates
 * and seed give the same value. GradientNoise blends eight hashed corner gradients, Fbm sums it at
 * doubling scales, and AngularNoise samples that sum along a circle.
 */
#include "Noise.h"

#include <cmath>

uint32_t Hash32(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

float HashFloat(uint32_t seed, uint32_t index)
{
    // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
    return static_cast<float>(Hash32(seed * 0x9e3779b9U + Hash32(index)) >> 8) * (1.0f / 16777216.0f);
}

namespace {

uint32_t CornerHash(int x, int y, int z, uint32_t seed)
{
    // Hashing after each coordinate makes their order count, so (1, 2) and (2, 1) differ.
    uint32_t h = seed;
    h = Hash32(h ^ static_cast<uint32_t>(x) * 0x8da6b343U);
    h = Hash32(h ^ static_cast<uint32_t>(y) * 0xd8163841U);
    h = Hash32(h ^ static_cast<uint32_t>(z) * 0xcb1ab31fU);
    return h;
}

// The twelve edge directions of a cube: evenly spread, no favoured axis.
float Gradient(uint32_t h, float x, float y, float z)
{
    switch (h % 12U) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x + z;
    case 5: return -x + z;
    case 6: return x - z;
    case 7: return -x - z;
    case 8: return y + z;
    case 9: return -y + z;
    case 10: return y - z;
    default: return -y - z;
    }
}

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a crease.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

} // namespace

float GradientNoise(float x, float y, float z, uint32_t seed)
{
    // Floor rather than a cast, so that negatives work: -0.25 falls in cell -1 at 0.75.
    float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    float dx = x - fx, dy = y - fy, dz = z - fz;
    float u = Fade(dx), v = Fade(dy), w = Fade(dz);
    float corner[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: 5 is one step along x and z. The interpolation below
        // relies on this order.
        int cx = i & 1, cy = (i >> 1) & 1, cz = (i >> 2) & 1;
        corner[i] = Gradient(CornerHash(ix + cx, iy + cy, iz + cz, seed), dx - static_cast<float>(cx),
                             dy - static_cast<float>(cy), dz - static_cast<float>(cz));
    }
    float x00 = Lerp(corner[0], corner[1], u), x10 = Lerp(corner[2], corner[3], u);
    float x01 = Lerp(corner[4], corner[5], u), x11 = Lerp(corner[6], corner[7], u);
    return Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w);
}

float Fbm(float x, float y, float z, uint32_t seed, int octaves)
{
    float sum = 0, weight = 1, total = 0, scale = 1;
    for (int i = 0; i < octaves; ++i) {
        // Each octave has its own seed, so the layers do not repeat one pattern at different
        // scales.
        sum += weight * GradientNoise(x * scale, y * scale, z * scale, seed + static_cast<uint32_t>(i) * 101U);
        total += weight;
        weight *= 0.5f;
        scale *= 2.0f;
    }
    // Three octaves weigh 1, 0.5 and 0.25, so the sum is divided by 1.75. At least one octave is
    // needed, or this divides by zero.
    return sum / total;
}

float AngularNoise(float angle, float frequency, float z, uint32_t seed, int octaves)
{
    // A circle of circumference `frequency` through the plane: periodic in the angle.
    float radius = frequency / 6.2831853f;
    return Fbm(std::cos(angle) * radius, std::sin(angle) * radius, z, seed, octaves);
}
