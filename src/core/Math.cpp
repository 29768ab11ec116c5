/*
 * Plane geometry and root finding on plain floats, free of any state. Vectors travel as pairs of
 * references and are changed in place. Contact times come from the general quadratic solver, whose
 * ordered roots a second solver filters down to the non-negative ones.
 */
#include "core/Math.h"

#include <cmath>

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
    // Both results need the old x and y, so neither is overwritten until both are computed.
    float nx = c * x - s * y;
    float ny = s * x + c * y;
    x = nx;
    y = ny;
}

void ReflectVelocity(float& vx, float& vy, float nx, float ny, float& impact)
{
    // With a unit normal, e is the speed along it and t the speed along the surface; only e is
    // reversed. Velocity (3, -4) on normal (0, 1) gives e = -4, t = 3, result (3, 4), impact 4.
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
    // A negative a swaps the order of the two roots.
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
    // Roots are ordered, so a non-negative smaller root means both qualify.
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
