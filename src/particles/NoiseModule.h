#pragma once
#include <array>
#include <cstdint>

#include "particles/ParticleVector.h"

// Gradient noise in about -1 .. 1: a lattice of random unit gradients blended linearly (no
// smoothing curve), summed over octaves of doubling frequency and halving amplitude.
struct NoiseParameters {
    int32_t m_Octaves = 1;
    float m_Frequency = 0.3f;
};

constexpr int kNoiseGradientCount = 256;
// The gradients of the lattice: our own unit vectors, drawn once from a fixed seed, the first
// two being the ones the clouds were tuned with.
const std::array<Vector3, kNoiseGradientCount>& NoiseGradients();

class CNoiseModule {
public:
    explicit CNoiseModule(const NoiseParameters& parameters = NoiseParameters{}) : m_Parameters(parameters) {}
    virtual ~CNoiseModule() = default;
    float GetValue(float x, float y, float z) const;
    NoiseParameters m_Parameters;
};

// The two process-wide modules (1 octave, frequency 0.3): one for the noise hazes, one for the
// volvox cells.
const CNoiseModule& GetHazeNoise();
const CNoiseModule& GetVolvoxNoise();
