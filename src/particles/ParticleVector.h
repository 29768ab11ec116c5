#pragma once
#include <array>
#include <cmath>

class CRandomGenerator;

// Single-precision 3-vectors and quaternions for the particle systems. Every operation that
// divides by a length leaves a zero vector unchanged instead of making NaN.
struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// r, g, b, a in 0..1; channels are addressed by index (3 is alpha).
using Color4 = std::array<float, 4>;

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
inline Vector3 operator*(const Vector3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline Vector3 operator*(float k, const Vector3& a) { return {a.x * k, a.y * k, a.z * k}; }
inline Vector3& operator+=(Vector3& a, const Vector3& b)
{
    a.x += b.x, a.y += b.y, a.z += b.z;
    return a;
}
inline Vector3& operator-=(Vector3& a, const Vector3& b)
{
    a.x -= b.x, a.y -= b.y, a.z -= b.z;
    return a;
}
inline Vector3& operator*=(Vector3& a, float k)
{
    a.x *= k, a.y *= k, a.z *= k;
    return a;
}

inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float LengthSquared(const Vector3& a) { return Dot(a, a); }
inline float Length(const Vector3& a) { return std::sqrt(Dot(a, a)); }

// Scales v to length `length` and returns its former length; a zero vector stays zero.
inline float SetLength(Vector3& v, float length)
{
    const float old = Length(v);
    if (old > 0.0f)
        v *= length / old;
    return old;
}

// v made unit length; zero stays zero.
inline Vector3 Unit(const Vector3& v)
{
    const float length = Length(v);
    return length > 0.0f ? v * (1.0f / length) : v;
}

// Each component uniform in [-x, x), x first.
Vector3 RandomInBox(CRandomGenerator& random, float x);
// Uniform in the unit ball (rejection from the box).
Vector3 RandomInUnitBall(CRandomGenerator& random);

// (w, x, y, z), Hamilton product.
struct Quaternion {
    float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;
};

// v rotated by the unit quaternion q (the vector part of q (0, v) q*), in the form with two
// cross products.
inline Vector3 Rotate(const Quaternion& q, const Vector3& v)
{
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * Cross(u, v);
    return v + q.w * t + Cross(u, t);
}

// The rotation that takes the unit vector `from` to the unit vector `to` along the shortest
// arc (half a turn about x when they are opposite).
inline Quaternion RotationBetween(const Vector3& from, const Vector3& to)
{
    // (1 + cos, sin * axis) is the half-angle form (cos a/2, sin a/2 * axis) scaled by
    // 2 cos a/2, so normalising it gives the rotation without a trigonometric call.
    const Vector3 a = Cross(from, to);
    const Quaternion q{1.0f + Dot(from, to), a.x, a.y, a.z};
    const float norm = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!(norm > 1e-6f))
        return Quaternion{0.0f, 1.0f, 0.0f, 0.0f};
    const float k = 1.0f / norm;
    return Quaternion{q.w * k, q.x * k, q.y * k, q.z * k};
}
