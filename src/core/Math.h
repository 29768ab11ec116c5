#pragma once
#include <cstdint>

#include "core/Random.h"

// ---- random draws ----
// The process-wide generator, seeded by the world for each level, so that nothing else that
// calls rand() can disturb a level.
void SeedRandom(uint32_t seed);
int RandomNext(); // 0 .. kRandomMax
RandomState GetRandomState();
void SetRandomState(const RandomState& state);

float Random01();                  // [0, 1), strictly below 1
float RandomScaled(float x);       // u * x
float RandomFloat(float a, float b); // [a, b)
int RandomInt(int a, int b);       // [a, b]; a when b < a
float RandomSign();                // +1 odd, -1 even
int RandomBit();                   // 1 even, 0 odd
float* RandomInCube(float* v);     // three components in [-1, 1)
float RandomGaussian();
float RandomNormal(float mean, float sd);
float RandomPowerLaw(float lo, float hi, float a);

// ---- vectors ----
float Length2D(float x, float y);
float Normalize2D(float& x, float& y);
void RotateDegrees(float angle, float& x, float& y);
void ReflectVelocity(float& vx, float& vy, float nx, float ny, float& impact);

// ---- quadratics a*t^2 + b*t + c = 0 ----
// Roots come back with r1 <= r2. A zero leading coefficient is solved as the linear equation
// (one root, or none when b is 0 too).
int SolveQuadratic(float a, float b, float c, float& r1, float& r2);
// Only roots >= 0 are delivered: times of contact, where only the future counts.
int SolveQuadraticNonNegative(float a, float b, float c, float& r1, float& r2);

bool IsNaN(float x);
// Neither NaN nor infinite.
bool IsFinite(float x);
