#pragma once
#include <cstdint>

// A random generator with the C library's shape: 31-bit values from a seed. The process-wide
// draws of core/Math.h are one instance; parts that must not disturb the level's sequence (the
// particles) keep one of their own.
constexpr int kRandomMax = 0x7fffffff;

// A generator's whole state (tests, replays).
struct RandomState {
    uint64_t m_State;
};

class CRandomGenerator {
public:
    CRandomGenerator() = default;
    explicit CRandomGenerator(uint32_t seed) { Seed(seed); }

    void Seed(uint32_t seed);
    int RandomNext(); // 0 .. kRandomMax
    RandomState GetState() const { return RandomState{m_State}; }
    void SetState(const RandomState& state) { m_State = state.m_State; }

    float Random01();                    // [0, 1), strictly below 1
    float RandomScaled(float x);         // u * x
    float RandomFloat(float a, float b); // [a, b)
    int RandomInt(int a, int b);         // [a, b]; a when b < a
    float RandomSign();                  // +1 odd, -1 even
    int RandomBit();                     // 1 even, 0 odd
    float* RandomInCube(float* v);       // three components in [-1, 1)
    float RandomGaussian();
    float RandomNormal(float mean, float sd); // draws nothing when sd <= 0
    float RandomPowerLaw(float lo, float hi, float a);

private:
    uint32_t Next32();

    uint64_t m_State = 0x853c49e6748fea9bULL;
};
