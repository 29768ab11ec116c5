#pragma once
#include <cstdint>

// A small generator of our own (a permuted congruential one), so every sound comes out the
// same on every machine and build: each sound seeds its own.
class CRandom {
public:
    explicit CRandom(uint64_t seed) : m_State(seed * 2862933555777941757ull + 3037000493ull) { Next(); }

    uint32_t Next()
    {
        uint64_t old = m_State;
        m_State = old * 6364136223846793005ull + 1442695040888963407ull;
        auto shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rotation = static_cast<uint32_t>(old >> 59u);
        return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
    }
    // [0, 1)
    float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    // [-1, 1): white noise.
    float Noise() { return Range(-1.0f, 1.0f); }
    // 0 .. n-1 (n > 0)
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    bool Chance(float p) { return Unit() < p; }

private:
    uint64_t m_State;
};
