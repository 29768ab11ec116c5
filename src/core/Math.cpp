#include "core/Math.h"

#include <cmath>

namespace {

// A permuted congruential generator: 64-bit state, 32-bit output of which 31 bits are used.
uint64_t g_RandomState = 0x853c49e6748fea9bULL;
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;

uint32_t Next32()
{
    uint64_t old = g_RandomState;
    g_RandomState = old * kMultiplier + kIncrement;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

} // namespace

void SeedRandom(uint32_t seed)
{
    g_RandomState = 0;
    Next32();
    g_RandomState += 0x853c49e6748fea9bULL + seed;
    Next32();
}

int RandomNext() { return static_cast<int>(Next32() >> 1); }

RandomState GetRandomState() { return RandomState{g_RandomState}; }

void SetRandomState(const RandomState& state) { g_RandomState = state.m_State; }

float Random01()
{
    // 2^31 - 1 scaled by 2^-31 rounds to 1.0f in single precision; keep it below 1.
    float u = static_cast<float>(static_cast<double>(RandomNext()) * (1.0 / 2147483648.0));
    return u < 1.0f ? u : 0.99999994f;
}

float RandomScaled(float x) { return Random01() * x; }

float RandomFloat(float a, float b)
{
    float r = a + Random01() * (b - a);
    // Rounding of the sum can still reach b; the interval is half-open.
    return (r < b || !(a < b)) ? r : std::nextafter(b, a);
}

int RandomInt(int a, int b)
{
    if (b < a)
        return a;
    int64_t span = static_cast<int64_t>(b) - a + 1;
    return static_cast<int>(a + RandomNext() % span);
}

float RandomSign() { return (RandomNext() & 1) ? 1.0f : -1.0f; }

int RandomBit() { return (RandomNext() & 1) ? 0 : 1; }

float* RandomInCube(float* v)
{
    v[0] = RandomFloat(-1, 1);
    v[1] = RandomFloat(-1, 1);
    v[2] = RandomFloat(-1, 1);
    return v;
}

float RandomGaussian()
{
    float x, y, s;
    do {
        x = RandomFloat(-1, 1);
        y = RandomFloat(-1, 1);
        s = x * x + y * y;
    } while (s >= 1.0f || s == 0.0f);
    return x * std::sqrt(-2.0f * std::log(s) / s);
}

float RandomNormal(float mean, float sd)
{
    if (sd > 0)
        return mean + sd * RandomGaussian();
    return mean;
}

float RandomPowerLaw(float lo, float hi, float a)
{
    float u = Random01();
    float p = -a - 1.0f;
    if (p != 0.0f)
        return std::pow(1.0f / (u / std::pow(hi, p) + (1.0f - u) / std::pow(lo, p)), 1.0f / p);
    return std::exp(u * std::log(hi) + (1.0f - u) * std::log(lo));
}

float Length2D(float x, float y) { return std::sqrt(x * x + y * y); }

float Normalize2D(float& x, float& y)
{
    if (x == 0.0f && y == 0.0f)
        return 0.0f;
    float length = std::sqrt(x * x + y * y);
    float inv = 1.0f / length;
    x *= inv;
    y *= inv;
    return length;
}

void RotateDegrees(float angle, float& x, float& y)
{
    float radians = angle * 6.28318f / 360.0f;
    float s = std::sin(radians), c = std::cos(radians);
    float nx = c * x - s * y;
    float ny = s * x + c * y;
    x = nx;
    y = ny;
}

void ReflectVelocity(float& vx, float& vy, float nx, float ny, float& impact)
{
    float e = nx * vx + ny * vy;
    float t = ny * vx - nx * vy;
    impact = std::fabs(e);
    vx = -e * nx + t * ny;
    vy = -e * ny - t * nx;
}

int SolveQuadratic(float a, float b, float c, float& r1, float& r2)
{
    if (a == 0.0f) {
        if (b == 0.0f)
            return 0;
        r1 = -c / b;
        return 1;
    }
    float d = b * b - 4.0f * a * c;
    if (d < 0.0f)
        return 0;
    float sd = std::sqrt(d);
    if (sd == 0.0f) {
        r1 = -b / (2.0f * a);
        return 1;
    }
    float x1 = (sd - b) / (2.0f * a);
    float x2 = (-b - sd) / (2.0f * a);
    if (x1 <= x2) {
        r1 = x1, r2 = x2;
    } else {
        r1 = x2, r2 = x1;
    }
    return 2;
}

int SolveQuadraticNonNegative(float a, float b, float c, float& r1, float& r2)
{
    float x1, x2;
    int n = SolveQuadratic(a, b, c, x1, x2);
    if (n == 0)
        return 0;
    if (n == 1) {
        if (x1 >= 0.0f) {
            r1 = x1;
            return 1;
        }
        return 0;
    }
    if (x1 >= 0.0f) {
        r1 = x1, r2 = x2;
        return 2;
    }
    if (x2 >= 0.0f) {
        r1 = x2;
        return 1;
    }
    return 0;
}

bool IsNaN(float x) { return std::isnan(x); }

bool IsFinite(float x) { return std::isfinite(x); }
