/*
 * Computes gradient noise by finding a point's lattice cell, hashing the cell's eight corners to
 * entries of one shared gradient table and blending the corner values along x, then y, then z.
 * GetValue sums such layers, with the octave number as the hash seed so that the layers differ.
 * The table is built on first use and only read afterwards.
 */
#include "particles/NoiseModule.h"

#include <cmath>

#include "core/Random.h"

namespace {

constexpr float kNoiseRange = 1073741824.0f; // 2^30
constexpr uint32_t kGradientSeed = 0x7a3f0c15u;

std::array<Vector3, kNoiseGradientCount> MakeGradients()
{
    std::array<Vector3, kNoiseGradientCount> table{};
    table[0] = {-0.763874f, -0.596439f, -0.246489f};
    table[1] = {0.396055f, 0.904518f, -0.158073f};
    // Uniform directions: points of the unit ball (not too near its centre, where rounding
    // would bias them) pushed out to the sphere.
    CRandomGenerator random(kGradientSeed);
    // Starts at 2 to keep the two fixed entries.
    for (int i = 2; i < kNoiseGradientCount; ++i) {
        Vector3 v;
        do {
            v = RandomInUnitBall(random);
        } while (LengthSquared(v) < 0.01f);
        table[static_cast<size_t>(i)] = Unit(v);
    }
    return table;
}

// Brings a coordinate into the range where its lattice cell is a 32-bit integer.
float IntoRange(float v)
{
    // Only NaN differs from itself; it becomes 0 because its conversion to an integer is
    // undefined.
    if (!(v == v))
        return 0.0f;
    // The remainder is stretched over -2^30 to 2^30: 1.5 * 2^30 leaves 0.5 * 2^30 and becomes 0.
    if (v >= kNoiseRange)
        return 2.0f * std::fmod(v, kNoiseRange) - kNoiseRange;
    if (v <= -kNoiseRange)
        return 2.0f * std::fmod(v, kNoiseRange) + kNoiseRange;
    return v;
}

int32_t Cell(float v)
{
    // The cast cuts towards zero, so -0.5 needs the step down to cell -1. Zero also goes to cell
    // -1, with offset 1, and the blend still lands on corner 0.
    const int32_t t = static_cast<int32_t>(v);
    return v > 0.0f ? t : t - 1;
}

// The gradient's value at lattice corner (cx, cy, cz) for a point at offset (dx, dy, dz) from it.
float CornerValue(const std::array<Vector3, kNoiseGradientCount>& gradients, int32_t cx, int32_t cy, int32_t cz,
                  uint32_t seed, float dx, float dy, float dz)
{
    uint32_t h = 51619u * static_cast<uint32_t>(cx) + 81337u * static_cast<uint32_t>(cy) +
                 56971u * static_cast<uint32_t>(cz) + 51013u * seed;
    // The mask keeps the index inside the 256 entries, so it must change together with the table
    // size.
    const Vector3& g = gradients[(h ^ (h >> 8)) & 255u];
    // A point exactly on a corner has offset zero there, so the noise is 0 at lattice points.
    return (dx * g.x + dy * g.y + dz * g.z) * 2.12f;
}

float Blend(float a, float b, float t) { return a + t * (b - a); }

float OctaveValue(float x, float y, float z, uint32_t seed)
{
    const auto& g = NoiseGradients();
    const int32_t ix = Cell(x), iy = Cell(y), iz = Cell(z);
    const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy), fz = z - static_cast<float>(iz);
    float layer[2];
    for (int k = 0; k < 2; ++k) {
        const int32_t cz = iz + k;
        const float dz = fz - static_cast<float>(k);
        const float v00 = Blend(CornerValue(g, ix, iy, cz, seed, fx, fy, dz),
                                CornerValue(g, ix + 1, iy, cz, seed, fx - 1.0f, fy, dz), fx);
        const float v10 = Blend(CornerValue(g, ix, iy + 1, cz, seed, fx, fy - 1.0f, dz),
                                CornerValue(g, ix + 1, iy + 1, cz, seed, fx - 1.0f, fy - 1.0f, dz), fx);
        layer[k] = Blend(v00, v10, fy);
    }
    return Blend(layer[0], layer[1], fz);
}

} // namespace

const std::array<Vector3, kNoiseGradientCount>& NoiseGradients()
{
    static const std::array<Vector3, kNoiseGradientCount> s_Gradients = MakeGradients();
    return s_Gradients;
}

float CNoiseModule::GetValue(float x, float y, float z) const
{
    float value = 0.0f;
    float frequency = m_Parameters.m_Frequency;
    float amplitude = 1.0f;
    // The sum is not normalised: two octaves weigh 1 + 0.5, and no octaves give 0.
    for (int32_t o = 0; o < m_Parameters.m_Octaves; ++o) {
        value += amplitude * OctaveValue(IntoRange(frequency * x), IntoRange(frequency * y), IntoRange(frequency * z),
                                         static_cast<uint32_t>(o));
        frequency *= 2.0f;
        amplitude *= 0.5f;
    }
    return value;
}

const CNoiseModule& GetHazeNoise()
{
    static const CNoiseModule s_Noise;
    return s_Noise;
}

const CNoiseModule& GetVolvoxNoise()
{
    static const CNoiseModule s_Noise;
    return s_Noise;
}
