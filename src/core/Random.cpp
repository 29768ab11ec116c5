/*
 * Produces repeatable pseudo-random draws from one 64-bit state, shaped into floats, ranges, signs
 * and distributions. Every draw goes through Next32, which advances the state, so the sequence
 * depends on how many draws are made and in what order. The free functions at the end forward to a
 * single shared generator; saving its state and putting it back replays the same values.
 */
#include "core/Random.h"

#include <cmath>

#include "core/Math.h"

namespace {

// A permuted congruential generator: 64-bit state, 32-bit output of which 31 bits are used.
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
// The increment must stay odd for the generator to run through all 2^64 states before repeating.
constexpr uint64_t kIncrement = 1442695040888963407ULL;

CRandomGenerator g_Random;

} // namespace

// The output is mixed from the state before the step: its top five bits choose how far the folded
// 32-bit word is rotated right.
uint32_t CRandomGenerator::Next32()
{
    uint64_t old = m_State;
    m_State = old * kMultiplier + kIncrement;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // Masking with 31 keeps the left shift legal when rot is 0; an unmasked shift by 32 would be
    // undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

void CRandomGenerator::Seed(uint32_t seed)
{
    m_State = 0;
    Next32();
    m_State += 0x853c49e6748fea9bULL + seed;
    Next32();
}

int CRandomGenerator::RandomNext() { return static_cast<int>(Next32() >> 1); }

float CRandomGenerator::Random01()
{
    // 2^31 - 1 scaled by 2^-31 rounds to 1.0f in single precision; keep it below 1.
    float u = static_cast<float>(static_cast<double>(RandomNext()) * (1.0 / 2147483648.0));
    return u < 1.0f ? u : 0.99999994f;
}

float CRandomGenerator::RandomScaled(float x) { return Random01() * x; }

float CRandomGenerator::RandomFloat(float a, float b)
{
    float r = a + Random01() * (b - a);
    // Rounding of the sum can still reach b; the interval is half-open.
    return (r < b || !(a < b)) ? r : std::nextafter(b, a);
}

int CRandomGenerator::RandomInt(int a, int b)
{
    if (b < a)
        return a;
    // Computed in 64 bits because b - a + 1 can overflow an int. A range of 3 to 5 gives span 3,
    // so remainders 0 to 2 map to 3, 4 and 5.
    int64_t span = static_cast<int64_t>(b) - a + 1;
    return static_cast<int>(a + RandomNext() % span);
}

float CRandomGenerator::RandomSign() { return (RandomNext() & 1) ? 1.0f : -1.0f; }

int CRandomGenerator::RandomBit() { return (RandomNext() & 1) ? 0 : 1; }

float* CRandomGenerator::RandomInCube(float* v)
{
    v[0] = RandomFloat(-1, 1);
    v[1] = RandomFloat(-1, 1);
    v[2] = RandomFloat(-1, 1);
    return v;
}

float CRandomGenerator::RandomGaussian()
{
    float x, y, s;
    // Polar method: points outside the unit circle are redrawn, and so is the centre, where the
    // logarithm and the division fail. The number of draws consumed therefore varies.
    do {
        x = RandomFloat(-1, 1);
        y = RandomFloat(-1, 1);
        s = x * x + y * y;
    } while (s >= 1.0f || s == 0.0f);
    return x * std::sqrt(-2.0f * std::log(s) / s);
}

float CRandomGenerator::RandomNormal(float mean, float sd)
{
    if (sd > 0)
        return mean + sd * RandomGaussian();
    return mean;
}

float CRandomGenerator::RandomPowerLaw(float lo, float hi, float a)
{
    float u = Random01();
    // The density follows x^a between lo and hi, both of which must be positive. With a = 0, p is
    // -1 and the formula reduces to u * hi + (1 - u) * lo; a = -1 makes p zero and needs the
    // logarithmic form below.
    float p = -a - 1.0f;
    if (p != 0.0f)
        return std::pow(1.0f / (u / std::pow(hi, p) + (1.0f - u) / std::pow(lo, p)), 1.0f / p);
    return std::exp(u * std::log(hi) + (1.0f - u) * std::log(lo));
}

// ---- the process-wide generator ----

void SeedRandom(uint32_t seed) { g_Random.Seed(seed); }
int RandomNext() { return g_Random.RandomNext(); }
RandomState GetRandomState() { return g_Random.GetState(); }
void SetRandomState(const RandomState& state) { g_Random.SetState(state); }
float Random01() { return g_Random.Random01(); }
float RandomScaled(float x) { return g_Random.RandomScaled(x); }
float RandomFloat(float a, float b) { return g_Random.RandomFloat(a, b); }
int RandomInt(int a, int b) { return g_Random.RandomInt(a, b); }
float RandomSign() { return g_Random.RandomSign(); }
int RandomBit() { return g_Random.RandomBit(); }
float* RandomInCube(float* v) { return g_Random.RandomInCube(v); }
float RandomGaussian() { return g_Random.RandomGaussian(); }
float RandomNormal(float mean, float sd) { return g_Random.RandomNormal(mean, sd); }
float RandomPowerLaw(float lo, float hi, float a) { return g_Random.RandomPowerLaw(lo, hi, a); }
