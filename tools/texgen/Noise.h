#pragma once
#include <cstdint>

// Smooth gradient noise for organic texture: the same seed gives the same field on every build.
// Values lie roughly in [-1, 1].
float GradientNoise(float x, float y, float z, uint32_t seed);

// Several octaves of gradient noise, each twice the frequency and half the weight of the last;
// the sum is divided by the total weight, so it stays roughly in [-1, 1].
float Fbm(float x, float y, float z, uint32_t seed, int octaves);

// Noise that wraps around a circle: angle in radians, `frequency` bumps per turn (roughly),
// `z` moves through the field (for example a radius). Periodic in the angle by construction.
float AngularNoise(float angle, float frequency, float z, uint32_t seed, int octaves);

// A well-mixed 32-bit hash, for picking scattered details from a seed.
uint32_t Hash32(uint32_t v);
// A uniform float in [0, 1) from a seed and an index.
float HashFloat(uint32_t seed, uint32_t index);
